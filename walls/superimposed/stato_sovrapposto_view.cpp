// PREFSSOVRA and VSSOVRA: the options of the superimposed state, and the demolition and
// reconstruction models shown by the layers that VLSSOVRA.LST lists.
#include <set>

#include "common/hostutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/preferences_fields.h"
#include "projectdata/setup_access.h"
#include "resources/ssovra_dialogs.h"
#include "walls/superimposed/stato_sovrapposto.h"

// ---- VLSSOVRA.LST ---------------------------------------------------------------------------

SsovraList parseSsovraList(std::string_view fileBytes)
{
    SsovraList list;
    TextLineReader reader(fileBytes);
    std::string line;
    std::vector<std::string>* section = nullptr;
    while (reader.readTextLine(line)) {
        // The characters, not the bytes, count: the reader hands UTF-8 over.
        size_t at = 0;
        // Each pass takes a lead byte and the continuation bytes (10xxxxxx) that follow it, so the
        // cut never falls inside a character. A line of 130 two-byte letters is kept up to byte
        // 246.
        for (size_t n = 0; at < line.size() && n < kSsovraListLineMax; ++n) {
            ++at;
            while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) ++at;
        }
        line.resize(at);
        const std::string_view key = std::string_view(line).substr(0, 3);
        // Only the start of the line is compared, so a pattern that itself begins with END, VSA or
        // VSP is taken for a section line. A section may occur again; its patterns are then added
        // to the earlier ones.
        if (equalsNoCase(key, "END")) break;
        if (equalsNoCase(key, "VSA")) {
            section = &list.existing;
            continue;
        }
        if (equalsNoCase(key, "VSP")) {
            section = &list.design;
            continue;
        }
        if (!section || line.find_first_not_of(" \t") == std::string::npos) continue;
        section->push_back(line);
    }
    return list;
}

namespace {

// The name must come in upper case; only the patterns are converted here. An empty pattern list
// matches nothing.
bool matchesAny(const std::string& upperName, const std::vector<std::string>& patterns)
{
    for (const std::string& p : patterns)
        if (gcutWcMatch(upperName.c_str(), toUpperUtf8(p).c_str()) == RTNORM) return true;
    return false;
}

// Each layer once: hidden first, then shown, so that a layer of both sections shows when its
// model is asked for.
void switchLayers(const std::vector<std::string>& hide, const std::vector<std::string>& show, bool modelSpace)
{
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return;
    if (modelSpace) {
        for (const auto* names : {&hide, &show})
            for (const std::string& name : *names) {
                OdDbObjectPointer<OdDbLayerTableRecord> rec(db->getLayerId(name), OdDb::kForWrite);
                if (rec.object()) rec->setIsOff(names == &hide);
            }
        return;
    }
    // In a layout the layers are frozen or thawed for the current floating viewport alone, so
    // other viewports keep their own view.
    OdDbObjectPointer<OdDbViewport> vp(currentFloatingViewportId(), OdDb::kForWrite);
    if (!vp.object()) return;
    OdDbObjectIdArray freeze, thaw;
    for (const std::string& name : hide) freeze.push_back(db->getLayerId(name));
    for (const std::string& name : show) thaw.push_back(db->getLayerId(name));
    // Freezing comes before thawing for the same reason as above: a layer in both lists ends up
    // visible.
    if (!freeze.empty()) vp->freezeLayersInViewport(freeze);
    if (!thaw.empty()) vp->thawLayersInViewport(thaw);
}

} // namespace

void cmdVSSOVRA()
{
    const bool modelSpace = sysVarInt("TILEMODE") != 0;
    // With TILEMODE 0, a CVPORT of 1 means that paper space itself is current, so there is no
    // floating viewport to work on.
    if (!modelSpace && sysVarInt("CVPORT") == 1) {
        gcutPrintf("Non è possibile utilizzare questo comando nello spazio carta");
        return;
    }
    // The keywords must be set before the prompt that uses them. The 0 leaves an empty answer
    // allowed, which comes back as RTNONE and stands for both models.
    gcedInitGet(0, "Demolizione Ricostruzione");
    std::string kw;
    const int st = gcedGetKword("\nModello da visualizzare o invio per entrambi[Demolizione/Ricostruzione]:", kw);
    if (st != RTNORM && st != RTNONE) return;
    const bool both = st == RTNONE, demolition = !both && equalsNoCase(kw, "Demolizione");
    std::string path, bytes;
    if (gcedFindFile(kSsovraListFile, path) != RTNORM || !readFileBytes(path, bytes)) {
        gcutPrintf("\n%s:VLSSOVRA.LST\n", "Non trovo il File");
        return;
    }
    const SsovraList list = parseSsovraList(bytes);
    std::vector<std::string> existing, design;
    // The patterns are resolved against the layers the drawing has, so the lists passed on hold
    // real names. A layer may match both sections and then stands in both lists.
    for (const std::string& name : layerTableNames()) {
        const std::string upper = toUpperUtf8(name);
        if (matchesAny(upper, list.existing)) existing.push_back(name);
        if (matchesAny(upper, list.design)) design.push_back(name);
    }
    if (both) {
        // Nothing is hidden here. A layer of both sections appears twice, which merely shows it
        // again, and layers that match no pattern keep their state.
        std::vector<std::string> all = existing;
        all.insert(all.end(), design.begin(), design.end());
        switchLayers({}, all, modelSpace);
    } else if (demolition) {
        switchLayers(design, existing, modelSpace);
    } else {
        switchLayers(existing, design, modelSpace);
    }
}

