/*
 * Edits the drawing options of openings and writes them into the openings the user picks. Tables
 * tie each dialog control to an option variable and to its place in the settings object. The pages
 * load from and save to the settings through these tables, and on request leave their values in
 * function-level statics that outlive the dialog. cmdOPZAPER then asks for a selection and passes
 * page and values to applyOpeningOptions, which rewrites each opening's xdata and has it
 * regenerated. An interruption or a failed change puts the openings already changed back as they
 * were.
 */
#include "projectdata/opening_options.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/service_registry.h"
#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/services/parobj_regeneration_service.h"
#include "projectdata/settings_objects.h"
#include "resources/opening_options_dialogs.h"

namespace {

constexpr int kCalcIntSez = 3;

using C = OpeningOptionControl;

// Each page in the order of its apply values; "Comuni" has no control for its fourth value.
const C kComuni[] = {
    {kIdcOpzAperTesti, 10001, -1, 2, C::InvertedCheck},       {kIdcOpzAperDavanzale, 10002, -1, 4, C::Check},
    {kIdcOpzAperCodici, 10003, -1, 8, C::InvertedCheck},      {0, 0, -1, 0, C::Check},
    {kIdcOpzAperLineaQuota, 10005, -1, 64, C::InvertedCheck},
};
// Each row gives control, option variable, settings item, bit and kind. An item of -1 means the
// flag is a bit of the kCalcIntSez item instead of an item of its own.
const C kFinestre[] = {
    {kIdcFinSpessFisso, 11637, 349, 0, C::Number}, {kIdcFinSpessMobile, 11636, 350, 0, C::Number},
    {kIdcFinLargMobile, 11635, 351, 0, C::Number}, {kIdcFinAltSup, 11802, 352, 0, C::Number},
    {kIdcFinAltInf, 11801, 353, 0, C::Number},     {kIdcOpzAperIngombri, 11634, 367, 0, C::InvertedCheck},
};
// kIdcOpzAperIngombri is also on the window page, but there it stands for variable 11634 in item
// 367, here for variable 10004 in bit 16. These seven rows fill the whole apply array, so another
// row needs a larger array.
const C kPfinestre[] = {
    {kIdcPfinSpessFisso, 11647, 355, 0, C::Number},
    {kIdcPfinSpessMobile, 11646, 356, 0, C::Number},
    {kIdcPfinLargMobile, 11645, 357, 0, C::Number},
    {kIdcPfinAltSup, 11812, 358, 0, C::Number},
    {kIdcPfinAltInf, 11811, 360, 0, C::Number},
    {kIdcPfinAltTraversa, 11813, 359, 0, C::Number},
    {kIdcOpzAperIngombri, 10004, -1, 16, C::InvertedCheck},
};
const C kPorte[] = {
    {kIdcPorAngolo, 10006, 341, 0, C::Number},        {kIdcPorDistBattuta, 11659, 362, 0, C::Number},
    {kIdcPorLargCoprifilo, 11655, 363, 0, C::Number}, {kIdcPorSpessMontante, 11657, 364, 0, C::Number},
    {kIdcPorLargBattuta, 11656, 365, 0, C::Number},   {kIdcPorSpessAnta, 11658, 366, 0, C::Number},
};

// The option variables of an opening in the order of its xdata, each with the item (or, for
// -1, the CALC_INT_SEZ bit) that holds its default.
struct OptionDefault {
    int variable;
    int item;
    int bit;
};
// Variables 11648 and 11638 are on no page, so applying a page leaves them as they are. The
// variables of "Comuni" are not listed here.
constexpr OptionDefault kOptionDefaults[] = {
    {11659, 362, 0}, {11658, 366, 0}, {11657, 364, 0}, {11656, 365, 0}, {11655, 363, 0}, {10006, 341, 0},
    {11813, 359, 0}, {11812, 358, 0}, {11811, 360, 0}, {11648, 361, 0}, {11647, 355, 0}, {11646, 356, 0},
    {11645, 357, 0}, {10004, -1, 16}, {11802, 352, 0}, {11801, 353, 0}, {11638, 354, 0}, {11637, 349, 0},
    {11636, 350, 0}, {11635, 351, 0}, {11634, 367, 0},
};

// A missing item counts as 0, and short and real items both come out as double, so callers need
// not know how an item is stored.
double numberOf(const SetupItem* it)
{
    if (!it) return 0.0;
    return it->typeCode() == kSetupShort ? it->shortValue() : it->real();
}

// The stored flag of a check box: the item not zero, or the bit set.
bool storedFlag(const EDFX_SETUP& setup, const C& c)
{
    if (c.item >= 0) return numberOf(setup.item(c.item)) != 0.0;
    const SetupItem* bits = setup.item(kCalcIntSez);
    return bits && (bits->shortValue() & c.bit) != 0;
}

// "Comuni" falls to Other, which does no harm because applyOpeningOptions skips the kind test for
// that page.
OpeningKind kindOfPage(OpeningOptionsPage page)
{
    switch (page) {
    case OpeningOptionsPage::Finestre:
        return OpeningKind::Window;
    case OpeningOptionsPage::PorteFinestre:
        return OpeningKind::FrenchWindow;
    case OpeningOptionsPage::Porte:
        return OpeningKind::Door;
    default:
        return OpeningKind::Other;
    }
}

// The items of one application after its 1001, up to the next application.
resbuf* appItems(resbuf* list, const char* app)
{
    // The result points into the given list, so that list must outlive it.
    resbuf* a = findXdataApp(list, app);
    return a ? a->rbnext : nullptr;
}

// An entity list that sets the one application to `items` (copied).
OdRbList xdataChange(const ads_name ent, const resbuf* items)
{
    OdRbList change(odutBuildList(-1, ent, -3, 1001, kAppSpecialParameters, RTNONE));
    // Stopping at the next 1001 keeps another application's data from being filed under this one.
    for (const resbuf* r = items; r && r->restype != 1001; r = r->rbnext) change.append(odutCopyRb(r, false));
    return change;
}

// What one opening was before the loop changed it, to give it back on Escape.
struct Changed {
    OdDbObjectId id;
    OdRbList items; // the application's items as they were
};

// Puts the old items back and regenerates each opening whose data was written. Without a
// regeneration service the data is still restored.
void restore(std::vector<Changed>& changed, const AAR_LAYERC& layers)
{
    ParObjRegenerationService* engine = findService<ParObjRegenerationService>();
    // Going backwards matters if an opening was changed twice: its oldest state is written last
    // and so is the one that remains.
    for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
        ads_name ent;
        if (gcdbGetAdsName(ent, it->id) != eOk) continue;
        OdRbList back = xdataChange(ent, it->items.get());
        if (gcdbEntMod(back.get()) == RTNORM && engine) engine->regenerateParObjInsert(ent, layers, {});
    }
    changed.clear();
}

