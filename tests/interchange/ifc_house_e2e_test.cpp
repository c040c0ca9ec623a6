// The example house of examples/casa.scr with its rooms labelled, a slab with a hole on its
// storey, a hip roof over it, a pitch at 30 % and a stair, saved and exported by IFCOUT in the
// console host with the settings typed into IFCGEN; the file read back by three readers that
// share nothing with the writer: web-ifc (entities, storeys, meshes and their volumes), Assimp
// (the tree of the file) and IFC++ (every reference resolved). A small model of two walls and a
// door is compared line by line with its golden file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "host/userbreak.h"
#include "interchange/ifc/ifc_export.h"
#include "interchange/ifc/ifc_model.h"
#include "interchange/ifc/ifc_setup.h"
#include "projectdata/settings_objects.h"
#include "walls/model/wall_model.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/rooms/room_fixture.h"
#include "tests/rooms/room_house.h"
#include "tests/stairs/stair_fixture.h"
#include "tests/interchange/ifc_file_reading.h"
#include "tests/tools/dxf_check.h"

namespace {

namespace fs = std::filesystem;
using namespace ifctest;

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

// The script that sets the file and exports the current drawing.
std::string exportScript(const std::string& folder, const std::string& name, const std::string& more = "")
{
    return "IFCGEN\n@set 1501 " + folder + "/\n@set 1502 " + name + "\n" + more + "@ok\nIFCOUT\n";
}

class IfcHouse : public roomtest::RoomDrawing {
protected:
    // The drawing saved, then exported by the console host; the file's path.
    std::string exportThroughHost(const std::string& name, const std::string& more = "")
    {
        const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
        save(dxf);
        std::vector<std::string> extra = roomtest::hostSupportArgs();
        extra.push_back(dxf);
        const cadhost_test::HostRun r =
            cadhost_test::runModuleScript(name, exportScript(cadhost_test::scratchDir(), name, more), extra);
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
    // The first label places the room table's head, beside the house.
    bool tablePlaced = false;
    for (const char* p : {"250,200", "250,600", "750,400"}) {
        std::vector<std::string> lines = {"UNITAMB", "@select 1063 Cucina", "@set 154 Casa", "@set 155 270", "@ok"};
        if (!tablePlaced) lines.insert(lines.end(), {"1600,800", ""});
        tablePlaced = true;
        lines.insert(lines.end(), {p, "", ""});
        run(lines);
    }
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
    // A storey above with one wall of two faces.
    for (const auto& [a, b] : {std::pair<OdGePoint3d, OdGePoint3d>{{0, 0, 300}, {1000, 0, 300}},
                               std::pair<OdGePoint3d, OdGePoint3d>{{1000, 30, 300}, {0, 30, 300}}}) {
        const double p[3] = {a.x, a.y, a.z}, q[3] = {b.x, b.y, b.z};
        resbuf* l = odutBuildList(RTDXF0, "LINE", 8, "EDFX2DMURI$300", 10, p, 11, q, RTNONE);
        ASSERT_EQ(gcdbEntMake(l), RTNORM);
        odutRelRb(l);
    }

    // What the wall model gives for the ground storey's straight walls: the two faces' mean
    // length times the thickness and the storey height, less each opening's outline area times
    // the thickness (square metres and cubic metres).
    double modelVolume = 0.0;
    {
        C_WALLMODELDEFMURI walls;
        walls.readDrawingSettings();
        ASSERT_NE(addFloorLevelWithFaces(walls, 0.0, true), nullptr);
        walls.pairFacesIntoWalls(0.0);
        for (const MuroRec* m = walls.findLevel(0.0)->walls; m; m = m->next) {
            if (m->faceA->kind != 1) continue;
            auto len = [](const WallModelFace* f) { return std::hypot(f->end[0] - f->start[0], f->end[1] - f->start[1]); };
            const double t = wallThickness(m);
            double v = (len(m->faceA) + len(m->faceB)) / 2 * t * 300;
            for (const AperturaTag* o = m->openings; o; o = o->next) {
                double zmin = 1e300, zmax = -1e300, span = 0;
                for (const VertexNode* a = o->faceOutline[0]; a; a = a->next) {
                    zmin = std::min(zmin, a->z), zmax = std::max(zmax, a->z);
                    for (const VertexNode* b = o->faceOutline[0]; b; b = b->next)
                        span = std::max(span, std::hypot(a->x - b->x, a->y - b->y));
                }
                if (o->kind == 11 && o->faceOutline[0]) v -= span * (zmax - zmin) * t;
            }
            modelVolume += v * 1e-6;
        }
    }

    // A building name beyond ASCII, and beyond Latin-1.
    const std::string ifc = exportThroughHost("casa_ifc", "@page 1\n@set 1512 Città ΔΣ\n");
    EXPECT_NE(hostOutput.find("Scrittura file <" + ifc + "> terminato"), std::string::npos) << hostOutput;
    ASSERT_TRUE(fs::exists(ifc));
    const std::string text = readText(ifc);

    // web-ifc: the structure, the storey, the elements, the meshes.
    const WebIfc w = readWithWebIfc(ifc);
    EXPECT_EQ(w.count.at("IFCPROJECT"), 1) << w.out;
    EXPECT_EQ(w.count.at("IFCBUILDING"), 1);
    EXPECT_NE(w.out.find("\"Città ΔΣ\""), std::string::npos) << w.out;
    // Every storey at its elevation in metres, the highest first.
    ASSERT_EQ(w.storeys.size(), 2u);
    EXPECT_EQ(w.storeys[0].first, "Quota Pavimento 3");
    EXPECT_DOUBLE_EQ(w.storeys[0].second, 3.0);
    EXPECT_EQ(w.storeys[1].first, "Quota Pavimento 0");
    EXPECT_DOUBLE_EQ(w.storeys[1].second, 0.0);
    EXPECT_EQ(w.count.at("IFCWALL"), 9); // every straight wall; the arc wall's curve is not exported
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
        if (type == "IFCWALL" && m.minz < 2.9) wallVolume += m.volume; // the ground storey
        if (type == "IFCSLAB") {
            slabsWithVolume += m.volume > 0;
            if (m.minz > 2.99) pitchVolume = std::max(pitchVolume, m.volume);
        }
    }
    EXPECT_EQ(slabsWithVolume, 6);
    // The pitch at 30 %: plan area times the vertical thickness 20 / cos(atan 0.3) = 20.88.
    EXPECT_NEAR(pitchVolume, 6.0 * 4.0 * 0.2088, 0.002);
    // web-ifc cuts the openings out of the walls' breps: the volumes the wall model gives.
    EXPECT_NEAR(wallVolume, modelVolume, 0.005 * modelVolume);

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
    EXPECT_NE(info.out.find("IfcBuilding_Citt"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("IfcBuildingStorey_QuotaPavimento0"), std::string::npos);
    EXPECT_NE(info.out.find("IfcBuildingStorey_QuotaPavimento3"), std::string::npos);
    EXPECT_NE(info.out.find("IfcWall_"), std::string::npos);
    EXPECT_NE(info.out.find("IfcOpeningElement_"), std::string::npos);
#ifdef EDFX_IFCPP_CHECK
    const dxfcheck::Run ifcpp = dxfcheck::run({EDFX_IFCPP_CHECK, ifc});
    EXPECT_TRUE(ifcpp.ok()) << ifcpp.out << ifcpp.err;
    EXPECT_EQ(ifcpp.out.find("DANGLING"), std::string::npos) << ifcpp.out;
#endif
}

// The house with its slab, roof pitches and stair exported, then imported into a new drawing:
// every object of a class that comes in (all but walls and spaces) is one INSERT whose faces
// have the area web-ifc computes from the same object's meshes.
TEST_F(IfcHouse, TheExportedHouseImportedIntoANewDrawing)
{
    if (!haveWebIfc() || !dxfcheck::haveEzdxf()) GTEST_SKIP() << "readers missing (./dev setup)";
    open(roomtest::houseDrawing());
    setStoreyHeight(0, 300);
    ads_name e;
    rooftest::ElementSpec slab = rooftest::slabWithHole();
    slab.flagWord = 3;
    slab.thickness = 20;
    for (rooftest::Ring& r : slab.rings)
        for (rooftest::P& q : r) q[0] -= 2000, q[2] = 0;
    rooftest::makeElement(slab, e);
    for (const rooftest::ElementSpec& s : rooftest::hipPitches(2000)) rooftest::makeElement(s, e);
    ASSERT_TRUE(stairtest::buildStairFromModel(stairtest::straightFlight()));
    const std::string ifc = exportThroughHost("casa_andata");
    ASSERT_TRUE(fs::exists(ifc)) << hostOutput;

    const WebIfc w = readWithWebIfc(ifc);
    const auto lines = dataLines(readText(ifc));
    std::map<std::string, int> classOf;
    for (int c = 0; c < kIfcObjectClassCount; ++c)
        if (c != 1 && c != 9 && c != 13) classOf[gIfcObjectClasses[c].entity] = c;
    // web-ifc cuts the openings out of their hosts; the file's own faces, which the import
    // reads, keep them whole: a voided host is only known to have come in larger.
    std::set<int> voided;
    for (const auto& [id, line] : lines)
        if (line.first == "IFCRELVOIDSELEMENT") voided.insert(refsIn(line.second).at(1));
    std::map<int, std::vector<double>> expectedAreas; // by class code, in square centimetres
    std::map<int, int> expectedCount, voidedCount;
    int objects = 0;
    for (const auto& [id, m] : w.meshes) {
        const auto c = classOf.find(lines.at(id).first);
        if (c == classOf.end()) continue;
        if (voided.count(id)) ++voidedCount[c->second];
        else expectedAreas[c->second].push_back(m.area * 1e4);
        ++expectedCount[c->second];
        ++objects;
    }
    // web-ifc gives no mesh of an opening: it cuts it from its wall. They come in all the same.
    for (const auto& [id, line] : lines)
        if (line.first == "IFCOPENINGELEMENT") ++expectedCount[6], ++objects;
    ASSERT_GT(expectedCount[4] + expectedCount[5], 0) << w.out; // doors and windows
    ASSERT_GT(expectedCount[2], 0);
    ASSERT_GT(expectedCount[3], 0);

    std::string answers;
    for (int k = 0; k < objects; ++k) answers += "0,0\n";
    const std::string dxf = cadhost_test::scratchDir() + "/casa_ritorno.dxf";
    const cadhost_test::HostRun r =
        cadhost_test::runModuleScript("casa_ritorno", "IMPORTAIFC\n" + ifc + "\n" + answers + cadhost_test::saveAs(dxf), {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const dxfcheck::Run back = dxfcheck::ezdxfInserts(dxf);
    ASSERT_TRUE(back.ok()) << back.err;
    std::map<int, std::vector<double>> areas;
    std::map<int, int> count;
    std::istringstream in(back.out);
    const std::regex areaOf("\"area\": ([-0-9.e+]+)"), codeOf("PROPERTYSET-\": \\[\\[1070, (-?[0-9]+)\\]");
    for (std::string line; std::getline(in, line);) {
        std::smatch a, c;
        ASSERT_TRUE(std::regex_search(line, a, areaOf) && std::regex_search(line, c, codeOf)) << line;
        EXPECT_NE(line.find("\"layer\": \"IFC_OGGETTI\""), std::string::npos) << line;
        areas[std::stoi(c[1])].push_back(std::stod(a[1]));
        ++count[std::stoi(c[1])];
    }
    EXPECT_EQ(count, expectedCount) << back.out;
    // Each object's area found among those of its class; what is left over is the voided hosts'.
    for (auto& [code, expected] : expectedAreas) {
        std::vector<double> left = areas[code];
        for (double e : expected) {
            auto it = std::find_if(left.begin(), left.end(), [&](double a) { return std::fabs(a - e) <= 1e-4 * e; });
            ASSERT_NE(it, left.end()) << gIfcObjectClasses[code].entity << " " << e << "\n" << back.out;
            left.erase(it);
        }
        EXPECT_EQ(static_cast<int>(left.size()), voidedCount[code]) << gIfcObjectClasses[code].entity;
    }
    EXPECT_EQ(voidedCount[2], 1); // the slab with its hole
}

TEST_F(IfcHouse, ABreakDuringTheExportWritesNoFile)
{
    open(roomtest::houseDrawing());
    const std::string path = cadhost_test::scratchDir() + "/interrotto.ifc";
    fs::remove(path);
    EDFX_IFC_SETUP* s = openIfcSetupObject(false);
    ASSERT_NE(s, nullptr);
    s->itemForWrite(kIfcFolder).setText(cadhost_test::scratchDir() + "/");
    s->itemForWrite(kIfcFileName).setText("interrotto");
    s->close();
    gch::scheduleUserBreak(3); // while the storeys and walls are read
    cmdIFCOUT();
    gch::scheduleUserBreak(0);
    EXPECT_NE(output().find("Esportazione IFC interrotta: nessun file scritto"), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(path));
    cmdIFCOUT(); // and the next one runs whole
    EXPECT_TRUE(fs::exists(path)) << output();
}

TEST_F(IfcHouse, StoreysHighestFirstAndTheDrawingsTableKeepsEveryStorey)
{
    EDFX_PIANI* p = openPianiObject(false);
    ASSERT_NE(p, nullptr);
    AAR_PIANI& t = p->storeysForWrite();
    t.clear();
    for (const auto& [level, height] : {std::pair{0.0, 275.0}, {300.0, 250.0}, {300.0, 260.0}, {600.0, 200.0},
                                        {600.0004, 210.0}}) {
        AA_PIANO s;
        s.level = level, s.height = height;
        t.push_back(s);
    }
    p->close();
    EDFX_IFC_SETUP* s = openIfcSetupObject(false);
    ASSERT_NE(s, nullptr);
    s->itemForWrite(kIfcFolder).setText(cadhost_test::scratchDir() + "/");
    s->itemForWrite(kIfcFileName).setText("piani");
    s->close();
    cmdIFCOUT();
    const std::string text = readText(cadhost_test::scratchDir() + "/piani.ifc");
    std::vector<std::string> storeys;
    for (const auto& [id, line] : dataLines(text))
        if (line.first == "IFCBUILDINGSTOREY") storeys.push_back(line.second.substr(line.second.rfind(", ") + 2));
    // Levels within the tolerance are one storey in the file.
    EXPECT_EQ(storeys, (std::vector<std::string>{"6.", "3.", "0."})) << text;
    p = openPianiObject(true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->storeys().size(), 5u);
    EXPECT_EQ(p->storeys()[2].height, 260.0);
    p->close();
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
