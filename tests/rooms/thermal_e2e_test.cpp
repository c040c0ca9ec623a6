// The thermal model of a two-storey house: the example house of examples/casa.scr, with a window
// in the kitchen, drawn by the console host on the storeys at 0 and 300, its kitchen labelled on
// both, slabs on both and a pitch over the whole house, a north arrow. XTERMO run by the console
// host writes the XML, which xmllint and Python's parser read back; each room's figures are
// checked against figures worked out here from the typed coordinates. Then the heating shares of
// a partition, the export's refusals, an unreadable label and the INFOTERMO dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <sstream>

#include "common/entutil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbEntities.h"
#include "projectdata/settings_objects.h"
#include "resources/rooms_dialogs.h"
#include "roofs/falda.h"
#include "rooms/thermal_export.h"
#include "rooms/thermal_model.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/rooms/room_fixture.h"
#include "tests/rooms/room_house.h"
#include "tests/tools/programs.h"
#include "ui/uidriver.h"

using namespace roomtest;

namespace {

// Every element of the file: its tag and attributes, one line each ("tag\tname=value\t...").
const char* kDumpXml = R"(
import sys, xml.etree.ElementTree as E
root = E.parse(sys.argv[1]).getroot()
def dump(e, depth):
    print(str(depth) + "\t" + e.tag + "".join("\t" + k + "=" + v for k, v in e.attrib.items()))
    for c in e:
        dump(c, depth + 1)
dump(root, 0)
)";

struct Element {
    int depth = 0;
    std::string tag;
    std::map<std::string, std::string> attrs;
    double number(const std::string& name) const { return std::stod(attrs.at(name)); }
};

std::vector<Element> readXml(const std::string& path, std::string& errors)
{
    const dxfcheck::Run r = dxfcheck::PythonServer::instance().run({"-c", kDumpXml, path});
    errors = r.exitCode == 0 ? std::string() : r.err + r.out;
    std::vector<Element> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::size_t at = 0;
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            cells.push_back(line.substr(at, tab - at));
        cells.push_back(line.substr(at));
        Element e;
        e.depth = std::stoi(cells[0]);
        e.tag = cells[1];
        for (std::size_t i = 2; i < cells.size(); ++i) {
            const std::size_t eq = cells[i].find('=');
            e.attrs[cells[i].substr(0, eq)] = cells[i].substr(eq + 1);
        }
        out.push_back(e);
    }
    return out;
}

// A window in the kitchen's west wall, besides the door in its south wall.
const char* const kKitchenWindow = "OGGETTO\nFINESTRA1\n0,200\n100\n";

// The name of the upper kitchen, with what a file must escape and an accent.
const char* const kUpperName = "Cucina <A&B> è";

