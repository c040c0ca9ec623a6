// EDFXHELP, and the same help for the preferences sheet's help button.
#pragma once

#include "projectdata/services/help_service.h"

void cmdEDFHELP();

class HelpServiceImpl final : public HelpService {
public:
    void showHelp() override { cmdEDFHELP(); }
};