// The application's new items: the page's variables take their values; on a page other than
// "Comuni" the variables an opening lacks are added in front.
OdRbList rewrittenItems(OpeningOptionsPage page, const std::array<double, 7>& values, resbuf* items)
{
    OdRbList rest;
    std::vector<ParaspecPair> pairs = splitParaspecItems(items, &rest);
    const auto controls = openingOptionControls(page);
    std::vector<std::pair<int, double>> set;
    // Pairs each variable with the value at the same index. The empty "Comuni" row has variable 0
    // and is left out, but still uses up its index.
    for (size_t k = 0; k < controls.size(); ++k)
        if (controls[k].variable) set.emplace_back(controls[k].variable, values[k]);
    OdRbList out;
    if (page != OpeningOptionsPage::Comuni)
        for (const OptionDefault& d : kOptionDefaults) {
            // Variables that are not on this page are skipped, so an opening does not receive
            // options belonging to another page.
            auto s = std::find_if(set.begin(), set.end(), [&](const auto& v) { return v.first == d.variable; });
            if (s == set.end()) continue;
            const bool present =
                std::any_of(pairs.begin(), pairs.end(), [&](const ParaspecPair& p) { return p.number == d.variable; });
            // For example, a door without variable 11659 and a page value of 5 gets 1070 11659
            // followed by 1040 5.0.
            if (!present) out.append(odutBuildList(1070, static_cast<short>(d.variable), 1040, s->second, RTNONE));
        }
    for (ParaspecPair& p : pairs) {
        // Existing pairs keep their order. One set by the page gets a 1040 real whatever type it
        // had; the others keep their own value node.
        auto s = std::find_if(set.begin(), set.end(), [&](const auto& v) { return v.first == p.number; });
        out.append(odutBuildList(1070, static_cast<short>(p.number), RTNONE));
        if (s != set.end())
            out.append(odutBuildList(1040, s->second, RTNONE));
        else
            out.append(p.value.release());
    }
    // The unpaired remainder goes last because splitParaspecItems stops at the first item that is
    // not a pair, so pairs placed behind it would not be found again.
    out.append(rest.release());
    return out;
}

} // namespace

