// DEFMURI and ATTMURI on the example house through the console host: wall types assigned in
// the dialog to picked and windowed lines, external sides picked one facade at a time and as
// the outer perimeter, "Elimina"; "Disegna" draws the strata blocks ANTEMURI draws; every way
// out of either command (Fine, Annulla, Escape, a refused pick) leaves a drawing with no
// preview entity, and the ways that assign nothing leave it exactly as it was. Read back by
// ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/table_rows.h"

namespace {

// The house of the example, a wall LINE of the floor level without xdata and a wall LINE of
// the storey at 300.
std::string houseScript()
{
    return testfiles::exampleScript("casa_muri.scr") +
           "-LAYER\nM\nEDFX2DMURI$0\n\nLINE\n2000,0\n2100,0\n\n"
           "-LAYER\nM\nEDFX2DMURI$300\n\nLINE\n1150,600\n1250,600\n\n-LAYER\nS\n0\n\n";
}

struct Saved {
    cadhost_test::HostRun run;
    std::string dxf;
};

Saved runAndSave(const std::string& name, const std::string& commands)
{
    Saved s;
    s.dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    std::remove(s.dxf.c_str());
    s.run = cadhost_test::runModuleScript(name, houseScript() + commands, {"--save", s.dxf});
    return s;
}

// Each LINE and ARC of the saved drawing ("LINE x1,y1 x2,y2", "ARC cx,cy r") with the items of
// its wall-type xdata as ezdxf gives them, "-" without.
std::map<std::string, std::string> wallTypeItems(const std::string& dxf)
{
    dxfcheck::Run r = dxfcheck::ezdxfFacesWithXdata(dxf);
    EXPECT_TRUE(r.ok()) << dxf << ": " << r.err;
    std::map<std::string, std::string> out;
    std::istringstream in(r.out);
    std::string kind, layer;
    while (in >> kind >> layer) {
        double v[5] = {};
        const int n = kind == "LINE" ? 4 : 5;
        for (int i = 0; i < n; ++i) in >> v[i];
        std::string json;
        std::getline(in, json);
        char key[160];
        if (kind == "LINE")
            std::snprintf(key, sizeof key, "LINE %ld,%ld %ld,%ld", std::lround(v[0]), std::lround(v[1]),
                          std::lround(v[2]), std::lround(v[3]));
        else
            std::snprintf(key, sizeof key, "ARC %ld,%ld %ld", std::lround(v[0]), std::lround(v[1]), std::lround(v[2]));
        const std::string app = "\"EDFX5$_$DATITIPOMURO-\":";
        auto at = json.find(app);
        std::string items = "-";
        if (at != std::string::npos) {
            at += app.size();
            items = json.substr(at, json.find("]]", at) + 2 - at);
        }
        EXPECT_EQ(out.count(key), 0u) << key;
        out[key] = items;
    }
    return out;
}

std::string typed(const std::string& type) { return "[[1000,\"" + type + "\"]]"; }
std::string typed(const std::string& type, int flag)
{
    return "[[1000,\"" + type + "\"],[1070," + std::to_string(flag) + "]]";
}

// The faces as MURO and the two plain lines leave them.
std::map<std::string, std::string> drawnTypes()
{
    const std::string ext = typed("Muro esterno 30"), part = typed("Tramezzo 10"), ca = typed("Muro in c.a. 30");
    return {
        {"LINE -30,-30 1030,-30", ext}, {"LINE 1030,-30 1030,830", ext}, {"LINE 1030,830 -30,830", ext},
        {"LINE -30,830 -30,-30", ext},  {"LINE 0,0 495,0", ext},         {"LINE 505,0 1000,0", ext},
        {"LINE 1000,0 1000,800", ext},  {"LINE 1000,800 505,800", ext},  {"LINE 495,800 0,800", ext},
        {"LINE 0,800 0,405", ext},      {"LINE 0,395 0,0", ext},         {"LINE 505,0 505,800", part},
        {"LINE 495,0 495,395", part},   {"LINE 495,405 495,800", part},  {"LINE 0,395 495,395", part},
        {"LINE 0,405 495,405", part},   {"LINE 1100,185 1300,185", ca},  {"LINE 1100,215 1300,215", ca},
        {"LINE 2000,0 2100,0", "-"},    {"LINE 1150,600 1250,600", "-"},
    };
}

void expectNoPreview(const Saved& s)
{
    EXPECT_EQ(cadhost_test::readFile(s.dxf).find("EDFX_MUROESTERNO"), std::string::npos) << s.dxf;
    if (dxfcheck::haveEzdxf()) {
        dxfcheck::Run check = dxfcheck::ezdxfCheck(s.dxf);
        EXPECT_TRUE(check.ok()) << check.err << check.out;
    }
}

TEST(WallTypesThroughTheConsoleHost, TypesAssignedInTheDialogAndExternalSidesPicked)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const Saved s = runAndSave("defmuri_attmuri",
                               // The concrete wall's lower face alone, external.
                               "ATTMURI\n1200,185\n"
                               // A crossing window over the concrete wall (its arcs and the line
                               // of the other storey come along), then one partition face.
                               "DEFMURI\n@select 1078 Tramezzo 8\n@click 4\nC\n1090,-1000\n1990,1000\n\n"
                               "@select 1078 Tramezzo 12\n@click 4\n505,300\n\n@click 2\n"
                               // The outer outline.
                               "ATTMURI\nPerimetro\n-30,400\n");
    ASSERT_EQ(s.run.status, 0) << s.run.out << s.run.err;
    EXPECT_NE(s.run.out.find("Selezionare le linee alle quali associare:Tramezzo 8"), std::string::npos) << s.run.out;
    std::map<std::string, std::string> expected = drawnTypes();
    for (const char* outer :
         {"LINE -30,-30 1030,-30", "LINE 1030,-30 1030,830", "LINE 1030,830 -30,830", "LINE -30,830 -30,-30"})
        expected[outer] = typed("Muro esterno 30", 1);
    expected["LINE 1100,185 1300,185"] = typed("Tramezzo 8", 1);
    expected["LINE 1100,215 1300,215"] = typed("Tramezzo 8");
    expected["LINE 505,0 505,800"] = typed("Tramezzo 12");
    std::map<std::string, std::string> got = wallTypeItems(s.dxf);
    // The concrete wall's arcs keep their type.
    int arcs = 0;
    for (auto it = got.begin(); it != got.end();) {
        if (it->first.rfind("ARC", 0) == 0) {
            EXPECT_EQ(it->second, typed("Muro in c.a. 30")) << it->first;
            ++arcs;
            it = got.erase(it);
        } else
            ++it;
    }
    EXPECT_EQ(arcs, 2);
    EXPECT_EQ(got, expected);
    expectNoPreview(s);
}

