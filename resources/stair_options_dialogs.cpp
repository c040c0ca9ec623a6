/*
 * Lays out the main stair options dialog and its advanced dialog as constant control tables, and
 * publishes both, with one string, as a resource module. The control tables feed the template
 * table, which the accessor passes on together with its size. Registration happens on the first
 * call to the accessor, and later calls return the handle kept from then. The order of the
 * controls matters as much as their positions, since it decides which radio buttons belong
 * together.
 */
#include "resources/stair_options_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// One numeric box of fixed size, 44 by 12 units, so that a table line gives just its id and
// position. A box placed two units above its 8-unit label shares the label's centre line: a label
// at 26 and a box at 24 are both centred on 30. The macro is undefined again after the second
// table.
#define NUM(id, x, y) {CtlKind::Edit, id, "", x, y, 44, 12, ES_AUTOHSCROLL}

// WS_GROUP opens a radio set, which runs in table order up to the next control with that style.
// There are four sets here: nosing shape, stair structure, start plan and arrival plan. A radio
// button moved past another set's first button changes sets, however it looks on screen. The riser
// count is written out instead of using NUM because it starts disabled. The plan radios have no
// caption; each has its picture 14 units to the right, for example 152 and 166.
const DlgControl kDlg226[] = {
    {CtlKind::Static, -1, "&Numero alzate:", 10, 10, 70, 8},
    {CtlKind::Edit, kIdcStairRiserCount, "", 84, 8, 44, 12, ES_AUTOHSCROLL, CTLF_DISABLED},
    {CtlKind::Static, -1, "&Quota di partenza:", 10, 26, 70, 8},
    NUM(kIdcStairStartHeight, 84, 24),
    {CtlKind::CheckBox, kIdcStairSpecifyRiser, "&Specificare l'alzata", 10, 40, 118, 10},
    {CtlKind::Static, -1, "&Distanza Interpiano:", 10, 56, 70, 8},
    NUM(kIdcStairFloorToFloor, 84, 54),
    {CtlKind::Static, -1, "&Alzata gradino:", 10, 72, 70, 8},
    NUM(kIdcStairRiser, 84, 70),
    {CtlKind::CheckBox, kIdcStairLastTreadAtFloor, "&Ultima pedata a quota pavimento", 10, 86, 130, 10},

    {CtlKind::GroupBox, -1, "Tipo di sporgenza gradino", 146, 6, 130, 62},
    {CtlKind::RadioButton, kIdcStairNoseRound, "R&otondo", 152, 18, 50, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcStairNoseRect, "Re&ttangolare", 152, 34, 56, 10},
    {CtlKind::Static, -1, "Ra&ggio:", 208, 19, 26, 8},
    NUM(kIdcStairNoseRadius, 228, 17),
    {CtlKind::Picture, -1, "247", 152, 48, 20, 16},
    NUM(kIdcStairNoseProjection, 178, 50),
    NUM(kIdcStairNoseThickness, 228, 50),

    {CtlKind::GroupBox, -1, "Struttura della scala", 10, 102, 266, 82},
    {CtlKind::RadioButton, kIdcStairSolid, "&Piena", 16, 114, 50, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcStairStepped, "&Gradinata", 16, 128, 50, 10},
    {CtlKind::RadioButton, kIdcStairRamp, "&Rampa", 16, 142, 50, 10},
    {CtlKind::RadioButton, kIdcStairTreadsOnly, "&Solo Pedate", 16, 156, 56, 10},
    {CtlKind::Static, -1, "Spessore &Pedata:", 80, 115, 74, 8},
    NUM(kIdcStairTreadThickness, 158, 113),
    {CtlKind::Static, -1, "Spessore &Alzata:", 80, 131, 74, 8},
    NUM(kIdcStairRiserThickness, 158, 129),
    {CtlKind::Static, -1, "Spessore &Rampa:", 80, 147, 74, 8},
    NUM(kIdcStairFlightThickness, 158, 145),
    {CtlKind::Static, -1, "Spessore &Pianerottolo:", 80, 163, 74, 8},
    NUM(kIdcStairLandingThickness, 158, 161),
    {CtlKind::Button, kIdcStairPickLandings, "&Selezione pianerottoli...", 206, 161, 66, 14},

    {CtlKind::GroupBox, -1, "Parametri foro solaio", 10, 190, 130, 44},
    {CtlKind::Static, -1, "&Altezza passaggio:", 16, 203, 70, 8},
    NUM(kIdcStairHeadroom, 90, 201),
    {CtlKind::Static, -1, "&Spessore solaio:", 16, 219, 70, 8},
    NUM(kIdcStairSlabThickness, 90, 217),

    {CtlKind::GroupBox, -1, "Piano di partenza", 146, 190, 130, 44},
    {CtlKind::Static, -1, "&Quota pavimento:", 152, 203, 64, 8},
    NUM(kIdcStairStartLevel, 222, 201),
    {CtlKind::RadioButton, kIdcStairStartPlan0, "", 152, 217, 14, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcStairStartPlan1, "", 192, 217, 14, 10},
    {CtlKind::RadioButton, kIdcStairStartPlan2, "", 232, 217, 14, 10},
    {CtlKind::Picture, -1, "230", 166, 216, 20, 14},
    {CtlKind::Picture, -1, "229", 206, 216, 20, 14},
    {CtlKind::Picture, -1, "231", 246, 216, 20, 14},

    {CtlKind::GroupBox, -1, "Piano di arrivo", 146, 238, 130, 44},
    {CtlKind::Static, -1, "&Quota pavimento:", 152, 251, 64, 8},
    NUM(kIdcStairArrivalLevel, 222, 249),
    {CtlKind::RadioButton, kIdcStairArrivalPlan0, "", 152, 265, 14, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcStairArrivalPlan1, "", 192, 265, 14, 10},
    {CtlKind::RadioButton, kIdcStairArrivalPlan2, "", 232, 265, 14, 10},
    {CtlKind::Picture, -1, "251", 166, 264, 20, 14},
    {CtlKind::Picture, -1, "229", 206, 264, 20, 14},
    {CtlKind::Picture, -1, "231", 246, 264, 20, 14},

    {CtlKind::Static, -1, "Quota di &sezione:", 10, 251, 70, 8},
    NUM(kIdcStairSectionHeight, 90, 249),

    {CtlKind::Button, kIdcStairAdvanced, "Avanzate", 10, 290, 56, 14},
    {CtlKind::Button, kIdcStairHelp, "Aiuto", 72, 290, 56, 14},
    {CtlKind::Button, IDOK, "OK", 156, 290, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 218, 290, 56, 14},
};

