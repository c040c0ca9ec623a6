// A drawing of the program's version 5, made here from what such drawings hold, opened through
// the console host: converted once at load (settings, storeys, print scales, layer groups,
// quantity descriptions, storey layer names, roof xdata), the legacy INSERTs gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/OdDbDatabase.h"
#include "dxf/OdDxf.h"
#include "projectdata/settings_objects.h"
#include "projectdata/version5.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/projectdata/pd_test_drawings.h"
#include "tests/projectdata/storey_fixture.h"
#include "tests/tools/dxf_check.h"

namespace {

using pdtest::Groups;

// Types of the 112 positional items: R real, T text, I text read as integer, S 16-bit
// integer, P point, - not used.
const char* const kItemTypes =
    "RR-IITIIRRRRSRIT-RRRIITT-IIRRRRR-T--T----RRTS-RIRIISTTSRRSRT-RRRTTRRR-R-RRRRR-RIRRRIIRRRIPR--RRRPTTSTTRRRRRRRTSS";

// What differs between the legacy INSERTs of the test drawing; addFixedPart fills in the other
// positional items by itself, and the sections follow them.
struct Record {
    double level, height, discmuro;
    const char* quoteTipo; // item 44
    std::vector<std::pair<int, std::string>> sections; // 1000 texts, or 1040 reals written as "#value"
};

// Fixed items: reals n + 0.5 unless set; texts "T<n>"; integers as texts "<n>"; item 10 (the
// unit factor) 1.
void addFixedPart(Groups& g, const Record& r)
{
    for (int n = 1; n <= 112; ++n) {
        // Items are numbered from 1 and the type string from 0. The items given by number below
        // are tested before the letter, so they take the record's values.
        const char t = kItemTypes[n - 1];
        if (n == 1) g.real(1040, r.level);
        else if (n == 2) g.real(1040, r.height);
        else if (n == 10) g.real(1040, 1.0);
        else if (n == 75) g.real(1040, r.discmuro);
        else if (n == 44) g.text(1000, r.quoteTipo);
        else if (t == 'R' || t == '-') g.real(1040, n + 0.5);
        else if (t == 'T') g.text(1000, "T" + std::to_string(n));
        else if (t == 'I') g.text(1000, std::to_string(n) + "x");
        else if (t == 'S') g.shortValue(1070, n);
        else if (t == 'P') g.point(1010, n, n + 1, n + 2);
    }
}

// Adds one INSERT of SETUP5 at the origin, with all its data as xdata: application name, the 112
// positional items, then the sections in their given order.
void makeLegacyInsert(const Record& r)
{
    Groups g;
    g.text(0, "INSERT").text(2, "SETUP5").text(8, "0").point(10, 0, 0, 0);
    g.xdata().text(1001, kAppVersion5Setup);
    addFixedPart(g, r);
    for (const auto& [kind, text] : r.sections) {
        if (kind == 1040)
            g.real(1040, std::stod(text));
        else
            g.text(1000, text);
    }
    g.make();
}

class Version5Drawing : public StoreyDrawing {
protected:
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        dir = cadhost_test::scratchDir() + "/version5";
        std::filesystem::create_directories(dir);
    }
    std::string dir;
};

// The drawing the project keeps for these tests: two legacy records, old storey layers, a roof.
void buildVersion5Drawing()
{
    // Two names have an underscore for the decimal point and must change. The others must stay: a
    // whole level, a name without $, and a name without the EDFX prefix.
    pdtest::makeLayers("EDFX2DMURI$0,EDFX2DMURI$300_5,EDFX2DMURI$-50_25,EDFX2DMURI_OLD,2DMURI$300_5");
    // The application names and the block come before the entities that refer to them.
    pdtest::registerApp(kAppVersion5Setup);
    pdtest::registerApp("EDFX5$_$VFALDA-");
    pdtest::makeEmptyBlock("SETUP5");
    // This record is for level 0. Its seven reals after the scale 100 heading make a full print
    // scale section.
    Record first{0.0, 280.0, 40.0, "1", {}};
    first.sections = {{1000, "___FFSS_INIT100"}};
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0}) first.sections.push_back({1040, std::to_string(v)});
    // Storey lines hold level and height. The description list 0 has an empty text between its two
    // names, which is dropped: only Intonaco and Tinteggiatura are read back.
    first.sections.insert(first.sections.end(), {{1000, "___INIT_APIANI"},
                                                 {1000, "0 280"},
                                                 {1000, "300 300"},
                                                 {1000, "600 310"},
                                                 {1000, "___INIT_GRGEN"},
                                                 {1000, "MURI*"},
                                                 {1000, "END___INIT_GRGEN"},
                                                 {1000, "___COMP_INITART0"},
                                                 {1000, "Intonaco"},
                                                 {1000, ""},
                                                 {1000, "Tinteggiatura"},
                                                 {1000, "END___COMP_INITART"}});
    makeLegacyInsert(first);
    // The later record wins where both speak of the same thing: floor level 300, DISCMURO 55 and
    // type "2" replace 0, 40 and "1", and its height 290 replaces the 300 that the first record's
    // list gives for storey 300.
    Record second{300.0, 290.0, 55.0, "2", {{1000, "___FFSS_INIT50"}}};
    // Six reals, one fewer than in the first record, so this section must not produce a print
    // scale row. The value 9 appears nowhere else in the scales, which makes a wrongly made row
    // easy to spot.
    for (double v : {9.0, 9.0, 9.0, 9.0, 9.0, 9.0}) second.sections.push_back({1040, std::to_string(v)});
    second.sections.insert(second.sections.end(), {{1000, "___INIT_GRNOGEN"},
                                                   {1000, "TMP*"},
                                                   {1000, "END___INIT_GRNOGEN"},
                                                   {1000, "___COMP_INITART2"},
                                                   {1000, "Massetto"},
                                                   {1000, "END___COMP_INITART"}});
    makeLegacyInsert(second);
    Groups roof;
    roof.text(0, "LINE").text(8, "TETTI").point(10, 0, 0, 0).point(11, 100, 0, 0);
    roof.xdata().text(1001, "EDFX5$_$VFALDA-").text(1000, "3DFalda1").real(1040, 30.0);
    roof.make();
}

