#include "projectdata/print_scale.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/entutil.h"
#include "projectdata/hatch_service.h"
#include "common/service_registry.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "common/vertexlist.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbDimensions.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/program_vars.h"
#include "projectdata/services/internal_dimension_service.h"
#include "projectdata/services/opening_schedule_service.h"
#include "projectdata/services/parobj_regeneration_service.h"
#include "projectdata/services/room_label_service.h"
#include "projectdata/services/wall_strata_service.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/wallutil.h"
#include "resources/print_scale_dialogs.h"

namespace {

constexpr const char* kAppSimboli = "EDFX5$_$SIMBOLI-";
constexpr const char* kAppTag3dDistr = "EDFX5$_$TAG3DISTR-";
constexpr const char* kAppQuoteInt = "EDFX6$_$QUOTEINT-";
constexpr const char* kAppEtichetteVani = "EDFX5$_$ETICHETTEVANI-";
constexpr const char* kAppTabelleVani = "EDFX5$_$TABELLEVANI-";
constexpr const char* kAppAbInfissiTab = "EDFX6$_$ABINFISSI_TAB-";
constexpr const char* kAppAbInfissiObj = "EDFX6$_$ABINFISSI_OBJ-";
constexpr int kDimScaleCode = 40; // DIMSCALE in a dimension's style overrides

// The members of the drawing-wide selection of one application's xdata.
std::vector<std::array<int64_t, 2>> entitiesWithApp(const char* app)
{
    std::vector<std::array<int64_t, 2>> out;
    OdRbList filter(odutBuildList(-3, 1001, app, RTNONE));
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return out;
    forEachInSelectionAndFree(ss, [&](const ads_name e) { out.push_back({e[0], e[1]}); });
    return out;
}

bool storedTableExists()
{
    OdDbDatabase* db = settingsWorkingDatabase();
    if (!db) return false;
    OdDbDictionary* nod = nullptr;
    if (odOpenObject(nod, db->getNamedObjectsDictionaryId(), OdDb::kForRead) != eOk) return false;
    OdDbObjectId subId;
    const bool hasSub = nod->getAt(kSettingsDictionaryKey, subId) == eOk;
    nod->close();
    if (!hasSub) return false;
    OdDbDictionary* sub = nullptr;
    if (odOpenObject(sub, subId, OdDb::kForRead) != eOk) return false;
    OdDbObjectId id;
    const bool has = sub->getAt("EDFX_FSCALA", id) == eOk;
    sub->close();
    return has;
}

const AA_FSCALA* findScale(const AAR_FSCALA& table, int scale)
{
    for (const AA_FSCALA& row : table)
        if (row.scale == scale) return &row;
    return nullptr;
}

int currentPrintScale()
{
    int scale = 0;
    return getSetupShort(kSetupSFATSCALA, scale) ? scale : 0;
}

void fillScaleList(CListBox& list, const AAR_FSCALA& table, int current)
{
    list.ResetContent();
    for (std::size_t i = 0; i < table.size(); ++i) {
        list.AddString(std::to_string(table[i].scale));
        if (table[i].scale == current) list.SetCurSel(static_cast<int>(i));
    }
}

resbuf* lastOf(resbuf* rb)
{
    while (rb && rb->rbnext) rb = rb->rbnext;
    return rb;
}

} // namespace

// ---- the dialogs ------------------------------------------------------------------------------

AAR_FSCALA readPrintScaleTable()
{
    // Reading must not create the object: a cancelled dialog leaves the drawing untouched.
    if (storedTableExists()) {
        if (EDFX_FSCALA* obj = openFscalaObject(true)) {
            AAR_FSCALA t = obj->table();
            obj->close();
            return t;
        }
    }
    OdSmartPtr<EDFX_FSCALA> defaults = EDFX_FSCALA::createObject();
    defaults->setDefaults();
    return defaults->table();
}

CDlgFScala::CDlgFScala(CWnd* parent) : CDialog(kIddFScala, parent)
{
    bindControl(LBN_SELCHANGE, kIdcFsList, [this] { onSelChange(); });
    bindCommand(kIdcFsAdd, [this] { onAdd(); });
    bindCommand(kIdcFsDelete, [this] { onDelete(); });
    bindCommand(kIdcFsSelectAll, [this] { onSelectAll(); });
}

void CDlgFScala::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcFsList, m_list);
    DDX_Control(dx, kIdcFsNewScale, m_newScale);
    for (int i = 0; i < 10; ++i) DDX_Control(dx, kFsFactorEdit[i], m_factors[i]);
}

