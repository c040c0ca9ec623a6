// The room label: the INSERT of the block the label's definition generates, with its
// attributes and the xdata EDFX5$_$ETICHETTEVANI- (label type, the values of variables 60 to
// 84, leader, ceiling kind, the point inside the room and the insertion point), and
// EDFX5$_$POLILINE- when the room has a contour polyline. A label is never edited: it is read
// back and written again.
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbLines.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/expr.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_regen.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "rooms/label_dialog.h"
#include "rooms/room_calc.h"
#include "rooms/room_tables.h"

namespace {

enum : int {
    kItemRatio = 13,         // SRAPPORTO_UM
    kItemDecimals = 16,      // CIFRE_COMPUTO
    kItemTitleStyle = 113,   // STILETESTOUA1
    kItemValueStyle = 114,   // STILETESTOUA2
    kItemEngineLayer = 129,  // EDFXLAYERQP
    kItemSpSi = 242,         // SET_COMP_SP_SI
};

// The xdata hold the 25 values from 60 to 84 in sequence with no number beside them, then the
// leader as item 85. Writer and reader both count positions, so a value left out or added in the
// middle would shift the rest: 67 is the eighth item.
constexpr int kFirstValue = 60, kLastValue = 84, kLeaderItem = 85;
constexpr const char* kLabelPrompt = "\nPunto di inserimento dell'etichetta o Invio per lo stesso punto:";

bool isTextVariable(int n)
{
    // Decides what a variable without a field becomes, an empty string or 0. The type set with it
    // later picks the xdata code, 1000 for text and 1040 for numbers.
    return n == 75 || n == 76 || n == 77 || n == 79 || n == 82 || n == 83 || n == 84;
}

void setReal(ParObjContext& c, int n, double v) { setVariable(n, kVarReserved, 0, 'R', {}, v, {}, 0, 0, c.variables); }
void setText(ParObjContext& c, int n, const std::string& t)
{
    setVariable(n, kVarReserved, 0, 'S', {}, 0.0, t, 0, 0, c.variables);
}

double numberOf(const std::string& text)
{
    double v = 0.0;
    std::size_t i = 0;
    return scanCReal(text, i, v) ? v : 0.0;
}

std::string realText(double v)
{
    char buf[64] = {};
    if (gcdbRToS(v, -1, -1, buf, sizeof buf) != RTNORM) return formatCFixed(v);
    return buf;
}

std::string layerOf(const resbuf* list)
{
    const resbuf* l = findResbufByCode(const_cast<resbuf*>(list), 8);
    return l && l->resval.rstring ? l->resval.rstring : std::string();
}

// The label's block gets the leader: a line from the point inside the room to its origin, in
// the block's own coordinates.
void appendLeader(const std::string& block, const std::string& layer, const OdGePoint3d& from,
                  const OdGePoint3d& insertion, double rotation)
{
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return;
    OdDbObjectPointer<OdDbBlockTable> table(db->getBlockTableId(), OdDb::kForRead);
    OdDbObjectId id;
    if (!table.object() || table->getAt(block, id) != eOk) return;
    table.close();
    // Undoes the insertion: the offset from the insertion point is turned back by the label's
    // rotation. For an inside point (10, 5), an insertion (10, 0) and 90 degrees the offset (0, 5)
    // becomes (5, 0), which the rotated INSERT shows at (10, 5) again.
    const double dx = from.x - insertion.x, dy = from.y - insertion.y;
    const double cs = std::cos(-rotation), sn = std::sin(-rotation);
    const OdGePoint3d start(dx * cs - dy * sn, dx * sn + dy * cs, 0.0);
    OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
    line->setDatabaseDefaults(db);
    line->setStartPoint(start);
    line->setEndPoint(OdGePoint3d(0.0, 0.0, 0.0));
    line->setLayer(layer, db);
    OdDbObjectPointer<OdDbBlockTableRecord> rec(id, OdDb::kForWrite);
    OdDbObjectId made;
    // Once appended the line belongs to the database and has to be closed; a failed one goes with
    // its smart pointer.
    if (rec.object() && rec->appendOdDbEntity(made, line.get()) == eOk) line->close();
}

} // namespace

