// The option sequences the module sends to host commands, with the typed values it sends
// (reals, shorts, points), each followed by the state of the drawing it expects.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "db_fixture.h"

namespace {

namespace fs = std::filesystem;

// Tests that send option lists to host commands and then check two things: the return code and
// what the drawing holds afterwards. The fixture draws one line on layer MURI, kept as an id and
// as an ads_name. Its readers fetch DXF groups by entity id, and last() finds what a command has
// just made. Answers meant for the user are queued with feed() and consumed where a list sends a
// backslash; hasPendingCommand() tells a finished command from one still waiting. Steps inside a
// test build on one another, so later coordinates depend on earlier edits and the order matters.
class SentSequenceTest : public DbHostTest {
protected:
    void SetUp() override
    {
        DbHostTest::SetUp();
        gch::setSysVarInt("CMDECHO", 0);
        a = line(0, 0, 10, 0, "MURI");
        gchIdToName(a, na);
    }
    // Returns a point far outside the drawing when the group is missing, so a comparison fails
    // instead of passing by chance against the origin. The value is read as a point without
    // checking its type, so the code must be one that holds a point.
    OdGePoint3d pointOf(const OdDbObjectId& id, int code)
    {
        // The list has to stay owned here while g is in use, because g points into it.
        RbPtr l = get(id);
        const resbuf* g = group(l.get(), code);
        if (!g) return OdGePoint3d(1e99, 1e99, 1e99);
        return OdGePoint3d(g->resval.rpoint[0], g->resval.rpoint[1], g->resval.rpoint[2]);
    }
    // A missing group gives -1e99, which none of the expected values can match. Angles such as
    // group 50 come back in radians, whatever unit the command was given.
    double realOf(const OdDbObjectId& id, int code)
    {
        RbPtr l = get(id);
        const resbuf* g = group(l.get(), code);
        return g ? g->resval.rreal : -1e99;
    }
    // A missing group and a null string both give an empty string. Group 0 is the entity type and
    // group 2 the block name.
    std::string textOf(const OdDbObjectId& id, int code)
    {
        RbPtr l = get(id);
        const resbuf* g = group(l.get(), code);
        return g && g->resval.rstring ? g->resval.rstring : "";
    }
    // Gives a null id when the drawing has no entity. For an insertion with attributes it gives
    // the INSERT itself, not the attribute that follows it, and InsertSequences relies on that.
    OdDbObjectId last()
    {
        ads_name n;
        if (gcdbEntLast(n) != RTNORM) return OdDbObjectId();
        return gchNameToId(n);
    }
    // Selects over the whole drawing with a filter on the entity type. The selection call does not
    // return RTNORM when nothing matches, and that is reported as 0.
    int countOf(const char* type)
    {
        RbPtr f = owned(odutBuildList(RTDXF0, type, 0));
        ads_name ss;
        if (gcedSSGet("X", nullptr, nullptr, f.get(), ss) != RTNORM) return 0;
        int n = count(ss);
        // Selection sets are a limited resource of the host and have to be released by whoever
        // asked for them.
        gcedSSFree(ss);
        return n;
    }
    // A block with a line and, when tagged, one attribute definition.
    void defineBlock(const char* name, const char* tag = nullptr)
    {
        double o[3] = {0, 0, 0}, p[3] = {1, 0, 0};
        // Group 70 is 2 when the block holds attribute definitions and 0 otherwise, so it has to
        // agree with whether the ATTDEF below is made.
        RbPtr b = owned(odutBuildList(RTDXF0, "BLOCK", 2, name, 70, tag ? 2 : 0, 10, o, 0));
        ASSERT_EQ(gcdbEntMake(b.get()), RTNORM);
        RbPtr l = owned(odutBuildList(RTDXF0, "LINE", 8, "0", 10, o, 11, p, 0));
        ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
        if (tag) {
            // The default value is "0.00", so an insertion that shows another text must have taken
            // it from the command's answers.
            RbPtr d = owned(odutBuildList(RTDXF0, "ATTDEF", 10, o, 40, 1.0, 1, "0.00", 3, "Quota", 2, tag, 70, 0, 0));
            ASSERT_EQ(gcdbEntMake(d.get()), RTNORM);
        }
        RbPtr e = owned(odutBuildList(RTDXF0, "ENDBLK", 0));
        ASSERT_EQ(gcdbEntMake(e.get()), RTNORM);
    }
    // The same line twice: the id is for reading it back, the ads_name for passing it to commands
    // as RTENAME.
    OdDbObjectId a;
    ads_name na;
};

// Within the layer command an option is followed by its value, if it has one, and then by the name
// of the layer it applies to. The empty string at the end closes the option loop; without it the
// command would stay pending.
TEST_F(SentSequenceTest, LayerSequencesWithTypedValues)
{
    OdDbObjectPointer<OdDbLayerTableRecord> h;
    gch::setSysVarInt("REGENMODE", 0);
    // Make with linetype, lineweight as a real in millimetres, colour as an integer, then off.
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_N", RTSTR, "EDFXMURI$300", RTSTR, "_L", RTSTR, "Continuous", RTSTR,
                          "EDFXMURI$300", RTSTR, "_LW", RTREAL, 0.35, RTSTR, "EDFXMURI$300", RTSTR, "_C", RTSHORT, 3,
                          RTSTR, "EDFXMURI$300", RTSTR, "_OFF", RTSTR, "EDFXMURI$300", RTSTR, "", RTNONE),
              RTNORM);
    // Shows that the list had exactly as many answers as the command asked for. One too few would
    // leave it waiting here.
    EXPECT_FALSE(gch::hasPendingCommand());
    h.open(db()->getLayerId("EDFXMURI$300"), OdDb::kForRead);
    ASSERT_TRUE(h.object());
    EXPECT_EQ(h->colorIndex(), 3);
    // The real 0.35 in millimetres has to arrive as the enumerated weight for 35 hundredths.
    EXPECT_EQ(h->lineWeight(), OdDb::kLnWt035);
    EXPECT_TRUE(h->isOff());
    EXPECT_EQ(h->linetypeObjectId(), db()->getLinetypeContinuousId());
    // The record is closed before the next command, so that it is not held open while the command
    // changes layers.
    h.close();
    // Defaults.
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_N", RTSTR, "TRATTEGGI", RTSTR, "", RTNONE), RTNORM);
    h.open(db()->getLayerId("TRATTEGGI"), OdDb::kForRead);
    ASSERT_TRUE(h.object());
    EXPECT_EQ(h->colorIndex(), 7);
    EXPECT_FALSE(h->isOff());
    h.close();
    // Lock and colour, then lock alone.
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_LO", RTSTR, "TRATTEGGI", RTSTR, "_C", RTSHORT, 8, RTSTR,
                          "TRATTEGGI", RTSTR, "", RTNONE),
              RTNORM);
    h.open(db()->getLayerId("TRATTEGGI"), OdDb::kForRead);
    EXPECT_TRUE(h->isLocked());
    EXPECT_EQ(h->colorIndex(), 8);
    h.close();
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_LO", RTSTR, "EDFXMURI$300", RTSTR, "", RTNONE), RTNORM);
    h.open(db()->getLayerId("EDFXMURI$300"), OdDb::kForRead);
    EXPECT_TRUE(h->isLocked());
    h.close();
    // Off and on of the current layer: the command takes only these answers.
    gch::setSysVarString("CLAYER", "MURI");
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_OFF", RTSTR, "MURI", RTSTR, "", RTNONE), RTNORM);
    // If turning off the current layer asked for confirmation, the empty string would be spent on
    // that question and the command would still be pending here.
    EXPECT_FALSE(gch::hasPendingCommand());
    h.open(db()->getLayerId("MURI"), OdDb::kForRead);
    EXPECT_TRUE(h->isOff());
    h.close();
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_ON", RTSTR, "MURI", RTSTR, "", RTNONE), RTNORM);
    h.open(db()->getLayerId("MURI"), OdDb::kForRead);
    EXPECT_FALSE(h->isOff());
    h.close();
    EXPECT_EQ(gch::sysVarInt("REGENMODE"), 0);
}

