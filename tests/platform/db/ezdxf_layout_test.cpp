// The field tables against an independent reader: a whole database written as a DXF text
// file by a minimal writer of this test, then read and audited by ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntities2.h"
#include "db/OdDbSymbolTable.h"

namespace {

// Writes a database as DXF text and lets ezdxf judge the result. The filer turns each value an
// object writes into a group code and a value; writeObject sends one object and what it owns
// through it, and writeDxf puts the sections in order. The test fills a database with many kinds
// of entity, saves the text, runs a Python script that loads and audits it, and looks for the
// expected facts in the script's report. The filer only writes, so its reading half answers with
// end of file, zeros and empty values.
class TextWriter : public OdDbDxfFiler {
 public:
  explicit TextWriter(OdDbDatabase* db) : m_db(db) {}
  std::ostringstream out;
  OdResult filerStatus() const override { return eOk; }
  void setFilerStatus(OdResult) override {}
  // Objects are told that they go to a file, so they write what a file needs.
  OdDb::FilerType filerType() const override { return OdDb::kFileFiler; }
  OdDbDatabase* database() const override { return m_db; }
  int nextItem() override { return kEndOfFile; }
  void pushBackItem() override {}
  bool atEOF() override { return true; }
  bool atEndOfObject() override { return true; }
  bool atSubclassData(const char*) override { return false; }
  std::string rdString() override { return {}; }
  bool rdBool() override { return false; }
  int8_t rdInt8() override { return 0; }
  int16_t rdInt16() override { return 0; }
  int32_t rdInt32() override { return 0; }
  int64_t rdInt64() override { return 0; }
  double rdDouble() override { return 0; }
  double rdAngle() override { return 0; }
  OdGePoint2d rdPoint2d() override { return {}; }
  OdGePoint3d rdPoint3d() override { return {}; }
  OdGeVector3d rdVector3d() override { return {}; }
  OdDbObjectId rdObjectId() override { return {}; }
  OdDbHandle rdHandle() override { return {}; }
  std::vector<uint8_t> rdBinaryChunk() override { return {}; }

  // In text DXF the group code and its value stand on two lines of their own, and the writing
  // methods below all end here.
  void group(int code, const std::string& v) { out << code << "\n" << v << "\n"; }
  static std::string num(double d) {
    char b[40];
    // Fifteen significant digits keep decimal input such as 0.1 readable as 0.1 and not as its
    // long binary expansion.
    std::snprintf(b, sizeof b, "%.15g", d);
    std::string s = b;
    // A whole number gets ".0" so that it still reads as a real: 10 becomes "10.0". Text with a
    // point or an exponent is left alone, and the 'n' keeps "inf" and "nan" from gaining a suffix.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
  }
  void wrSubclassMarker(const char* n) override { group(100, n); }
  void wrString(int c, const std::string& s) override { group(c, s); }
  void wrBool(int c, bool v) override { group(c, v ? "1" : "0"); }
  void wrInt8(int c, int8_t v) override { group(c, std::to_string(v)); }
  void wrInt16(int c, int16_t v) override { group(c, std::to_string(v)); }
  void wrInt32(int c, int32_t v) override { group(c, std::to_string(v)); }
  void wrInt64(int c, int64_t v) override { group(c, std::to_string(v)); }
  void wrDouble(int c, double v, int) override { group(c, num(v)); }
  // Angles are radians in memory and degrees in the file: 0.2 is written as 11.459..., which the
  // report later shows rounded to four places.
  void wrAngle(int c, double r, int) override { group(c, num(r * 180.0 / OdaPI)); }
  void wrPoint2d(int c, const OdGePoint2d& p, int) override { group(c, num(p.x)); group(c + 10, num(p.y)); }
  void wrPoint3d(int c, const OdGePoint3d& p, int) override {
    // The coordinates of a point are spread over codes ten apart, so code 10 gives groups 10, 20
    // and 30.
    group(c, num(p.x)); group(c + 10, num(p.y)); group(c + 20, num(p.z));
  }
  void wrVector3d(int c, const OdGeVector3d& v, int) override { wrPoint3d(c, OdGePoint3d(v.x, v.y, v.z), -1); }
  // A null id is written as handle 0, the usual DXF way to say that there is no reference.
  void wrObjectId(int c, const OdDbObjectId& id) override { group(c, id.isNull() ? "0" : id.handle().ascii()); }
  void wrHandle(int c, const OdDbHandle& h) override { group(c, h.ascii()); }
  void wrBinaryChunk(int c, const uint8_t* d, uint32_t n) override {
    std::string s;
    char b[3];
    // Each byte becomes two hexadecimal digits, so b holds those and the terminating zero.
    for (uint32_t i = 0; i < n; ++i) { std::snprintf(b, 3, "%02X", d[i]); s += b; }
    group(c, s);
  }

