/*
 * Edits the user's own POV-Ray materials and renders previews of them. Two tables joined by the
 * material's identifier carry the data: catalogue lists the materials to choose from, users holds
 * the full definitions of the user's own. A selection copies the definition into current, the
 * controls change current, and onAdd or onSave puts it back into the tables; only OnOK writes
 * these to their files. onPreview takes another path: it writes current as a scene file, lets the
 * engine render it and shows the picture.
 */
#include "views3d/render/pov_material_library.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/supportutil.h"
#include "common/textline.h"
#include "host/gced.h"
#include "resources/render_dialogs.h"
#include "views3d/render/pov_include.h"
#include "views3d/render/pov_preferences.h"

namespace fs = std::filesystem;

namespace {

constexpr double kStep = 0.05;

int positionOf(double value)
{
    const double p = value / kStep;
    // Truncation needs the small addend: 0.15 / 0.05 is 2.9999999999999996 in double and would
    // give 2 instead of 3. A value between two steps goes to the lower one, 0.17 to 3; an infinite
    // or undefined value gives 0.
    return std::isfinite(p) ? static_cast<int>(std::trunc(p + 1e-9)) : 0;
}

std::string gText(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string rgbOf(const AA_MATERIALIPOV& m)
{
    return std::to_string(m.red) + "," + std::to_string(m.green) + "," + std::to_string(m.blue);
}

// The typed name without its blanks, a word after a blank starting upper-case: "Marmo rosa"
// becomes MarmoRosa.
std::string withoutBlanks(const std::string& s)
{
    std::string out;
    bool after = false;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            // Blanks at the start do not count as a word break: " marmo rosa" becomes marmoRosa.
            after = !out.empty();
            continue;
        }
        out += after && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        after = false;
    }
    return out;
}

std::string f2(double v) { return formatCFixed(v, 2); }

} // namespace

// The square makes the steps finer at the low end: position 1 gives 0.001, 2 gives 0.00376 and 20
// gives 361 * 0.00276 + 0.001 = 0.99736. Position 0 stands apart with 0.0005.
double roughnessOfPosition(int p) { return p <= 0 ? 0.0005 : (p - 1) * (p - 1) * 0.00276 + 0.001; }

// Inverse of roughnessOfPosition: 0.01204 gives sqrt(0.01104 / 0.00276) + 1 = 3, and a value in
// between goes to the lower position. The exact comparison holds for a value set from the slider,
// as both use the same literal; anything else up to 0.001 gives 1.
int positionOfRoughness(double v)
{
    if (v == 0.0005) return 0;
    if (!(v > 0.001)) return 1;
    return static_cast<int>(std::trunc(std::sqrt((v - 0.001) / 0.00276) + 1 + 1e-9));
}

// Declares the material as a texture under its own name and puts it on the three faces of a box
// that the camera sees. The name and the image path go into the scene text as they are, so the
// caller has to check them first, as onPreview does.
std::string materialPreviewScene(const AA_MATERIALIPOV& m)
{
    std::string s = "camera { location <2, 2, -2> look_at  <0, 0,  0> }\n"
                    "light_source { <2, 4, -3> color <2.0, 2.0, 2.0> }\n";
    // Both branches leave the texture's brace open, because the finish block added after them
    // closes it. Only an image is scaled. The colour parts 0 to 255 become 0 to 1: 128 gives 0.50.
    if (m.imageFlag)
        s += "#declare " + m.name + " = texture { pigment { image_map\n{ " + povImageTypeWord(m.imageFile) + " \"" +
             m.imageFile + "\" } scale " + f2(m.scale) + " }\n";
    else
        s += "#declare " + m.name + " = texture { pigment { rgb\n < " + f2(m.red / 255.0) + ", " + f2(m.green / 255.0) +
             ", " + f2(m.blue / 255.0) + " > }\n";
    s += "finish { ambient " + f2(m.ambient) + " diffuse " + f2(m.diffuse) + " specular " + f2(m.specular) +
         " roughness " + f2(m.roughness) + " reflection { " + f2(m.reflection) + " } } }\n";
    // Each polygon repeats its first point as the fifth to close the outline. POV-Ray lays an
    // image in the x-y plane, so the matrices turn it into the plane of the face: here y = 1, then
    // x = 1, then z = -1.
    s += "polygon { 5, <1.0, 1.0, -1.0> <1.0, 1.0, 1.0> <-1.0, 1.0, 1.0> <-1.0, 1.0, -1.0> <1.0, 1.0, -1.0>\n";
    s += "texture { " + m.name + "  matrix <-1.0, 0.0, 0.0, 0.0, -0.0, 1.0, 0.0, 1.0, 0.0,  0.0, 0.0, 0.0> scale 1 } }\n";
    s += "polygon { 5, <1.0, -0.6, -1.0> <1.0, -0.6, 1.0> <1.0, 1.0, 1.0> <1.0, 1.0, -1.0> <1.0, -0.6, -1.0>\n";
    s += "texture { " + m.name + "  matrix <0.0,1.0,0.0,  -0.0,0.0,1.0,  1.0,-0.0,0.0,  0.0,0.0,0.0> scale 1 } }\n";
    s += "polygon { 5, <-1.0, -0.6, -1.0> <1.0, -0.6, -1.0> <1.0, 1.0, -1.0> <-1.0, 1.0, -1.0> <-1.0, -0.6, -1.0>\n";
    s += "texture { " + m.name + "  matrix <-1.0,0.0,-0.0,  0.0,1.0,0.0,  0.0,0.0,-1.0,  0.0,0.0,0.0> scale 1 }  }\n";
    s += "plane { <0, 1, 0>, -1   pigment {  color <0 0 0 >  } }\n";
    return s;
}

