#include "resources/roofs_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

const DlgControl kDlg310[] = {
    {CtlKind::GroupBox, -1, "Delimitazione superiore", 7, 7, 236, 74},
    {CtlKind::Static, -1, "Quota costante in assenza di limiti:", 14, 21, 120, 8},
    {CtlKind::Edit, kIdcDDFMuroUpperHeight, "", 136, 19, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcDDFMuroFromStorey, "Da piano", 192, 20, 46, 10},
    {CtlKind::CheckBox, kIdcDDFMuroUpperOverlap, "Considerare quello superiore in caso di sovrapposizione", 14, 37, 224,
     10},
    {CtlKind::Button, kIdcDDFMuroUpperAssociate, "Associa", 14, 57, 60, 14},
    {CtlKind::Button, kIdcDDFMuroUpperDetach, "Disassocia tutto", 80, 57, 74, 14},
    {CtlKind::Button, kIdcDDFMuroUpperShow, "Visualizza associati", 160, 57, 78, 14},
    {CtlKind::GroupBox, -1, "Delimitazione inferiore", 7, 87, 236, 74},
    {CtlKind::Static, -1, "Quota costante in assenza di limiti:", 14, 101, 120, 8},
    {CtlKind::Edit, kIdcDDFMuroLowerHeight, "", 136, 99, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcDDFMuroLowerOverlap, "Considerare quello inferiore in caso di sovrapposizione", 14, 117,
     224, 10},
    {CtlKind::Button, kIdcDDFMuroLowerAssociate, "Associa", 14, 137, 60, 14},
    {CtlKind::Button, kIdcDDFMuroLowerDetach, "Disassocia tutto", 80, 137, 74, 14},
    {CtlKind::Button, kIdcDDFMuroLowerShow, "Visualizza associati", 160, 137, 78, 14},
    {CtlKind::Button, kIdcDDFMuroClose, "Chiudi", 97, 168, 56, 14, BS_DEFPUSHBUTTON},
};
// The hatch group every option dialog ends with, at height y.
#define ROOF_HATCH_GROUP(y)                                                                                            \
    {CtlKind::CheckBox, kIdcRoofHatch, "Esecuzione &tratteggio", 14, y, 100, 10},                                      \
        {CtlKind::Static, -1, "Nome:", 14, y + 16, 40, 8},                                                             \
        {CtlKind::Edit, kIdcRoofPattern, "", 60, y + 14, 70, 12, ES_AUTOHSCROLL},                                      \
        {CtlKind::Button, kIdcRoofPatternButton, "Tratteggio ...", 136, y + 13, 60, 14},                               \
        {CtlKind::Static, -1, "&Angolo rotazione:", 14, y + 32, 60, 8},                                                \
        {CtlKind::Edit, kIdcRoofAngle, "", 80, y + 30, 50, 12, ES_AUTOHSCROLL},                                        \
        {CtlKind::Picture, kIdcRoofPicture, "", 202, y, 40, 40}

