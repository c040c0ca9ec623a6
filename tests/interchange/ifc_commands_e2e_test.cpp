// IFCOUT, CREAIFC and IFCGEN typed in the console host on the example house: a selection
// exported as objects of their IFC class, a folder that does not exist, folder and file fields
// refused as the sheet says, a drawing never saved whose file the user chooses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/interchange/ifc_file_reading.h"
#include "tests/rooms/room_fixture.h"
#include "tests/rooms/room_house.h"

namespace {

namespace fs = std::filesystem;
using namespace ifctest;

// The example house opened in the host and the script run on it.
cadhost_test::HostRun onTheHouse(const std::string& name, const std::string& script)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    fs::copy_file(roomtest::houseDrawing(), dxf, fs::copy_options::overwrite_existing);
    std::vector<std::string> extra = roomtest::hostSupportArgs();
    extra.push_back(dxf);
    return cadhost_test::runModuleScript(name, script, extra);
}

TEST(IfcCommands, CreaifcWritesTheSelectedObjectsAndNothingForLinesAlone)
{
    const std::string dir = cadhost_test::scratchDir();
    const std::string pillar = dir + "/pilastro.ifc", lines = dir + "/linee.ifc";
    fs::remove(pillar);
    fs::remove(lines);
    // A window around the pillar at (500, 600) takes it and the wall lines wholly inside.
    const cadhost_test::HostRun r = onTheHouse(
        "creaifc", "CREAIFC\nW\n440,540\n560,660\n\n" + pillar + "\nCREAIFC\nW\n-40,-40\n1040,-20\n\n" + lines + "\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Scrittura file <" + pillar + "> terminato"), std::string::npos) << r.out;
    const std::string one = readText(pillar);
    EXPECT_NE(one.find("FILE_NAME ('pilastro', "), std::string::npos);
    EXPECT_EQ(countOf(one, "= IFCBUILDINGSTOREY("), 1);
    EXPECT_EQ(countOf(one, "= IFCWALL("), 0); // a selection writes objects only
    EXPECT_EQ(countOf(one, "= IFCCOLUMN(") + countOf(one, "= IFCPROXY("), 1) << one;
    const std::string none = readText(lines);
    EXPECT_EQ(countOf(none, "= IFCBUILDINGSTOREY("), 1);
    EXPECT_EQ(countOf(none, "IFCFACETEDBREP") + countOf(none, "IFCFACEBASEDSURFACEMODEL"), 0);
    EXPECT_NE(none.find("ENDSEC;\r\nEND-ISO-10303-21;\r\n"), std::string::npos);
}

TEST(IfcCommands, AFolderThatDoesNotExistIsReportedAndNoFileWritten)
{
    const std::string missing = cadhost_test::scratchDir() + "/non_esiste/";
    const cadhost_test::HostRun r =
        onTheHouse("ifc_missing", "IFCGEN\n@set 1501 " + missing + "\n@set 1502 casa.ifc\n@ok\nIFCOUT\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("File non apribile:<" + missing + "casa.ifc>"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("terminato"), std::string::npos);
    EXPECT_FALSE(fs::exists(missing));
}

TEST(IfcCommands, TheSheetRefusesAFolderWithoutItsSeparatorAndAnotherExtension)
{
    const std::string dir = cadhost_test::scratchDir();
    const std::string drawingDefault = dir + "/ifc_fields.ifc"; // folder and name of the drawing
    fs::remove(drawingDefault);
    const cadhost_test::HostRun r = onTheHouse(
        "ifc_fields", "IFCGEN\n@set 1501 " + dir + "/sotto\n@ok\nIFCGEN\n@set 1502 casa.txt\n@ok\n"
                      "IFCGEN\n@page 2\n@click 1496\n@ok\nIFCOUT\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Il campo cartella file deve contenere solo"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Il nome file deve contenere il nome del file e l'estensione"), std::string::npos);
    // Neither field was stored: the file goes where the drawing is, in centimetres as chosen.
    ASSERT_TRUE(fs::exists(drawingDefault)) << r.out;
    const std::string text = readText(drawingDefault);
    EXPECT_NE(text.find("IFCSIUNIT(*, .LENGTHUNIT., .CENTI., .METRE.)"), std::string::npos);
    EXPECT_NE(text.find("'Quota Pavimento 0'"), std::string::npos);
}

TEST(IfcCommands, ADrawingNeverSavedAsksWhereTheFileGoes)
{
    const std::string path = cadhost_test::scratchDir() + "/nuovo.ifc";
    fs::remove(path);
    std::vector<std::string> extra = roomtest::hostSupportArgs();
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "ifc_new", "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n@click 1072\n"
                   "0,0\n500,0\n\nIFCOUT\n" + path + "\n",
        extra);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Scrittura file <" + path + "> terminato"), std::string::npos) << r.out;
    const std::string text = readText(path);
    EXPECT_NE(text.find("FILE_NAME ('nuovo', "), std::string::npos);
    EXPECT_EQ(countOf(text, "= IFCWALL("), 1);
}

} // namespace
