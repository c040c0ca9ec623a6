// Openings of objects cut into roof elements and taken out again: a property over generated
// pitches and rings (holes and openings at the eaves), and the cases that change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/entutil.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "roofs/falda_openings.h"
#include "tests/roofs/roofs_fixture.h"

using namespace rooftest;

namespace {

class FaldaOpenings : public RoofsDrawing {
protected:
    // An object INSERT carrying the ring (written in reverse, as the engine writes it).
    void makeCarrier(const Ring& ring, int edgeFlag, ads_name out)
    {
        if (!haveBlock_) {
            const double o[3] = {0, 0, 0}, x[3] = {10, 0, 0};
            OdRbList b(odutBuildList(RTDXF0, "BLOCK", 2, "APERTURA", 8, "0", 70, static_cast<short>(0), 10, o, RTNONE));
            ASSERT_EQ(gcdbEntMake(b.get()), RTNORM);
            OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "0", 10, o, 11, x, RTNONE));
            ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
            OdRbList end(odutBuildList(RTDXF0, "ENDBLK", 8, "0", RTNONE));
            ASSERT_EQ(gcdbEntMake(end.get()), RTNORM);
            haveBlock_ = true;
        }
        PolygonNode* r = ringsOf({ring});
        const double o[3] = {ring[0][0], ring[0][1], 0};
        OdRbList ins(odutBuildList(RTDXF0, "INSERT", 2, "APERTURA", 8, "0", 10, o, RTNONE));
        ins.append(buildPoligFaldaXdata(r->head, edgeFlag));
        freePolygonList(r);
        ASSERT_EQ(gcdbEntMakeX(ins.get(), out), RTNORM);
    }
    static std::vector<std::vector<Vtx>> ringsOfElement(const ads_name e)
    {
        CFALDA f;
        double level;
        EXPECT_TRUE(readFaldaFromInsert(e, f, level));
        return valuesOf(f.rings);
    }
    static void expectSame(const std::vector<std::vector<Vtx>>& got, const std::vector<std::vector<Vtx>>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].size(), want[i].size()) << "ring " << i;
            for (size_t k = 0; k < got[i].size(); ++k) {
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[i][k].p[c], want[i][k].p[c], 1e-7) << i << "/" << k;
                EXPECT_EQ(got[i][k].code, want[i][k].code);
                EXPECT_EQ(got[i][k].ring, want[i][k].ring);
            }
        }
    }

private:
    bool haveBlock_ = false;
};

// Rotates plan points about the origin.
std::array<double, 2> turn(double x, double y, double a)
{
    return {x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
}

TEST_F(FaldaOpenings, CuttingAndRemovingGivesBackTheRings)
{
    std::mt19937 rng(20261227);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // A pitch: a star-shaped outline (counter-clockwise) around c, maybe with a hole.
        const double cx = 5000 * u(rng), cy = 5000 * u(rng), slope = 45 * u(rng), dir = 2 * gPi * u(rng);
        const int n = 5 + static_cast<int>(6 * u(rng));
        std::vector<std::array<double, 2>> plan;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * gPi * (i + 0.2 + 0.6 * u(rng)) / n, r = 800 + 400 * u(rng);
            plan.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        const P eaves{cx, cy, 0};
        ElementSpec s;
        s.rings = {onPitch(plan, eaves, dir, slope, 300)};
        const bool withHole = u(rng) < 0.5;
        if (withHole)
            s.rings.push_back(
                onPitch({{cx - 300, cy - 50}, {cx - 300, cy + 50}, {cx - 200, cy + 50}, {cx - 200, cy - 50}}, eaves,
                        dir, slope, 300));
        ads_name element;
        makeElement(s, element);
        const auto before = ringsOfElement(element);

        // The opening: a ring of 3 to 6 vertices around a point near the centre, z not on the pitch.
        const int m = 3 + static_cast<int>(4 * u(rng));
        const double ox = cx + 100 + 150 * u(rng), oy = cy - 100 + 200 * u(rng);
        Ring opening;
        for (int i = 0; i < m; ++i) {
            const double a = 2 * gPi * (i + 0.5 * u(rng)) / m, r = 40 + 60 * u(rng);
            opening.push_back({ox + r * std::cos(a), oy + r * std::sin(a), 1000.0});
        }
        ads_name object;
        makeCarrier(opening, 0, object);
        applyOpeningToFalda(object, element);
        const auto cut = ringsOfElement(element);
        ASSERT_EQ(cut.size(), before.size() + 1);
        ASSERT_EQ(cut.back().size(), opening.size());
        // The hole runs in the stored order, the reverse of the object's ring, on the pitch.
        for (size_t k = 0; k < opening.size(); ++k) {
            const P& o = opening[opening.size() - 1 - k];
            EXPECT_NEAR(cut.back()[k].p[0], o[0], 1e-9);
            EXPECT_NEAR(cut.back()[k].p[2], pitchHeight(eaves, dir, slope, 300, o[0], o[1]), 1e-6);
            EXPECT_EQ(cut.back()[k].ring, static_cast<int>(before.size()));
        }
        ads_name changed = {0, 0};
        EXPECT_EQ(eraseFaldaOpeningObject(object, changed), 1);
        EXPECT_EQ(changed[0], element[0]);
        expectSame(ringsOfElement(element), before);
    }
}