TEST(WallTypesThroughTheConsoleHost, EliminaClearsEveryFlagWithoutGivingXdataToPlainLines)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const Saved s = runAndSave("attmuri_elimina", "ATTMURI\nPerimetro\n-30,400\nATTMURI\nElimina\n");
    ASSERT_EQ(s.run.status, 0) << s.run.out << s.run.err;
    std::map<std::string, std::string> expected = drawnTypes();
    for (auto& [key, items] : expected)
        if (items != "-" && key != "LINE 1150,600 1250,600") items = items.substr(0, items.size() - 1) + ",[1070,0]]";
    std::map<std::string, std::string> got = wallTypeItems(s.dxf);
    std::erase_if(got, [](const auto& kv) { return kv.first.rfind("ARC", 0) == 0; });
    EXPECT_EQ(got, expected);
    expectNoPreview(s);
}

// Every way out leaves the drawing as the house alone left it, so the ways are taken one after
// the other in one host run, the drawing saved after the house and after each.
TEST(WallTypesThroughTheConsoleHost, EveryWayOutThatAssignsNothingLeavesTheDrawingAsItWas)
{
    struct Case {
        const char* name;
        const char* commands;
        const char* message;
    } cases[] = {
        {"annulla", "DEFMURI\n@select 1078 Tramezzo 8\n@cancel\n", nullptr},
        {"fine", "DEFMURI\n@select 1078 Tramezzo 8\n@click 2\n", nullptr},
        {"escape in the selection", "DEFMURI\n@click 4\n*cancel*\n@cancel\n", nullptr},
        {"nothing suitable selected", "DEFMURI\n@click 4\n1200,600\n\n@click 2\n", nullptr},
        {"escape at the pick", "ATTMURI\n*cancel*\n", nullptr},
        {"escape at the perimeter pick", "ATTMURI\nPerimetro\n*cancel*\n", nullptr},
        {"a wall line of another storey picked", "ATTMURI\n1200,600\n",
         "Oggetto selezionato non è una linea di muro sulla quota pavimento corrente"},
    };
    auto saved = [](const std::string& name) {
        Saved s;
        s.dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
        return s;
    };
    Saved base = saved("defmuri_base");
    std::string script = houseScript() + cadhost_test::saveAs(base.dxf);
    for (const Case& c : cases)
        script += std::string(c.commands) + cadhost_test::saveAs(saved("defmuri_out_" + std::to_string(&c - cases)).dxf);
    base.run = cadhost_test::runModuleScript("defmuri_ways_out", script, {});
    ASSERT_EQ(base.run.status, 0) << base.run.out << base.run.err;
    const std::string before = cadhost_test::savedDrawingPart(base.dxf);
    testrows::forEachRow(cases, [](const Case& c) { return c.name; }, [&](const Case& c) {
        Saved s = saved("defmuri_out_" + std::to_string(&c - cases));
        s.run = base.run;
        ASSERT_TRUE(std::filesystem::exists(s.dxf)) << s.run.out << s.run.err;
        if (c.message) {
            EXPECT_NE(s.run.out.find(c.message), std::string::npos) << s.run.out;
        }
        EXPECT_EQ(cadhost_test::savedDrawingPart(s.dxf), before);
        expectNoPreview(s);
    });
}

