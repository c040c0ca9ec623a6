// The SketchUp model library of the platform: a model built through its calls, saved as a
// COLLADA document and loaded back; the welding of SUEntitiesFill, the coplanar merge, and
// documents that are broken or hostile.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sketchup/slapi.h"

namespace {

// The folder is a string literal set by the build. Names are fixed, so a later write under the
// same name replaces the earlier file.
std::string scratch(const std::string& name) { return std::string(EDFX_TEST_SCRATCH) + "/su_model_" + name; }

// Binary mode keeps the bytes as given. The stream closes when the function returns, so the loader
// that is called next finds the whole text on disk.
void write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Ties SUInitialize and SUTerminate to a scope. Tests declare it before any model, and release
// their models by hand before the scope ends.
struct Library {
    Library() { SUInitialize(); }
    ~Library() { SUTerminate(); }
};

// The reported length leaves out the closing zero, so the buffer is one byte longer. Cutting it to
// the copied count then drops that byte again, and an empty string gives an empty result.
std::string text(SUStringRef s)
{
    size_t n = 0;
    SUStringGetUTF8Length(s, &n);
    std::string buf(n + 1, '\0');
    size_t copied = 0;
    SUStringGetUTF8(s, buf.size(), buf.data(), &copied);
    buf.resize(copied);
    return buf;
}

// The string object must exist before the call that fills it, and is released once its text has
// been copied out.
std::string definitionName(SUComponentDefinitionRef d)
{
    SUStringRef s = nullptr;
    SUStringCreate(&s);
    SUComponentDefinitionGetName(d, &s);
    std::string out = text(s);
    SUStringRelease(&s);
    return out;
}

// One face of the corners, the edges in `hidden` hidden, on the layer (may be null).
SUResult fill(SUEntitiesRef e, const std::vector<SUPoint3D>& corners, const std::vector<size_t>& hidden,
              SULayerRef layer)
{
    SUGeometryInputRef in = nullptr;
    SUGeometryInputCreate(&in);
    SULoopInputRef loop = nullptr;
    SULoopInputCreate(&loop);
    // The input starts empty, so corner i gets vertex index i. Edge i then runs from corner i to
    // the next one, and the last edge closes back to corner 0; the indices in hidden follow this
    // numbering.
    for (size_t i = 0; i < corners.size(); ++i) {
        SUGeometryInputAddVertex(in, &corners[i]);
        SULoopInputAddVertexIndex(loop, i);
    }
    for (size_t h : hidden) SULoopInputEdgeSetHidden(loop, h, true);
    size_t face = 0;
    // The input takes over the loop here, which is why only the input is released below.
    SUGeometryInputAddFace(in, &loop, &face);
    if (layer) SUGeometryInputFaceSetLayer(in, face, layer);
    // The last argument asks for welding, so corners that lie close to vertices already present
    // are joined to them.
    const SUResult r = SUEntitiesFill(e, in, true);
    SUGeometryInputRelease(&in);
    return r;
}

std::vector<SUFaceRef> faces(SUEntitiesRef e)
{
    size_t n = 0;
    SUEntitiesGetNumFaces(e, &n);
    std::vector<SUFaceRef> f(n);
    // An empty vector may have no storage to pass, so the second call is made only when there are
    // faces.
    if (n) SUEntitiesGetFaces(e, n, f.data(), &n);
    return f;
}

// Positions come in the order of the loop, so a test can compare entry i with corner i that it
// gave to fill, as long as no merge has changed the loop.
std::vector<SUPoint3D> outer(SUFaceRef f)
{
    SULoopRef l = nullptr;
    SUFaceGetOuterLoop(f, &l);
    size_t n = 0;
    SULoopGetNumVertices(l, &n);
    std::vector<SUVertexRef> v(n);
    SULoopGetVertices(l, n, v.data(), &n);
    std::vector<SUPoint3D> out;
    for (SUVertexRef x : v) {
        SUPoint3D p;
        SUVertexGetPosition(x, &p);
        out.push_back(p);
    }
    return out;
}

TEST(SketchUpModel, ModelSavedAndLoadedKeepsComponentsLayersHiddenEdgesAndUnits)
{
    Library lib;
    SUModelRef m = nullptr;
    ASSERT_EQ(SUModelCreate(&m), SU_ERROR_NONE);
    SULayerRef wall = nullptr;
    SULayerCreate(&wall);
    // The name has letters outside ASCII, and the component name below has characters that XML
    // must escape. Both have to come through the document unharmed.
    SULayerSetName(wall, "Muro è esterno");
    // From here the model owns the layer, as it will own the definition below, so neither is
    // released by the test.
    ASSERT_EQ(SUModelAddLayers(m, 1, &wall), SU_ERROR_NONE);
    EXPECT_EQ(SUModelAddLayers(m, 1, &wall), SU_ERROR_INVALID_INPUT); // already the model's
    SUComponentDefinitionRef door = nullptr;
    SUComponentDefinitionCreate(&door);
    SUComponentDefinitionSetName(door, "PORTA<1>&");
    ASSERT_EQ(SUModelAddComponentDefinitions(m, 1, &door), SU_ERROR_NONE);
    SUEntitiesRef doorEntities = nullptr;
    SUComponentDefinitionGetEntities(door, &doorEntities);
    // The door is a 10 by 20 rectangle in the plane y = 0. Its hidden edge 2 runs from (10, 0, 20)
    // to (0, 0, 20).
    ASSERT_EQ(fill(doorEntities, {{0, 0, 0}, {10, 0, 0}, {10, 0, 20}, {0, 0, 20}}, {2}, wall), SU_ERROR_NONE);
    SUEntitiesRef top = nullptr;
    SUModelGetEntities(m, &top);
    for (int i = 0; i < 2; ++i) {
        SUComponentInstanceRef in = nullptr;
        SUComponentDefinitionCreateInstance(door, &in);
        // The matrix is stored column by column, so the shift sits in values 12 to 14. Instance 0
        // goes to (0, 5, 0) and instance 1 to (100, 5, 0), which is what the reloaded values 12
        // and 13 are checked against.
        SUTransformation t = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100.0 * i, 5, 0, 1}};
        SUComponentInstanceSetTransform(in, &t);
        ASSERT_EQ(SUEntitiesAddInstance(top, in, nullptr), SU_ERROR_NONE);
    }
    ASSERT_EQ(fill(top, {{0, 0, 0}, {50, 0, 0}, {50, 40, 0}}, {}, nullptr), SU_ERROR_NONE);
    SUOptionsManagerRef om = nullptr;
    SUOptionsProviderRef units = nullptr;
    SUTypedValueRef v = nullptr;
    SUModelGetOptionsManager(m, &om);
    ASSERT_EQ(SUOptionsManagerGetOptionsProviderByName(om, "UnitsOptions", &units), SU_ERROR_NONE);
    SUTypedValueCreate(&v);
    SUTypedValueSetInt32(v, 4);
    SUOptionsProviderSetValue(units, "LengthUnit", v);
    SUTypedValueRelease(&v);
    const std::string path = scratch("roundtrip.dae");
    ASSERT_EQ(SUModelSaveToFile(m, path.c_str()), SU_ERROR_NONE);
    SUModelRelease(&m);
    // No partial file may stay beside the finished document.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // Releasing the first model ended all handles taken from it. The definition, the entities and
    // the options are therefore fetched anew from the loaded model before use.
    ASSERT_EQ(SUModelCreateFromFile(&m, path.c_str()), SU_ERROR_NONE);
    size_t n = 0;
    SUModelGetNumComponentDefinitions(m, &n);
    ASSERT_EQ(n, 1u);
    SUModelGetComponentDefinitions(m, 1, &door, &n);
    EXPECT_EQ(definitionName(door), "PORTA<1>&");
    SUModelGetEntities(m, &top);
    SUEntitiesGetNumInstances(top, &n);
    ASSERT_EQ(n, 2u);
    std::vector<SUComponentInstanceRef> inst(2);
    SUEntitiesGetInstances(top, 2, inst.data(), &n);
    SUTransformation t;
    SUComponentInstanceGetTransform(inst[1], &t);
    EXPECT_DOUBLE_EQ(t.values[12], 100.0);
    EXPECT_DOUBLE_EQ(t.values[13], 5.0);
    SUComponentDefinitionRef d = nullptr;
    SUComponentInstanceGetDefinition(inst[0], &d);
    // The instance refers to the model's own definition, not to a copy of it, so the handles are
    // equal.
    EXPECT_EQ(d, door);
    // Just the triangle lies at the top level; the rectangle stays inside the definition and is
    // counted there.
    EXPECT_EQ(faces(top).size(), 1u);
    SUComponentDefinitionGetEntities(door, &doorEntities);
    const std::vector<SUFaceRef> f = faces(doorEntities);
    ASSERT_EQ(f.size(), 1u);
    const std::vector<SUPoint3D> c = outer(f[0]);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_DOUBLE_EQ(c[2].z, 20.0);
    SUModelGetOptionsManager(m, &om);
    SUOptionsManagerGetOptionsProviderByName(om, "UnitsOptions", &units);
    SUTypedValueCreate(&v);
    ASSERT_EQ(SUOptionsProviderGetValue(units, "LengthUnit", &v), SU_ERROR_NONE);
    int32_t unit = 0;
    SUTypedValueGetInt32(v, &unit);
    EXPECT_EQ(unit, 4);
    SUTypedValueRelease(&v);
    SUModelRelease(&m);
    // The layer and the hidden edge are in the document where our reader finds them.
    std::ifstream in(path);
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(doc.find("<layer name=\"Muro è esterno\"/>"), std::string::npos);
    EXPECT_NE(doc.find("<hidden>0 0 2</hidden>"), std::string::npos);
    EXPECT_NE(doc.find("PORTA&lt;1&gt;&amp;"), std::string::npos);
}

