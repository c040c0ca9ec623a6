// The objects of the library saved, read back by an independent reader and plotted by the
// console host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "dxf/OdDxf.h"
#include "library_objects_fixture.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/table_rows.h"

namespace {

// The block of the drawing's only INSERT, one line per entity (coordinates rounded to 0.01),
// after a strict audit.
constexpr const char* kReader = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors or auditor.has_fixes:
    print("AUDIT", len(auditor.errors), len(auditor.fixes))
    sys.exit(1)
refs = list(doc.modelspace().query("INSERT"))
print("INSERTS", len(refs))
blk = doc.blocks[refs[0].dxf.name]
def n(v):
    return "%g" % (round(v, 2) + 0)
def p(v):
    return "%s,%s,%s" % (n(v[0]), n(v[1]), n(v[2]))
for e in blk:
    t = e.dxftype()
    d = e.dxf
    if t == "LINE":
        print(t, d.layer, p(d.start), p(d.end))
    elif t == "ARC":
        print(t, d.layer, p(d.center), n(d.radius), n(d.start_angle), n(d.end_angle))
    elif t == "CIRCLE":
        print(t, d.layer, p(d.center), n(d.radius))
    elif t == "TEXT":
        print(t, d.layer, d.text, p(d.insert))
    elif t == "POLYLINE":
        print(t, d.layer, " ".join(p(v.dxf.location) for v in e.vertices), "closed" if e.is_closed else "open")
    elif t == "3DFACE":
        print(t, d.layer, p(d.vtx0), p(d.vtx1), p(d.vtx2), p(d.vtx3))
    elif t == "HATCH":
        xs = [v[0] for path in e.paths for v in path.vertices]
        ys = [v[1] for path in e.paths for v in path.vertices]
        print(t, d.layer, d.pattern_name, n(min(xs)), n(min(ys)), n(max(xs)), n(max(ys)))
    else:
        print(t, d.layer)
)PY";

// Every object of the table saved alone in a drawing: ezdxf reads its block back clean with
// the entities the table gives, and the console host plots the saved file. One interpreter
// reads every row; a row that fails says which and goes on to the next.
TEST_F(LibraryObjectTest, EachSavedAloneIsReadBackByEzdxfAndPlottedByTheHost)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    bool first = true;
    testrows::forEachRow(kCases, [](const LibraryCase& k) { return k.label; }, [&](const LibraryCase& k) {
        if (!first) restart(); // a folder of its own again: the reader goes with it
        first = false;
        const std::string py = (dir / "leggi.py").string();
        std::ofstream(py) << kReader;
        const int fatal = testrows::fatalFailures();
        generate(k);
        if (testrows::fatalFailures() > fatal) return;
        insertAtOrigin();
        if (testrows::fatalFailures() > fatal) return;
        const std::string dxf = (dir / (std::string(k.label) + ".dxf")).string();
        const std::string svg = (dir / (std::string(k.label) + ".svg")).string();
        ASSERT_EQ(odDxfWriteFile(gcdbHostApplicationServices()->workingDatabase(), dxf), eOk);
        const dxfcheck::Run r = dxfcheck::python({py, dxf});
        ASSERT_TRUE(r.ok()) << r.out << r.err;
        std::map<std::string, int> counts;
        std::istringstream in(r.out);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "INSERTS 1");
        while (std::getline(in, line)) ++counts[line.substr(0, line.find(' '))];
        EXPECT_EQ(counts, k.counts) << r.out;
        for (const std::string& want : k.lines) EXPECT_NE(r.out.find(want + "\n"), std::string::npos) << want << "\n" << r.out;

        const dxfcheck::Run plot = dxfcheck::run({EDFX_CADHOST, "--no-module", "--quiet", dxf, "--svg", svg});
        ASSERT_TRUE(plot.ok()) << plot.out << plot.err;
        const std::string picture = testfiles::readFile(svg);
        EXPECT_NE(picture.find("<svg"), std::string::npos);
        // The first entity's layer is drawn.
        std::istringstream first(r.out);
        std::getline(first, line);
        std::getline(first, line);
        std::istringstream words(line);
        std::string type, layer;
        words >> type >> layer;
        EXPECT_NE(picture.find("data-layer=\"" + layer + "\""), std::string::npos) << layer << " not drawn in " << svg;
    });
}

} // namespace
