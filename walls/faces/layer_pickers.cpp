/*
 * Edits the drawing's wall-layer list and lets one of its layers be chosen, shown under its plan
 * or its 3-D name. The chooser fills its list as it opens, so planNames must be set before that. A
 * selection change, Enter and Space all end in chooseSelected(), which stores the listed text and
 * closes with IDOK.
 */
#include "walls/faces/layer_pickers.h"

#include <algorithm>
#include <strings.h>

#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "resources/walls_dialogs.h"
#include "walls/faces/wall_options_dialog.h"

CDlgLstLayer::CDlgLstLayer(CWnd* parent) : CDlgNameList(kIddLstLayer, {1034, 1036, 1035}, kIdsLayerEsistente, parent) {}

void CDlgLstLayer::copyLayerNamesTo(std::vector<std::string>& target) const
{
    target.clear();
    for (const std::string& n : names)
        if (std::find(target.begin(), target.end(), n) == target.end()) target.push_back(n);
}

std::string wallLayer3dName(const std::string& planName)
{
    // "2dMuri" gives "3DMuri" and "MURI" gives "3DMURI"; a one-letter name is simply prefixed.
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
        loadWallTypeLibraryForDrawing(library);
    }
    listBox.ResetContent();
    if (EDFX_LAYERMURI* obj = openLayerMuriObject()) {
        for (const std::string& n : obj->list()) listBox.AddString(planNames ? n : wallLayer3dName(n));
        obj->close();
    }
    // The stored setting holds a plan name, so it is looked up only when the entries are plan
    // names too.
    if (planNames) {
        int i = listBox.FindStringExact(-1, current);
        if (i >= 0) listBox.SetCurSel(i);
    }
    return TRUE;
}

void CDlgSelezLayer::chooseSelected()
{
    int i = listBox.GetCurSel();
    // With nothing selected the dialog stays open and chosenName keeps its value.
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