TEST(SketchUpModel, FillWeldsNearCornersAndRefusesFacesWithoutArea)
{
    Library lib;
    SUModelRef m = nullptr;
    SUModelCreate(&m);
    SUEntitiesRef e = nullptr;
    SUModelGetEntities(m, &e);
    // This triangle sets the vertices that the next ones weld to. In the second, (0.0004, 0, 0)
    // falls on (0, 0, 0) and (10, 10.0003, 0) on (10, 10, 0). In the third, the first two corners
    // become one and leave two distinct points; in the fourth, all three become one.
    EXPECT_EQ(fill(e, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {}, nullptr), SU_ERROR_NONE);
    EXPECT_EQ(fill(e, {{0.0004, 0, 0}, {10, 10.0003, 0}, {0, 10, 0}}, {}, nullptr), SU_ERROR_NONE);
    EXPECT_EQ(fill(e, {{0, 0, 0}, {0.0002, 0, 0}, {20, 0, 0}}, {}, nullptr), SU_ERROR_INVALID_INPUT); // a line
    EXPECT_EQ(fill(e, {{5, 5, 5}, {5.0001, 5, 5}, {5, 5.0001, 5}}, {}, nullptr), SU_ERROR_INVALID_INPUT); // a dot
    // The refused fills must add nothing, so the count stays at the two good faces.
    const std::vector<SUFaceRef> f = faces(e);
    ASSERT_EQ(f.size(), 2u);
    const std::vector<SUPoint3D> second = outer(f[1]);
    // The comparison is exact on purpose: a welded corner takes the position of the earlier
    // vertex, not a mean of the two.
    EXPECT_EQ(second[0].x, 0.0);
    EXPECT_EQ(second[1].y, 10.0);
    SUModelRelease(&m);
}