DEFMATPOVRAY::DEFMATPOVRAY(CWnd* parent) : CDialog(kIddDefMatPov, parent)
{
    bindCommand(kIdcDefMatColourType, [this] { onMaterialType(); });
    bindCommand(kIdcDefMatImageType, [this] { onMaterialType(); });
    bindCommand(kIdcDefMatColourButton, [this] { onChooseColour(); });
    bindCommand(kIdcDefMatImageButton, [this] { onChooseImage(); });
    bindCommand(kIdcDefMatSave, [this] { onSave(); });
    bindCommand(kIdcDefMatDelete, [this] { onDelete(); });
    bindCommand(kIdcDefMatAdd, [this] { onAdd(); });
    bindCommand(kIdcDefMatPreview, [this] { onPreview(); });
    bindNotify(TVN_SELCHANGED, kIdcDefMatTree, [this](NMHDR*, LRESULT*) { onCategoryChanged(); });
    bindControl(LBN_SELCHANGE, kIdcDefMatList, [this] { onMaterialSelected(); });
}

DEFMATPOVRAY::~DEFMATPOVRAY()
{
    if (shown_) DeleteObject(shown_);
}

void DEFMATPOVRAY::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcDefMatTree, tree_);
    DDX_Control(dx, kIdcDefMatList, list_);
    DDX_Control(dx, kIdcDefMatScale, scale_);
    DDX_Control(dx, kIdcDefMatSwatch, swatch_);
    DDX_Control(dx, kIdcDefMatPicture, picture_);
    DDX_Control(dx, kIdcDefMatAmbient, ambient_);
    DDX_Control(dx, kIdcDefMatDiffuse, diffuse_);
    DDX_Control(dx, kIdcDefMatSpecular, specular_);
    DDX_Control(dx, kIdcDefMatRoughness, roughness_);
    DDX_Control(dx, kIdcDefMatReflection, reflection_);
    // The radio pair and the image path are tied to current itself, so UpdateData(TRUE) changes
    // the working copy, and UpdateData(FALSE) overwrites what was typed but not read. The first
    // button gives imageFlag 0, a plain colour.
    DDX_Radio(dx, kIdcDefMatColourType, current.imageFlag);
    DDX_Text(dx, kIdcDefMatImageFile, current.imageFile);
    DDX_Text(dx, kIdcDefMatRgb, rgbText);
    DDX_Text(dx, kIdcDefMatName, name);
}

BOOL DEFMATPOVRAY::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::vector<std::string> paths;
    for (const AA_TEXTUREPOV& t : catalogue) paths.push_back(t.category);
    cats_.build(tree_, "Tutti i materiali", paths);
    scale_.setDecimals(1);
    scale_.setSignAndZeroRules(0, 0);
    for (CSliderCtrl* s : {&ambient_, &diffuse_, &specular_, &roughness_, &reflection_}) s->SetRange(0, 20);
    current = AA_MATERIALIPOV();
    name.clear();
    setButtons(false);
    fallback_ = picture_.GetBitmap();
    fillMaterialList(-1);
    showMaterial();
    return TRUE;
}

