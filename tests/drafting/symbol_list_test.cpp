// The symbol list (STF) lines that give a symbol its attribute texts.
#include <gtest/gtest.h>

#include <string>

#include "drafting/symbols.h"

namespace {

TEST(SymbolList, TheFirstMatchingLineGivesTheTexts)
{
    const std::string list = "ip2 Due ante|porta|1\r\nIP1 Porta interna|porta|2\r\nIP1 Altra|x|9\r\nFIN Finestra\r\n";
    struct Row {
        const char* symbol;
        bool found;
        const char *a1, *a2, *a3;
    };
    const Row rows[] = {
        {"ip1", true, "Porta interna", "porta", "2"},
        {"IP2", true, "Due ante", "porta", "1"},
        {"FIN", true, "Finestra", "-", "1"}, // a line with one text keeps the other defaults
        {"XX", false, "XX", "-", "1"},
    };
    for (const Row& r : rows) {
        SymbolInsertState s;
        s.attribute1 = r.symbol;
        s.attribute2 = "-";
        s.attribute3 = "1";
        EXPECT_EQ(findSymbolListEntry(list, r.symbol, s), r.found) << r.symbol;
        EXPECT_EQ(s.attribute1, r.a1);
        EXPECT_EQ(s.attribute2, r.a2);
        EXPECT_EQ(s.attribute3, r.a3);
    }
}

} // namespace
