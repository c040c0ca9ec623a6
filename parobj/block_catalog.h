// The user's catalogue of blocks: a folder with one drawing and picture per block and the index
// catalog.ini, which arranges them in named groups of 20 slots with their insertion settings.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/afxwin.h"

inline constexpr int kCatalogSlots = 20;
inline constexpr const char* kAppSimboli = "EDFX5$_$SIMBOLI-";

struct CatalogSlot {
    std::string key;         // block and file name
    std::string layer = "?"; // "?" the current layer
    std::string rotation = "?"; // "?" free, "!" orthogonal, else a number
    std::string scaleX = "R", scaleY = "R", scaleZ = "R"; // "?" free, "R" real, "S" symbolic, else a number
    char explode = 'N';
    std::string description;
    bool hasDrawing = false; // not stored
    bool onStorey = false;
};

struct CatalogGroup {
    std::string name;
    std::array<CatalogSlot, kCatalogSlots> slots;
};

// A new group: slots named after it with their numbers, all empty.
CatalogGroup newCatalogGroup(const std::string& name);

// Whether a key or group name can become a file name in the catalogue folder: not empty, no
// path separator, no "..", no character a file name cannot hold.
bool isCatalogFileName(const std::string& name);

// The index read from its lines (any line ends); false (no groups) for a file the catalogue
// cannot use: no "[CATALOG]" line, a slot line of fewer than seven items, a group cut short.
bool parseCatalogLines(const std::vector<std::string>& lines, std::vector<CatalogGroup>& groups);
// The index as it is written, one line per element.
std::vector<std::string> catalogLines(const std::vector<CatalogGroup>& groups);

// The catalogue folder (created when missing); false when it cannot be made.
bool catalogFolder(std::string& folder);
// The slot's drawing in the folder.
std::string catalogDrawingPath(const std::string& folder, const std::string& key);
// The has-drawing flags from the files of the folder.
void markCatalogDrawings(const std::string& folder, std::vector<CatalogGroup>& groups);

struct CatalogState {
    int group = 0;
    int slot = 0;
    std::string layer;
    char explode = 'N';
    bool redefine = false;
};

class CDlgCatblocchiSel : public CDialog {
public:
    enum Choice { kEnd = 0, kEdit = 1, kInsert = 2, kMultiple = 3 };
    CDlgCatblocchiSel(std::vector<CatalogGroup>& groups, CatalogState& state, std::string folder, CWnd* parent = nullptr);
    int choice = kEnd;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void refresh();
    void onGroup();
    void onAddGroup(bool rename);
    void onLayer();
    void onInsert(int how);
    std::vector<CatalogGroup>& groups_;
    CatalogState& state_;
    std::string folder_;
    CListBox list_;
};

class CDlgcatblocchidef : public CDialog {
public:
    CDlgcatblocchidef(CatalogSlot& slot, CatalogState& state, std::string folder, CWnd* parent = nullptr);
    // Closed with "Selezionare oggetti <" (the slot holds what was shown, unchecked).
    bool selectObjects = false;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void enableControls();
    // The controls into the slot; with `check` false when a value is refused (after its message).
    bool readControls(bool check);
    CatalogSlot& slot_;
    CatalogState& state_;
    std::string folder_;
};

void cmdCATBLOCCHI();
