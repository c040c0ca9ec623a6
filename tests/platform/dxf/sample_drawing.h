// A drawing with every entity kind the database has, tables, an anonymous block with
// attribute definitions, xdata of several applications, a custom object and a proxy;
// and a summary of a database for comparing two of them.
#pragma once
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxfTextFiler.h"

namespace sample {

// A settings object laid out as the module's are: marker, 170 count, then 140 and 300 groups.
class TestSettings : public OdDbObject {
public:
    // Holds the one class description of this type. It is null until desc() first runs, so code
    // that needs the description goes through desc() and not through here.
    static OdRxClass*& cls()
    {
        static OdRxClass* c = nullptr;
        return c;
    }
    static OdRxClass* desc()
    {
        // The class is described on the first call and the same pointer is returned from then on.
        // The pointer being null is the only sign that this has not happened yet.
        if (!cls())
            cls() = newOdRxClass("EDFX_TESTSET", OdDbObject::desc(), &TestSettings::make, 0, 0, 0, "EDFX_TESTSET",
                                 "EDFX20");
        return cls();
    }
    OdRxClass* isA() const override { return desc(); }
    OdRxObject* queryX(const OdRxClass* c) const override { return odrxQueryXImpl(this, desc(), c); }
    static OdRxObjectPtr make() { return OdRxObjectPtr(new TestSettings()); }

    // Written as a 170 count followed by one 140 group for each value. The count is a 16-bit
    // group, so the list must hold no more than 32767 values.
    std::vector<double> values;
    std::string label;