class ThermalHouse : public RoomDrawing {
protected:
    // The house on two storeys: the console host draws the example house, then again with the
    // storey at 300 current.
    std::string twoStoreys()
    {
        static std::string cached;
        if (!cached.empty()) return cached;
        // Names of this process's own: the tests run at once, each in a process that draws
        // the house for itself.
        auto draw = [](const std::string& base, const std::string& from) {
            const std::string name = base + "_" + std::to_string(getpid());
            const std::string path = cadhost_test::scratchDir() + "/" + name + ".dxf";
            std::vector<std::string> extra = hostSupportArgs();
            extra.push_back("--save");
            extra.push_back(path);
            if (!from.empty()) extra.push_back(from);
            const cadhost_test::HostRun r =
                cadhost_test::runModuleScript(name, testfiles::exampleScript("casa.scr") + kKitchenWindow, extra);
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            return path;
        };
        open(draw("termo_piano0", ""));
        setSetupReal(kSetupSQPAV, 300);
        const std::string upper = cadhost_test::scratchDir() + "/termo_piano300_" + std::to_string(getpid()) + ".dxf";
        save(upper);
        cached = draw("termo_casa2", upper);
        return cached;
    }
    // The two kitchens labelled, the lower one heated, on the house of two storeys 300 high.
    std::string labelledHouse()
    {
        static std::string cached;
        if (!cached.empty()) return cached;
        open(twoStoreys());
        storeyHeights(300);
        setSetupReal(kSetupSQPAV, 0);
        label("250,200", "Cucina", true, true);
        setSetupReal(kSetupSQPAV, 300);
        label("250,200", kUpperName, false, false);
        setSetupReal(kSetupSQPAV, 0);
        EXPECT_EQ(output().find("Errore"), std::string::npos) << output();
        cached = cadhost_test::scratchDir() + "/termo_etichette_" + std::to_string(getpid()) + ".dxf";
        save(cached);
        return cached;
    }
    void pitchOverTheHouse()
    {
        rooftest::ElementSpec pitch;
        pitch.rings = {
            rooftest::onPitch({{-40, -40}, {1540, -40}, {1540, 840}, {-40, 840}}, {0, -40, 0}, 0.0, 30.0, 550.0)};
        ads_name roof;
        rooftest::makeElement(pitch, roof);
    }
    void label(const char* point, const std::string& use, bool heated, bool first)
    {
        std::vector<std::string> lines = {"UNITAMB", "@set 1063 " + use, "@set 154 Casa", "@set 155 270",
                                          std::string("@check 1207 ") + (heated ? "1" : "0"), "@ok"};
        if (first) lines.insert(lines.end(), {"1600,800", ""});
        lines.insert(lines.end(), {point, "", ""});
        run(lines);
    }
    void northArrow(double rotation)
    {
        OdDbDatabase* db = gchWorkingDatabase();
        OdDbBlockTable* bt = nullptr;
        ASSERT_EQ(odOpenObject(bt, db->getBlockTableId(), OdDb::kForWrite), eOk);
        OdDbObjectId bid;
        if (!bt->has("NORD")) {
            OdDbBlockTableRecordPtr blk = OdDbBlockTableRecord::createObject();
            blk->setName("NORD");
            ASSERT_EQ(bt->add(blk, &bid), eOk);
            auto l = OdDbLine::createObject();
            l->setStartPoint({0, 0, 0});
            l->setEndPoint({0, 100, 0});
            blk->appendOdDbEntity(l);
            l->close();
            blk->close();
        } else {
            bid = bt->getAt("NORD");
        }
        bt->close();
        OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
        ref->setDatabaseDefaults(db);
        ref->setBlockTableRecord(bid);
        ref->setPosition({1400, 700, 0});
        ref->setRotation(rotation);
        ref->setLayer("NORD", db);
        OdDbObjectId id;
        ASSERT_EQ(appendToModelSpace(ref.get(), &id), eOk);
    }
    // A horizontal slab over the house at `level`, `t` thick, on the storey's layer.
    void slab(double level, double t)
    {
        rooftest::ElementSpec s;
        s.name = "SOLAIO";
        s.thickness = t;
        s.rings = {{{-30, -30, level}, {1030, -30, level}, {1030, 830, level}, {-30, 830, level}}};
        ads_name e;
        rooftest::makeElement(s, e);
        OdRbList data(gcdbEntGet(e));
        for (resbuf* r = data.get(); r; r = r->rbnext)
            if (r->restype == 8) {
                std::free(r->resval.rstring);
                const std::string layer = "EDFX3DSOLAI$" + formatCFixed(level, level == std::floor(level) ? 0 : 2);
                r->resval.rstring = strdup(layer.c_str());
            }
        ASSERT_EQ(gcdbEntMod(data.get()), RTNORM);
    }
    void storeyHeights(double h)
    {
        EDFX_PIANI* piani = openPianiObject(false);
        ASSERT_NE(piani, nullptr);
        for (AA_PIANO& s : piani->storeysForWrite()) s.height = h;
        piani->close();
    }
};

// The pitch over the house: rising to the north at 30 degrees from 550 on the line y = -40.
double roofZ(double y) { return 550 + std::tan(30 * gPi / 180) * (y + 40); }

