// Replacing library openings in the example house: walls drawn with MURO, the openings inserted
// through the insertion driver, then replaced through the replace driver as the object commands
// run it, answered as a user would; each saved drawing read back by ezdxf. A window becomes a
// door in its place, a corner window and an arched opening find their walls again, objects of
// another class are refused.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <fstream>
#include <set>
#include <sstream>

#include "dxf/OdDxf.h"
#include "host/commands.h"
#include "host/gcdb.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_replace.h"
#include "house_fixture.h"
#include "projectdata/settings_objects.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "walls/faces/wall_drawing.h"

namespace {

// The replacement as the object commands start it: a context for the new definition.
int runReplacement()
{
    std::string name;
    if (gcedGetString(0, "\nNome dell'oggetto:", name) != RTNORM || name.empty()) return RTNORM;
    auto c = createParObjContext(name);
    fillSystemVariables(*c);
    replaceParObjs(*c);
    freeParObjContext(c);
    return RTNORM;
}

// Every wall LINE and ARC and every object INSERT, one line each, after a strict audit.
constexpr const char* kReader = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors or auditor.has_fixes:
    print("AUDIT", len(auditor.errors), len(auditor.fixes))
def n(v):
    return "%g" % (round(v, 2) + 0)
def p(v):
    return "%s,%s" % (n(v[0]), n(v[1]))
for e in doc.modelspace():
    t, d = e.dxftype(), e.dxf
    if t == "LINE" and d.layer.startswith("EDFX2DMURI"):
        print(t, d.layer, " ".join(sorted([p(d.start), p(d.end)])))
    elif t == "ARC" and d.layer.startswith("EDFX2DMURI"):
        print(t, d.layer, p(d.center), n(d.radius), n(d.start_angle), n(d.end_angle))
    elif t == "INSERT" and e.has_xdata("EDFX5$_$PARAMETRI-"):
        x = e.get_xdata("EDFX5$_$PARAMETRI-")
        pairs = {x[k].value: x[k + 1].value for k in range(9, len(x) - 1) if x[k].code == 1070}
        print(t, p(d.insert), n(d.rotation), x[0].value, x[2].value, "W=" + n(pairs.get(38, pairs.get(8, 0))),
              "cut" if e.has_xdata("EDFX5$_$TAG3DISTR-") else "")
)PY";

using Rows = std::multiset<std::string>;

// What a step took away from the saved drawing and what it added.
struct Change {
    Rows gone, added;
    bool operator==(const Change&) const = default;
};
Change changeBetween(const Rows& before, const Rows& after)
{
    Change c;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(c.gone, c.gone.end()));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(c.added, c.added.end()));
    return c;
}
std::ostream& operator<<(std::ostream& o, const Change& c)
{
    for (const std::string& r : c.gone) o << "\n- " << r;
    for (const std::string& r : c.added) o << "\n+ " << r;
    return o;
}

class ReplaceHouseTest : public HouseDrawing {
protected:
    ReplaceHouseTest() : HouseDrawing({"APERTURE"}) {}
    void SetUp() override
    {
        HouseDrawing::SetUp();
        addCommand("SOSTOGGETTO", &runReplacement);
    }
    Rows saved(const std::string& name)
    {
        const std::string dxf = (dir / (name + ".dxf")).string();
        EXPECT_EQ(odDxfWriteFile(gcdbHostApplicationServices()->workingDatabase(), dxf), eOk);
        const std::string reader = (dir / "leggi.py").string();
        std::ofstream(reader) << kReader;
        const dxfcheck::Run r = dxfcheck::python({reader, dxf});
        EXPECT_TRUE(r.ok()) << r.err;
        Rows got;
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);) got.insert(l);
        return got;
    }
};