    // Reads in the same order as dxfOutFields writes: the base class's groups, the subclass
    // marker, 170, the 140s, then 300. A group that is not the expected one is pushed back, so
    // that whoever reads next still finds it.
    OdResult dxfInFields(OdDbDxfFiler* f) override
    {
        OdResult r = OdDbObject::dxfInFields(f);
        if (r != eOk) return r;
        if (!f->atSubclassData("EDFX_TESTSET")) return f->filerStatus();
        if (f->nextItem() != 170) {
            f->pushBackItem();
            return f->filerStatus();
        }
        int n = f->rdInt16();
        values.clear();
        // The count is an upper limit, not a promise. With a count of 3 but only two 140 groups
        // before the 300, the third turn reads the 300, pushes it back and leaves the loop, and
        // the label test below then reads that same 300. A count of zero or less reads no values.
        for (int i = 0; i < n; ++i) {
            if (f->nextItem() != 140) {
                f->pushBackItem();
                break;
            }
            values.push_back(f->rdDouble());
        }
        // The label is optional: without a 300 group it keeps the value it had before the read,
        // unlike values, which is cleared once a count is found.
        if (f->nextItem() == 300)
            label = f->rdString();
        else
            f->pushBackItem();
        return f->filerStatus();
    }
    void dxfOutFields(OdDbDxfFiler* f) const override
    {
        OdDbObject::dxfOutFields(f);
        // The marker must come after the base class's groups and before the 170, because
        // dxfInFields looks for it before it reads any group of its own.
        f->wrSubclassMarker("EDFX_TESTSET");
        f->wrInt16(170, static_cast<int16_t>(values.size()));
        for (double v : values) f->wrDouble(140, v);
        f->wrString(300, label);
    }
};

// Appends e to the block whose id is given and closes both. The caller must not close e again; to
// change the entity later it reopens it through the returned id, as the polyline and block
// reference code below does.
inline OdDbObjectId add(OdDbDatabase*, const OdDbObjectId& btrId, OdDbEntity* e)
{
    OdDbBlockTableRecord* btr = nullptr;
    odOpenObject(btr, btrId, OdDb::kForWrite);
    OdDbObjectId id;
    btr->appendOdDbEntity(id, e);
    e->close();
    btr->close();
    return id;
}

// Takes over the list rb: it is released at the end, so the caller must not use or free it
// afterwards. The object must not be open at the call, since it is opened for write here.
inline void setXData(OdDbDatabase* db, const OdDbObjectId& id, resbuf* rb)
{
    // Every application named by a 1001 group is registered before the data is attached. A list
    // may name several: the one given to the sample line registers EDFX and then ALTRA.
    for (resbuf* p = rb; p; p = p->rbnext)
        if (p->restype == 1001) db->registerApp(p->resval.rstring);
    OdDbObject* o = nullptr;
    odOpenObject(o, id, OdDb::kForWrite);
    o->setXData(rb);
    o->close();
    odutRelRb(rb);
}

inline OdDbObjectId addLayer(OdDbDatabase* db, const char* name, int16_t color)
{
    OdDbObjectId id = db->getOrCreateLayer(name);
    OdDbLayerTableRecord* l = nullptr;
    odOpenObject(l, id, OdDb::kForWrite);
    l->setColorIndex(color);
    l->close();
    return id;
}

// Creates an empty block and hands its id back both as the result and, when btrOut is not null,
// through btrOut. The name must not be empty in meaning: its first character decides the flag
// below.
inline OdDbObjectId addBlock(OdDbDatabase* db, const std::string& name, OdDbObjectId* btrOut)
{
    OdDbBlockTable* t = nullptr;
    odOpenObject(t, db->getBlockTableId(), OdDb::kForWrite);
    OdDbBlockTableRecordPtr btr = OdDbBlockTableRecord::createObject();
    btr->setName(name);
    // Bit 1 of the block's group 70 marks an anonymous block, whose name begins with an asterisk.
    // "*U1" gets it, and summary prints this bit among the flags.
    if (name[0] == '*') btr->m_flags70 = 1;
    OdDbObjectId id;
    t->add(btr.get(), &id);
    btr->close();
    t->close();
    if (btrOut) *btrOut = id;
    return id;
}

// Every other kind the database has: faces, solids, infinite lines, MTEXT, LEADER, HATCH
// (polyline and edge loops), modeler data, POLYLINEs of the three kinds, DIMENSIONs with
// their anonymous block, a paper-space VIEWPORT and an IMAGE with its definition.
inline void addEveryKind(OdDbDatabase* db)
{
    // Expects the layer MURI to exist already, because the viewport below freezes it; build calls
    // this after it has added its layers.
    OdDbObjectId ms = db->getModelSpaceId();
    auto put = [&](OdDbEntity* e) { return add(db, ms, e); };
    {
        auto m = OdDbMText::createObject();
        // DXF cuts MTEXT contents into pieces of 250 characters, with group 3 for the earlier
        // pieces and group 1 for the last. The 300 x's make the text too long for one piece, and
        // the paragraph code and the accented letter follow in the remainder.
        m->setContents(std::string(300, 'x') + "\\Pfine è");
        put(m.get());
        auto f = OdDbFace::createObject();
        f->setVertexAt(1, {1, 0, 0});
        f->setVertexAt(2, {1, 1, 0});
        f->setVertexAt(3, {0, 1, 0});
        f->makeEdgeInvisibleAt(2);
        put(f.get());
        auto s = OdDbSolid::createObject();
        // The last two corners come in the opposite order to those of the face above, because the
        // outline of a SOLID runs through its points as 0, 1, 3, 2. In plain order around the
        // square it would be drawn as a bow tie.
        s->setPointAt(1, {1, 0, 0});
        s->setPointAt(2, {0, 1, 0});
        s->setPointAt(3, {1, 1, 0});
        put(s.get());
        put(OdDbRay::createObject().get());
        put(OdDbXline::createObject().get());
        auto ld = OdDbLeader::createObject();
        ld->appendVertex({0, 0, 0});
        ld->appendVertex({3, 3, 0});
        ld->setDimensionStyle(db->getDimStyleStandardId());
        put(ld.get());
        auto h = OdDbHatch::createObject();
        h->setPattern(OdDbHatch::kPreDefined, "ANSI31");
        h->appendLoop(OdDbHatch::kExternal, {{0, 0}, {10, 0}, {10, 10}}, {0, 0, 0});
        // A loop made of edges: a line from (20,0) to (22,0) and an arc about (21,0) with radius
        // 1. The arc's end at pi falls on (20,0), where the line begins, and its angle 0 falls on
        // (22,0), where the line ends.
        OdDbHatch::Edge e1, e2;
        e1.type = OdDbHatch::kLine;
        e1.a = {20, 0};
        e1.b = {22, 0};
        e2.type = OdDbHatch::kCirArc;
        e2.a = {21, 0};
        e2.radius = 1;
        e2.end = OdaPI;
        h->appendLoop(OdDbHatch::kDefault, {e1, e2});
        h->appendSeedPoint({1, 1});
        put(h.get());
        auto sh = OdDbHatch::createObject();
        sh->appendLoop(OdDbHatch::kExternal, {{0, 0}, {1, 0}, {1, 1}}, {});
        put(sh.get());
        // The same two lines of modeler text serve the solid, the region and the body. They only
        // have to be carried through unchanged, and groupsOf leaves them out of the comparison
        // after ezdxf has saved the file.
        const std::vector<std::string> acis{"21200 115 2 26", "body $-1 -1 $-1 $2 $-1 $-1 #"};
        auto solid = OdDb3dSolid::createObject();
        solid->setAcisData(acis);
        put(solid.get());
        auto region = OdDbRegion::createObject();
        region->setAcisData(acis);
        put(region.get());
        auto body = OdDbBody::createObject();
        body->setAcisData(acis);
        put(body.get());
    }
    {
        auto pl = OdDb2dPolyline::createObject();
        // put() appends the polyline and closes it, so it is opened again by id before its
        // vertices are appended. Each vertex is closed after its append, and the polyline last.
        OdDbObjectId pid = put(pl.get());
        OdDb2dPolyline* p = nullptr;
        odOpenObject(p, pid, OdDb::kForWrite);
        for (int i = 0; i < 3; ++i) {
            auto v = OdDb2dVertex::createObject();
            v->setPosition(OdGePoint3d(i, i * i, 0));
            OdDbObjectId vid;
            p->appendVertex(vid, v.get());
            v->close();
        }
        p->close();
        auto p3 = OdDb3dPolyline::createObject();
        pid = put(p3.get());
        // The same OdDb2dPolyline pointer opens the 3D polyline and the polyface mesh too. summary
        // relies on the same relation when it casts an entity to OdDb2dPolyline to list its
        // vertices.
        odOpenObject(p, pid, OdDb::kForWrite);
        for (int i = 0; i < 3; ++i) {
            auto v = OdDb3dPolylineVertex::createObject();
            v->setPosition(OdGePoint3d(i, 0, i));
            OdDbObjectId vid;
            p->appendVertex(vid, v.get());
            v->close();
        }
        p->close();
        auto pf = OdDbPolyFaceMesh::createObject();
        pid = put(pf.get());
        odOpenObject(p, pid, OdDb::kForWrite);
        for (auto q : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)}) {
            auto v = OdDbPolyFaceMeshVertex::createObject();
            v->setPosition(q);
            OdDbObjectId vid;
            p->appendVertex(vid, v.get());
            v->close();
        }
        auto fr = OdDbFaceRecord::createObject();
        // Face records count the mesh's vertices from 1, in the order they were appended, so 1, 2
        // and 3 are the three points above and must come before this record. A negative number
        // hides the edge that begins at that vertex: -3 hides the edge from the third point back
        // to the first.
        fr->setVertexAt(0, 1);
        fr->setVertexAt(1, 2);
        fr->setVertexAt(2, -3);
        OdDbObjectId fid;
        p->appendVertex(fid, fr.get());
        fr->close();
        p->close();
    }
    {
        OdDbObjectId dblk;
        // The dimension's picture goes into its own block first, because the dimensions refer to
        // it by id. Both the rotated and the aligned dimension below share this one block.
        addBlock(db, db->nextAnonymousBlockName("*D"), &dblk);
        auto l = OdDbLine::createObject();
        l->setStartPoint(OdGePoint3d(0, 5, 0));
        l->setEndPoint(OdGePoint3d(10, 5, 0));
        add(db, dblk, l.get());
        auto d = OdDbRotatedDimension::createObject();
        d->setDimBlockId(dblk);
        d->setXLine2Point({10, 0, 0});
        d->setDimLinePoint({10, 5, 0});
        d->setTextPosition({5, 6, 0});
        d->setDimensionStyle(db->getDimStyleStandardId());
        put(d.get());
        auto al = OdDbAlignedDimension::createObject();
        al->setDimBlockId(dblk);
        al->setXLine2Point({10, 0, 0});
        al->setDimensionStyle(db->getDimStyleStandardId());
        put(al.get());
    }
    {
        auto vp = OdDbViewport::createObject();
        vp->setCenterPoint({100, 100, 0});
        vp->freezeLayersInViewport({db->getLayerId("MURI")});
        add(db, db->getPaperSpaceId(), vp.get());
    }
    {
        auto def = OdDbRasterImageDef::createObject();
        def->m_file = "pianta.png";
        def->setSize(100, 50);
        OdDbDictionary* dict = nullptr;
        odOpenObject(dict, db->getImageDictionaryId(), OdDb::kForWrite);
        OdDbObjectId defId;
        // The definition goes into the image dictionary before the image is made, since setAt
        // supplies the id that ties the image to it.
        dict->setAt("PIANTA", def.get(), defId);
        def->close();
        dict->close();
        auto img = OdDbRasterImage::createObject();
        img->setImageDefId(defId);
        put(img.get());
    }
}