TEST_F(SentSequenceTest, InsertSequences)
{
    defineBlock("EDFX--AQ", "QUOTA");
    // With ATTDIA 0 and ATTREQ 1 the attribute values are asked for on the command line, which is
    // why the lists below can carry them as their last string.
    gch::setSysVarInt("ATTDIA", 0);
    gch::setSysVarInt("ATTREQ", 1);
    gch::setSysVarInt("OSMODE", 32);
    double p[3] = {5, 5, 0};
    // Level mark: point, two scales, a rotation of 0 and the attribute value.
    ASSERT_EQ(gcedCommand(RTSTR, "_-INSERT", RTSTR, "EDFX--AQ", RT3DPOINT, p, RTREAL, 50.0, RTREAL, 50.0, RTREAL, 0.0,
                          RTSTR, "+3.00", RTNONE),
              RTNORM);
    EXPECT_FALSE(gch::hasPendingCommand());
    OdDbObjectId ins = last();
    EXPECT_EQ(textOf(ins, 0), "INSERT");
    EXPECT_DOUBLE_EQ(realOf(ins, 41), 50);
    EXPECT_DOUBLE_EQ(realOf(ins, 42), 50);
    ads_name ni, na2;
    gchIdToName(ins, ni);
    // The attribute is a subentity stored right after its INSERT, so one step forward from the
    // insertion reaches it.
    ASSERT_EQ(gcdbEntNext(ni, na2), RTNORM);
    RbPtr att = owned(gcdbEntGet(na2));
    EXPECT_STREQ(group(att.get(), 1)->resval.rstring, "+3.00");
    // Scales as _XYZ x y z, a rotation in degrees.
    ASSERT_EQ(gcedCommand(RTSTR, "_-INSERT", RTSTR, "EDFX--AQ", RT3DPOINT, p, RTSTR, "_XYZ", RTREAL, 2.0, RTREAL, 3.0,
                          RTREAL, 4.0, RTREAL, 90.0, RTSTR, "x", RTNONE),
              RTNORM);
    ins = last();
    EXPECT_DOUBLE_EQ(realOf(ins, 41), 2);
    EXPECT_DOUBLE_EQ(realOf(ins, 42), 3);
    EXPECT_DOUBLE_EQ(realOf(ins, 43), 4);
    // The command took 90 in degrees, while group 50 stores radians.
    EXPECT_NEAR(realOf(ins, 50), M_PI / 2, 1e-12);
    // The point paused, the scales sent, the rotation left open for the user.
    defineBlock("SIMBOLO");
    // The two answers are used by two separate calls: "2,2" at the backslash for the point, "45"
    // at the backslash for the rotation.
    feed({"2,2", "45"});
    ASSERT_EQ(gcedCommand(RTSTR, "_-INSERT", RTSTR, "SIMBOLO", RTSTR, "\\", RTREAL, 1.0, RTREAL, 1.0, RTNONE), RTNORM);
    // The first list ends after the scales, so the command stays open at the rotation question and
    // the next call carries on from there rather than starting a command.
    EXPECT_TRUE(gch::hasPendingCommand());
    ASSERT_EQ(gcedCommand(RTSTR, "\\", RTNONE), RTNORM);
    EXPECT_FALSE(gch::hasPendingCommand());
    ins = last();
    EXPECT_EQ(textOf(ins, 2), "SIMBOLO");
    EXPECT_TRUE(pointOf(ins, 10).isEqualTo(OdGePoint3d(2, 2, 0)));
    EXPECT_NEAR(realOf(ins, 50), M_PI / 4, 1e-12);
    // A zero scale or an unknown option word fails the command, nothing inserted.
    const int inserts = countOf("INSERT");
    EXPECT_EQ(
        gcedCommand(RTSTR, "_-INSERT", RTSTR, "SIMBOLO", RT3DPOINT, p, RTREAL, 0.0, RTREAL, 1.0, RTREAL, 0.0, RTNONE),
        RTERROR);
    EXPECT_EQ(gcedCommand(RTSTR, "_-INSERT", RTSTR, "SIMBOLO", RT3DPOINT, p, RTSTR, "_Corner", RTNONE), RTERROR);
    EXPECT_FALSE(gch::hasPendingCommand());
    EXPECT_EQ(countOf("INSERT"), inserts);
}

