// The example house of examples/casa.scr with its rooms labelled, a slab with a hole on its
// storey, a hip roof over it, a pitch at 30 % and a stair, saved and exported by IFCOUT in the
// console host with the settings typed into IFCGEN; the file read back by three readers that
// share nothing with the writer: web-ifc (entities, storeys, meshes and their volumes), Assimp
// (the tree of the file) and IFC++ (every reference resolved). A small model of two walls and a
// door is compared line by line with its golden file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "interchange/ifc/ifc_model.h"
#include "projectdata/settings_objects.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/rooms/room_fixture.h"
#include "tests/stairs/stair_fixture.h"
#include "tests/tools/dxf_check.h"

namespace {

namespace fs = std::filesystem;

std::string tool(const std::string& rel) { return std::string(EDFX_TEST_TOOLS) + "/" + rel; }

bool haveWebIfc() { return fs::exists(tool("webifc/node_modules/web-ifc/package.json")) && fs::exists("/usr/bin/node"); }
bool haveAssimp() { return fs::exists("/usr/bin/assimp"); }

// What web-ifc makes of a file.
struct WebIfc {
    std::map<std::string, int> count;
    std::vector<std::pair<std::string, double>> storeys; // name, elevation
    std::map<int, std::string> typeOf;                   // element number -> entity
    std::vector<std::string> globalIds;
    std::map<int, int> shellFaces;
    struct Mesh {
        int triangles = 0;
        double volume = 0, area = 0, minz = 0, maxz = 0;
    };
    std::map<int, Mesh> meshes;
    std::string out;
};

WebIfc readWithWebIfc(const std::string& file)
{
    WebIfc w;
    const dxfcheck::Run r = dxfcheck::run({"/usr/bin/node", tool("webifc/ifc_meshes.js"), file});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    w.out = r.out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "COUNT") {
            std::string t;
            int n;
            s >> t >> n;
            w.count[t] = n;
        } else if (tag == "STOREY") {
            int id;
            std::string rest;
            s >> id;
            std::getline(s, rest);
            const std::size_t q = rest.rfind('"');
            w.storeys.emplace_back(rest.substr(rest.find('"') + 1, q - rest.find('"') - 1), std::stod(rest.substr(q + 1)));
        } else if (tag == "ELEMENT") {
            std::string t, g;
            int id;
            s >> t >> id >> g;
            w.typeOf[id] = t;
            w.globalIds.push_back(g);
        } else if (tag == "SHELL") {
            int id, n;
            s >> id >> n;
            w.shellFaces[id] = n;
        } else if (tag == "MESH") {
            int id;
            WebIfc::Mesh m;
            s >> id >> m.triangles >> m.volume >> m.area >> m.minz >> m.maxz;
            w.meshes[id] = m;
        }
    }
    return w;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
}

// The data lines by number: entity name and attribute text.
std::map<int, std::pair<std::string, std::string>> dataLines(const std::string& file)
{
    std::map<int, std::pair<std::string, std::string>> out;
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] != '#') continue;
        const std::size_t eq = line.find(" = "), open = line.find('(');
        out[std::atoi(line.c_str() + 1)] = {line.substr(eq + 3, open - eq - 3),
                                            line.substr(open + 1, line.rfind(')') - open - 1)};
    }
    return out;
}

std::vector<int> refsIn(const std::string& s)
{
    std::vector<int> r;
    for (std::size_t i = s.find('#'); i != std::string::npos; i = s.find('#', i + 1)) r.push_back(std::atoi(s.c_str() + i + 1));
    return r;
}

// The script that sets the file and exports the current drawing.
std::string exportScript(const std::string& folder, const std::string& name, const char* lengthRadio = "1515")
{
    return "IFCGEN\n@set 1501 " + folder + "/\n@set 1502 " + name + "\n@click " + lengthRadio + "\n@ok\nIFCOUT\n";
}

class IfcHouse : public roomtest::RoomDrawing {
protected:
    // The drawing saved, then exported by the console host; the file's path.
    std::string exportThroughHost(const std::string& name, const std::string& before = "")
    {
        const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
        save(dxf);
        std::vector<std::string> extra = roomtest::hostSupportArgs();
        extra.push_back(dxf);
        const cadhost_test::HostRun r =
            cadhost_test::runModuleScript(name, before + exportScript(cadhost_test::scratchDir(), name), extra);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        hostOutput = r.out;
        return cadhost_test::scratchDir() + "/" + name + ".ifc";
    }
    void setStoreyHeight(double level, double height)
    {
        EDFX_PIANI* p = openPianiObject(false);
        ASSERT_NE(p, nullptr);
        for (AA_PIANO& s : p->storeysForWrite())
            if (std::fabs(s.level - level) < 1e-6) s.height = height;
        p->close();
    }
    std::string hostOutput;
};