// The sample drawing.
// everyKind: also the kinds the newer file versions added (3DSOLID, IMAGE, LEADER, HATCH ...).
inline OdDbDatabasePtr build(bool everyKind = true)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbObjectId ms = db->getModelSpaceId();
    OdDbObjectId muri = addLayer(db, "MURI", 1);
    // xdata on a table record, of an application whose APPID record comes after the layers.
    setXData(db, muri, odutBuildList(1001, "STRATI", 1000, "pareti", 1070, 7, 0));
    addLayer(db, "Testi àè", 3);
    {
        OdDbLinetypeTable* t = nullptr;
        odOpenObject(t, db->getLinetypeTableId(), OdDb::kForWrite);
        OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
        lt->setName("TRATTEGGIO");
        lt->setComments("__ __ __");
        // Two dashes: a stroke of 0.5 and, being negative, a gap of 0.25. The pattern length is
        // the sum of their sizes, 0.5 + 0.25 = 0.75, and has to be changed along with them.
        lt->setNumDashes(2);
        lt->setDashLengthAt(0, 0.5);
        lt->setDashLengthAt(1, -0.25);
        lt->setPatternLength(0.75);
        t->add(lt.get());
        lt->close();
        t->close();
    }
    OdDbObjectId line;
    {
        OdDbLinePtr l = OdDbLine::createObject();
        l->setStartPoint(OdGePoint3d(0.1, 0.2, 0));
        // Coordinates that are hard on number writing: 1e5 / 3 has no finite decimal form, and
        // -2.5e-7 needs either an exponent or many zeros. In a summary the first appears as
        // 33333.3333.
        l->setEndPoint(OdGePoint3d(1e5 / 3.0, -2.5e-7, 1));
        l->setLayer(db->getLayerId("MURI"));
        l->setColorIndex(5);
        line = add(db, ms, l.get());
    }
    {
        // Two applications on one entity, so their groups must stay apart and in order. Group 1071
        // holds a 32-bit integer, and 123456 would not fit the 16 bits of a 1070. The final 0 ends
        // the list.
        resbuf* rb = odutBuildList(1001, "EDFX", 1000, "muro", 1040, 2.5, 1070, 3, 1001, "ALTRA", 1000, "x", 1071,
                                   static_cast<int32_t>(123456), 0);
        setXData(db, line, rb);
    }
    {
        OdDbCirclePtr c = OdDbCircle::createObject();
        c->setCenter(OdGePoint3d(5, 5, 0));
        c->setRadius(2.5);
        c->setLinetype(db->getLinetypeId("TRATTEGGIO"));
        add(db, ms, c.get());
    }
    {
        OdDbArcPtr a = OdDbArc::createObject();
        a->setCenter(OdGePoint3d(1, 2, 0));
        a->setRadius(3);
        a->setStartAngle(0.25);
        a->setEndAngle(2.0);
        add(db, ms, a.get());
    }
    {
        OdDbPointPtr p = OdDbPoint::createObject();
        p->setPosition(OdGePoint3d(7, 8, 9));
        add(db, ms, p.get());
    }
    {
        OdDbPolylinePtr pl = OdDbPolyline::createObject();
        pl->addVertexAt(0, OdGePoint2d(0, 0));
        // The vertices differ on purpose: the second has a bulge of 0.5, an arc of about 106
        // degrees (four times the arctangent of 0.5), and the third has no bulge but start and end
        // widths of 0.1 and 0.2.
        pl->addVertexAt(1, OdGePoint2d(4, 0), 0.5);
        pl->addVertexAt(2, OdGePoint2d(4, 4), 0, 0.1, 0.2);
        pl->setClosed(true);
        pl->setElevation(3.0);
        add(db, ms, pl.get());
    }
    {
        OdDbTextPtr t = OdDbText::createObject();
        t->setPosition(OdGePoint3d(1, 1, 0));
        t->setHeight(0.5);
        // In DXF a caret introduces a control character, so a caret that is part of the text has
        // to be escaped on writing and restored on reading. The accented letter exercises the text
        // encoding in the same string.
        t->setTextString("Città e ^caret");
        t->setLayer(db->getLayerId("Testi àè"));
        add(db, ms, t.get());
    }
    // An anonymous block with an attribute definition, inserted with its attribute.
    OdDbObjectId blk;
    addBlock(db, "*U1", &blk);
    {
        OdDbLinePtr l = OdDbLine::createObject();
        l->setEndPoint(OdGePoint3d(1, 0, 0));
        add(db, blk, l.get());
        OdDbAttributeDefinitionPtr ad = OdDbAttributeDefinition::createObject();
        ad->setTag("NUM");
        ad->setPrompt("Numero");
        ad->setTextString("0");
        ad->setHeight(0.25);
        ad->setPosition(OdGePoint3d(0, 0.5, 0));
        add(db, blk, ad.get());
    }
    {
        OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
        ref->setBlockTableRecord(blk);
        ref->setPosition(OdGePoint3d(20, 10, 0));
        ref->setRotation(OdaPI / 6);
        // The reference has to be in the database before it can be reopened by id and given its
        // attribute. The attribute's tag, NUM, is the one of the definition in the block.
        OdDbObjectId rid = add(db, ms, ref.get());
        OdDbBlockReference* r = nullptr;
        odOpenObject(r, rid, OdDb::kForWrite);
        OdDbAttributePtr at = OdDbAttribute::createObject();
        at->setTag("NUM");
        at->setTextString("12");
        at->setHeight(0.25);
        at->setPosition(OdGePoint3d(20, 10.5, 0));
        OdDbObjectId aid;
        r->appendAttribute(aid, at.get());
        at->close();
        r->close();
        // Group 1010 takes a pointer to three reals. The temporary vector that holds them lives to
        // the end of this statement, long enough for the call that builds the list.
        resbuf* rb = odutBuildList(1001, "EDFX", 1000, "porta", 1010, std::vector<double>{1, 2, 3}.data(), 0);
        // Comes after r->close(), because setXData opens the reference for write itself.
        setXData(db, rid, rb);
    }
    // A paper-space line.
    {
        OdDbLinePtr l = OdDbLine::createObject();
        l->setEndPoint(OdGePoint3d(10, 10, 0));
        add(db, db->getPaperSpaceId(), l.get());
    }
    // A custom object and a proxy in the named-objects dictionary.
    {
        OdDbDictionary* nod = nullptr;
        odOpenObject(nod, db->getNamedObjectsDictionaryId(), OdDb::kForWrite);
        // The object is made through its class description, as a reader would make it. detach()
        // gives up the reference that create() returned and kOdRxObjAttach takes it over without
        // adding another, so the count stays balanced.
        OdSmartPtr<TestSettings> s(static_cast<TestSettings*>(TestSettings::desc()->create().detach()), kOdRxObjAttach);
        s->values = {1.5, 0.1, -3e10};
        s->label = "Impostazioni è";
        OdDbObjectId sid;
        nod->setAt("EDFX_TESTSET", s.get(), sid);
        s->close();
        OdDbProxyObjectPtr p = OdDbProxyObject::createObject();
        p->setOriginalDxfName("ALTRO_OGGETTO");
        p->setClassRecord("AltroOggetto", "AltraApp", 0);
        p->dbSetProxy();
        // The kind of a proxy group tells which member carries its value: s for a string, i for a
        // short, v[0] for a real. The 100 marker comes first; in groupsOf it ends the part where
        // common groups are skipped.
        OdDbProxyGroup g1;
        g1.code = 100;
        g1.kind = kRbString;
        g1.s = "AltroOggetto";
        OdDbProxyGroup g2;
        g2.code = 1;
        g2.kind = kRbString;
        g2.s = "dati";
        OdDbProxyGroup g3;
        g3.code = 70;
        g3.kind = kRbShort;
        g3.i = 3;
        OdDbProxyGroup g4;
        g4.code = 40;
        g4.kind = kRbReal;
        g4.v[0] = 1.25;
        p->setGroups({g1, g2, g3, g4});
        OdDbObjectId pid;
        nod->setAt("ALTRO", p.get(), pid);
        p->close();
        // The plot style that layers refer to, which ezdxf requires (new databases of later
        // versions of the platform carry it).
        OdDbDictionary* styles = nullptr;
        // Does nothing when the dictionary of plot styles cannot be opened, and leaves an existing
        // "Normal" entry as it is.
        if (odOpenObject(styles, nod->getAt("ACAD_PLOTSTYLENAME"), OdDb::kForWrite) == eOk) {
            if (!styles->has("Normal")) {
                OdDbProxyObjectPtr normal = OdDbProxyObject::createObject();
                normal->setOriginalDxfName("ACDBPLACEHOLDER");
                normal->dbSetProxy();
                OdDbObjectId nid;
                styles->setAt("Normal", normal.get(), nid);
                normal->close();
            }
            styles->close();
        }
        nod->close();
    }
    if (everyKind) addEveryKind(db);
    // Building has changed the database many times; clearing the flag last makes the finished
    // sample count as unmodified.
    db->setModified(false);
    return db;
}

