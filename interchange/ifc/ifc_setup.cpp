/*
 * Keeps a drawing's IFC export settings as one database object of tagged values and lets the user
 * edit them in a three-page property sheet. Each page loads its fields through openIfcSetupObject
 * when it is set up and writes them back through the same function in its OnOK. Each successful
 * open must be matched by a close. Item position ties the parts together: file readers, writers,
 * control tables and pages address a value by its number, so the order must not change.
 */
#include "interchange/ifc/ifc_setup.h"

#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbFiler.h"
#include "db/resbuf.h"
#include "host/gced.h"
#include "projectdata/services/help_service.h"
#include "projectdata/settings_objects.h"
#include "resources/ifc_dialogs.h"
#include "common/service_registry.h"
#include "ui/uiresource.h"

EDFX_DEFINE_MODULE_CLASS_BASICS(EDFX_IFC_SETUP, OdDbObject, 1)

OdRxObject* EDFX_IFC_SETUP::queryX(const OdRxClass* c) const
{
    if (OdRxObject* r = desc() ? odrxQueryXImpl(this, desc(), c) : nullptr) return r;
    return OdDbObject::queryX(c);
}

EDFX_IFC_SETUP::~EDFX_IFC_SETUP() = default;

namespace {

// Entry i is the default of item i, up to 15; fillDefaults replaces the first two from the
// drawing's path and name.
constexpr const char* kTextDefaults[16] = {
    "", "", "Nome utente", "Nome organizzazione", "Nome autorizzante", "Codice persona", "Titolo", "Nome",
    "Cognome", "Nome", "Descrizione", "Nome progetto", "Descrizione breve", "Progettazione", "Nome costruzione",
    "Descrizione costruzione"};

bool filerOk(OdDbDwgFiler* f) { return f->filerStatus() == eOk; }

} // namespace

std::string defaultIfcFileName(std::string_view name)
{
    std::string n(name);
    // Cuts only when the dot is fourth from the end with something before it: casa.dwg gives casa,
    // while .dwg, four characters long, stays whole.
    if (n.size() > 4 && n[n.size() - 4] == '.') n.resize(n.size() - 4);
    return n;
}

void EDFX_IFC_SETUP::fillDefaults()
{
    for (int i = 0; i < 16; ++i) m_items[i].setText(kTextDefaults[i]);
    // Must follow the loop, which has just written the table's entries to these two items.
    m_items[kIfcFolder].setText(sysVarString("DWGPREFIX"));
    m_items[kIfcFileName].setText(defaultIfcFileName(sysVarString("DWGNAME")));
    for (int i = kIfcLengthUnit; i <= kIfcVolumeUnit; ++i) m_items[i].setShort(2);
}

void EDFX_IFC_SETUP::setDefaults()
{
    assertWriteEnabled();
    fillDefaults();
}

const IfcSetupItem& EDFX_IFC_SETUP::item(int index) const
{
    assertReadEnabled();
    return m_items.at(static_cast<std::size_t>(index));
}

IfcSetupItem& EDFX_IFC_SETUP::itemForWrite(int index)
{
    assertWriteEnabled();
    return m_items.at(static_cast<std::size_t>(index));
}

std::string EDFX_IFC_SETUP::text(int index) const
{
    const IfcSetupItem& i = item(index);
    return i.typeCode() == kSetupText ? i.text() : std::string();
}

int EDFX_IFC_SETUP::code(int index) const
{
    const IfcSetupItem& i = item(index);
    return i.typeCode() == kSetupShort ? i.shortValue() : -1;
}

OdResult EDFX_IFC_SETUP::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbObject::dwgInFields(f);
    if (r != eOk) return r;
    // Defaults go in first, so a record with fewer items keeps them for the rest: a count of 16
    // leaves the three units at 2.
    fillDefaults();
    f->rdInt16(); // version
    const int16_t n = f->rdInt16();
    for (int i = 0; i < n && filerOk(f); ++i) {
        const int16_t code = f->rdInt16();
        if (!filerOk(f)) break;
        // Items past the array get a null target: with a count of 21, numbers 19 and 20 have no
        // slot. The loop ends at the first value that cannot be read.
        if (!rdSetupValue(f, code, i < kIfcSetupItemCount ? &m_items[static_cast<std::size_t>(i)] : nullptr)) break;
    }
    return f->filerStatus();
}