BOOL CDlgFScala::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int i = 0; i < 10; ++i) {
        m_factors[i].setDecimals(6);
        if (i != 2 && i != 3) m_factors[i].setSignRules(0, 1);
    }
    m_newScale.setDecimals(0);
    m_newScale.setSignRules(0, 1);
    // The drawing stores a scale in 16 bits (and SFATSCALA is a 16-bit item).
    m_newScale.setStoredRange(1, kLargestPrintScale);
    table = readPrintScaleTable();
    currentScale = currentPrintScale();
    fillScaleList(m_list, table, currentScale);
    showFactors();
    return TRUE;
}

void CDlgFScala::showFactors()
{
    const AA_FSCALA* row = findScale(table, currentScale);
    for (int i = 0; i < 10; ++i) {
        if (row) {
            m_factors[i].setValue(row->factors[i]);
        } else {
            m_factors[i].SetWindowText("");
        }
    }
}

void CDlgFScala::keepFactors()
{
    AA_FSCALA* row = nullptr;
    for (AA_FSCALA& r : table)
        if (r.scale == currentScale) row = &r;
    if (!row) {
        table.push_back(AA_FSCALA{currentScale, {}});
        row = &table.back();
    }
    for (int i = 0; i < 10; ++i) row->factors[i] = m_factors[i].getValue();
}

void CDlgFScala::selectCurrentRow()
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].scale == currentScale) m_list.SetCurSel(static_cast<int>(i));
}

void CDlgFScala::onSelChange()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0) return;
    std::string text;
    m_list.GetText(sel, text);
    keepFactors();
    currentScale = std::atoi(text.c_str());
    showFactors();
}

void CDlgFScala::onAdd()
{
    const double typed = m_newScale.getValue();
    if (!(typed >= 0.5)) return;
    if (!m_newScale.validate(true)) return;
    const int scale = static_cast<int>(std::lround(typed));
    if (findScale(table, scale)) {
        AfxMessageBox(kIdsScalaPresente, MB_OK | MB_ICONERROR);
        return;
    }
    keepFactors();
    AA_FSCALA added = *findScale(table, currentScale);
    added.scale = scale;
    table.push_back(added);
    currentScale = scale;
    m_list.AddString(std::to_string(scale));
    m_list.SetCurSel(m_list.GetCount() - 1);
    showFactors();
}

void CDlgFScala::onDelete()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0) return;
    if (table.size() < 2) {
        AfxMessageBox(kIdsAlmenoUnaScala, MB_OK | MB_ICONERROR);
        return;
    }
    m_list.DeleteString(static_cast<UINT>(sel));
    std::size_t at = 0;
    while (at < table.size() && table[at].scale != currentScale) ++at;
    if (at == table.size()) at = static_cast<std::size_t>(sel);
    if (at < table.size()) table.erase(table.begin() + static_cast<std::ptrdiff_t>(at));
    if (at >= table.size()) at = table.size() - 1;
    currentScale = table[at].scale;
    selectCurrentRow();
    showFactors();
}

void CDlgFScala::onSelectAll()
{
    for (int i = 1; i < 10; ++i)
        if (CWnd* box = GetDlgItem(kFsFactorUpdate[i])) static_cast<CButton*>(box)->SetCheck(1);
}

void CDlgFScala::OnOK()
{
    for (int i = 0; i < 10; ++i)
        if (!m_factors[i].validate(true)) return;
    keepFactors();
    EDFX_FSCALA* obj = openFscalaObject(false);
    if (!obj) {
        AfxMessageBox("Impossibile scrivere i fattori di scala nel disegno.", MB_OK | MB_ICONERROR);
        return;
    }
    obj->tableForWrite() = table;
    obj->close();
    setSetupShort(kSetupSFATSCALA, static_cast<int16_t>(currentScale));
    // The mask bits in the order of the update boxes, then the two representation boxes.
    static const int kBoxOfBit[11] = {1038, 1048, 1051, 1039, 1040, 1041, 1042, 1043, kIdcFsWalls, kIdcFsObjects, 1053};
    m_mask = 0;
    for (int bit = 0; bit < 11; ++bit)
        if (CWnd* box = GetDlgItem(kBoxOfBit[bit]); box && static_cast<CButton*>(box)->GetCheck() == 1)
            m_mask |= 1u << bit;
    EndDialog(IDOK);
}