TEST(SketchUpModel, CoplanarFacesMergeOnlyAcrossOneHiddenSharedEdge)
{
    // Each row after the first breaks one condition of the merge: the edge is hidden in one face
    // only, the second face leaves the plane with z = 5, or the faces have no edge in common.
    // Those rows keep both faces and the three corners of the first.
    struct Row {
        const char* name;
        std::vector<SUPoint3D> second;
        std::vector<size_t> hiddenFirst, hiddenSecond;
        size_t faces;   // after the merge
        size_t corners; // of the first face
    };
    // First face (0,0)-(10,0)-(10,10); its edge 2 runs (10,10)->(0,0).
    const std::vector<Row> rows = {
        {"hidden diagonal", {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {2}, {0}, 1, 4},
        {"visible in one", {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {2}, {}, 2, 3},
        {"not coplanar", {{0, 0, 0}, {10, 10, 0}, {0, 10, 5}}, {2}, {0}, 2, 3},
        {"no shared edge", {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}}, {2}, {0}, 2, 3},
    };
    Library lib;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SUModelRef m = nullptr;
        SUModelCreate(&m);
        SUEntitiesRef e = nullptr;
        SUModelGetEntities(m, &e);
        // In the first row the diagonal is edge 2 here and edge 0 of the second face, run in
        // opposite directions. The merge drops it, and 3 + 3 corners less the 2 counted twice give
        // the 4 of a square.
        fill(e, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, r.hiddenFirst, nullptr);
        fill(e, r.second, r.hiddenSecond, nullptr);
        ASSERT_EQ(SUModelMergeCoplanarFaces(m), SU_ERROR_NONE);
        const std::vector<SUFaceRef> f = faces(e);
        EXPECT_EQ(f.size(), r.faces);
        // EXPECT_EQ does not stop the test, so an empty result must not reach f[0].
        if (!f.empty()) {
            EXPECT_EQ(outer(f[0]).size(), r.corners);
        }
        SUModelRelease(&m);
    }
}

