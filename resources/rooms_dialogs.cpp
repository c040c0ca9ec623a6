#include "resources/rooms_dialogs.h"

#include <vector>

#include "resources/module_resources.h"
#include "ui/afxwin.h"

namespace {

// The rows are laid out by the dialog; the template gives their sizes.
std::vector<DlgControl> labelEntryControls()
{
    std::vector<DlgControl> c;
    for (int i = 0; i < kLabelRows; ++i) {
        const int y = 7 + 14 * i;
        c.push_back({CtlKind::Static, kLabelCaptionIds[i], "", 7, y + 2, 110, 8});
        c.push_back({CtlKind::Edit, kLabelEditIds[i], "", 120, y, 120, 12, ES_AUTOHSCROLL});
        // The 11th and the 15th list keep their entries sorted.
        const DWORD sort = (i == 10 || i == 14) ? CBS_SORT : 0;
        c.push_back({CtlKind::ComboBox, kLabelListIds[i], "", 250, y, 120, 12, CBS_DROPDOWN | CBS_AUTOHSCROLL | sort});
    }
    c.push_back({CtlKind::CheckBox, kIdcLabelNonResidential, "&Superficie Non Residenziale", 7, 290, 110, 10});
    c.push_back({CtlKind::CheckBox, kIdcLabelHeated, "Ambiente riscaldato", 120, 290, 90, 10});
    c.push_back({CtlKind::CheckBox, kIdcLabelLeader, "Disegnare direttrice", 7, 305, 90, 10});
    c.push_back({CtlKind::Button, IDOK, "OK", 100, 303, 50, 14, BS_DEFPUSHBUTTON});
    c.push_back({CtlKind::Button, IDCANCEL, "&Annulla", 155, 303, 50, 14});
    c.push_back({CtlKind::Button, kIdcLabelDetails, "Dettagli imposizione superfici", 7, 322, 110, 14});
    c.push_back({CtlKind::CheckBox, kIdcLabelFixArea, "Fissa sup. pavimento:", 7, 340, 90, 10});
    c.push_back({CtlKind::CheckBox, kIdcLabelFixLighting, "Fissa sup. illuminante:", 7, 355, 90, 10});
    c.push_back({CtlKind::CheckBox, kIdcLabelFixVentilation, "Fissa sup. ventilante:", 7, 370, 90, 10});
    c.push_back({CtlKind::Edit, kIdcLabelArea, "", 100, 339, 60, 12, ES_AUTOHSCROLL});
    c.push_back({CtlKind::Edit, kIdcLabelLighting, "", 100, 354, 60, 12, ES_AUTOHSCROLL});
    c.push_back({CtlKind::Edit, kIdcLabelVentilation, "", 100, 369, 60, 12, ES_AUTOHSCROLL});
    return c;
}

} // namespace

HINSTANCE roomsResourceModule()
{
    // With the module's own resources, whose strings the dialog's controls use.
    static HINSTANCE module = [] {
        static const std::vector<DlgControl> controls = labelEntryControls();
        static const DlgTemplate dialogs[] = {
            {kIddLabelEntry, "Descrizione vano", 380, 390, controls.data(), controls.size()}};
        return registerResourceModule(gModuleResources->name, dialogs, 1, nullptr, 0);
    }();
    return module;
}