CDlgAtestoQuote::CDlgAtestoQuote(CWnd* parent) : CDialog(kIddAtestoQuote, parent)
{
    bindControl(LBN_SELCHANGE, kIdcAqList, [this] { onSelChange(); });
    bindCommand(kIdcAqUseFactors, [this] { onUseFactors(); });
}

void CDlgAtestoQuote::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcAqList, m_list);
    DDX_Control(dx, kIdcAqHeight, m_height);
    DDX_Check(dx, kIdcAqUseFactors, useScaleFactors);
}

BOOL CDlgAtestoQuote::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_height.setDecimals(6);
    m_height.setSignRules(0, 1);
    m_table = readPrintScaleTable();
    chosenScale = currentPrintScale();
    fillScaleList(m_list, m_table, chosenScale);
    const AA_FSCALA* row = findScale(m_table, chosenScale);
    m_height.setValue(row ? row->factors[1] : 3.0);
    onUseFactors();
    return TRUE;
}

void CDlgAtestoQuote::onSelChange()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0) return;
    std::string text;
    m_list.GetText(sel, text);
    chosenScale = std::atoi(text.c_str());
}

void CDlgAtestoQuote::onUseFactors()
{
    CWnd* box = GetDlgItem(kIdcAqUseFactors);
    m_height.EnableWindow(!(box && static_cast<CButton*>(box)->GetCheck() == 1));
}

void CDlgAtestoQuote::OnOK()
{
    if (!m_height.validate(true)) return;
    height = m_height.getValue();
    CDialog::OnOK();
}

// ---- the updates ------------------------------------------------------------------------------

void regenerateParametricObjectsByApp(const char* app, const char* kind)
{
    const auto objects = entitiesWithApp(app);
    if (objects.empty()) return;
    bool added3d = false;
    if (currentPrintScale() >= 200) {
        if (EDFX_GENGRUPPO* g = openGenGruppoObject()) {
            bool has = false;
            for (const std::string& n : g->exclude()) has = has || equalsNoCase(n, "3D*");
            if (!has) {
                g->excludeForWrite().push_back("3D*");
                added3d = true;
            }
            g->close();
        }
    }
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    if (ParObjRegenerationService* engine = findService<ParObjRegenerationService>()) {
        for (const auto& o : objects) {
            if (gcedUsrBrk()) break;
            const ads_name e = {o[0], o[1]};
            engine->regenerateParObjInsert(e, defs, kind ? kind : "");
        }
    } else {
        gcutPrintf("\nRigenerazione degli oggetti parametrici non disponibile.");
    }
    if (added3d) {
        if (EDFX_GENGRUPPO* g = openGenGruppoObject()) {
            auto& list = g->excludeForWrite();
            for (auto it = list.begin(); it != list.end(); ++it)
                if (equalsNoCase(*it, "3D*")) {
                    list.erase(it);
                    break;
                }
            g->close();
        }
    }
}

void rescaleSymbols()
{
    const double factor = getPrintScaleFactor(5);
    for (const auto& o : entitiesWithApp(kAppSimboli)) {
        const ads_name e = {o[0], o[1]};
        OdRbList app(odutBuildList(RTSTR, kAppSimboli, RTNONE));
        OdRbList list(gcdbEntGetX(e, app.get()));
        if (!list) continue;
        bool has41 = false, has42 = false;
        resbuf* before = nullptr; // the item the missing scales go after (group 10)
        for (resbuf* rb = list.get(); rb; rb = rb->rbnext) {
            if (rb->restype == 41 || rb->restype == 42) {
                rb->resval.rreal = factor;
                (rb->restype == 41 ? has41 : has42) = true;
            }
            if (rb->restype == 10) before = rb;
        }
        if (!before) continue;
        if (!has42) {
            resbuf* n = odutBuildList(42, factor, RTNONE);
            n->rbnext = before->rbnext;
            before->rbnext = n;
        }
        if (!has41) {
            resbuf* n = odutBuildList(41, factor, RTNONE);
            n->rbnext = before->rbnext;
            before->rbnext = n;
        }
        gcdbEntMod(list.get());
    }
}

