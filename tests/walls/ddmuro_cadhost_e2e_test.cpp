// DDMURO through the console host: the modeless dialog stays open while the script runs
// other commands, follows the pick-first selection (PICKSET) and writes EDFX5$_$DDMURO- on the
// faces it holds; the saved drawing is read back with an independent reader.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::HostRun;
using cadhost_test::inOrder;

// The closed outline of the example house: outer faces at -30 and 1030 x 830, inner faces at
// 0 and 1000 x 800.
const char* const kOutline = "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n"
                             "@click 1072\n0,0\n1000,0\n1000,800\n0,800\nChiusura\n";

// Picks of single faces for PICKSET.
const std::string kBottom = "500,-30\n", kLeft = "-30,400\n", kTop = "500,830\n", kRight = "1030,400\n",
                  kInnerBottom = "500,0\n";
const std::string kFaceBottom = "-30 -30 1030 -30", kFaceRight = "1030 -30 1030 830", kFaceTop = "1030 830 -30 830",
                  kFaceLeft = "-30 830 -30 -30", kFaceInnerBottom = "0 0 1000 0";

std::string pick(const std::string& points) { return "PICKSET\n" + points + "\n"; }
const std::string kClearPicks = "PICKSET\n\n";

std::string group(double height, double base, int edges, double keep, double taper)
{
    auto real = [](double v) {
        std::ostringstream s;
        s << v;
        std::string t = s.str();
        if (t.find('.') == std::string::npos && t.find('e') == std::string::npos) t += ".0";
        return t;
    };
    return "[[1040," + real(height) + "],[1040," + real(base) + "],[1070," + std::to_string(edges) + "],[1040," +
           real(keep) + "],[1070,0],[1040," + real(taper) + "]]";
}

// The EDFX5$_$DDMURO- group of every LINE face that has one, by its end points.
std::map<std::string, std::string> groupsOfFaces(const std::string& dxf, std::string& error)
{
    std::map<std::string, std::string> out;
    dxfcheck::Run r = dxfcheck::ezdxfFacesWithXdata(dxf);
    if (!r.ok()) {
        error = r.err + r.out;
        return out;
    }
    std::istringstream in(r.out);
    std::string line;
    const std::string key = "\"EDFX5$_$DDMURO-\":";
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string kind, layer, x1, y1, x2, y2;
        w >> kind >> layer >> x1 >> y1 >> x2 >> y2;
        if (kind != "LINE") continue;
        auto at = line.find(key);
        if (at == std::string::npos) continue;
        at += key.size();
        auto end = line.find("]]", at);
        out[x1 + " " + y1 + " " + x2 + " " + y2] = line.substr(at, end + 2 - at);
    }
    return out;
}

struct Case {
    std::string name;
    std::string script; // after the outline
    std::map<std::string, std::string> groups;
    std::vector<std::string> said;    // texts the run prints, in order
    std::vector<std::string> notSaid; // texts it must not print
};