TEST_F(ThermalHouse, XtermoWritesEveryRoomOfBothStoreysAsTheCoordinatesGiveThem)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python missing (./dev setup)";
    open(labelledHouse());
    slab(0, 20);
    slab(300, 30);
    pitchOverTheHouse();
    northArrow(0.0);
    const std::string made = cadhost_test::scratchDir() + "/termo_made_" + std::to_string(getpid()) + ".dxf";
    save(made);

    const std::string xml = cadhost_test::scratchDir() + "/termo_casa_" + std::to_string(getpid()) + ".xml";
    std::filesystem::remove(xml);
    std::vector<std::string> extra = hostSupportArgs();
    extra.push_back(made);
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("termo_xtermo", "XTERMO\n" + xml + "\n", extra);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_NE(r.out.find("Esportazione avvenuta correttamente"), std::string::npos) << r.out;

    const dxfcheck::Run lint = dxfcheck::run({"xmllint", "--noout", xml});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
    std::string errors;
    const std::vector<Element> els = readXml(xml, errors);
    ASSERT_EQ(errors, "");
    std::string bytes;
    ASSERT_TRUE(readFileBytes(xml, bytes));
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n", 0), 0u) << bytes.substr(0, 80);

    // Rooms by code.
    std::map<std::string, std::vector<Element>> rooms;
    std::string code;
    for (const Element& e : els) {
        if (e.depth == 1) code = e.attrs.at("id");
        if (e.depth >= 1) rooms[code].push_back(e);
    }
    ASSERT_EQ(rooms.size(), 2u) << bytes;
    const Element& lower = rooms.at("1").front();
    const Element& upper = rooms.at("2").front();
    EXPECT_EQ(lower.tag, "Vano1_Cucina");
    EXPECT_EQ(upper.attrs.at("Descrizione"), kUpperName);
    EXPECT_EQ(upper.attrs.at("NomeOriginale"), std::string("Vano2_") + kUpperName);
    EXPECT_EQ(upper.tag, "Vano2_Cucina__A_B__è");

    // Worked out from the typed faces: the kitchen 0..495 x 0..395; outer walls 30 thick
    // outside it (south and west), partitions 10 thick (east and north), nothing labelled
    // beyond them: the gross plan takes every wall whole.
    const double f = 0.01, net = 495 * 395, grossPlan = 535.0 * 435;
    // The door has no surface of its own in its data; the window its glass, 100 x 140 less the
    // frame 6 all round.
    const double door = 0, window = (100 - 12) * (140 - 12);
    struct Figures {
        const char* code;
        double netArea, grossArea, netHeight, netVolume, grossVolume;
        std::map<std::string, double> wallAreas; // by exposure
        double floor, ceiling;
        const char* floorExposure;
    };
    // Lower: 300 high, the gross height half the two slabs more. Upper: under the pitch, the
    // mean height at the centre of its plans.
    const double lowerGrossHeight = 3.0 + f * (20 + 30) / 2;
    const double upperMean = roofZ(187.5) - 300, upperGrossMean = roofZ(187.5) - 300 + 20 / std::cos(gPi / 6);
    auto wallUnder = [&](double y0, double y1, double length) {
        // The wall's outline under the pitch between y0 and y1 (along y, or level along x).
        return y0 == y1 ? (roofZ(y0) - 300) * length : ((roofZ(y0) + roofZ(y1)) / 2 - 300) * length;
    };
    const Figures want[] = {
        {"1", net * f * f, grossPlan * f * f, 3.0, net * 300 * 1e-6, lowerGrossHeight * grossPlan * f * f,
         {{"S", 3.0 * 4.95}, {"E", 3.0 * 3.95}, {"N", 3.0 * 4.95}, {"W", 3.0 * 3.95}},
         grossPlan * f * f, grossPlan * f * f, "FONDO"},
        {"2", net * f * f, grossPlan * f * f, upperMean * f, net * f * f * upperMean * f, upperGrossMean * f * grossPlan * f * f,
         {{"S", wallUnder(0, 0, 495) * f * f}, {"E", wallUnder(0, 395, 395) * f * f},
          {"N", wallUnder(395, 395, 495) * f * f}, {"W", wallUnder(0, 395, 395) * f * f}},
         grossPlan * f * f, 0, "V1_Cucina"},
    };
    for (const Figures& w : want) {
        SCOPED_TRACE(w.code);
        const std::vector<Element>& room = rooms.at(w.code);
        const Element& head = room.front();
        EXPECT_NEAR(head.number("AreaNetta"), w.netArea, 0.006);
        EXPECT_NEAR(head.number("AreaLorda"), w.grossArea, 0.006);
        EXPECT_NEAR(head.number("Altezza"), w.netHeight, 0.006);
        EXPECT_NEAR(head.number("VolumeNetto"), w.netVolume, 0.02);
        // The gross volume is the product of two figures already rounded to hundredths.
        EXPECT_NEAR(head.number("VolumeLordo"), w.grossVolume, 0.005 * (w.grossArea + w.grossVolume / w.grossArea));
        EXPECT_EQ(head.attrs.at("Piano"), std::string(w.code) == "1" ? "0.00" : "300.00");
        std::map<std::string, double> walls;
        std::map<std::string, double> openings; // by kind
        double floor = 0, ceiling = 0;
        std::string floorExposure;
        int roofs = 0;
        for (const Element& e : room) {
            if (e.tag == "Parete") walls[e.attrs.at("Esposizione")] += e.number("Area");
            if (e.tag == "Foratura") openings[e.attrs.at("tipo")] += e.number("Superficie");
            if (e.tag == "Pavimento") {
                floor += e.number("Area");
                floorExposure = e.attrs.at("Esposizione");
            }
            if (e.tag == "Soffitto") ceiling += e.number("Area");
            if (e.tag == "Tetto") {
                ++roofs;
                EXPECT_EQ(e.attrs.at("Esposizione"), "ESTERNO");
                EXPECT_NEAR(e.number("Area"), grossPlan / std::cos(gPi / 6) * f * f, 0.006);
                EXPECT_NEAR(e.number("VolumeVano"), (roofZ(187.5) - 300) * grossPlan * 1e-6, 0.006);
            }
        }
        ASSERT_EQ(walls.size(), w.wallAreas.size()) << bytes;
        for (const auto& [exposure, area] : w.wallAreas) EXPECT_NEAR(walls[exposure], area, 0.006) << exposure;
        ASSERT_EQ(openings.size(), 2u) << bytes;
        EXPECT_NEAR(openings["PORTE"], door * f * f, 0.006);
        EXPECT_NEAR(openings["FINESTRE"], window * f * f, 0.006);
        EXPECT_NEAR(floor, w.floor, 0.006);
        EXPECT_EQ(floorExposure, w.floorExposure);
        EXPECT_NEAR(ceiling, w.ceiling, 0.006);
        EXPECT_EQ(roofs, std::string(w.code) == "2" ? 1 : 0);
    }
    // The ground floor's ceiling is the upper kitchen's floor.
    bool sharedCeiling = false;
    for (const Element& e : rooms.at("1"))
        if (e.tag == "Soffitto") sharedCeiling = e.attrs.at("Esposizione") == std::string("V2_") + kUpperName;
    EXPECT_TRUE(sharedCeiling) << bytes;
}