// ---- the INSERT with its attributes ----------------------------------------------------------

int writeGeneratedInsert(const ParObjContext& c, const std::string& layer, resbuf* xdata)
{
    // Takes ownership of the xdata at once, so they are freed on every way out.
    OdRbList owned(xdata);
    const bool attributes = !c.attributeRecords.empty();
    OdRbList insert(odutBuildList(RTDXF0, "INSERT", 2, c.blockName.c_str(), 8, layer.c_str(), 10, c.insertionPoint,
                                  50, c.rotation, 41, c.scale[0], 42, c.scale[1], 43, c.scale[2], 66,
                                  attributes ? 1 : 0, RTNONE));
    if (owned) {
        insert.append(odutBuildList(-3, RTNONE));
        insert.append(owned.release());
    }
    if (gcdbEntMake(insert.get()) != RTNORM) {
        // Drops the unfinished INSERT the host may still be holding, so later entities do not
        // attach to it.
        gcdbEntMake(nullptr);
        return 0;
    }
    if (!attributes) return 1;
    const double cs = std::cos(c.rotation), sn = std::sin(c.rotation);
    for (const DisAttributeRecord& a : c.attributeRecords) {
        if (a.flags & 2) continue; // constant: the block shows it
        // Block coordinates turned by the rotation and moved to the insertion point: at 90
        // degrees, with the insertion at (100, 50), the point (10, 0) lands at (100, 60).
        const double p[3] = {c.insertionPoint[0] + cs * a.point[0] - sn * a.point[1],
                             c.insertionPoint[1] + sn * a.point[0] + cs * a.point[1], c.insertionPoint[2] + a.point[2]};
        // The justification packs two groups in one number: 203 gives 3 for group 72 and 2 for
        // group 74.
        OdRbList attrib(odutBuildList(
            RTDXF0, "ATTRIB", 2, a.tag.c_str(), 1, a.value.c_str(), 8, a.layer.c_str(), 40, a.height, 10, p, 11, p, 50,
            c.rotation + a.rotation, 41, getTextStyleWidthFactor(a.style), 51, getTextStyleObliqueAngle(a.style), 7,
            a.style.c_str(), 70, a.flags, 72, a.justification % 100, 74, a.justification / 100, RTNONE));
        if (gcdbEntMake(attrib.get()) != RTNORM) {
            gcdbEntMake(nullptr);
            return 0;
        }
    }
    // Completes the INSERT; without it the host would not add a label with attributes to the
    // drawing.
    OdRbList seqend(odutBuildList(RTDXF0, "SEQEND", RTNONE));
    if (gcdbEntMake(seqend.get()) != RTNORM) {
        gcdbEntMake(nullptr);
        return 0;
    }
    return 1;
}

// ---- variables --------------------------------------------------------------------------------

