// Shared fixture of the dialog framework tests: a resource module with a few templates, a
// queue of input lines and a captured output.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/afxdlgs.h"
#include "ui/uidriver.h"

namespace uitest {

// Dialogs are described here as static tables: arrays of controls gathered into numbered
// templates, plus a table of strings, registered together as one resource module. The fixture
// registers them before each test, makes its own line queue the input and collects the output in a
// string. A test queues lines, runs a dialog and compares what was printed. The queue and the
// string are members of the fixture, so TearDown has to detach them before they die.
inline const DlgControl kMainControls[] = {
    {CtlKind::Static, -1, "Nome:", 7, 7, 40, 8},
    {CtlKind::Edit, 1001, "", 50, 5, 100, 12},
    {CtlKind::Edit, 1002, "", 50, 20, 100, 12},
    {CtlKind::CheckBox, 1003, "&Visibile", 7, 35, 80, 10},
    {CtlKind::CheckBox, 1004, "&Misto", 7, 48, 80, 10, BS_AUTO3STATE},
    {CtlKind::RadioButton, 1005, "Sinistra", 7, 61, 50, 10, WS_GROUP},
    {CtlKind::RadioButton, 1006, "Centro", 60, 61, 50, 10},
    {CtlKind::RadioButton, 1007, "Destra", 113, 61, 50, 10},
    {CtlKind::ComboBox, 1008, "", 7, 75, 100, 60, CBS_DROPDOWNLIST | CBS_SORT | WS_GROUP},
    {CtlKind::ListBox, 1009, "", 7, 90, 100, 50, LBS_NOTIFY | LBS_SORT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT},
    {CtlKind::Button, 1010, "A&ggiungi", 110, 90, 50, 14},
    {CtlKind::Button, IDOK, "OK", 110, 140, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 165, 140, 50, 14},
};
inline const DlgControl kSmallControls[] = {
    {CtlKind::Edit, 101, "", 5, 5, 60, 12},
    {CtlKind::Picture, 102, "", 70, 5, 20, 20, SS_NOTIFY},
    {CtlKind::Button, IDOK, "OK", 5, 30, 40, 14, BS_DEFPUSHBUTTON},
};
inline const DlgControl kPage1Controls[] = {
    {CtlKind::Edit, 1101, "", 5, 5, 60, 12},
    {CtlKind::CheckBox, 1102, "Attivo", 5, 20, 60, 10},
};
inline const DlgControl kPage2Controls[] = {
    {CtlKind::Edit, 1201, "", 5, 5, 60, 12},
};
inline const DlgControl kListControls[] = {
    {CtlKind::ListCtrl, 1300, "", 5, 5, 200, 100, LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS | LVS_SHOWSELALWAYS},
    {CtlKind::TreeCtrl, 1301, "", 5, 110, 100, 60, TVS_EDITLABELS | TVS_HASLINES},
    {CtlKind::Slider, 1302, "", 110, 110, 80, 15},
    {CtlKind::ScrollBar, 1303, "", 195, 110, 10, 60, SBS_VERT},
    {CtlKind::Button, IDOK, "OK", 5, 175, 40, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 50, 175, 40, 14},
};
inline const DlgControl kHeaderControls[] = {
    {CtlKind::Header, 1400, "", 5, 5, 150, 10},
    {CtlKind::Edit, 1401, "", 5, 18, 60, 12},
    {CtlKind::Button, IDOK, "OK", 5, 35, 40, 14, BS_DEFPUSHBUTTON},
};
// Templates 500 and 502 share one control table, so an edit to kMainControls changes both dialogs;
// 502 differs only in its title and in WS_VISIBLE.
inline const DlgTemplate kTemplates[] = {
    makeDlgTemplate(500, "Prova", 230, 160, kMainControls),
    makeDlgTemplate(501, "Piccolo", 100, 50, kSmallControls),
    makeDlgTemplate(502, "Sempre aperto", 230, 160, kMainControls, WS_VISIBLE),
    makeDlgTemplate(600, "Uno", 120, 40, kPage1Controls),
    makeDlgTemplate(601, "Due", 120, 40, kPage2Controls),
    makeDlgTemplate(700, "Elenchi", 220, 200, kListControls),
    makeDlgTemplate(701, "Colonne", 160, 55, kHeaderControls),
};
inline const StringResource kStrings[] = {
    {1015, "Valore non valido"},
    {1016, "Edifex BIM 2020 - Preferenze"},
    {1040, "\nNon è possibile definire %s"},
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = registerResourceModule("uitest", kTemplates, kStrings);
        AfxSetResourceHandle(module);
        uiSetInputProvider(&input);
        // Each message ends with a newline in the captured text: "a" is stored as "a\n", "a\n"
        // stays as it is, and an empty message becomes one newline. The empty check comes first
        // because back() on an empty string is undefined.
        uiSetOutputSink([this](const std::string& s) { output += s + (s.empty() || s.back() != '\n' ? "\n" : ""); });
        uiClearMessageBoxLog();
    }
    void TearDown() override
    {
        // Dialogs are destroyed and their messages pumped while the queue and the sink are still
        // attached, so whatever this prints or reads still finds live members.
        for (CWnd* d : uiModelessDialogs()) d->DestroyWindow();
        uiPumpMessages();
        uiSetInputProvider(nullptr);
        uiSetOutputSink(nullptr);
        uiSetDialogHook(nullptr);
    }
    // Adds to the queue without clearing it, so lines that an earlier call left unread are still
    // there.
    void lines(std::initializer_list<std::string> ls)
    {
        for (const auto& l : ls) input.push(l);
    }
    HINSTANCE module = nullptr;
    UiLineQueue input;
    std::string output;
};

} // namespace uitest