TEST_F(FaldaOpenings, EdgeOpeningsAreSplicedIntoTheOutlineAndTakenOut)
{
    std::mt19937 rng(7);
    // The reach of the eaves is 500 drawing units times the unit factor.
    double unit = 1.0;
    if (!getSetupReal(kSetupSFTMTCM, unit)) unit = 1.0;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const double w = 800 + 800 * u(rng), h = 600 + 600 * u(rng), rot = 2 * gPi * u(rng), slope = 40 * u(rng);
        auto at = [&](double x, double y) { return turn(x, y, rot); };
        const P eaves{0, 0, 0};
        ElementSpec s;
        s.rings = {onPitch({at(0, 0), at(w, 0), at(w, h), at(0, h)}, eaves, rot, slope, 300)};
        ads_name element;
        makeElement(s, element);
        const auto before = ringsOfElement(element);

        // The stored ring's first edge runs along the eaves at a distance d, the ring away from
        // them (the carrier stores the ring reversed).
        const double x1 = 100 + (w - 400) * u(rng), x2 = x1 + 50 + 150 * u(rng);
        const double d = unit * (round % 5 == 4 ? 520 + 50 * u(rng) : 10 + 450 * u(rng)), depth = 30 + 50 * u(rng);
        if (d + depth > h - 50) continue;
        Ring opening;
        for (auto [x, y] : {at(x1, d + depth), at(x2, d + depth), at(x2, d), at(x1, d)}) opening.push_back({x, y, 0});
        ads_name object;
        makeCarrier(opening, 1, object);
        applyOpeningToFalda(object, element);
        const auto cut = ringsOfElement(element);
        if (d > 500 * unit) {
            EXPECT_EQ(cut.size(), 2u) << "beyond reach: a hole";
        } else {
            ASSERT_EQ(cut.size(), 1u);
            EXPECT_EQ(cut[0].size(), 8u);
        }
        ads_name changed = {0, 0};
        EXPECT_EQ(eraseFaldaOpeningObject(object, changed), 1);
        expectSame(ringsOfElement(element), before);
    }
}

TEST_F(FaldaOpenings, WhatChangesNothing)
{
    ads_name element;
    makeElement(singlePitch(), element);
    const auto before = ringsOfElement(element);
    // A ring partly outside the outline, without the edge flag.
    ads_name outside;
    makeCarrier({{500, 100, 0}, {700, 100, 0}, {700, 200, 0}, {500, 200, 0}}, 0, outside);
    applyOpeningToFalda(outside, element);
    expectSame(ringsOfElement(element), before);
    // Fewer than three vertices.
    ads_name two;
    makeCarrier({{100, 100, 0}, {200, 100, 0}}, 0, two);
    applyOpeningToFalda(two, element);
    expectSame(ringsOfElement(element), before);
    // No element given.
    ads_name none = {0, 0};
    applyOpeningToFalda(outside, none);

    // A profile element is never changed by a removal.
    ElementSpec profile = singlePitch();
    profile.flagWord = 16 + 4 + 8;
    for (P& p : profile.rings[0]) p[0] += 3000;
    ads_name prof;
    makeElement(profile, prof);
    ads_name inside;
    makeCarrier({{3100, 100, 0}, {3200, 100, 0}, {3200, 200, 0}}, 0, inside);
    applyOpeningToFalda(inside, prof);
    const auto holed = ringsOfElement(prof);
    ASSERT_EQ(holed.size(), 2u);
    ads_name changed = {0, 0};
    EXPECT_EQ(eraseFaldaOpeningObject(inside, changed), 1);
    expectSame(ringsOfElement(prof), holed);

    // An object without a ring is erased all the same.
    ads_name plain;
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0};
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "0", 10, o, 11, x, RTNONE));
    ASSERT_EQ(gcdbEntMakeX(l.get(), plain), RTNORM);
    EXPECT_EQ(eraseFaldaOpeningObject(plain, changed), 0);
    OdRbList gone(gcdbEntGet(plain));
    EXPECT_FALSE(gone);
}

