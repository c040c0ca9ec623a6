// The hatch-pattern picker: a list of pattern names and twenty preview pictures a page at a
// time. Callers preset the name, run it with the project-data resources current
// (projectDataResourceModule()) and read the chosen name after IDOK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/afxwin.h"

// The patterns gcadiso.pat defines (on the host's search path), then those of the .pat files of
// the module's support folder (gcadiso.pat itself not twice), then of its "pat" subfolder when
// the first had any: the names of their "*NAME" lines, never the files' names. The folders are
// searched only when the support folder was found.
void listHatchPatterns(std::vector<std::string>& names);

class CDlgHatch : public CDialog {
public:
    static constexpr int kSlots = 20;

    explicit CDlgHatch(CWnd* parent = nullptr);
    void setPattern(const std::string& name) { chosenPattern = name; }
    void getPattern(std::string& name) const { name = chosenPattern; }

    CListBox listBox;
    std::string chosenPattern;
    int32_t nameCount = 0;
    int32_t firstIndex = 0;
    int32_t highlightedSlot = -1;
    int32_t highlightedPage = -1;
    std::vector<std::string> names;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void showPage();
    void highlight(int slot);
    void showPicture(int slot, const std::string& filePrefix, const std::string& resourcePrefix, const std::string& name,
                     bool keepWhenMissing);
    void onPrevious();
    void onNext();
    void onListSelection();
    void updatePageButtons();
};