void CCALCVANI::fillLabelVariables(ParObjContext& c) const
{
    int decimalsItem = 2;
    getSetupShort(kItemDecimals, decimalsItem);
    double ratio = 0.0, spSi = 0.0;
    getSetupReal(kItemRatio, ratio);
    getSetupReal(kItemSpSi, spSi);
    std::string titleStyle, valueStyle;
    getSetupString(kItemTitleStyle, titleStyle);
    getSetupString(kItemValueStyle, valueStyle);

    setReal(c, 55, tablePoint.x);
    setReal(c, 56, tablePoint.y);
    setReal(c, 40, tableNumber);
    setReal(c, 19, leaderLine);
    setReal(c, 45, decimalsItem);
    const bool anyImposed = areaImposed || lightingImposed || ventilationImposed;
    setReal(c, 46, highlightImposed && anyImposed ? 1.0 : 0.0);
    setReal(c, 47, ratio);
    setReal(c, 48, getPrintScaleFactor(4));
    setText(c, 49, titleStyle);
    setText(c, 50, valueStyle);
    setReal(c, 51, spSi);
    // Fields the label defines supply the values; a text without a field becomes empty and a
    // number 0, except the room height, which falls back on the storey's height at this level.
    for (int n = kVarRoomHeight; n <= kLastValue; ++n) {
        const CDefEti* f = fields.findField(n);
        if (isTextVariable(n))
            setText(c, n, f ? f->value : std::string());
        else
            setReal(c, n, f ? numberOf(f->value) : (n == kVarRoomHeight ? getStoreyHeightAtLevel(floorLevel) : 0.0));
    }
    setText(c, kVarTableName, tableName);
    setReal(c, 60, netArea);
    setReal(c, 61, lightingSurface);
    setReal(c, 62, openingArea);
    setReal(c, 63, perimeter);
    setReal(c, 64, otherArea);
    setReal(c, 65, ventilatingSurface);
    // One bit for each imposed surface: 1 area, 2 lighting, 4 ventilation. Area and ventilation
    // together store 5, which readLabelBack takes apart.
    setReal(c, 66, (areaImposed ? 1 : 0) + 2 * (lightingImposed ? 1 : 0) + 4 * (ventilationImposed ? 1 : 0));
    setReal(c, 67, wallPerimeter);
    setReal(c, 69, plasterSurface);
    // The height is looked up in the context because the loop above may have taken it from a field
    // or from the storey. Areas of 20 and 2 with a height of 3 give a volume of 66.
    const ParObjVariable* height = c.variables.find(kVarRoomHeight);
    setReal(c, 68, (otherArea + netArea) * (height ? height->value : 0.0));
}

// ---- writing ----------------------------------------------------------------------------------

int CCALCVANI::insertRoomLabel(bool askInsertionPoint, bool withRow)
{
    // A label that was read back keeps its own layer; the base layer serves when none is set, and
    // the insertion stops if it cannot be provided.
    if (labelLayer.empty()) {
        labelLayer = kLabelLayerBase;
        AAR_LAYERC defs;
        readSupportLayerDefs(defs);
        if (!ensureLayerExists(labelLayer, defs, true, floorLevel, false, nullptr)) return 0;
    }
    if (engine) freeParObjContext(engine);
    engine = createParObjContext(labelDefinition);
    ParObjContext& c = *engine;
    c.baseElevation = floorLevel;
    c.askParametersAtPlacement = 1; // the label's parameters are the room's: nothing to ask
    c.mode = 4;
    fillSystemVariables(c);
    fillLabelVariables(c);
    // An empty prompt goes with a position given beforehand: the stored point and rotation are
    // used, as regenerateRoomLabel needs to keep a label where it was.
    if (askInsertionPoint) {
        c.pointPrompt = kLabelPrompt;
    } else {
        c.pointPrompt.clear();
        c.insertionPoint[0] = labelPoint.x;
        c.insertionPoint[1] = labelPoint.y;
        c.insertionPoint[2] = floorLevel;
        c.rotation = labelRotation;
    }
    c.pointJigFlag = 1;
    c.pointJigBasePoint[0] = roomPoint.x;
    c.pointJigBasePoint[1] = roomPoint.y;
    c.pointJigBasePoint[2] = floorLevel;
    insertParObj(c, nullptr, nullptr, true);
    int written = 0;
    if (!c.blockName.empty()) {
        c.insertionPoint[2] = floorLevel;
        roomPoint.z = floorLevel;
        written = writeRoomLabel();
    }
    // writeRoomLabel reads the context, so it is freed only after that call. The table row follows
    // a written label, and its outcome does not change the result.
    freeParObjContext(engine);
    if (written && withRow && !tableHeadDefinition.empty() && !tableRowDefinition.empty()) insertRoomTableRow(*this);
    return written;
}

