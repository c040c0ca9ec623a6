// A door drawn by its drawing section, inserted, saved as DXF and read back by ezdxf.
#include <fstream>

#include "dis_fixture.h"
#include "dxf/OdDxf.h"
#include "tests/tools/dxf_check.h"

namespace {

// Prints the block of the drawing's only INSERT, one line per entity, after a strict audit.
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
print("BLOCK", blk.name[:2])
def p(v):
    return "%g,%g,%g" % (round(v[0], 6) + 0, round(v[1], 6) + 0, round(v[2], 6) + 0)
for e in blk:
    t = e.dxftype()
    d = e.dxf
    if t == "LINE":
        print(t, d.layer, p(d.start), p(d.end))
    elif t == "ARC":
        print(t, d.layer, p(d.center), "%g" % d.radius, "%g" % round(d.start_angle, 6), "%g" % round(d.end_angle, 6))
    elif t == "TEXT":
        print(t, d.layer, d.text, p(d.insert), d.halign, d.valign)
    elif t == "ATTDEF":
        print(t, d.layer, d.tag, d.text)
    elif t == "POLYLINE":
        print(t, d.layer, len(e.vertices), e.is_closed)
    elif t == "3DFACE":
        print(t, d.layer, p(d.vtx0), p(d.vtx2))
    elif t == "HATCH":
        xs = [v[0] for path in e.paths for v in path.vertices]
        ys = [v[1] for path in e.paths for v in path.vertices]
        print(t, d.layer, d.pattern_name, "%g %g %g %g" % (min(xs), min(ys), max(xs), max(ys)))
    else:
        print(t, d.layer)
)PY";

// Follows a door from definition text to a foreign reader: interpret() makes the block, an INSERT
// refers to it, the drawing is written as DXF, and a Python script prints the block's entities for
// comparison with a fixed text.
TEST_F(DisTest, DoorBlockReadBackByEzdxf)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // The door's width comes in as $10 throughout, so one variable drives the lines, arc, outline,
    // face and hatch.
    const std::string door = "LINE\n2DINFISSI\n(0 0 0) ($10 0 0)\n"
                             "ARC\n2DINFISSI\n(0 0 0) (0 0 1) ($10 0 0 1.5707963267948966)\n"
                             "LWPLINE\n2DTELAIO\n(0 0 1) (4) (0 0 0) (0 0 0) ($10 0 0) (0 0 0) ($10 5 0) (0 0 0) "
                             "(0 5 0) (0 0 0)\n"
                             "TEXT\n2DTESTI\n(40 -20 0 201) (STANDARD) (10) (0) (0) (\"P1\")\n"
                             "ATTDEF\n2DTESTI\n(0 -40 0) (STANDARD) (8) (0) (0) (\"A\") (0) (\"CODICE\") "
                             "(\"Codice\")\n"
                             "SERIE\n(2) (0 0 210) (0 0 0) (0)\n3DFACE\n3DTELAIO\n(0 0 0) ($10 0 0) ($10 0 5) "
                             "(0 0 5) (0)\nEND_SERIE\n"
                             "HATCH\n2DTRATT\nANSI31\n4\n(5 0 0) (0 0 0) ($10 0 0) ($10 5 0) (0 5 0)\nEND\n";
    // 5100 is the success code of a section that holds a SERIE; without one it would be 1. The
    // lambda gives $10 the value 80 before the section is read.
    EXPECT_EQ(
        interpret(door, [](ParObjContext& c) { setVariable(10, kVarUser, 1, 'D', "", 80, "", 1, 0, c.variables); }),
        5100);
    ASSERT_FALSE(ctx->blockName.empty());
    const double at[3] = {500, 300, 0};
    // The script finds the block through the name in this INSERT. The insertion point 500, 300
    // does not appear in the expected text, because the block's own coordinates are printed.
    ASSERT_EQ(makeDisEntity(odutBuildList(RTDXF0, "INSERT", 2, ctx->blockName.c_str(), 8, "0", 10, at, RTNONE)),
              RTNORM);
    const std::string dxf = (dir / "porta.dxf").string(), py = (dir / "leggi.py").string();
    ASSERT_EQ(odDxfWriteFile(database(), dxf), eOk);
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(py) << kReader;
    const dxfcheck::Run r = dxfcheck::python({py, dxf});
    ASSERT_TRUE(r.ok()) << r.out << r.err;
    // The arc's 1.5707963 radians come back as 90 degrees, and the text's 201 as horizontal 1 and
    // vertical 2. The SERIE of two repeats the face 210 higher, from z 210 to 215. Only "*U" of
    // the block name is compared, since the rest is not fixed.
    const std::string expected = "INSERTS 1\n"
                                 "BLOCK *U\n"
                                 "LINE 2DINFISSI 0,0,0 80,0,0\n"
                                 "ARC 2DINFISSI 0,0,0 80 0 90\n"
                                 "POLYLINE 2DTELAIO 4 True\n"
                                 "TEXT 2DTESTI P1 40,-20,0 1 2\n"
                                 "ATTDEF 2DTESTI CODICE A\n"
                                 "3DFACE 3DTELAIO 0,0,0 80,0,5\n"
                                 "3DFACE 3DTELAIO 0,0,210 80,0,215\n"
                                 "HATCH 2DTRATT ANSI31 0 0 80 5\n";
    EXPECT_EQ(r.out, expected);
}

} // namespace
