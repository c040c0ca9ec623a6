// The rooms' dialog of the upper and lower deductions of a window's lighting surface, which the
// command that edits them on many windows shows; not available without rooms/.
#pragma once

#include <string>

class LightingDeductionsDialogService {
public:
    virtual ~LightingDeductionsDialogService() = default;
    // Shows the texts (a number or "DIVERSI"); true on OK with the texts the user left.
    virtual bool askDeductions(std::string& upper, std::string& lower) = 0;
};