// Covers the three ways of naming a file to the insert command: a star before the path, "key=path"
// and the bare path. A reader set by the test supplies the contents, so the number of lines in the
// "file" can change between two insertions.
TEST_F(SentSequenceTest, InsertOfFilesExplodedAndRedefined)
{
    const fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "seqins";
    fs::create_directories(dir);
    std::vector<std::string> read;
    int lines = 1;
    // The reader captures locals by reference. A later change to lines therefore shows up in the
    // next reading, and the reader must be replaced before those locals go out of scope.
    gchSetDrawingReader([&](const std::string& path, OdDbDatabasePtr& out) {
        read.push_back(fs::path(path).filename().string());
        out = OdDbDatabase::createObject(true);
        OdDbObjectPointer<OdDbBlockTableRecord> ms(out->getModelSpaceId(), OdDb::kForWrite);
        for (int i = 0; i < lines; ++i) {
            OdSmartPtr<OdDbLine> l = OdDbLine::createObject();
            // Line i runs from (0, i) to (1, i), one unit long, which makes scale and offset easy
            // to read off after insertion.
            l->setStartPoint(OdGePoint3d(0, i, 0));
            l->setEndPoint(OdGePoint3d(1, i, 0));
            ms->appendOdDbEntity(l.get());
            l->close();
        }
        return true;
    });
    // The module names a catalogue drawing by its folder, a backslash and its key.
    const std::string file = dir.string() + "\\ARMADIO";
    // The path sent has no extension, but the file on disk is ARMADIO.dxf. What gets inserted
    // comes from the reader set above, not from the text in the file.
    std::ofstream(dir / "ARMADIO.dxf") << "stand-in\n";
    double p[3] = {10, 10, 0};
    // Exploded insertion: "*" + path, the point, one scale, the rotation.
    const int before = countOf("LINE");
    ASSERT_EQ(
        gcedCommand(RTSTR, "_-INSERT", RTSTR, ("*" + file).c_str(), RT3DPOINT, p, RTREAL, 2.0, RTREAL, 0.0, RTNONE),
        RTNORM);
    EXPECT_FALSE(gch::hasPendingCommand());
    // No INSERT at all together with one more LINE shows that the contents were placed as loose
    // entities.
    EXPECT_EQ(countOf("INSERT"), 0);
    EXPECT_EQ(countOf("LINE"), before + 1);
    OdDbObjectId piece = last();
    EXPECT_TRUE(pointOf(piece, 10).isEqualTo(OdGePoint3d(10, 10, 0)));
    // The line from (0,0) to (1,0), scaled by 2 and placed at (10,10), ends at 10 + 1 * 2 = 12 in
    // x.
    EXPECT_TRUE(pointOf(piece, 11).isEqualTo(OdGePoint3d(12, 10, 0)));
    // key=path redefines the block from the file.
    ASSERT_EQ(gcedCommand(RTSTR, "_-INSERT", RTSTR, ("ARMADIO=" + file).c_str(), RT3DPOINT, p, RTSTR, "_XYZ", RTREAL,
                          1.0, RTREAL, 1.0, RTREAL, 1.0, RTREAL, 0.0, RTNONE),
              RTNORM);
    // The first reading defined the block with one line. Reading the same path again now gives
    // three, so an unchanged definition can be told from a new one.
    lines = 3;
    ASSERT_EQ(gcedCommand(RTSTR, "_-INSERT", RTSTR, ("ARMADIO=" + file).c_str(), RT3DPOINT, p, RTSTR, "_XYZ", RTREAL,
                          1.0, RTREAL, 1.0, RTREAL, 1.0, RTREAL, 0.0, RTNONE),
              RTNORM);
    OdDbObjectPointer<OdDbBlockTableRecord> btr(db()->getBlockId("ARMADIO"), OdDb::kForRead);
    ASSERT_TRUE(btr.object());
    // Three means the old contents were replaced. Adding to them would give four, keeping them
    // one.
    EXPECT_EQ(btr->entityIds().size(), 3u);
    btr.close();
    // Both insertions by "key=path" remain; redefining the block does not remove the earlier
    // reference.
    EXPECT_EQ(countOf("INSERT"), 2);
    // A full path, the point left to the user, the scale in a second list, Y = X, rotation paused.
    feed({"3,4", "30"});
    ASSERT_EQ(gcedCommand(RTSTR, "_-INSERT", RTSTR, file.c_str(), RTSTR, "\\", RTNONE), RTNORM);
    EXPECT_TRUE(gch::hasPendingCommand());
    // The call continues the pending command: 5 is the X scale, the empty answer takes Y equal to
    // X, and the backslash lets the queued "30" be the rotation, stored as pi / 6.
    ASSERT_EQ(gcedCommand(RTREAL, 5.0, RTSTR, "", RTSTR, "\\", RTNONE), RTNORM);
    EXPECT_FALSE(gch::hasPendingCommand());
    OdDbObjectId ins = last();
    EXPECT_TRUE(pointOf(ins, 10).isEqualTo(OdGePoint3d(3, 4, 0)));
    EXPECT_DOUBLE_EQ(realOf(ins, 41), 5);
    EXPECT_DOUBLE_EQ(realOf(ins, 42), 5);
    EXPECT_NEAR(realOf(ins, 50), M_PI / 6, 1e-12);
    // Puts the DXF reader back, since the lambda refers to variables of this test.
    gchSetDrawingReader(gchDxfDrawingReader());
    fs::remove_all(dir);
}

