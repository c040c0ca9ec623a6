// The object commands through the console host on a straight wall of 30 from (0, 0) to
// (600, 0): a door inserted by name and from the file dialog, widened with MODIFICA (the wall cut
// follows), copied with COPIAOGG, both changed with "T&utti"; a window replaced by a door with
// OGGETTOSOST; a typology made with TIPOF and a door inserted with it; a pillar and an arched
// opening inserted and erased in the example house among forty other walls; each saved drawing
// read by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "house_expected.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/table_rows.h"

namespace {

using cadhost_test::runModuleScript;
using cadhost_test::scratchDir;

// After a strict audit: each object INSERT (definition, insertion point, rotation, width $38),
// the wall faces by side (y) and span, and how many anonymous blocks the drawing holds.
constexpr const char* kReader = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors or auditor.has_fixes:
    print("AUDIT", len(auditor.errors), len(auditor.fixes))
def n(v):
    return "%g" % (round(v, 3) + 0)
out = []
for e in doc.modelspace():
    if e.dxftype() == "INSERT" and e.has_xdata("EDFX5$_$PARAMETRI-"):
        x = e.get_xdata("EDFX5$_$PARAMETRI-")
        width = ""
        for k in range(len(x) - 1):
            if x[k].code == 1070 and x[k].value == 38 and x[k + 1].code == 1040 and k > 8:
                width = n(x[k + 1].value)
        name = x[0].value
        if x[1].value != "Parametri dell'ultimo inserimento":
            name += "[" + x[1].value + "]"
        out.append("INSERT %s %s,%s %s W=%s" % (name, n(e.dxf.insert[0]), n(e.dxf.insert[1]), n(e.dxf.rotation),
                                                width))
    elif e.dxftype() == "LINE" and e.dxf.layer.startswith("EDFX2DMURI"):
        a, b = sorted([e.dxf.start[0], e.dxf.end[0]])
        out.append("FACE %s %s-%s" % (n(e.dxf.start[1]), n(a), n(b)))
for line in sorted(out):
    print(line)
print("BLOCKS", sum(1 for b in doc.blocks if b.name.startswith("*U")))
)PY";

const std::string kOpenings = cadhost_test::libraryFolder("APERTURE");
const std::string kWall = "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@click 1073\n0,0\n600,0\n\n";
// A door of the library on the inner face (y = 15), its left jamb 100 from the wall's start.
const std::string kDoorByName = "OGGETTO\nPORTA1A\n300,15\n100\n\n";

// The reader's lines for a saved drawing.
std::vector<std::string> summaryOf(const std::string& dxf)
{
    const std::string reader = scratchDir() + "/objcmds_reader.py";
    cadhost_test::writeFile(reader, kReader);
    const dxfcheck::Run read = dxfcheck::python({reader, dxf});
    EXPECT_TRUE(read.ok()) << read.err;
    std::vector<std::string> lines;
    std::string line;
    for (char ch : read.out) {
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    return lines;
}

std::vector<std::string> supportArgs(const std::vector<std::string>& support)
{
    std::vector<std::string> args;
    for (const std::string& folder : support) args.insert(args.end(), {"--support", folder});
    return args;
}

// The reader's lines for the drawing a script saves, run with `support` first on the path.
std::vector<std::string> savedSummary(const std::string& name, const std::string& script,
                                      const std::vector<std::string>& support, std::string* output = nullptr)
{
    const std::string dxf = scratchDir() + "/objcmds_" + name + ".dxf";
    std::vector<std::string> args = supportArgs(support);
    args.insert(args.end(), {"--save", dxf});
    const auto run = runModuleScript("objcmds_" + name, script, args);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    if (output) *output = run.out;
    return summaryOf(dxf);
}

struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> expected;
};

// The reader's lines for each row's drawing, by the row's name. A row whose script goes on
// from an earlier row's takes that row's host run, which saves the drawing where each of its
// rows' scripts ends: the later row starts from exactly what the earlier one left.
std::map<std::string, std::vector<std::string>> savedSummaries(const std::vector<Case>& cases,
                                                               const std::vector<std::string>& support)
{
    std::map<std::string, std::vector<std::string>> out;
    std::vector<bool> taken(cases.size(), false);
    for (std::size_t first = 0; first < cases.size(); ++first) {
        if (taken[first]) continue;
        std::vector<std::size_t> chain = {first};
        taken[first] = true;
        for (std::size_t next = first + 1; next < cases.size(); ++next) {
            const std::string& done = cases[chain.back()].script;
            if (!taken[next] && cases[next].script.size() > done.size() && cases[next].script.starts_with(done)) {
                chain.push_back(next);
                taken[next] = true;
            }
        }
        std::string script, name = "objcmds";
        std::size_t at = 0;
        for (std::size_t i : chain) {
            script += cases[i].script.substr(at) + cadhost_test::saveAs(scratchDir() + "/objcmds_" + cases[i].name + ".dxf");
            at = cases[i].script.size();
            name += std::string("_") + cases[i].name;
        }
        const auto run = runModuleScript(name.substr(0, 120), script, supportArgs(support));
        EXPECT_EQ(run.status, 0) << name << "\n" << run.out << run.err;
        for (std::size_t i : chain) out[cases[i].name] = summaryOf(scratchDir() + "/objcmds_" + cases[i].name + ".dxf");
    }
    return out;
}

