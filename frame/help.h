// EDFXHELP, and the same help for the preferences sheet's help button.
#pragma once

#include "projectdata/services/help_service.h"

void cmdEDFHELP();

// Opens the help file in the viewer; false, having said why, when it cannot.
bool openHelpFile();

class HelpServiceImpl final : public HelpService {
public:
    // A dialog's help button: the dialog's command goes on whatever the viewer does.
    void showHelp() override { openHelpFile(); }
};