 private:
  OdDbDatabase* m_db;
};

// Writes an object and then what it owns, by calling itself. An id that cannot be opened is passed
// over without output.
void writeObject(TextWriter& w, const OdDbObjectId& id) {
  OdDbObject* o = nullptr;
  if (odOpenObject(o, id, OdDb::kForRead) != eOk) return;
  w.group(0, o->dxfTypeName());
  o->dxfOutFields(&w);
  // Extended data comes after the object's own fields, where a DXF reader expects it.
  o->dxfOutXData(&w);
  OdDbObjectIdArray owned;
  // Attributes and vertices must follow their owner directly in the file, so their ids are
  // collected while the owner is still open.
  if (OdDbBlockReference::cast(o) || OdDb2dPolyline::cast(o)) o->getOwnedIds(owned);
  // The owner is closed before the recursion, which works from the list of ids alone.
  o->close();
  for (auto& s : owned) writeObject(w, s);
}

// Returns the whole file as one string. The order of the sections matters to readers: tables come
// before the blocks and entities that refer to them by name.
std::string writeDxf(OdDbDatabase* db) {
  TextWriter w(db);
  w.group(0, "SECTION");
  w.group(2, "HEADER");
  for (const std::string& n : db->headerVarNames()) {
    // The variable names come without the dollar sign that DXF puts in front of them.
    w.group(9, "$" + n);
    for (const auto& g : *db->headerVar(n)) {
      // The group code alone decides how a header value is stored: reals in v[0], points in v[0]
      // to v[2], integers in i and the rest as text in s.
      switch (odGroupValueKind(g.code)) {
        case kRbReal: w.wrDouble(g.code, g.v[0], -1); break;
        case kRbPoint: w.wrPoint3d(g.code, OdGePoint3d(g.v[0], g.v[1], g.v[2]), -1); break;
        case kRbShort: case kRbLong: w.group(g.code, std::to_string(g.i)); break;
        default: w.group(g.code, g.s); break;
      }
    }
  }
  w.group(9, "$HANDSEED");
  w.group(5, db->handseed().ascii());
  w.group(0, "ENDSEC");
  w.group(0, "SECTION");
  w.group(2, "TABLES");
  for (const char* t : {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"}) {
    OdDbObjectPointer<OdDbSymbolTable> table(db->getSymbolTableId(t), OdDb::kForRead);
    w.group(0, "TABLE");
    w.group(2, t);
    // The table's own fields, such as its handle, stand before its records.
    table->dxfOutFields(&w);
    for (auto& r : table->recordIds())
      if (!r.isErased()) writeObject(w, r);
    w.group(0, "ENDTAB");
  }
  w.group(0, "ENDSEC");
  w.group(0, "SECTION");
  w.group(2, "BLOCKS");
  // Entities of model and paper space are held back here and written in ENTITIES; those of
  // ordinary blocks stay inside their block.
  OdDbObjectIdArray layoutEntities;
  {
    OdDbObjectPointer<OdDbSymbolTable> bt(db->getBlockTableId(), OdDb::kForRead);
    for (auto& bid : bt->recordIds()) {
      OdDbObjectPointer<OdDbBlockTableRecord> b(bid, OdDb::kForRead);
      // Layout blocks also get their begin and end, with nothing between them, so the reader still
      // finds their definitions.
      writeObject(w, b->blockBeginId());
      bool layout = b->isLayout();
      for (auto& e : b->entityIds()) {
        if (layout) layoutEntities.push_back(e);
        else writeObject(w, e);
      }
      writeObject(w, b->blockEndId());
    }
  }
  w.group(0, "ENDSEC");
  w.group(0, "SECTION");
  w.group(2, "ENTITIES");
  for (auto& e : layoutEntities) writeObject(w, e);
  w.group(0, "ENDSEC");
  w.group(0, "SECTION");
  w.group(2, "OBJECTS");
  // The root dictionary has to be the first object of this section, so it is written alone and
  // skipped in the walk that follows.
  writeObject(w, db->getNamedObjectsDictionaryId());
  db->forEachObject([&](const OdDbObjectId& id) {
    OdDbObject* o = id.rawObject();
    // What remains after this test is neither graphical nor part of a table. Entities, tables and
    // records already have their place in the sections above, and writing them twice would repeat
    // their handles.
    if (id == db->getNamedObjectsDictionaryId() || o->isErased() || OdDbEntity::cast(o) ||
        OdDbSymbolTable::cast(o) || OdDbSymbolTableRecord::cast(o))
      return;
    writeObject(w, id);
  });
  w.group(0, "ENDSEC");
  w.group(0, "EOF");
  return w.out.str();
}

// Appends to model space unless a block is given. The entity stays open, so the caller can still
// add attributes or vertices to it and must close it.
OdDbObjectId add(OdDbDatabase* db, OdDbEntity* e, OdDbObjectId block = OdDbObjectId()) {
  OdDbObjectPointer<OdDbBlockTableRecord> b(block.isNull() ? db->getModelSpaceId() : block, OdDb::kForWrite);
  OdDbObjectId id;
  b->appendOdDbEntity(id, e);
  return id;
}

// Needs Python with ezdxf installed and is skipped without them, so a machine that lacks them does
// not report a failure.
TEST(EzdxfLayouts, EveryKindIsReadAndAudited) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0) GTEST_SKIP() << "no ezdxf";
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // The application name must be registered before a line carries extended data under it, so that
  // the file has the matching APPID record.
  db->registerApp("EDFX7");
  OdDbObjectId layer = db->getOrCreateLayer("MURI");
  // A block with an attribute definition.
  OdDbObjectId bid;
  {
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForWrite);
    OdDbBlockTableRecordPtr blk = OdDbBlockTableRecord::createObject();
    blk->setName("PORTA");
    // The block joins the table before it receives entities; the id returned here is what the
    // insert below refers to.
    bt->add(blk, &bid);
    auto l = OdDbLine::createObject();
    l->setEndPoint({1, 0, 0});
    blk->appendOdDbEntity(l);
    l->close();
    auto def = OdDbAttributeDefinition::createObject();
    // The insert's attribute uses the same tag, and the script asks for its text by that tag.
    def->setTag("NOME");
    def->setPrompt("Nome");
    def->setTextString("P");
    blk->appendOdDbEntity(def);
    def->close();
    blk->close();
  }
  std::vector<OdDbEntityPtr> ents;
  // Counts what model space should hold in the reader's eyes: attributes and vertices belong to
  // their owner and paper space is separate, so neither is counted.
  int count = 0;
  // Closes the entity after adding it, so its properties must be set beforehand. Entities that own
  // others are added by hand further down, since they have to stay open longer.
  auto put = [&](OdDbEntity* e) {
    add(db.get(), e);
    e->close();
    ++count;
  };
  {
    auto l = OdDbLine::createObject();
    l->setEndPoint({10, 0, 0});
    l->setLayer(layer);
    // Extended data starts with the application name in group 1001; a string, a 16-bit integer and
    // a point follow. The closing 0 ends the argument list.
    resbuf* xd = odutBuildList(1001, "EDFX7", 1000, "muro", 1070, 3, 1010, (const double[]){1, 2, 3}, 0);
    l->setXData(xd);
    odutRelRb(xd);
    put(l);
    auto c = OdDbCircle::createObject();
    // The normal is tilted and not of unit length, so the circle also exercises the extrusion
    // direction.
    c->set({1, 1, 0}, OdGeVector3d(0, 0.5, 1), 2);
    put(c);
    auto a = OdDbArc::createObject();
    a->set({0, 0, 0}, OdGeVector3d::kZAxis, 2, 0.2, 2.0);
    put(a);
    auto pt = OdDbPoint::createObject();
    put(pt);
    auto p = OdDbPolyline::createObject();
    // The values after the point are the bulge and the start and end widths; the bulge of 0.3 is
    // the one the report repeats.
    p->addVertexAt(0, {0, 0}, 0.3, 0.1, 0.2);
    p->addVertexAt(1, {5, 0});
    p->addVertexAt(2, {5, 5});
    p->setClosed(true);
    put(p);
    auto t = OdDbText::createObject();
    // The accented letters check that text outside ASCII reaches the reader unharmed.
    t->setTextString("Piano primo è qui");
    t->setHorizontalMode(OdDb::kTextCenter);
    t->setAlignmentPoint({3, 3, 0});
    put(t);
    auto m = OdDbMText::createObject();
    // The 300 letters, the two characters of \P and the four of "fine" make 306. That is more than
    // the 250 characters one MTEXT group holds, so the count also shows that the pieces join up
    // again.
    m->setContents(std::string(300, 'x') + "\\Pfine");
    put(m);
    auto f = OdDbFace::createObject();
    f->setVertexAt(1, {1, 0, 0});
    f->setVertexAt(2, {1, 1, 0});
    f->setVertexAt(3, {0, 1, 0});
    f->makeEdgeInvisibleAt(2);
    put(f);
    auto s = OdDbSolid::createObject();
    // A SOLID takes its corners in zigzag order: the third lies opposite the second, so (0, 1)
    // comes before (1, 1).
    s->setPointAt(1, {1, 0, 0});
    s->setPointAt(2, {0, 1, 0});
    s->setPointAt(3, {1, 1, 0});
    put(s);
    auto r = OdDbRay::createObject();
    put(r);
    auto x = OdDbXline::createObject();
    put(x);
    auto ld = OdDbLeader::createObject();
    ld->appendVertex({0, 0, 0});
    ld->appendVertex({3, 3, 0});
    ld->setDimensionStyle(db->getDimStyleStandardId());
    put(ld);
    auto h = OdDbHatch::createObject();
    h->setPattern(OdDbHatch::kPreDefined, "ANSI31");
    // This loop is given as corners with bulges and the next as edges, so the hatch covers both
    // ways of storing a boundary; the report must count two paths.
    h->appendLoop(OdDbHatch::kExternal, {{0, 0}, {10, 0}, {10, 10}}, {0, 0, 0});
    OdDbHatch::Edge e1, e2;
    e1.type = OdDbHatch::kLine;
    e1.a = {20, 0};
    e1.b = {22, 0};
    e2.type = OdDbHatch::kCirArc;
    // The arc has its centre at (21, 0) and radius 1 and ends at pi, which is the point (20, 0)
    // where the straight edge starts, so the loop closes.
    e2.a = {21, 0};
    e2.radius = 1;
    e2.end = OdaPI;
    h->appendLoop(OdDbHatch::kDefault, {e1, e2});
    h->appendSeedPoint({1, 1});
    put(h);
    auto solid = OdDb3dSolid::createObject();
    solid->setAcisData({"21200 115 2 26", "body $-1 -1 $-1 $2 $-1 $-1 #"});
    put(solid);
    // A hatch without a pattern of its own and with an empty bulge list. It must come after the
    // other one, because the script examines the first hatch it finds.
    auto sh = OdDbHatch::createObject();
    sh->appendLoop(OdDbHatch::kExternal, {{0, 0}, {1, 0}, {1, 1}}, {});
    put(sh);
  }
  {
    auto ref = OdDbBlockReference::createObject();
    ref->setBlockTableRecord(bid);
    ref->setPosition({5, 5, 0});
    // The insert enters the database before it takes its attribute and is closed after it, which
    // is why put is not used here and the count is raised by hand.
    add(db.get(), ref);
    auto att = OdDbAttribute::createObject();
    att->setTag("NOME");
    att->setTextString("P1");
    ref->appendAttribute(att);
    att->close();
    ref->close();
    ++count;
  }
  {
    auto pl = OdDb2dPolyline::createObject();
    // As with the insert, the polyline is added first and closed only once its vertices are in.
    // The three kinds in this block differ in their vertex class.
    add(db.get(), pl);
    for (int i = 0; i < 3; ++i) {
      auto v = OdDb2dVertex::createObject();
      v->setPosition(OdGePoint3d(i, i * i, 0));
      OdDbObjectId vid;
      pl->appendVertex(vid, v);
      v->close();
    }
    pl->close();
    auto p3 = OdDb3dPolyline::createObject();
    add(db.get(), p3);
    for (int i = 0; i < 3; ++i) {
      auto v = OdDb3dPolylineVertex::createObject();
      v->setPosition(OdGePoint3d(i, 0, i));
      OdDbObjectId vid;
      p3->appendVertex(vid, v);
      v->close();
    }
    p3->close();
    auto pf = OdDbPolyFaceMesh::createObject();
    add(db.get(), pf);
    for (auto q : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)}) {
      auto v = OdDbPolyFaceMeshVertex::createObject();
      v->setPosition(q);
      OdDbObjectId vid;
      pf->appendVertex(vid, v);
      v->close();
    }
    auto fr = OdDbFaceRecord::createObject();
    // Face records come after the vertices and name them by position counted from 1, not from 0.
    fr->setVertexAt(0, 1);
    fr->setVertexAt(1, 2);
    // The sign is not part of the position: -3 means the third vertex with the edge that starts
    // there hidden.
    fr->setVertexAt(2, -3);
    OdDbObjectId fid;
    pf->appendVertex(fid, fr);
    fr->close();
    pf->close();
    count += 3;
  }
  {
    OdDbObjectId dbid;
    {
      OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForWrite);
      OdDbBlockTableRecordPtr blk = OdDbBlockTableRecord::createObject();
      // The first free anonymous name for "*D" is *D1 in this new database, and the report must
      // give it as the dimension's geometry block.
      blk->setName(db->nextAnonymousBlockName("*D"));
      bt->add(blk, &dbid);
      auto l = OdDbLine::createObject();
      l->setStartPoint({0, 5, 0});
      l->setEndPoint({10, 5, 0});
      blk->appendOdDbEntity(l);
      l->close();
      blk->close();
    }
    auto d = OdDbRotatedDimension::createObject();
    d->setDimBlockId(dbid);
    d->setXLine2Point({10, 0, 0});
    d->setDimLinePoint({10, 5, 0});
    d->setTextPosition({5, 6, 0});
    d->setDimensionStyle(db->getDimStyleStandardId());
    put(d);
    auto al = OdDbAlignedDimension::createObject();
    // Both dimensions share one drawing block; the script looks at the first, the rotated one.
    al->setDimBlockId(dbid);
    al->setXLine2Point({10, 0, 0});
    al->setDimensionStyle(db->getDimStyleStandardId());
    put(al);
  }
  {
    auto vp = OdDbViewport::createObject();
    vp->setCenterPoint({100, 100, 0});
    vp->freezeLayersInViewport({layer});
    // The viewport goes to paper space and is therefore left out of the count; the script looks
    // for it in Layout1.
    add(db.get(), vp, db->getPaperSpaceId());
    vp->close();
  }
  {
    auto def = OdDbRasterImageDef::createObject();
    def->m_file = "pianta.png";
    def->setSize(100, 50);
    OdDbObjectPointer<OdDbDictionary> dict(db->getImageDictionaryId(), OdDb::kForWrite);
    OdDbObjectId defId;
    // The definition gets its id by entering the image dictionary, and the image below needs that
    // id.
    dict->setAt("PIANTA", def, defId);
    def->close();
    auto img = OdDbRasterImage::createObject();
    img->setImageDefId(defId);
    put(img);
  }
  {
    OdDbObjectPointer<OdDbDictionary> nod(db->getNamedObjectsDictionaryId(), OdDb::kForWrite);
    auto d = OdDbDictionary::createObject();
    OdDbObjectId did;
    nod->setAt("EDIFEX_6", d, did);
    d->close();
  }

  const std::string dir = EDFX_TEST_SCRATCH;
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/layouts.dxf";
  const std::string report = dir + "/layouts.txt";
  {
    // The braces close the file before Python opens it, so no text is left in the buffer. Binary
    // mode keeps the line ends as written.
    std::ofstream f(path, std::ios::binary);
    f << writeDxf(db.get());
  }
  // The script takes the DXF path and the report path as arguments. Errors are listed with E and
  // repairs with F; only the number of errors is checked, but the full report is shown when a
  // check fails.
  const std::string script =
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "a = doc.audit()\n"
      "out = open(sys.argv[2], 'w')\n"
      "out.write('errors %d\\n' % len(a.errors))\n"
      "for e in a.errors: out.write('E %s\\n' % e.message)\n"
      "for e in a.fixes: out.write('F %s\\n' % e.message)\n"
      "out.write('entities %d\\n' % len(doc.modelspace()))\n"
      "out.write('types %s\\n' % ' '.join(sorted({e.dxftype() for e in doc.modelspace()})))\n"
      "l = doc.modelspace().query('LINE')[0]\n"
      "out.write('xdata %s\\n' % (l.get_xdata('EDFX7')[0].value))\n"
      "msp = doc.modelspace()\n"
      "arc = msp.query('ARC')[0]\n"
      "out.write('arc %.4f %.4f\\n' % (arc.dxf.start_angle, arc.dxf.end_angle))\n"
      "pl = msp.query('LWPOLYLINE')[0]\n"
      "out.write('bulge %.2f closed %d\\n' % (pl.get_points()[0][4], pl.closed))\n"
      "ins = msp.query('INSERT')[0]\n"
      "out.write('attrib %s %s\\n' % (ins.dxf.name, ins.get_attrib_text('NOME')))\n"
      "h = msp.query('HATCH')[0]\n"
      "out.write('hatch %s %d\\n' % (h.dxf.pattern_name, len(h.paths)))\n"
      "mt = msp.query('MTEXT')[0]\n"
      "out.write('mtext %d\\n' % len(mt.text))\n"
      "pf = [e for e in msp.query('POLYLINE') if e.is_poly_face_mesh][0]\n"
      "out.write('faces %d\\n' % len(list(pf.faces())))\n"
      "vp = doc.layouts.get('Layout1').query('VIEWPORT')\n"
      "out.write('viewports %d\\n' % len(vp))\n"
      "d = msp.query('DIMENSION')[0]\n"
      "out.write('dim %s\\n' % d.dxf.geometry)\n"
      "t = msp.query('TEXT')[0]\n"
      "out.write('text %s\\n' % t.dxf.text)\n";
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before it runs.
  std::ofstream(dir + "/check.py") << script;
  std::string cmd = "/usr/bin/python3 " + dir + "/check.py " + path + " " + report + " 2>" + dir + "/stderr.txt";
  int rc = std::system(cmd.c_str());
  std::ifstream in(report);
  std::stringstream got;
  got << in.rdbuf();
  std::ifstream err(dir + "/stderr.txt");
  std::stringstream errs;
  errs << err.rdbuf();
  // Checked before the report is used, because a script that stopped early may leave a partial
  // report or one from a previous run. The message shows Python's own error output.
  ASSERT_EQ(rc, 0) << errs.str();
  std::string text = got.str();
  EXPECT_NE(text.find("errors 0\n"), std::string::npos) << text;
  // The count is 22: 15 plain entities, the insert, three polylines, two dimensions and the image.
  // The line break in the search keeps a longer number such as 220 from matching.
  EXPECT_NE(text.find("entities " + std::to_string(count) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("xdata muro"), std::string::npos) << text;
  // The arc's 0.2 and 2.0 radians in degrees: 0.2 * 180 / pi = 11.4592 and 2.0 * 180 / pi =
  // 114.5916.
  EXPECT_NE(text.find("arc 11.4592 114.5916"), std::string::npos) << text;
  EXPECT_NE(text.find("bulge 0.30 closed 1"), std::string::npos) << text;
  EXPECT_NE(text.find("attrib PORTA P1"), std::string::npos) << text;
  EXPECT_NE(text.find("hatch ANSI31 2"), std::string::npos) << text;
  EXPECT_NE(text.find("mtext 306"), std::string::npos) << text;
  EXPECT_NE(text.find("faces 1"), std::string::npos) << text;
  EXPECT_NE(text.find("viewports 1"), std::string::npos) << text;
  EXPECT_NE(text.find("dim *D1"), std::string::npos) << text;
  EXPECT_NE(text.find("text Piano primo è qui"), std::string::npos) << text;
}

}  // namespace