TEST(ObjectCommandsThroughHost, DoorsInsertedModifiedAndCopiedInAWall)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::vector<std::string> door80 = {"FACE -15 0-100",  "FACE -15 180-600", "FACE 15 0-100",
                                             "FACE 15 180-600", "INSERT PORTA1A 180,15 180 W=80"};
    auto with = [](std::vector<std::string> v, const std::string& blocks) {
        v.push_back(blocks);
        return v;
    };
    const std::string widen = "MODIFICA\n100,0\n@set 115 120\n@click 7\n";
    const std::string copy = "COPIAOGG\n100,0\n300,15\n100\n\n";
    const std::vector<Case> cases = {
        {"by_name", kWall + kDoorByName, with(door80, "BLOCKS 1")},
        {"file_dialog", kWall + "OGGETTOF\nPORTA1A\n300,15\n100\n\n", with(door80, "BLOCKS 1")},
        {"dot_in_dialog_takes_a_picked_object", kWall + kDoorByName + "OGGETTOF\n@type\n.\n100,0\n300,15\n150\n\n",
         {"FACE -15 0-100", "FACE -15 180-330", "FACE -15 410-600", "FACE 15 0-100", "FACE 15 180-330",
          "FACE 15 410-600", "INSERT PORTA1A 180,15 180 W=80", "INSERT PORTA1A 410,15 180 W=80", "BLOCKS 2"}},
        // "A&pplica" regenerates the door where it is, wider; the old block goes.
        {"widened",
         kWall + kDoorByName + widen,
         {"FACE -15 0-100", "FACE -15 220-600", "FACE 15 0-100", "FACE 15 220-600",
          "INSERT PORTA1A 220,15 180 W=120", "BLOCKS 1"}},
        {"widened_then_copied",
         kWall + kDoorByName + widen + copy,
         {"FACE -15 0-100", "FACE -15 220-320", "FACE -15 440-600", "FACE 15 0-100", "FACE 15 220-320",
          "FACE 15 440-600", "INSERT PORTA1A 220,15 180 W=120", "INSERT PORTA1A 440,15 180 W=120", "BLOCKS 2"}},
        // "T&utti" carries the changed width to the copy.
        {"all_narrowed",
         kWall + kDoorByName + widen + copy + "MODIFICA\n100,0\n@set 115 90\n@click 5\n",
         {"FACE -15 0-100", "FACE -15 190-320", "FACE -15 410-600", "FACE 15 0-100", "FACE 15 190-320",
          "FACE 15 410-600", "INSERT PORTA1A 190,15 180 W=90", "INSERT PORTA1A 410,15 180 W=90", "BLOCKS 2"}},
        // Three doors along a wall of 3000: each finds its whole facade again across the others.
        {"all_narrowed_along_a_long_wall",
         "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@click 1073\n0,0\n3000,0\n\n" +
             kDoorByName + "OGGETTO\nPORTA1A\n1200,15\n1000\n\nOGGETTO\nPORTA1A\n2200,15\n2000\n\n" +
             "MODIFICA\n100,0\n@set 115 90\n@click 5\n",
         {"FACE -15 0-100", "FACE -15 1000-1180", "FACE -15 1270-3000", "FACE -15 190-910", "FACE 15 0-100",
          "FACE 15 1000-1180", "FACE 15 1270-3000", "FACE 15 190-910", "INSERT PORTA1A 1000,15 180 W=90",
          "INSERT PORTA1A 1270,15 180 W=90", "INSERT PORTA1A 190,15 180 W=90", "BLOCKS 3"}},
        // "OK" places the door again: Enter keeps its place, a new pick moves it.
        {"ok_kept_in_place",
         kWall + kDoorByName + "MODIFICA\n100,0\n@set 115 120\n@ok\n\n",
         {"FACE -15 0-100", "FACE -15 220-600", "FACE 15 0-100", "FACE 15 220-600",
          "INSERT PORTA1A 220,15 180 W=120", "BLOCKS 1"}},
        {"ok_moved",
         kWall + kDoorByName + "MODIFICA\n100,0\n@ok\n300,15\n250\n",
         {"FACE -15 0-250", "FACE -15 330-600", "FACE 15 0-250", "FACE 15 330-600", "INSERT PORTA1A 330,15 180 W=80",
          "BLOCKS 1"}},
        // Nothing changed: the same door in a block of its own.
        {"applied_unchanged", kWall + kDoorByName + "MODIFICA\n100,0\n@click 7\n", with(door80, "BLOCKS 1")},
        // Cancel in the dialog changes nothing.
        {"cancelled", kWall + kDoorByName + "MODIFICA\n100,0\n@set 115 120\n@cancel\n", with(door80, "BLOCKS 1")},
    };
    const auto summaries = savedSummaries(cases, {kOpenings});
    testrows::forEachRow(cases, [](const Case& k) { return k.name; },
                         [&](const Case& k) { EXPECT_EQ(summaries.at(k.name), k.expected); });
}

