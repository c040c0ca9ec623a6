// The preferences sheet through the console host: its five pages in their order, a value changed
// on each page travelling with the saved drawing (read back by the module and by ezdxf), Annulla
// and refused values changing nothing, the unit change on Apply, and the page EDFPREF reopens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::HostRun;

bool shows(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// One edit made on a page, the item it lands in, its value after OK and its default.
struct PageEdit {
    int page;
    const char* lines;
    const char* item;
    const char* changed;
    const char* initial;
};

const PageEdit kEdits[] = {
    {0, "@check 1313 0", "SETSEZ_GENESPLO", "0", "1"},
    {0, "@check 1316 1", "CALC_INT_SEZ", "1", "0"},
    {0, "@set 1319 75.5", "SETSEZSPORGSPEZZATA", "75.5", "50.0"},
    // Patterns chosen with the hatch picker.
    {0, "@click 1322\n@select 1001 ANSI37\n@ok", "SETSEZMODHSEZ", "\"ANSI37\"", "\"ANSI31\""},
    {1, "@check 1200 1", "SETMODVISTA", "1", "0"},
    {1, "@set 1201 45", "DISCMURO", "45.0", "60.0"},
    {1, "@check 1217 0", "SETOPZPORTEALLEST", "1", "0"},
    {1, "@set 1208 X-", "INS_PREFISSOVAPE", "\"X-\"", "\"A-\""},
    {1, "", "INS_PREFISSOVPOR", "\"P-\"", "\"P-\""},
    // The colour button works only once "Chiusura superiore" is ticked.
    {1, "@check 1211 1\n@click 1212\n3", "M3D_CLOSECOL", "3", "1"},
    {1, "", "CHIUSURA_SUP", "1", "0"},
    {2, "@set 1024 33.5", "SDIST_QUOTE", "33.5", "70.0"},
    {3, "@set 1083 TITOLI", "STILETESTOUA1", "\"TITOLI\"", "\"EDFXTITOLI\""},
    {3, "@click 1031", "LDEMOSUFFIX", "1", "0"},
    {3, "@click 1027", "RAPSCALEPROSP", "2", "1"},
    {3, "@set 1019 2.5", "SET_DIMQPFISSO", "2.5", "10.0"},
    {3, "@click 1543\n@select 1001 AR-SAND\n@ok", "MODHATCHPILASTRI", "\"AR-SAND\"", "\"AR-CONC\""},
    {3, "@set 106 STRUTTURA", "SETSCA_LAYERSTRU", "\"STRUTTURA\"", "\"3DSCALE\""},
    {4, "@set 1013 12.5", "AREAMENOINF", "12.5", "0.0"},
    {4, "@set 1015 3", "CIFRE_COMPUTO", "3", "2"},
    {4, "@select 1083 TMS_TAB2", "NOMEFILEUA", "\"TMS_TAB2\"", "\"TMS_TAB1\""},
    {4, "@check 1149 1\n@set 1020 CONTORNI", "LAYERPOLI", "\"CONTORNI\"", "\"2DCONTORNI\""},
    {4, "", "GENPOLICONT", "1", "0"},
    {4, "@set 1021 6", "SET_COMP_SP_SI", "6.0", "0.0"},
};

// The sheet driven page by page with every edit of the table.
std::string editScript()
{
    std::string s = "EDFPREF\n";
    int page = -1;
    for (const PageEdit& e : kEdits) {
        if (e.page != page) s += "@page " + std::to_string(page = e.page) + "\n";
        if (*e.lines) s += std::string(e.lines) + "\n";
    }
    return s;
}

std::string readBackScript()
{
    std::string s;
    for (const PageEdit& e : kEdits) s += "(edfxgetvar \"" + std::string(e.item) + "\")\n";
    return s;
}

std::vector<std::string> lines(const std::string& out)
{
    std::vector<std::string> all;
    size_t at = 0;
    for (size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        all.push_back(out.substr(at, end - at));
    if (at < out.size()) all.push_back(out.substr(at));
    return all;
}

// The last lines of the output, one value each, against the table's column.
void expectValues(const std::string& out, bool changed)
{
    const std::vector<std::string> all = lines(out);
    const size_t n = std::size(kEdits);
    ASSERT_GE(all.size(), n) << out;
    for (size_t k = 0; k < n; ++k)
        EXPECT_EQ(all[all.size() - n + k], changed ? kEdits[k].changed : kEdits[k].initial) << kEdits[k].item << "\n"
                                                                                            << out;
}

TEST(PreferencesSheetThroughTheHost, PagesComeInTheirOrder)
{
    HostRun r = cadhost_test::runModuleScript(
        "pref_order", "EDFPREF\n@show\n@page 1\n@show\n@page 2\n@show\n@page 3\n@show\n@page 4\n@show\n@cancel\n", {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    size_t at = 0;
    for (const char* title :
         {"Piani e sezioni", "Aperture e Muri 2D/3D", "Quotature", "Parametrico/Layer scale", "Computo"}) {
        at = r.out.find("page \"" + std::string(title) + "\"", at);
        EXPECT_NE(at, std::string::npos) << title << "\n" << r.out;
    }
}

TEST(PreferencesSheetThroughTheHost, TheHelpButtonRunsTheModulesHelp)
{
    // The shipped help file is found, but no viewer can be started here: the help says so, the
    // sheet stays open and the command goes on. With --quiet too: a message printed while a
    // dialog waits for its lines is not a prompt.
    const std::string script = cadhost_test::scratchDir() + "/pref_help.scr";
    cadhost_test::writeFile(script, "EDFPREF\n@click 57670\n@show\n@cancel\n");
    const std::map<std::string, std::string> noViewer = {{"PATH", cadhost_test::scratchDir() + "/senza-programmi"}};
    for (bool quiet : {false, true}) {
        std::vector<std::string> args{"--module", EDFX_MODULE, "--script", script};
        if (quiet) args.push_back("--quiet");
        HostRun r = cadhost_test::runCadhost(args, "", noViewer);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const size_t help = r.out.find("Edifex.chm ERROR:2");
        ASSERT_NE(help, std::string::npos) << "quiet " << quiet << "\n" << r.out;
        EXPECT_NE(r.out.find("page \"Piani e sezioni\"", help), std::string::npos) << r.out;
    }
}

TEST(PreferencesSheetThroughTheHost, EveryPageWritesItsItemsOnOk)
{
    const std::string dxf = cadhost_test::scratchDir() + "/preferenze_pagine.dxf";
    std::filesystem::remove(dxf);
    // After OK on "Computo" EDFPREF reopens there; PREFPIANI always on the storeys.
    HostRun set = cadhost_test::runModuleScript(
        "pref_pages_set", editScript() + "@ok\nEDFPREF\n@show\n@cancel\nPREFPIANI\n@show\n@cancel\n", {"--save", dxf});
    ASSERT_EQ(set.status, 0) << set.out << set.err;
    const size_t again = set.out.find("page \"Computo\"");
    ASSERT_NE(again, std::string::npos) << set.out;
    EXPECT_NE(set.out.find("page \"Piani e sezioni\"", again), std::string::npos) << set.out;

    HostRun get = cadhost_test::runModuleScript("pref_pages_get", readBackScript(), {dxf});
    ASSERT_EQ(get.status, 0) << get.out << get.err;
    expectValues(get.out, true);

    if (dxfcheck::haveEzdxf()) {
        dxfcheck::Run dump = dxfcheck::ezdxfDump(dxf);
        ASSERT_TRUE(dump.ok()) << dump.err << dump.out;
        for (const char* tag : {"[1000, \"TITOLI\"]", "[1000, \"X-\"]", "[1000, \"ANSI37\"]", "[1000, \"TMS_TAB2\"]",
                                "[1040, 75.5]", "[1040, 33.5]"})
            EXPECT_TRUE(shows(dump.out, tag)) << tag;
    }
}

TEST(PreferencesSheetThroughTheHost, AnnullaWritesNothing)
{
    HostRun r = cadhost_test::runModuleScript("pref_pages_cancel", editScript() + "@cancel\n" + readBackScript(), {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    expectValues(r.out, false);
}

// A refused box keeps the sheet open on its page with the focus on the box; nothing is written.
// The decimals are 16-bit items: a number beyond what they hold is refused with the range told,
// where it used to be cut to 32767 without a word.
TEST(PreferencesSheetThroughTheHost, ARefusedValueKeepsTheSheetOnItsPage)
{
    struct Refusal {
        int page;
        const char* set;
        const char* title;
        const char* shown;
        const char* item;
        const char* stored;
        const char* message = "";
    };
    const char* const kDecimals = "Valore non valido: ammessi i valori da 1 a 32767";
    const Refusal cases[] = {
        {4, "@set 1021 0", "Computo", "1021 edit \"0\" focus", "SET_COMP_SP_SI", "0.0"},
        {3, "@set 1019 0", "Parametrico/Layer scale", "1019 edit \"0\" focus", "SET_DIMQPFISSO", "10.0"},
        {3, "@set 1016 0", "Parametrico/Layer scale", "1016 edit \"0\" focus", "SFTMTCM", "1.0"},
        {2, "@set 1027 -3", "Quotature", "1027 edit \"-3\" focus", "SQSOGLIA_TEDIT", "30.0"},
        {2, "@set 1015 40000", "Quotature", "1015 edit \"40000\" focus", "SCIFRE_QUOTE", "0", kDecimals},
        {4, "@set 1015 99999999999", "Computo", "1015 edit \"99999999999\" focus", "CIFRE_COMPUTO", "2", kDecimals},
        {4, "@set 1015 32768", "Computo", "1015 edit \"32768\" focus", "CIFRE_COMPUTO", "2", kDecimals},
    };
    for (const Refusal& c : cases) {
        // The refusal is met leaving for page 0, then on OK; Annulla closes the sheet.
        HostRun r =
            cadhost_test::runModuleScript("pref_refused",
                                          "EDFPREF\n@page " + std::to_string(c.page) + "\n" + c.set +
                                              "\n@page 0\n@ok\n@show\n@cancel\n" + "(edfxgetvar \"" + c.item + "\")\n",
                                          {});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const size_t shown = r.out.rfind("dialog \"Edifex BIM 2020 - Preferenze\"");
        ASSERT_NE(shown, std::string::npos) << r.out;
        const std::string last = r.out.substr(shown);
        EXPECT_TRUE(shows(last, "page \"" + std::string(c.title) + "\"")) << c.set << "\n" << last;
        EXPECT_TRUE(shows(last, c.shown)) << c.set << "\n" << last;
        EXPECT_TRUE(shows(last, std::string("\n") + c.stored + "\n")) << c.set << "\n" << last;
        if (*c.message) EXPECT_TRUE(shows(r.out, c.message)) << c.set << "\n" << r.out;
    }
    // The largest the decimals hold is taken.
    HostRun r = cadhost_test::runModuleScript("pref_16bit",
                                              "EDFPREF\n@page 2\n@set 1015 32767\n@ok\n"
                                              "(edfxgetvar \"SCIFRE_QUOTE\")\n",
                                              {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(shows(r.out, "Valore non valido")) << r.out;
    EXPECT_EQ(lines(r.out).back(), "32767") << r.out;
}

// The pillar pattern's picker lists the patterns the .pat files define, not the files: with
// the host's gcadiso.pat in the support folder beside a file of two patterns of the user's,
// no "gcadiso" nor "miei", each ISO pattern once, and the user's patterns by their names.
TEST(PreferencesSheetThroughTheHost, ThePatternPickerListsPatternsNotFiles)
{
    const std::filesystem::path folder = std::filesystem::path(cadhost_test::scratchDir()) / "pref_modelli";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy(std::filesystem::path(EDFX_SOURCE_DIR) / "support", folder,
                          std::filesystem::copy_options::recursive);
    cadhost_test::writeFile((folder / "miei.pat").string(),
                            "*MATTONI, mattoni a vista\r\n0, 0,0, 0,10\r\n*PIASTRELLE\r\n90, 0,0, 0,20\r\n");
    HostRun r =
        cadhost_test::runModuleScript("pref_modelli",
                                      "EDFPREF\n@page 3\n@click 1543\n@show\n@select 1001 PIASTRELLE\n@ok\n@ok\n"
                                      "(edfxgetvar \"MODHATCHPILASTRI\")\n",
                                      {"--support", folder.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const size_t at = r.out.find("1001 listbox [");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string list = r.out.substr(at, r.out.find('\n', at) - at);
    for (const char* name : {"\"gcadiso\"", "\"miei\""}) EXPECT_FALSE(shows(list, name)) << list;
    for (const char* name : {"\"MATTONI\"", "\"PIASTRELLE\"", "\"ANSI31\"", "\"AR-CONC\""}) {
        const size_t first = list.find(name);
        EXPECT_NE(first, std::string::npos) << name << " " << list;
        EXPECT_EQ(list.find(name, first + 1), std::string::npos) << name << " twice: " << list;
    }
    const std::vector<std::string> all = lines(r.out);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), "\"PIASTRELLE\"") << r.out;
}

TEST(PreferencesSheetThroughTheHost, SpSiBelowOneIsShownAsEightAndReplacedOnlyWithNotice)
{
    HostRun r = cadhost_test::runModuleScript(
        "pref_spsi",
        "(edfxsetvar \"SET_COMP_SP_SI\" 0.5)\nEDFPREF\n@page 4\n@show\n@cancel\n"
        "(edfxgetvar \"SET_COMP_SP_SI\")\nEDFPREF\n@page 4\n@ok\n(edfxgetvar \"SET_COMP_SP_SI\")\n",
        {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(shows(r.out, "1021 edit \"8\"")) << r.out;
    EXPECT_TRUE(shows(r.out, "Massimo rapporto SP/SI: registrato 8 al posto di 0.5 (minore di 1).")) << r.out;
    // Annulla keeps 0.5; OK writes the 8 shown, and says so.
    const size_t kept = r.out.find("\n0.5\n");
    ASSERT_NE(kept, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n8.0\n", kept), std::string::npos) << r.out;
}

TEST(PreferencesSheetThroughTheHost, LabelTypesComeFromTheTabFolder)
{
    // Each .ua file gives its name up to the first '.'; a stored type without a file becomes the
    // first of the list on OK.
    HostRun r = cadhost_test::runModuleScript(
        "pref_labels",
        "(edfxsetvar \"NOMEFILEUA\" \"ASSENTE\")\nEDFPREF\n@page 4\n@show\n@ok\n(edfxgetvar \"NOMEFILEUA\")\n", {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(shows(r.out, "1083 combo \"TMS_TAB1\" [*\"TMS_TAB1\", \"TMS_TAB2\", \"Vano\"]")) << r.out;
    EXPECT_TRUE(shows(r.out, "\n\"TMS_TAB1\"\n")) << r.out;
}

TEST(PreferencesSheetThroughTheHost, UnitChangeOnApplyRescalesTheOtherPages)
{
    const std::string dxf = cadhost_test::scratchDir() + "/preferenze_unita.dxf";
    std::filesystem::remove(dxf);
    HostRun r = cadhost_test::runModuleScript("pref_unit",
                                              "EDFPREF\n@page 1\n@page 2\n@page 4\n@set 1013 50\n@page 3\n@set 1016 "
                                              "0.01\n@apply\n@show\n@page 2\n@show\n@page 4\n@show\n"
                                              "@page 0\n@show\n@page 1\n@show\n@ok\n",
                                              {"--save", dxf});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The unit box keeps 0.01; the lengths of "Quotature" and "Computo" are in metres now.
    EXPECT_TRUE(shows(r.out, "1016 edit \"0.01\"")) << r.out;
    EXPECT_TRUE(shows(r.out, "1019 edit \"0.1\"")) << r.out; // SET_DIMQPFISSO 10 cm
    EXPECT_TRUE(shows(r.out, "1024 edit \"0.7\"")) << r.out; // SDIST_QUOTE 70 cm
    EXPECT_TRUE(shows(r.out, "1019 edit \"1.4\"")) << r.out; // SETCOM_ZSCALE 140 cm
    EXPECT_TRUE(shows(r.out, "1013 edit \"0.5\"")) << r.out; // AREAMENOINF typed as 50 cm before
    // The pages applied before the change show their lengths converted too, so that OK keeps them.
    EXPECT_TRUE(shows(r.out, "*0 | 2.75 | OFF | 0 *")) << r.out; // the storey height 275 cm
    EXPECT_TRUE(shows(r.out, "1319 edit \"0.5\"")) << r.out;     // SETSEZSPORGSPEZZATA 50 cm
    EXPECT_TRUE(shows(r.out, "1201 edit \"0.6\"")) << r.out;     // DISCMURO 60 cm

    HostRun get = cadhost_test::runModuleScript(
        "pref_unit_get",
        "(edfxgetvar \"SFTMTCM\")\n(edfxgetvar \"SDIST_QUOTE\")\n(edfxgetvar \"DISCMURO\")\n"
        "(edfxgetvar \"SETCOM_ZSCALE\")\n(edfxgetvar \"SET_DIMQPFISSO\")\n(edfxgetvar \"AREAMENOINF\")\n",
        {dxf});
    ASSERT_EQ(get.status, 0) << get.out << get.err;
    // The pages applied after the change (and the one before it) keep the converted values.
    EXPECT_EQ(lines(get.out), (std::vector<std::string>{"0.01", "0.7", "0.6", "1.4", "0.1", "0.5"})) << get.out;
}

TEST(PreferencesSheetThroughTheHost, AUnitChangeThatCannotBeMadeKeepsTheSheetOpen)
{
    // 0.0005 is below the tolerance of the current unit: nothing is converted.
    HostRun r = cadhost_test::runModuleScript("pref_unit_refused",
                                              "EDFPREF\n@page 3\n@set 1016 0.0005\n@apply\n@show\n@cancel\n(edfxgetvar "
                                              "\"SFTMTCM\")\n(edfxgetvar \"SDIST_QUOTE\")\n",
                                              {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(shows(r.out, "Unità di misura non cambiata: nessun valore convertito.")) << r.out;
    const std::string last = r.out.substr(r.out.rfind("dialog \"Edifex BIM 2020 - Preferenze\""));
    EXPECT_TRUE(shows(last, "page \"Parametrico/Layer scale\"")) << last;
    EXPECT_TRUE(shows(last, "\n1.0\n70.0\n")) << last;
}

} // namespace
