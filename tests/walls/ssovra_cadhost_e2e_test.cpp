// The superimposed state through the console host: two versions of a plan drawn in one
// drawing, the options set in "Opzioni stato sovrapposto" (the hatch chosen in the picker),
// SSOVRA run on them, the models switched with VSSOVRA; the saved drawings read by ezdxf.
// The lengths per layer are worked out here independently, by interval arithmetic on each
// wall line; a run stopped by Escape or by a failure leaves the drawing and the settings as
// they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/walls/ssovra_plan.h"
#include "tests/walls/wall_host_run.h"

using namespace ssovra_test;

namespace {

// What ezdxf reads of a drawing: each LINE (layer, length, ends), each HATCH and INSERT
// (layer, and the pattern of a hatch), each layer with its on state.
constexpr const char* kReader = R"(
import math, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    t = e.dxftype()
    if t == "LINE":
        s, f = e.dxf.start, e.dxf.end
        print("LINE", e.dxf.layer, repr(math.dist((s.x, s.y), (f.x, f.y))), s.x, s.y, f.x, f.y)
    elif t == "HATCH":
        print("HATCH", e.dxf.layer, e.dxf.pattern_name)
    elif t == "INSERT":
        print("INSERT", e.dxf.layer, "-")
for l in doc.layers:
    print("LAYER", l.dxf.name, 0 if l.is_off() else 1)
)";

struct Saved {
    std::map<std::string, double> length; // LINE lengths by layer
    std::map<std::string, int> hatches, inserts;
    std::set<std::string> patterns;
    std::map<std::string, int> on; // layer -> 1 on, 0 off
};