void EDFX_IFC_SETUP::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbObject::dwgOutFields(f);
    // dwgInFields reads this same sequence, version, count, then tag and value per item, so the
    // two must change together.
    f->wrInt16(kIfcSetupDwgVersion);
    f->wrInt16(kIfcSetupItemCount);
    for (const IfcSetupItem& i : m_items) {
        f->wrInt16(i.typeCode());
        wrSetupValue(f, i);
    }
}

OdResult EDFX_IFC_SETUP::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbObject::dxfInFields(f);
    if (r != eOk) return r;
    // Without the marker the defaults are not applied, since they are set only after this test.
    if (!f->atSubclassData(kIfcSetupKey)) return f->filerStatus();
    fillDefaults();
    // No count is written to DXF, so items are matched by position, and the first one that fails
    // leaves those after it at their defaults.
    for (IfcSetupItem& item : m_items)
        if (!rdDxfSetupItem(f, item)) break;
    return f->filerStatus();
}

void EDFX_IFC_SETUP::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbObject::dxfOutFields(f);
    f->wrSubclassMarker(kIfcSetupKey);
    for (const IfcSetupItem& i : m_items) {
        switch (i.typeCode()) {
        case kSetupText: f->wrString(kSetupText, i.text()); break;
        case kSetupPoint: f->wrPoint3d(kSetupPoint, {i.point().x, i.point().y, i.point().z}); break;
        case kSetupReal: f->wrDouble(kSetupReal, i.real()); break;
        // A damaged item keeps its place, so that the later items keep their numbers.
        default: f->wrInt16(kSetupShort, i.shortValue()); break;
        }
    }
}

// Works down from the named objects dictionary to the settings dictionary and then to the object,
// making either of the last two when absent. Even a call for reading can therefore change the
// drawing.
EDFX_IFC_SETUP* openIfcSetupObject(bool forRead)
{
    OdDbDatabase* db = settingsWorkingDatabase();
    if (!db || !EDFX_IFC_SETUP::desc()) return nullptr;
    const OdDb::OpenMode mode = forRead ? OdDb::kForRead : OdDb::kForWrite;
    OdDbDictionary* nod = nullptr;
    if (odOpenObject(nod, db->getNamedObjectsDictionaryId(), mode) != eOk) return nullptr;
    OdDbObjectId subId;
    OdDbDictionary* sub = nullptr;
    if (nod->getAt(kSettingsDictionaryKey, subId) == eOk) {
        if (odOpenObject(sub, subId, mode) != eOk) {
            nod->close();
            return nullptr;
        }
    } else {
        // Adding an entry needs the dictionary open for write, and a read call opened it for read
        // only.
        if (forRead && nod->upgradeOpen() != eOk) {
            nod->close();
            return nullptr;
        }
        OdDbDictionaryPtr made = OdDbDictionary::createObject();
        if (nod->setAt(kSettingsDictionaryKey, made.get(), subId) != eOk) {
            nod->close();
            return nullptr;
        }
        sub = made.get();
    }
    nod->close();
    EDFX_IFC_SETUP* found = nullptr;
    bool keyTaken = false;
    for (OdDbDictionaryIteratorPtr it = sub->newIterator(); !it->done(); it->next()) {
        if (!equalsNoCase(it->name(), kIfcSetupKey)) continue;
        // Marks the name as used even if the open below fails, for example when the object is
        // already open elsewhere, so that null is returned instead of a new object overwriting the
        // entry.
        keyTaken = true;
        if (odOpenObject(found, it->objectId(), mode) != eOk) found = nullptr;
        break;
    }
    sub->close();
    if (found || keyTaken) return found; // an entry of another class is never replaced
    OdSmartPtr<EDFX_IFC_SETUP> obj = EDFX_IFC_SETUP::createObject();
    obj->setDefaults();
    if (odOpenObject(sub, subId, OdDb::kForWrite) != eOk) return nullptr;
    const OdResult added = sub->setAt(kIfcSetupKey, obj.get(), subId);
    sub->close();
    return added == eOk ? obj.get() : nullptr;
}