// The fixture line is moved and then rotated, so each expected position starts from the one
// before: (0,0)-(10,0), then (0,5)-(10,5), then upright from (0,5) to (0,15). The BREAK part works
// on new entities away from it.
TEST_F(SentSequenceTest, EditingSequences)
{
    double o[3] = {0, 0, 0};
    // A copy in place.
    ASSERT_EQ(gcedCommand(RTSTR, "_COPY", RTENAME, na, RTSTR, "", RT3DPOINT, o, RT3DPOINT, o, RTNONE), RTNORM);
    OdDbObjectId c = last();
    EXPECT_NE(c, a);
    EXPECT_TRUE(pointOf(c, 11).isEqualTo(OdGePoint3d(10, 0, 0)));
    // MOVE with the second point left to the user; cancel leaves the entity where it was.
    feed({"*cancel*"});
    // The cancel is given at the second point, when the entity is already selected, so this checks
    // that the command changes nothing before it has every answer.
    EXPECT_EQ(gcedCommand(RTSTR, "_MOVE", RTENAME, na, RTSTR, "", RT3DPOINT, o, RTSTR, "\\", RTNONE), RTCAN);
    EXPECT_FALSE(gch::hasPendingCommand());
    EXPECT_TRUE(pointOf(a, 11).isEqualTo(OdGePoint3d(10, 0, 0)));
    feed({"0,5"});
    ASSERT_EQ(gcedCommand(RTSTR, "_MOVE", RTENAME, na, RTSTR, "", RT3DPOINT, o, RTSTR, "\\", RTNONE), RTNORM);
    EXPECT_TRUE(pointOf(a, 11).isEqualTo(OdGePoint3d(10, 5, 0)));
    // ROTATE by reference with reals in radians.
    gch::setSysVarInt("AUNITS", 3);
    ads_name ss;
    gchMakeSelectionSet({a}, ss);
    double centre[3] = {0, 5, 0};
    // By reference, the turn is the new angle minus the reference: 0.5 + pi / 2 - 0.5 = pi / 2.
    // About (0,5) the end (10,5) goes to (0,15).
    ASSERT_EQ(gcedCommand(RTSTR, "_ROTATE", RTPICKS, ss, RTSTR, "", RT3DPOINT, centre, RTSTR, "_R", RTREAL, 0.5, RTREAL,
                          0.5 + M_PI / 2, RTNONE),
              RTNORM);
    gcedSSFree(ss);
    EXPECT_TRUE(pointOf(a, 11).isEqualTo(OdGePoint3d(0, 15, 0), OdGeTol(1e-9)));
    gch::setSysVarInt("AUNITS", 0);
    // BREAK at one point splits the line in two.
    OdDbObjectId b = line(0, 20, 10, 20, "MURI");
    double at[3] = {4, 20, 0};
    // The first point both picks the entity and is the first break point, so no separate selection
    // is sent. Equal points remove nothing: the original keeps (0,20)-(4,20) and a new line takes
    // the rest.
    ASSERT_EQ(gcedCommand(RTSTR, "_BREAK", RT3DPOINT, at, RT3DPOINT, at, RTNONE), RTNORM);
    EXPECT_TRUE(pointOf(b, 11).isEqualTo(OdGePoint3d(4, 20, 0)));
    OdDbObjectId rest = last();
    EXPECT_NE(rest, b);
    EXPECT_TRUE(pointOf(rest, 10).isEqualTo(OdGePoint3d(4, 20, 0)));
    EXPECT_TRUE(pointOf(rest, 11).isEqualTo(OdGePoint3d(10, 20, 0)));
    // BREAK by two points on the same entity cuts out the piece between them.
    double q1[3] = {5, 20, 0}, q2[3] = {7, 20, 0};
    // This works on the second half, which runs from x = 4 to 10. It keeps 4 to 5, and a new line
    // covers 7 to 10.
    ASSERT_EQ(gcedCommand(RTSTR, "_BREAK", RT3DPOINT, q1, RT3DPOINT, q2, RTNONE), RTNORM);
    EXPECT_TRUE(pointOf(rest, 11).isEqualTo(OdGePoint3d(5, 20, 0)));
    EXPECT_TRUE(pointOf(last(), 10).isEqualTo(OdGePoint3d(7, 20, 0)));
    // A circle breaks into an arc.
    OdDbObjectId ring = circle(50, 50, 5, "MURI");
    double r1[3] = {55, 50, 0}, r2[3] = {50, 55, 0};
    // The piece removed runs counterclockwise from the first point to the second, here from 0 to
    // 90 degrees. The order of the points decides which part is lost.
    ASSERT_EQ(gcedCommand(RTSTR, "_BREAK", RT3DPOINT, r1, RT3DPOINT, r2, RTNONE), RTNORM);
    // A circle cannot turn into an arc in place, so the old entity is erased and the arc has a new
    // id. Code holding the circle's id must not expect it to follow.
    EXPECT_TRUE(ring.isErased());
    OdDbObjectId arc = last();
    EXPECT_EQ(textOf(arc, 0), "ARC");
    EXPECT_NEAR(realOf(arc, 50), M_PI / 2, 1e-9); // what is left runs from the second point
    EXPECT_NEAR(realOf(arc, 51), 0, 1e-9);        // round to the first
    // The arc loses the piece between two points and is split in two.
    double s1[3] = {50 - 5 * std::cos(M_PI / 4), 50 + 5 * std::sin(M_PI / 4), 0}, s2[3] = {45, 50, 0};
    ASSERT_EQ(gcedCommand(RTSTR, "_BREAK", RT3DPOINT, s1, RT3DPOINT, s2, RTNONE), RTNORM);
    EXPECT_NEAR(realOf(arc, 51), 3 * M_PI / 4, 1e-9);
    OdDbObjectId tail = last();
    EXPECT_NE(tail, arc);
    EXPECT_NEAR(realOf(tail, 50), M_PI, 1e-9);
    EXPECT_NEAR(realOf(tail, 51), 0, 1e-9);
    // A circle cannot lose nothing.
    OdDbObjectId whole = circle(80, 80, 2, "MURI");
    double w[3] = {82, 80, 0};
    // Equal points split a line but are refused on a circle, which has no ends to separate; it has
    // to be left untouched.
    EXPECT_EQ(gcedCommand(RTSTR, "_BREAK", RT3DPOINT, w, RT3DPOINT, w, RTNONE), RTERROR);
    EXPECT_FALSE(whole.isErased());
}

