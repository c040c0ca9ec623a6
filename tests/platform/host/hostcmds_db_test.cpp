// Host commands sent as command lists change the drawing as the host's commands do.
#include <filesystem>
#include <fstream>

#include "db/OdDbEntities.h"
#include "db_fixture.h"

namespace {

// Sends host commands as result buffer lists through gcedCommand and checks what they leave
// behind: entity groups, table records, system variables, selection sets, command line text, and
// drawings passed to a reader or writer. SetUp draws one line on layer MURI and keeps it as id a
// and entity name na; tests edit it by name and read it back through start() and end(). An empty
// string in a list is the Enter key: depending on the prompt it ends a selection or the command,
// or takes the default. Tests that install their own reader, writer or support path put the
// default or an empty path back at their end.
class HostCommandTest : public DbHostTest {
protected:
    void SetUp() override
    {
        DbHostTest::SetUp();
        a = line(0, 0, 10, 0, "MURI");
        gchIdToName(a, na);
    }
    // Reads the point from a fresh entity list on each call, so it shows the drawing as it is now.
    // The id must name an entity with a group 10, such as a line. The point is copied out before
    // the list that p points into is released.
    OdGePoint3d start(const OdDbObjectId& id)
    {
        RbPtr l = get(id);
        const double* p = group(l.get(), 10)->resval.rpoint;
        return OdGePoint3d(p[0], p[1], p[2]);
    }
    OdGePoint3d end(const OdDbObjectId& id)
    {
        RbPtr l = get(id);
        const double* p = group(l.get(), 11)->resval.rpoint;
        return OdGePoint3d(p[0], p[1], p[2]);
    }
    // The record returned belongs to the holder: it is good until the holder is closed or opened
    // on another layer. Tests close the holder before the next command, which may need the same
    // layer for write.
    OdDbLayerTableRecord* layer(const char* name, OdDbObjectPointer<OdDbLayerTableRecord>& holder)
    {
        holder.open(db()->getLayerId(name), OdDb::kForRead);
        return holder.object();
    }
    int entities()
    {
        ads_name ss;
        // A search that finds nothing does not return RTNORM and leaves no set to free, so it
        // counts as zero.
        if (gcedSSGet("X", nullptr, nullptr, nullptr, ss) != RTNORM) return 0;
        int n = count(ss);
        gcedSSFree(ss);
        return n;
    }
    OdDbObjectId a;
    ads_name na;
};

TEST_F(HostCommandTest, LayerOptions)
{
    OdDbObjectPointer<OdDbLayerTableRecord> h;
    // New takes several names divided by commas and leaves the current layer as it was; Make,
    // further down, also makes its layer current.
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_N", RTSTR, "PIANO_1,PIANO_2", RTSTR, "", RTNONE), RTNORM);
    EXPECT_FALSE(db()->getLayerId("PIANO_1").isNull());
    EXPECT_FALSE(db()->getLayerId("PIANO_2").isNull());
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_M", RTSTR, "NUOVO", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(gch::sysVarString("CLAYER"), "NUOVO");
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_S", RTSTR, "muri", RTSTR, "", RTNONE), RTNORM);
    // The name was given in lower case, yet the variable holds it as the layer table spells it.
    EXPECT_EQ(gch::sysVarString("CLAYER"), "MURI");
    // Off, freeze, lock, colour, linetype and lineweight in one list.
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_OFF", RTSTR, "PIANO_*", RTSTR, "_F", RTSTR, "PIANO_2", RTSTR,
                          "_LO", RTSTR, "PIANO_1", RTSTR, "_C", RTSTR, "5", RTSTR, "PIANO_1", RTSTR, "_L", RTSTR,
                          "Continuous", RTSTR, "PIANO_2", RTSTR, "_LW", RTSTR, "0.5", RTSTR, "PIANO_1", RTSTR, "",
                          RTNONE),
              RTNORM);
    // This call opens PIANO_1 in h; the checks that follow read the same record until the next
    // layer() call moves h to PIANO_2.
    EXPECT_TRUE(layer("PIANO_1", h)->isOff());
    EXPECT_TRUE(h->isLocked());
    EXPECT_EQ(h->colorIndex(), 5);
    EXPECT_TRUE(h->isOff()); // the colour keeps it off
    EXPECT_EQ(h->lineWeight(), OdDb::kLnWt050);
    EXPECT_TRUE(layer("PIANO_2", h)->isFrozen());
    EXPECT_EQ(h->linetypeObjectId(), db()->getLinetypeContinuousId());
    h.close();
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_ON", RTSTR, "PIANO_1", RTSTR, "_T", RTSTR, "*", RTSTR, "_U", RTSTR,
                          "PIANO_1", RTSTR, "", RTNONE),
              RTNORM);
    EXPECT_FALSE(layer("PIANO_1", h)->isOff());
    EXPECT_FALSE(h->isLocked());
    EXPECT_FALSE(layer("PIANO_2", h)->isFrozen());
    h.close();
    // The current layer cannot be frozen; a missing linetype fails the command.
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_F", RTSTR, "MURI", RTSTR, "", RTNONE), RTNORM);
    // The refusal still returns RTNORM, so the record has to be looked at to see that nothing was
    // frozen.
    EXPECT_FALSE(layer("MURI", h)->isFrozen());
    h.close();
    EXPECT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_L", RTSTR, "NESSUNO", RTSTR, "MURI", RTSTR, "", RTNONE), RTERROR);
}

