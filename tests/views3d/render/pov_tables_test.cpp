// The rendering tables: LAYERPOV.DEF and TEXTUREPOV.DEF read with their categories and written
// back line for line, the user materials of edifoxUser2.inc written and read back to the same
// table (colours exact), broken and missing files, and the image kinds POV-Ray is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/test_files.h"
#include "ui/uidriver.h"
#include "views3d/render/pov_tables.h"

namespace {

std::string folder(const std::string& name)
{
    const std::string d = testfiles::scratchDir() + "/" + name;
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

std::string support(const std::string& name) { return std::string(EDFX_SOURCE_DIR) + "/support/" + name; }

} // namespace

TEST(PovTables, GroupSubGroupAndDataLineReadAndWrittenBack)
{
    AAR_LAYERPOV rows;
    rows.parseLayerPovDef("**Muri,\r\n***Esterni,\r\nMURO_EST,Stone1,1.0,1\r\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].category, "");
    EXPECT_EQ(rows[0].layerName, "**Muri");
    EXPECT_EQ(rows[1].category, "");
    EXPECT_EQ(rows[1].layerName, "***Esterni");
    EXPECT_EQ(rows[2], (AA_LAYERPOV{"Muri%Esterni", "MURO_EST", "Stone1", 1.0, 1}));
    EXPECT_EQ(rows.layerPovDefLines(), (std::vector<std::string>{"**Muri,", "***Esterni,", "MURO_EST,Stone1,1.000000,1"}));

    // The catalogue's header rows show their header text as the display name.
    AAR_TEXTUREPOV cat;
    cat.parseTexturePovDef("**Muri,\r\nT_Stone1,Pietra,0.5,2\r\nT_Wood1,Legno,0.25\r\n");
    ASSERT_EQ(cat.size(), 3u);
    EXPECT_EQ(cat[0].displayName, "**Muri");
    EXPECT_TRUE(cat[0].isHeader());
    EXPECT_EQ(cat[1], (AA_TEXTUREPOV{"Muri", "T_Stone1", "Pietra", 0.5, 2}));
    EXPECT_EQ(cat[2].mappingType, 2); // no type: the one of the line before
}

TEST(PovTables, AFirstLineWithoutATypeIsAPigment)
{
    AAR_LAYERPOV rows;
    rows.parseLayerPovDef("MURO,Stone1,2.5\nTETTO,T_Wood1,1,2\nSOLAIO,Jade,1\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].mappingType, kLayerPovPigment);
    EXPECT_EQ(rows[2].mappingType, kLayerPovFaceTexture);
}

TEST(PovTables, ShippedTablesReadWriteReadIdentical)
{
    const std::string dir = folder("tables_roundtrip");
    for (const char* name : {"LAYERPOV.DEF", "TEXTUREPOV.DEF"}) {
        SCOPED_TRACE(name);
        AAR_TEXTUREPOV first, second;
        ASSERT_TRUE(first.readTexturePovDefFile(support(name)));
        ASSERT_GT(first.size(), 5u);
        const std::string copy = dir + "/" + name;
        std::filesystem::copy_file(support(name), copy);
        ASSERT_TRUE(first.writeTexturePovDefFile(copy));
        ASSERT_TRUE(second.readTexturePovDefFile(copy));
        EXPECT_EQ(first, second);
        // The shipped file is already in the written form, CR LF and all.
        EXPECT_EQ(testfiles::readFile(copy), testfiles::readFile(support(name)));
    }
}

TEST(PovTables, MissingTablesReadEmptyAndAreNeverCreated)
{
    const std::string dir = folder("tables_missing");
    AAR_TEXTUREPOV cat{{"", "X", "Y", 1, 1}};
    EXPECT_FALSE(cat.readTexturePovDefFile(dir + "/TEXTUREPOV.DEF"));
    EXPECT_TRUE(cat.empty());
    AAR_LAYERPOV rows{{"", "MURO", "Stone1", 1, 1}};
    EXPECT_FALSE(rows.readLayerPovDefFile(dir + "/LAYERPOV.DEF"));
    EXPECT_TRUE(rows.empty());
}

TEST(PovUserMaterials, WrittenAndReadBackWithExactColours)
{
    AAR_MATERIALIPOV lib;
    AA_MATERIALIPOV grey;
    grey.name = "Grigio";
    AA_MATERIALIPOV red = grey;
    red.name = "Rosso";
    red.red = 255, red.green = 0, red.blue = 0, red.specular = 0.35, red.reflection = 0.1;
    AA_MATERIALIPOV img;
    img.name = "LegnoChiaro", img.imageFlag = 1, img.imageFile = "/img/legno.JPG", img.scale = 2.5;
    lib = AAR_MATERIALIPOV{grey, red, img};
    const std::vector<std::string> lines = lib.userMaterialLines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "#declare Grigio = texture { pigment { rgb");
    EXPECT_EQ(lines[1], " < 0.470588, 0.470588, 0.470588 > }");
    EXPECT_EQ(lines[2], " finish { ambient 0.100000 diffuse 0.600000 specular 0.000000 roughness 0.050000 reflection { "
                        "0.000000 } } }");
    EXPECT_EQ(lines[6], "#declare LegnoChiaro = texture { pigment { image_map");
    EXPECT_EQ(lines[7], " { jpeg \"/img/legno.JPG\" } scale 2.500000 }");

    const std::string dir = folder("user_materials");
    ASSERT_TRUE(lib.writeUserMaterialFile(dir));
    AAR_MATERIALIPOV back;
    uiClearMessageBoxLog();
    ASSERT_TRUE(back.readUserMaterialFile(dir));
    EXPECT_EQ(back, lib); // 120 comes back as 120, 255 and 0 unchanged
    EXPECT_TRUE(uiMessageBoxLog().empty());
    EXPECT_EQ(back.indexOfName("Rosso"), 1);
    EXPECT_EQ(back.indexOfName("rosso"), -1);
}

TEST(PovUserMaterials, EmptyMissingAndBrokenFiles)
{
    const std::string dir = folder("user_materials_broken");
    AAR_MATERIALIPOV lib(1);
    uiClearMessageBoxLog();
    EXPECT_TRUE(lib.readUserMaterialFile(dir)); // missing
    EXPECT_TRUE(lib.empty());
    testfiles::writeFile(dir + "/edifoxUser2.inc", "");
    EXPECT_TRUE(lib.readUserMaterialFile(dir)); // empty
    EXPECT_TRUE(lib.empty());
    EXPECT_TRUE(uiMessageBoxLog().empty());

    // One good material, then one whose colour line lost a component, then a line of junk.
    const std::string good = "#declare A = texture { pigment { rgb\r\n < 1.0, 0.5, 0.0 > }\r\n finish { ambient 0.1 "
                             "diffuse 0.6 specular 0 roughness 0.05 reflection { 0 } } }\r\n";
    struct Case {
        const char* name;
        std::string tail;
    };
    for (const Case& c : {Case{"short colour", "#declare B = texture { pigment { rgb\r\n < 1.0, 0.5 > }\r\n"},
                          Case{"junk", "#undef everything\r\n"},
                          Case{"no finish", "#declare B = texture { pigment { rgb\r\n < 1, 1, 1 > }\r\n"},
                          Case{"image without file", "#declare C = texture { pigment { image_map\r\n { png \"\" } "
                                                     "scale 1 }\r\n finish { ambient 0 diffuse 0 specular 0 "
                                                     "roughness 0 reflection { 0 } } }\r\n"}}) {
        SCOPED_TRACE(c.name);
        testfiles::writeFile(dir + "/edifoxUser2.inc", good + c.tail);
        uiClearMessageBoxLog();
        EXPECT_FALSE(lib.readUserMaterialFile(dir));
        ASSERT_EQ(lib.size(), 1u);
        EXPECT_EQ(lib[0].name, "A");
        EXPECT_EQ(lib[0].green, 128);
        ASSERT_EQ(uiMessageBoxLog().size(), 1u);
        EXPECT_EQ(uiMessageBoxLog()[0].text, kMsgUserMaterialFileBroken);
    }
}

TEST(PovUserMaterials, ImageKindsAndIdentifiers)
{
    struct Case {
        const char* file;
        const char* word;
    };
    for (const Case& c : {Case{"C:\\img\\legno.JPG", "jpeg"}, Case{"a.bmp", "sys"}, Case{"x.png", "png"}, Case{".png", "sys"},
                          Case{"xx.png", "png"}, Case{"cielo.Gif", "gif"}, Case{"legno.bmp", "sys"},
                          Case{"jpg", "sys"}, Case{"foto.jpeg", "sys"}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(povImageTypeWord(c.file), c.word);
    }
    for (const char* ok : {"MarmoRosa", "_x", "T_Stone1"}) EXPECT_TRUE(isPovIdentifier(ok)) << ok;
    for (const char* bad : {"", "Marmo rosa", "1abc", "a}b", "x\"y", "Stone1 } #fopen"})
        EXPECT_FALSE(isPovIdentifier(bad)) << bad;
}

TEST(PovTables, HostileTableFile)
{
    // A line far longer than any buffer, bytes of every value, commas alone, a number that
    // is not one, a type beyond any int: every line a row, nothing read past its end.
    std::string bytes = std::string(100000, 'A') + ",B,1,1\r\n";
    for (int c = 1; c < 256; ++c)
        if (c != '\n' && c != '\r' && c != ',') bytes += static_cast<char>(c);
    bytes += "\r\n,,,\r\nX,Y,nan,2\r\nZ,W,1e999999,99999999999\r\n***,\r\n**\r\n";
    AAR_TEXTUREPOV cat;
    cat.parseTexturePovDef(bytes);
    ASSERT_EQ(cat.size(), 7u);
    EXPECT_EQ(cat[0].identifier.size(), 100000u);
    EXPECT_EQ(cat[0].mappingType, 1);
    EXPECT_EQ(cat[3].identifier, "X");
    EXPECT_EQ(cat[3].scale, 0.0); // not a number: refused
    EXPECT_EQ(cat[4].mappingType, 1); // no type it can hold: the one before
    // Written back and read again, the table is the same.
    const std::string dir = folder("tables_hostile");
    const std::string path = dir + "/TEXTUREPOV.DEF";
    testfiles::writeFile(path, "");
    ASSERT_TRUE(cat.writeTexturePovDefFile(path));
    AAR_TEXTUREPOV back;
    ASSERT_TRUE(back.readTexturePovDefFile(path));
    ASSERT_EQ(back.size(), cat.size());
    EXPECT_EQ(back[0], cat[0]);
}
