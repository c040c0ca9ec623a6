// The module's help, which the help button of the preferences sheet opens; the frame provides it.
#pragma once

class HelpService {
public:
    virtual ~HelpService() = default;
    // Shows the help file, or says on the command line why it cannot.
    virtual void showHelp() = 0;
};