TEST_F(IfcHouse, TheExampleHouseReadByThreeReaders)
{
    if (!haveWebIfc() || !haveAssimp() || !dxfcheck::haveEzdxf()) GTEST_SKIP() << "readers missing (./dev setup)";
    open(roomtest::houseDrawing());
    setStoreyHeight(0, 300);
    for (const char* p : {"250,200", "250,600", "750,400"})
        run({"VANOPROVA", "@select 1063 Cucina", "@set 154 Casa", "@set 155 270", "@ok", p, "", ""});
    ads_name e;
    rooftest::ElementSpec slab = rooftest::slabWithHole();
    slab.flagWord = 3; // on the storey
    slab.thickness = 20;
    for (rooftest::Ring& r : slab.rings)
        for (rooftest::P& q : r) q[0] -= 2000, q[2] = 0;
    rooftest::makeElement(slab, e);
    for (const rooftest::ElementSpec& s : rooftest::hipPitches(2000)) rooftest::makeElement(s, e);
    // A pitch at 30 %, 20 thick: 600 x 400 in plan.
    rooftest::ElementSpec pitch;
    pitch.thickness = 20;
    pitch.rings = {rooftest::onPitch({{4000, 0}, {4600, 0}, {4600, 400}, {4000, 400}}, {4000, 0, 0}, 0.0,
                                     std::atan(0.3) * 180 / gPi, 300)};
    rooftest::makeElement(pitch, e);
    ASSERT_TRUE(stairtest::buildStairFromModel(stairtest::straightFlight()));

    const std::string ifc = exportThroughHost("casa_ifc");
    EXPECT_NE(hostOutput.find("Scrittura file <" + ifc + "> terminato"), std::string::npos) << hostOutput;
    ASSERT_TRUE(fs::exists(ifc));
    const std::string text = readText(ifc);

    // web-ifc: the structure, the storey, the elements, the meshes.
    const WebIfc w = readWithWebIfc(ifc);
    EXPECT_EQ(w.count.at("IFCPROJECT"), 1) << w.out;
    EXPECT_EQ(w.count.at("IFCBUILDING"), 1);
    ASSERT_EQ(w.storeys.size(), 1u);
    EXPECT_EQ(w.storeys[0].first, "Quota Pavimento 0");
    EXPECT_EQ(w.count.at("IFCWALL"), 8); // every straight wall; the arc wall's curve is not exported
    EXPECT_EQ(w.count.at("IFCDOOR"), 2); // the door in its wall, the arch opening of the arc wall as an object
    EXPECT_EQ(w.count.at("IFCWINDOW"), 3); // the corner window once, filling the first of its two voids
    EXPECT_EQ(w.count.at("IFCSPACE"), 3);
    EXPECT_EQ(w.count.at("IFCSTAIR"), 1);
    EXPECT_EQ(w.count.at("IFCSLAB"), 6); // the slab, four hip pitches, the pitch at 30 %
    // The door, two windows, the corner window's void in each of its walls, the slab's hole.
    EXPECT_EQ(w.count.at("IFCOPENINGELEMENT"), 6);
    std::set<std::string> guids;
    for (const std::string& g : w.globalIds) {
        GUID back;
        ASSERT_TRUE(expandIfcGlobalId(g, back)) << g;
        EXPECT_TRUE(guids.insert(guidToString(back)).second) << g;
    }
    for (const auto& [shell, faces] : w.shellFaces) EXPECT_GE(faces, 4) << shell;
    const auto lines = dataLines(text);
    double wallVolume = 0, pitchVolume = 0;
    int slabsWithVolume = 0;
    for (const auto& [id, m] : w.meshes) {
        const std::string& type = lines.at(id).first;
        EXPECT_GT(m.triangles, 0) << type;
        if (type == "IFCWALL") wallVolume += m.volume;
        if (type == "IFCSLAB") {
            slabsWithVolume += m.volume > 0;
            if (m.minz > 2.99) pitchVolume = std::max(pitchVolume, m.volume);
        }
    }
    EXPECT_EQ(slabsWithVolume, 6);
    // The pitch at 30 %: plan area times the vertical thickness 20 / cos(atan 0.3) = 20.88.
    EXPECT_NEAR(pitchVolume, 6.0 * 4.0 * 0.2088, 0.002);
    // The walls of the house: their prisms less the openings, as the wall model gives them
    // (outer 30 thick on 1000 x 800, partitions 10 thick, the straight part of the arc wall),
    // 3 m high: web-ifc cuts the openings away.
    const double outer = 0.3 * (2 * 10.3 + 2 * 7.7) * 3.0;
    const double partitions = 0.1 * (7.7 + 4.95 - 0.1) * 3.0;
    EXPECT_GT(wallVolume, 0.8 * (outer + partitions));
    EXPECT_LT(wallVolume, 1.2 * (outer + partitions + 0.3 * 2.0 * 3.0));

    // Each space's footprint, from its Curve2D points, has the room's area.
    for (const auto& [id, line] : lines) {
        if (line.first != "IFCSPACE") continue;
        const std::vector<int> r = refsIn(line.second);
        ASSERT_GE(r.size(), 3u);
        const int shape = r[2];
        const int rep = refsIn(lines.at(shape).second).at(0);
        const int poly = refsIn(lines.at(rep).second).at(1);
        std::vector<std::pair<double, double>> pts;
        for (int p : refsIn(lines.at(poly).second)) {
            double x, y;
            ASSERT_EQ(std::sscanf(lines.at(p).second.c_str(), "(%lf, %lf)", &x, &y), 2);
            pts.emplace_back(x, y);
        }
        double a = 0;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i)
            a += pts[i].first * pts[i + 1].second - pts[i + 1].first * pts[i].second;
        a = std::fabs(a) / 2;
        // The quantity the label measured, in square metres.
        const std::size_t q = text.find("IFCQUANTITYAREA('Superficie Residenziale'", text.find(line.second.substr(0, 24)));
        ASSERT_NE(q, std::string::npos);
        const double measured = std::atof(text.c_str() + text.rfind(", ", text.find(");", q)) + 2);
        EXPECT_NEAR(a, measured, 0.05 * measured + 0.13) << line.second; // a pillar in a room is not in its footprint
    }

    // Assimp: the tree below the building.
    const dxfcheck::Run info = dxfcheck::run({"/usr/bin/assimp", "info", ifc});
    EXPECT_TRUE(info.ok()) << info.out << info.err;
    EXPECT_NE(info.out.find("IfcBuilding_Nomecostruzione"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("IfcBuildingStorey_QuotaPavimento0"), std::string::npos);
    EXPECT_NE(info.out.find("IfcWall_"), std::string::npos);
    EXPECT_NE(info.out.find("IfcOpeningElement_"), std::string::npos);
#ifdef EDFX_IFCPP_CHECK
    const dxfcheck::Run ifcpp = dxfcheck::run({EDFX_IFCPP_CHECK, ifc});
    EXPECT_TRUE(ifcpp.ok()) << ifcpp.out << ifcpp.err;
    EXPECT_EQ(ifcpp.out.find("DANGLING"), std::string::npos) << ifcpp.out;
#endif
}