void DEFMATPOVRAY::setButtons(bool on)
{
    for (int id : {kIdcDefMatSave, kIdcDefMatDelete, kIdcDefMatPreview})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

int DEFMATPOVRAY::rowOfListIndex(int index) const
{
    return index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[index] : -1;
}

// selectRow is a row of catalogue, not a list index; -1, or a row that the category filter hides,
// leaves nothing selected.
void DEFMATPOVRAY::fillMaterialList(int selectRow)
{
    list_.ResetContent();
    rows_.clear();
    for (size_t i = 0; i < catalogue.size(); ++i) {
        const AA_TEXTUREPOV& t = catalogue[i];
        if (!cats_.passes(t.category)) continue;
        list_.AddString(users.indexOfName(t.identifier) >= 0 ? "\u2022" + t.displayName : t.displayName);
        if (static_cast<int>(i) == selectRow) list_.SetCurSel(static_cast<int>(rows_.size()));
        rows_.push_back(static_cast<int>(i));
    }
}

// Shows current in the controls without giving it the slider's rounding: 0.17 puts the slider on
// position 3, but the text shows 0.17 and current keeps it until the slider is moved. rgbText has
// to be set before the closing UpdateData(FALSE), which sends it to its field.
void DEFMATPOVRAY::showMaterial()
{
    const bool image = current.imageFlag != 0;
    if (CWnd* w = GetDlgItem(kIdcDefMatColourButton)) w->EnableWindow(!image);
    if (CWnd* w = GetDlgItem(kIdcDefMatImageButton)) w->EnableWindow(image);
    scale_.EnableWindow(image);
    const int rgb[3] = {current.red, current.green, current.blue};
    swatch_.setColor(povSwatchColour(rgb));
    scale_.SetWindowText(gText(current.scale));
    rgbText = rgbOf(current);
    ambient_.SetPos(positionOf(current.ambient));
    diffuse_.SetPos(positionOf(current.diffuse));
    specular_.SetPos(positionOf(current.specular));
    reflection_.SetPos(positionOf(current.reflection));
    roughness_.SetPos(positionOfRoughness(current.roughness));
    SetDlgItemText(kIdcDefMatAmbientText, f2(current.ambient));
    SetDlgItemText(kIdcDefMatDiffuseText, f2(current.diffuse));
    SetDlgItemText(kIdcDefMatSpecularText, f2(current.specular));
    SetDlgItemText(kIdcDefMatReflectionText, f2(current.reflection));
    SetDlgItemText(kIdcDefMatRoughnessText, formatCFixed(current.roughness, 4));
    UpdateData(FALSE);
}

void DEFMATPOVRAY::showPreview(const std::string& material)
{
    HBITMAP b = loadPovMaterialPreview(supportFolder, material);
    picture_.SetBitmap(b ? b : fallback_);
    if (shown_) DeleteObject(shown_);
    shown_ = b;
}

void DEFMATPOVRAY::onCategoryChanged()
{
    UpdateData(FALSE);
    cats_.select(tree_.GetSelectedItem());
    fillMaterialList(-1);
}

void DEFMATPOVRAY::onMaterialSelected()
{
    const int row = rowOfListIndex(list_.GetCurSel());
    if (row < 0) return;
    const AA_TEXTUREPOV& t = catalogue[row];
    const int user = users.indexOfName(t.identifier);
    // A material outside users has no definition to edit: current is reset and the buttons go off,
    // but its preview is still looked up.
    if (user < 0) {
        current = AA_MATERIALIPOV();
        name.clear();
        setButtons(false);
    } else {
        current = users[user];
        name = t.displayName;
        setButtons(true);
    }
    showMaterial();
    showPreview(t.identifier);
}

void DEFMATPOVRAY::onMaterialType()
{
    UpdateData(TRUE);
    showMaterial();
}

void DEFMATPOVRAY::onChooseColour()
{
    UpdateData(TRUE);
    int rgb[3] = {current.red, current.green, current.blue};
    if (!choosePovColour(rgb)) return;
    current.red = rgb[0], current.green = rgb[1], current.blue = rgb[2];
    showMaterial();
}

void DEFMATPOVRAY::onChooseImage()
{
    UpdateData(TRUE);
    resbuf* result = nullptr;
    if (gcedGetFileNavDialog("Nome del file immagine", supportFolder.c_str(), "bmp;gif;png;jpg", "povRayImgVia", 0,
                             &result) == RTNORM &&
        result && result->restype == RTSTR && result->resval.rstring) {
        // The path is later written between quotes in the scene text, so one that fails this test
        // is not taken and the earlier path stays.
        if (isPovStringSafe(result->resval.rstring))
            current.imageFile = result->resval.rstring;
        else
            AfxMessageBox(kMsgImageMissing, MB_OK);
    }
    odutRelRb(result);
    showMaterial();
}

void DEFMATPOVRAY::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    // MFC hands over the slider as a CScrollBar pointer. It is only compared with the members'
    // addresses, never used as a scroll bar.
    const CWnd* w = reinterpret_cast<CWnd*>(bar);
    if (w == &ambient_) current.ambient = ambient_.GetPos() * kStep;
    else if (w == &diffuse_) current.diffuse = diffuse_.GetPos() * kStep;
    else if (w == &specular_) current.specular = specular_.GetPos() * kStep;
    else if (w == &reflection_) current.reflection = reflection_.GetPos() * kStep;
    else if (w == &roughness_) current.roughness = roughnessOfPosition(roughness_.GetPos());
    SetDlgItemText(kIdcDefMatAmbientText, f2(current.ambient));
    SetDlgItemText(kIdcDefMatDiffuseText, f2(current.diffuse));
    SetDlgItemText(kIdcDefMatSpecularText, f2(current.specular));
    SetDlgItemText(kIdcDefMatReflectionText, f2(current.reflection));
    SetDlgItemText(kIdcDefMatRoughnessText, current.roughness == 0.0005 ? "0.0005" : formatCFixed(current.roughness, 4));
}