TEST(ObjectCommandsThroughHost, WindowReplacedByADoorInItsPlace)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string window = "OGGETTO\nFINESTRA1\n300,15\n100\n\n";
    const std::vector<std::string> faces = {"FACE -15 0-100", "FACE -15 200-600", "FACE 15 0-100", "FACE 15 200-600"};
    auto with = [&](const std::string& insert) {
        std::vector<std::string> v = faces;
        v.push_back(insert);
        v.push_back("BLOCKS 1");
        return v;
    };
    // The width goes over to the door; the cut stays where it was; the window's block goes with it.
    std::string out;
    EXPECT_EQ(savedSummary("replaced", kWall + window + "OGGETTOSOST\nPORTA1A\n100,0\n\n@ok\n", {kOpenings}, &out),
              with("INSERT PORTA1A 200,15 180 W=100"));
    const std::string pillars = cadhost_test::libraryFolder("STRUTTURE");
    EXPECT_EQ(savedSummary("other_class", kWall + window + "OGGETTOSOST\nPILASTRO_R\n100,0\n\n", {kOpenings, pillars},
                           &out),
              with("INSERT FINESTRA1 200,15 180 W=100"));
    EXPECT_NE(out.find("Gli oggetti devono appartenere alla stessa classe"), std::string::npos) << out;
}

TEST(ObjectCommandsThroughHost, TypologyEditedThenADoorInsertedWithIt)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // A copy of the library door: the command writes the typology into its file.
    const std::string folder = scratchDir() + "/objcmds_typology";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kOpenings + "/PORTA1A.txt",
                               folder + "/PORTA1A.txt", std::filesystem::copy_options::overwrite_existing);
    const std::string script = kWall +
                               "TIPOF\nPORTA1A\n@set 1067 Larga\n@click 3\n@select 1066 Larghezza\n@click 8\n"
                               "@dblclick 1070 0 1\n@type 120\n@key ENTER\n@click 1202\n300,15\n100\n\n";
    EXPECT_EQ(savedSummary("typology", script, {folder}),
              (std::vector<std::string>{"FACE -15 0-100", "FACE -15 220-600", "FACE 15 0-100", "FACE 15 220-600",
                                        "INSERT PORTA1A[Larga] 220,15 180 W=120", "BLOCKS 1"}));
    const std::string text = testfiles::readFile(folder + "/PORTA1A.txt");
    EXPECT_NE(text.find("BEGIN\r\nLarga\r\n$38 = 120.00\r\n"), std::string::npos) << text;
}

// A door whose drawing breaks halfway through a wire figure on a layer of its own: the user is
// told which section failed, the wall stays whole, and neither the door nor the layer the broken
// figure named is left in the drawing.
TEST(ObjectCommandsThroughHost, ADoorWhoseDrawingBreaksLeavesNothingBehind)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string folder = scratchDir() + "/objcmds_broken";
    std::filesystem::create_directories(folder);
    std::string text = testfiles::readFile(std::string(EDFX_SOURCE_DIR) + "/support/LIBRERIA/APERTURE/PORTA1A.txt");
    const std::size_t dis = text.find("\r\nDIS\r\n");
    const std::size_t end = text.find("\r\nEND\r\n", dis);
    ASSERT_NE(end, std::string::npos);
    text.insert(end + 2, "PLINE\r\n2DGUASTO\r\n3 2\r\n(0 0 0) (10 0 0) (10 10 0) (1 2) (2 9)\r\n");
    cadhost_test::writeFile(folder + "/PORTA1A.txt", text);
    std::string out;
    EXPECT_EQ(savedSummary("broken", kWall + kDoorByName, {folder}, &out),
              (std::vector<std::string>{"FACE -15 0-600", "FACE 15 0-600", "BLOCKS 0"}));
    EXPECT_NE(out.find("Errore di sintassi nella sezione, -13: DIS"), std::string::npos) << out;
    EXPECT_EQ(testfiles::readFile(scratchDir() + "/objcmds_broken.dxf").find("2DGUASTO"), std::string::npos);
}