void rebuildRoomAnnotations()
{
    const auto labels = entitiesWithApp(kAppEtichetteVani);
    const auto tables = entitiesWithApp(kAppTabelleVani);
    const auto schedules = entitiesWithApp(kAppAbInfissiTab);
    if (labels.empty() && tables.empty() && schedules.empty()) return;
    RoomLabelService* rooms = findService<RoomLabelService>();
    OpeningScheduleService* scheduling = findService<OpeningScheduleService>();
    if ((!rooms && !(labels.empty() && tables.empty())) || (!scheduling && !schedules.empty())) {
        gcutPrintf("\nServizi dei vani non disponibili: etichette, tabelle dei vani e abachi non aggiornati.");
        return;
    }
    for (const auto& o : labels) {
        const ads_name e = {o[0], o[1]};
        RoomComputationContext ctx;
        if (!getEntityFloorLevel(e, ctx.floorLevel, nullptr, false)) continue;
        rooms->regenerateRoomLabel(ctx, e);
    }
    for (const auto& o : tables) {
        const ads_name e = {o[0], o[1]};
        OdRbList app(odutBuildList(RTSTR, kAppTabelleVani, RTNONE));
        OdRbList list(gcdbEntGetX(e, app.get()));
        if (!list) continue;
        RoomComputationContext ctx;
        std::vector<std::string> texts;
        bool haveNumber = false, inApp = false;
        for (resbuf* rb = list.get(); rb; rb = rb->rbnext) {
            if (rb->restype == 10)
                ctx.insertionPoint = OdGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
            else if (rb->restype == 50) ctx.angle = rb->resval.rreal;
            else if (rb->restype == 8 && !inApp) ctx.layer = rb->resval.rstring;
            else if (rb->restype == 1001) inApp = true;
            else if (inApp && rb->restype == 1000 && texts.size() < 2) texts.emplace_back(rb->resval.rstring);
            else if (inApp && rb->restype == 1070 && !haveNumber) {
                ctx.tableNumber = rb->resval.rint;
                haveNumber = true;
            }
        }
        if (texts.empty()) continue;
        ctx.labelType = rooms->mapOldLabelAttributeTag(texts[0]);
        bool namesHead = false;
        if (rooms->readLabelTypeFile(ctx, namesHead) && namesHead && texts.size() > 1) {
            ctx.tableName = texts[1];
            gcdbEntDel(e);
            if (!rooms->insertRoomTableHead(ctx)) gcdbEntDel(e); // a second erase brings it back
        }
        rooms->rebuildRoomTableTotal(ctx);
    }
    // Schedule heads are parametric objects: only their rows are rebuilt here.
    double level = 0.0;
    getSetupReal(kSetupSQPAV, level);
    const auto onLevel = [level](const ads_name e) {
        double at = 0.0;
        return getEntityFloorLevel(e, at, nullptr, false) && std::fabs(at - level) <= 1.1920928955078125e-7;
    };
    // The openings of the floor with their schedule kind, read once for every schedule.
    struct ScheduledOpening {
        std::array<int64_t, 2> name;
        std::string kind;
    };
    std::vector<ScheduledOpening> openings;
    if (!schedules.empty())
        for (const auto& op : entitiesWithApp(kAppAbInfissiObj)) {
            const ads_name oe = {op[0], op[1]};
            int number = 0;
            std::string kind;
            if (onLevel(oe) && scheduling->readOpeningScheduleXdata(oe, number, kind))
                openings.push_back({{op[0], op[1]}, std::move(kind)});
        }
    for (const auto& o : schedules) {
        const ads_name e = {o[0], o[1]};
        if (!onLevel(e)) continue;
        OdRbList xd(getEntityXdata(e, kAppAbInfissiTab));
        std::vector<std::string> texts;
        for (resbuf* rb = xd.get(); rb; rb = rb->rbnext)
            if (rb->restype == 1000 && texts.size() < 2) texts.emplace_back(rb->resval.rstring);
        if (texts.size() < 2) continue;
        OpeningScheduleContext ctx;
        ctx.scheduleName = texts[0];
        ctx.floorLevel = level;
        ctx.head[0] = o[0];
        ctx.head[1] = o[1];
        if (!scheduling->readScheduleDefinitionFile(ctx)) continue;
        scheduling->setScheduleRowVariables(ctx);
        scheduling->eraseScheduleRows(ctx);
        for (const ScheduledOpening& op : openings)
            if (equalsNoCase(op.kind, texts[1])) {
                const ads_name oe = {op.name[0], op.name[1]};
                scheduling->insertScheduleRow(ctx, oe);
            }
        scheduling->finishSchedule(ctx);
    }
}

