// "Sostituzione oggetti": the user parameters of the new definition beside those of the old
// object; each new parameter either inherits an old one's value or takes a value of its own
// (typed, or set by a typology of the new definition).
#pragma once

#include <string>

#include "parobj/context.h"
#include "parobj/parobj_dialog.h"
#include "ui/afxwin.h"

// What the replace driver hands to the dialog (the old object's parameters) and gets back (the
// new definition's parameters, each with the number of the old variable it inherits or -1).
struct ReplaceParameterRecord {
    ParObjVariableList variables;
    double side = 0.0; // above 0.5: a "%" of a description reads "interno", else "esterno"
    int typologyChosen = 0;
    std::string typologyName;
};

inline constexpr const char* kInheritsMark = "<<---------";
inline constexpr const char* kInheritedMark = "--------->>";

class CDlgSostituisci : public CDialog {
public:
    explicit CDlgSostituisci(CWnd* parent = nullptr);
    void setNames(const std::string& newName, const std::string& oldName);
    void fillNewParameters(const ParObjContext& newContext);
    void fillOldParameters(const ReplaceParameterRecord& record);
    INT_PTR DoModal() override;
    // After IDOK: the record's list rebuilt from the new parameters, and the typology chosen.
    void returnToRecord(ReplaceParameterRecord& record) const;

    // Seen by tests.
    const CArrayInfoParametri& newParameters() const { return newRows_; }
    const CArrayInfoParametri& oldParameters() const { return oldRows_; }
    int selectedTypology() const { return selected_; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void applyTypology();
    void selectFirstTypology();
    void pairEqualParameters();
    void pairByHand();
    void onNewSelected();
    void onValueEdited();
    void refreshOldMarks();
    void showPicture();
    void openPreview();

    std::string newName_, oldName_, newPicture_, oldPicture_;
    int selected_ = 0, newPictureShown_ = 1, luprec_ = 4, unitDigits_ = 0;
    bool showingValue_ = false; // the edit is being filled, not typed into
    CListCtrl oldList_, newList_;
    CComboBox combo_;
    CArrayTipologie typologies_;
    CArrayInfoParametri oldRows_, newRows_;
};
