/*
 * Edits names in a list box: OnInitDialog fills it from names, onAdd appends to it, and OnOK
 * copies the rows back. Until OK, names keeps its old content.
 */
#include "common/name_list_dialog.h"

CDlgNameList::CDlgNameList(UINT templateId, Ids ids, UINT existsMessageId, CWnd* parent)
    : CDialog(templateId, parent), ids_(ids), existsMessageId_(existsMessageId)
{
    bindCommand(static_cast<UINT>(ids_.add), [this] { onAdd(); });
}

void CDlgNameList::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, ids_.list, listBox);
    DDX_Text(dx, ids_.typed, typedName);
}

BOOL CDlgNameList::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches listBox; the box cannot be used before
    // that.
    CDialog::OnInitDialog();
    listBox.ResetContent();
    for (const std::string& n : names) listBox.AddString(n);
    return TRUE;
}

void CDlgNameList::onAdd()
{
    std::string name;
    GetDlgItemText(ids_.typed, name);
    if (name.empty()) return;
    // -1 searches from the first row.
    if (listBox.FindStringExact(-1, name) >= 0) {
        AfxMessageBox(loadResourceString(existsMessageId_), MB_OK);
        return;
    }
    listBox.AddString(name);
}

void CDlgNameList::OnOK()
{
    names.clear();
    for (int i = 0; i < listBox.GetCount(); ++i) {
        std::string t;
        listBox.GetText(i, t);
        names.push_back(t);
    }
    EndDialog(IDOK);
}
