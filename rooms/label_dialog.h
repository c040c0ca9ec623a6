// "Descrizione vano": the fields of a room's label type, laid out at run time in definition
// order (an edit or a drop-down list per field, check boxes for the non-residential and the
// heated switch), the leader switch and, behind "Dettagli imposizione superfici", the floor,
// lighting and ventilating surfaces the user may impose instead of the measured ones.
#pragma once

#include <array>

#include "common/advctrl.h"
#include "rooms/label_types.h"
#include "ui/afxwin.h"

class CDlgEtichetta : public CDialog {
public:
    CDlgEtichetta();
    ~CDlgEtichetta() override;

    CArrayDefEti fields;
    unsigned char flatCeiling = 1; // false: the room height is measured, not asked
    int leaderLine = 0;
    int areaImposed = 0, lightingImposed = 0, ventilationImposed = 0;
    double imposedArea = 0.0, imposedLighting = 0.0, imposedVentilation = 0.0;
    unsigned char detailsShown = 0;
    int baseWidth = 0, baseHeight = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // What each field was given: a row's control, a check box, or nothing (kept as it is).
    struct Placement {
        enum class Kind { None, Edit, List, Check } kind = Kind::None;
        int control = 0;
    };
    void toggleDetails();
    void applyEnableRules();
    CRect placed(int id) const;
    void moveTo(int id, int x, int y);

    std::vector<Placement> placements_;
    std::array<CadvNumEdit, 3> imposed_;
};

// Runs the dialog modally with the rooms' resources current; true on OK.
bool runLabelDialog(CDlgEtichetta& dialog);