TEST_F(HostCommandTest, LayerPropertiesDefaultToTheCurrentLayerAndBadAnswersFail)
{
    OdDbObjectPointer<OdDbLayerTableRecord> h;
    // The empty string after the lineweight and the one after the colour answer the question for
    // layer names, and so mean the current layer CORRENTE. The last one ends the command, after
    // the list of names matching CORR*.
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_M", RTSTR, "CORRENTE", RTSTR, "_LW", RTSTR, "0.52", RTSTR, "",
                          RTSTR, "_C", RTSTR, "red", RTSTR, "", RTSTR, "?", RTSTR, "CORR*", RTSTR, "", RTNONE),
              RTNORM);
    // 0.52 is 0.01 from 0.53 and 0.02 from 0.50, so it becomes 0.53.
    EXPECT_EQ(layer("CORRENTE", h)->lineWeight(), OdDb::kLnWt053); // the nearest standard weight
    EXPECT_EQ(h->colorIndex(), 1);
    h.close();
    // The leading line break tells the listing made by "?" from a mention of the name inside some
    // other message.
    EXPECT_NE(out.find("\nCORRENTE"), std::string::npos);
    // Set to a missing layer only says so; a bad colour, lineweight or new name ends the command.
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_S", RTSTR, "NESSUNO", RTSTR, "", RTNONE), RTNORM);
    EXPECT_NE(out.find("Cannot find layer \"NESSUNO\"."), std::string::npos);
    EXPECT_EQ(gch::sysVarString("CLAYER"), "CORRENTE");
    EXPECT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_C", RTSTR, "viola", RTSTR, "", RTNONE), RTERROR);
    // The largest standard lineweight is 2.11 mm, so 3 is out of range and is not rounded to it.
    EXPECT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_LW", RTSTR, "3", RTSTR, "", RTNONE), RTERROR);
    // The character < is not allowed in symbol names.
    EXPECT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_M", RTSTR, "NO<ME", RTSTR, "", RTNONE), RTERROR);
}

TEST_F(HostCommandTest, WblockOfABlockThatCannotBeReadFailsWithoutWriting)
{
    double o[3] = {0, 0, 0}, p[3] = {1, 0, 0}, q[3] = {1, 1, 0};
    RbPtr blk = owned(odutBuildList(RTDXF0, "BLOCK", 2, "PEZZO", 70, 0, 10, o, 0));
    RbPtr l = owned(odutBuildList(RTDXF0, "LINE", 10, p, 11, q, 0));
    RbPtr end = owned(odutBuildList(RTDXF0, "ENDBLK", 0));
    // The order matters: between BLOCK and ENDBLK the entities made go into the block definition,
    // not into the drawing.
    ASSERT_EQ(gcdbEntMake(blk.get()), RTNORM);
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    ASSERT_EQ(gcdbEntMake(end.get()), RTNORM);
    int written = 0;
    // This writer counts its calls and reports success without creating a file, so the count tells
    // whether WBLOCK got as far as writing.
    gchSetDrawingWriter([&](const std::string&, OdDbDatabase*, const std::string&) { return ++written, true; });
    // Keeps a file of that name already on disk from raising a question the list has no answer
    // for.
    gch::setSysVarInt("EXPERT", 2);
    {
        // Held open for write by someone else, the block cannot be read for the file.
        OdDbObjectPointer<OdDbBlockTableRecord> held(db()->getBlockId("PEZZO"), OdDb::kForWrite);
        ASSERT_TRUE(held.object());
        EXPECT_EQ(gcedCommand(RTSTR, "_WBLOCK", RTSTR, "/tmp/pezzo.dxf", RTSTR, "PEZZO", RTNONE), RTERROR);
        EXPECT_EQ(written, 0);
    }
    // The same list succeeds once the braces above have closed the block, which shows that the
    // open record was the cause of the failure.
    EXPECT_EQ(gcedCommand(RTSTR, "_WBLOCK", RTSTR, "/tmp/pezzo.dxf", RTSTR, "PEZZO", RTNONE), RTNORM);
    EXPECT_EQ(written, 1);
    gchSetDrawingWriter(gchDxfDrawingWriter());
}