TEST_F(SentSequenceTest, UndoRedrawZoomAndStyles)
{
    ASSERT_EQ(gcedCommand(RTSTR, "_UNDO", RTSTR, "_BEGIN", RTNONE), RTNORM);
    line(20, 20, 30, 30);
    // One list may hold several commands: REDRAW takes no answers, so the next string starts UNDO.
    ASSERT_EQ(gcedCommand(RTSTR, "_REDRAW", RTSTR, "_UNDO", RTSTR, "_END", RTNONE), RTNORM);
    // The group was closed by the list above, so a second end has no group to close and must fail.
    EXPECT_EQ(gcedCommand(RTSTR, "_UNDO", RTSTR, "_END", RTNONE), RTERROR);
    ASSERT_EQ(gcedCommand(RTSTR, "_ZOOM", RTSTR, "_E", RTNONE), RTNORM);
    double c[3];
    gch::sysVarPoint("VIEWCTR", c);
    // The fixture line and the one just drawn span (0,0) to (30,30), whose middle is (15,15). The
    // height is checked as at least 30 because the view may be larger than the extents.
    EXPECT_DOUBLE_EQ(c[0], 15);
    EXPECT_DOUBLE_EQ(c[1], 15);
    EXPECT_GE(gch::sysVarReal("VIEWSIZE"), 30);
    ASSERT_EQ(gcedCommand(RTSTR, "_ZOOM", RTSTR, "_W", RTSTR, "0,0", RTSTR, "4,2", RTNONE), RTNORM);
    gch::sysVarPoint("VIEWCTR", c);
    EXPECT_DOUBLE_EQ(c[0], 2);
    EXPECT_DOUBLE_EQ(c[1], 1);
    // The window is 4 wide and 2 high, yet the view height becomes 4. The width decides, as it
    // does in a view as wide as it is high.
    EXPECT_DOUBLE_EQ(gch::sysVarReal("VIEWSIZE"), 4);
    ASSERT_EQ(gcedCommand(RTSTR, "_ZOOM", RTSTR, "_C", RTSTR, "7,8", RTREAL, 12.0, RTNONE), RTNORM);
    gch::sysVarPoint("VIEWCTR", c);
    EXPECT_DOUBLE_EQ(c[0], 7);
    EXPECT_DOUBLE_EQ(gch::sysVarReal("VIEWSIZE"), 12);
    // An empty drawing keeps the view.
    ads_name all;
    ASSERT_EQ(gcedSSGet("X", nullptr, nullptr, nullptr, all), RTNORM);
    ASSERT_EQ(gcedCommand(RTSTR, "_ERASE", RTPICKS, all, RTSTR, "", RTNONE), RTNORM);
    gcedSSFree(all);
    ASSERT_EQ(gcedCommand(RTSTR, "_ZOOM", RTSTR, "_E", RTNONE), RTNORM);
    gch::sysVarPoint("VIEWCTR", c);
    // With everything erased there are no extents to fit, so the centre from the previous zoom has
    // to remain.
    EXPECT_DOUBLE_EQ(c[0], 7);
    ASSERT_EQ(gcedCommand(RTSTR, "_OOPS", RTNONE), RTNORM);
    ASSERT_EQ(gcedCommand(RTSTR, "_REGEN", RTNONE), RTNORM);
    // Dimension styles: "_-dimstyle" "_restore" in lower case.
    ASSERT_EQ(gcedCommand(RTSTR, "_-DIMSTYLE", RTSTR, "_S", RTSTR, "EDFX1", RTNONE), RTNORM);
    // Makes Standard current first, so that the check on EDFX1 below proves a change of style.
    ASSERT_EQ(gcedCommand(RTSTR, "_-dimstyle", RTSTR, "_restore", RTSTR, "Standard", RTNONE), RTNORM);
    EXPECT_EQ(gch::sysVarString("DIMSTYLE"), "Standard");
    // The empty answer takes the option offered by default, which has to be restore for EDFX1 to
    // become current.
    ASSERT_EQ(gcedCommand(RTSTR, "_DIMSTYLE", RTSTR, "", RTSTR, "EDFX1", RTNONE), RTNORM);
    EXPECT_EQ(gch::sysVarString("DIMSTYLE"), "EDFX1");
    EXPECT_FALSE(gch::hasPendingCommand());
}

