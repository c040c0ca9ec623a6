// FSCALA with "&Oggetti" ticked through the console host on a room whose walls were drawn by
// MURO and whose door and window came from the object library by OGGETTO: from 1:100 to a new
// 1:200 every opening is regenerated without its 3-D parts, back at 1:100 they come back; the
// wall cuts stay as the insertion made them. Each drawing saved by the host and read by ezdxf.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"

namespace {

using cadhost_test::runWithOpeningLibrary;

// Per object INSERT (by handle): its definition name, its block and the layers of the block's
// entities with their counts; then the anonymous blocks no INSERT names.
struct SavedObject {
    std::string definition, block;
    std::map<std::string, int> layers;
};
struct SavedObjects {
    std::map<std::string, SavedObject> byHandle;
    std::set<std::string> unreferenced;
};

SavedObjects savedObjects(const std::string& dxf)
{
    const char* code = R"(import sys, ezdxf
from collections import Counter
doc = ezdxf.readfile(sys.argv[1])
problems = doc.audit()
if problems.errors: sys.exit("audit: " + str(problems.errors))
named = set()
for b in doc.blocks:
    for e in b:
        if e.dxftype() == "INSERT": named.add(e.dxf.name.upper())
for e in doc.modelspace().query("INSERT"):
    if not e.has_xdata("EDFX5$_$PARAMETRI-"): continue
    x = e.get_xdata("EDFX5$_$PARAMETRI-")
    c = Counter(s.dxf.layer for s in doc.blocks.get(e.dxf.name))
    print("OBJ", e.dxf.handle, x[0].value, e.dxf.name, " ".join("%s=%d" % kv for kv in sorted(c.items())))
for b in doc.blocks:
    if b.name.startswith("*U") and b.name.upper() not in named: print("FREE", b.name)
)";
    dxfcheck::Run r = dxfcheck::python({"-c", code, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    SavedObjects s;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string kind, handle;
        l >> kind;
        if (kind == "FREE") {
            std::string name;
            l >> name;
            s.unreferenced.insert(name);
            continue;
        }
        SavedObject o;
        l >> handle >> o.definition >> o.block;
        std::string pair;
        while (l >> pair) o.layers[pair.substr(0, pair.find('='))] = std::stoi(pair.substr(pair.find('=') + 1));
        s.byHandle[handle] = o;
    }
    return s;
}

int onLayersStarting(const SavedObject& o, const std::string& prefix)
{
    int n = 0;
    for (const auto& [layer, count] : o.layers)
        if (layer.rfind(prefix, 0) == 0) n += count;
    return n;
}

std::map<std::string, int> withoutLayersStarting(const SavedObject& o, const std::string& prefix)
{
    std::map<std::string, int> m;
    for (const auto& [layer, count] : o.layers)
        if (layer.rfind(prefix, 0) != 0) m[layer] = count;
    return m;
}

std::multiset<std::string> wallFaces(const std::string& dxf)
{
    std::multiset<std::string> v;
    for (const savedlines::SavedLine& l : savedlines::savedLines(dxf))
        if (l.layer.rfind("EDFX2DMURI", 0) == 0)
            v.insert(l.layer + " " + savedlines::seg(l.x1, l.y1, l.x2, l.y2) + " " + l.xdata);
    return v;
}

TEST(PrintScaleObjectsThroughTheHost, OpeningsLoseTheirThreeDPartsAt200AndGetThemBackAt100)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    // A closed room of "Muro esterno 30", a door 100 from the bottom wall's end and a window
    // 100 from the top wall's end; the drawing set to 1:100 first.
    const std::string base = runWithOpeningLibrary("fscala_obj_base",
                                        "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n"
                                        "@click 1072\n0,0\n600,0\n600,400\n0,400\nChiusura\n"
                                        "OGGETTO\nPORTA1A\n200,0\n100\nOGGETTO\nFINESTRA1\n300,400\n100\n"
                                        "FSCALA\n@select 1047 100\n@ok\n",
                                        "");
    const SavedObjects at100 = savedObjects(base);
    ASSERT_EQ(at100.byHandle.size(), 2u);
    std::set<std::string> definitions;
    for (const auto& [h, o] : at100.byHandle) {
        definitions.insert(o.definition);
        EXPECT_GT(onLayersStarting(o, "3D"), 0) << h << " " << o.definition;
        EXPECT_GT(onLayersStarting(o, "2D"), 0) << h << " " << o.definition;
    }
    EXPECT_EQ(definitions, (std::set<std::string>{"PORTA1A", "FINESTRA1"}));
    const std::multiset<std::string> cut = wallFaces(base);

    // A new scale 1:200 added and chosen, the objects' update ticked.
    cadhost_test::HostRun r200;
    const std::string to200 =
        runWithOpeningLibrary("fscala_obj_200", "FSCALA\n@set 1046 200\n@click 5\n@check 1045 1\n@ok\n", base, &r200);
    const SavedObjects at200 = savedObjects(to200);
    ASSERT_EQ(at200.byHandle.size(), 2u) << r200.out;
    for (const auto& [h, o] : at200.byHandle) {
        SCOPED_TRACE(h + " " + o.definition);
        ASSERT_EQ(at100.byHandle.count(h), 1u);
        const SavedObject& before = at100.byHandle.at(h);
        EXPECT_NE(o.block, before.block) << "not regenerated";
        EXPECT_EQ(onLayersStarting(o, "3D"), 0);
        EXPECT_EQ(withoutLayersStarting(o, "3D"), withoutLayersStarting(before, "3D"));
    }
    EXPECT_TRUE(at200.unreferenced.empty()) << *at200.unreferenced.begin();
    EXPECT_EQ(wallFaces(to200), cut);

    // Back to 1:100: the same objects with their 3-D parts again, the cuts still as made.
    const std::string back =
        runWithOpeningLibrary("fscala_obj_100", "FSCALA\n@select 1047 100\n@check 1045 1\n@ok\n", to200);
    const SavedObjects again = savedObjects(back);
    ASSERT_EQ(again.byHandle.size(), 2u);
    for (const auto& [h, o] : again.byHandle) {
        SCOPED_TRACE(h + " " + o.definition);
        EXPECT_NE(o.block, at200.byHandle.at(h).block);
        EXPECT_EQ(o.layers, at100.byHandle.at(h).layers);
    }
    EXPECT_TRUE(again.unreferenced.empty());
    EXPECT_EQ(wallFaces(back), cut);

    // Without the objects' box nothing of them changes.
    const std::string plain = runWithOpeningLibrary("fscala_obj_plain", "FSCALA\n@set 1046 200\n@click 5\n@ok\n", base);
    const SavedObjects untouched = savedObjects(plain);
    for (const auto& [h, o] : untouched.byHandle) EXPECT_EQ(o.block, at100.byHandle.at(h).block) << h;
}

} // namespace