// The walking-line marks are the one radio set, opened by WS_GROUP on the first of them. A single
// size box serves both marks, as line length or as circle radius, so its meaning depends on the
// radio chosen. The two parapet groups have the same layout 48 units apart (156 and 204), and a
// change to one needs the same change in the other to keep them matching.
const DlgControl kDlg252[] = {
    {CtlKind::GroupBox, -1, "Arretramenti spessore rampa", 7, 7, 236, 44},
    {CtlKind::Static, -1, "&Arretramento alzata:", 14, 20, 110, 8},
    NUM(kIdcStairRiserSetback, 130, 18),
    {CtlKind::Static, -1, "A&bbassamento pedata:", 14, 36, 110, 8},
    NUM(kIdcStairTreadLowering, 130, 34),

    {CtlKind::GroupBox, -1, "Inizio linea di passo", 7, 56, 236, 44},
    {CtlKind::RadioButton, kIdcStairWalkNone, "&Niente", 14, 68, 50, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcStairWalkLines, "&Linee", 70, 68, 50, 10},
    {CtlKind::RadioButton, kIdcStairWalkCircle, "&Cerchio", 126, 68, 50, 10},
    {CtlKind::Static, -1, "&Lunghezza linee/raggio cerchio:", 14, 84, 110, 8},
    NUM(kIdcStairWalkMarkSize, 130, 82),

    {CtlKind::Static, -1, "&Dimensione lato freccia:", 14, 108, 110, 8},
    NUM(kIdcStairArrowSize, 130, 106),
    {CtlKind::Static, -1, "Distanza tra le linee di &sezione:", 14, 124, 110, 8},
    NUM(kIdcStairSectionSpacing, 130, 122),
    {CtlKind::Static, -1, "Angolo inclinazione linee di sezione:", 14, 140, 110, 8},
    NUM(kIdcStairSectionAngle, 130, 138),

    {CtlKind::GroupBox, -1, "Rappresentazione parapetto 2D piano partenza", 7, 156, 236, 44},
    {CtlKind::Static, -1, "Spessore a sinistra", 14, 169, 110, 8},
    NUM(kIdcStairStartParapetLeft, 130, 167),
    {CtlKind::Static, -1, "Spessore a destra", 14, 185, 110, 8},
    NUM(kIdcStairStartParapetRight, 130, 183),
    {CtlKind::GroupBox, -1, "Rappresentazione parapetto 2D piano arrivo", 7, 204, 236, 44},
    {CtlKind::Static, -1, "Spessore a sinistra", 14, 217, 110, 8},
    NUM(kIdcStairArrivalParapetLeft, 130, 215),
    {CtlKind::Static, -1, "Spessore a destra", 14, 233, 110, 8},
    NUM(kIdcStairArrivalParapetRight, 130, 231),

    {CtlKind::Button, IDOK, "OK", 60, 256, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 130, 256, 56, 14},
};
#undef NUM

// The sizes must cover the lowest row of each table: the main buttons end at 290 + 14 = 304 of 312
// units, the advanced ones at 256 + 14 = 270 of 278.
const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddStairOptions, "Opzioni generazione scala", 284, 312, kDlg226),
    makeDlgTemplate(kIddStairAdvanced, "Opzioni avanzate scale", 250, 278, kDlg252),
};
// String ids are separate from control and dialog ids, so 1 here has nothing to do with the OK
// button.
const StringResource kStrings[] = {{1, "Opzioni generazione scala"}};

} // namespace

HINSTANCE stairOptionsResourceModule()
{
    // The static local runs the lambda once, even if two threads make the first call together, so
    // the name lookup and the registration are not repeated on later calls.
    static HINSTANCE module = [] {
        // The lookup comes first so that a module existing under this name is returned as it is,
        // without these tables being added again.
        if (HINSTANCE m = findResourceModule("edfx20_stair_options")) return m;
        return registerResourceModule("edfx20_stair_options", kDialogs, std::size(kDialogs), kStrings,
                                      std::size(kStrings));
    }();
    return module;
}