// The entity kinds of the block of each INSERT on the strata layer, in drawing order.
std::vector<std::string> strataBlocks(const std::string& dxf)
{
    dxfcheck::Run r = dxfcheck::ezdxfDump(dxf);
    EXPECT_TRUE(r.ok()) << r.err;
    std::vector<std::string> out;
    const std::regex insert(R"re("type": "INSERT", "handle": "[0-9A-F]+", "owner": "[0-9A-F]+", )re"
                            R"re("layer": "EDFXBLOCCHI_DI_STRAT\$0", "name": "([^"]+)")re");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), insert), end; it != end; ++it) {
        const std::string key = "\"" + (*it)[1].str() + "\": [";
        const auto at = r.out.find(key);
        out.push_back(at == std::string::npos ? "?"
                                              : r.out.substr(at + key.size(), r.out.find(']', at) - at - key.size()));
    }
    return out;
}

TEST(WallTypesThroughTheConsoleHost, DisegnaDrawsTheStrataAsTheCheckDoesAndTooFewFacesShowNoDialog)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    Saved s = runAndSave("defmuri_disegna", "DEFMURI\n@select 1078 Muro esterno 30\n@click 1061\n");
    ASSERT_EQ(s.run.status, 0) << s.run.out << s.run.err;
    expectNoPreview(s);
    Saved check = runAndSave("defmuri_antemuri", "ANTEMURI\n0,100\n");
    ASSERT_EQ(check.run.status, 0) << check.run.out << check.run.err;
    const std::vector<std::string> drawn = strataBlocks(s.dxf);
    EXPECT_EQ(drawn.size(), 7u); // one block per wall of the house
    EXPECT_EQ(drawn, strataBlocks(check.dxf));

    // A drawing with one wall line: the message, and the dialog's lines are left to the host.
    const std::string dxf = cadhost_test::scratchDir() + "/defmuri_one_line.dxf";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "defmuri_one_line", "-LAYER\nM\nEDFX2DMURI$0\n\nLINE\n0,0\n100,0\n\nDEFMURI\n", {"--save", dxf});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Numero linee muri insufficienti"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Assegnazione tipi di muro 2D"), std::string::npos) << r.out;
    EXPECT_EQ(cadhost_test::readFile(dxf).find("EDFX_MUROESTERNO"), std::string::npos);
}

} // namespace