TEST_F(HostCommandTest, EditingCommandsTable)
{
    // One step: send() issues the command and check() looks at the drawing right after it. Both
    // capture the test's locals by reference, so b, filled in by the check of COPY, is shared.
    struct Case {
        const char* what;
        std::function<int()> send;
        std::function<void()> check;
    };
    OdDbObjectId b;
    // The order is part of the test, since each step starts from what the one before left. The
    // line moves to (10,5) and back, is copied, turns by 90 degrees and back again, is cut, erased
    // and restored, and is then selected.
    const Case cases[] = {
        {"MOVE by two points",
         [&] { return gcedCommand(RTSTR, "_MOVE", RTENAME, na, RTSTR, "", RTSTR, "0,0", RTSTR, "10,5", RTNONE); },
         [&] {
             EXPECT_TRUE(start(a).isEqualTo(OdGePoint3d(10, 5, 0)));
             EXPECT_TRUE(end(a).isEqualTo(OdGePoint3d(20, 5, 0)));
         }},
        {"MOVE by a displacement",
         [&] { return gcedCommand(RTSTR, "_MOVE", RTENAME, na, RTSTR, "", RTSTR, "-10,-5", RTSTR, "", RTNONE); },
         [&] { EXPECT_TRUE(start(a).isEqualTo(OdGePoint3d(0, 0, 0))); }},
        {"COPY",
         [&] { return gcedCommand(RTSTR, "_COPY", RTENAME, na, RTSTR, "", RTSTR, "0,0", RTSTR, "0,10", RTNONE); },
         [&] {
             // The copy is appended after the original, so it is the last entity. It must have an
             // id of its own and keep the layer.
             ads_name l;
             ASSERT_EQ(gcdbEntLast(l), RTNORM);
             b = gchNameToId(l);
             EXPECT_NE(b, a);
             EXPECT_TRUE(start(b).isEqualTo(OdGePoint3d(0, 10, 0)));
             RbPtr copy = get(b);
             EXPECT_STREQ(group(copy.get(), 8)->resval.rstring, "MURI");
         }},
        {"ROTATE by an angle",
         [&] { return gcedCommand(RTSTR, "_ROTATE", RTENAME, na, RTSTR, "", RTSTR, "0,0", RTSTR, "90", RTNONE); },
         [&] { EXPECT_TRUE(end(a).isEqualTo(OdGePoint3d(0, 10, 0), OdGeTol(1e-9))); }},
        {"ROTATE by reference",
         [&] {
             double p[3] = {0, 0, 0};
             // By reference the turn is the new angle less the reference angle, here 0 - 90 = -90
             // degrees, which brings the end from (0,10) back to (10,0).
             return gcedCommand(RTSTR, "_ROTATE", RTENAME, na, RTSTR, "", RTPOINT, p, RTSTR, "_R", RTREAL, 90.0, RTREAL,
                                0.0, RTNONE);
         },
         [&] { EXPECT_TRUE(end(a).isEqualTo(OdGePoint3d(10, 0, 0), OdGeTol(1e-9))); }},
        {"BREAK between two points",
         [&] {
             double p1[3] = {3, 0, 0}, p2[3] = {6, 0, 0};
             // The list between RTLB and RTLE is a single answer: the entity together with the
             // point where it was picked, which serves as the first break point.
             return gcedCommand(RTSTR, "_BREAK", RTLB, RTENAME, na, RTPOINT, p1, RTLE, RTPOINT, p2, RTNONE);
         },
         [&] {
             // Of the line from 0 to 10 the original keeps 0 to 3, and the part from 6 to 10
             // becomes a new entity, the last in the drawing.
             EXPECT_TRUE(end(a).isEqualTo(OdGePoint3d(3, 0, 0)));
             ads_name l;
             ASSERT_EQ(gcdbEntLast(l), RTNORM);
             EXPECT_TRUE(start(gchNameToId(l)).isEqualTo(OdGePoint3d(6, 0, 0)));
             EXPECT_TRUE(end(gchNameToId(l)).isEqualTo(OdGePoint3d(10, 0, 0)));
         }},
        {"ERASE", [&] { return gcedCommand(RTSTR, "_ERASE", RTENAME, na, RTSTR, "", RTNONE); },
         [&] { EXPECT_TRUE(a.isErased()); }},
        {"OOPS", [&] { return gcedCommand(RTSTR, "_OOPS", RTNONE); }, [&] { EXPECT_FALSE(a.isErased()); }},
        {"SELECT makes the previous selection",
         [&] { return gcedCommand(RTSTR, "_SELECT", RTENAME, na, RTSTR, "", RTNONE); },
         [&] {
             ads_name ss;
             ASSERT_EQ(gcedSSGet("_P", nullptr, nullptr, nullptr, ss), RTNORM);
             // The whole list is compared, so a further entity in the previous selection would
             // fail too.
             EXPECT_EQ(gchSelectionSetIds(ss), std::vector<OdDbObjectId>{a});
             gcedSSFree(ss);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.send(), RTNORM);
        // RTNORM alone does not tell that a command has ended, as it may be waiting for more
        // input. This check shows that the list answered its last prompt.
        EXPECT_FALSE(gch::hasPendingCommand());
        c.check();
    }
}

TEST_F(HostCommandTest, LockedLayersAreLeftAlone)
{
    {
        // The braces close the layer before MOVE is sent, since the command has to read the lock
        // from it.
        OdDbObjectPointer<OdDbLayerTableRecord> l(db()->getLayerId("MURI"), OdDb::kForWrite);
        l->setIsLocked(true);
    }
    // A selection left empty by the lock is no failure: the command returns RTNORM, so the test
    // checks the position and the message.
    ASSERT_EQ(gcedCommand(RTSTR, "_MOVE", RTENAME, na, RTSTR, "", RTSTR, "0,0", RTSTR, "10,5", RTNONE), RTNORM);
    EXPECT_TRUE(start(a).isEqualTo(OdGePoint3d(0, 0, 0)));
    EXPECT_NE(out.find("on a locked layer"), std::string::npos);
}

TEST_F(HostCommandTest, InsertExplodeAndAttributes)
{
    double o[3] = {0, 0, 0}, p[3] = {1, 0, 0};
    // The 2 in group 70 marks a block that has attribute definitions.
    RbPtr blk = owned(odutBuildList(RTDXF0, "BLOCK", 2, "PORTA", 70, 2, 10, o, 0));
    ASSERT_EQ(gcdbEntMake(blk.get()), RTNORM);
    RbPtr l = owned(odutBuildList(RTDXF0, "LINE", 10, o, 11, p, 0));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    RbPtr def = owned(odutBuildList(RTDXF0, "ATTDEF", 10, o, 40, 1.0, 1, "P1", 3, "Codice", 2, "CODICE", 70, 0, 0));
    ASSERT_EQ(gcdbEntMake(def.get()), RTNORM);
    RbPtr end = owned(odutBuildList(RTDXF0, "ENDBLK", 0));
    ASSERT_EQ(gcdbEntMake(end.get()), RTNORM);
    // With ATTREQ at 1 INSERT asks for attribute values, which is what uses up the "A12" at the
    // end of the list.
    gch::setSysVarInt("ATTREQ", 1);
    // The answers in order are the name, the point, X scale 2, an empty Y scale that takes the X
    // value, rotation 0 and the attribute. Hence groups 41 and 42 are both 2.
    ASSERT_EQ(gcedCommand(RTSTR, "_-INSERT", RTSTR, "PORTA", RTSTR, "5,5", RTSTR, "2", RTSTR, "", RTSTR, "0", RTSTR,
                          "A12", RTNONE),
              RTNORM);
    ads_name ln;
    ASSERT_EQ(gcdbEntLast(ln), RTNORM);
    RbPtr ins = owned(gcdbEntGet(ln));
    EXPECT_STREQ(group(ins.get(), 0)->resval.rstring, "INSERT");
    EXPECT_STREQ(group(ins.get(), 2)->resval.rstring, "PORTA");
    EXPECT_DOUBLE_EQ(group(ins.get(), 41)->resval.rreal, 2);
    EXPECT_DOUBLE_EQ(group(ins.get(), 42)->resval.rreal, 2);
    ads_name an;
    // The step from an insert goes into its attributes before it reaches the next entity of the
    // drawing.
    ASSERT_EQ(gcdbEntNext(ln, an), RTNORM);
    RbPtr att = owned(gcdbEntGet(an));
    EXPECT_STREQ(group(att.get(), 0)->resval.rstring, "ATTRIB");
    EXPECT_STREQ(group(att.get(), 1)->resval.rstring, "A12");
    // An unknown block fails the command.
    EXPECT_EQ(gcedCommand(RTSTR, "_-INSERT", RTSTR, "NESSUNO", RTSTR, "0,0", RTNONE), RTERROR);
    // EXPLODE of the last entity leaves its pieces in its place.
    int before = entities();
    ASSERT_EQ(gcedCommand(RTSTR, "_EXPLODE", RTENAME, ln, RTSTR, "", RTNONE), RTNORM);
    EXPECT_TRUE(gchNameToId(ln).isErased());
    // Taking the insert away leaves before - 1 entities, so a larger count means at least one
    // piece was added.
    EXPECT_GT(entities(), before - 1);
    ads_name last;
    ASSERT_EQ(gcdbEntLast(last), RTNORM);
    EXPECT_NE(gchNameToId(last), gchNameToId(ln));
}

TEST_F(HostCommandTest, ViewsSpacesAndFiles)
{
    ASSERT_EQ(gcedCommand(RTSTR, "_VPOINT", RTSTR, "1,-1,1", RTNONE), RTNORM);
    double d[3];
    gch::sysVarPoint("VIEWDIR", d);
    EXPECT_DOUBLE_EQ(d[0], 1);
    EXPECT_DOUBLE_EQ(d[1], -1);
    // The empty answer takes the default, the current UCS. That is still the world here, so the
    // view direction becomes (0,0,1).
    ASSERT_EQ(gcedCommand(RTSTR, "_PLAN", RTSTR, "", RTNONE), RTNORM);
    gch::sysVarPoint("VIEWDIR", d);
    EXPECT_DOUBLE_EQ(d[2], 1);
    EXPECT_DOUBLE_EQ(d[0], 0);
    ASSERT_EQ(gcedCommand(RTSTR, "_DDVPOINT", RTSTR, "0,-1,0", RTNONE), RTNORM);
    gch::sysVarPoint("VIEWDIR", d);
    EXPECT_DOUBLE_EQ(d[1], -1);
    // UCS: a new origin, then back to the world.
    ASSERT_EQ(gcedCommand(RTSTR, "_UCS", RTSTR, "10,20,0", RTNONE), RTNORM);
    gch::sysVarPoint("UCSORG", d);
    EXPECT_DOUBLE_EQ(d[1], 20);
    EXPECT_EQ(gch::sysVarInt("WORLDUCS"), 0);
    ASSERT_EQ(gcedCommand(RTSTR, "_UCS", RTSTR, "_W", RTNONE), RTNORM);
    gch::sysVarPoint("UCSORG", d);
    EXPECT_DOUBLE_EQ(d[1], 0);
    EXPECT_EQ(gch::sysVarInt("WORLDUCS"), 1);
    // Spaces: only with a layout.
    EXPECT_EQ(gcedCommand(RTSTR, "_MSPACE", RTNONE), RTERROR);
    // TILEMODE 0 switches to the layout, without which MSPACE has just failed.
    gch::setSysVarInt("TILEMODE", 0);
    ASSERT_EQ(gcedCommand(RTSTR, "_PSPACE", RTNONE), RTNORM);
    // Viewport 1 is the paper space itself; MSPACE then moves into viewport 2.
    EXPECT_EQ(gch::sysVarInt("CVPORT"), 1);
    ASSERT_EQ(gcedCommand(RTSTR, "_MSPACE", RTNONE), RTNORM);
    EXPECT_EQ(gch::sysVarInt("CVPORT"), 2);
    // The current viewport is an entity of the layout: VPLAYER freezes the layer in it.
    OdDbObjectId vpId;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ps(db()->getPaperSpaceId(), OdDb::kForWrite);
        OdSmartPtr<OdDbViewport> vp = OdDbViewport::createObject();
        // The number has to match CVPORT, which MSPACE left at 2, for the entity to count as the
        // current viewport that VPLAYER changes.
        vp->setNumber(2);
        ASSERT_EQ(ps->appendOdDbEntity(vpId, vp.get()), eOk);
        vp->close();
    }
    // The list freezes MURI, chooses the current viewport with _C and ends with the empty string.
    ASSERT_EQ(gcedCommand(RTSTR, "_VPLAYER", RTSTR, "_F", RTSTR, "MURI", RTSTR, "_C", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(gchViewportFrozenLayers(2), std::vector<std::string>{"MURI"});
    {
        OdDbObjectPointer<OdDbViewport> vp(vpId, OdDb::kForRead);
        // The same state is checked from the other side: the call above gives names by viewport
        // number, the entity holds layer ids.
        ASSERT_EQ(vp->frozenLayers().size(), 1u);
        EXPECT_EQ(vp->frozenLayers()[0], db()->getLayerId("MURI"));
    }
    gch::setSysVarInt("TILEMODE", 1);
    // SAVEAS and WBLOCK hand their drawing to the writer installed: the DXF writer at start.
    const std::filesystem::path scratch = EDFX_TEST_SCRATCH;
    std::filesystem::create_directories(scratch);
    const std::string real = (scratch / "pianta.dxf").string();
    // A file from an earlier run is removed first, so finding one afterwards proves that this
    // SAVEAS wrote it.
    std::filesystem::remove(real);
    EXPECT_EQ(gcedCommand(RTSTR, "_SAVEAS", RTSTR, "_DXF", RTSTR, "_V", RTSTR, "_R12", RTSTR, "", RTSTR, real.c_str(),
                          RTNONE),
              RTNORM);
    EXPECT_TRUE(std::filesystem::exists(real));
    std::vector<std::string> saved;
    gch::setSysVarInt("EXPERT", 2); // files of earlier runs are replaced without a question
    // This writer saves nothing but notes each call as one string: path, format, the word
    // "drawing" if it was given the test's own database, and type@layer for each entity in its
    // model space.
    gchSetDrawingWriter([&](const std::string& path, OdDbDatabase* d2, const std::string& format) {
        std::string what = d2 == db() ? " drawing" : "";
        OdDbObjectPointer<OdDbBlockTableRecord> ms(d2->getModelSpaceId(), OdDb::kForRead);
        for (const OdDbObjectId& id : ms->entityIds()) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            what += " " + e->dxfTypeName() + "@" + e->layer();
        }
        saved.push_back(path + " " + format + what);
        return true;
    });
    ASSERT_EQ(gcedCommand(RTSTR, "_SAVEAS", RTSTR, "_DXF", RTSTR, "_V", RTSTR, "_R12", RTSTR, "", RTSTR,
                          "/tmp/pianta.dxf", RTNONE),
              RTNORM);
    // The empty name means that no block is written but a selection, so the base point and the
    // objects follow.
    ASSERT_EQ(
        gcedCommand(RTSTR, "_WBLOCK", RTSTR, "/tmp/parte.dxf", RTSTR, "", RTSTR, "0,0", RTENAME, na, RTSTR, "", RTNONE),
        RTNORM);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], "/tmp/pianta.dxf DXF R12 drawing LINE@MURI");
    EXPECT_EQ(saved[1], "/tmp/parte.dxf DXF LINE@MURI"); // a new drawing of the selection
    EXPECT_TRUE(a.isErased());                           // written out of the drawing
    // OOPS also brings back what WBLOCK took out of the drawing, not just the entities removed by
    // ERASE.
    ASSERT_EQ(gcedCommand(RTSTR, "_OOPS", RTNONE), RTNORM);
    EXPECT_FALSE(a.isErased());
    gchSetDrawingWriter(gchDxfDrawingWriter());
}