TEST_F(ThermalHouse, AWallBetweenTwoRoomsIsSharedByTheirHeating)
{
    // The partition 10 thick between the kitchen (north face at y = 395) and the bedroom
    // (south face at 405): the gross plan of a heated room takes it whole, of an unheated one
    // half when the other is unheated too, none when the other is heated.
    struct Case {
        bool kitchenHeated, bedroomHeated;
        double kitchenTop, bedroomBottom;
    } cases[] = {{true, true, 405, 395}, {false, false, 400, 400}, {true, false, 405, 405}, {false, true, 395, 395}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kitchenHeated) + std::to_string(c.bedroomHeated));
        open(twoStoreys());
        setSetupReal(kSetupSQPAV, 0);
        label("250,200", "Cucina", c.kitchenHeated, true);
        label("250,600", "Camera", c.bedroomHeated, false);
        slab(0, 20);
        northArrow(0.0);
        CDEFVANI model;
        ASSERT_EQ(model.build(), 1) << output();
        std::map<std::string, const VanoRec*> byCode;
        for (const VanoRec& r : model.rooms()) byCode[r.code] = &r;
        ASSERT_EQ(byCode.size(), 2u);
        const VanoRec& kitchen = *byCode.at("1");
        const VanoRec& bedroom = *byCode.at("2");
        double top = -1e9, bottom = 1e9;
        for (const GeomPoint& p : kitchen.gross) top = std::max(top, p[1]);
        for (const GeomPoint& p : bedroom.gross) bottom = std::min(bottom, p[1]);
        EXPECT_NEAR(top, c.kitchenTop, 1e-6);
        EXPECT_NEAR(bottom, c.bedroomBottom, 1e-6);
        // Each sees the other beyond the partition, whatever the heating.
        int beyond = 0;
        for (const PareteRec& w : kitchen.walls) beyond += w.exposure == "V2_Camera";
        for (const PareteRec& w : bedroom.walls) beyond += w.exposure == "V1_Cucina";
        EXPECT_EQ(beyond, 2);
    }
}