TEST(SketchUpModel, MergeJoinsAStripIntoOneFaceButNeverPinchesAroundACorner)
{
    Library lib;
    // The expected face count also tells the shapes apart further down: 1 stands for the strip,
    // which is 1 high, and 2 for the square, which is 2 high. A new row has to fit one of these
    // two outlines or the edge test must change with it.
    struct Row {
        const char* name;
        std::vector<std::vector<SUPoint3D>> triangles; // every edge hidden but the outline's
        size_t faces;
    };
    // A strip 0..2 x 0..1 in four triangles; a square cut into four about its centre.
    const std::vector<Row> rows = {
        {"strip",
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}},
          {{1, 0, 0}, {2, 1, 0}, {1, 1, 0}}},
         1},
        {"about a centre",
         {{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{2, 0, 0}, {2, 2, 0}, {1, 1, 0}}, {{2, 2, 0}, {0, 2, 0}, {1, 1, 0}},
          {{0, 2, 0}, {0, 0, 0}, {1, 1, 0}}},
         2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SUModelRef m = nullptr;
        SUModelCreate(&m);
        SUEntitiesRef e = nullptr;
        SUModelGetEntities(m, &e);
        for (const auto& t : r.triangles) {
            std::vector<size_t> hidden;
            for (size_t i = 0; i < 3; ++i) {
                // The remainder closes the triangle: for i = 2 the edge runs from corner 2 back to
                // corner 0.
                const SUPoint3D &a = t[i], &b = t[(i + 1) % 3];
                // An edge is outline when both ends lie on the same outer side. In the strip,
                // (0,0)-(1,0) has y = 0 at both ends and stays visible, while (1,0)-(1,1) has x =
                // 1, which is neither 0 nor 2, and is hidden like the diagonals.
                const bool outline = (a.y == b.y && (a.y == 0 || a.y == (r.faces == 1 ? 1 : 2))) ||
                                     (a.x == b.x && (a.x == 0 || a.x == 2));
                if (!outline) hidden.push_back(i);
            }
            fill(e, t, hidden, nullptr);
        }
        SUModelMergeCoplanarFaces(m);
        const std::vector<SUFaceRef> f = faces(e);
        EXPECT_EQ(f.size(), r.faces);
        size_t corners = 0;
        for (SUFaceRef x : f) corners += outer(x).size();
        // Each join removes two corners from the total. The strip's four triangles start with 12
        // and take three joins, leaving 6. The square takes two joins and leaves 8, however the
        // triangles are paired, because the last two faces share two edges that meet at the centre
        // and may not be joined.
        EXPECT_EQ(corners, r.faces == 1 ? 6u : 8u); // the strip keeps its two middle corners
        SUModelRelease(&m);
    }
}