TEST_F(HostCommandTest, InsertOfADrawingFileOnTheSupportPath)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "edfx_hostdb_support";
    fs::create_directories(dir);
    // The reader installed below does not open the file, so its content does not matter; it only
    // has to be there for the search to find.
    std::ofstream(dir / "FINESTRA.dxf") << "stand-in\n";
    gchSetSupportPath(dir.string());
    std::vector<std::string> read;
    // The reader gives a drawing with a line and a circle on its own layers.
    gchSetDrawingReader([&](const std::string& path, OdDbDatabasePtr& out) {
        // Keeps the bare file name, so the comparison does not depend on where the scratch folder
        // lies.
        read.push_back(fs::path(path).filename().string());
        // The new database must have its standard tables and model space, because the entities and
        // layers are put into them next.
        out = OdDbDatabase::createObject(true);
        OdDbObjectPointer<OdDbBlockTableRecord> ms(out->getModelSpaceId(), OdDb::kForWrite);
        OdSmartPtr<OdDbLine> l = OdDbLine::createObject();
        l->setStartPoint(OdGePoint3d(0, 0, 0));
        l->setEndPoint(OdGePoint3d(1, 0, 0));
        // The layer is made in the drawing being read. The insert has to carry such layers over,
        // which the test checks in its own drawing with VETRO.
        l->setLayer(out->getOrCreateLayer("TELAIO"));
        ms->appendOdDbEntity(l.get());
        l->close();
        OdSmartPtr<OdDbCircle> c = OdDbCircle::createObject();
        c->setRadius(0.5);
        c->setLayer(out->getOrCreateLayer("VETRO"));
        ms->appendOdDbEntity(c.get());
        c->close();
        return true;
    });
    // The command asks for a .dwg, while the folder holds a .dxf of the same name; the next check
    // shows that this one is read. The three empty answers take the default scales and rotation.
    ASSERT_EQ(
        gcedCommand(RTSTR, "_-INSERT", RTSTR, "FINESTRA.dwg", RTSTR, "2,3", RTSTR, "", RTSTR, "", RTSTR, "", RTNONE),
        RTNORM);
    EXPECT_EQ(read, std::vector<std::string>{"FINESTRA.dxf"});
    OdDbObjectId bid = db()->getBlockId("FINESTRA");
    ASSERT_FALSE(bid.isNull());
    OdDbObjectPointer<OdDbBlockTableRecord> btr(bid, OdDb::kForRead);
    EXPECT_EQ(btr->entityIds().size(), 2u);
    // Closes the definition before the next insert needs it.
    btr.close();
    EXPECT_FALSE(db()->getLayerId("VETRO").isNull());
    ads_name last;
    ASSERT_EQ(gcdbEntLast(last), RTNORM);
    RbPtr ins = owned(gcdbEntGet(last));
    EXPECT_STREQ(group(ins.get(), 2)->resval.rstring, "FINESTRA");
    // The second insert uses the block now in the drawing.
    ASSERT_EQ(gcedCommand(RTSTR, "_-INSERT", RTSTR, "FINESTRA", RTSTR, "5,3", RTSTR, "", RTSTR, "", RTSTR, "", RTNONE),
              RTNORM);
    // Still one entry: the reader was not called again.
    EXPECT_EQ(read.size(), 1u);
    gchSetDrawingReader(gchDxfDrawingReader());
    gchSetSupportPath("");
    fs::remove_all(dir);
}

} // namespace