IfcPathParts splitIfcPath(std::string_view path)
{
    IfcPathParts p;
    std::string_view rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        p.drive = std::string(rest.substr(0, 2));
        rest.remove_prefix(2);
    }
    const std::size_t slash = rest.find_last_of("\\/");
    if (slash != std::string_view::npos) {
        p.dir = std::string(rest.substr(0, slash + 1));
        rest.remove_prefix(slash + 1);
    }
    // Searched only after the directory is cut off, so a dot in a folder name is no extension:
    // /a.b/casa gives /a.b/, casa and an empty extension.
    const std::size_t dot = rest.find_last_of('.');
    if (dot != std::string_view::npos) {
        p.name = std::string(rest.substr(0, dot));
        p.ext = std::string(rest.substr(dot));
    } else {
        p.name = std::string(rest);
    }
    return p;
}

bool isValidIfcFolder(std::string_view folder)
{
    const IfcPathParts p = splitIfcPath(folder);
    // Paths here may be rooted without a drive ("/home/..."); a drive-relative folder is not a folder.
    const bool rooted = !p.drive.empty() || (!p.dir.empty() && (p.dir[0] == '/' || p.dir[0] == '\\'));
    // The final separator matters: /home/casa/ passes, but in /home/casa the last part counts as a
    // name and the folder is refused.
    return rooted && !p.dir.empty() && p.name.empty() && p.ext.empty();
}

bool isValidIfcFileName(std::string_view name)
{
    const IfcPathParts p = splitIfcPath(name);
    return p.drive.empty() && p.dir.empty() && !p.name.empty() && (p.ext.empty() || equalsNoCase(p.ext, ".ifc"));
}

// ---- the sheet -----------------------------------------------------------------------------------

int gIfcSetupLastPage = 0;

namespace {

// Control i shows fields[i], which is the page's first item plus i, so these tables must follow
// the item numbers.
constexpr int kFileControls[5] = {kIdcIfcFolder, kIdcIfcFileName, kIdcIfcAuthor, kIdcIfcOrganisation,
                                  kIdcIfcAuthorisation};
constexpr int kProjectControls[11] = {kIdcIfcPersonCode, kIdcIfcPersonTitle, kIdcIfcPersonGiven,
                                      kIdcIfcPersonFamily, kIdcIfcOrgName, kIdcIfcOrgDescription,
                                      kIdcIfcProjectName, kIdcIfcProjectDescription, kIdcIfcProjectPhase,
                                      kIdcIfcBuildingName, kIdcIfcBuildingDescription};
// The first button of each group; DDX_Radio gives the position within the group, which is the unit
// code stored.
constexpr int kUnitRadios[3] = {kIdcIfcLengthMm, kIdcIfcAreaMm, kIdcIfcVolumeMm};
constexpr UINT kHelpCommand = 57670;

// N comes from the array itself, five or eleven texts here. If the object cannot be opened, the
// fields stay as they were.
template <std::size_t N>
void readTexts(int first, std::string (&fields)[N])
{
    if (EDFX_IFC_SETUP* s = openIfcSetupObject(true)) {
        for (std::size_t i = 0; i < N; ++i) fields[i] = s->text(first + static_cast<int>(i));
        s->close();
    }
}

template <std::size_t N>
bool storeTexts(int first, const std::string (&fields)[N])
{
    EDFX_IFC_SETUP* s = openIfcSetupObject(false);
    if (!s) return false;
    for (std::size_t i = 0; i < N; ++i) s->itemForWrite(first + static_cast<int>(i)).setText(fields[i]);
    s->close();
    return true;
}

// Called from the pages' OnOK after a successful store, while the sheet still exists; a cancelled
// sheet leaves the last page as it was.
void rememberPage(CPropertySheet* sheet)
{
    if (sheet) gIfcSetupLastPage = sheet->GetActiveIndex();
}

} // namespace

CDlgIfcFile::CDlgIfcFile(CPREF_IFC* owner) : CPropertyPage(kIddIfcFile), owner_(owner) {}

void CDlgIfcFile::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    for (int i = 0; i < 5; ++i) DDX_Text(dx, kFileControls[i], fields[i]);
}

BOOL CDlgIfcFile::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    readTexts(kIfcFolder, fields);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgIfcFile::OnOK()
{
    UpdateData(TRUE);
    // Both checks come before the store, so a bad folder or name leaves all five stored items
    // unchanged.
    if (!isValidIfcFolder(fields[0])) {
        AfxMessageBox(kMsgIfcFolderInvalid, MB_OK);
        return;
    }
    if (!isValidIfcFileName(fields[1])) {
        AfxMessageBox(kMsgIfcFileNameInvalid, MB_OK);
        return;
    }
    if (!storeTexts(kIfcFolder, fields)) return;
    rememberPage(owner_);
    CPropertyPage::OnOK();
}