TEST(SketchUpModel, BrokenOrHostileDocumentsAreRefused)
{
    // The mesh has three points, so valid indices are 0 to 2. It is left open: a row adds its
    // primitives and then closes it, directly or through the tail.
    const std::string mesh = "<library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array>"
                             "0 0 0 1 0 0 1 1 0</float_array></source><vertices id=\"v\"><input semantic=\"POSITION\" "
                             "source=\"#p\"/></vertices>";
    // The tail begins with the seven characters of the closing mesh tag. Rows that close the mesh
    // themselves, to put an extra element after it, skip them with substr(7).
    const std::string tail = "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"s\">"
                             "<node><instance_geometry url=\"#g\"/></node></visual_scene></library_visual_scenes>";
    const std::string head = "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\">";
    std::string deep = head;
    for (int i = 0; i < 300; ++i) deep += "<node>";
    // Components 150 deep, listed deepest first so that the walk meets finished ones.
    std::string chain = head + "<library_nodes><node id=\"c150\"/>";
    // Component 149 refers to 150, 148 to 149, and so on down to 0, so each reference leads to one
    // already listed. A check that counted only the components still being walked would see a
    // single step each time and miss the total depth.
    for (int i = 149; i >= 0; --i)
        chain += "<node id=\"c" + std::to_string(i) + "\"><instance_node url=\"#c" + std::to_string(i + 1) + "\"/></node>";
    chain += "</library_nodes></COLLADA>";
    struct Row {
        const char* name;
        std::string text;
    };
    // In the row with the huge count, 18446744073709551615 is the largest 64-bit value: adding 3
    // wraps round to 2, which would pass a plain comparison of the sum with the three indices. The
    // self-containing component goes through a second one and a nested node, so comparing a node
    // with its direct reference is not enough to find the loop.
    const std::vector<Row> rows = {
        {"not a document", "just text"},
        {"cut short", head + mesh},
        {"entity declared", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><COLLADA>&a;</COLLADA>"},
        {"unknown entity", head + "<asset>&bomb;</asset></COLLADA>"},
        {"index past the end",
         head + mesh + "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><vcount>3</vcount>"
                       "<p>0 1 7</p></polylist>" + tail + "</COLLADA>"},
        {"count beyond the indices",
         head + mesh + "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                       "<vcount>18446744073709551615 3</vcount><p>0 1 2</p></polylist>" + tail + "</COLLADA>"},
        {"negative index",
         head + mesh + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                       "<p>0 -1 2</p></triangles>" + tail + "</COLLADA>"},
        {"not a number", head + "<library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array>0 0 nan 1"
                                " 0 0 1 1 0</float_array></source></mesh></geometry></library_geometries>"
                                "<library_visual_scenes><visual_scene><node><instance_geometry url=\"#g\"/></node>"
                                "</visual_scene></library_visual_scenes></COLLADA>"},
        {"component inside itself",
         head + "<library_nodes><node id=\"a\"><instance_node url=\"#b\"/></node><node id=\"b\"><node>"
                "<instance_node url=\"#a\"/></node></node></library_nodes></COLLADA>"},
        {"missing component", head + "<library_visual_scenes><visual_scene><node><instance_node url=\"#nowhere\"/>"
                                     "</node></visual_scene></library_visual_scenes></COLLADA>"},
        {"hidden edge of no face",
         head + mesh + "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><vcount>3</vcount>"
                       "<p>0 1 2</p></polylist></mesh><extra><technique profile=\"edfx20\"><primitive index=\"0\">"
                       "<hidden>4 0 1</hidden></primitive></technique></extra>" + tail.substr(7) + "</COLLADA>"},
        {"extra of no primitive",
         head + mesh + "</mesh><extra><technique profile=\"edfx20\"><primitive index=\"3\"><layer>0</layer>"
                       "</primitive></technique></extra>" + tail.substr(7) + "</COLLADA>"},
        {"nested too deep", deep},
        {"components too deep", chain},
        {"other root", "<svg></svg>"},
    };
    Library lib;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // All rows use one file name. Opening it for writing empties it first, so a short text is
        // not followed by the rest of a longer one.
        const std::string path = scratch("hostile.dae");
        write(path, r.text);
        SUModelRef m = nullptr;
        EXPECT_EQ(SUModelCreateFromFile(&m, path.c_str()), SU_ERROR_SERIALIZATION);
        // A refused load must leave the handle null, so that a caller has nothing to release.
        EXPECT_EQ(m, nullptr);
        // Reached with a model only when an expectation above has failed; releasing it lets the
        // remaining rows run from a clean state.
        if (m) SUModelRelease(&m);
    }
    SUModelRef m = nullptr;
    // A file that does not exist gives the same error code as one that cannot be parsed.
    EXPECT_EQ(SUModelCreateFromFile(&m, scratch("no-such-file.dae").c_str()), SU_ERROR_SERIALIZATION);
    // The sound form of the same document loads.
    const std::string good = head + mesh +
                             "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                             "<vcount>3</vcount><p>0 1 2</p></polylist>" + tail + "</COLLADA>";
    write(scratch("good.dae"), good);
    ASSERT_EQ(SUModelCreateFromFile(&m, scratch("good.dae").c_str()), SU_ERROR_NONE);
    SUEntitiesRef e = nullptr;
    SUModelGetEntities(m, &e);
    // The scene node that places the geometry arrives as one group in the top-level entities.
    size_t groups = 0;
    SUEntitiesGetNumGroups(e, &groups);
    EXPECT_EQ(groups, 1u);
    SUModelRelease(&m);
}

TEST(SketchUpModel, SaveToAFolderThatIsMissingFailsAndLeavesNothing)
{
    Library lib;
    SUModelRef m = nullptr;
    SUModelCreate(&m);
    // The folder is never created, so the save has no place to write. It must report that instead
    // of making the folder.
    const std::string path = scratch("missing-folder/x.dae");
    EXPECT_EQ(SUModelSaveToFile(m, path.c_str()), SU_ERROR_SERIALIZATION);
    EXPECT_FALSE(std::filesystem::exists(path));
    SUModelRelease(&m);
}

} // namespace
