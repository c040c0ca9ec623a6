// EDFPREF through the console host: the "Quotature" page changed from a script travels with the
// saved drawing (read back by the module and by an independent reader); Annulla and a refused
// value change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::HostRun;

bool shows(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The read-back script prints one value a line, first thing in the output.
std::string readBack(const std::string& out)
{
    std::string lines;
    size_t at = 0;
    for (int n = 0; n < 7 && at < out.size(); ++n) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        // The last value may run into what the sheet prints next.
        if (size_t d = line.find("dialog "); d != std::string::npos) line.resize(d);
        lines += line + "|";
        at = end + 1;
    }
    return lines;
}

const char* kReadBack = "(edfxgetvar \"SALLINTXTQ\")\n(edfxgetvar \"SETORIGIN_APERQU\")\n(edfxgetvar \"SPOSYQUOTE\")\n"
                        "(edfxgetvar \"SQEMINQUOT\")\n(edfxgetvar \"SCIFRE_QUOTE\")\n(edfxgetvar \"QNORMDIN\")\n"
                        "(edfxgetvar \"STILETQUOTE\")\n";

TEST(PreferencesThroughTheHost, QuotaturePageValuesTravelWithTheDrawing)
{
    const std::string dxf = cadhost_test::scratchDir() + "/preferenze.dxf";
    std::filesystem::remove(dxf);
    // Doors "Destra" with windows "Sinistra" make 20; doors "Linea interna", windows "Linea esterna" 1.
    HostRun set = cadhost_test::runModuleScript(
        "pref_set",
        "EDFPREF\n@page 2\n@set 1022 12.75\n@set 1025 3.5\n@set 1015 3\n@click 1030\n@click 1032\n"
        "@click 1469\n@click 1468\n@check 1144 1\n@set 1082 QUOTEPROVA\n@ok\n",
        {"--save", dxf});
    ASSERT_EQ(set.status, 0) << set.out << set.err;

    HostRun get =
        cadhost_test::runModuleScript("pref_get", std::string(kReadBack) + "EDFPREF\n@page 2\n@show\n@cancel\n", {dxf});
    ASSERT_EQ(get.status, 0) << get.out << get.err;
    EXPECT_EQ(readBack(get.out), "20|1|12.75|3.5|3|1|\"QUOTEPROVA\"|") << get.out;
    // The sheet shows the stored values again: doors "Destra", windows "Linea esterna".
    EXPECT_TRUE(shows(get.out, "1030 radio \"Destra\" = 1")) << get.out;
    EXPECT_TRUE(shows(get.out, "1468 radio \"Linea esterna\" = 1")) << get.out;
    EXPECT_TRUE(shows(get.out, "Edifex BIM 2020 - Preferenze")) << get.out;

    if (dxfcheck::haveEzdxf()) {
        dxfcheck::Run dump = dxfcheck::ezdxfDump(dxf);
        ASSERT_TRUE(dump.ok()) << dump.err << dump.out;
        EXPECT_TRUE(shows(dump.out, "QUOTEPROVA")) << dump.out;
        EXPECT_TRUE(shows(dump.out, "12.75")) << dump.out;
    }
}

TEST(PreferencesThroughTheHost, AnnullaAndARefusedValueChangeNothing)
{
    // A negative minimum keeps the sheet open; Annulla then leaves the defaults (11, 10, 70).
    HostRun r = cadhost_test::runModuleScript(
        "pref_cancel",
        "EDFPREF\n@page 2\n@set 1022 99.25\n@click 1034\n@set 1025 -4\n@ok\n@cancel\n" + std::string(kReadBack), {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(shows(r.out, "99.25")) << r.out;
    EXPECT_EQ(readBack(r.out), "11|10|70.0|0.0|0|0|\"EDFXQUOTE\"|") << r.out;
}

} // namespace
