// Openings made in a test drawing for the opening options: INSERTs carrying the parametric
// data, the special parameters with every option pair, the schedule family and the opening
// outline whose lowest point tells a french window from a window.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/rbutil.h"
#include "db/OdDbObjectId.h"
#include "host/gcdb.h"
#include "tests/projectdata/pd_test_drawings.h"

namespace opening_test {

enum class Opening { Door, Window, FrenchWindow, Generic, Furniture, NoSpecial };

inline constexpr double kFloor = 300.0;

// Every option an opening of the engine carries, at the drawing's defaults, and the four
// common ones.
inline std::vector<std::pair<int, double>> defaultPairs()
{
    return {{11659, 2.5}, {11658, 4},  {11657, 5},   {11656, 1.5}, {11655, 6}, {10006, 90},  {11813, 8},
            {11812, 4},   {11811, 15}, {11648, 0.7}, {11647, 6},   {11646, 6}, {11645, 5.5}, {10004, 0},
            {11802, 4},   {11801, 5},  {11638, 0.7}, {11637, 5.5}, {11636, 6}, {11635, 5},   {11634, 1},
            {10001, 0},   {10002, 0},  {10003, 0},   {10005, 0},   {19, 12.5}};
}

inline std::string handleOf(const ads_name e)
{
    OdRbList l(gcdbEntGet(e));
    const resbuf* h = findResbufByCode(l.get(), 5);
    return h && h->resval.rstring ? h->resval.rstring : "";
}

inline bool nameOf(const std::string& handle, ads_name e) { return gcdbHandEnt(handle.c_str(), e) == RTNORM; }

inline OdDbObjectId idOf(const std::string& handle)
{
    ads_name e;
    OdDbObjectId id;
    if (nameOf(handle, e)) gcdbGetObjectId(id, e);
    return id;
}

// An opening at x = 100 × its kind on the floor kFloor; returns its handle.
inline std::string makeOpening(Opening kind, std::vector<std::pair<int, double>> pairs = defaultPairs())
{
    using pdtest::Groups;
    for (const char* app : {"EDFX5$_$PARAMETRI-", "EDFX5$_$PARASPEC-", "EDFX6$_$ABINFISSI_OBJ-", "EDFX5$_$TAG3DISTR-"})
        pdtest::registerApp(app);
    if (resbuf* b = gcdbTblSearch("BLOCK", "OGGETTO", 0))
        odutRelRb(b);
    else
        pdtest::makeEmptyBlock("OGGETTO");
    const int cls = kind == Opening::Furniture   ? 30
                    : kind == Opening::Generic   ? 12
                    : kind == Opening::NoSpecial ? 18
                                                 : 11;
    const char* family = kind == Opening::Door ? "PORTE" : kind == Opening::Generic ? "APERTURE" : "FINESTRE";
    const double x = 100.0 * static_cast<int>(kind);
    Groups g;
    g.text(0, "INSERT").text(2, "OGGETTO").text(8, "EDFXAPERTURE$300").point(10, x, 0, kFloor).real(50, 0);
    g.xdata().text(1001, "EDFX5$_$PARAMETRI-").text(1000, "PROVA").text(1000, "Tipo");
    g.shortValue(1070, cls).shortValue(1070, 1).point(1010, 0, 0, 0).shortValue(1070, 0).point(1010, 0, 0, 0);
    g.point(1010, 0, 0, 0).shortValue(1070, 38).real(1040, 100);
    if (kind != Opening::NoSpecial) {
        g.text(1001, "EDFX5$_$PARASPEC-");
        for (const auto& [n, v] : pairs) g.shortValue(1070, n).real(1040, v);
        g.text(1000, "coda");
    }
    if (kind != Opening::Furniture) {
        g.text(1001, "EDFX6$_$ABINFISSI_OBJ-").text(1000, "PROVA").text(1000, family).text(1000, "Tipo");
        const double sill = kind == Opening::FrenchWindow || kind == Opening::Door ? 0.0 : 90.0;
        if (kind != Opening::NoSpecial) {
            g.text(1001, "EDFX5$_$TAG3DISTR-").shortValue(1070, 1).shortValue(1070, 1);
            for (int i = 0; i < 4; ++i) g.real(1040, 30);
            g.shortValue(1070, 0).real(1040, 30).point(1011, x, 0, kFloor).point(1011, x + 100, 0, kFloor);
            // The jamb outlines lie in plan at the floor; the face outlines rise from the sill.
            for (double jx : {x, x + 100})
                g.text(1002, "{").point(1011, jx, 0, kFloor).point(1011, jx, 30, kFloor).text(1002, "}");
            for (double y : {0.0, 30.0, 0.0, 30.0}) {
                g.text(1002, "{");
                for (const auto& [px, pz] :
                     {std::pair{x, sill}, std::pair{x + 100, sill}, std::pair{x + 100, 140.0}, std::pair{x, 140.0}})
                    g.shortValue(1070, 1).point(1011, px, y, kFloor + pz);
                g.text(1002, "}");
            }
        }
    }
    ads_name e;
    if (g.make(e) != RTNORM) return "";
    return handleOf(e);
}

// The (number, value) pairs of a list of pairs.
inline std::map<int, double> pairsOf(const resbuf* r)
{
    std::map<int, double> m;
    for (; r && r->restype == 1070 && r->rbnext && r->rbnext->restype == 1040; r = r->rbnext->rbnext)
        m[r->resval.rint] = r->rbnext->resval.rreal;
    return m;
}

inline OdRbList xdataOf(const std::string& handle, const char* app)
{
    ads_name e;
    if (!nameOf(handle, e)) return OdRbList();
    OdRbList apps(odutBuildList(RTSTR, app, RTNONE));
    return OdRbList(gcdbEntGetX(e, apps.get()));
}

inline std::map<int, double> specialPairs(const std::string& handle)
{
    OdRbList l = xdataOf(handle, "EDFX5$_$PARASPEC-");
    const resbuf* a = findXdataApp(l.get(), "EDFX5$_$PARASPEC-");
    return a ? pairsOf(a->rbnext) : std::map<int, double>{};
}

// The text after the pairs is still the application's last item.
inline bool specialTailKept(const std::string& handle)
{
    OdRbList l = xdataOf(handle, "EDFX5$_$PARASPEC-");
    const resbuf* a = findXdataApp(l.get(), "EDFX5$_$PARASPEC-");
    if (!a) return true;
    const resbuf* last = a;
    while (last->rbnext) last = last->rbnext;
    return last->restype == 1000 && std::string(last->resval.rstring) == "coda";
}

// Every application but the special parameters, one text (codes and values).
inline std::string otherXdata(const std::string& handle)
{
    OdRbList l = xdataOf(handle, "*");
    std::string s;
    bool skip = false;
    for (const resbuf* r = l.get(); r; r = r->rbnext) {
        if (r->restype == 1001) skip = std::string(r->resval.rstring) == "EDFX5$_$PARASPEC-";
        if (skip || r->restype < 1000) continue;
        s += std::to_string(r->restype) + ":";
        if (r->restype == 1000 || r->restype == 1001 || r->restype == 1002)
            s += r->resval.rstring;
        else if (r->restype == 1040)
            s += std::to_string(r->resval.rreal);
        else if (r->restype == 1070)
            s += std::to_string(r->resval.rint);
        else
            for (int i = 0; i < 3; ++i) s += std::to_string(r->resval.rpoint[i]) + ",";
        s += " ";
    }
    return s;
}

} // namespace opening_test
