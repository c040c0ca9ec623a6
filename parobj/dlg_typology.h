// The typology editor of one object definition: named sets of values for some of its user
// parameters, kept in the definition's TIPO section.
#pragma once

#include <string>

#include "common/edit_listctrl.h"
#include "parobj/context.h"
#include "parobj/parobj_dialog.h"
#include "ui/afxwin.h"

// The typology buffer handed back holds this many characters with its terminator.
inline constexpr int kTypologyBufferSize = 260;

class CDlgTipologie : public CDialog {
public:
    explicit CDlgTipologie(CWnd* parent = nullptr);
    void setDefinitionName(const std::string& name) { definitionName_ = name; }
    // The typologies of the context (in typology editing every user parameter has its row).
    void fillTypologies(const ParObjContext& context);
    INT_PTR DoModal() override;

    // 1 after "&Inserire oggetto", 0 otherwise.
    int insertionRequest() const { return insertionRequest_; }
    // The typology to insert with; empty after "&Salva".
    const std::string& typologyToInsert() const { return typologyBuffer_; }
    const CArrayTipologie& typologies() const { return typologies_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // The typology whose name is in the name text, -1 for none.
    int shownTypology() const;
    void showSelectedTypology();
    void updateAddButton();
    void commitTypologyValues();
    void onAddParameter();
    void onNew();
    void onDelete();
    void onInsert();
    void onValueClicked();

    std::string definitionName_;
    std::string name_;
    std::string typologyBuffer_;
    int insertionRequest_ = 0;
    int luprec_ = 4, unitDigits_ = 0;
    CArrayTipologie typologies_;
    CComboBox combo_;
    CListCtrl defaults_;
    CEditListCtrl values_;
};

// Mode 3: the definition's typologies edited in the dialog and written back into its TIPO
// section (the file is written when the context is freed). 1 when the user asked to insert an
// object with the typology now in the context's typology name, 0 after "&Salva", on cancel
// and on every failure.
int editTypologies(ParObjContext& context);