TEST_F(FaldaOpenings, RemovingOneOfTwoHolesRenumbersTheRest)
{
    ads_name element;
    makeElement(singlePitch(), element);
    ads_name first, second;
    makeCarrier({{100, 100, 0}, {200, 100, 0}, {200, 200, 0}}, 0, first);
    makeCarrier({{300, 100, 0}, {400, 100, 0}, {400, 200, 0}}, 0, second);
    applyOpeningToFalda(first, element);
    applyOpeningToFalda(second, element);
    ASSERT_EQ(ringsOfElement(element).size(), 3u);
    ads_name changed;
    EXPECT_EQ(eraseFaldaOpeningObject(first, changed), 1);
    const auto left = ringsOfElement(element);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_NEAR(left[1][0].p[0], 400, 1e-9); // stored order: the reverse of the object's ring
    for (const Vtx& v : left[1]) EXPECT_EQ(v.ring, 1);
}

TEST_F(FaldaOpenings, PickingAnObjectGivesItsRing)
{
    ads_name object;
    makeCarrier({{100, 100, 0}, {200, 100, 0}, {200, 100.00001, 0}, {200, 200, 0}}, 0, object);
    OdRbList l(gcdbEntGet(object));
    const std::string handle = findResbufByCode(l.get(), 5)->resval.rstring;
    ads_name line;
    const double o[3] = {5000, 0, 0}, x[3] = {5001, 0, 0};
    OdRbList ln(odutBuildList(RTDXF0, "LINE", 8, "0", 10, o, 11, x, RTNONE));
    ASSERT_EQ(gcdbEntMakeX(ln.get(), line), RTNORM);
    OdRbList ll(gcdbEntGet(line));
    session->feed({"#" + std::string(findResbufByCode(ll.get(), 5)->resval.rstring), "#" + handle});
    ads_name picked;
    VertexNode* ring = pickOpeningObject(picked);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(countListNodes(ring), 3); // the short edge is gone
    EXPECT_EQ(picked[0], object[0]);
    freeVertexList(ring);
    EXPECT_NE(output().find("L'oggetto non definisce un'apertura per coperture."), std::string::npos) << output();
    session->feed({"*cancel*"});
    EXPECT_EQ(pickOpeningObject(picked), nullptr);
}

} // namespace

namespace {

// The element that holds a ring is found through an index of the drawing's element vertices:
// it follows erased, restored and moved elements.
TEST_F(FaldaOpenings, TheElementIndexFollowsTheDrawing)
{
    const Ring hole = {{100, 100, 0}, {200, 100, 0}, {200, 200, 0}};
    ads_name element;
    makeElement(singlePitch(), element);
    ads_name object;
    makeCarrier(hole, 0, object);
    applyOpeningToFalda(object, element);
    VertexNode* ring = nullptr;
    {
        OdRbList x(getEntityXdata(object, kAppPoligFalda));
        ring = readPoligFaldaRing(findXdataApp(x.get(), kAppPoligFalda), nullptr);
    }
    ASSERT_EQ(gcdbEntDel(element), RTNORM);
    ads_name changed = {0, 0};
    EXPECT_EQ(removeOpeningFromFalda(ring, changed, false), 0) << "an erased element holds nothing";
    ASSERT_EQ(gcdbEntDel(element), RTNORM); // restored
    EXPECT_EQ(removeOpeningFromFalda(ring, changed, false), 1);
    EXPECT_EQ(changed[0], element[0]);
    EXPECT_EQ(ringsOfElement(element).size(), 1u);
    // Moved away (rewritten with other rings), the element no longer holds the ring's place.
    applyOpeningToFalda(object, element);
    CFALDA f;
    double level;
    ASSERT_TRUE(readFaldaFromInsert(element, f, level));
    for (PolygonNode* p = f.rings; p; p = p->next)
        for (VertexNode* v = p->head; v; v = v->next) v->x += 5000;
    f.prepareLayers();
    ASSERT_EQ(f.rewriteInsert(element, 0.0, nullptr), 1);
    EXPECT_EQ(removeOpeningFromFalda(ring, changed, false), 0);
    freeVertexList(ring);
}

} // namespace