int CCALCVANI::writeRoomLabel()
{
    if (!engine || engine->blockName.empty()) return 0;
    ParObjContext& c = *engine;
    gcdbRegApp(kAppRoomLabel);
    gcdbRegApp(kAppRoomPolyline);

    OdRbList xdata(odutBuildList(1001, kAppRoomLabel, 1000, labelType.c_str(), RTNONE));
    for (int n = kFirstValue; n <= kLastValue; ++n) {
        const ParObjVariable* v = c.variables.find(n);
        // A gap would shift the positions that follow, so a missing variable stops the label
        // before the INSERT is made.
        if (!v) {
            gcutPrintf("\nErrore interno sui valori da 60 a 79");
            return 0;
        }
        xdata.append(v->type == 'S' ? odutBuildList(1000, v->text.c_str(), RTNONE)
                                    : odutBuildList(1040, v->value, RTNONE));
    }
    const double inside[3] = {roomPoint.x, roomPoint.y, roomPoint.z};
    // The reader depends on this order: leader, ceiling kind, the point inside the room, then the
    // insertion point. The leader is cast because code 1040 takes a double from the variable
    // argument list, where an int would be misread.
    xdata.append(odutBuildList(1040, static_cast<double>(leaderLine), 1070, flatCeiling ? 1 : 0, 1011, inside, 1011,
                               c.insertionPoint, RTNONE));
    if (!contourHandle.empty())
        xdata.append(odutBuildList(1001, kAppRoomPolyline, 1070, fromPolyline ? 1 : 0, 1005, contourHandle.c_str(),
                                   RTNONE));

    // The leader belongs to the block, so it is added before the INSERT is made. Its layer comes
    // from variable 20; with an empty or invalid name the label is written without the line.
    if (leaderLine) {
        const ParObjVariable* v = c.variables.find(20);
        std::string layer = v ? v->text : std::string();
        if (!layer.empty() && gcdbSNValid(layer.c_str(), 0) == RTNORM) {
            AAR_LAYERC defs;
            readSupportLayerDefs(defs);
            if (ensureLayerExists(layer, defs, true, floorLevel, false, nullptr))
                appendLeader(c.blockName, layer, roomPoint,
                             OdGePoint3d(c.insertionPoint[0], c.insertionPoint[1], c.insertionPoint[2]), c.rotation);
        }
    }
    int layerFromEngine = 0;
    getSetupShort(kItemEngineLayer, layerFromEngine);
    // The layer held by the context wins only when the setup asks for it and a name is there.
    const std::string layer = layerFromEngine && !c.insertLayer.empty() ? c.insertLayer : labelLayer;
    // Multiplies the context's own scale, so this method must run once for a context; a second run
    // would apply labelScale twice.
    for (int k = 0; k < 3; ++k) c.scale[k] *= labelScale[k];
    if (!writeGeneratedInsert(c, layer, xdata.release())) return 0;
    ads_name last;
    if (gcdbEntLast(last) == RTNORM) {
        labelEntity[0] = last[0];
        labelEntity[1] = last[1];
    }
    // Updated after the INSERT exists, so a failed write leaves the stored placement as it was.
    labelPoint = OdGePoint3d(c.insertionPoint[0], c.insertionPoint[1], c.insertionPoint[2]);
    labelRotation = c.rotation;
    return 1;
}

// ---- reading back -----------------------------------------------------------------------------