TEST_F(SentSequenceTest, DimensionChainWithATextMovedInDimensionMode)
{
    gch::setSysVarReal("DIMSCALE", 9);
    gch::setSysVarInt("OSMODE", 0);
    double p1[3] = {0, 0, 0}, p2[3] = {10, 0, 0}, p3[3] = {11, 0, 0}, loc[3] = {5, -4, 0};
    double at[3] = {10.5, -4, 0}, to[3] = {14, -6, 0};
    // DIM stays in its own mode and takes one subcommand after another until _EXIT. The empty
    // string after a location accepts the measured text. For horizontal dimensions the y of loc
    // places the line, so the same point serves both.
    ASSERT_EQ(gcedCommand(RTSTR, "_DIM", RTSTR, "_HOR", RT3DPOINT, p1, RT3DPOINT, p2, RT3DPOINT, loc, RTSTR, "", RTSTR,
                          "_HOR", RT3DPOINT, p2, RT3DPOINT, p3, RT3DPOINT, loc, RTSTR, "", RTSTR, "_TEDIT", RT3DPOINT,
                          at, RT3DPOINT, to, RTSTR, "_EXIT", RTNONE),
              RTNORM);
    EXPECT_FALSE(gch::hasPendingCommand());
    EXPECT_EQ(countOf("DIMENSION"), 2);
    // The pick at x = 10.5 lies between 10 and 11, on the second dimension and not on the first.
    // It is also the last one made, and group 11 holds its text position.
    EXPECT_TRUE(pointOf(last(), 11).isEqualTo(OdGePoint3d(14, -6, 0)));
    // A chain with nothing to draw.
    ASSERT_EQ(gcedCommand(RTSTR, "_DIM", RTSTR, "_EXIT", RTNONE), RTNORM);
    EXPECT_EQ(countOf("DIMENSION"), 2);
}

// A dimension the window crosses: its measured points inside move, it measures again and its
// picture is drawn anew (the dimension line runs to the moved point); one wholly inside moves.
TEST_F(SentSequenceTest, StretchMovesTheMeasuredPointsOfADimensionInsideTheWindow)
{
    gch::setSysVarInt("OSMODE", 0);
    double p1[3] = {0, 0, 0}, p2[3] = {10, 0, 0}, loc[3] = {5, -4, 0};
    double q1[3] = {20, 0, 0}, q2[3] = {24, 0, 0};
    ASSERT_EQ(gcedCommand(RTSTR, "_DIM1", RTSTR, "_HOR", RT3DPOINT, p1, RT3DPOINT, p2, RT3DPOINT, loc, RTSTR, "", RTNONE),
              RTNORM);
    OdDbObjectId crossed = last();
    ASSERT_EQ(gcedCommand(RTSTR, "_DIM1", RTSTR, "_HOR", RT3DPOINT, q1, RT3DPOINT, q2, RT3DPOINT, loc, RTSTR, "", RTNONE),
              RTNORM);
    OdDbObjectId inside = last();
    // The window covers x from 8 to 30 and y from -6 to 2, and the shift is 5 in x. The point at 0
    // lies outside and stays; those at 10, 20 and 24 lie inside and go to 15, 25 and 29.
    ASSERT_EQ(gcedCommand(RTSTR, "_STRETCH", RTSTR, "_C", RTSTR, "8,-6", RTSTR, "30,2", RTSTR, "", RTSTR, "0,0", RTSTR,
                          "5,0", RTNONE),
              RTNORM);
    EXPECT_TRUE(pointOf(crossed, 13).isEqualTo(OdGePoint3d(0, 0, 0)));
    EXPECT_TRUE(pointOf(crossed, 14).isEqualTo(OdGePoint3d(15, 0, 0)));
    EXPECT_TRUE(pointOf(inside, 13).isEqualTo(OdGePoint3d(25, 0, 0)));
    EXPECT_TRUE(pointOf(inside, 14).isEqualTo(OdGePoint3d(29, 0, 0)));
    OdDbObjectPointer<OdDbDimension> d(crossed, OdDb::kForRead);
    ASSERT_TRUE(d.object());
    EXPECT_DOUBLE_EQ(d->measurement(), 15);
    // The picture's dimension line now ends above the moved point.
    OdDbObjectPointer<OdDbBlockTableRecord> pic(d->dimBlockId(), OdDb::kForRead);
    ASSERT_TRUE(pic.object());
    double longest = 0;
    for (const OdDbObjectId& id : pic->m_entities) {
        // Redrawing the picture may leave erased entities listed in the block; a line of the old
        // picture must not be measured.
        if (id.isErased()) continue;
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        if (auto* l = OdDbLine::cast(e.object()).get()) longest = std::max(longest, l->startPoint().distanceTo(l->endPoint()));
    }
    // The dimension line is the longest line in the picture, as the extension lines only span
    // about 4 units. A picture that had not been redrawn would give 10.
    EXPECT_DOUBLE_EQ(longest, 15);
}