TEST_F(ReplaceHouseTest, AWindowBecomesADoorInItsPlaceInTheWallAndTheCutFollows)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    drawWalls();
    const Rows walls = saved("muri");
    // The window of 100 in the top wall, 100 from the partition's face at x = 505.
    run({"INSOGGETTO", "FINESTRA1", "700,800", "100"});
    const Rows window = saved("finestra");
    const std::string ext = "LINE EDFX2DMURIEST$0 ";
    EXPECT_EQ(changeBetween(walls, window),
              (Change{{ext + "-30,830 1030,830", ext + "1000,800 505,800"},
                      {"INSERT 605,800 0 FINESTRA1 11 W=100 cut", ext + "1000,800 705,800", ext + "505,800 605,800",
                       ext + "1030,830 705,830", ext + "-30,830 605,830"}}))
        << output();

    // Another class: refused before anything is asked or changed.
    clearOutput();
    run({"SOSTOGGETTO", "VANOARCO", "ALL", ""});
    EXPECT_NE(output().find("\nGli oggetti devono appartenere alla stessa classe"), std::string::npos) << output();
    EXPECT_EQ(saved("arco"), window);

    // The door inherits the window's width by its description: it takes the window's place and cut.
    clearOutput();
    run({"SOSTOGGETTO", "PORTA1A", "ALL", "", "@ok"});
    EXPECT_EQ(output().find("non sostituit"), std::string::npos) << output();
    const Rows door = saved("porta");
    EXPECT_EQ(changeBetween(window, door),
              (Change{{"INSERT 605,800 0 FINESTRA1 11 W=100 cut"}, {"INSERT 605,800 0 PORTA1A 11 W=100 cut"}}));

    // Narrowed to 80 in the dialog while replaced again: the same jamb at 605, the cut ends at 685.
    clearOutput();
    run({"SOSTOGGETTO", "PORTA1A", "ALL", "", "@select 1071 Larghezza", "@set 1068 80", "@ok"});
    EXPECT_EQ(output().find("non sostituit"), std::string::npos) << output();
    EXPECT_EQ(changeBetween(door, saved("stretta")),
              (Change{{"INSERT 605,800 0 PORTA1A 11 W=100 cut", ext + "1000,800 705,800", ext + "1030,830 705,830"},
                      {"INSERT 605,800 0 PORTA1A 11 W=80 cut", ext + "1000,800 685,800", ext + "1030,830 685,830"}}));
}

TEST_F(ReplaceHouseTest, CornerAndArchedOpeningsFindTheirWallsAgainAndTheOtherClassIsReported)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    drawWalls();
    run({"INSOGGETTO", "FINANGOLO", "990,0", "INSOGGETTO", "VANOARCO", "1485,400", "0"});
    const Rows before = saved("prima");
    // Each replacement selects both objects: the one of the other class is reported and stays.
    clearOutput();
    run({"SOSTOGGETTO", "FINANGOLO", "ALL", "", "@select 1071 Larghezza lato sinistro", "@set 1068 150", "@ok"});
    run({"SOSTOGGETTO", "VANOARCO", "ALL", "", "@select 1071 Larghezza (corda)", "@set 1068 60", "@ok"});
    EXPECT_TRUE(cadhost_test::inOrder(output(), {"non sostituito: di un'altra classe", "Oggetti sostituiti: 1, non sostituiti: 1",
                                                 "non sostituito: di un'altra classe", "Oggetti sostituiti: 1, non sostituiti: 1"}))
        << output();
    const Change c = changeBetween(before, saved("dopo"));
    // The right wall's faces now start 150 from the inner corner; both arcs open 30 each side.
    const std::string ext = "LINE EDFX2DMURIEST$0 ", ca = "ARC EDFX2DMURICA$0 1300,400 ";
    for (const std::string& row : {ext + "1000,150 1000,800", ext + "1030,150 1030,830", ca + "185 270 350.67",
                                   ca + "185 9.33 90", ca + "215 270 350.67", ca + "215 9.33 90"})
        EXPECT_EQ(c.added.count(row), 1u) << row << c;
    for (const std::string& row : {ext + "1000,100 1000,800", ext + "1030,100 1030,830", ca + "185 270 344.32",
                                   ca + "185 15.68 90", ca + "215 270 344.32", ca + "215 15.68 90"})
        EXPECT_EQ(c.gone.count(row), 1u) << row << c;
}

} // namespace
