// OPZAPER on the example house: its walls drawn with MURO, a library door and a window inserted
// through the insertion driver as a user answers it, then the doors' page applied to both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/entutil.h"
#include "host/commands.h"
#include "parobj/parobj_generate.h"
#include "projectdata/opening_options.h"
#include "projectdata/settings_objects.h"
#include "tests/parobj/parobj_fixture.h"
#include "tests/projectdata/opening_options_fixture.h"
#include "walls/faces/wall_drawing.h"

void cmdOPZAPER();

namespace {

const std::filesystem::path kSource = std::filesystem::path(EDFX_SOURCE_DIR);

int runMuro()
{
    cmdMURO();
    return RTNORM;
}
int runInsertion()
{
    std::string name;
    if (gcedGetString(0, "\nNome dell'oggetto:", name) != RTNORM || name.empty()) return RTNORM;
    insertParObjByName(name);
    return RTNORM;
}

class OpeningOptionsHouse : public ParObjTest {
protected:
    void SetUp() override
    {
        ParObjTest::SetUp();
        gchSetSupportPath((kSource / "support").string());
        setSetupShort(261, 0);
        EDFX_LIBOBJOPT* lib = openLibObjOptObject(false);
        ASSERT_TRUE(lib);
        // A copy: the insertion may write a changed parameter back into the definition.
        const std::filesystem::path copy = dir / "LIBRERIA" / "APERTURE";
        std::filesystem::create_directories(copy);
        std::filesystem::copy(kSource / "support" / "LIBRERIA" / "APERTURE", copy,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        lib->listForWrite() = {copy.string()};
        lib->close();
        gch::registerHostCommand("MURO", &runMuro);
        gch::registerHostCommand("INSOGGETTO", &runInsertion);
    }
    void TearDown() override
    {
        gch::unregisterHostCommand("MURO");
        gch::unregisterHostCommand("INSOGGETTO");
        ParObjTest::TearDown();
    }
    void run(const std::vector<std::string>& lines)
    {
        for (const auto& l : lines) session->input().push(l);
        gch::runCommandLoop();
    }
    // The handles of the openings of a definition.
    static std::vector<std::string> openingsOf(const char* definition)
    {
        std::vector<std::string> out;
        ads_name e{0, 0}, n;
        for (bool first = true; gcdbEntNext(first ? nullptr : e, n) == RTNORM; first = false) {
            e[0] = n[0];
            e[1] = n[1];
            OdRbList l(getEntityXdata(e, "EDFX5$_$PARAMETRI-"));
            const resbuf* a = findXdataApp(l.get(), "EDFX5$_$PARAMETRI-");
            if (a && a->rbnext && a->rbnext->restype == 1000 && std::string(a->rbnext->resval.rstring) == definition)
                out.push_back(opening_test::handleOf(e));
        }
        return out;
    }
};

TEST_F(OpeningOptionsHouse, DoorsPageOnALibraryDoorAndWindowInsertedIntoWalls)
{
    std::ifstream in(kSource / "examples" / "casa_muri.scr");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    run(lines);
    run({"INSOGGETTO", "PORTA1A", "200,0", "100", "INSOGGETTO", "FINESTRA1", "700,800", "100"});
    const auto doors = openingsOf("PORTA1A"), windows = openingsOf("FINESTRA1");
    ASSERT_EQ(doors.size(), 1u) << output();
    ASSERT_EQ(windows.size(), 1u) << output();
    ASSERT_EQ(opening_test::specialPairs(doors[0]).at(10006), 90.0);
    session->input().push("@page 3");
    session->input().push("@set 1542 45");
    session->input().push("@click 5");
    session->input().push("ALL");
    session->input().push("");
    cmdOPZAPER();
    EXPECT_NE(output().find("Aperture modificate: 1"), std::string::npos) << output();
    EXPECT_EQ(opening_test::specialPairs(doors[0]).at(10006), 45.0);
    EXPECT_EQ(opening_test::specialPairs(windows[0]).at(10006), 90.0);
}

} // namespace