bool CCALCVANI::readLabelBack(const ads_name label, bool measuredValues)
{
    OdRbList all(getEntityXdata(label, "*"));
    const resbuf* app = findXdataApp(all.get(), kAppRoomLabel);
    if (!app || !app->rbnext || app->rbnext->restype != 1000) return false;
    labelType = mapOldLabelAttributeTag(app->rbnext->resval.rstring ? app->rbnext->resval.rstring : "");

    bool leaderRead = false;
    flatCeiling = true;
    int n = kFirstValue;
    const resbuf* r = app->rbnext->rbnext;
    labelItemsRead = 0;
    storedHeight = 0.0;
    // The position gives the variable number. The walk ends at a point, at the next application or
    // after the leader, so a label with fewer items leaves the later fields as they were.
    for (; r && r->restype != 1001 && r->restype != 1011 && n <= kLeaderItem; r = r->rbnext, ++n) {
        ++labelItemsRead;
        const bool text = r->restype == 1000;
        const double value = r->restype == 1040 ? r->resval.rreal : r->restype == 1070 ? r->resval.rint : 0.0;
        const std::string str = text && r->resval.rstring ? r->resval.rstring : std::string();
        if (n == kLeaderItem) {
            leaderLine = value != 0.0 ? 1 : 0;
            leaderRead = true;
            continue;
        }
        std::string shown = str;
        // These three are shown as whole numbers, so 3.0 becomes 3; other numbers follow the
        // drawing's unit format.
        if (!text)
            shown = (n == kVarRoomNumber || n == kVarAreaSwitch || n == kVarHeated)
                        ? std::to_string(static_cast<int>(std::lround(value)))
                        : realText(value);
        if (CDefEti* f = fields.findField(n)) f->value = shown;
        if (n == kVarRoomUse) roomUse = str;
        if (n == kVarTableName) tableName = str;
        if (n == kVarRoomHeight) storedHeight = text ? numberOf(str) : value;
        if (n == kVarRoomNumber) roomNumber = static_cast<int>(std::lround(value));
        if (n == extraTextVariable) extraText = text ? str : shown;
        if (n == extraNumberVariable) extraNumber = text ? numberOf(str) : value;
        if (n == kVarAreaSwitch) areaToNetArea = value == 0.0;
        // Takes the bits apart from the highest down: 5 gives ventilation, the 1 that remains
        // gives area, and lighting stays off.
        if (n == 66) {
            int flags = static_cast<int>(std::lround(value));
            ventilationImposed = flags >= 4;
            if (ventilationImposed) flags -= 4;
            lightingImposed = flags >= 2;
            if (lightingImposed) flags -= 2;
            areaImposed = flags > 0;
        }
        // Without measuredValues the surfaces already in the object are kept, and the rest of the
        // label is still taken over.
        if (measuredValues) {
            switch (n) {
            case 60: netArea = value; break;
            case 61: lightingSurface = value; break;
            case 62: openingArea = value; break;
            case 63: perimeter = value; break;
            case 64: otherArea = value; break;
            case 65: ventilatingSurface = value; break;
            case 67: wallPerimeter = value; break;
            case 69: plasterSurface = value; break;
            default: break;
            }
        }
        // Stored first and sorted out after the loop, because the flags that say whether they
        // count come in 66, later than 60, 61 and 65.
        if (n == 60) imposedArea = value;
        if (n == 61) imposedLighting = value;
        if (n == 65) imposedVentilation = value;
    }
    // An older label ends its values with the leader: a flat ceiling then.
    if (leaderRead && r && r->restype == 1070) {
        flatCeiling = r->resval.rint > 0;
        r = r->rbnext;
    }
    if (!areaImposed) imposedArea = 0.0;
    if (!lightingImposed) imposedLighting = 0.0;
    if (!ventilationImposed) imposedVentilation = 0.0;
    int points = 0;
    for (; r && r->restype != 1001; r = r->rbnext)
        if (r->restype == 1011) {
            // The first point is the one inside the room, the second the insertion point, as
            // writeRoomLabel stores them.
            const OdGePoint3d p(r->resval.rpoint[0], r->resval.rpoint[1], r->resval.rpoint[2]);
            (points++ == 0 ? roomPoint : labelPoint) = p;
            if (points == 2) break;
        }
    labelLayer = layerOf(all.get());
    if (const resbuf* a = findResbufByCode(all.get(), 50)) labelRotation = a->resval.rreal;
    for (int k = 0; k < 3; ++k)
        if (const resbuf* s = findResbufByCode(all.get(), 41 + k)) labelScale[k] = s->resval.rreal;

    // Reset first, so a label without a contour does not keep that of one read before.
    fromPolyline = false;
    contourHandle.clear();
    if (const resbuf* p = findXdataApp(all.get(), kAppRoomPolyline)) {
        for (const resbuf* q = p->rbnext; q && q->restype != 1001; q = q->rbnext) {
            if (q->restype == 1070) fromPolyline = q->resval.rint != 0;
            if (q->restype == 1005 && q->resval.rstring) contourHandle = q->resval.rstring;
        }
    }
    return true;
}

// ---- regeneration -----------------------------------------------------------------------------