TEST_F(ThermalHouse, XtermoRefusesWhatTheFileCannotHoldAndWritesNothing)
{
    gch::registerHostCommand("XTERMO", hostCommand<cmdXTERMO>);
    struct Case {
        const char* what;
        int norths;
        bool slabs, roof;
        const char* message;
    } cases[] = {
        {"no north", 0, true, true, "Non esiste alcun riferimento Nord sul layer NORD."},
        {"two norths", 2, true, true, "Vi sono più riferimenti Nord sul layer NORD del disegno."},
        {"no slab", 1, false, false, "Non ci sono solai e coperture nel disegno."},
        // The upper kitchen with nothing over it has no height.
        {"no roof", 1, true, false, "Il vano: 2 non ha altezza nulla o negativa.\nNon è possibile esportare il file xml."},
        {"all there", 1, true, true, "Esportazione avvenuta correttamente"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(labelledHouse());
        gch::registerHostCommand("XTERMO", hostCommand<cmdXTERMO>);
        for (int k = 0; k < c.norths; ++k) northArrow(k * 0.5);
        if (c.slabs) {
            slab(0, 20);
            slab(300, 30);
        }
        if (c.roof) pitchOverTheHouse();
        const std::string xml = cadhost_test::scratchDir() + "/termo_rifiuto_" + std::to_string(getpid()) + ".xml";
        std::filesystem::remove(xml);
        uiClearMessageBoxLog();
        const bool writes = std::string(c.what) == "all there";
        run(writes ? std::vector<std::string>{"XTERMO", xml} : std::vector<std::string>{"XTERMO"});
        std::string said = output();
        for (const MessageBoxRecord& b : uiMessageBoxLog()) said += "\n[box] " + b.text;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(std::filesystem::exists(xml), writes);
    }
    gch::unregisterHostCommand("XTERMO");
}

TEST_F(ThermalHouse, ALabelWhoseRoomCannotBeTracedIsReportedByItsHandle)
{
    open(labelledHouse());
    slab(0, 20);
    northArrow(0.0);
    // A label of the ground floor whose point lies in no room.
    const double at[3] = {3000, 3000, 0}, end[3] = {1, 0, 0};
    for (resbuf* part : {odutBuildList(RTDXF0, "BLOCK", 2, "ETICHETTA_PROVA", 70, 0, 10, at, RTNONE),
                         odutBuildList(RTDXF0, "LINE", 10, at, 11, end, RTNONE), odutBuildList(RTDXF0, "ENDBLK", RTNONE)}) {
        gcdbEntMake(part);
        odutRelRb(part);
    }
    OdRbList label(odutBuildList(RTDXF0, "INSERT", 8, "EDFX2DDATIVANI$0", 2, "ETICHETTA_PROVA", 10, at, -3, 1001, kAppRoomLabel,
                                 1000, "VANI", 1040, 0.0, 1011, at, RTNONE));
    ASSERT_EQ(gcdbEntMake(label.get()), RTNORM);
    ads_name made;
    ASSERT_EQ(gcdbEntLast(made), RTNORM);
    OdRbList data(gcdbEntGet(made));
    const std::string handle = findResbufByCode(data.get(), 5)->resval.rstring;
    CDEFVANI model;
    ASSERT_EQ(model.build(), 1);
    EXPECT_EQ(model.rooms().size(), 2u);
    EXPECT_NE(output().find("Etichetta vano " + handle + " non leggibile"), std::string::npos) << output();
}

TEST_F(ThermalHouse, InfotermoShowsThePickedRoomAndOnlyOneDialogAtATime)
{
    open(labelledHouse());
    slab(0, 20);
    slab(300, 30);
    pitchOverTheHouse();
    northArrow(0.0);
    gch::registerHostCommand("INFOTERMO", hostCommand<cmdINFOTERMO>);
    std::string lowerLabel, upperLabel;
    {
        CDEFVANI model;
        ASSERT_EQ(model.build(), 1);
        for (const VanoRec& r : model.rooms()) {
            const ads_name e{r.label.first, r.label.second};
            OdRbList data(gcdbEntGet(e));
            (r.code == "1" ? lowerLabel : upperLabel) = findResbufByCode(data.get(), 5)->resval.rstring;
        }
    }
    // Something that is not a label: no dialog.
    run({"INFOTERMO", "2000,2000"});
    EXPECT_EQ(uiFindModeless("Proprietà vano"), nullptr);
    run({"INFOTERMO", "#" + lowerLabel});
    CWnd* dlg = uiFindModeless("Proprietà vano");
    ASSERT_NE(dlg, nullptr) << output();
    auto text = [&](int id) {
        std::string t;
        dlg->GetDlgItemText(id, t);
        return t;
    };
    EXPECT_EQ(text(kIdcThermalNetArea), "19.55");
    EXPECT_EQ(text(kIdcThermalGrossArea), "23.27");
    EXPECT_EQ(text(kIdcThermalStorey), "0.00");
    EXPECT_EQ(text(kIdcThermalUse), "Cucina");
    EXPECT_EQ(dlg->IsDlgButtonChecked(kIdcThermalHeated), 1u);
    auto* elements = static_cast<CListCtrl*>(dlg->GetDlgItem(kIdcThermalElements));
    ASSERT_NE(elements, nullptr);
    // Four walls, the ceiling, the floor; the west wall nets its window off.
    ASSERT_EQ(elements->GetItemCount(), 6);
    EXPECT_EQ(elements->GetItemText(4, 0), "Soffitto");
    EXPECT_EQ(elements->GetItemText(5, 0), "Pavimento");
    bool netted = false;
    for (int i = 0; i < 4; ++i)
        if (!elements->GetItemText(i, 5).empty())
            netted = netted || elements->GetItemText(i, 6) == formatCFixed(3.0 * 3.95 - 1.13, 2);
    EXPECT_TRUE(netted);
    // A second one is refused, the first stays.
    run({"INFOTERMO"});
    EXPECT_NE(output().find("la finestra di dialogo è già aperta"), std::string::npos) << output();
    EXPECT_EQ(uiFindModeless("Proprietà vano"), dlg);
    // "Seleziona" moves it to the upper kitchen under the roof.
    run({"@in \"Proprietà vano\" click 1490", "#" + upperLabel});
    EXPECT_EQ(text(kIdcThermalStorey), "300.00") << output();
    EXPECT_EQ(dlg->IsDlgButtonChecked(kIdcThermalHeated), 0u);
    closeThermalRoomDialog();
    EXPECT_EQ(uiFindModeless("Proprietà vano"), nullptr);
    gch::unregisterHostCommand("INFOTERMO");
}

} // namespace