bool DEFMATPOVRAY::readScale()
{
    if (!scale_.validate(true)) return false;
    current.scale = scale_.getValue();
    return true;
}

void DEFMATPOVRAY::onAdd()
{
    UpdateData(TRUE);
    if (current.imageFlag && !readScale()) return;
    const int row = rowOfListIndex(list_.GetCurSel());
    if (row < 0) {
        AfxMessageBox(kMsgSelectPosition, MB_OK);
        return;
    }
    if (catalogue[row].displayName.starts_with("*")) {
        AfxMessageBox(kMsgCategorySelected, MB_OK);
        return;
    }
    const std::string id = withoutBlanks(name);
    if (id.empty()) {
        AfxMessageBox(kMsgEmptyName, MB_OK);
        if (CWnd* w = GetDlgItem(kIdcDefMatName)) w->SetFocus();
        return;
    }
    // The name is declared in the scene: only an identifier POV-Ray reads back.
    if (!isPovIdentifier(id) || id.size() > 259) {
        AfxMessageBox(kMsgNotIdentifier, MB_OK);
        return;
    }
    // Both names have to be new: "Marmo Rosa" differs from "Marmo rosa" as a display name, but
    // both give MarmoRosa, and a second one would make the join with users ambiguous.
    for (const AA_TEXTUREPOV& t : catalogue)
        if (t.displayName == name || t.identifier == id) {
            AfxMessageBox(kMsgDuplicate, MB_OK);
            return;
        }
    if (current.imageFlag && current.imageFile.empty()) {
        AfxMessageBox(kMsgImageMissing, MB_OK);
        return;
    }
    // Inserted before the selected row, so the new material has index row, which fillMaterialList
    // then selects. users has to grow before that call, or the bullet would be missing.
    catalogue.insert(catalogue.begin() + row,
                     AA_TEXTUREPOV{cats_.currentPath(), id, name, current.scale, current.imageFlag ? 2 : 1});
    AA_MATERIALIPOV m = current;
    m.name = id;
    users.push_back(m);
    fillMaterialList(row);
    setButtons(true);
}