// One line per object that a round trip must keep: its type, handle, owner's kind and the
// groups of its own data as this platform writes them. Reals are rounded to 9 significant
// digits, as angles pass through degrees.
// After ezdxf has saved a file, two things differ that are not the drawing's content: an
// AC1027 file keeps modeler data only as binary records of its own section, so ezdxf drops
// the entity's SAT text (1/3), and ezdxf gives each IMAGE its IMAGEDEF_REACTOR (360).
inline bool g_afterEzdxf = false;

// Has the object write itself through a text filer and turns the output into "code=value;" pairs.
// With skipCommon, the handle, owner, 102 and 360 groups are dropped up to the first 100 marker:
// 5=2A, 330=1F, 100=AcDbEntity, 8=MURI becomes "100=AcDbEntity;8=MURI;". After that marker the
// same codes belong to the object's own data and are kept.
inline std::string groupsOf(OdDbObject* o, bool skipCommon = true)
{
    OdDxfTextFiler f(o->database());
    o->dxfOutFields(&f);
    o->dxfOutXData(&f);
    std::istringstream in(f.output());
    std::string code, value, out;
    bool common = skipCommon;
    // The text holds a code line and a value line for each group, so the two reads must stay
    // paired. std::stoi drops the padding of the code, and "  8" comes out as 8.
    while (std::getline(in, code) && std::getline(in, value)) {
        int c = std::stoi(code);
        if (common && (c == 5 || c == 330 || c == 102 || c == 360)) continue;
        if (c == 100) common = false;
        if (g_afterEzdxf &&
            (((c == 1 || c == 3) && OdDbModelerEntity::cast(o)) || (c == 360 && OdDbRasterImage::cast(o))))
            continue;
        int kind = odGroupValueKind(c);
        if (kind == kRbReal || kind == kRbPoint) {
            char buf[40];
            double d = std::stod(value);
            // Values that are zero but for rounding, and negative zero, become plain 0; otherwise
            // "-0" or "1e-17" on one side would differ from "0" on the other.
            if (std::fabs(d) < 1e-12) d = 0;
            std::snprintf(buf, sizeof buf, "%.9g", d);
            value = buf;
        }
        out += std::to_string(c) + "=" + value + ";";
    }
    return out;
}