// Reads number and value nodes two at a time and copies the values, leaving the source list as it
// was. For 1070 10001, 1040 1.0, 1002 "}" it gives one pair, and the "}" goes to rest.
std::vector<ParaspecPair> splitParaspecItems(const resbuf* items, OdRbList* rest)
{
    std::vector<ParaspecPair> pairs;
    const resbuf* r = items;
    // A 1070 at the end of the application's data has no value, so it ends the pairs and falls
    // into the remainder.
    for (; r && r->restype == 1070 && r->rbnext && r->rbnext->restype != 1001; r = r->rbnext->rbnext)
        pairs.push_back({r->resval.rint, OdRbList(odutCopyRb(r->rbnext, false))});
    if (rest)
        for (; r && r->restype != 1001; r = r->rbnext) rest->append(odutCopyRb(r, false));
    return pairs;
}

std::span<const OpeningOptionControl> openingOptionControls(OpeningOptionsPage page)
{
    // The spans refer to static tables, so their element addresses stay valid; valueOf relies on
    // this.
    switch (page) {
    case OpeningOptionsPage::Comuni:
        return kComuni;
    case OpeningOptionsPage::Finestre:
        return kFinestre;
    case OpeningOptionsPage::PorteFinestre:
        return kPfinestre;
    case OpeningOptionsPage::Porte:
        return kPorte;
    }
    return {};
}

// Builds one 1070/1040 pair for each row of kOptionDefaults, in that order. Values come from the
// callback when there is one, otherwise from the settings object, which is then opened and closed
// here. Null means the settings could not be opened; otherwise the caller owns the list.
resbuf* buildOpeningOptionList(const std::function<double(int variable)>& variableValue)
{
    OdRbList list;
    EDFX_SETUP* setup = variableValue ? nullptr : openSetupObject(true);
    if (!variableValue && !setup) return nullptr;
    for (const OptionDefault& d : kOptionDefaults) {
        double v = 0.0;
        if (variableValue)
            v = variableValue(d.variable);
        else if (d.item >= 0)
            v = numberOf(setup->item(d.item));
        else
            v = (setup->item(kCalcIntSez)->shortValue() & d.bit) ? 1.0 : 0.0;
        list.append(odutBuildList(1070, static_cast<short>(d.variable), 1040, v, RTNONE));
    }
    if (setup) setup->close();
    return list.release();
}

// Takes the family from the second 1000 text of the schedule data: "PORTE" is a door, "FINESTRE"
// is a window or French window depending on the sill height, and anything else, or no second text,
// is Other.
OpeningKind openingKindOf(const ads_name entity)
{
    OdRbList schedule(getEntityXdata(entity, kAppOpeningSchedule));
    const resbuf* family = nullptr;
    int texts = 0;
    for (const resbuf* r = appItems(schedule.get(), kAppOpeningSchedule); r && r->restype != 1001; r = r->rbnext)
        if (r->restype == 1000 && ++texts == 2) {
            family = r;
            break;
        }
    if (!family || !family->resval.rstring) return OpeningKind::Other;
    if (equalsNoCase(family->resval.rstring, "PORTE")) return OpeningKind::Door;
    if (!equalsNoCase(family->resval.rstring, "FINESTRE")) return OpeningKind::Other;
    // The face outlines come after the two jamb outlines; their lowest point is the sill.
    OdRbList tag(getEntityXdata(entity, kAppOpeningTag));
    const resbuf* at = findResbufByCode(tag.get(), 10);
    // Without a group 10 point there is no floor height to compare with, so the opening counts as
    // a plain window.
    if (!at) return OpeningKind::Window;
    const double floor = at->resval.rpoint[2];
    int closed = 0;
    bool any = false;
    double lowest = 0.0;
    for (const resbuf* r = appItems(tag.get(), kAppOpeningTag); r && r->restype != 1001; r = r->rbnext) {
        // Each "}" closes one outline, so points count from the second closing brace on. With the
        // floor at 0, a lowest point of 90 gives a window and one of 0 a French window.
        if (r->restype == 1002 && r->resval.rstring && std::string_view(r->resval.rstring) == "}") ++closed;
        if (closed < 2 || r->restype != 1011) continue;
        // The first point sets the minimum; starting from the initial 0.0 would hide a sill that
        // lies above zero.
        lowest = any ? std::min(lowest, r->resval.rpoint[2]) : r->resval.rpoint[2];
        any = true;
    }
    return any && lowest <= floor + gTolerance ? OpeningKind::FrenchWindow : OpeningKind::Window;
}