// A drawing of two walls, one with a door, written as the golden file has it: identifiers,
// timestamps and the creation date masked.
std::string masked(std::string text)
{
    text = std::regex_replace(text, std::regex("'[0-9A-Za-z_$]{22}'"), "'GLOBALID'");
    text = std::regex_replace(text, std::regex("'\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d'"), "'TIMESTAMP'");
    text = std::regex_replace(text, std::regex("\\.ADDED\\., \\$, \\$, \\$, \\d+\\)"), ".ADDED., $, $, $, DATE)");
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

TEST_F(IfcHouse, TwoWallsAndADoorAsTheGoldenFile)
{
    const std::string name = "two_walls_door";
    const std::string script = "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n"
                               "@click 1072\n0,0\n1000,0\n1000,700\n\nOGGETTO\nPORTA1A\n200,0\n100\n\n";
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    std::vector<std::string> extra = roomtest::hostSupportArgs();
    extra.push_back("--save");
    extra.push_back(dxf);
    const cadhost_test::HostRun made = cadhost_test::runModuleScript(name + "_draw", script, extra);
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    open(dxf);
    setStoreyHeight(0, 300);
    const std::string ifc = exportThroughHost(name);
    const std::string got = masked(readText(ifc));
    const std::string golden = std::string(EDFX_TEST_FIXTURES) + "/ifc/" + name + ".ifc";
    if (std::getenv("EDFX_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << got;
    const std::string want = readText(golden);
    std::istringstream a(got), b(want);
    int n = 0;
    for (std::string x, y; std::getline(b, y);) {
        ++n;
        ASSERT_TRUE(static_cast<bool>(std::getline(a, x))) << "the file ends before golden line " << n;
        ASSERT_EQ(x, y) << "line " << n;
    }
    std::string rest;
    EXPECT_FALSE(static_cast<bool>(std::getline(a, rest))) << "more lines than the golden file: " << rest;

    // Walls 1000 and 700 long, 30 thick, 300 high, lengths in metres: closed breps of six faces,
    // each the volume of its prism less its openings (web-ifc cuts them).
    if (!haveWebIfc()) return;
    const WebIfc w = readWithWebIfc(ifc);
    EXPECT_EQ(w.count.at("IFCWALL"), 2) << w.out;
    for (const auto& [shell, faces] : w.shellFaces) EXPECT_EQ(faces, 6);
    const auto lines = dataLines(readText(ifc));
    std::vector<double> volumes;
    for (const auto& [id, m] : w.meshes)
        if (lines.at(id).first == "IFCWALL") volumes.push_back(m.volume);
    ASSERT_EQ(volumes.size(), 2u);
    std::sort(volumes.begin(), volumes.end());
    // Joined at the corner, each wall runs 15 past its end on the outer face and stops 15 short
    // on the inner one; the door (80 wide, 210 high) takes its opening out of the first wall.
    EXPECT_NEAR(volumes[0], 7.15 * 0.3 * 3.0, 1e-4) << w.out;
    EXPECT_NEAR(volumes[1], 10.15 * 0.3 * 3.0 - 0.8 * 2.1 * 0.3, 1e-4);
}

} // namespace