TEST_F(SentSequenceTest, SingleDimensions)
{
    double p1[3] = {0, 0, 0}, p2[3] = {10, 0, 0}, p3[3] = {5, 3, 0};
    ASSERT_EQ(
        gcedCommand(RTSTR, "_DIM1", RTSTR, "_ALIGNED", RT3DPOINT, p1, RT3DPOINT, p2, RT3DPOINT, p3, RTSTR, "", RTNONE),
        RTNORM);
    OdDbObjectId d = last();
    EXPECT_EQ(textOf(d, 0), "DIMENSION");
    // Group 2 names the block with the dimension's picture, so a name that resolves to a block
    // shows the picture was made.
    std::string blk = textOf(d, 2);
    ASSERT_FALSE(blk.empty());
    EXPECT_FALSE(db()->getBlockId(blk).isNull());
    // Angular from three points (vertex, two ends), the arc location and the text.
    double v[3] = {0, 0, 0}, e1[3] = {10, 0, 0}, e2[3] = {0, 10, 0}, loc[3] = {5, 5, 0};
    // The empty string where an object could be picked switches to giving the vertex and two ends.
    // Two empty answers close the list, one more than the linear dimensions need.
    ASSERT_EQ(gcedCommand(RTSTR, "_DIM1", RTSTR, "_ANGULAR", RTSTR, "", RT3DPOINT, v, RT3DPOINT, e1, RT3DPOINT, e2,
                          RT3DPOINT, loc, RTSTR, "", RTSTR, "", RTNONE),
              RTNORM);
    EXPECT_FALSE(gch::hasPendingCommand());
    OdDbObjectId ang = last();
    EXPECT_NE(ang, d);
    EXPECT_EQ(textOf(ang, 0), "DIMENSION");
    EXPECT_FALSE(db()->getBlockId(textOf(ang, 2)).isNull());
    RbPtr l = get(ang);
    // The low three bits of group 70 hold the dimension type, and 5 is the angular one from three
    // points. The higher bits are flags and are masked off.
    EXPECT_EQ(group(l.get(), 70)->resval.rint & 7, 5);
    EXPECT_NEAR(group(l.get(), 42)->resval.rreal, M_PI / 2, 1e-12);
    // A location outside the two ends measures the other angle.
    double out3[3] = {-5, -5, 0};
    ASSERT_EQ(gcedCommand(RTSTR, "_DIM1", RTSTR, "_ANGULAR", RTSTR, "", RT3DPOINT, v, RT3DPOINT, e1, RT3DPOINT, e2,
                          RT3DPOINT, out3, RTSTR, "", RTSTR, "", RTNONE),
              RTNORM);
    RbPtr l2 = get(last());
    // The ends lie at 0 and 90 degrees. A location at (-5,-5) falls outside that quarter, so the
    // angle is the rest of the turn, 360 - 90 = 270 degrees.
    EXPECT_NEAR(group(l2.get(), 42)->resval.rreal, 3 * M_PI / 2, 1e-12);
    // Picking an object instead of the vertex is not drawn: the command fails, nothing pending.
    EXPECT_EQ(gcedCommand(RTSTR, "_DIM1", RTSTR, "_ANGULAR", RT3DPOINT, e1, RTNONE), RTERROR);
    EXPECT_FALSE(gch::hasPendingCommand());
}

TEST_F(SentSequenceTest, FilesSlidesAndWblock)
{
    const fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "seqfiles";
    // Removes what an earlier run may have left, so that the files are absent until this test
    // writes them.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // With FILEDIA 0 the file names are taken from the list instead of a dialog.
    gch::setSysVarInt("FILEDIA", 0);
    // SAVEAS R12 over an existing file asks, and "_Y" answers; "_N" keeps the file.
    const std::string dxf = (dir / "catasto.dxf").string();
    std::ofstream(dxf) << "old\n";
    ASSERT_EQ(gcedCommand(RTSTR, "_SAVEAS", RTSTR, "_DXF", RTSTR, "_V", RTSTR, "_R12", RTSTR, "", RTSTR, dxf.c_str(),
                          RTSTR, "_Y", RTNONE),
              RTNORM)
        << out;
    EXPECT_FALSE(gch::hasPendingCommand());
    // The old content is 4 bytes long, so a size above 100 shows that the drawing was written over
    // it.
    EXPECT_GT(fs::file_size(dxf), 100u);
    std::ofstream(dxf, std::ios::trunc) << "old\n";
    // Refusing to overwrite ends the command as cancelled, not as failed, and the size check below
    // finds the 4 old bytes.
    EXPECT_EQ(gcedCommand(RTSTR, "_SAVEAS", RTSTR, "_DXF", RTSTR, "_V", RTSTR, "_R12", RTSTR, "", RTSTR, dxf.c_str(),
                          RTSTR, "_N", RTNONE),
              RTCAN);
    EXPECT_EQ(fs::file_size(dxf), 4u);
    gch::setSysVarInt("EXPERT", 2);
    // WBLOCK over an existing file with EXPERT 2 does not ask.
    const std::string part = (dir / "A______A.dxf").string();
    // The first empty string names no existing block, so the command goes on to ask for a base
    // point and a selection. The second one ends that selection.
    ASSERT_EQ(
        gcedCommand(RTSTR, "_WBLOCK", RTSTR, part.c_str(), RTSTR, "", RTSTR, "0,0", RTENAME, na, RTSTR, "", RTNONE),
        RTNORM);
    EXPECT_TRUE(a.isErased());
    // WBLOCK erases what it has written out. OOPS brings the line back, which is needed because
    // the same entity is selected again below.
    ASSERT_EQ(gcedCommand(RTSTR, "_OOPS", RTNONE), RTNORM);
    // Nothing to write: the file stays as it is.
    const auto written = fs::last_write_time(part);
    // The selection ends at once without an entity, and the command must fail before it opens the
    // existing file for writing.
    EXPECT_EQ(gcedCommand(RTSTR, "_WBLOCK", RTSTR, part.c_str(), RTSTR, "", RTSTR, "0,0", RTSTR, "", RTNONE), RTERROR);
    EXPECT_EQ(fs::last_write_time(part), written);
    // Here the file does exist. The list carries no answer to an overwrite question, so being
    // finished afterwards shows that none was asked.
    ASSERT_EQ(
        gcedCommand(RTSTR, "_WBLOCK", RTSTR, part.c_str(), RTSTR, "", RTSTR, "0,0", RTENAME, na, RTSTR, "", RTNONE),
        RTNORM);
    EXPECT_FALSE(gch::hasPendingCommand());
    EXPECT_TRUE(fs::exists(part));
    ASSERT_EQ(gcedCommand(RTSTR, "_OOPS", RTNONE), RTNORM);
    EXPECT_FALSE(a.isErased());
    // A slide of the current view.
    const std::string slide = (dir / "A______A").string();
    ASSERT_EQ(gcedCommand(RTSTR, "_MSLIDE", RTSTR, slide.c_str(), RTNONE), RTNORM);
    EXPECT_FALSE(gch::hasPendingCommand());
    fs::remove_all(dir);
}

