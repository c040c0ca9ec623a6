// ADIST's printed distances and totals, and SNAPR's snap angle from lines, polyline vertices,
// arcs and entities inside blocks, answered in the test's own host session.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "common/sysvars.h"
#include "db/OdDbDatabase.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"

// Declared at global scope on purpose: inside the unnamed namespace below they would name other
// functions, local to this file, and the link would fail.
void cmdADIST();
void cmdSNAPR();

namespace {

// Each test gets a reset host, a scripted session that answers the prompts, and an empty database
// as the current drawing. The commands are then called directly as functions.
class DraftingSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        db = OdDbDatabase::createObject();
        gcDocManager->curDocument()->setDatabase(db.get());
    }
    void TearDown() override
    {
        // The document was given a plain pointer, so it is cleared while the database still lives;
        // `db` lets go only when the fixture is destroyed, after this.
        gcDocManager->curDocument()->setDatabase(nullptr);
        session.reset();
    }
    // Takes over the list and releases it, so the caller must not use or free it afterwards.
    void make(resbuf* list)
    {
        gcdbEntMake(list);
        odutRelRb(list);
    }
    std::unique_ptr<gch::ScriptedSession> session;
    OdSmartPtr<OdDbDatabase> db;
};

TEST_F(DraftingSession, AdistPrintsEachDistanceAndTheTotalsFromTheOriginOrAlongAChain)
{
    // From the origin, (3,4) and (6,8) give 5 and 10, together 15. Along the chain the second
    // distance runs from (3,4,0) to (6,8,12), that is 13, and the total is 18. The first answer
    // picks the way of measuring.
    const struct {
        const char* name;
        std::initializer_list<std::string> answers;
        std::vector<std::string> said, notSaid;
    } rows[] = {
        {"from the origin", {"", "0,0,0", "3,4,0", "6,8,0", ""},
         {"Distanza:5.0000   dx:3.0000    dy:4.0000    dz:0.0000", "Distanza:10.0000",
          "La somma delle 2 distanze è:", "Tot. Dist:15.0000  Tot. dx:9.0000   Tot. dy:12.0000   Tot. dz:0.0000"},
         {}},
        {"along a chain", {"M", "0,0,0", "3,4,0", "6,8,12", "*cancel*"},
         {"Distanza:5.0000", "Distanza:13.0000   dx:3.0000    dy:4.0000    dz:12.0000", "Tot. Dist:18.0000"}, {}},
        {"one distance, no totals", {"", "1,1,0", "1,3,0", ""}, {"Distanza:2.0000"}, {"Tot. Dist"}},
        {"Escape at the first point", {"O", "*cancel*"}, {}, {"Distanza"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one session, so an earlier row's text must go before the `notSaid`
        // checks.
        session->clearOutput();
        session->feed(row.answers);
        cmdADIST();
        for (const std::string& s : row.said) EXPECT_NE(session->output().find(s), std::string::npos) << session->output();
        for (const std::string& s : row.notSaid) EXPECT_EQ(session->output().find(s), std::string::npos) << session->output();
    }
}

TEST_F(DraftingSession, SnaprTakesTheAngleOfThePickedLineAndPutsLastpointBack)
{
    const double a[3] = {0, 0, 0}, b[3] = {10, 10, 0}, centre[3] = {200, 0, 0};
    make(odutBuildList(RTDXF0, "LINE", 10, a, 11, b, RTNONE));
    // An arc from 90 to 180 degrees: its ends are (200, 20) and (180, 0).
    make(odutBuildList(RTDXF0, "ARC", 10, centre, 40, 20.0, 50, M_PI / 2, 51, M_PI, RTNONE));
    const double last[3] = {7, 8, 0};
    setSysVarPoint("LASTPOINT", last);
    // The angle runs from the picked end towards the other, so picking the far end adds half a
    // turn. The arc gives its chord: from (200,20) to (180,0) is 225 degrees, or 5 pi / 4. The
    // pick at (5000,5000) hits nothing, and the next answer is used.
    const struct {
        const char* name;
        std::initializer_list<std::string> answers;
        double angle;
    } rows[] = {
        {"a line picked near its start", {"1,1"}, M_PI / 4},
        {"a line picked near its end", {"9,9"}, M_PI / 4 + M_PI},
        {"an arc picked near its start", {"5000,5000", "199,19.9"}, 5 * M_PI / 4},
        {"Enter sets it back to zero", {""}, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // No row expects 1.0, so a command that left the angle alone would fail the check.
        setSysVarReal("SNAPANG", 1.0);
        session->feed(row.answers);
        cmdSNAPR();
        EXPECT_NEAR(sysVarReal("SNAPANG"), row.angle, 1e-12);
        EXPECT_EQ(sysVarInt("SNAPMODE", -1), 0);
        // The starting values differ from the expected ones, so only values really read back can
        // pass. LASTPOINT is set once, before the loop, so every run has to restore it.
        double base[3] = {1, 1, 1}, back[3] = {0, 0, 0};
        ASSERT_TRUE(sysVarPoint("SNAPBASE", base));
        EXPECT_EQ(base[0], 0);
        EXPECT_EQ(base[1], 0);
        ASSERT_TRUE(sysVarPoint("LASTPOINT", back));
        EXPECT_EQ(back[0], 7);
        EXPECT_EQ(back[1], 8);
    }
    // Escape changes nothing; so does an entity that gives no direction.
    setSysVarReal("SNAPANG", 1.0);
    session->feed({"*cancel*"});
    cmdSNAPR();
    EXPECT_EQ(sysVarReal("SNAPANG"), 1.0);
    const double p[3] = {50, 50, 0};
    make(odutBuildList(RTDXF0, "CIRCLE", 10, p, 40, 5.0, RTNONE));
    session->clearOutput();
    // This point lies on the circle just made, so the pick finds an entity and the refusal is
    // about its kind.
    session->feed({"55,50"});
    cmdSNAPR();
    EXPECT_EQ(sysVarReal("SNAPANG"), 1.0);
    EXPECT_NE(session->output().find("L'oggetto selezionato non consente di ricavare un angolo"), std::string::npos);
}

} // namespace
