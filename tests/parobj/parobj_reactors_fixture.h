// Doors of the object engine cut into a wall along x, and the wall LINEs of level 0 as
// rounded segments.
#pragma once

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "projectdata/wallutil.h"
#include "dis_fixture.h"
#include "parobj/parobj_insert.h"
#include "parobj/varsection.h"
#include "walls/cuts/wall_cuts.h"

namespace reactortest {

using Seg = std::vector<long>; // x1 y1 x2 y2, the smaller end first

inline Seg seg(double ax, double ay, double bx, double by)
{
    Seg a = {std::lround(ax), std::lround(ay)}, b = {std::lround(bx), std::lround(by)};
    if (b < a) std::swap(a, b);
    return {a[0], a[1], b[0], b[1]};
}

inline std::string handleOf(const ads_name e)
{
    OdRbList l(gcdbEntGet(e));
    for (const resbuf* r = l.get(); r; r = r->rbnext)
        if (r->restype == 5) return r->resval.rstring;
    return {};
}

// A door of the engine in the wall along x whose faces lie at y = 0 and y = -30, its jambs at
// x0 and x1, written by the INSERT writer from a context (block, parameters, opening xdata).
class DoorMaker : public DisTest {
protected:
    void makeDoor(double x0, double x1, ads_name out, const char* layer = "EDFX2DPORTE$0")
    {
        writeFile("porta.txt", "VAR\n$5=\"Larghezza\"0D90\nEND_VAR\nDIS\nLINE\n2DPORTE\n(0 0 0) ($5 0 0)\nEND\n");
        auto c = load("porta");
        ASSERT_EQ(readVarSection(true, *c), 0) << output();
        c->variables.find(5)->value = x1 - x0;
        c->objectClass = c->placementClass = kAperturaStraight;
        ASSERT_EQ(findDefinitionSection("DIS", *c->definitionFile, true), 1);
        interpretDisSection(*c, layers, nullptr);
        ASSERT_FALSE(c->blockName.empty()) << output();
        c->insertLayer = layer;
        c->insertionPoint[0] = x0;
        const double w = x1 - x0;
        // The lists hold their points last first: each jamb from the C-D face to the A-B face.
        auto jamb = [](ParObjPointList& l, double x) {
            l.push_front({{x, -30, 0}, 0});
            l.push_front({{x, 0, 0}, 0});
        };
        jamb(c->tag2D, 0);
        jamb(c->tag2D2, w);
        for (auto [list, y] : {std::pair{&c->tag3DInternal, 0.0}, std::pair{&c->tag3DExternal, -30.0}}) {
            const double outline[4][3] = {{0, y, 0}, {w, y, 0}, {w, y, 210}, {0, y, 210}};
            for (const double* p : outline) list->push_front({{p[0], p[1], p[2]}, 1});
        }
        ASSERT_EQ(writeParObjInsert(*c), 1) << output();
        ASSERT_EQ(gcdbEntLast(out), RTNORM);
        freeParObjContext(c);
        cutWallsAtObject(out, 0.0, false);
    }
    // The entity lists of the wall entities of one type at level 0.
    static void onWallLayers(const char* type, const std::function<void(const resbuf*)>& fn)
    {
        ads_name ss;
        if (!selectOnWallLayers(type, ss, 0.0, false)) return;
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            OdRbList l(gcdbEntGet(e));
            fn(l.get());
        });
    }
    // Every wall LINE of level 0, ends rounded.
    static std::multiset<Seg> walls()
    {
        std::multiset<Seg> v;
        onWallLayers("LINE", [&](const resbuf* l) {
            const resbuf* a = findGroup(l, 10);
            const resbuf* b = findGroup(l, 11);
            if (a && b) v.insert(seg(a->resval.rpoint[0], a->resval.rpoint[1], b->resval.rpoint[0], b->resval.rpoint[1]));
        });
        return v;
    }
    static const resbuf* findGroup(const resbuf* l, int code)
    {
        for (; l; l = l->rbnext)
            if (l->restype == code) return l;
        return nullptr;
    }
};

} // namespace reactortest
