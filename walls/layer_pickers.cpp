/*
 * Runs two dialogs over lists of layer names. The editor fills its rows from names when it opens,
 * lets rows be added and deleted, and writes them back to names when it is confirmed, so its
 * caller sets the list before showing it and copies it out afterwards. The chooser reads the
 * stored list anew at each opening, and ends with the row in chosenName as soon as one is picked.
 */
#include "walls/layer_pickers.h"

#include <algorithm>
#include <strings.h>

#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "resources/walls_dialogs.h"
#include "walls/wall_options_dialog.h"

void CLayerListBox::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (vk != VK_DELETE) {
        CListBox::OnKeyDown(vk, repeat, flags);
        return;
    }
    // From the bottom, so that the indexes still to delete stay valid.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (GetSel(i) > 0) DeleteString(static_cast<UINT>(i));
}

CDlgLstLayer::CDlgLstLayer(CWnd* parent) : CDialog(kIddLstLayer, parent)
{
    bindCommand(1035, [this] { onAdd(); });
}

void CDlgLstLayer::setPathList(const std::vector<std::string>& list) { names = list; }

void CDlgLstLayer::copyLayerNamesTo(std::vector<std::string>& target) const
{
    // The target must be a list other than names, which this would empty before the copy.
    target.clear();
    for (const std::string& n : names)
        if (std::find(target.begin(), target.end(), n) == target.end()) target.push_back(n);
}

void CDlgLstLayer::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1034, listBox);
    DDX_Text(dx, 1036, typedName);
}

BOOL CDlgLstLayer::OnInitDialog()
{
    CDialog::OnInitDialog();
    listBox.ResetContent();
    for (const std::string& n : names) listBox.AddString(n);
    return TRUE;
}

void CDlgLstLayer::onAdd()
{
    std::string name;
    // Read from the control itself, since typedName changes only when data is exchanged.
    GetDlgItemText(1036, name);
    if (name.empty()) return;
    if (listBox.FindStringExact(-1, name) >= 0) {
        AfxMessageBox(loadResourceString(kIdsLayerEsistente), MB_OK);
        return;
    }
    listBox.AddString(name);
}

void CDlgLstLayer::OnOK()
{
    // The rows now replace names in row order; until here names still held the list as it was at
    // opening.
    names.clear();
    for (int i = 0; i < listBox.GetCount(); ++i) {
        std::string t;
        listBox.GetText(i, t);
        names.push_back(t);
    }
    EndDialog(IDOK);
}

// "2dMuri" and "Muri" both give "3DMuri", so two plan names can share one 3-D name.
std::string wallLayer3dName(const std::string& planName)
{
    if (planName.size() >= 2 && strncasecmp(planName.c_str(), "2D", 2) == 0) return "3D" + planName.substr(2);
    return "3D" + planName;
}

CDlgSelezLayer::CDlgSelezLayer(CWnd* parent) : CDialog(kIddSelezLayer, parent)
{
    listBox.owner = this;
    bindControl(LBN_SELCHANGE, 1452, [this] { chooseSelected(); });
}

void CDlgSelezLayer::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1452, listBox);
}

BOOL CDlgSelezLayer::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::string current;
    getSetupString(124, current);
    {
        // Loading adds the wall types' layers to the list.
        CListMuri library;
        // Must come before the stored list is opened below, or the rows would lack the layers it
        // adds.
        loadWallTypeLibraryForDrawing(library);
    }
    listBox.ResetContent();
    if (EDFX_LAYERMURI* obj = openLayerMuriObject()) {
        for (const std::string& n : obj->list()) listBox.AddString(planNames ? n : wallLayer3dName(n));
        obj->close();
    }
    // The stored layer is looked up among plan names only; with 3-D names no row starts selected.
    if (planNames) {
        int i = listBox.FindStringExact(-1, current);
        if (i >= 0) listBox.SetCurSel(i);
    }
    return TRUE;
}

void CDlgSelezLayer::chooseSelected()
{
    int i = listBox.GetCurSel();
    // Without a selected row the dialog stays open and chosenName keeps its value.
    if (i < 0) return;
    listBox.GetText(i, chosenName);
    EndDialog(IDOK);
}

void CDlgSelezLayer::PickList::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (vk == VK_RETURN || vk == VK_SPACE) {
        if (owner) owner->chooseSelected();
        return; // consumed either way
    }
    CListBox::OnKeyDown(vk, repeat, flags);
}