void CCALCVANI::regenerateRoomLabel(const ads_name label, const std::string* newTableName,
                                    const std::string* oldTableName, int newRoomNumber, int rowNumber, bool highlight)
{
    {
        // The type has to be known before the type file and field definitions are read, and those
        // come before readLabelBack, which fills in fields that already exist.
        OdRbList data(getEntityXdata(label, kAppRoomLabel));
        const resbuf* app = findXdataApp(data.get(), kAppRoomLabel);
        if (!app || !app->rbnext || app->rbnext->restype != 1000) return;
        labelType = mapOldLabelAttributeTag(app->rbnext->resval.rstring ? app->rbnext->resval.rstring : "");
    }
    if (!readLabelTypeFile() || !readLabelFieldDefinitions()) return;
    if (!readLabelBack(label, true)) return;
    // The table row still bears the old number: a label 4 renumbered to 7 with a negative
    // rowNumber looks for row 4 and writes 7.
    const int storedNumber = roomNumber;
    if (newRoomNumber >= 0) {
        roomNumber = newRoomNumber;
        if (CDefEti* f = fields.findField(kVarRoomNumber)) f->value = std::to_string(newRoomNumber);
    }
    const std::string ownTable = tableName;
    if (newTableName) {
        // A rename touches labels of the old table alone; without an old name it matches labels
        // that have no table name.
        if (!equalsNoCase(tableName, oldTableName ? *oldTableName : std::string())) return;
        tableName = *newTableName;
        if (CDefEti* f = fields.findField(kVarTableName)) f->value = tableName;
    }
    highlightImposed = highlight;

    ads_name row{0, 0};
    const std::string rowTable = oldTableName ? *oldTableName : ownTable;
    const int rowNumberUsed = rowNumber >= 0 ? rowNumber : storedNumber;
    const bool rowErased = findAndEraseTableRow(*this, row, &rowTable, rowNumberUsed) != 0;
    // The label type defines a table head but no table is found: an erased row is put back and the
    // label stays untouched.
    if (!tableHeadDefinition.empty() && !findRoomTable(*this)) {
        if (rowErased) restoreTableRow(*this, row, rowTable, rowNumberUsed);
        return;
    }
    const std::string oldBlock = insertBlockName(label);
    // gcdbEntDel toggles between deleted and present, which is why the same call below can undo
    // this one.
    gcdbEntDel(label);
    if (!insertRoomLabel(false)) {
        gcdbEntDel(label); // the old label comes back
        if (rowErased) restoreTableRow(*this, row, rowTable, rowNumberUsed);
        return;
    }
    // Collected after success only, since a revived label still uses its block.
    if (!oldBlock.empty()) replacedBlocks.push_back(oldBlock);
}

// ---- the dialog -------------------------------------------------------------------------------

bool CCALCVANI::editLabelFields()
{
    CDlgEtichetta dlg;
    // The dialog works on copies, so cancelling leaves the fields and imposed values alone.
    dlg.fields = fields;
    dlg.imposedArea = imposedArea;
    dlg.imposedLighting = imposedLighting;
    dlg.imposedVentilation = imposedVentilation;
    dlg.areaImposed = areaImposed ? 1 : 0;
    dlg.lightingImposed = lightingImposed ? 1 : 0;
    dlg.ventilationImposed = ventilationImposed ? 1 : 0;
    dlg.flatCeiling = flatCeiling ? 1 : 0;
    dlg.leaderLine = leaderLine ? 1 : 0;
    const bool ok = runLabelDialog(dlg);
    if (ok) {
        fields = dlg.fields;
        imposedArea = dlg.imposedArea;
        imposedLighting = dlg.imposedLighting;
        imposedVentilation = dlg.imposedVentilation;
        areaImposed = dlg.areaImposed > 0;
        lightingImposed = dlg.lightingImposed > 0;
        ventilationImposed = dlg.ventilationImposed > 0;
    }
    // Taken over on cancel too, unlike the values above.
    leaderLine = dlg.leaderLine ? 1 : 0;
    return ok;
}
