// Image menus of EDFIMNU.LST: a list of labels beside a page of 20 pictures; the chosen entry's
// words are sent to the host as a command line, or, starred, insert a drawing at a point the
// user gives and explode it.
#pragma once

#include <string>
#include <vector>

#include "ui/afxwin.h"

struct ImageMenuEntry {
    std::string picture;
    std::string label;
    std::vector<std::string> words;
};

struct ImageMenu {
    std::string name;
    std::string title;
    std::vector<ImageMenuEntry> entries;
};

// The menus of the file's lines in file order; false with the 1-based number of the line where
// reading failed (the number of lines for a file without a menu line).
bool parseImageMenuLines(const std::vector<std::string>& lines, std::vector<ImageMenu>& menus, int& errorLine);
// EDFIMNU.LST as the host's search finds it; false after the message (no menus).
bool readImageMenuFile(std::vector<ImageMenu>& menus);
// The last definition of a name (without regard to case); null when none.
const ImageMenu* findImageMenu(const std::vector<ImageMenu>& menus, const std::string& name);

inline constexpr int kImageMenuSlots = 20;

class CDlAddMnu : public CDialog {
public:
    explicit CDlAddMnu(CWnd* parent = nullptr);
    const ImageMenu* menu = nullptr;  // not owned
    const ImageMenuEntry* chosen = nullptr;

    int pageStart() const { return pageStart_; }
    int highlightedSlot() const { return highlighted_; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    int count() const { return menu ? static_cast<int>(menu->entries.size()) : 0; }
    void paintPage();
    void showNormal(int slot);
    void clickSlot(int slot);
    void onPrevious();
    void onNext();
    void onSelChange();
    void enableButtons();

    CListBox list_;
    std::string pictureName_;
    int highlightPage_ = -1;
    int pageStart_ = 0;
    int highlighted_ = -1;
};

void cmdEDFIMNU();