// Run by Python with the drawing's path: prints an L line for each layer and an E line for each
// model space entity, with its xdata as the application name, a colon and the values. Tags 1001
// are left out of the values, since the name is already printed.
const char* const kReadBack =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "for l in doc.layers: print('L', l.dxf.name)\n"
    "for e in doc.modelspace():\n"
    "    xd = []\n"
    "    if e.xdata:\n"
    "        for app, tags in e.xdata.data.items():\n"
    "            xd.append(app + ':' + ','.join(str(t.value) for t in tags if t.code != 1001))\n"
    "    print('E', e.dxftype(), e.dxf.layer, ' '.join(xd))\n";

TEST_F(Version5Drawing, OpensConvertedThroughTheConsoleHost)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    buildVersion5Drawing();
    const std::string legacy = dir + "/versione5.dxf", converted = dir + "/convertito.dxf";
    ASSERT_EQ(odDxfWriteFile(db.get(), legacy), eOk);

    // The conversion happens as the host loads the drawing with the module; REGEN just gives the
    // host a command to run before saving.
    cadhost_test::HostRun run =
        cadhost_test::runCadhost({"--module", EDFX_MODULE, legacy, "-c", "REGEN\n", "--save", converted});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Conversione del disegno da Edifex versione 5"), std::string::npos) << run.out;

    dxfcheck::Run audit = dxfcheck::ezdxfAudit({converted});
    EXPECT_TRUE(audit.ok()) << audit.out << audit.err;
    dxfcheck::Run read = dxfcheck::python({"-c", kReadBack, converted});
    ASSERT_TRUE(read.ok()) << read.err;
    const std::string& o = read.out;
    // The added line end and the leading letter fix both ends of the name. Without them
    // 2DMURI$300_5 would be found inside EDFX2DMURI$300_5, and EDFX2DMURI$300 inside
    // EDFX2DMURI$300.5.
    auto has = [&](const std::string& line) { return o.find(line + "\n") != std::string::npos; };
    EXPECT_TRUE(has("L EDFX2DMURI$300.5")) << o;
    EXPECT_TRUE(has("L EDFX2DMURI$-50.25")) << o;
    EXPECT_TRUE(has("L EDFX2DMURI_OLD")) << o;
    EXPECT_TRUE(has("L 2DMURI$300_5")) << o;
    EXPECT_FALSE(has("L EDFX2DMURI$300_5")) << o;
    EXPECT_EQ(o.find(kAppVersion5Setup), std::string::npos) << "legacy INSERTs left\n" << o;
    // The text was written as 3DFalda1: the conversion takes off the 3D and keeps the real after
    // it.
    EXPECT_TRUE(has("E LINE TETTI EDFX5$_$VFALDA-:Falda1,30.0")) << o;
    // Every record's descriptions, lists 3 down to 0, each from its last text to its first.
    EXPECT_TRUE(has("E INSERT 0 EDFX6$_$COMPUTODESC-:3,2,Massetto,1,0,Tinteggiatura,Intonaco")) << o;

    // The settings objects as the module reads them.
    OdDbDatabasePtr back;
    ASSERT_EQ(odDxfReadFile(converted, back), eOk);
    // The settings are opened through the current document and the working database, so both have
    // to point to the converted drawing while they are read.
    gcDocManager->curDocument()->setDatabase(back.get());
    gchSetWorkingDatabase(back.get());
    EDFX_SETUP* setup = openSetupObject(true);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->item(0)->real(), 300.0);                 // the later record's floor level
    EXPECT_EQ(setup->item(4)->real(), 55.0);                  // DISCMURO, item 75
    EXPECT_EQ(setup->item(73)->typeCode(), kSetupShort);      // CQUOTETIPO from the text of item 44
    EXPECT_EQ(setup->item(73)->shortValue(), 2);
    EXPECT_EQ(setup->item(6)->shortValue(), 4);               // "4x" read as integer
    EXPECT_EQ(setup->item(10)->text(), "T6");
    EXPECT_EQ(setup->item(110)->text(), "100");               // a 16-bit integer kept as its text
    // Items 69 and 70 of the new settings both come from legacy item 47, written as 47 + 0.5.
    EXPECT_EQ(setup->item(69)->real(), 47.5);
    EXPECT_EQ(setup->item(70)->real(), 47.5);
    // Comes from legacy item 90, whose point was written as n, n + 1, n + 2.
    EXPECT_EQ(setup->item(96)->point(), (SetupPoint{90, 91, 92}));
    EXPECT_EQ(setup->item(3)->shortValue(), 112);
    setup->close();

    EDFX_PIANI* piani = openPianiObject(true);
    ASSERT_NE(piani, nullptr);
    std::vector<std::pair<double, double>> storeys;
    for (const AA_PIANO& s : piani->storeys()) storeys.emplace_back(s.level, s.height);
    piani->close();
    // The list of the first record gives the three storeys, and the second record corrects the
    // height of the middle one from 300 to 290.
    EXPECT_EQ(storeys, (std::vector<std::pair<double, double>>{{0, 280}, {300, 290}, {600, 310}}));

    EDFX_FSCALA* scales = openFscalaObject(true);
    ASSERT_NE(scales, nullptr);
    int rows100 = 0;
    for (const AA_FSCALA& row : scales->table()) {
        if (row.scale == 100) {
            ++rows100;
            // The section's reals 1 to 7 change places: the seventh comes first, the first second,
            // and 2, 3, 4 follow after two values of 49.5. Those two are not in the section: they
            // equal positional item 49, written as 49 + 0.5.
            EXPECT_EQ(row.factors, (std::array<double, 10>{7, 1, 49.5, 49.5, 2, 3, 4, 10, 6, 1}));
        }
        if (row.scale == 50) {
            for (double f : row.factors) EXPECT_NE(f, 9.0) << "a section of six reals made a row";
        }
    }
    // Exactly one row for scale 100: the converted section must not stand beside another row of
    // the same scale.
    EXPECT_EQ(rows100, 1);
    scales->close();

    EDFX_GENGRUPPO* groups = openGenGruppoObject();
    ASSERT_NE(groups, nullptr);
    // The lists are checked for membership alone, so other entries in them do not disturb the
    // test.
    EXPECT_NE(std::find(groups->generate().begin(), groups->generate().end(), "MURI*"), groups->generate().end());
    EXPECT_NE(std::find(groups->exclude().begin(), groups->exclude().end(), "TMP*"), groups->exclude().end());
    groups->close();
    // The fixture's own drawing is put back before back goes out of scope and before TearDown
    // runs.
    gchSetWorkingDatabase(db.get());
    gcDocManager->curDocument()->setDatabase(db.get());

    // Opened again: nothing left to convert.
    cadhost_test::HostRun again =
        cadhost_test::runCadhost({"--module", EDFX_MODULE, converted, "-c", "REGEN\n"});
    EXPECT_EQ(again.out.find("Conversione del disegno"), std::string::npos) << again.out;
}

TEST(Version5LayerNames, LevelsGetTheirDecimalPoint)
{
    // A null second value means that the function must return false and leave the name alone. The
    // prefix counts in lower case too, and just the first underscore after $ becomes a point:
    // $0_5_1 gives $0.5_1.
    const std::pair<const char*, const char*> cases[] = {
        {"EDFX2DMURI$300_5", "EDFX2DMURI$300.5"}, {"EDFX2DMURI$-50_25", "EDFX2DMURI$-50.25"},
        {"edfx2DLFUN$0_5_1", "edfx2DLFUN$0.5_1"}, {"EDFX2DMURI_OLD", nullptr},
        {"2DMURI$300_5", nullptr},                 {"EDFX$300_5", "EDFX$300.5"},
        {"EDFX2DMURI$300", nullptr},
    };
    for (const auto& [from, to] : cases) {
        std::string name = from;
        EXPECT_EQ(convertVersion5LayerName(name), to != nullptr) << from;
        EXPECT_EQ(name, to ? to : from);
    }
}

} // namespace
