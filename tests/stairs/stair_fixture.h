// Stairs given as data, until stairs can be drawn: a model is the stair record itself (its
// settings values and its step, side-1 and side-2 lists, in block coordinates), which the
// stair INSERT carries. buildStairFromModel reads it as a stair INSERT's entity data would be
// read and generates the stair in the drawing bound to the current document: the test entry
// point of stair generation. The four stairs of the tests: a straight flight, a flight with a
// landing, an L with winders, a curved flight.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/rbutil.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "stairs/stair_model.h"
#include "stairs/stair_record.h"

namespace stairtest {

struct ElementData {
    int kind = 0; // 0 line, 1 arc
    int landing = 0;
    OdGePoint3d p1, p2; // line: ends; arc: centre and (radius, start angle, end angle)
};

inline ElementData line(double x1, double y1, double x2, double y2, int landing = 0)
{
    return {0, landing, OdGePoint3d(x1, y1, 0), OdGePoint3d(x2, y2, 0)};
}
inline ElementData arc(double cx, double cy, double r, double a0, double a1)
{
    return {1, 0, OdGePoint3d(cx, cy, 0), OdGePoint3d(r, a0, a1)};
}

// The values of the record, field by field (defaults as a drawing's settings give them).
struct StairModel {
    std::string name;
    double chordLength = 10.0;
    double startHeight = 0.0;
    int specifyRiser = 0;
    double floorToFloor = 300.0;
    int noseType = 0;
    int structureKind = 1;
    int lastTreadAtFloor = 0;
    double noseProjection = 2.0, noseThickness = 3.0, treadThickness = 13.0, riserThickness = 15.0,
           landingThickness = 20.0, flightThickness = 15.0;
    double startLevel = 0.0, arrivalLevel = 0.0;
    double headroom = 210.0, slabThickness = 25.0;
    int startPlanMode = 0, arrivalPlanMode = 1;
    double sectionHeight = 140.0;
    std::string layers[7] = {"3DSCALE_PE", "3DSCALE_AL", "3DSCALE", "2DSCALE", "2DSCALE_SEZ", "2DSCALE_F", "2DSCALE"};
    // Which optional groups the record has: 0 none, 1 A, 2 A and B, 3 all.
    int groups = 3;
    double treadLowering = 0.0, riserSetback = 0.0, walkLineMarkSize = 10.0;
    int walkLineStart = 2;
    double arrowSize = 15.0, sectionLineSpacing = 7.0;
    double parapets[4] = {0.0, 0.0, 0.0, 0.0}; // start right, start left, arrival right, arrival left
    double sectionLineAngle = 0.17;
    std::vector<ElementData> steps, side1, side2;
    OdGePoint3d insertion;
    double rotation = 0.0;
};

inline void appendRb(OdRbList& l, resbuf* items) { l.append(items); }

// The record as the INSERT's xdata carries it, from -3 on.
inline resbuf* recordXdata(const StairModel& m)
{
    OdRbList x(odutBuildList(-3, 1001, kAppModeScaleRecord, 1040, m.chordLength, 1040, m.startHeight, 1070,
                             m.specifyRiser, 1040, m.floorToFloor, 1070, m.noseType, 1070, m.structureKind, 1070,
                             m.lastTreadAtFloor, RTNONE));
    for (double v : {m.noseProjection, m.noseThickness, m.treadThickness, m.riserThickness, m.landingThickness,
                     m.flightThickness, m.startLevel, m.arrivalLevel, m.headroom, m.slabThickness})
        appendRb(x, odutBuildList(1040, v, RTNONE));
    appendRb(x, odutBuildList(1070, m.startPlanMode, 1070, m.arrivalPlanMode, 1040, m.sectionHeight, RTNONE));
    for (int i = 0; i < 6; ++i) appendRb(x, odutBuildList(1000, m.layers[i].c_str(), RTNONE));
    if (m.groups >= 1) appendRb(x, odutBuildList(1000, m.layers[6].c_str(), RTNONE));
    if (m.groups >= 2)
        appendRb(x, odutBuildList(1040, m.treadLowering, 1040, m.riserSetback, 1040, m.walkLineMarkSize, 1070,
                                  m.walkLineStart, 1040, m.arrowSize, 1040, m.sectionLineSpacing, RTNONE));
    if (m.groups >= 3) {
        for (double p : m.parapets) appendRb(x, odutBuildList(1040, p, RTNONE));
        appendRb(x, odutBuildList(1040, m.sectionLineAngle, RTNONE));
    }
    for (const auto* list : {&m.steps, &m.side1, &m.side2}) {
        appendRb(x, odutBuildList(1002, "{", RTNONE));
        for (const ElementData& e : *list)
            appendRb(x, odutBuildList(1070, e.kind, 1070, e.landing, 1010, &e.p1.x, 1010, &e.p2.x, RTNONE));
        appendRb(x, odutBuildList(1002, "}", RTNONE));
    }
    return x.release();
}

// The entity data of a stair INSERT with the record (what getEntityXdata gives).
inline resbuf* stairEntityData(const StairModel& m)
{
    gcdbRegApp(kAppModeScaleRecord);
    OdRbList l(odutBuildList(RTDXF0, "INSERT", 8, "SCALE", 10, &m.insertion.x, 50, m.rotation, RTNONE));
    l.append(recordXdata(m));
    return l.release();
}

// ---- the four stairs ---------------------------------------------------------------------------

// Twelve step lines 30 apart across a flight 100 wide going up +y; 12 risers of 25.
inline StairModel straightFlight()
{
    StairModel m;
    m.name = "rampa";
    m.noseType = 1;
    m.structureKind = 0;
    for (int i = 0; i < 12; ++i) m.steps.push_back(line(0, 30.0 * i, 100, 30.0 * i));
    m.side1 = {line(0, 0, 0, 330)};
    m.side2 = {line(100, 0, 100, 330)};
    m.insertion = OdGePoint3d(1000, 500, 0);
    return m;
}

// Eight steps, a landing 120 deep, eight steps: 16 risers of 18.
inline StairModel landingFlight()
{
    StairModel m;
    m.name = "pianerottolo";
    m.structureKind = 2;
    m.floorToFloor = 288.0;
    m.arrivalLevel = 288.0;
    m.startPlanMode = 0;
    m.arrivalPlanMode = 0;
    for (int i = 0; i < 8; ++i) m.steps.push_back(line(0, 30.0 * i, 120, 30.0 * i, i == 7 ? 1 : 0));
    for (int i = 0; i < 8; ++i) m.steps.push_back(line(0, 330 + 30.0 * i, 120, 330 + 30.0 * i));
    m.side1 = {line(0, 0, 0, 540)};
    m.side2 = {line(120, 0, 120, 540)};
    m.parapets[0] = m.parapets[1] = m.parapets[2] = m.parapets[3] = 5.0;
    m.insertion = OdGePoint3d(1500, 500, 0);
    return m;
}

// Up +y, three winders about the inner corner (100, 270), then on along +x: 21 risers of 15.
inline StairModel windersL()
{
    StairModel m;
    m.name = "elle";
    m.structureKind = 1;
    m.floorToFloor = 315.0;
    m.walkLineStart = 1;
    for (int i = 0; i < 9; ++i) m.steps.push_back(line(0, 30.0 * i, 100, 30.0 * i));
    m.steps.push_back(line(0, 270, 100, 270));
    m.steps.push_back(line(0, 370, 100, 270));
    m.steps.push_back(line(100, 370, 100, 270));
    for (int i = 1; i <= 9; ++i) m.steps.push_back(line(100 + 30.0 * i, 370, 100 + 30.0 * i, 270));
    m.side1 = {line(0, 0, 0, 370), line(0, 370, 370, 370)};
    m.side2 = {line(100, 0, 100, 270), line(100, 270, 370, 270)};
    m.insertion = OdGePoint3d(2000, 500, 0);
    return m;
}

// A half turn about (0, 0) counter-clockwise, inner radius 100, outer 200, a step line every
// 15 degrees: 13 risers of 17.
inline StairModel curvedFlight()
{
    StairModel m;
    m.name = "curva";
    m.structureKind = 3;
    m.floorToFloor = 221.0;
    m.noseType = 0;
    m.walkLineStart = 1;
    for (int i = 0; i <= 12; ++i) {
        const double a = i * gPi / 12;
        m.steps.push_back(line(100 * std::cos(a), 100 * std::sin(a), 200 * std::cos(a), 200 * std::sin(a)));
    }
    m.side1 = {arc(0, 0, 100, 0, gPi)};
    m.side2 = {arc(0, 0, 200, 0, gPi)};
    m.insertion = OdGePoint3d(3000, 500, 0);
    return m;
}

inline std::vector<StairModel> fourStairs() { return {straightFlight(), landingFlight(), windersL(), curvedFlight()}; }

// Reads the model as a stair INSERT's data (riser rule, base 0) and generates it; false when
// either step refuses it (its message is on the command line).
inline bool buildStairFromModel(const StairModel& m, CSCALA& stair)
{
    OdRbList data(stairEntityData(m));
    if (!stair.readModeScaleXdata(data.get(), m.insertion, m.rotation, 0)) return false;
    return stair.generateBlockAndInsert(m.rotation);
}
inline bool buildStairFromModel(const StairModel& m)
{
    CSCALA stair;
    return buildStairFromModel(m, stair);
}

// Every field the record stores, equal in the two models; the elements of `moved` lie `by`
// away from those of `model` (a model read from a drawing against one left in block
// coordinates by its generation).
inline void expectSameStoredFields(const CSCALA& model, const CSCALA& moved, const OdGeVector3d& by)
{
    EXPECT_EQ(moved.chordLength, model.chordLength);
    EXPECT_EQ(moved.startHeight, model.startHeight);
    EXPECT_EQ(moved.specifyRiser, model.specifyRiser);
    EXPECT_EQ(moved.floorToFloor, model.floorToFloor);
    EXPECT_EQ(moved.noseType, model.noseType);
    EXPECT_EQ(moved.structureKind, model.structureKind);
    EXPECT_EQ(moved.lastTreadAtFloor, model.lastTreadAtFloor);
    for (auto f : {&CSCALA::noseProjection, &CSCALA::noseThickness, &CSCALA::treadThickness, &CSCALA::riserThickness,
                   &CSCALA::landingThickness, &CSCALA::flightThickness, &CSCALA::startLevel, &CSCALA::arrivalLevel,
                   &CSCALA::headroom, &CSCALA::slabThickness, &CSCALA::sectionHeight, &CSCALA::treadLowering,
                   &CSCALA::riserSetback, &CSCALA::walkLineMarkSize, &CSCALA::arrowSize, &CSCALA::sectionLineSpacing,
                   &CSCALA::startParapetRight, &CSCALA::startParapetLeft, &CSCALA::arrivalParapetRight,
                   &CSCALA::arrivalParapetLeft, &CSCALA::sectionLineAngle})
        EXPECT_EQ(moved.*f, model.*f);
    EXPECT_EQ(moved.startPlanMode, model.startPlanMode);
    EXPECT_EQ(moved.arrivalPlanMode, model.arrivalPlanMode);
    EXPECT_EQ(moved.walkLineStart, model.walkLineStart);
    for (auto f : {&CSCALA::layerTreads, &CSCALA::layerRisers, &CSCALA::layerStructure, &CSCALA::layerPlan1,
                   &CSCALA::layerPlan2, &CSCALA::layerPlan3, &CSCALA::layerPlan4})
        EXPECT_EQ(moved.*f, model.*f);
    for (auto list : {&CSCALA::steps, &CSCALA::side1, &CSCALA::side2}) {
        const StairElementList& a = model.*list;
        const StairElementList& b = moved.*list;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a[i].kind, b[i].kind);
            EXPECT_EQ(a[i].landing, b[i].landing);
            EXPECT_NEAR(b[i].def1.x - by.x, a[i].def1.x, 1e-9);
            EXPECT_NEAR(b[i].def1.y - by.y, a[i].def1.y, 1e-9);
            if (a[i].isArc()) {
                EXPECT_NEAR(b[i].radius(), a[i].radius(), 1e-9);
                EXPECT_NEAR(b[i].startAngle(), a[i].startAngle(), 1e-9);
                EXPECT_NEAR(b[i].endAngle(), a[i].endAngle(), 1e-9);
            } else {
                EXPECT_NEAR(b[i].def2.x - by.x, a[i].def2.x, 1e-9);
                EXPECT_NEAR(b[i].def2.y - by.y, a[i].def2.y, 1e-9);
            }
        }
    }
}

// The last entity made (the stair INSERT after a generation).
inline bool lastEntity(ads_name e) { return gcdbEntLast(e) == RTNORM; }

class StairDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
        setGeometricTolerance(1.0);
    }
    void TearDown() override
    {
        session.reset();
        gchSetSupportPath("");
        gch::resetHost();
    }
    OdDbDatabase* db() const { return gchWorkingDatabase(); }
    std::string output() const { return session->output(); }
    std::unique_ptr<gch::ScriptedSession> session;
};

} // namespace stairtest
