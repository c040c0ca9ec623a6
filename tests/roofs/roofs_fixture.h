// Roof elements made through the writer from outlines and slopes, in a drawing bound to the
// current document with a queue for the command line.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "roofs/falda.h"

namespace rooftest {

using P = std::array<double, 3>;
using Ring = std::vector<P>;

// z of a pitch rising at `slope` degrees away from the eaves line through `eaves` in direction
// `along` (the pitch lies to the left of it), eaves at `z0`.
inline double pitchHeight(const P& eaves, double along, double slope, double z0, double x, double y)
{
    // Unit normal to the left of `along`; for 0 it is (0, 1), so the distance is just y minus the
    // eaves' y. The distance is signed: a point right of the eaves line comes out below `z0`. At
    // 30 degrees with `z0` 300, a point 400 inside lies at 300 + 0.57735 * 400 = 530.94.
    const double nx = -std::sin(along), ny = std::cos(along);
    const double dist = (x - eaves[0]) * nx + (y - eaves[1]) * ny;
    return z0 + std::tan(slope * gPi / 180.0) * dist;
}

// Lifts plan points onto the pitch in the order given, so the plan decides the winding and which
// edge each code applies to.
inline Ring onPitch(const std::vector<std::array<double, 2>>& plan, const P& eaves, double along, double slope,
                    double z0)
{
    Ring r;
    for (const auto& q : plan) r.push_back({q[0], q[1], pitchHeight(eaves, along, slope, z0, q[0], q[1])});
    return r;
}

// `codes` runs parallel to `rings`, by ring and then by vertex; a ring or vertex it doesn't reach
// gets code 1 and flag 0.
inline PolygonNode* ringsOf(const std::vector<Ring>& rings, const std::vector<std::vector<int>>& codes = {})
{
    PolygonNode* head = nullptr;
    PolygonNode* tail = nullptr;
    for (size_t i = 0; i < rings.size(); ++i) {
        VertexNode* vs = nullptr;
        for (size_t k = 0; k < rings[i].size(); ++k) {
            int code = 1, flag = 0;
            if (i < codes.size() && k < codes[i].size()) {
                // 10 and 11 pack a set flag with code 0 or 1: {11, 1, 10, 1} gives codes 1, 1, 0,
                // 1 and flags 1, 0, 1, 0. Other values, such as 101, pass through with the flag
                // clear.
                code = codes[i][k] >= 10 && codes[i][k] <= 11 ? codes[i][k] - 10 : codes[i][k];
                flag = codes[i][k] >= 10 && codes[i][k] <= 11;
            }
            setRingIndex(appendVertex(&vs, rings[i][k], code, nullptr, flag), static_cast<int>(i));
        }
        appendRing(head, tail, vs);
    }
    return head;
}

// The defaults describe a pitch; `rings` must be filled in, outline first and holes after it.
struct ElementSpec {
    std::string name = "TETTO";
    std::vector<Ring> rings;
    double thickness = 20.0;
    int flagWord = 2;
    int sideKey = key_nes;
    std::vector<std::vector<int>> codes; // 10/11: vertex flag with code 0/1
    bool hatch = false;
};

// Also builds the expected value when a saved element is read back. The rings come before the arc
// flag and the slope, which are both computed from them, and at least one ring is needed because
// the first is dereferenced.
inline void fill(CFALDA& f, const ElementSpec& s)
{
    f.name = s.name;
    f.rings = ringsOf(s.rings, s.codes);
    f.thickness = s.thickness;
    f.decodeFlagWord(s.flagWord);
    f.sideKey = s.sideKey;
    f.smoothArcs = ringsHaveCurveEdgeCodes(f.rings);
    int kind = 0;
    const double p = computeRingSlopePercent(f.rings->head, kind);
    // Percent to degrees: 57.735 gives atan(0.57735) = 30. A kind other than 1 leaves the slope at
    // 0.
    f.slope = kind == 1 ? std::atan(p / 100.0) * 180.0 / gPi : 0.0;
    if (s.hatch) {
        f.hatchOnCreation = true;
        f.patternName = "ANSI31";
        f.hatchScale = 1.0;
        f.hatchAngle = 0.0;
    }
}

// The element's INSERT; a failed write fails the test.
inline void makeElement(const ElementSpec& s, ads_name out)
{
    CFALDA f;
    fill(f, s);
    // ASSERT_TRUE needs a void function and returns from this helper only; the calling test
    // carries on after a failure.
    ASSERT_TRUE(createFaldaElement(f, out));
}

// Shapes of the tests: a single pitch, a slab with a hole, a hip of four pitches.
inline ElementSpec singlePitch()
{
    ElementSpec s;
    // Eaves on y = 0 at height 300, so the edge at y = 400 lies at about 530.94.
    s.rings = {onPitch({{0, 0}, {600, 0}, {600, 400}, {0, 400}}, {0, 0, 0}, 0.0, 30.0, 300.0)};
    return s;
}
inline ElementSpec slabWithHole()
{
    ElementSpec s;
    s.name = "SOLAIO";
    s.thickness = -25.0;
    s.flagWord = 2;
    // The outline runs counterclockwise and the hole clockwise, all at one height.
    s.rings = {{{2000, 0, 300}, {3000, 0, 300}, {3000, 800, 300}, {2000, 800, 300}},
               {{2400, 300, 300}, {2400, 500, 300}, {2600, 500, 300}, {2600, 300, 300}}};
    return s;
}
// The hip over 1000 x 600 at x0, eaves at 300, every pitch at 30 degrees.
inline std::vector<ElementSpec> hipPitches(double x0)
{
    // The ridge is 300 in from the long eaves, half of 600, which puts it at about 473.2.
    const double h = 300.0 + std::tan(30.0 * gPi / 180.0) * 300.0;
    auto pitch = [&](Ring r) {
        ElementSpec s;
        s.name = "TETTO";
        s.flagWord = 2;
        s.rings = {std::move(r)};
        return s;
    };
    // Each ring starts with its eaves edge and runs counterclockwise. The ridge stops 300 short of
    // both ends, so the end triangles rise at the same 30 degrees, and neighbouring pitches share
    // exact corners.
    return {pitch({{x0, 0, 300}, {x0 + 1000, 0, 300}, {x0 + 700, 300, h}, {x0 + 300, 300, h}}),
            pitch({{x0 + 1000, 600, 300}, {x0, 600, 300}, {x0 + 300, 300, h}, {x0 + 700, 300, h}}),
            pitch({{x0, 600, 300}, {x0, 0, 300}, {x0 + 300, 300, h}}),
            pitch({{x0 + 1000, 0, 300}, {x0 + 1000, 600, 300}, {x0 + 700, 300, h}})};
}

// The rings of a CFALDA as plain values: points, codes, vertex flags, ring indices.
struct Vtx {
    P p;
    int code, flag, ring;
};
inline std::vector<std::vector<Vtx>> valuesOf(const PolygonNode* rings)
{
    std::vector<std::vector<Vtx>> out;
    for (const PolygonNode* r = rings; r; r = r->next) {
        out.emplace_back();
        // The vertex flag is read from `index`; the ring number comes from ringIndexOf.
        for (const VertexNode* v = r->head; v; v = v->next)
            out.back().push_back({{v->x, v->y, v->z}, v->edge, v->index, ringIndexOf(v)});
    }
    return out;
}
// Order counts: the same polygon started at another vertex fails. The size checks return early,
// which keeps the indexing below in range.
inline void expectSameRings(const PolygonNode* got, const PolygonNode* want)
{
    const auto g = valuesOf(got), w = valuesOf(want);
    ASSERT_EQ(g.size(), w.size());
    for (size_t i = 0; i < g.size(); ++i) {
        ASSERT_EQ(g[i].size(), w[i].size()) << "ring " << i;
        for (size_t k = 0; k < g[i].size(); ++k) {
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(g[i][k].p[c], w[i][k].p[c], 1e-9) << i << "/" << k;
            EXPECT_EQ(g[i][k].code, w[i][k].code) << i << "/" << k;
            EXPECT_EQ(g[i][k].flag, w[i][k].flag) << i << "/" << k;
            EXPECT_EQ(g[i][k].ring, w[i][k].ring) << i << "/" << k;
        }
    }
}

class RoofsDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(kDefaultUnitFactor);
    }
    void TearDown() override
    {
        // The session is destroyed before the host is reset, the reverse of SetUp.
        session.reset();
        gch::resetHost();
    }
    OdDbDatabase* db() const { return gchWorkingDatabase(); }
    std::string output() const { return session->output(); }

    // The entities of the INSERT's block: type, layer, 70 flags and corners.
    struct BlockEntity {
        std::string type, layer;
        int flags = 0;
        // Corners from group codes 10 to 13; those the entity lacks stay at zero, so a LINE fills
        // only the first two.
        P c[4]{};
    };
    // Empty when the INSERT has no block name or the block can't be opened. Entities whose name or
    // data can't be had are skipped, so the count can be lower than the block's.
    static std::vector<BlockEntity> blockEntities(const ads_name insert)
    {
        std::vector<BlockEntity> out;
        OdRbList l(gcdbEntGet(insert));
        const resbuf* b = findResbufByCode(l.get(), 2);
        if (!b) return out;
        OdDbObjectPointer<OdDbBlockTable> bt(gchWorkingDatabase()->getBlockTableId(), OdDb::kForRead);
        OdDbObjectPointer<OdDbBlockTableRecord> rec(bt->getAt(b->resval.rstring), OdDb::kForRead);
        if (!rec.object()) return out;
        for (const OdDbObjectId& id : rec->entityIds()) {
            ads_name e;
            if (gcdbGetAdsName(e, id) != eOk) continue;
            OdRbList el(gcdbEntGet(e));
            if (!el) continue;
            BlockEntity be;
            be.type = findResbufByCode(el.get(), 0)->resval.rstring;
            be.layer = findResbufByCode(el.get(), 8)->resval.rstring;
            // Absent flags and flags of 0 read the same.
            if (const resbuf* f = findResbufByCode(el.get(), 70)) be.flags = f->resval.rint;
            for (int i = 0; i < 4; ++i)
                if (const resbuf* p = findResbufByCode(el.get(), 10 + i))
                    be.c[i] = {p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2]};
            out.push_back(be);
        }
        return out;
    }

    std::unique_ptr<gch::ScriptedSession> session;
};

} // namespace rooftest