namespace {

// Unlike HostCommandTest it draws no line in its set-up.
class DimensionCommandTest : public DbHostTest {};

TEST_F(DimensionCommandTest, DimensionsTextMovesAndStyles)
{
    double p1[3] = {0, 0, 0}, p2[3] = {10, 3, 0}, loc[3] = {5, -4, 0};
    // DIM keeps asking for further dimensions until _EXIT, so one list draws three. An empty text
    // answer keeps the measured value, and in "<> cm" the brackets stand for it.
    ASSERT_EQ(gcedCommand(RTSTR, "_DIM", RTSTR, "_HOR", RT3DPOINT, p1, RT3DPOINT, p2, RT3DPOINT, loc, RTSTR, "", RTSTR,
                          "_ALI", RT3DPOINT, p1, RT3DPOINT, p2, RT3DPOINT, loc, RTSTR, "<> cm", RTSTR, "_ROT", RTSTR,
                          "90", RT3DPOINT, p1, RT3DPOINT, p2, RT3DPOINT, loc, RTSTR, "", RTSTR, "_EXIT", RTNONE),
              RTNORM);
    EXPECT_FALSE(gch::hasPendingCommand());
    // The three dimensions, newest last: their kind flags, points and measured values.
    ads_name ss;
    RbPtr f = owned(odutBuildList(RTDXF0, "DIMENSION", 0));
    ASSERT_EQ(gcedSSGet("X", nullptr, nullptr, f.get(), ss), RTNORM);
    ASSERT_EQ(count(ss), 3);
    // The 32 says that the picture block belongs to this dimension alone; the rest is the kind, 0
    // for horizontal or rotated and 1 for aligned. The distances from (0,0) to (10,3) are 10
    // across, the root of 100 + 9 along the line, and 3 upwards.
    struct {
        int flags;
        double measured;
        const char* text;
    } expected[] = {{32, 10, ""}, {33, std::sqrt(109.0), "<> cm"}, {32, 3, ""}};
    for (int i = 0; i < 3; ++i) {
        ads_name e;
        ASSERT_EQ(gcedSSName(ss, i, e), RTNORM);
        RbPtr l = owned(gcdbEntGet(e));
        ASSERT_TRUE(group(l.get(), 70)) << i;
        EXPECT_EQ(group(l.get(), 70)->resval.rint, expected[i].flags) << i;
        EXPECT_NEAR(group(l.get(), 42)->resval.rreal, expected[i].measured, 1e-9) << i;
        const resbuf* t = group(l.get(), 1); // no text group for the measured value
        EXPECT_STREQ(t ? t->resval.rstring : "", expected[i].text) << i;
        ASSERT_TRUE(group(l.get(), 2)) << i; // the picture block
        EXPECT_FALSE(db()->getBlockId(group(l.get(), 2)->resval.rstring).isNull()) << i;
        // Group 14 is the start of the second extension line, which is p2 in all three.
        EXPECT_DOUBLE_EQ(group(l.get(), 14)->resval.rpoint[0], 10) << i;
    }
    // The horizontal one's dimension line runs at the location's y.
    ads_name first;
    gcedSSName(ss, 0, first);
    RbPtr hor = owned(gcdbEntGet(first));
    EXPECT_DOUBLE_EQ(group(hor.get(), 10)->resval.rpoint[1], -4);
    // The text sits in the middle of the dimension line, halfway between 0 and 10.
    EXPECT_DOUBLE_EQ(group(hor.get(), 11)->resval.rpoint[0], 5);
    gcedSSFree(ss);
    // TEDIT picks the dimension at its text and moves the text.
    double at[3] = {5, -4, 0}, to[3] = {5, -6, 0};
    ASSERT_EQ(gcedCommand(RTSTR, "_TEDIT", RT3DPOINT, at, RT3DPOINT, to, RTNONE), RTNORM);
    ads_name moved;
    ASSERT_EQ(gcdbEntLast(moved), RTNORM);
    bool found = false;
    // The filter asks for a dimension whose text point is the new position, so finding exactly one
    // shows that TEDIT moved the text of a single dimension.
    RbPtr all = owned(odutBuildList(RTDXF0, "DIMENSION", 11, to, 0));
    if (gcedSSGet("X", nullptr, nullptr, all.get(), ss) == RTNORM) {
        found = count(ss) == 1;
        // Freed only here, inside the branch where the search returned a set.
        gcedSSFree(ss);
    }
    EXPECT_TRUE(found);
    // -DIMSTYLE saves the current variables under a name and restores them.
    gch::setSysVarReal("DIMSCALE", 50);
    ASSERT_EQ(gcedCommand(RTSTR, "_-DIMSTYLE", RTSTR, "_S", RTSTR, "EDFX_50", RTNONE), RTNORM);
    EXPECT_EQ(gch::sysVarString("DIMSTYLE"), "EDFX_50");
    // Moves the variable away from the saved 50, so that reading 50 at the end can come only from
    // restoring the style.
    gch::setSysVarReal("DIMSCALE", 1);
    ASSERT_EQ(gcedCommand(RTSTR, "_-DIMSTYLE", RTSTR, "_R", RTSTR, "Standard", RTNONE), RTNORM);
    EXPECT_EQ(gch::sysVarString("DIMSTYLE"), "Standard");
    // The empty answer takes the default option, which restores a style. The name is given in
    // lower case, and the variable shows it as it was saved.
    ASSERT_EQ(gcedCommand(RTSTR, "_DIMSTYLE", RTSTR, "", RTSTR, "edfx_50", RTNONE), RTNORM);
    EXPECT_EQ(gch::sysVarString("DIMSTYLE"), "EDFX_50");
    EXPECT_DOUBLE_EQ(gch::sysVarReal("DIMSCALE"), 50);
    EXPECT_EQ(gcedCommand(RTSTR, "_-DIMSTYLE", RTSTR, "_R", RTSTR, "NESSUNO", RTNONE), RTERROR);
    // A kind this host does not draw fails the command.
    EXPECT_EQ(gcedCommand(RTSTR, "_DIM1", RTSTR, "_ORDINATE", RTNONE), RTERROR);
}

TEST_F(DimensionCommandTest, AttributeEditorTakesTheDialogAnswers)
{
    double o[3] = {0, 0, 0};
    RbPtr blk = owned(odutBuildList(RTDXF0, "BLOCK", 2, "VANO", 70, 2, 10, o, 0));
    ASSERT_EQ(gcdbEntMake(blk.get()), RTNORM);
    RbPtr def = owned(odutBuildList(RTDXF0, "ATTDEF", 10, o, 40, 1.0, 1, "?", 3, "Nome", 2, "NOME", 70, 0, 0));
    ASSERT_EQ(gcdbEntMake(def.get()), RTNORM);
    RbPtr end = owned(odutBuildList(RTDXF0, "ENDBLK", 0));
    ASSERT_EQ(gcdbEntMake(end.get()), RTNORM);
    RbPtr ins = owned(odutBuildList(RTDXF0, "INSERT", 2, "VANO", 10, o, 66, 1, 0));
    // Group 66 announces attributes, so the insert is complete only once the ATTRIB and the SEQEND
    // below have been made.
    ASSERT_EQ(gcdbEntMake(ins.get()), RTNORM);
    RbPtr att = owned(odutBuildList(RTDXF0, "ATTRIB", 10, o, 40, 1.0, 1, "vecchio", 2, "NOME", 70, 0, 0));
    ASSERT_EQ(gcdbEntMake(att.get()), RTNORM);
    RbPtr seq = owned(odutBuildList(RTDXF0, "SEQEND", 0));
    ASSERT_EQ(gcdbEntMake(seq.get()), RTNORM);
    ads_name ref, a;
    // The last entity is the insert itself; its attributes and SEQEND are not counted as entities
    // of their own here.
    ASSERT_EQ(gcdbEntLast(ref), RTNORM);
    // The answers are queued before the command because the dialog takes them from the input while
    // gcedCommand runs.
    feed({"@set NOME Bagno", "@ok"});
    ASSERT_EQ(gcedCommand(RTSTR, "_DDATTE", RTENAME, ref, RTNONE), RTNORM);
    ASSERT_EQ(gcdbEntNext(ref, a), RTNORM);
    RbPtr l = owned(gcdbEntGet(a));
    EXPECT_STREQ(group(l.get(), 1)->resval.rstring, "Bagno");
    feed({"@set NOME Cucina", "@cancel"});
    EXPECT_EQ(gcedCommand(RTSTR, "_DDATTE", RTENAME, ref, RTNONE), RTCAN);
    // An entity list is a snapshot, so the attribute is read again. It must still hold the value
    // from the dialog that was accepted.
    RbPtr l2 = owned(gcdbEntGet(a));
    EXPECT_STREQ(group(l2.get(), 1)->resval.rstring, "Bagno");
}

} // namespace

