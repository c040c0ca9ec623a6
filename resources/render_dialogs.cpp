/*
 * Supplies the layouts of the rendering dialogs: POV-Ray preferences, assignment of materials to
 * layers, definition of materials, and the material attributes of the WRLOUT export. The tables
 * fix only ids, captions, positions and styles; lists, trees, slider positions and colour swatches
 * have to be filled by the code that opens a dialog. renderResourceModule() finds or registers the
 * module on its first call and keeps the handle for later ones. The module has no string table, so
 * the texts seen here are the captions and titles of the templates.
 */
#include "resources/render_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// The three sliders each have a Static with its own id beside them for the current value, for
// example kIdcPovAmbientSlider with kIdcPovAmbientText. An entry has no field for a slider's
// range, so the dialog code sets it; the note that 0 turns radiosity off holds only if that range
// includes 0. The colour buttons are paired in the same way with swatch Statics. The layer name
// POVRAYPIANO appears here only as an instruction to the user, so a change of that name elsewhere
// must be repeated in this text.
const DlgControl kDlg333[] = {
    {CtlKind::Static, -1, "Cartella dei file di supporto di Pov-Ray:", 7, 9, 140, 8},
    {CtlKind::Edit, kIdcPovSupportFolder, "", 150, 7, 130, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcPovSupportBrowse, "Sfoglia...", 286, 6, 52, 14},

    {CtlKind::GroupBox, -1, "Luce ambiente", 7, 24, 160, 56},
    {CtlKind::Button, kIdcPovAmbientButton, "Scelta colore...", 14, 36, 70, 14},
    {CtlKind::Static, kIdcPovAmbientSwatch, "", 92, 36, 30, 14},
    {CtlKind::Static, -1, "Intensità:", 14, 58, 36, 8},
    {CtlKind::Slider, kIdcPovAmbientSlider, "", 50, 56, 80, 14},
    {CtlKind::Static, kIdcPovAmbientText, "", 134, 58, 28, 8},

    {CtlKind::GroupBox, -1, "Valutazione impatto ambientale", 174, 24, 164, 56},
    {CtlKind::CheckBox, kIdcPovPhotoOn, "Aggiungere immagine fotografica", 180, 35, 150, 10},
    {CtlKind::Edit, kIdcPovPhotoFile, "", 180, 48, 100, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcPovPhotoBrowse, "Sfoglia...", 284, 47, 48, 14},
    {CtlKind::Static, -1, "Distanza da apparecchio fotografico:", 180, 65, 110, 8},
    {CtlKind::Edit, kIdcPovPhotoDistance, "", 292, 63, 40, 12, ES_AUTOHSCROLL},

    {CtlKind::GroupBox, -1, "Rendering con Radiosity", 7, 86, 160, 110},
    {CtlKind::Static, -1, "Intensità radiosity:", 14, 98, 70, 8},
    {CtlKind::Slider, kIdcPovBrightnessSlider, "", 14, 108, 110, 14},
    {CtlKind::Static, kIdcPovBrightnessText, "", 128, 110, 30, 8},
    {CtlKind::Static, -1, "Porre a 0 per disattivare la radiosity", 14, 124, 146, 8},
    {CtlKind::Static, -1, "Qualità:", 14, 140, 36, 8},
    {CtlKind::ComboBox, kIdcPovQuality, "", 52, 138, 80, 80, CBS_DROPDOWNLIST},
    {CtlKind::Static, -1, "Effetto grigio:", 14, 158, 60, 8},
    {CtlKind::Slider, kIdcPovGraySlider, "", 14, 168, 110, 14},
    {CtlKind::Static, kIdcPovGrayText, "", 128, 170, 30, 8},
    {CtlKind::CheckBox, kIdcPovNoLights, "Assenza luci", 14, 184, 80, 10},

    {CtlKind::GroupBox, -1, "Colore di sfondo o sfera celeste", 174, 86, 164, 76},
    {CtlKind::Button, kIdcPovBackgroundButton, "Colore di sfondo...", 180, 98, 84, 14},
    {CtlKind::Static, kIdcPovBackgroundSwatch, "", 270, 98, 30, 14},
    {CtlKind::Button, kIdcPovZenithButton, "Colore allo Zenit...", 180, 116, 84, 14},
    {CtlKind::Static, kIdcPovZenithSwatch, "", 270, 116, 30, 14},
    {CtlKind::Button, kIdcPovHorizonButton, "Colore all'orizzonte...", 180, 134, 84, 14},
    {CtlKind::Static, kIdcPovHorizonSwatch, "", 270, 134, 30, 14},
    {CtlKind::CheckBox, kIdcPovSkyOn, "Sfera celeste", 180, 150, 80, 10},

    {CtlKind::GroupBox, -1, "Piano orizzontale", 174, 166, 164, 70},
    {CtlKind::CheckBox, kIdcPovGroundOn, "Presenza piano", 180, 178, 80, 10},
    {CtlKind::Static, -1, "Per l'aspetto assegnare un materiale al layer POVRAYPIANO", 180, 192, 150, 16},
    {CtlKind::Static, -1, "Quota Z:", 180, 216, 36, 8},
    {CtlKind::Edit, kIdcPovGroundHeight, "", 218, 214, 50, 12, ES_AUTOHSCROLL},

    {CtlKind::Button, IDOK, "OK", 100, 244, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Cancel", 190, 244, 56, 14},
};

// Reads from left to right: layers on the left, the catalogue and its materials on the right, with
// the attach button joining the two. The layer tree and the layer list keep their selection
// visible without the focus, so the user still sees the target layers while choosing a material;
// the catalogue tree lacks that style. The layer list is owner-drawn, so the dialog has to paint
// its rows. With SS_BITMAP the picture's text "329" names a bitmap resource, the same number as
// kIdbPovMatPicture, and the two must change together.
const DlgControl kDlg318[] = {
    {CtlKind::TreeCtrl, kIdcPovMatLayerTree, "", 7, 7, 90, 150, TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS},
    {CtlKind::ListCtrl, kIdcPovMatLayers, "", 102, 7, 170, 150, LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS},
    {CtlKind::TreeCtrl, kIdcPovMatCatalogueTree, "", 278, 7, 80, 100, TVS_HASBUTTONS | TVS_HASLINES},
    {CtlKind::Static, -1, "Elenco materiali:", 364, 7, 80, 8},
    {CtlKind::ListBox, kIdcPovMatList, "", 364, 17, 146, 90, LBS_NOTIFY},
    {CtlKind::Picture, kIdcPovMatPicture, "329", 278, 112, 80, 60, SS_BITMAP},
    {CtlKind::Static, -1, "Scala modello:", 364, 114, 56, 8},
    {CtlKind::Edit, kIdcPovMatScale, "", 424, 112, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcPovMatAttach, "A&ttacca materiale", 364, 130, 80, 14},
    {CtlKind::Static, -1, "Nome nuovo layer:", 7, 164, 66, 8},
    {CtlKind::Edit, kIdcPovMatNewLayer, "", 76, 162, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcPovMatAddLayer, "Aggiungi", 170, 161, 48, 14},
    {CtlKind::Button, kIdcPovMatDeleteLayer, "Elimina layer", 222, 161, 50, 14},
    {CtlKind::GroupBox, -1, "Assegnazioni standard del file configurazone", 278, 150, 130, 30},
    {CtlKind::Button, kIdcPovMatExport, "Esporta", 284, 161, 56, 14},
    {CtlKind::Button, kIdcPovMatImport, "Importa", 346, 161, 56, 14},
    {CtlKind::Button, IDOK, "OK", 414, 180, 46, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 464, 180, 46, 14},
};

// WS_GROUP on "Colore" opens the group that "Immagine" belongs to, so choosing one clears the
// other; a radio button inserted before "Colore" would fall outside that group. The RGB and image
// boxes are read-only: the user changes them through the chooser buttons, while the program can
// still set their text. The five finish rows stand 20 units apart, from y = 104 to y = 184, each
// with a label, a slider and a value text. A further row would need the group box, which ends at y
// = 204, to grow and the buttons below it to move.
const DlgControl kDlg343[] = {
    {CtlKind::TreeCtrl, kIdcDefMatTree, "", 7, 7, 100, 200, TVS_HASBUTTONS | TVS_HASLINES},
    {CtlKind::Static, -1, "Elenco materiali:", 112, 7, 80, 8},
    {CtlKind::ListBox, kIdcDefMatList, "", 112, 17, 110, 190, LBS_NOTIFY},
    {CtlKind::Static, -1, "Nome materiale:", 228, 9, 60, 8},
    {CtlKind::Edit, kIdcDefMatName, "", 290, 7, 150, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Tipo materiale", 228, 24, 212, 66},
    {CtlKind::RadioButton, kIdcDefMatColourType, "Colore", 234, 36, 50, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcDefMatImageType, "Immagine", 234, 56, 50, 10},
    {CtlKind::Button, kIdcDefMatColourButton, "Scelta colore...", 290, 34, 70, 14},
    {CtlKind::Static, kIdcDefMatSwatch, "", 364, 34, 24, 14},
    {CtlKind::Static, -1, "RGB:", 392, 37, 18, 8},
    {CtlKind::Edit, kIdcDefMatRgb, "", 410, 35, 28, 12, ES_AUTOHSCROLL | ES_READONLY},
    {CtlKind::Button, kIdcDefMatImageButton, "Scelta immagine...", 290, 54, 70, 14},
    {CtlKind::Edit, kIdcDefMatImageFile, "", 364, 55, 74, 12, ES_AUTOHSCROLL | ES_READONLY},
    {CtlKind::Static, -1, "Scala:", 290, 74, 24, 8},
    {CtlKind::Edit, kIdcDefMatScale, "", 316, 72, 40, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Finitura materiale", 228, 94, 212, 110},
    {CtlKind::Static, -1, "Effetto luce ambiente", 234, 106, 80, 8},
    {CtlKind::Slider, kIdcDefMatAmbient, "", 316, 104, 90, 14},
    {CtlKind::Static, kIdcDefMatAmbientText, "", 410, 106, 26, 8},
    {CtlKind::Static, -1, "Riflessione diffusa", 234, 126, 80, 8},
    {CtlKind::Slider, kIdcDefMatDiffuse, "", 316, 124, 90, 14},
    {CtlKind::Static, kIdcDefMatDiffuseText, "", 410, 126, 26, 8},
    {CtlKind::Static, -1, "Luminosità", 234, 146, 80, 8},
    {CtlKind::Slider, kIdcDefMatSpecular, "", 316, 144, 90, 14},
    {CtlKind::Static, kIdcDefMatSpecularText, "", 410, 146, 26, 8},
    {CtlKind::Static, -1, "Ruvidità", 234, 166, 80, 8},
    {CtlKind::Slider, kIdcDefMatRoughness, "", 316, 164, 90, 14},
    {CtlKind::Static, kIdcDefMatRoughnessText, "", 410, 166, 26, 8},
    {CtlKind::Static, -1, "Riflessione speculare", 234, 186, 80, 8},
    {CtlKind::Slider, kIdcDefMatReflection, "", 316, 184, 90, 14},
    {CtlKind::Static, kIdcDefMatReflectionText, "", 410, 186, 26, 8},
    {CtlKind::Button, kIdcDefMatSave, "Salva", 112, 212, 50, 14},
    {CtlKind::Button, kIdcDefMatDelete, "Elimina", 166, 212, 50, 14},
    {CtlKind::Button, kIdcDefMatAdd, "Aggiungi", 220, 212, 50, 14},
    {CtlKind::Button, kIdcDefMatPreview, "Anteprima", 274, 212, 50, 14},
    {CtlKind::Picture, kIdcDefMatPicture, "329", 7, 212, 80, 30, SS_BITMAP},
    {CtlKind::Button, IDOK, "OK", 340, 228, 46, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 394, 228, 46, 14},
};

// The sliders here show only "Min" and "Max" and have no value text, unlike those of the material
// definition dialog. TBS_AUTOTICKS on the first one draws its tick marks from the range, so the
// marks depend on the range set at run time. LVS_NOSORTHEADER keeps the headings from acting as
// buttons, and the owner-drawn rows are painted by the dialog.
const DlgControl kDlg319[] = {
    {CtlKind::ListCtrl, kIdcVrmlMatList, "", 7, 7, 200, 150,
     LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS},
    {CtlKind::Button, kIdcVrmlMatSpecular, "&Colore speculare", 216, 7, 80, 14},
    {CtlKind::Static, -1, "Riflessione:", 216, 28, 80, 8},
    {CtlKind::Slider, kIdcVrmlMatReflection, "", 216, 38, 80, 14, TBS_AUTOTICKS},
    {CtlKind::Static, -1, "Min", 216, 54, 20, 8},
    {CtlKind::Static, -1, "Max", 280, 54, 16, 8},
    {CtlKind::Static, -1, "Lucentezza:", 216, 66, 80, 8},
    {CtlKind::Slider, kIdcVrmlMatShininess, "", 216, 76, 80, 14},
    {CtlKind::Static, -1, "Min", 216, 92, 20, 8},
    {CtlKind::Static, -1, "Max", 280, 92, 16, 8},
    {CtlKind::Static, -1, "Trasparenza:", 216, 104, 80, 8},
    {CtlKind::Slider, kIdcVrmlMatTransparency, "", 216, 114, 80, 14},
    {CtlKind::Static, -1, "Min", 216, 130, 20, 8},
    {CtlKind::Static, -1, "Max", 280, 130, 16, 8},
    {CtlKind::CheckBox, kIdcVrmlMatHeadlight, "Luce osservatore", 216, 144, 80, 10},
    {CtlKind::Button, IDOK, "OK", 196, 164, 46, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 250, 164, 46, 14},
};

// The order of the entries does not follow that of the tables above; what ties a table to its
// dialog is the id in the same entry. The width and height must enclose the outermost control: in
// "Definizione materiali" the buttons end at x = 440 and y = 242, inside 447 by 248.
const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddVrmlMat, "Attributi materiali WRLOUT", 303, 185, kDlg319),
    makeDlgTemplate(kIddDefMatPov, "Definizione materiali", 447, 248, kDlg343),
    makeDlgTemplate(kIddPrefPovRay, "Preferenze Render POV-RAY", 345, 264, kDlg333),
    makeDlgTemplate(kIddPovRayMat, "Associazione materiali per rendering (POV-Ray)", 517, 200, kDlg318),
};

} // namespace

HINSTANCE renderResourceModule()
{
    // Runs once, at the first call, also when threads race for it.
    static HINSTANCE module = [] {
        // The lookup comes first so that a module already registered under this name is reused.
        // The tables above are then left aside, so that module must carry the same dialog ids.
        if (HINSTANCE m = findResourceModule("edfx20_render")) return m;
        // The null pointer and zero count mean that no strings are registered.
        return registerResourceModule("edfx20_render", kDialogs, std::size(kDialogs), nullptr, 0);
    }();
    return module;
}
