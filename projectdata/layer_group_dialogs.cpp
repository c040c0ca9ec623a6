/*
 * Runs two dialogs over lists of names stored in objects of the drawing: layers to generate or
 * exclude, and library folders. Both follow the same path: open the object, copy its lists out,
 * close it, let the user edit, then open it again to write. The object is therefore not held open
 * while the user works, and each opening can fail on its own. The group dialog does its own
 * reading and writing, while the library dialog leaves both to runLibrerieDialog.
 */
#include "projectdata/layer_group_dialogs.h"

#include <algorithm>
#include <vector>

#include "host/gced.h"
#include "projectdata/registry_vars.h"
#include "projectdata/settings_objects.h"
#include "resources/projectdata_dialogs.h"

namespace {

// Replaces target with the list's rows, keeping the first of any repeated text: A, B, A gives A,
// B. The comparison is exact, so names that differ in case both stay.
void listRows(const CListBox& list, std::vector<std::string>& target)
{
    target.clear();
    for (int i = 0; i < list.GetCount(); ++i) {
        std::string t;
        list.GetText(i, t);
        if (std::find(target.begin(), target.end(), t) == target.end()) target.push_back(t);
    }
}

} // namespace

CDlgGenGruppi::CDlgGenGruppi(CWnd* parent) : CDialog(kIddGenGruppi, parent)
{
    bindCommand(3, [this] { addFrom(101, generateList); });
    bindCommand(5, [this] { addFrom(102, excludeList); });
    bindCommand(1085, [this] { onRegenerate(); });
}

void CDlgGenGruppi::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 102, excludeEdit);
    DDX_Control(dx, 101, generateEdit);
    DDX_Control(dx, 1034, excludeList);
    DDX_Control(dx, 1033, generateList);
    DDX_Text(dx, 101, generateText);
    DDX_Text(dx, 102, excludeText);
}

BOOL CDlgGenGruppi::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Cleared at each opening, so a result from an earlier run of the same dialog object cannot be
    // returned again.
    regenerate = 0;
    generateList.ResetContent();
    excludeList.ResetContent();
    // When the object cannot be opened, the dialog starts with empty lists.
    if (EDFX_GENGRUPPO* obj = openGenGruppoObject()) {
        for (const std::string& n : obj->generate()) generateList.AddString(n);
        for (const std::string& n : obj->exclude()) excludeList.AddString(n);
        obj->close();
    }
    return TRUE;
}

// An empty edit box adds nothing. A repeated name is accepted into the list here and dropped when
// listRows writes it.
void CDlgGenGruppi::addFrom(int editId, CListBox& list)
{
    std::string name;
    GetDlgItemText(editId, name);
    if (!name.empty()) list.AddString(name);
}

// Opens the object once for both lists and closes it after the second. The result tells OnOK and
// onRegenerate whether the dialog may close.
bool CDlgGenGruppi::writeLists()
{
    EDFX_GENGRUPPO* obj = openGenGruppoObject();
    if (!obj) {
        // The dialog stays open: the user's lists are not lost.
        AfxMessageBox("Impossibile scrivere i layer da generare nel disegno.", MB_OK);
        return false;
    }
    listRows(generateList, obj->generateForWrite());
    listRows(excludeList, obj->excludeForWrite());
    obj->close();
    return true;
}

void CDlgGenGruppi::OnOK()
{
    if (writeLists()) EndDialog(IDOK);
}

// Ends with IDOK just as OK does, so the flag is what tells the two apart; it is set only after
// the lists have been written.
void CDlgGenGruppi::onRegenerate()
{
    if (!writeLists()) return;
    regenerate = 1;
    EndDialog(IDOK);
}

// Only hands its resource ids to CDlgNameList, which does the work.
CDlgLibrerie::CDlgLibrerie(CWnd* parent) : CDlgNameList(kIddLibrerie, {1034, 1036, 1035}, kIdsPercorsoEsistente, parent)
{
}

bool runGenGruppiDialog()
{
    CResourceScope scope(projectDataResourceModule());
    CDlgGenGruppi dlg;
    return dlg.DoModal() == IDOK && dlg.regenerate;
}

void runLibrerieDialog()
{
    std::vector<std::string> folders;
    {
        // Keeps a copy of the stored folders, used both to fill the dialog and, later, to find
        // which ones the user added. Without the object no dialog is shown.
        EDFX_LIBOBJOPT* obj = openLibObjOptObject();
        if (!obj) return;
        folders = obj->list();
        obj->close();
    }
    CResourceScope scope(projectDataResourceModule());
    CDlgLibrerie dlg;
    dlg.setPathList(folders);
    if (dlg.DoModal() != IDOK) return;
    EDFX_LIBOBJOPT* obj = openLibObjOptObject();
    if (!obj) {
        gcutPrintf("\nImpossibile salvare i percorsi delle librerie nel disegno.");
        return;
    }
    dlg.getPathList(obj->listForWrite());
    // The folders the user added are the user's own; those the drawing brought stay the drawing's.
    std::vector<std::string> added;
    // With A and B before and B and C after, only C is added; the removal of A is not passed on.
    // The list is read before the object is closed.
    for (const std::string& f : obj->list())
        if (std::find(folders.begin(), folders.end(), f) == folders.end()) added.push_back(f);
    obj->close();
    rememberUserListedLibraryFolders(added);
}
