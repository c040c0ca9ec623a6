// The print scales: FSCALA with its dialog "Fattori di scala stampa", the dialog of the opening
// dimension-text height, and the updates that bring what the module drew to a new print scale.
#pragma once

#include <cstdint>
#include <string>

#include "common/advctrl.h"
#include "db/resbuf.h"
#include "projectdata/settings_objects.h"
#include "ui/afxwin.h"

// The update boxes, as bits of the mask FSCALA runs the updates by.
enum : unsigned {
    kFsUpdOpeningTexts = 1u << 0,
    kFsUpdDoors = 1u << 1,
    kFsUpdWindows = 1u << 2,
    kFsUpdRooms = 1u << 3,
    kFsUpdSymbols = 1u << 4,
    kFsUpdWallHatches = 1u << 5,
    kFsUpdSlabHatches = 1u << 6,
    kFsUpdRoofHatches = 1u << 7,
    kFsUpdWalls = 1u << 8,
    kFsUpdObjects = 1u << 9,
    kFsUpdDimensions = 1u << 10,
};

// Works on a copy of the table; writes it and SFATSCALA only on OK.
class CDlgFScala : public CDialog {
public:
    explicit CDlgFScala(CWnd* parent = nullptr);
    unsigned updateMask() const { return m_mask; }

    AAR_FSCALA table;
    int currentScale = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void keepFactors();
    void showFactors();
    void selectCurrentRow();
    void onSelChange();
    void onAdd();
    void onDelete();
    void onSelectAll();

    CListBox m_list;
    CadvNumEdit m_newScale;
    CadvNumEdit m_factors[10];
    unsigned m_mask = 0;
};

class CDlgAtestoQuote : public CDialog {
public:
    explicit CDlgAtestoQuote(CWnd* parent = nullptr);

    int chosenScale = 0;
    int useScaleFactors = 0;
    double height = 0.0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onSelChange();
    void onUseFactors();

    AAR_FSCALA m_table;
    CListBox m_list;
    CadvNumEdit m_height;
};

// The table stored in the drawing, or the defaults of a new drawing when it has none (nothing
// is created).
AAR_FSCALA readPrintScaleTable();

// ---- the updates ----
// Kind: "PORTE" or "FINESTRE" restricts the regeneration to openings of that schedule kind.
void regenerateParametricObjectsByApp(const char* app, const char* kind);
void rescaleSymbols();
void rebuildRoomAnnotations();
void rebuildWallStrata();
void rescaleDimensions();
void rebuildInternalDimensionSymbols();
void regenerateHatchesOfKind(int kind);
// The dimension open in the mode, or null (the object released) when the id is null or the
// object is not a dimension; result says which.
class OdDbDimension;
OdDbDimension* openDimensionObject(const OdDbObjectId& id, OdDb::OpenMode mode, OdResult* result = nullptr);

// The updates of a mask, in their order.
void runPrintScaleUpdates(unsigned mask);

void cmdFSCALA();