// Index of the page that was active when the sheet was last closed by one of its own buttons.
// Cancelling leaves it alone, and cmdOPZAPER opens the sheet there next time.
int& lastOpeningOptionsPage()
{
    static int page = 0;
    return page;
}

// Negative means nothing to apply; finish sets 1.0 when the user asked for it.
double& openingOptionsApplyRequest()
{
    static double request = -1.0;
    return request;
}

std::array<double, 7>& openingOptionsApplyValues()
{
    static std::array<double, 7> values{};
    return values;
}

// ---- pages ---------------------------------------------------------------------------------

COpeningOptionsPage::COpeningOptionsPage(UINT templateId, OpeningOptionsPage page)
    : CPropertyPage(templateId), m_page(page)
{
    // Check boxes and the empty row get a null entry, so m_edits has the same indices as the
    // control table.
    for (const C& c : openingOptionControls(m_page))
        m_edits.push_back(c.kind == C::Number ? std::make_unique<CadvNumEdit>() : nullptr);
    bindCommand(kIdcOpzAperSalva, [this] { finish(true, false); });
    bindCommand(kIdcOpzAperApplica, [this] { finish(false, true); });
    bindCommand(kIdcOpzAperSalvaApplica, [this] { finish(true, true); });
}

void COpeningOptionsPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    const auto controls = openingOptionControls(m_page);
    for (size_t k = 0; k < controls.size(); ++k)
        if (m_edits[k]) DDX_Control(dx, controls[k].control, *m_edits[k]);
}

BOOL COpeningOptionsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (m_page == OpeningOptionsPage::Comuni) openingOptionsApplyRequest() = -1.0;
    const auto controls = openingOptionControls(m_page);
    for (auto& e : m_edits)
        if (e) {
            e->setDecimals(1);
            e->setSignRules(2, 0);
        }
    EDFX_SETUP* setup = openSetupObject(true);
    // Without a settings object the page still opens, with its fields not filled from stored
    // values.
    if (!setup) return TRUE;
    for (size_t k = 0; k < controls.size(); ++k) {
        const C& c = controls[k];
        if (!c.control) continue;
        // An inverted check box shows the opposite of the stored flag: with bit 2 set, flag and
        // inversion are both true, they do not differ, and the box is unchecked. valueOf applies
        // the same comparison, so loading and saving unchanged gives the same flag.
        if (c.kind == C::Number)
            m_edits[k]->setValue(numberOf(setup->item(c.item)));
        else
            CheckDlgButton(c.control, storedFlag(*setup, c) != (c.kind == C::InvertedCheck) ? 1 : 0);
    }
    setup->close();
    return TRUE;
}

double COpeningOptionsPage::valueOf(const OpeningOptionControl& c)
{
    if (!c.control) return 0.0;
    if (c.kind == C::Number) {
        const auto controls = openingOptionControls(m_page);
        // The index comes from the element's address, so c must be a reference into the page's
        // table; a copy of the row would give a meaningless index.
        const size_t k = static_cast<size_t>(&c - controls.data());
        return m_edits[k]->getValue();
    }
    return (IsDlgButtonChecked(c.control) == 1) != (c.kind == C::InvertedCheck) ? 1.0 : 0.0;
}

