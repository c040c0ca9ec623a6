// EDFINS, EDFINB and EDFRIQ as a user types them in the console host, the saved drawing read
// back by ezdxf (audit clean): the library symbol IP1 with the texts of the symbol list
// support/BART.STF, at the print scale and marked with it, on the storey layer and level asked
// for; a block with or without its texts; the title block with the print scale and the
// drawing's name, placed where the user says, or gone when the placing is cancelled.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/drafting/drafting_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/table_rows.h"

namespace {

// One line an INSERT: "name layer x y z xscale rotation TAG=text ... [SCALE s]".
std::vector<std::string> insertsOf(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({"-c", R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
if a.errors or a.fixes:
    print("AUDIT", len(a.errors), len(a.fixes))
for e in d.modelspace().query("INSERT"):
    s = "%s %s %g %g %g %g %g" % (e.dxf.name, e.dxf.layer, *e.dxf.insert, e.dxf.xscale, e.dxf.rotation)
    s += "".join(" %s=%s" % (x.dxf.tag, x.dxf.text.strip()) for x in e.attribs)
    if e.has_xdata("EDFX5$_$SIMBOLI-"):
        s += " SCALE %g" % e.get_xdata("EDFX5$_$SIMBOLI-")[0].value
    print(s)
)", dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    std::vector<std::string> v;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
}

std::string run(const std::string& name, const std::string& script, std::string* out = nullptr)
{
    return drafting_test::runScript(name, script, out);
}

TEST(Symbols, SymbolsAndBlocksAreInsertedWithTheirTexts)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    std::string out;
    // Enter at both prompts: IP1 on layer 0; then on the storey layer of 2DMURI at level 300;
    // then as a block at the drawing unit, with its texts and without.
    const std::vector<std::string> got = insertsOf(run(
        "edfins",
        "EDFINS\n\n\n100,100\n30\nEDFXSETVAR\nSQPAV\n300\nEDFINS\nIP1\n=2DMURI\n200,100\n0\n"
        "EDFINB\nIP1\nSi\n0\n300,100\n0\nEDFINB\n\n\n\n400,100\n0\n",
        &out));
    const std::vector<std::string> want = {
        "IP1 0 100 100 0 40 30 DESCRIZIONE=Porta interna TIPO=porta QUANTITA=2 SCALE 40",
        "IP1 EDFX2DMURI$300 200 100 300 40 0 DESCRIZIONE=Porta interna TIPO=porta QUANTITA=2 SCALE 40",
        "IP1 0 300 100 300 1 0 DESCRIZIONE=Porta interna TIPO=porta QUANTITA=2", // typed in plan: at ELEVATION
        "IP1 0 400 100 300 1 0 DESCRIZIONE=IP1 TIPO=- QUANTITA=1",
    };
    EXPECT_EQ(got, want) << out;
}

TEST(Symbols, MissingDrawingsAndRefusedNamesInsertNothing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    struct Row {
        const char* name;
        std::string script;
        const char* message;
    };
    const Row rows[] = {
        {"edfins_missing", "EDFINS\nNESSUNO\n", "NESSUNO.dwg: Non trovo il File"},
        {"edfins_bad_layer", "EDFINS\n\nA<B\n", "Il nome del layer non è valido per AutoCAD"},
        {"edfins_escape_point", "EDFINS\n\n\n*cancel*\n", ""},
        {"edfinb_escape_question", "EDFINB\n\n*cancel*\n", ""},
        {"edfriq_not_a_number", "EDFRIQ\ncento\n*cancel*\n", ""},
        {"edfriq_cancel_place", "EDFRIQ\n100\n*cancel*\n", ""}, // the title block is erased again
    };
    testrows::forEachRow(rows, [](const Row& r) { return r.name; }, [&](const Row& r) {
        std::string out;
        EXPECT_TRUE(insertsOf(run(r.name, r.script, &out)).empty());
        if (*r.message) {
            EXPECT_NE(out.find(r.message), std::string::npos) << out;
        }
    });
}

TEST(TitleBlock, TheTitleBlockCarriesTheScaleAndTheDrawingAndGoesWhereItIsPlaced)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    std::string out;
    const std::vector<std::string> got = insertsOf(run("edfriq", "EDFRIQ\n0\n200\n500,400\n", &out));
    ASSERT_EQ(got.size(), 1u) << out;
    EXPECT_EQ(got[0], "edfxriq 0 500 400 0 2 0 SCALA=1:200 FILE=Drawing1.dwg NR=1") << out;
}

} // namespace
