// The object library under support/LIBRERIA: every object is found through the library folders,
// evaluated, generated into its block and inserted; every definition is in the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/supportutil.h"
#include "db/OdDbDatabase.h"
#include "host/gcdb.h"
#include "library_objects_fixture.h"
#include "object_picture.h"
#include "tests/tools/test_files.h"

namespace {

TEST_P(LibraryObjectTest, GeneratesItsBlockAndRecordsAndIsInserted)
{
    const LibraryCase& k = GetParam();
    std::string path;
    ASSERT_EQ(findDefinitionFile(std::string(k.name) + ".txt", path), RTNORM);
    EXPECT_EQ(path.find((kLibrary).string()), 0u) << path;
    generate(k);
    if (HasFatalFailure()) return;
    for (const ParObjVariable& v : ctx->variables)
        if (v.kind == kVarUser) EXPECT_FALSE(v.description.empty()) << v.number;
    // The parameters the views read from the camera and the inclined section; the camera has
    // no other parameter.
    static const std::map<std::string, std::vector<int>> kReadByViews = {{"TMS_PROS", {35, 36, 40, 41}},
                                                                         {"TMS_SEZS", {38, 39}}};
    if (auto it = kReadByViews.find(k.name); it != kReadByViews.end()) {
        std::vector<int> users;
        for (const ParObjVariable& v : ctx->variables)
            if (v.kind == kVarUser) users.push_back(v.number);
        if (it->first == "TMS_PROS") EXPECT_EQ(users, it->second);
        for (int n : it->second) EXPECT_NE(std::find(users.begin(), users.end(), n), users.end()) << n;
    }
    // Files are Windows-1252, as the host writes them.
    if (const ParObjVariable* depth = findVariable(39, ctx->variables); depth && std::string(k.name) == "TAVOLO")
        EXPECT_EQ(depth->description, "Profondità");
    EXPECT_EQ(countOf(ctx->fixedPoints), k.fixedPoints);
    EXPECT_EQ(static_cast<int>(ctx->dragEdges.size()) / 2, k.dragEdges);
    EXPECT_EQ(static_cast<int>(ctx->comEntries.size()), k.quantities);
    for (const ComEntry& e : ctx->comEntries) {
        EXPECT_FALSE(e.code.empty());
        EXPECT_EQ(e.description.find('$'), std::string::npos) << e.description;
    }
    EXPECT_EQ(countOf(ctx->tag2D), k.tag2D);
    EXPECT_EQ(countOf(ctx->tag2D2), k.tag2D2);
    EXPECT_EQ(countOf(ctx->tag3DExternal), k.tag3DE);
    EXPECT_EQ(countOf(ctx->tag3DInternal), k.tag3DI);

    insertAtOrigin();
}

// The glass on 3DFINESTRE_V gives the net lighting area within the band the settings leave
// between the floor and the top of the opening; with SETCOM_LUCENETTA it becomes $11015.
TEST_F(LibraryObjectTest, GlassGivesTheLightingAreaWithinTheBand)
{
    struct Case {
        const char* name;
        double below, above, area;
    } cases[] = {
        {"FINESTRA1", 0, 0, 88 * 128},       // the whole pane, from 96 to 224
        {"FINESTRA1", 100, 20, 88 * 110},    // cut to 100 .. 230 - 20
        {"FINESTRA1", 230, 0, 0},            // the band above the window
        {"PORTAFIN", 0, 0, 2 * 54 * 228},    // two leaves of 54 from 6 to 234
        {"PORTAFIN", 50, 100, 2 * 54 * 90},  // 50 .. 240 - 100
        {"FINANGOLO", 0, 0, 2 * 115 * 140},  // two panes of 100 + 30 / 2 from the corner, 140 high
    };
    setSetupShort(368, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.below) + " " + std::to_string(c.above));
        setSetupReal(17, c.below);
        setSetupReal(18, c.above);
        LibraryCase k{c.name, c.name, 0, -1, {}, {}, {}, 0, 0, 0, 0, 0, 0, 0};
        k.objectClass = std::string(c.name) == "FINANGOLO" ? 18 : 11;
        generate(k);
        if (HasFatalFailure()) return;
        EXPECT_NEAR(ctx->lightingArea, c.area, 0.5);
        const ParObjVariable* net = findVariable(11015, ctx->variables);
        ASSERT_TRUE(net);
        EXPECT_NEAR(net->value, c.area, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Libreria, LibraryObjectTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Each object's pictures, "IDB_" + name and "IDB__" + name in the object picture library
// (support/edfxObjBmp.dll), are the plan its own block draws with the definition's defaults:
// made again here and compared with the stored ones, so that a picture stays true when its
// definition changes. With EDFX_WRITE_PICTURES=1 (./dev pictures) they are written anew.
class LibraryPictureTest : public LibraryObjectTest {};

const std::filesystem::path kPictures = kLibrary.parent_path() / "edfxObjBmp.dll";

// The first case of each definition: the one with its defaults.
std::vector<LibraryCase> defaultCases()
{
    std::vector<LibraryCase> v;
    std::set<std::string> seen;
    for (const LibraryCase& k : kCases)
        if (k.values.empty() && !k.typology && seen.insert(k.name).second) v.push_back(k);
    return v;
}

TEST_P(LibraryPictureTest, PicturesAreThePlanOfTheObjectsOwnBlock)
{
    const LibraryCase& k = GetParam();
    generate(k);
    if (HasFatalFailure()) return;
    insertAtOrigin();
    if (HasFatalFailure()) return;
    OdGiRecordingWorldDraw wd;
    {
        OdDbDatabase* db = gcdbHostApplicationServices()->workingDatabase();
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
        ASSERT_TRUE(ms.object());
        const auto ids = ms->entityIds();
        ASSERT_FALSE(ids.empty());
        OdDbObjectPointer<OdDbEntity> insert(ids.back(), OdDb::kForRead);
        ASSERT_TRUE(insert.object());
        ASSERT_TRUE(wd.drawEntity(insert.object()));
    }
    const std::vector<objpicture::Segment> plan = objpicture::planSegments(wd.primitives());
    ASSERT_FALSE(plan.empty()) << k.name << " draws no plan";
    const Bitmap made = objpicture::drawPicture(plan);
    const bool write = std::getenv("EDFX_WRITE_PICTURES") && std::string(std::getenv("EDFX_WRITE_PICTURES")) == "1";
    for (const char* prefix : {"IDB_", "IDB__"}) {
        const std::filesystem::path file = kPictures / (prefix + std::string(k.name) + ".bmp");
        if (write) {
            std::filesystem::create_directories(kPictures);
            ASSERT_TRUE(objpicture::writeTwoColourBmp(file.string(), made)) << file;
        }
        std::string error;
        HBITMAP stored = loadPictureFile(file.string(), &error);
        ASSERT_TRUE(stored) << file << ": " << error << " (./dev pictures makes it)";
        // A pixel or two may round the other way with another compiler's arithmetic.
        EXPECT_LE(objpicture::differingPixels(*stored, made), 8) << file << " is not the plan of " << k.name
                                                                 << " any more: ./dev pictures makes it again";
    }
    // The dialogs find them on the support path, as a picture library.
    gchSetSupportPath(kLibrary.parent_path().string());
    HBITMAP shown = loadObjectBitmap("", "IDB_", k.name);
    HBITMAP grid = loadObjectBitmap("_", "IDB__", k.name);
    gchSetSupportPath(dir.string());
    ASSERT_TRUE(shown && grid) << k.name;
    EXPECT_EQ(shown->width, objpicture::kWidth);
    EXPECT_EQ(grid->height, objpicture::kHeight);
}

INSTANTIATE_TEST_SUITE_P(Libreria, LibraryPictureTest, ::testing::ValuesIn(defaultCases()),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace

namespace {

// Every definition of the library is generated above, and is stored as the host writes text:
// Windows-1252 with CR LF line ends.
TEST(LibraryFiles, EveryDefinitionIsInTheTableWithCrLfLineEnds)
{
    std::set<std::string> tested;
    for (const LibraryCase& k : kCases) tested.insert(k.name);
    std::set<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(kLibrary)) {
        if (!e.is_regular_file()) continue;
        SCOPED_TRACE(e.path().string());
        EXPECT_EQ(e.path().extension(), ".txt");
        const std::string name = e.path().stem().string();
        EXPECT_TRUE(found.insert(name).second) << "two definitions named " << name;
        EXPECT_TRUE(tested.count(name)) << name << " is not generated by the table";
        const std::string bytes = testfiles::readFile(e.path().string());
        EXPECT_TRUE(bytes.ends_with("\r\n"));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n') ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "byte " << i;
    }
    EXPECT_EQ(found, tested);
}

} // namespace