void CDlgIfcFile::onSelezioneCartella()
{
    // Picks up what was typed in the other fields, which the UpdateData(FALSE) at the end would
    // otherwise overwrite with older values.
    UpdateData(TRUE);
    resbuf* chosen = nullptr;
    if (gcedGetFileNavDialog("Cartella del file IFC", "", "", "bimDirSupport", 2048, &chosen) == RTNORM && chosen &&
        chosen->restype == RTSTR && chosen->resval.rstring) {
        std::string folder = chosen->resval.rstring;
        // isValidIfcFolder needs a closing separator. It follows the path's own style: C:\lavori
        // gets a backslash, /home/casa a slash.
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
            folder += folder.find('\\') != std::string::npos ? '\\' : '/';
        fields[0] = folder;
    }
    if (chosen) odutRelRb(chosen);
    UpdateData(FALSE);
}

BOOL CDlgIfcFile::OnCommand(WPARAM w, LPARAM l)
{
    if (LOWORD(w) == kIdcIfcPickFolder) {
        onSelezioneCartella();
        return TRUE;
    }
    return CPropertyPage::OnCommand(w, l);
}

CDlgIfcProgetto::CDlgIfcProgetto(CPREF_IFC* owner) : CPropertyPage(kIddIfcProgetto), owner_(owner) {}

void CDlgIfcProgetto::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    for (int i = 0; i < 11; ++i) DDX_Text(dx, kProjectControls[i], fields[i]);
}

BOOL CDlgIfcProgetto::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    readTexts(kIfcPersonCode, fields);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgIfcProgetto::OnOK()
{
    UpdateData(TRUE);
    if (!storeTexts(kIfcPersonCode, fields)) return;
    rememberPage(owner_);
    CPropertyPage::OnOK();
}

CDlgIfcUnita::CDlgIfcUnita(CPREF_IFC* owner) : CPropertyPage(kIddIfcUnita), owner_(owner) {}

void CDlgIfcUnita::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    for (int i = 0; i < 3; ++i) DDX_Radio(dx, kUnitRadios[i], units[i]);
}

BOOL CDlgIfcUnita::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (EDFX_IFC_SETUP* s = openIfcSetupObject(true)) {
        for (int i = 0; i < 3; ++i) units[i] = s->code(kIfcLengthUnit + i);
        s->close();
    }
    UpdateData(FALSE);
    return TRUE;
}

void CDlgIfcUnita::OnOK()
{
    UpdateData(TRUE);
    EDFX_IFC_SETUP* s = openIfcSetupObject(false);
    if (!s) return;
    for (int i = 0; i < 3; ++i)
        if (units[i] >= 0 && units[i] <= 2) s->itemForWrite(kIfcLengthUnit + i).setShort(static_cast<int16_t>(units[i]));
    s->close();
    rememberPage(owner_);
    CPropertyPage::OnOK();
}

CPREF_IFC::CPREF_IFC(UINT startPage)
    : CPropertySheet(kIdsIfcSetupCaption, nullptr, startPage), filePage(this), projectPage(this), unitPage(this)
{
    // This order gives the pages the indices 0 to 2 that gIfcSetupLastPage keeps and cmdIFCGEN
    // checks.
    AddPage(&filePage);
    AddPage(&projectPage);
    AddPage(&unitPage);
}

BOOL CPREF_IFC::OnInitDialog()
{
    m_psh.dwFlags |= PSH_HASHELP;
    return CPropertySheet::OnInitDialog();
}

BOOL CPREF_IFC::OnCommand(WPARAM w, LPARAM l)
{
    if (LOWORD(w) == kHelpCommand) {
        if (auto* help = findService<HelpService>()) help->showHelp();
        return TRUE;
    }
    return CPropertySheet::OnCommand(w, l);
}

void cmdIFCGEN()
{
    // Declared before the sheet so that it is destroyed after it: the caption and page templates
    // are looked up by resource number.
    CResourceScope scope(ifcResourceModule());
    const int start = gIfcSetupLastPage >= 0 && gIfcSetupLastPage < 3 ? gIfcSetupLastPage : 0;
    CPREF_IFC sheet(static_cast<UINT>(start));
    sheet.DoModal();
}