// Gives the text that two databases are compared by: layers, linetypes, text styles, blocks with
// their entities, then the named-objects dictionary. Handles are printed, so a round trip must
// keep them as well as the values.
inline std::string summary(OdDbDatabase* db, bool afterEzdxf = false)
{
    // groupsOf reads this flag, which is shared by all callers, so it is set before the first
    // object is printed and cleared again before returning.
    g_afterEzdxf = afterEzdxf;
    std::ostringstream s;
    auto records = [&](const OdDbObjectId& tid, const char* what) {
        OdDbSymbolTable* t = nullptr;
        if (odOpenObject(t, tid, OdDb::kForRead) != eOk) return;
        for (const OdDbObjectId& id : t->recordIds()) {
            OdDbSymbolTableRecord* r = nullptr;
            if (odOpenObject(r, id, OdDb::kForRead) != eOk) continue;
            // ezdxf adds the layer AutoCAD wants; it is not part of the drawing's content.
            if (r->m_name == "Defpoints") {
                r->close();
                continue;
            }
            s << what << " " << r->m_name;
            if (auto* l = OdDbLayerTableRecord::cast(r).get()) {
                s << " color=" << l->m_color62 << " lt=" << l->linetypeObjectId().handle().ascii();
                resbuf* x = l->xData();
                // Strings and shorts are printed with their value, other kinds with their code
                // alone. For MURI this gives " 1001=STRATI 1000=pareti 1070=7". The list is
                // released after the loop.
                for (resbuf* p = x; p; p = p->rbnext) {
                    s << " " << p->restype << "=";
                    if (odGroupValueKind(p->restype) == kRbString)
                        s << p->resval.rstring;
                    else if (odGroupValueKind(p->restype) == kRbShort)
                        s << p->resval.rint;
                }
                odutRelRb(x);
            }
            if (auto* lt = OdDbLinetypeTableRecord::cast(r).get()) s << " " << groupsOf(lt);
            s << "\n";
            r->close();
        }
        t->close();
    };
    records(db->getLayerTableId(), "LAYER");
    records(db->getLinetypeTableId(), "LTYPE");
    records(db->getTextStyleTableId(), "STYLE");
    // Entities of every block, in order, with their sub-entities.
    std::function<void(const OdDbObjectId&, const std::string&)> ent = [&](const OdDbObjectId& id,
                                                                           const std::string& indent) {
        // Prints one entity and calls itself for its sub-entities, two spaces further in, which is
        // why it is a std::function captured by reference. The entity stays open until its
        // sub-entities are done.
        OdDbEntity* e = nullptr;
        if (odOpenObject(e, id, OdDb::kForRead) != eOk) return;
        s << indent << e->dxfTypeName() << " " << e->objectHandle().ascii() << " " << groupsOf(e) << "\n";
        if (auto* r = OdDbBlockReference::cast(e).get())
            for (const OdDbObjectId& a : r->attributeIds()) ent(a, indent + "  ");
        if (auto* p = OdDb2dPolyline::cast(e).get()) {
            for (const OdDbObjectId& v : p->vertexIds()) ent(v, indent + "  ");
            // The closing SEQEND is an object with its own handle, so it is compared too, after
            // the vertices. A polyline without one has a null id here.
            if (!p->seqendId().isNull()) ent(p->seqendId(), indent + "  ");
        }
        e->close();
    };
    OdDbSymbolTable* bt = nullptr;
    odOpenObject(bt, db->getBlockTableId(), OdDb::kForRead);
    for (const OdDbObjectId& id : bt->recordIds()) {
        OdDbBlockTableRecord* b = nullptr;
        if (odOpenObject(b, id, OdDb::kForRead) != eOk) continue;
        // Of the group 70 flags only bits 1 (anonymous) and 4 (external reference) are compared.
        // Bit 2 says that the block has attribute definitions, which the entities listed below
        // already show: flags of 3 print as 1.
        s << "BLOCK " << b->m_name << " " << b->objectHandle().ascii() << " flags=" << (b->m_flags70 & 5) << "\n";
        for (const OdDbObjectId& e : b->entityIds()) ent(e, "  ");
        b->close();
    }
    bt->close();
    // Entries of the named-objects dictionary that are not the standard ones.
    OdDbDictionary* nod = nullptr;
    odOpenObject(nod, db->getNamedObjectsDictionaryId(), OdDb::kForRead);
    for (const auto& e : nod->entries()) {
        // rfind with position 0 tests for a prefix. Of the entries build adds, EDFX_TESTSET and
        // ALTRO pass; those of ezdxf itself do not.
        if (e.key.rfind("ACAD_", 0) == 0 || e.key.rfind("AcDb", 0) == 0 || e.key.rfind("EZDXF", 0) == 0) continue;
        OdDbObject* o = nullptr;
        if (odOpenObject(o, e.id, OdDb::kForRead) != eOk) continue;
        // For the settings object the line includes "170=3;140=1.5;140=0.1;140=-3e+10;" and then
        // the label, so a lost or reordered value shows up in the comparison.
        s << "NOD " << e.key << " " << o->dxfTypeName() << " " << o->objectHandle().ascii() << " " << groupsOf(o)
          << "\n";
        o->close();
    }
    nod->close();
    g_afterEzdxf = false;
    return s.str();
}

} // namespace sample
