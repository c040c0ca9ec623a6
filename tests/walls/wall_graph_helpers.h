// Entities for the wall-face graph made through the host's entity lists: wall LINEs and ARCs,
// and opening and pillar INSERTs carrying the xdata that the object engine writes on them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/polygon.h"
#include "common/vertexlist.h"
#include "host/gcdb.h"
#include "walls/faces/apertura.h"

namespace wallgraph_test {

using P = GeomPoint;

// Builds a resbuf chain item by item.
struct Chain {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    void add(resbuf* r)
    {
        if (!r) return;
        (tail ? tail->rbnext : head) = r;
        while (r->rbnext) r = r->rbnext;
        tail = r;
    }
    Chain& i(int code, int v)
    {
        add(odutBuildList(code, v, RTNONE));
        return *this;
    }
    Chain& r(int code, double v)
    {
        add(odutBuildList(code, v, RTNONE));
        return *this;
    }
    Chain& p(int code, const P& v)
    {
        add(odutBuildList(code, v.data(), RTNONE));
        return *this;
    }
    Chain& s(int code, const char* v)
    {
        add(odutBuildList(code, v, RTNONE));
        return *this;
    }
};

inline bool makeEntity(resbuf* list, ads_name out)
{
    const int st = gcdbEntMake(list);
    odutRelRb(list);
    if (st != RTNORM) ADD_FAILURE() << "gcdbEntMake: " << st;
    if (st != RTNORM) return false;
    return gcdbEntLast(out) == RTNORM;
}

inline bool line(const P& a, const P& b, ads_name out, const char* layer = "EDFX2DMURI$0")
{
    return makeEntity(odutBuildList(RTDXF0, "LINE", 8, layer, 10, a.data(), 11, b.data(), RTNONE), out);
}

inline bool arc(const P& c, double radius, double startDeg, double endDeg, ads_name out,
                const char* layer = "EDFX2DMURI$0")
{
    const double k = gPi / 180.0;
    return makeEntity(odutBuildList(RTDXF0, "ARC", 8, layer, 10, c.data(), 40, radius, 50, startDeg * k, 51,
                                    endDeg * k, RTNONE),
                      out);
}

// The block the object INSERTs refer to, made once per drawing.
inline void ensureBlock(const char* name)
{
    if (resbuf* rec = gcdbTblSearch("BLOCK", name, 0)) {
        odutRelRb(rec);
        return;
    }
    const double o[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    resbuf* blk = odutBuildList(RTDXF0, "BLOCK", 2, name, 70, 0, 10, o, RTNONE);
    gcdbEntMake(blk);
    odutRelRb(blk);
    resbuf* l = odutBuildList(RTDXF0, "LINE", 10, o, 11, b, RTNONE);
    gcdbEntMake(l);
    odutRelRb(l);
    resbuf* end = odutBuildList(RTDXF0, "ENDBLK", RTNONE);
    gcdbEntMake(end);
    odutRelRb(end);
}

struct OpeningData {
    int kind = kAperturaStraight;
    P insertion{};
    std::vector<P> jamb1, jamb2;
    P corner1{}, corner2{};
    // Face outlines numbered as the record holds them (0 first ... 3 fourth); each point with
    // its edge flag.
    std::vector<std::pair<int, P>> outline[4];
    double value3 = 90.0, value6 = 30.0;
    bool value7 = false;
    const char* layer = "EDFX2DPORTE$0";
};

// An opening INSERT with its EDFX5$_$TAG3DISTR- xdata, in the writer's item order.
inline bool opening(const OpeningData& d, ads_name out)
{
    gcdbRegApp(kAperturaApp);
    ensureBlock("EDFXPORTA");
    Chain c;
    c.add(odutBuildList(RTDXF0, "INSERT", 8, d.layer, 2, "EDFXPORTA", 10, d.insertion.data(), RTNONE));
    c.add(odutBuildList(-3, 1001, kAperturaApp, RTNONE));
    c.i(1070, d.kind).i(1070, 2).r(1040, 80.0).r(1040, d.value3).r(1040, 210.0).i(1070, 0).r(1040, d.value6);
    if (d.value7) c.r(1040, 7.5);
    c.p(1011, d.corner1).p(1011, d.corner2);
    c.s(1002, "{");
    for (const P& p : d.jamb1) c.p(1011, p);
    c.s(1002, "}").s(1002, "{");
    for (const P& p : d.jamb2) c.p(1011, p);
    c.s(1002, "}");
    for (int k : {1, 0, 3, 2}) { // second, first, fourth, third
        c.s(1002, "{");
        for (const auto& [flag, p] : d.outline[k]) c.i(1070, flag).p(1011, p);
        c.s(1002, "}");
    }
    return makeEntity(c.head, out);
}

// A straight door or window across a wall along x: jambs at x0 and x1, faces at y0 (A, B) and
// y1 (C, D), face outlines from sill to head.
inline OpeningData straightOpening(double x0, double x1, double y0, double y1, double sill = 0.0,
                                   double head = 210.0)
{
    OpeningData d;
    d.insertion = {x0, y0, 0};
    d.jamb1 = {{x0, y1, 0}, {x0, y0, 0}};
    d.jamb2 = {{x1, y1, 0}, {x1, y0, 0}};
    d.value3 = std::fabs(x1 - x0);
    for (int k = 0; k < 2; ++k) {
        const double y = k == 0 ? y0 : y1;
        d.outline[k] = {{1, {x0, y, sill}}, {1, {x1, y, sill}}, {1, {x1, y, head}}, {1, {x0, y, head}}};
    }
    return d;
}

// A pillar INSERT whose EDFX5$_$PILASTROSTR- lists the outline in order.
inline bool pillar(const std::vector<P>& outline, ads_name out, const char* layer = "EDFX2DPILASTRI$0")
{
    gcdbRegApp(kPilastroApp);
    ensureBlock("EDFXPILASTRO");
    Chain c;
    c.add(odutBuildList(RTDXF0, "INSERT", 8, layer, 2, "EDFXPILASTRO", 10, outline[0].data(), RTNONE));
    c.add(odutBuildList(-3, 1001, kPilastroApp, RTNONE));
    for (const P& p : outline) c.p(1011, p);
    return makeEntity(c.head, out);
}

// The object engine's class code (EDFX5$_$PARAMETRI-) added to an object's INSERT.
inline void addClassCode(const ads_name e, int code)
{
    gcdbRegApp("EDFX5$_$PARAMETRI-");
    resbuf* l = gcdbEntGet(e);
    resbuf* t = l;
    while (t->rbnext) t = t->rbnext;
    t->rbnext =
        odutBuildList(-3, 1001, "EDFX5$_$PARAMETRI-", 1000, "OGGETTO", 1000, "Parametri", 1070, code, RTNONE);
    EXPECT_EQ(gcdbEntMod(l), RTNORM);
    odutRelRb(l);
}

// Shoelace area of a plan polygon (either orientation, positive).
inline double shoelace(const std::vector<P>& v)
{
    double a = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const P& p = v[i];
        const P& q = v[(i + 1) % v.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(a) / 2.0;
}

// Area of the circular segment between a chord and its arc of the given sweep (radians).
inline double circularSegment(double radius, double sweep) { return radius * radius / 2.0 * (sweep - std::sin(sweep)); }

// Polygon area of a contour plus its arc correction.
inline double contourArea(const VertexNode* c, double correction)
{
    return std::fabs(signedPolygonArea(c)) + correction;
}

inline std::vector<P> points(const VertexNode* c)
{
    std::vector<P> v;
    for (; c; c = c->next) v.push_back({c->x, c->y, c->z});
    return v;
}

} // namespace wallgraph_test