Saved readSaved(const std::string& dxf)
{
    Saved s;
    dxfcheck::Run r = dxfcheck::python({"-c", kReader, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    std::istringstream in(r.out);
    std::string kind, layer;
    while (in >> kind >> layer) {
        if (kind == "LINE") {
            double len, x1, y1, x2, y2;
            in >> len >> x1 >> y1 >> x2 >> y2;
            s.length[layer] += len;
        } else if (kind == "HATCH") {
            std::string pattern;
            in >> pattern;
            ++s.hatches[layer];
            s.patterns.insert(pattern);
        } else if (kind == "INSERT") {
            std::string dash;
            in >> dash;
            ++s.inserts[layer];
        } else {
            int on = 0;
            in >> on;
            s.on[layer] = on;
        }
    }
    dxfcheck::Run audit = dxfcheck::ezdxfCheck(dxf);
    EXPECT_TRUE(audit.ok()) << audit.err;
    return s;
}

// ---- the expected lengths, by interval arithmetic ----------------------------------------------

using Intervals = std::vector<std::pair<double, double>>;

Intervals unite(Intervals v)
{
    std::sort(v.begin(), v.end());
    Intervals out;
    for (const auto& i : v)
        if (!out.empty() && i.first <= out.back().second)
            out.back().second = std::max(out.back().second, i.second);
        else
            out.push_back(i);
    return out;
}

// The parts of a not covered by b.
Intervals subtract(const Intervals& a, const Intervals& b)
{
    Intervals out;
    for (auto [lo, hi] : a) {
        for (const auto& [blo, bhi] : b) {
            if (bhi <= lo || blo >= hi) continue;
            if (blo > lo) out.push_back({lo, blo});
            lo = std::max(lo, bhi);
        }
        if (hi > lo) out.push_back({lo, hi});
    }
    return out;
}

Intervals intersect(const Intervals& a, const Intervals& b) { return subtract(a, subtract(a, b)); }

struct Piece {
    bool horizontal;
    double c, lo, hi;
    double length() const { return hi - lo; }
    bool hasEnd(double x, double y) const
    {
        auto at = [&](double t) { return horizontal ? (t == x && c == y) : (c == x && t == y); };
        return at(lo) || at(hi);
    }
    std::pair<double, double> end(bool high) const
    {
        const double t = high ? hi : lo;
        return horizontal ? std::pair{t, c} : std::pair{c, t};
    }
};

struct Expected {
    double common = 0, demolished = 0, added = 0;
};

// A short piece of one kind whose two ends are ends of two different pieces of the other kind
// goes over to that kind: the line between old and new masonry.
void moveBridges(std::vector<Piece>& from, std::vector<Piece>& to, size_t count, double maxThickness)
{
    for (size_t i = 0; i < count && i < from.size();) {
        const Piece p = from[i];
        int first = -1, second = -1;
        for (size_t k = 0; k < to.size(); ++k) {
            auto [x, y] = p.end(false);
            auto [u, v] = p.end(true);
            if (first < 0 && to[k].hasEnd(x, y)) first = static_cast<int>(k);
            else if (to[k].hasEnd(u, v)) second = static_cast<int>(k);
        }
        if (p.length() <= maxThickness && first >= 0 && second >= 0 && first != second) {
            from.erase(from.begin() + static_cast<long>(i));
            --count;
            to.push_back(p);
        } else {
            ++i;
        }
    }
}

Expected byIntervals(const std::vector<PlanLine>& existing, const std::vector<PlanLine>& design)
{
    std::map<std::pair<bool, double>, std::pair<Intervals, Intervals>> carriers;
    for (const PlanLine& l : existing) carriers[{l.horizontal, l.c}].first.push_back({l.lo, l.hi});
    for (const PlanLine& l : design) carriers[{l.horizontal, l.c}].second.push_back({l.lo, l.hi});
    Expected x;
    std::vector<Piece> demolished, added;
    for (auto& [key, states] : carriers) {
        const Intervals e = unite(states.first), d = unite(states.second);
        for (const auto& [lo, hi] : intersect(e, d)) x.common += hi - lo;
        for (const auto& [lo, hi] : subtract(e, d)) demolished.push_back({key.first, key.second, lo, hi});
        for (const auto& [lo, hi] : subtract(d, e)) added.push_back({key.first, key.second, lo, hi});
    }
    const size_t addedBefore = added.size();
    moveBridges(demolished, added, demolished.size(), 60.0);
    moveBridges(added, demolished, addedBefore, 60.0);
    for (const Piece& p : demolished) x.demolished += p.length();
    for (const Piece& p : added) x.added += p.length();
    return x;
}

// ---- the runs ---------------------------------------------------------------------------------

std::string planDrawing()
{
    gch::resetHost();
    setGeometricTolerance(1.0);
    drawState(false);
    drawState(true);
    return wallhost_test::saveOpened("ssovra_plan");
}

// Hatches on, ANSI37 chosen in the picker, scale 5, no opening details.
constexpr const char* kOptions = "PREFSSOVRA\n@check 1101 1\n@click 1102\n@select 1001 ANSI37\n@ok\n@set 1105 5\n"
                                 "@check 1108 1\n@ok\n";
constexpr const char* kRun = "SSOVRA\nW\n-10,-10\n700,500\n\n0,0\nW\n1990,-10\n2700,500\n\n2000,0\n0,1000\n";

using cadhost_test::saveAs;

std::string scratch(const std::string& name) { return cadhost_test::scratchDir() + "/ssovra_" + name + ".dxf"; }

cadhost_test::HostRun run(const std::string& name, const std::string& script, const std::string& drawing,
                          const std::vector<std::string>& extra = {})
{
    const std::string scr = cadhost_test::scratchDir() + "/ssovra_" + name + ".scr";
    cadhost_test::writeFile(scr, script);
    std::vector<std::string> args = extra;
    for (const std::string& a : {std::string("--quiet"), std::string("--script"), scr, std::string("--save"),
                                 scratch(name), drawing})
        args.push_back(a);
    cadhost_test::HostRun r = cadhost_test::runCadhost(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r;
}

// The print scale and the layer groups of a saved drawing.
void expectSettingsAsBefore(const std::string& dxf)
{
    savedlines::openSavedDrawing(dxf);
    int scale = 0;
    EXPECT_TRUE(getSetupShort(kSetupSFATSCALA, scale));
    EXPECT_EQ(scale, 50);
    EDFX_GENGRUPPO* g = openGenGruppoObject(true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->generate(), std::vector<std::string>{"*"});
    EXPECT_EQ(g->exclude(), std::vector<std::string>{"X3D*"});
    g->close();
}

TEST(SuperimposedStateThroughHost, LengthsPerLayerAreThoseOfIntervalArithmeticAndTheModelsSwitch)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const std::string plan = planDrawing();
    const std::string both = scratch("both_a"), demolition = scratch("demolition"), rebuild = scratch("rebuild");
    const cadhost_test::HostRun r =
        run("run", std::string(kOptions) + kRun + saveAs(both) + "VSSOVRA\nDemolizione\n" + saveAs(demolition) +
                       "VSSOVRA\nRicostruzione\n" + saveAs(rebuild) + "VSSOVRA\n\n",
            plan);
    EXPECT_EQ(r.out.find("non completato"), std::string::npos) << r.out;

    const Expected want = byIntervals(existingPlan(), designPlan());
    EXPECT_DOUBLE_EQ(want.common, 3400.0); // the arithmetic itself, against a hand sum
    EXPECT_DOUBLE_EQ(want.demolished, 700.0);
    EXPECT_DOUBLE_EQ(want.added, 860.0);
    const Saved s = readSaved(both);
    EXPECT_NEAR(s.length.at("2DSSLINE_SS"), want.common, 1e-6);
    EXPECT_NEAR(s.length.at("2DSSLINE_SA"), want.demolished, 1e-6);
    EXPECT_NEAR(s.length.at("2DSSLINE_SP"), want.added, 1e-6);
    // The two source states are still there, untouched.
    double sources = 0;
    for (const PlanLine& l : existingPlan()) sources += l.hi - l.lo;
    for (const PlanLine& l : designPlan()) sources += l.hi - l.lo;
    EXPECT_NEAR(s.length.at(kWallLayer), sources, 1e-6);
    // The old partition demolished; the new one and the walled-up window new masonry.
    EXPECT_EQ(s.hatches, (std::map<std::string, int>{{"2DSSTRAT_SA", 1}, {"2DSSTRAT_SP", 2}}));
    EXPECT_EQ(s.patterns, std::set<std::string>{"ANSI37"});
    // The window kept as it was copied once as common, the walled-up one as existing.
    EXPECT_EQ(s.inserts.at("2DSSAPER_SS"), 1);
    EXPECT_EQ(s.inserts.at("2DSSAPER_SA"), 1);
    EXPECT_EQ(s.inserts.count("2DSSAPER_SP"), 0u);

    const Saved d = readSaved(demolition), b = readSaved(rebuild), all = readSaved(scratch("run"));
    for (const char* layer : {"2DSSLINE_SA", "2DSSTRAT_SA", "2DSSAPER_SA", "2DSSLINE_SS", "2DSSAPER_SS"}) {
        EXPECT_EQ(d.on.at(layer), 1) << layer;
        EXPECT_EQ(b.on.at(layer), std::string(layer).find("_SS") != std::string::npos ? 1 : 0) << layer;
        EXPECT_EQ(all.on.at(layer), 1) << layer;
    }
    for (const char* layer : {"2DSSLINE_SP", "2DSSTRAT_SP", "2DSSAPER_SP"}) {
        EXPECT_EQ(d.on.at(layer), 0) << layer;
        EXPECT_EQ(b.on.at(layer), 1) << layer;
        EXPECT_EQ(all.on.at(layer), 1) << layer;
    }
    EXPECT_EQ(d.on.at(kWallLayer), 1);
    expectSettingsAsBefore(both);
}

// Escape part-way and a layer that cannot be made: the run takes back what it drew, says so,
// and the print scale and layer groups changed for the run are given back.
TEST(SuperimposedStateThroughHost, AStopPartWayLeavesDrawingAndSettingsAsTheyWere)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const std::string plan = planDrawing();
    const std::string support = cadhost_test::scratchDir() + "/ssovra_bad_layers";
    std::filesystem::create_directories(support);
    cadhost_test::writeFile(support + "/LAYERC.DEF", "**Stato sovrapposto,\r\n2DSSLINE_SS,LINEE<SS>,7, ,Continuous,25\r\n");
    struct Case {
        const char* name;
        std::string before;
        std::vector<std::string> extra;
        const char* message;
    } cases[] = {
        {"escape", "USRBRK\n4\n", {}, "*Interrotto*"},
        {"bad_layer", "", {"--support", support}, "LINEE<SS>"},
    };
    for (const Case& c : cases) {
        const cadhost_test::HostRun r = run(c.name, std::string(kOptions) + c.before + kRun, plan, c.extra);
        EXPECT_TRUE(cadhost_test::inOrder(r.out, {c.message, "Stato sovrapposto non completato: il disegno resta com'era"}))
            << c.name << "\n"
            << r.out;
        const Saved s = readSaved(scratch(c.name));
        for (const auto& [layer, length] : s.length)
            EXPECT_EQ(layer.rfind("2DSS", 0), std::string::npos) << c.name << " " << layer;
        EXPECT_TRUE(s.hatches.empty()) << c.name;
        for (const auto& [layer, n] : s.inserts) EXPECT_EQ(layer.rfind("2DSS", 0), std::string::npos) << c.name;
        expectSettingsAsBefore(scratch(c.name));
    }
}

// The run is one undo step: U gives back the drawing as it was before it.
TEST(SuperimposedStateThroughHost, OneUndoGivesTheDrawingBack)
{
    const std::string plan = planDrawing();
    run("options_only", kOptions, plan);
    const cadhost_test::HostRun r = run("undone", std::string(kOptions) + kRun + "U\n", plan);
    // U names what it undid, by the name the user typed.
    EXPECT_NE(r.out.find("\nSSOVRA"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("EDFXSSOVRA"), std::string::npos) << r.out;
    const std::string before = cadhost_test::savedDrawingPart(scratch("options_only"));
    EXPECT_NE(before.find("EDFX2DMURI$0"), std::string::npos);
    EXPECT_EQ(cadhost_test::savedDrawingPart(scratch("undone")), cadhost_test::savedDrawingPart(scratch("options_only")));
}

} // namespace