bool COpeningOptionsPage::save()
{
    EDFX_SETUP* setup = openSetupObject(false);
    if (!setup) return false;
    for (const C& c : openingOptionControls(m_page)) {
        if (!c.control) continue;
        const double v = valueOf(c);
        // Changes one bit and keeps the rest, since several options share this item: from 10,
        // clearing bit 2 leaves 8.
        if (c.item < 0) {
            SetupItem* bits = setup->itemForWrite(kCalcIntSez);
            const int16_t old = bits->shortValue();
            bits->setShort(static_cast<int16_t>(v != 0.0 ? (old | c.bit) : (old & ~c.bit)));
        } else if (SetupItem* it = setup->itemForWrite(c.item); it && it->typeCode() == kSetupShort) {
            // A short item is stored as a flag, 1 for any value other than zero; other item types
            // take the number itself.
            it->setShort(static_cast<int16_t>(v != 0.0 ? 1 : 0));
        } else if (it) {
            it->setReal(v);
        }
    }
    setup->close();
    return true;
}

void COpeningOptionsPage::fillApplyValues()
{
    std::array<double, 7>& values = openingOptionsApplyValues();
    // Clears what an earlier page left: the door page has six controls, so its seventh slot must
    // not keep an old value.
    values.fill(0.0);
    const auto controls = openingOptionControls(m_page);
    for (size_t k = 0; k < controls.size(); ++k) values[k] = valueOf(controls[k]);
}

void COpeningOptionsPage::finish(bool store, bool apply)
{
    // Settings that cannot be written keep the sheet open with what the user typed.
    if (store && !save()) return;
    // The values have to be read while the controls still exist, so this comes before EndDialog.
    if (apply) fillApplyValues();
    openingOptionsApplyRequest() = apply ? 1.0 : -1.0;
    if (CPropertySheet* s = sheet()) {
        lastOpeningOptionsPage() = s->GetActiveIndex();
        s->EndDialog(IDOK);
    }
}

CopzAper::CopzAper() : COpeningOptionsPage(kIddOpzAperComuni, OpeningOptionsPage::Comuni)
{
    // No sill dimension without the dimension texts.
    bindCommand(kIdcOpzAperTesti, [this] {
        if (IsDlgButtonChecked(kIdcOpzAperTesti) != 1) CheckDlgButton(kIdcOpzAperDavanzale, 0);
    });
    // The reverse of the rule above: switching the sill dimension on brings the dimension texts
    // with it.
    bindCommand(kIdcOpzAperDavanzale, [this] {
        if (IsDlgButtonChecked(kIdcOpzAperDavanzale) == 1) CheckDlgButton(kIdcOpzAperTesti, 1);
    });
}
CopzFinestre::CopzFinestre() : COpeningOptionsPage(kIddOpzAperFinestre, OpeningOptionsPage::Finestre) {}
CopzPfinestre::CopzPfinestre() : COpeningOptionsPage(kIddOpzAperPfinestre, OpeningOptionsPage::PorteFinestre) {}
CDlgPorte::CDlgPorte() : COpeningOptionsPage(kIddOpzAperPorte, OpeningOptionsPage::Porte) {}

// ---- sheet ---------------------------------------------------------------------------------

COpzApertureSheet::COpzApertureSheet(UINT startPage) : CPropertySheet(kIdsOpzioniAperture, nullptr, startPage)
{
    // The order must follow the values of OpeningOptionsPage, because cmdOPZAPER casts the active
    // page index to that type.
    AddPage(&comuni);
    AddPage(&finestre);
    AddPage(&pfinestre);
    AddPage(&porte);
}

BOOL COpzApertureSheet::OnInitDialog()
{
    // The standard buttons give way to three that separate saving from applying. Cancel stays and
    // serves as the model for their style, font and row.
    for (int id : {IDOK, static_cast<int>(ID_APPLY_NOW), static_cast<int>(ID_HELP)})
        if (CWnd* b = GetDlgItem(id)) b->DestroyWindow();
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
        CRect r;
        cancel->GetWindowRect(&r);
        ScreenToClient(&r);
        const int top = r.top + 134, bottom = r.bottom + 134;
        const DWORD style = cancel->GetStyle() & ~static_cast<DWORD>(BS_DEFPUSHBUTTON);
        // Buttons are 58 wide with gaps of 17, which puts them at 32, 107 and 182. The last is 116
        // wide and followed by a gap of 10, so Cancel moves to 308.
        const int applica = 32, salva = applica + 58 + 17, salvaApplica = salva + 58 + 17;
        m_applica.Create("Applica", style, CRect(applica, top, applica + 58, bottom), this, kIdcOpzAperApplica);
        m_salva.Create("Salva", style, CRect(salva, top, salva + 58, bottom), this, kIdcOpzAperSalva);
        m_salvaApplica.Create("Salva e Applica", style, CRect(salvaApplica, top, salvaApplica + 116, bottom), this,
                              kIdcOpzAperSalvaApplica);
        for (CButton* b : {&m_applica, &m_salva, &m_salvaApplica}) b->SetFont(cancel->GetFont());
        const int left = salvaApplica + 116 + 10;
        cancel->MoveWindow(left, r.top, 58, r.Height());
    }
    return CPropertySheet::OnInitDialog();
}