// What the wall repair of the module watches: the editor's command start and end around the
// database's notices, with CMDNAMES naming the command meanwhile.
struct Recorder : OdEditorReactor, OdDbDatabaseReactor {
    // Editor and database notices go into one list in order of arrival, so the tests can check how
    // they interleave.
    std::vector<std::string> events;
    void commandWillStart(const char* n) override { events.push_back(std::string("start ") + n); }
    void commandEnded(const char* n) override { events.push_back(std::string("end ") + n); }
    void commandCancelled(const char* n) override { events.push_back(std::string("cancel ") + n); }
    void commandFailed(const char* n) override { events.push_back(std::string("fail ") + n); }
    // Notices about objects that are not entities, such as table records, are left out; otherwise
    // they would disturb the counts of changed entities.
    void objectModified(const OdDbDatabase*, const OdDbObject* o) override
    {
        if (OdDbEntity::cast(o).get()) events.push_back("modified " + gch::sysVarString("CMDNAMES"));
    }
    // The same notice reports erasing and bringing back, told apart by the flag. Unlike the one
    // above, it records objects of any kind.
    void objectErased(const OdDbDatabase*, const OdDbObject*, bool erased) override
    {
        events.push_back(std::string(erased ? "erased " : "unerased ") + gch::sysVarString("CMDNAMES"));
    }
};

TEST_F(SentSequenceTest, StretchMovesWhatTheWindowHoldsAndReactorsSeeIt)
{
    OdDbObjectId inner = line(12, 2, 14, 2, "MURI");
    OdDbObjectId far = line(100, 100, 110, 100, "MURI");
    Recorder rec;
    odedEditor()->addReactor(&rec);
    gchAddDatabaseReactor(&rec);
    // A crossing window round the right end of the wall line and the short line.
    feed({"STRETCH", "C", "8,-1", "16,3", "", "0,0", "5,0", "ERASE", "#" + far.handle().ascii(), "", ""});
    gch::runCommandLoop();
    // The recorder is a local object, so both registrations must be undone before it goes out of
    // scope. Doing it here also keeps the later commands out of the list.
    odedEditor()->removeReactor(&rec);
    gchRemoveDatabaseReactor(&rec);
    EXPECT_TRUE(pointOf(a, 10).isEqualTo(OdGePoint3d(0, 0, 0)));
    // Only the end at x = 10 is in the window, so it moves to 15 while the start stays and the
    // line grows. The short line has both ends inside and moves as a whole.
    EXPECT_TRUE(pointOf(a, 11).isEqualTo(OdGePoint3d(15, 0, 0)));
    EXPECT_TRUE(pointOf(inner, 10).isEqualTo(OdGePoint3d(17, 2, 0)));
    EXPECT_TRUE(pointOf(inner, 11).isEqualTo(OdGePoint3d(19, 2, 0)));
    EXPECT_TRUE(far.isErased());
    // Makes sure the list is long enough for the entries read directly below.
    ASSERT_GE(rec.events.size(), 6u);
    EXPECT_EQ(rec.events.front(), "start STRETCH");
    EXPECT_EQ(rec.events[1], "modified STRETCH");
    const auto endStretch = std::find(rec.events.begin(), rec.events.end(), "end STRETCH");
    ASSERT_NE(endStretch, rec.events.end());
    // Two entities were changed, the fixture line and the short one, with one notice for each
    // before the command ends.
    EXPECT_EQ(std::count(rec.events.begin(), endStretch, "modified STRETCH"), 2);
    // The order is part of what is checked: for an erased entity the erase notice comes before the
    // modified one, and both arrive between the start and the end of the command.
    EXPECT_EQ(std::vector<std::string>(endStretch + 1, rec.events.end()),
              (std::vector<std::string>{"start ERASE", "erased ERASE", "modified ERASE", "end ERASE"}));
    // A plan polyline keeps the vertices outside the window.
    double v0[3] = {0, 50, 0}, v1[3] = {10, 50, 0}, v2[3] = {10, 60, 0};
    RbPtr pl = owned(odutBuildList(RTDXF0, "LWPOLYLINE", 100, "AcDbEntity", 8, "MURI", 100, "AcDbPolyline", 90, 3, 70,
                                   0, 10, v0, 10, v1, 10, v2, 0));
    ASSERT_EQ(gcdbEntMake(pl.get()), RTNORM);
    OdDbObjectId poly = last();
    ASSERT_EQ(gcedCommand(RTSTR, "_STRETCH", RTSTR, "_C", RTSTR, "9,49", RTSTR, "11,61", RTSTR, "", RTSTR, "0,0", RTSTR,
                          "0,-5", RTNONE),
              RTNORM);
    RbPtr l = get(poly);
    EXPECT_DOUBLE_EQ(group(l.get(), 10, 0)->resval.rpoint[1], 50);
    // The window from (9,49) to (11,61) holds the second and third vertices, which go down by 5 to
    // 45 and 55. The first, at x = 0, stays at 50. The last argument of group() picks the
    // occurrence, counted from 0.
    EXPECT_DOUBLE_EQ(group(l.get(), 10, 1)->resval.rpoint[1], 45);
    EXPECT_DOUBLE_EQ(group(l.get(), 10, 2)->resval.rpoint[1], 55);
}

} // namespace
