// Reading and writing the stair record: older records, records cut short or damaged, the
// riser rule, stations, arcs drawn backwards, turned INSERTs, the companions, the settings
// written back.
#include <gtest/gtest.h>

#include "projectdata/setup_access.h"
#include "tests/stairs/stair_fixture.h"

using namespace stairtest;

namespace {

class StairRecord : public StairDrawing {
protected:
    // A model read from its data at the origin; false (with the message) when refused.
    bool read(const StairModel& m, CSCALA& stair, int riserBase = 0)
    {
        OdRbList data(stairEntityData(m));
        return stair.readModeScaleXdata(data.get(), m.insertion, m.rotation, riserBase);
    }
};

TEST_F(StairRecord, OlderRecordsTakeWhatTheyLackFromTheSettings)
{
    setSetupString(205, "PIANTA_CC");
    setSetupShort(207, 1);
    setSetupReal(288, 0.5);
    struct Case {
        int groups;
        const char* layerPlan4;
        int walkLineStart;
        double sectionLineAngle;
    };
    // The model's own values are "2DSCALE", 2 and 0.17.
    for (const Case& c : {Case{0, "PIANTA_CC", 1, 0.5}, Case{1, "2DSCALE", 1, 0.5}, Case{2, "2DSCALE", 2, 0.5},
                          Case{3, "2DSCALE", 2, 0.17}}) {
        SCOPED_TRACE(c.groups);
        StairModel m = straightFlight();
        m.groups = c.groups;
        CSCALA s;
        ASSERT_TRUE(read(m, s)) << output();
        EXPECT_EQ(s.layerPlan4, c.layerPlan4);
        EXPECT_EQ(s.walkLineStart, c.walkLineStart);
        EXPECT_DOUBLE_EQ(s.sectionLineAngle, c.sectionLineAngle);
        EXPECT_EQ(s.steps.size(), 12u);
        EXPECT_EQ(s.treads.size(), 11u);
    }
}

TEST_F(StairRecord, ARecordCutShortOrDamagedIsRefusedAndChangesNothing)
{
    // Items to keep of the record's list (from the -3 on), and what is wrong then.
    const StairModel m = straightFlight();
    OdRbList whole(stairEntityData(m));
    int count = 0;
    for (resbuf* r = whole.get(); r; r = r->rbnext) ++count;
    struct Case {
        const char* what;
        int keep;     // items kept from the head of the entity data (0: all)
        int retype;   // index of an item given another group code (0: none)
    };
    const int head = 4; // 0, 8, 10, 50
    const int lists = head + 1 + 1 + 38; // -3, 1001, 38 values
    for (const Case& c : {Case{"inside the first values", head + 10, 0}, Case{"inside group B", head + 32, 0},
                          Case{"inside group C", head + 37, 0}, Case{"inside a step", lists + 3, 0},
                          Case{"before the list's end", count - 1, 0}, Case{"a real given as text", 0, head + 5},
                          Case{"a point given as a real", 0, lists + 4}}) {
        SCOPED_TRACE(c.what);
        OdRbList data(stairEntityData(m));
        resbuf* r = data.get();
        for (int i = 1; c.keep && i < c.keep; ++i) r = r->rbnext;
        if (c.keep) {
            odutRelRb(r->rbnext);
            r->rbnext = nullptr;
        }
        if (c.retype) {
            resbuf* t = data.get();
            for (int i = 0; i < c.retype; ++i) t = t->rbnext;
            t->restype = t->restype == 1040 ? 1000 : 1040;
            if (t->restype == 1000) t->resval.rstring = odutStrDup("x");
            if (t->restype == 1040) t->resval.rreal = 1.0;
        }
        CSCALA s;
        const double chord = s.chordLength;
        const std::string layer = s.layerTreads;
        session->clearOutput();
        EXPECT_FALSE(s.readModeScaleXdata(data.get(), m.insertion, 0.0, 0));
        EXPECT_NE(output().find("Dati della scala incompleti o danneggiati"), std::string::npos) << output();
        EXPECT_TRUE(s.steps.empty());
        EXPECT_TRUE(s.side1.empty());
        EXPECT_EQ(s.chordLength, chord);
        EXPECT_EQ(s.layerTreads, layer);
    }
}

TEST_F(StairRecord, TheRiserRuleCountsStepLinesAndNeverDividesByZero)
{
    struct Case {
        int steps;
        bool lastTreadAtFloor;
        int base;
        bool read;
        int riserCount;
        double riserHeight;
    };
    for (const Case& c : {Case{12, false, -100, true, 12, 0.0}, Case{12, false, 0, true, 12, 300.0 / 12},
                          Case{12, true, 0, true, 11, 300.0 / 11}, Case{12, false, -9, true, 12, 300.0 / 21},
                          Case{2, true, 1, false, 0, 0.0}, Case{12, false, 12, false, 0, 0.0}}) {
        SCOPED_TRACE(::testing::Message() << c.steps << " " << c.lastTreadAtFloor << " " << c.base);
        StairModel m = straightFlight();
        m.steps.resize(static_cast<std::size_t>(c.steps));
        m.lastTreadAtFloor = c.lastTreadAtFloor;
        CSCALA s;
        session->clearOutput();
        ASSERT_EQ(read(m, s, c.base), c.read) << output();
        if (!c.read) {
            EXPECT_NE(output().find("Numero di alzate non valido"), std::string::npos) << output();
            EXPECT_TRUE(s.steps.empty());
            continue;
        }
        EXPECT_EQ(s.riserCount, c.riserCount);
        EXPECT_DOUBLE_EQ(s.riserHeight, c.riserHeight);
    }
}

TEST_F(StairRecord, AStepLineThatMissesASideIsReported)
{
    StairModel m = straightFlight();
    m.steps.push_back(line(0, 400, 100, 400)); // beyond the sides' end
    CSCALA s;
    EXPECT_FALSE(read(m, s));
    EXPECT_NE(output().find("La linea del gradino 13 non incontra il lato 1"), std::string::npos) << output();
    EXPECT_TRUE(s.steps.empty());
}

TEST_F(StairRecord, StepsMeetTheSidesOnTheirChordsAndArcsWalkedBackwardsAreTurned)
{
    // The half turn walked clockwise: its arcs, stored counter-clockwise, are entered at their
    // end angle, where the first step lies.
    StairModel m = curvedFlight();
    m.steps.clear();
    for (int i = 0; i <= 12; ++i) {
        const double a = gPi - i * gPi / 12;
        m.steps.push_back(line(200 * std::cos(a), 200 * std::sin(a), 100 * std::cos(a), 100 * std::sin(a)));
    }
    m.side1 = {arc(0, 0, 200, 0, gPi)};
    m.side2 = {arc(0, 0, 100, 0, gPi)};
    m.insertion = OdGePoint3d::kOrigin;
    CSCALA s;
    ASSERT_TRUE(read(m, s)) << output();
    EXPECT_NEAR(s.side1[0].end1.x, -200.0, 1e-9);
    EXPECT_NEAR(s.side1[0].end2.x, 200.0, 1e-9);
    EXPECT_NEAR(s.side2[0].end1.x, -100.0, 1e-9);
    EXPECT_FALSE(s.side1[0].entersAtStartAngle());
    // The chords run from the end entered to the other, none longer than the chord length.
    ASSERT_FALSE(s.side1[0].chords.empty());
    EXPECT_TRUE(s.side1[0].chords.front().first.isEqualTo(s.side1[0].end1, OdGeTol(1e-9)));
    EXPECT_TRUE(s.side1[0].chords.back().second.isEqualTo(s.side1[0].end2, OdGeTol(1e-9)));
    for (const StairChord& c : s.side1[0].chords) EXPECT_LE(c.first.distanceTo(c.second), m.chordLength + 1e-9);
    // Step ends on the arcs are put on their chords, inside the circle by at most the sagitta.
    for (const StairElement& st : s.steps) {
        const double r = std::hypot(st.def1.x, st.def1.y);
        EXPECT_LE(r, 200.0 + 1e-9);
        EXPECT_GE(r, 200.0 - 0.5);
    }
    EXPECT_EQ(s.treads.size(), 12u);
}

TEST_F(StairRecord, ATurnedInsertIsReadInDrawingCoordinates)
{
    StairModel m = straightFlight();
    m.rotation = gPi / 2;
    CSCALA s;
    ASSERT_TRUE(read(m, s)) << output();
    // Block (0, 30) turned a quarter about the insertion point (1000, 500).
    EXPECT_NEAR(s.steps[1].def1.x, 970.0, 1e-9);
    EXPECT_NEAR(s.steps[1].def1.y, 500.0, 1e-9);
    EXPECT_NEAR(s.steps[1].def2.x, 970.0, 1e-9);
    EXPECT_NEAR(s.steps[1].def2.y, 600.0, 1e-9);
    EXPECT_EQ(s.steps[1].def1.z, 0.0);
    // An arc keeps its radius; its angles turn with it.
    StairModel c = curvedFlight();
    c.rotation = gPi / 2;
    CSCALA a;
    ASSERT_TRUE(read(c, a)) << output();
    EXPECT_NEAR(a.side2[0].radius(), 200.0, 1e-9);
    EXPECT_NEAR(a.side2[0].startAngle(), gPi / 2, 1e-9);
    EXPECT_NEAR(a.side2[0].endAngle(), 3 * gPi / 2, 1e-9);
}

TEST_F(StairRecord, TheWrittenRecordReadsBackAndCarriesOnlyTheCompanionsWithData)
{
    StairModel m = curvedFlight();
    CSCALA s;
    ASSERT_TRUE(read(m, s));
    // Nothing derived yet: no outline ring, no 3-D ring.
    OdRbList bare(s.buildModeScaleXdata(m.insertion));
    EXPECT_TRUE(findXdataApp(bare.get(), kAppModeScaleRecord));
    for (const char* a :
         {kAppIsolTratt, kAppDetCompScale, kAppPoligFalda, kAppInfoScaleSt3d})
        EXPECT_FALSE(findXdataApp(bare.get(), a)) << a;
    // The side arc as centre and (radius, start angle, end angle).
    resbuf* r = findXdataApp(bare.get(), kAppModeScaleRecord);
    int braces = 0;
    for (; r && braces < 3; r = r->rbnext)
        if (r->restype == 1002 && std::string(r->resval.rstring) == "{") ++braces;
    ASSERT_TRUE(r && r->rbnext && r->rbnext->rbnext && r->rbnext->rbnext->rbnext);
    EXPECT_EQ(r->resval.rint, 1);
    const double* centre = r->rbnext->rbnext->resval.rpoint;
    const double* arcData = r->rbnext->rbnext->rbnext->resval.rpoint;
    EXPECT_NEAR(centre[0], m.insertion.x, 1e-9);
    EXPECT_NEAR(arcData[0], 200.0, 1e-9);
    EXPECT_NEAR(arcData[2], gPi, 1e-9);

    // Written and read again: the same stored fields.
    OdRbList entity(odutBuildList(RTDXF0, "INSERT", RTNONE));
    entity.append(s.buildModeScaleXdata(OdGePoint3d::kOrigin));
    CSCALA again;
    ASSERT_TRUE(again.readModeScaleXdata(entity.get(), OdGePoint3d::kOrigin, 0.0, -100)) << output();
    expectSameStoredFields(s, again, OdGeVector3d::kIdentity);
}

TEST_F(StairRecord, ConfirmedOptionsAreWrittenBackToTheSettings)
{
    setSetupShort(150, 1);
    setSetupShort(175, 0);
    {
        CSCALA s;
        EXPECT_TRUE(s.specifyRiser);
        s.specifyRiser = false;
        s.lastTreadAtFloor = true;
        s.sectionHeight = 155.0;
        s.layerTreads = "ALTRO"; // never written back
        s.changed = true;
    }
    int item = -1;
    ASSERT_TRUE(getSetupShort(175, item));
    EXPECT_EQ(item, 1);
    ASSERT_TRUE(getSetupShort(150, item));
    EXPECT_EQ(item, 0);
    std::string layer;
    getSetupString(152, layer);
    EXPECT_EQ(layer, "3DSCALE_PE");
    CSCALA next;
    EXPECT_TRUE(next.lastTreadAtFloor);
    EXPECT_FALSE(next.specifyRiser);
    EXPECT_EQ(next.sectionHeight, 155.0);
    // Not confirmed: nothing is written.
    {
        CSCALA s;
        s.sectionHeight = 99.0;
    }
    CSCALA last;
    EXPECT_EQ(last.sectionHeight, 155.0);
}

} // namespace