// ---- the options dialog ----------------------------------------------------------------------

CDlgOpzSovrap::CDlgOpzSovrap(CWnd* parent) : CDialog(kIddOpzSovrap, parent)
{
    bindCommand(kIdcSsEseguiTratteggio, [this] { updateEnabling(); });
    bindCommand(kIdcSsScegliTratteggio, [this] { choosePattern(); });
    bindControl(STN_CLICKED, kIdcSsAnteprima, [this] { choosePattern(); });
    // A typed pattern name updates the picture when the field loses the focus, not at each key.
    bindControl(EN_KILLFOCUS, kIdcSsModello, [this] { showPattern(); });
}

void CDlgOpzSovrap::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcSsAnteprima, m_picture);
    DDX_Check(dx, kIdcSsEseguiTratteggio, hatchOn);
    DDX_Text(dx, kIdcSsModello, pattern);
    DDX_Text(dx, kIdcSsScala, hatchScale);
    DDX_Text(dx, kIdcSsSpessoreMassimo, maxWallThickness);
    DDX_Check(dx, kIdcSsMantieniOpzioni, keepOpeningOptions);
    DDX_Check(dx, kIdcSsNoInfissi, noOpeningDetails);
}

BOOL CDlgOpzSovrap::OnInitDialog()
{
    // The base call comes first because it moves the members into the controls, and the two calls
    // after it read the controls.
    CDialog::OnInitDialog();
    updateEnabling();
    showPattern();
    return TRUE;
}

void CDlgOpzSovrap::updateEnabling()
{
    // The box itself is asked, since hatchOn follows a click only at the next data exchange. The
    // thickness and the two opening options do not depend on hatching and stay enabled.
    const bool on = IsDlgButtonChecked(kIdcSsEseguiTratteggio) == 1;
    for (int c : {kIdcSsScegliTratteggio, kIdcSsModello, kIdcSsScala})
        if (CWnd* w = GetDlgItem(c)) w->EnableWindow(on);
}

void CDlgOpzSovrap::showPattern()
{
    std::string name;
    // The name is read from the field for the same reason: pattern may still hold the earlier
    // text.
    GetDlgItemText(kIdcSsModello, name);
    m_picture.SetBitmap(patternPicture(name));
}

void CDlgOpzSovrap::choosePattern()
{
    // The picture is refreshed here because the field need not lose the focus when a pattern is
    // chosen; without a choice it stays as it is.
    if (choosePatternForBox(*this, kIdcSsModello)) showPattern();
}

INT_PTR CDlgOpzSovrap::DoModal()
{
    // The settings are read at each run, so values left in the members by a cancelled run do not
    // come back.
    const SsovraOptions o = readSsovraOptions();
    hatchOn = o.hatchOn;
    keepOpeningOptions = o.keepOpeningOptions;
    noOpeningDetails = o.noOpeningDetails;
    pattern = o.hatchPattern;
    hatchScale = o.hatchScale;
    maxWallThickness = o.maxWallThickness;
    INT_PTR r;
    {
        // The scope covers the dialog's whole run, so its resources are looked up in that module,
        // and ends before the settings are written.
        CResourceScope scope(ssovraResourceModule());
        r = CDialog::DoModal();
    }
    // Any result other than OK leaves the stored settings untouched.
    if (r != IDOK) return r;
    setSetupShort(kSetupSET_SSEXECTRATT, static_cast<int16_t>(hatchOn ? 1 : 0));
    setSetupString(kSetupSET_SSHATPATTERN, pattern);
    setSetupReal(kSetupSET_SSHATCHSCALA, hatchScale);
    // The thickness is stored under kSetupDISCMURO, apart from the five SET_SS items that the
    // header defines.
    setSetupReal(kSetupDISCMURO, maxWallThickness);
    setSetupShort(kSetupSET_SSMANOPZAPER, static_cast<int16_t>(keepOpeningOptions ? 1 : 0));
    setSetupShort(kSetupSET_SSNOINFISSI, static_cast<int16_t>(noOpeningDetails ? 1 : 0));
    return r;
}

void cmdPREFSSOVRA()
{
    CDlgOpzSovrap dlg;
    dlg.DoModal();
}