std::vector<Case> cases()
{
    return {
        // The picture beside "Nessuno" chooses it as the radio button does.
        {"SelectionGetsHeightTaperEdgesAndKeepHeight",
         pick(kBottom + kLeft) + "DDMURO\n@set 1036 300\n@set 1003 2.5\n@click 1019\n@check 1201 1\n@click 1230\n",
         {{kFaceBottom, group(300, 0, 3, 1, 2.5)}, {kFaceLeft, group(300, 0, 3, 1, 2.5)}},
         {},
         {"Valore non ammesso"}},
        // The dialog stays open while PICKSET runs: it follows each new selection. Heights
        // 300 and 280 show as DIVERSI; the base given is written and each height kept.
        {"DiversiKeepsEachFaceOwnValue",
         "DDMURO\n" + pick(kBottom) + "@set 1036 300\n@check 1029 1\n@click 1230\n" + kClearPicks + pick(kLeft) +
             "@set 1036 280\n@check 1028 1\n@click 1230\n" + kClearPicks + pick(kBottom + kLeft) +
             "@show\n@set 1002 10\n@click 1230\n",
         {{kFaceBottom, group(300, 10, 1, 0, 0)}, {kFaceLeft, group(280, 10, 2, 0, 0)}},
         {"1036 edit \"DIVERSI\"", "1228 check \"Da piano\" = 0", "1030 radio \"&Entrambi\" = 0",
          "1029 radio \"&Inferiori\" = 0", "1028 radio \"&Superiori\" = 0"},
         {}},
        // A face without the group in a selection that shows DIVERSI: it gets the given base
        // and, for what was kept, the values it read as before (storey height, no taper).
        {"FaceWithoutGroupKeepsItsValuesUnderDiversi",
         "DDMURO\n" + pick(kBottom) + "@set 1036 300\n@set 1003 4\n@click 1230\n" + kClearPicks + pick(kLeft) +
             "@set 1036 280\n@set 1003 6\n@click 1230\n" + kClearPicks + pick(kBottom + kLeft + kTop) +
             "@show\n@set 1002 5\n@click 1230\n",
         {{kFaceBottom, group(300, 5, 0, 0, 4)}, {kFaceLeft, group(280, 5, 0, 0, 6)}, {kFaceTop, group(0, 5, 0, 0, 0)}},
         {"1036 edit \"DIVERSI\"", "1003 edit \"DIVERSI\""},
         {}},
        // "Perimetro" with nothing selected: the four outer faces, none of the inner ones.
        {"PerimetroSelectsTheOuterContour",
         "DDMURO\n@click 1231\n" + kTop + "@set 1036 320\n@set 1002 15\n@click 1230\n",
         {{kFaceBottom, group(320, 15, 0, 0, 0)},
          {kFaceRight, group(320, 15, 0, 0, 0)},
          {kFaceTop, group(320, 15, 0, 0, 0)},
          {kFaceLeft, group(320, 15, 0, 0, 0)}},
         {},
         {}},
        // A pick that is no wall face is refused and asked again.
        {"PerimetroAsksAgainOffTheWalls",
         "-LAYER\nMake\nALTRO\n\nLINE\n2000,0\n2100,0\n\nDDMURO\n@click 1231\n2050,0\n" + kInnerBottom +
             "@set 1036 250\n@click 1230\n",
         {{kFaceInnerBottom, group(250, 0, 0, 0, 0)},
          {"1000 0 1000 800", group(250, 0, 0, 0, 0)},
          {"1000 800 0 800", group(250, 0, 0, 0, 0)},
          {"0 800 0 0", group(250, 0, 0, 0, 0)}},
         {"L'entità selezionata non è ne una linea ne un arco di un muro"},
         {}},
        // Refused values: each its own message, nothing written; then "Da piano" writes 0.
        {"BadValuesRefusedThenDaPianoWritesZero",
         pick(kRight) + "DDMURO\n@check 1228 0\n@set 1036 0\n@click 1230\n@set 1036 abc\n@click 1230\n"
                        "@set 1036 300\n@set 1002 abc\n@click 1230\n@set 1002 0\n@set 1003 1 2\n@click 1230\n"
                        "@set 1003 0\n@check 1228 1\n@show\n@click 1230\n",
         {{kFaceRight, group(0, 0, 0, 0, 0)}},
         {"Valore non ammesso per altezza faccia", "Valore non ammesso per altezza faccia",
          "Valore non ammesso per base faccia", "Valore non ammesso per rastremazione", "1036 edit \"\""},
         {}},
        // Each "Applica" is one undo step of its own.
        {"ApplicaIsOneUndoStep",
         pick(kBottom) + "DDMURO\n@set 1036 300\n@click 1230\n@set 1036 280\n@click 1230\nU\n",
         {{kFaceBottom, group(300, 0, 0, 0, 0)}},
         {},
         {}},
        // One dialog at most; Chiudi closes it and a new DDMURO opens one again.
        {"SecondDialogRefusedUntilClosed",
         pick(kInnerBottom) + "DDMURO\nDDMURO\n@click 1229\n" + pick(kInnerBottom) +
             "DDMURO\n@set 1036 200\n@click 1230\n",
         {{kFaceInnerBottom, group(200, 0, 0, 0, 0)}},
         {"Non è possibile avviare una seconda finestra Opzioni Muri 3D"},
         {}},
    };
}

TEST(DDMuroThroughTheHost, ValuesWrittenOnTheFacesTheDialogHolds)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string dxf = cadhost_test::scratchDir() + "/ddmuro_" + c.name + ".dxf";
        std::filesystem::remove(dxf);
        HostRun r = cadhost_test::runModuleScript("ddmuro_" + c.name, kOutline + c.script, {"--save", dxf});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(inOrder(r.out, c.said)) << r.out;
        for (const std::string& t : c.notSaid) EXPECT_EQ(r.out.find(t), std::string::npos) << t << "\n" << r.out;
        std::string error;
        EXPECT_EQ(groupsOfFaces(dxf, error), c.groups) << error;
    }
}

// A "@" line with no dialog open fails the script, as an unknown command does.
TEST(DDMuroThroughTheHost, DialogLineWithoutDialogFailsTheScript)
{
    HostRun r = cadhost_test::runModuleScript("ddmuro_nodialog", "DDMURO\n@click 1229\n@click 1230\n", {});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("no dialog is open for it"), std::string::npos) << r.out << r.err;
}

} // namespace