// The example house's walls and forty more in rows above it; a pillar across the long partition
// and an arched opening in the curved wall, then both erased by windows around them; a corner
// window placed and replaced. Each cuts or joins only its own walls, as the storey-wide searches
// did (the rows are those main's build saved before the searches read only what lies at the
// object).
TEST(ObjectCommandsThroughHost, PillarArchedAndCornerOpeningsAmongManyWallsCutAndJoinOnlyTheirOwn)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    std::string walls = testfiles::exampleScript("casa_muri.scr");
    if (!walls.empty() && walls.back() != '\n') walls += '\n';
    for (int i = 0; i < 40; ++i) {
        const int x = (i % 10) * 800, y = 2000 + (i / 10) * 600;
        walls += "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@click 1073\n" + std::to_string(x) +
                 "," + std::to_string(y) + "\n" + std::to_string(x + 600) + "," + std::to_string(y) + "\n\n";
    }
    const std::string objects = "OGGETTO\nPILASTRO_R\n500,600\n\nOGGETTO\nVANOARCO\n1485,400\n0\n";
    const std::string erase = "ERASE\nW\n440,540\n560,660\n\nERASE\nW\n1280,320\n1560,480\n\n";
    using Rows = std::multiset<std::string>;
    auto rows = [&](const std::string& name, const std::string& script) {
        const std::string dxf = scratchDir() + "/objcmds_" + name + ".dxf";
        const auto run = runModuleScript("objcmds_" + name, script,
                                         {"--support", kOpenings, "--support", cadhost_test::libraryFolder("STRUTTURE"),
                                          "--save", dxf});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        std::string error;
        const std::filesystem::path own = std::filesystem::path(scratchDir()) / "objcmds_many_walls";
        std::filesystem::create_directories(own);
        const Rows got = house::readBack(dxf, own, error);
        EXPECT_TRUE(error.empty()) << error;
        return got;
    };
    auto change = [](const Rows& before, const Rows& after) {
        Rows gone, added;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(gone, gone.end()));
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(added, added.end()));
        return std::make_pair(gone, added);
    };
    const Rows plain = rows("many_walls", walls);
    ASSERT_EQ(plain.size(), 100u);
    EXPECT_EQ(plain.count("AUDIT"), 0u);
    const std::string arc = "ARC EDFX2DMURICA$0 1300,400 ", partition = "LINE EDFX2DTRAMEZZI$0 ";
    const Rows whole = {partition + "495,405 495,800", partition + "505,0 505,800"};
    EXPECT_EQ(change(plain, rows("many_walls_objects", walls + objects)),
              std::make_pair(Rows{arc + "185 270 90", arc + "215 270 90", *whole.begin(), *whole.rbegin()},
                             Rows{arc + "185 270 344.32", arc + "185 15.68 90", arc + "215 270 344.32",
                                  arc + "215 15.68 90",
                                  "INSERT EDFXAPERTURE$0 1300,400 0 block EDFX5$_$PARAMETRI- EDFX5$_$TAG3DISTR-",
                                  "INSERT EDFXSTRUTTURE$0 500,600 0 block EDFX5$_$PARAMETRI- EDFX5$_$PILASTROSTR-",
                                  partition + "495,405 495,580", partition + "495,620 495,800",
                                  partition + "505,0 505,580", partition + "505,620 505,800"}));
    // Erased, each object leaves its walls whole again (the partition's faces joined the other way).
    EXPECT_EQ(change(plain, rows("many_walls_erased", walls + objects + erase)),
              std::make_pair(whole, Rows{partition + "495,800 495,405", partition + "505,800 505,0"}));
    // A corner window at the bottom right corner, then replaced by itself: placed in its corner
    // again, it cuts the four faces 100 from the corners.
    const std::string ext = "LINE EDFX2DMURIEST$0 ";
    EXPECT_EQ(change(plain, rows("many_walls_corner", walls + "OGGETTO\nFINANGOLO\n990,0\n" +
                                                          "OGGETTOSOST\nFINANGOLO\nW\n880,-50\n1050,120\n\n@ok\n")),
              std::make_pair(Rows{ext + "-30,-30 1030,-30", ext + "1000,0 1000,800", ext + "1030,-30 1030,830",
                                  ext + "505,0 1000,0"},
                             Rows{"INSERT EDFXAPERTURE$0 1000,0 315 block EDFX5$_$PARAMETRI- EDFX5$_$TAG3DISTR-",
                                  ext + "1000,100 1000,800", ext + "1030,100 1030,830", ext + "900,-30 -30,-30",
                                  ext + "900,0 505,0"}));
}

} // namespace