const DlgControl kDlg118[] = {
    {CtlKind::Static, -1, "&Spessore:", 14, 10, 60, 8},
    {CtlKind::Edit, kIdcRoofThickness, "", 80, 8, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Layer delle entità:", 14, 26, 60, 8},
    {CtlKind::Edit, kIdcRoofLayer, "", 80, 24, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "P&endenza:", 14, 42, 60, 8},
    {CtlKind::Edit, kIdcRoofSlope, "", 80, 40, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcRoofSmoothArcs, "Spigoli dei contorni curvi &invisibili", 14, 58, 160, 10},
    {CtlKind::CheckBox, kIdcRoofSnap, "Snap ad oggetti &Fine", 14, 70, 160, 10},
    {CtlKind::CheckBox, kIdcRoofImposed, "&Pendenza imposta", 14, 82, 160, 10},
    {CtlKind::CheckBox, kIdcRoofDegrees, "Pendenza in &gradi", 14, 94, 160, 10},
    {CtlKind::CheckBox, kIdcRoofPlan2d, "Rappresentazione &2D", 14, 106, 160, 10},
    ROOF_HATCH_GROUP(122),
    {CtlKind::Button, IDOK, "OK", 60, 176, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 130, 176, 56, 14},
};
const DlgControl kDlg109[] = {
    {CtlKind::Static, -1, "&Spessore:", 14, 10, 60, 8},
    {CtlKind::Edit, kIdcRoofThickness, "", 80, 8, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "P&endenza:", 14, 26, 60, 8},
    {CtlKind::Edit, kIdcRoofSlope, "", 80, 24, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Cornicione ester&no:", 14, 42, 60, 8},
    {CtlKind::Edit, kIdcRoofOverhang, "", 80, 40, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Layer delle entità:", 14, 58, 60, 8},
    {CtlKind::Edit, kIdcRoofLayer, "", 80, 56, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Quota:", 14, 74, 60, 8},
    {CtlKind::Edit, kIdcRoofHeight, "", 80, 72, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::RadioButton, kIdcTPADEavesRadio, "&Gronda", 136, 72, 40, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcTPADWallRadio, "&Muro", 180, 72, 40, 10},
    {CtlKind::CheckBox, kIdcTPADSnap, "Snap ad oggetti &Fine", 14, 88, 160, 10},
    {CtlKind::CheckBox, kIdcRoofPlan2d, "Rappresentazione &2D", 14, 100, 160, 10},
    {CtlKind::CheckBox, kIdcTPADDegrees, "Pendenza in &gradi", 14, 112, 160, 10},
    ROOF_HATCH_GROUP(128),
    {CtlKind::Button, kIdcRoofPoints, "&Punti", 14, 182, 50, 14},
    {CtlKind::Button, kIdcRoofOuter, "&Esterno", 70, 182, 50, 14},
    {CtlKind::Button, kIdcRoofContour, "&Contorno", 126, 182, 50, 14},
    {CtlKind::Button, IDCANCEL, "&Annulla", 182, 182, 50, 14},
};
const DlgControl kDlg151[] = {
    {CtlKind::Static, -1, "&Spessore:", 14, 10, 60, 8},
    {CtlKind::Edit, kIdcRoofThickness, "", 80, 8, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "P&endenza:", 14, 26, 60, 8},
    {CtlKind::Edit, kIdcRoofSlope, "", 80, 24, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Cornicione ester&no:", 14, 42, 60, 8},
    {CtlKind::Edit, kIdcTCAPOverhang, "", 80, 40, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Cornicione &frontale:", 14, 58, 60, 8},
    {CtlKind::Edit, kIdcTCAPFrontOverhang, "", 80, 56, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Layer delle entità:", 14, 74, 60, 8},
    {CtlKind::Edit, kIdcRoofLayer, "", 80, 72, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Quota:", 14, 90, 60, 8},
    {CtlKind::Edit, kIdcRoofHeight, "", 80, 88, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::RadioButton, kIdcTCAPEavesRadio, "&Gronda", 136, 88, 40, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcTCAPWallRadio, "&Muro", 180, 88, 40, 10},
    {CtlKind::CheckBox, kIdcTCAPSnap, "Snap ad oggetti &Fine", 14, 104, 160, 10},
    {CtlKind::CheckBox, kIdcRoofPlan2d, "Rappresentazione &2D", 14, 116, 160, 10},
    {CtlKind::CheckBox, kIdcTCAPDegrees, "Pendenza in &gradi", 14, 128, 160, 10},
    ROOF_HATCH_GROUP(144),
    {CtlKind::GroupBox, -1, "Falde frontali", 250, 7, 170, 112},
    {CtlKind::CheckBox, kIdcTCAPFrontPitches, "G&enerazione falde frontali", 258, 20, 150, 10},
    {CtlKind::CheckBox, kIdcTCAPImposeWidth, "Impo&rre la larghezza gronda", 258, 34, 150, 10},
    {CtlKind::Static, -1, "Larghezza gronda:", 258, 50, 80, 8},
    {CtlKind::Edit, kIdcTCAPFrontWidth, "", 350, 48, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Quota gronda:", 258, 66, 80, 8},
    {CtlKind::Edit, kIdcTCAPFrontHeight, "", 350, 64, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Pendenza:", 258, 82, 80, 8},
    {CtlKind::Edit, kIdcTCAPFrontSlope, "", 350, 80, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, IDOK, "OK", 130, 200, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 200, 200, 56, 14},
};
const DlgControl kDlg157[] = {
    {CtlKind::GroupBox, -1, "Spigoli visibili", 7, 7, 236, 62},
    {CtlKind::Picture, kIdcEcopPictureFirst, "", 14, 18, 40, 24},
    {CtlKind::Picture, kIdcEcopPictureFirst + 1, "", 70, 18, 40, 24},
    {CtlKind::Picture, kIdcEcopPictureFirst + 2, "", 126, 18, 40, 24},
    {CtlKind::Picture, kIdcEcopPictureFirst + 3, "", 182, 18, 40, 24},
    {CtlKind::RadioButton, kIdcEcopBoth, "&Entrambi", 14, 46, 50, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcEcopLower, "&Inferiori", 70, 46, 50, 10},
    {CtlKind::RadioButton, kIdcEcopUpper, "&Superiori", 126, 46, 50, 10},
    {CtlKind::RadioButton, kIdcEcopNone, "&Nessuno", 182, 46, 50, 10},
    {CtlKind::Button, kIdcEcopInvisibleSides, "Sele&ziona lati da rendere invisibili", 14, 76, 150, 14},
    {CtlKind::Static, -1, "&Pendenza falda:", 14, 98, 70, 8},
    {CtlKind::Edit, kIdcEcopSlope, "", 90, 96, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcEcopChangeSlope, "Modifica pendenza", 150, 95, 80, 14},
    {CtlKind::Static, -1, "&Quota intradosso:", 14, 114, 70, 8},
    {CtlKind::Edit, kIdcEcopHeight, "", 90, 112, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Spessore &falda:", 14, 130, 70, 8},
    {CtlKind::Edit, kIdcEcopThickness, "", 90, 128, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Prefisso &layer entità:", 14, 146, 70, 8},
    {CtlKind::Edit, kIdcEcopName, "", 90, 144, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcEcopSmooth, "Spigoli dei contorni curvi in&visibili", 14, 162, 160, 10},
    {CtlKind::CheckBox, kIdcEcopFloorLink, "L&egame con quota pavimento", 14, 174, 160, 10},
    {CtlKind::CheckBox, kIdcEcopPlan2d, "&Rappresentazione 2D", 14, 186, 160, 10},
    {CtlKind::CheckBox, kIdcEcopIgnoreWalls, "Ignora muri ad altezza variabile", 14, 198, 160, 10},
    {CtlKind::GroupBox, -1, "Traslazione punti", 250, 7, 80, 34},
    {CtlKind::Button, kIdcEcopMove2d, "&2D", 256, 20, 32, 14},
    {CtlKind::Button, kIdcEcopMove3d, "&3D", 292, 20, 32, 14},
    {CtlKind::GroupBox, -1, "Vertici", 250, 46, 80, 34},
    {CtlKind::Button, kIdcEcopDeleteVertex, "Elimina", 256, 59, 32, 14},
    {CtlKind::Button, kIdcEcopAddVertex, "Aggiungi", 292, 59, 32, 14},
    {CtlKind::GroupBox, -1, "Forature", 250, 85, 80, 34},
    {CtlKind::Button, kIdcEcopDeleteHole, "Elimina", 256, 98, 32, 14},
    {CtlKind::Button, kIdcEcopAddHole, "Aggiungi", 292, 98, 32, 14},
    {CtlKind::Button, kIdcEcopJoin, "Raccordo falde", 256, 126, 68, 14},
    {CtlKind::Button, IDOK, "OK", 200, 216, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 266, 216, 56, 14},
};
const DlgControl kDlg316[] = {
    {CtlKind::Static, -1, "Pendenza elemento:", 14, 10, 70, 8},
    {CtlKind::Edit, kIdcEcopSlope, "", 90, 8, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcEcopChangeSlope, "Modifica pendenza", 150, 7, 80, 14},
    {CtlKind::Static, -1, "&Quota Z base:", 14, 26, 70, 8},
    {CtlKind::Edit, kIdcEcopHeight, "", 90, 24, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Spessore &elemento:", 14, 42, 70, 8},
    {CtlKind::Edit, kIdcEcopThickness, "", 90, 40, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Layer delle entità:", 14, 58, 70, 8},
    {CtlKind::Edit, kIdcEcopName, "", 90, 56, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcEcopSmooth, "Spigoli dei contorni curvi in&visibili", 14, 74, 160, 10},
    {CtlKind::CheckBox, kIdcEcopFloorLink, "L&egame con quota pavimento", 14, 86, 160, 10},
    {CtlKind::CheckBox, kIdcEcopPlan2d, "&Rappresentazione 2D", 14, 98, 160, 10},
    {CtlKind::Button, kIdcEcopMove3d, "&Ridefinire piano di giacenza", 14, 114, 110, 14},
    {CtlKind::Button, kIdcEcopDeleteVertex, "Elimina vertici", 130, 114, 70, 14},
    {CtlKind::Button, kIdcEcopDeleteHole, "Elimina foratura", 14, 132, 70, 14},
    {CtlKind::Button, kIdcEcopAddHole, "Aggiungi foratura", 90, 132, 70, 14},
    {CtlKind::Button, IDOK, "Modifica proprietà", 60, 154, 76, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 146, 154, 56, 14},
};
const DlgControl kDlg152[] = {
    {CtlKind::Static, -1, "&Layer delle entità:", 14, 10, 60, 8},
    {CtlKind::Edit, kIdcRoofLayer, "", 80, 8, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Spessore solaio:", 14, 26, 60, 8},
    {CtlKind::Edit, kIdcRoofThickness, "", 80, 24, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Quota intradosso:", 14, 42, 60, 8},
    {CtlKind::Edit, kIdcRoofHeight, "", 80, 40, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcRoofSmoothArcs, "Spigoli contorni curvi &invisibili", 14, 58, 160, 10},
    {CtlKind::CheckBox, kIdcRoofSnap, "Snap ad oggetti &Fine", 14, 70, 160, 10},
    {CtlKind::CheckBox, kIdcRoofImposed, "&Legame con quota pavimento", 14, 82, 160, 10},
    {CtlKind::CheckBox, kIdcRoofPlan2d, "Rappresentazione &2D", 14, 94, 160, 10},
    ROOF_HATCH_GROUP(110),
    {CtlKind::Button, kIdcRoofPoints, "&Punti", 14, 164, 50, 14},
    {CtlKind::Button, kIdcRoofOuter, "&Esterno", 70, 164, 50, 14},
    {CtlKind::Button, kIdcRoofContour, "&Contorno", 126, 164, 50, 14},
    {CtlKind::Button, IDCANCEL, "Annulla", 182, 164, 50, 14},
};
const DlgControl kDlg315[] = {
    {CtlKind::Static, -1, "&Layer delle entità:", 14, 10, 60, 8},
    {CtlKind::Edit, kIdcRoofLayer, "", 80, 8, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Spessore:", 14, 26, 60, 8},
    {CtlKind::Edit, kIdcRoofThickness, "", 80, 24, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Quota Z base:", 14, 42, 60, 8},
    {CtlKind::Edit, kIdcRoofHeight, "", 80, 40, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcRoofSmoothArcs, "Spigoli contorni curvi &invisibili", 14, 58, 160, 10},
    {CtlKind::CheckBox, kIdcRoofImposed, "&Legame con quota pavimento", 14, 70, 160, 10},
    {CtlKind::CheckBox, kIdcRoofPlan2d, "Rappresentazione &2D", 14, 82, 160, 10},
    ROOF_HATCH_GROUP(98),
    {CtlKind::Static, -1, "&Fattore di scala:", 14, 146, 60, 8},
    {CtlKind::Edit, kIdcRoofScale, "", 80, 144, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcRoofPoints, "&Punti", 40, 164, 50, 14},
    {CtlKind::Button, kIdcRoofContour, "&Contorno", 96, 164, 50, 14},
    {CtlKind::Button, IDCANCEL, "Annulla", 152, 164, 50, 14},
};
#undef ROOF_HATCH_GROUP

const DlgControl kDlg149[] = {
    {CtlKind::Static, -1, "&Nome layer:", 7, 9, 50, 8},
    {CtlKind::Edit, kIdcParaLayer, "", 60, 7, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Spessore:", 7, 25, 50, 8},
    {CtlKind::Edit, kIdcParaThickness, "", 60, 23, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Altezza", 7, 42, 100, 44},
    {CtlKind::Static, -1, "&Iniziale:", 14, 56, 40, 8},
    {CtlKind::Edit, kIdcParaHeightStart, "", 55, 54, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Finale:", 14, 70, 40, 8},
    {CtlKind::Edit, kIdcParaHeightEnd, "", 55, 68, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Base", 114, 42, 100, 44},
    {CtlKind::Static, -1, "Ini&ziale:", 121, 56, 40, 8},
    {CtlKind::Edit, kIdcParaBaseStart, "", 162, 54, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Final&e:", 121, 70, 40, 8},
    {CtlKind::Edit, kIdcParaBaseEnd, "", 162, 68, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcParaInvisible, "Spigoli tratti curvi &invisibili", 7, 92, 150, 10},
    {CtlKind::CheckBox, kIdcParaGen2d, "&Generazione 2D", 7, 104, 150, 10},
    {CtlKind::CheckBox, kIdcParaFloorLink, "&Legame con quota pavimento", 7, 116, 150, 10},
    {CtlKind::CheckBox, kIdcParaRight, "&Spessore verso destra", 7, 128, 150, 10},
    {CtlKind::Button, kIdcParaNext, "S&uccessivo", 7, 146, 46, 14},
    {CtlKind::Button, kIdcParaStore, "&Memorizza", 57, 146, 46, 14},
    {CtlKind::Button, kIdcParaGenerate, "&Genera", 107, 146, 46, 14},
    {CtlKind::Button, IDCANCEL, "&Annulla", 157, 146, 46, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, kIdcParaHelp, "&Aiuto", 207, 146, 40, 14},
};

const DlgControl kDlg223[] = {
    {CtlKind::Picture, 225, "", 7, 7, 120, 80},
    {CtlKind::Static, 1062, "Angolo arco:", 134, 12, 50, 8},
    {CtlKind::Edit, kIdcVcrocieraAngle, "", 186, 10, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, 1061, "Freccia:", 134, 30, 50, 8},
    {CtlKind::Edit, kIdcVcrocieraRise, "", 186, 28, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, 1060, "Quota Z:", 134, 48, 50, 8},
    {CtlKind::Edit, kIdcVcrocieraHeight, "", 186, 46, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, IDOK, "&Selezione punti", 60, 96, 64, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 132, 96, 56, 14},
};

const DlgControl kDlg261[] = {
    {CtlKind::Picture, 260, "", 7, 7, 90, 100},
    {CtlKind::Static, -1, "Approssimazione archi:", 104, 10, 80, 8},
    {CtlKind::Edit, kIdcGenRsChord, "", 188, 8, 56, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Layer entità profili:", 104, 26, 80, 8},
    {CtlKind::Edit, kIdcGenRsLayer, "", 188, 24, 56, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Distanza dai vertici:", 104, 42, 80, 8},
    {CtlKind::Edit, kIdcGenRsDistance, "", 188, 40, 56, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Interasse tra i blocchi:", 104, 58, 80, 8},
    {CtlKind::Edit, kIdcGenRsSpacing, "", 188, 56, 56, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Nome blocco:", 104, 74, 80, 8},
    {CtlKind::ComboBox, kIdcGenRsBlock, "", 188, 72, 56, 80, CBS_DROPDOWN | WS_VSCROLL},
    {CtlKind::CheckBox, kIdcGenRsFloorLink, "Legame con quota pavimento", 104, 92, 140, 10},
    {CtlKind::Button, IDOK, "OK", 70, 114, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 134, 114, 56, 14},
};

const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddDDFMuro, "Assegnazione limiti", 250, 190, kDlg310, WS_VISIBLE),
    makeDlgTemplate(kIddT3D, "Dati di costruzione delle falde", 250, 196, kDlg118),
    makeDlgTemplate(kIddTPAD, "Copertura a padiglione", 250, 202, kDlg109),
    makeDlgTemplate(kIddTCAP, "Copertura a capanna", 428, 222, kDlg151),
    makeDlgTemplate(kIddEcop, "Modifiche alle coperture", 338, 236, kDlg157),
    makeDlgTemplate(kIddEProfz, "Modifiche elementi profili", 250, 174, kDlg316),
    makeDlgTemplate(kIddSolaio, "Dati di costruzione del solaio", 250, 184, kDlg152),
    makeDlgTemplate(kIddSimilSolaio, "Dati di costruzione profili", 250, 184, kDlg315),
    makeDlgTemplate(kIddParapetto, "Parapetti", 254, 168, kDlg149),
    makeDlgTemplate(kIddGenRs, "Opzioni generazione ringhiere", 252, 136, kDlg261),
    makeDlgTemplate(kIddVcrociera, "Parametri generazione volta a crociera", 244, 118, kDlg223),
};
const StringResource kStrings[] = {{1, "Assegnazione limiti"}};

} // namespace

HINSTANCE roofsResourceModule()
{
    static HINSTANCE module = [] {
        if (HINSTANCE m = findResourceModule("edfx20_roofs")) return m;
        return registerResourceModule("edfx20_roofs", kDialogs, std::size(kDialogs), kStrings, std::size(kStrings));
    }();
    return module;
}