// ---- applying ------------------------------------------------------------------------------

bool applyOpeningOptions(OpeningOptionsPage page, const std::array<double, 7>& values,
                         const std::vector<OdDbObjectId>& chosen, const AAR_LAYERC& layerDefinitions)
{
    const OpeningKind kind = kindOfPage(page);
    std::vector<Changed> changed;
    // The "*" asks for the xdata of all applications along with the entity.
    OdRbList apps(odutBuildList(RTSTR, "*", RTNONE));
    for (const OdDbObjectId& id : chosen) {
        // Checked before each opening, so a break cannot leave one half changed; the finished ones
        // are then put back.
        if (gcedUsrBrk()) {
            restore(changed, layerDefinitions);
            gcutPrintf("\nModifica delle opzioni interrotta: le aperture restano come erano.");
            return false;
        }
        ads_name ent;
        if (gcdbGetAdsName(ent, id) != eOk) continue;
        const int objectClass = getParametricObjectClassCode(ent);
        // Selected objects of other classes, and below those of another kind or without the
        // application's data, are passed over silently and not counted.
        if (objectClass != 11 && objectClass != 12 && objectClass != 18) continue;
        if (page != OpeningOptionsPage::Comuni && openingKindOf(ent) != kind) continue;
        OdRbList list(gcdbEntGetX(ent, apps.get()));
        resbuf* app = findXdataApp(list.get(), kAppSpecialParameters);
        if (!app) continue;
        // The old items are copied before the change, and recorded further down once it has
        // succeeded, so restore deals with openings that were really modified.
        Changed before{id, OdRbList()};
        for (const resbuf* r = app->rbnext; r && r->restype != 1001; r = r->rbnext)
            before.items.append(odutCopyRb(r, false));
        OdRbList items = rewrittenItems(page, values, app->rbnext);
        OdRbList change = xdataChange(ent, items.get());
        if (gcdbEntMod(change.get()) != RTNORM) {
            restore(changed, layerDefinitions);
            gcutPrintf("\nUn'apertura non si può modificare: nessuna apertura modificata.");
            return false;
        }
        changed.push_back(std::move(before));
        if (auto* engine = findService<ParObjRegenerationService>())
            engine->regenerateParObjInsert(ent, layerDefinitions, {});
    }
    gcutPrintf("\nAperture modificate: %d", static_cast<int>(changed.size()));
    return true;
}

void cmdOPZAPER()
{
    // Cleared first, so that cancelling the sheet, or saving without applying, ends the command
    // after the dialog.
    openingOptionsApplyRequest() = -1.0;
    {
        // The inner block gives the dialog's resources back before the selection prompt starts.
        CResourceScope scope(openingOptionsResourceModule());
        COpzApertureSheet sheet;
        // The clamp keeps the remembered index within the pages the sheet has.
        sheet.SetActivePage(std::clamp(lastOpeningOptionsPage(), 0, sheet.GetPageCount() - 1));
        sheet.DoModal();
    }
    if (openingOptionsApplyRequest() < 0) return;
    std::vector<OdDbObjectId> chosen;
    if (selectObjects(chosen, "\nSelezionare le aperture alle quali modificare le opzioni di disegno:",
                      "\nSelezionare le aperture che si vogliono rimuovere dalla selezione:") != RTNORM ||
        chosen.empty())
        return;
    AAR_LAYERC layers;
    readSupportLayerDefs(layers);
    applyOpeningOptions(static_cast<OpeningOptionsPage>(lastOpeningOptionsPage()), openingOptionsApplyValues(), chosen,
                        layers);
}