TEST_F(HostCommandTest, LinetypesLoadedFromALinFileOnTheSupportPath)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "edfx_hostdb_lin";
    fs::create_directories(dir);
    // Comments, a definition without its pattern, a complex element and CR LF line ends.
    std::ofstream(dir / "prova.lin", std::ios::binary)
        << ";; prova\r\n*TRATTO,Tratto __ __\r\nA,10,-5\r\n*ORFANO,senza motivo\r\n"
           "*PUNTO,Punto . .\r\nA,0,-2.5\r\n*TESTO,Con testo\r\nA,4,-1,[\"T\",STANDARD,S=1],-1\r\n";
    gchSetSupportPath(dir.string());
    // "tratto" matches without regard to case, T* matches TRATTO once more as well as TESTO, and
    // ORFANO is named but has no pattern line, so it is passed over without failing the command.
    // PUNTO matches none of the three.
    ASSERT_EQ(gcedCommand(RTSTR, "_-LINETYPE", RTSTR, "_Load", RTSTR, "tratto,T*,ORFANO", RTSTR, "prova.lin", RTSTR, "",
                          RTNONE),
              RTNORM);
    struct Case {
        const char* name;
        std::vector<double> dashes;
    };
    // In TESTO the bracketed text element adds no dash, so 4, -1 and -1 remain.
    for (const Case& c : {Case{"TRATTO", {10, -5}}, Case{"TESTO", {4, -1, -1}}}) {
        SCOPED_TRACE(c.name);
        OdDbObjectPointer<OdDbLinetypeTableRecord> lt(db()->getLinetypeId(c.name), OdDb::kForRead);
        ASSERT_TRUE(lt.object());
        ASSERT_EQ(lt->numDashes(), static_cast<int>(c.dashes.size()));
        double length = 0;
        for (int i = 0; i < lt->numDashes(); ++i) {
            EXPECT_DOUBLE_EQ(lt->dashLengthAt(i), c.dashes[i]);
            // Gaps are negative, so the pattern length adds up absolute values: 10 + 5 = 15 for
            // TRATTO and 4 + 1 + 1 = 6 for TESTO.
            length += std::fabs(c.dashes[i]);
        }
        EXPECT_DOUBLE_EQ(lt->patternLength(), length);
    }
    // Neither the definition without a pattern nor the one that was not asked for may leave a
    // record in the table.
    EXPECT_TRUE(db()->getLinetypeId("ORFANO").isNull());
    EXPECT_TRUE(db()->getLinetypeId("PUNTO").isNull());
    // A second load keeps what is there; a file or a name that is not there fails.
    EXPECT_EQ(gcedCommand(RTSTR, "_-LINETYPE", RTSTR, "_L", RTSTR, "TRATTO", RTSTR, "prova.lin", RTSTR, "", RTNONE),
              RTNORM);
    EXPECT_NE(out.find("Linetype TRATTO is already loaded."), std::string::npos) << out;
    EXPECT_NE(gcedCommand(RTSTR, "_-LINETYPE", RTSTR, "_L", RTSTR, "NESSUNO", RTSTR, "prova.lin", RTSTR, "", RTNONE),
              RTNORM);
    EXPECT_NE(gcedCommand(RTSTR, "_-LINETYPE", RTSTR, "_L", RTSTR, "*", RTSTR, "manca.lin", RTSTR, "", RTNONE), RTNORM);
    EXPECT_NE(out.find("Can't find or open linetype file manca.lin."), std::string::npos) << out;
    // Set makes a loaded one current.
    ASSERT_EQ(gcedCommand(RTSTR, "_-LINETYPE", RTSTR, "_S", RTSTR, "TRATTO", RTSTR, "", RTNONE), RTNORM);
    // The current linetype is kept as an id, so it is compared with the id of the loaded record.
    EXPECT_EQ(db()->getCELTYPE(), db()->getLinetypeId("TRATTO"));
    gchSetSupportPath("");
    fs::remove_all(dir);
}