void rebuildWallStrata()
{
    WallStrataService* strata = findService<WallStrataService>();
    if (!strata) {
        gcutPrintf("\nDisegno delle stratigrafie dei muri non disponibile.");
        return;
    }
    double kept = 0.0;
    getSetupReal(kSetupSQPAV, kept);
    std::vector<double> levels;
    if (EDFX_PIANI* p = openPianiObject(true)) {
        for (const AA_PIANO& s : p->storeys()) levels.push_back(s.level);
        p->close();
    }
    // The storeys' 3-D wall faces stay at every print scale: they are the 3-D model's, not the
    // strata drawing's.
    strata->begin();
    for (double level : levels) {
        setSetupReal(kSetupSQPAV, level);
        strata->drawStoreyStrata(level);
    }
    strata->end();
    setSetupReal(kSetupSQPAV, kept);
}

OdDbDimension* openDimensionObject(const OdDbObjectId& id, OdDb::OpenMode mode, OdResult* result)
{
    OdResult r = eNullObjectId;
    OdDbDimension* dim = nullptr;
    if (!id.isNull()) {
        OdDbObject* obj = nullptr;
        r = id.openObject(obj, mode);
        if (r == eOk) {
            dim = OdDbDimension::cast(obj);
            if (!dim) {
                obj->close();
                r = eNotThatKindOfClass;
            }
        }
    }
    if (result) *result = r;
    return dim;
}

void rescaleDimensions()
{
    ads_name ss;
    if (!selectAllOfType("DIMENSION", false, ss)) return;
    const double factor = getPrintScaleFactor(9);
    gcdbRegApp("ACAD");
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        OdRbList app(odutBuildList(RTSTR, "ACAD", RTNONE));
        OdRbList list(gcdbEntGetX(e, app.get()));
        std::string style;
        for (resbuf* rb = list.get(); rb; rb = rb->rbnext)
            if (rb->restype == 3 && rb->resval.rstring) style = rb->resval.rstring;
        if (!startsWithNoCase(style, "EDFX")) return;
        OdDbObjectId id;
        if (gcdbGetObjectId(id, e) != eOk) return;
        OdDbDimension* dim = openDimensionObject(id, OdDb::kForRead);
        if (!dim) return;
        dim->close();
        // The overall scale as the dimension's own style override (DSTYLE in its ACAD xdata).
        resbuf* xd = list.get();
        while (xd && xd->restype != -3) xd = xd->rbnext;
        resbuf* scaleItem = nullptr;
        resbuf* close = nullptr;
        if (xd) {
            bool inStyle = false;
            for (resbuf* rb = xd->rbnext; rb; rb = rb->rbnext) {
                if (rb->restype == 1000 && rb->resval.rstring && std::string(rb->resval.rstring) == "DSTYLE") inStyle = true;
                if (!inStyle) continue;
                if (rb->restype == 1070 && rb->resval.rint == kDimScaleCode && rb->rbnext && rb->rbnext->restype == 1040)
                    scaleItem = rb->rbnext;
                if (rb->restype == 1002 && rb->resval.rstring && std::string(rb->resval.rstring) == "}") {
                    close = rb;
                    break;
                }
            }
        }
        if (scaleItem) {
            scaleItem->resval.rreal = factor;
        } else if (close) {
            // Put the pair before the closing brace: find the item before it.
            resbuf* b = xd;
            while (b->rbnext != close) b = b->rbnext;
            resbuf* pair = odutBuildList(1070, static_cast<int16_t>(kDimScaleCode), 1040, factor, RTNONE);
            lastOf(pair)->rbnext = close;
            b->rbnext = pair;
        } else {
            resbuf* section = odutBuildList(1000, "DSTYLE", 1002, "{", 1070, static_cast<int16_t>(kDimScaleCode),
                                            1040, factor, 1002, "}", RTNONE);
            if (!xd) {
                resbuf* head = odutBuildList(-3, 1001, "ACAD", RTNONE);
                lastOf(head)->rbnext = section;
                lastOf(list.get())->rbnext = head;
            } else {
                lastOf(xd)->rbnext = section;
            }
        }
        gcdbEntMod(list.get());
    });
}