void DEFMATPOVRAY::onSave()
{
    UpdateData(TRUE);
    if (current.imageFlag && !readScale()) return;
    const int row = rowOfListIndex(list_.GetCurSel());
    if (row < 0) return;
    AA_TEXTUREPOV& t = catalogue[row];
    if (name != t.displayName) {
        AfxMessageBox(kMsgNameChanged, MB_OK);
        return;
    }
    if (current.imageFlag && current.imageFile.empty()) {
        AfxMessageBox(kMsgImageMissing, MB_OK);
        return;
    }
    const int user = users.indexOfName(t.identifier);
    if (user < 0) return;
    AA_MATERIALIPOV m = current;
    // The stored identifier is kept, since it links this definition to its catalogue row; current
    // supplies the rest.
    m.name = users[user].name;
    users[user] = m;
    t.mappingType = current.imageFlag ? 2 : 1;
}

void DEFMATPOVRAY::onDelete()
{
    const int row = rowOfListIndex(list_.GetCurSel());
    if (row < 0) return;
    if (catalogue[row].identifier.starts_with("*")) {
        AfxMessageBox(kMsgDeleteCategory, MB_OK);
        return;
    }
    int same = 0;
    for (const AA_TEXTUREPOV& t : catalogue) same += t.category == catalogue[row].category;
    if (same < 2) {
        AfxMessageBox(kMsgOnlyMaterial, MB_OK);
        return;
    }
    // The identifier is read from the catalogue row, so the user entry is removed first. A
    // material without a definition is removed from the catalogue alone.
    const int user = users.indexOfName(catalogue[row].identifier);
    if (user >= 0) users.erase(users.begin() + user);
    catalogue.erase(catalogue.begin() + row);
    // After the removal, row points at the entry that followed: deleting row 2 of 5 asks for the
    // new row 2, while deleting row 4 leaves a size of 4 and selects nothing.
    fillMaterialList(row < static_cast<int>(catalogue.size()) ? row : -1);
}

void DEFMATPOVRAY::onPreview()
{
    UpdateData(TRUE);
    const int row = rowOfListIndex(list_.GetCurSel());
    if (row < 0) return;
    if (name != catalogue[row].displayName) {
        AfxMessageBox(kMsgNameChanged, MB_OK);
        return;
    }
    const int user = users.indexOfName(catalogue[row].identifier);
    if (user < 0) return;
    if (current.imageFlag && !readScale()) return;
    const std::string previews = supportFolder + "/edfxAnteprime";
    std::error_code ec;
    fs::create_directories(previews, ec);
    // Renders the settings as they stand in the dialog, saved or not, under the stored identifier.
    AA_MATERIALIPOV m = current;
    m.name = users[user].name;
    if (!isPovIdentifier(m.name) || !isPovStringSafe(m.imageFile) || !isPovStringSafe(previews)) return;
    const std::string scene = previews + "/$$TEMP$$__$$.POV";
    std::string bytes = utf8ToCp1252(materialPreviewScene(m));
    if (!writeFileBytesAtomic(scene, bytes)) {
        gcutPrintf("\nNon è possibile scrivere il file %s", scene.c_str());
        return;
    }
    const std::string engine = povEnginePath();
    if (engine.empty()) {
        AfxMessageBox(kMsgPovNotInstalled, MB_OK);
        return;
    }
    PovRenderJob job;
    job.scene = scene;
    job.picture = previews + "/_" + m.name + ".bmp";
    job.width = 160, job.height = 120;
    job.bitmap = true;
    // Waiting lets the engine finish the picture before showPreview loads it. After a time-out the
    // message comes first and showPreview still runs, with the fallback if no picture loads.
    const PovEngineRun run = startPovEngine(engine, job, kPreviewSeconds);
    if (!run.started) {
        gcutPrintf("%s ERROR:%ld", engine.c_str(), run.error);
        return;
    }
    if (run.timedOut) {
        char msg[256];
        std::snprintf(msg, sizeof msg, kMsgPovTimeout, kPreviewSeconds);
        AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
    }
    showPreview(m.name);
}

void DEFMATPOVRAY::OnOK()
{
    catalogue.writeTexturePovDefFile();
    users.writeUserMaterialFile(supportFolder);
    EndDialog(IDOK);
}

void cmdDEFMATPOV()
{
    CResourceScope scope(renderResourceModule());
    DEFMATPOVRAY dlg;
    // The folder has to be set first: the user materials are read from it, and the dialog later
    // uses it for previews and for saving. If either table cannot be read, no dialog opens.
    dlg.supportFolder = povSupportFolder();
    if (!dlg.users.readUserMaterialFile(dlg.supportFolder)) return;
    if (!dlg.catalogue.readTexturePovDefFile()) return;
    dlg.DoModal();
}
