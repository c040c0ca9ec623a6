// The check that keeps the module's folders in their layers: on the tree itself, and on small
// trees made here, one fault (or one allowed case) each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/programs.h"

namespace fs = std::filesystem;

namespace {

// output joins both streams of the script, so an error message counts as output as well.
struct CheckResult {
    int status = -1;
    std::string output;
};

// The module's own layers, sub-folders and bases unless others are given.
CheckResult runCheck(const fs::path& root, const std::string& layers = EDFX_LAYER_CHECK_ARGS)
{
    std::vector<std::string> args = {EDFX_LAYER_CHECK_SCRIPT, root.string()};
    // Splits at white space, so "low+high --base low" reaches the script as three arguments: the
    // layer with its two folders, the option and its value.
    std::istringstream in(layers);
    for (std::string layer; in >> layer;) args.push_back(layer);
    const dxfcheck::Run run = dxfcheck::python(args);
    return {run.exitCode, run.out + run.err};
}

// Creates the folders on the way to the file; the stream closes at the end of the statement, so
// the text is on disk before the check runs.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

TEST(ModuleLayers, TheTreeKeepsItsLayers)
{
    const CheckResult r = runCheck(EDFX_SOURCE_DIR);
    EXPECT_EQ(r.status, 0) << r.output;
    // Silence is part of the contract: a tree in order gives status 0 and no text whatever.
    EXPECT_EQ(r.output, "");
}

// Each case is a tree of a single file. A faulty one must give status 1 and name path, line and
// reason; an allowed one must give status 0.
TEST(ModuleLayers, EachFaultIsNamedAndAllowedUsesPass)
{
    struct Case {
        const char* file;
        const char* text;
        const char* fault; // empty: allowed
    };
    const Case cases[] = {
        {"walls/a.cpp", "#include \"frame/links.h\"\n", "walls/a.cpp:1: includes \"frame/links.h\" of a later layer"},
        {"common/a.cpp", "#include <x>\n#include \"walls/w.h\"\n", "common/a.cpp:2: includes \"walls/w.h\""},
        {"resources/a.h", "#include \"common/geom.h\"\n", "of a later layer (common/)"},
        {"projectdata/a.cpp", "int f() { return gch::sysVarInt(\"X\"); }\n",
         "projectdata/a.cpp:1: uses the platform's internals"},
        {"frame/a.cpp", "using namespace gch;\n", "frame/a.cpp:1: uses the platform's internals"},
        {"common/a.cpp", "void f(ads_name n) { OdDbObjectId id = gchNameToId(n); }\n",
         "common/a.cpp:1: calls gchNameToId, which a real host does not offer"},
        {"walls/a.cpp", "int n;\nint f() { return gchSelectObjects(ids) + gchFilterMatches(id, 0); }\n",
         "walls/a.cpp:2: calls gchFilterMatches"},
        {"parobj/a.cpp", "// gchWorkingDatabase was the old way\nint gchx; int Mygch; GchDrawingReader r;\n", ""},
        {"walls/a.cpp", "#include \"cadhost/svg_plot.h\"\n", "which is no public header of the host"},
        {"frame/a.cpp", "#include \"walls/faces/wall_drawing.h\"\n#include \"resources/x.h\"\n", ""},
        // common/ is the base of its layer: projectdata/ builds on it, never the reverse.
        {"common/a.cpp", "#include \"common/geom.h\"\n#include \"projectdata/storeys.h\"\n",
         "common/a.cpp:2: includes \"projectdata/storeys.h\" of projectdata/, which builds on it"},
        {"common/sub/a.h", "#include <projectdata/setup_access.h>\n", "common/sub/a.h:1: includes"},
        {"parobj/a.cpp", "#include \"roofs/falda.h\"\n", ""}, // one layer, both ways
        {"roofs/a.cpp", "#include \"parobj/context.h\"\n", ""},
        {"projectdata/a.cpp", "#include \"common/geom.h\"\n#include \"host/gced.h\"\n#include \"db/resbuf.h\"\n", ""},
        {"walls/faces/a.cpp", "// gch::sysVarInt is not for us\nconst char* t = \"gch::\"; /* gch:: */\n", ""},
        {"walls/faces/a.cpp", "#include \"local.h\"\n#include <sys/wait.h>\n#include <vector>\n", ""},
        {"common/a.cpp", "#include <walls/wall_drawing.h>\n", "common/a.cpp:1: includes \"walls/wall_drawing.h\""},
        // walls/ keeps its sources in its sub-folders, each using only itself and those before it.
        {"walls/a.cpp", "int n;\n", "walls/a.cpp: lies outside the sub-folders of walls/"},
        {"walls/misc/a.h", "int n;\n", "walls/misc/a.h: lies outside the sub-folders of walls/"},
        {"walls/faces/a.cpp", "int n;\n#include \"walls/model/wall_model.h\"\n",
         "walls/faces/a.cpp:2: includes \"walls/model/wall_model.h\" of a later sub-folder (walls/model/)"},
        {"walls/model/a.cpp", "#include \"walls/wall_faces.h\"\n",
         "walls/model/a.cpp:1: includes \"walls/wall_faces.h\", which lies in no sub-folder of walls/"},
        {"walls/model/a.cpp",
         "#include \"b.h\"\n#include \"walls/model/b.h\"\n#include \"walls/faces/wall_faces.h\"\n"
         "#include \"walls/types/walltype_library.h\"\n#include \"projectdata/storeys.h\"\n",
         ""},
        {"parobj/a.cpp", "#include \"walls/superimposed/stato_sovrapposto.h\"\n", ""},
        {"common/a.cpp", "#include \"walls/types/walltype_library.h\"\n", "of a later layer (walls/)"},
        {"parobj/a.cpp", "int n;\nconst OdDbObject* o = id.rawObject ();\n",
         "parobj/a.cpp:2: reads an object past its open protocol (rawObject)"},
        {"walls/cuts/a.h", "auto* b = odrxCastPtr<OdDbBlockReference>(ref.rawObject());\n",
         "walls/cuts/a.h:1: reads an object"},
        {"common/a.cpp", "// rawObject() was the old way\nconst char* t = \"rawObject()\"; int rawObjects(int);\n", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A numbered folder for each case, since many of them use the same path, such as
        // walls/a.cpp, and the file of one must not be seen by the next.
        const fs::path root = fs::path(EDFX_TEST_SCRATCH) / ("layers" + std::to_string(n++));
        fs::remove_all(root);
        writeFile(root / c.file, c.text);
        const CheckResult r = runCheck(root);
        if (*c.fault) {
            EXPECT_EQ(r.status, 1) << c.file << ": " << c.text;
            // Searches for a part instead of comparing the whole, because a file can break two
            // rules at once: walls/a.cpp with an include of frame/ also lies outside the
            // sub-folders of walls/.
            EXPECT_NE(r.output.find(c.fault), std::string::npos) << r.output;
        } else {
            EXPECT_EQ(r.status, 0) << c.file << ": " << r.output;
        }
    }
}

// The two headers include each other, so one of the two directions breaks the rule as soon as a
// base is named. The tree stays the same for all cases; only the arguments change.
TEST(ModuleLayers, ABaseFolderIsTheFirstOfItsLayer)
{
    const fs::path root = fs::path(EDFX_TEST_SCRATCH) / "layer_bases";
    fs::remove_all(root);
    writeFile(root / "low/a.h", "#include \"high/b.h\"\n");
    writeFile(root / "high/b.h", "#include \"low/a.h\"\n");
    struct Case {
        const char* args;
        int status;
        // Stricter than the empty fault of the test above: here an empty text demands that nothing
        // is printed.
        const char* output; // part of it; empty: no output
    };
    // Without a base, folders joined by + may use each other freely. With low as base only the
    // include in low/a.h is at fault, and with the order and the base reversed only the one in
    // high/b.h. Naming high while low comes first is refused with status 1, whereas --base without
    // a folder is a usage error with status 2.
    const Case cases[] = {
        {"low+high", 0, ""},
        {"low+high --base low", 1, "low/a.h:1: includes \"high/b.h\" of high/, which builds on it"},
        {"high+low --base high", 1, "high/b.h:1: includes \"low/a.h\" of low/, which builds on it"},
        {"low+high --base high", 1, "high/ is given as a base but is not the first folder of a layer"},
        {"low+high --base", 2, "usage"},
    };
    for (const Case& c : cases) {
        // Replaces the module's own layers with those of the case, as low/ and high/ exist only in
        // this tree.
        const CheckResult r = runCheck(root, c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.output;
        if (*c.output)
            EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << ": " << r.output;
        else
            EXPECT_EQ(r.output, "") << c.args;
    }
}