void rebuildInternalDimensionSymbols()
{
    const auto symbols = entitiesWithApp(kAppQuoteInt);
    if (symbols.empty()) return;
    InternalDimensionService* dimensions = findService<InternalDimensionService>();
    if (!dimensions) {
        gcutPrintf("\nSimboli delle quote interne non rigenerabili: servizio non disponibile, simboli lasciati come sono.");
        return;
    }
    std::vector<std::string> replaced; // the blocks of the symbols made again
    for (const auto& o : symbols) {
        const ads_name e = {o[0], o[1]};
        OdRbList xd(getEntityXdata(e, kAppQuoteInt));
        resbuf* rb = xd.get();
        while (rb && rb->restype != 1011) rb = rb->rbnext;
        if (!rb) continue;
        const OdGePoint3d pt(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
        double a = 0, b = 0, d = 0;
        int16_t c = 0, last = -1;
        std::string name;
        int step = 0;
        for (rb = rb->rbnext; rb && step < 6; rb = rb->rbnext, ++step) {
            switch (step) {
            case 0: a = rb->resval.rreal; break;
            case 1: b = rb->resval.rreal; break;
            case 2: c = rb->resval.rint; break;
            case 3: name = rb->resval.rstring ? rb->resval.rstring : ""; break;
            case 4: d = rb->resval.rreal; break;
            case 5: last = rb->resval.rint; break;
            }
        }
        // The old symbol goes only once the new one stands: one that cannot be made again stays.
        if (!dimensions->insertDimensionObject(pt, a, b, c, name, d, last)) continue;
        replaced.push_back(insertBlockName(e));
        gcdbEntDel(e);
    }
    purgeUnreferencedAnonymousBlocks(replaced);
}

void regenerateHatchesOfKind(int kind)
{
    int factorIndex = 0;
    if (kind == 1) factorIndex = 8;
    else if (kind == 2) factorIndex = 7;
    else if (kind == 3) factorIndex = 6;
    else return;
    const double factor = getPrintScaleFactor(factorIndex);
    std::vector<std::string> replaced; // the blocks of the wall-face hatches made again
    for (const auto& o : entitiesWithApp(kAppTratteggi)) {
        const ads_name e = {o[0], o[1]};
        int16_t mode = 0;
        double scale = 0, angle = 0, shift = 0;
        std::string pattern, layer;
        double p1[3], p2[3], p3[3];
        PolygonNode* rings = readHatchXdata(e, mode, scale, angle, pattern, p1, p2, p3, layer, shift);
        if (!rings) continue;
        if (mode == kind) {
            if (kind == kHatchWallFace) replaced.push_back(insertBlockName(e));
            gcdbEntDel(e);
            if (kind == 3) {
                generatePatternHatchAnonymousBlock(rings, layer, angle, factor, pattern, shift != 0.0 ? &shift : nullptr);
            } else {
                generatePatternHatch(rings, layer, angle, factor, 0.0, pattern, kind, 0.0);
            }
        }
        freePolygonList(rings);
    }
    purgeUnreferencedAnonymousBlocks(replaced);
}

void runPrintScaleUpdates(unsigned m)
{
    if ((m & 0x201) == 1) {
        regenerateParametricObjectsByApp(kAppTag3dDistr, nullptr);
        rebuildInternalDimensionSymbols();
    }
    if ((m & 0x202) == 2) regenerateParametricObjectsByApp(kAppTag3dDistr, "PORTE");
    if ((m & 0x204) == 4) regenerateParametricObjectsByApp(kAppTag3dDistr, "FINESTRE");
    if (m & kFsUpdRooms) rebuildRoomAnnotations();
    if (m & kFsUpdSymbols) rescaleSymbols();
    if (m & kFsUpdWallHatches) regenerateHatchesOfKind(3);
    if (m & kFsUpdSlabHatches) regenerateHatchesOfKind(2);
    if (m & kFsUpdRoofHatches) regenerateHatchesOfKind(1);
    if (m & kFsUpdDimensions) rescaleDimensions();
    if (m & kFsUpdWalls) rebuildWallStrata();
    if (m & kFsUpdObjects) regenerateParametricObjectsByApp("EDFX5$_$PARAMETRI-", nullptr);
}

void cmdFSCALA()
{
    if (sysVarInt("TILEMODE") == 0 && sysVarInt("CVPORT") == 1) {
        gcutPrintf("\nNon è possibile utilizzare questo comando nello spazio carta");
        return;
    }
    unsigned mask = 0;
    {
        CResourceScope scope(printScaleResourceModule());
        CDlgFScala dlg;
        if (dlg.DoModal() != IDOK) return;
        mask = dlg.updateMask();
    }
    runPrintScaleUpdates(mask);
}
