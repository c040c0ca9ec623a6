// FSCALA through the console host on a drawing made by an independent writer (ezdxf): a symbol,
// two dimensions and a wall and a roof hatch at 1:100, the scale changed to 1:50 in the dialog, the saved drawing read
// back by ezdxf; Annulla leaves the drawing as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::HostRun;

// A block reference marked as a module symbol at 80, 80, 1, a dimension of a module style (its
// prefix in lower case) and one of another style.
const char* kMakeDrawing = R"(
import sys, ezdxf
doc = ezdxf.new('R2013')
doc.appids.new('EDFX5$_$SIMBOLI-')
b = doc.blocks.new('SIMBOLO')
b.add_line((0, 0), (1, 0))
for name in ('edfxQuote', 'Altro'):
    doc.dimstyles.new(name)
msp = doc.modelspace()
ins = msp.add_blockref('SIMBOLO', (10, 20), dxfattribs={'xscale': 80, 'yscale': 80, 'zscale': 1})
ins.set_xdata('EDFX5$_$SIMBOLI-', [(1000, 'S')])
for i, name in enumerate(('edfxQuote', 'Altro')):
    d = msp.add_linear_dim(base=(0, 50 + 20 * i), p1=(0, 0), p2=(100, 0), dimstyle=name)
    d.render()
# A roof hatch (its record on the HATCH) and a wall hatch (its record on the block's INSERT),
# both at pattern scale 7, over one square.
app = 'EDFX5$_$TRATTEGGI-'
doc.appids.new(app)
square = [(0, 0, 0), (100, 0, 0), (100, 100, 0), (0, 100, 0)]
def record(kind, layer):
    tags = [(1070, kind), (1040, 7.0), (1040, 0.0), (1000, 'ANSI31'), (1010, (0, 0, 0)), (1010, (100, 0, 0)),
            (1010, (0, 100, 0)), (1000, layer), (1002, '{')]
    for p in square:
        tags += [(1010, p), (1070, 0)]
    return tags + [(1002, '}')]
roof = msp.add_hatch(dxfattribs={'layer': '2DTETTI_H'})
roof.set_pattern_fill('ANSI31', scale=7)
roof.paths.add_polyline_path([p[:2] for p in square])
roof.set_xdata(app, record(1, '2DTETTI'))
blk = doc.blocks.new_anonymous_block()
h = blk.add_hatch(dxfattribs={'layer': '2DMURI'})
h.set_pattern_fill('ANSI31', scale=7)
h.paths.add_polyline_path([(p[0] + 300, p[1]) for p in square])
wall = msp.add_blockref(blk.name, (0, 0))
wall.set_xdata(app, record(3, '2DMURI'))
doc.saveas(sys.argv[1])
)";

// Prints one line per fact, so the tests can search for exact text. A TRATTEGGIO line gives the
// kind (first 1070 of the record), the pattern scale kept in the record (first 1040) and then the
// scale of each real HATCH: the entity itself, or those inside the block when the record sits on
// an INSERT. Record and hatch can disagree, so both are printed: "TRATTEGGIO 3 2 2" is kind 3,
// record 2, one hatch at 2. A dimension with no dimscale of its own prints 1.
const char* kReadBack = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
for e in msp.query('INSERT'):
    if e.has_xdata('EDFX5$_$SIMBOLI-'):
        print('SIMBOLO %g %g %g' % (e.dxf.xscale, e.dxf.yscale, e.dxf.zscale))
for d in msp.query('DIMENSION'):
    print('QUOTA %s %g' % (d.dxf.dimstyle, d.override().get('dimscale', 1)))
for e in msp:
    if not e.has_xdata('EDFX5$_$TRATTEGGI-'):
        continue
    tags = e.get_xdata('EDFX5$_$TRATTEGGI-')
    kind = [t.value for t in tags if t.code == 1070][0]
    rec = [t.value for t in tags if t.code == 1040][0]
    hs = [e] if e.dxftype() == 'HATCH' else [x for x in doc.blocks[e.dxf.name] if x.dxftype() == 'HATCH']
    print('TRATTEGGIO %d %g %s' % (kind, rec, ' '.join('%g' % x.dxf.pattern_scale for x in hs)))
)";

// A failing script marks the test failed but still returns what it printed, because gtest's ASSERT
// macros cannot be used in a function that returns a value. Callers then go on with partial or
// empty text.
std::string python(const std::string& code, const std::string& arg)
{
    dxfcheck::Run r = dxfcheck::python({"-c", code, arg});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// Plain substring search. A "\n" at the end of the text pins the last number: "TRATTEGGIO 1 7 7\n"
// does not match a line that goes on with the scale of a second hatch.
bool shows(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// Two runs in a chain: the second starts from the drawing the first one saved, so it also shows
// that a rescaled drawing can be rescaled again.
TEST(PrintScaleThroughTheHost, From100To50RescalesSymbolsAndModuleDimensions)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const std::string dir = cadhost_test::scratchDir();
    const std::string base = dir + "/fscala_base.dxf", out = dir + "/fscala_50.dxf";
    // An output left by an earlier run would otherwise be read back as if this run had saved it.
    std::filesystem::remove(out);
    python(kMakeDrawing, base);
    // The drawing first set to 1:100 without updates, then the row 50 chosen with symbols and
    // dimensions ticked.
    HostRun r = cadhost_test::runModuleScript(
        "fscala_50", "FSCALA\n@select 1047 100\n@ok\nFSCALA\n@select 1047 50\n@check 1040 1\n@check 1053 1\n@check 1041 1\n@ok\n",
        {base, "--save", out});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string seen = python(kReadBack, out);
    // x and y go from 80 to 40, while z stays at the 1 it was inserted with.
    EXPECT_TRUE(shows(seen, "SIMBOLO 40 40 1")) << seen << r.out;
    EXPECT_TRUE(shows(seen, "QUOTA edfxQuote 50")) << seen << r.out;
    // The style that is not the module's gets no dimscale, so the reader falls back to 1.
    EXPECT_TRUE(shows(seen, "QUOTA Altro 1")) << seen << r.out;
    // The wall hatch remade at factor 6 of 1:50, the roof hatch left alone.
    EXPECT_TRUE(shows(seen, "TRATTEGGIO 3 2 2\n")) << seen << r.out;
    // Record and hatch both still hold the 7 they were drawn with, since the roof hatches' box was
    // not ticked in this run.
    EXPECT_TRUE(shows(seen, "TRATTEGGIO 1 7 7\n")) << seen << r.out;
    // The values above can be read from a drawing that still has structural errors, so the saved
    // file gets a check of its own.
    dxfcheck::Run check = dxfcheck::ezdxfCheck(out);
    EXPECT_TRUE(check.ok()) << check.err << check.out;

    // Back to 100 with every box ticked: the symbol at factor 5 of 1:100 again.
    const std::string back = dir + "/fscala_100.dxf";
    HostRun r2 = cadhost_test::runModuleScript(
        "fscala_100", "FSCALA\n@select 1047 100\n@click 3\n@ok\n", {out, "--save", back});
    ASSERT_EQ(r2.status, 0) << r2.out << r2.err;
    const std::string seen2 = python(kReadBack, back);
    EXPECT_TRUE(shows(seen2, "SIMBOLO 80 80 1")) << seen2 << r2.out;
    EXPECT_TRUE(shows(seen2, "QUOTA edfxQuote 100")) << seen2 << r2.out;
    EXPECT_TRUE(shows(seen2, "TRATTEGGIO 3 4 4\n")) << seen2 << r2.out;
    // The roof hatch was skipped at 1:50 and still stood at 7. It lands on 4 like the wall hatch
    // that came from 2, so an update sets the factor of the new scale and does not multiply the
    // old value by a ratio.
    EXPECT_TRUE(shows(seen2, "TRATTEGGIO 1 4 4\n")) << seen2 << r2.out;
}

// The host opens and saves the same base twice, once with an empty script and once with a dialog
// that is edited and then cancelled. Comparing two saves by the host, not a save with the ezdxf
// original, keeps the host's own rewriting of the file out of the result.
TEST(PrintScaleThroughTheHost, AnnullaLeavesTheDrawingAsItWas)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const std::string dir = cadhost_test::scratchDir();
    const std::string base = dir + "/fscala_annulla_base.dxf";
    python(kMakeDrawing, base);
    const std::string plain = dir + "/fscala_plain.dxf", cancelled = dir + "/fscala_annulla.dxf";
    HostRun a = cadhost_test::runModuleScript("fscala_plain", "", {base, "--save", plain});
    HostRun b = cadhost_test::runModuleScript(
        "fscala_annulla", "FSCALA\n@select 1047 50\n@set 104 7\n@check 1040 1\n@click 5\n@cancel\n",
        {base, "--save", cancelled});
    ASSERT_EQ(a.status, 0) << a.out << a.err;
    ASSERT_EQ(b.status, 0) << b.out << b.err;
    EXPECT_EQ(cadhost_test::savedDrawingPart(plain), cadhost_test::savedDrawingPart(cancelled));
    // Two equal files could both have lost the content, so the symbol is also looked up by value.
    EXPECT_TRUE(shows(python(kReadBack, cancelled), "SIMBOLO 80 80 1"));
}

} // namespace

namespace {

// The strata layer's blocks with their hatches, and the 3-D wall faces.
const char* kStrataReader = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
print('FACCE3D', len(msp.query('3DFACE')))
for e in msp.query('INSERT'):
    if e.dxf.layer.upper().startswith('EDFXBLOCCHI_DI_STRAT'):
        hs = sorted('%s:%g' % (h.dxf.pattern_name, h.dxf.pattern_scale) for h in doc.blocks[e.dxf.name] if h.dxftype() == 'HATCH')
        print('STRATI', ' '.join(hs))
)";

// Counts the lines that begin with start. A hit in the middle of a line is passed over: for
// "STRATI", the text "STRATI a\nx STRATI\nSTRATI b" gives 2.
int countLines(const std::string& text, const std::string& start)
{
    int n = 0;
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1))
        if (at == 0 || text[at - 1] == '\n') ++n;
    return n;
}

// Evaluated with the other namespace-scope objects, before the tests run, so the example script is
// fetched even when the tests that use it are skipped or filtered out.
const std::string kHouse = testfiles::exampleScript("casa_muri.scr");

// A run without FSCALA gives the reference count of 3-D faces. Each case then draws the house
// again from nothing, so no case depends on the drawing of another.
TEST(PrintScaleThroughTheHost, WallStrataFollowTheScaleAndTheThreeDFacesStay)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const std::string dir = cadhost_test::scratchDir();
    struct Case {
        std::string name, script;
        std::string wantBrick, notBrick; // the outer walls' brick hatch, and the other scale's
    };
    // The house at 1:50, its 3-D faces made; the strata redrawn at 1:100, then at 1:50 again
    // (one set of blocks, the last scale's), then at a new 1:250.
    const std::string to100 = "FSCALA\n@select 1047 100\n@check 1044 1\n@ok\n";
    const std::string to50 = "FSCALA\n@select 1047 50\n@check 1044 1\n@ok\n";
    // 250 is not in the list, so it is typed into 1046 and added with button 5, which also makes
    // it the selected row. The other two scales are just selected.
    const std::string to250 = "FSCALA\n@set 1046 250\n@click 5\n@check 1044 1\n@ok\n";
    // Each script carries its full history: the second case goes through 1:100 before it returns
    // to 1:50, so strata left over from 1:100 would show up as ANSI31:2. Empty strings in the last
    // case switch off the hatch checks and leave only the comparison of the faces.
    const std::vector<Case> cases = {
        {"fscala_strati_100", kHouse + "M3D\n\n" + to100, "ANSI31:2", "AR-SAND:0.5"},
        {"fscala_strati_50", kHouse + "M3D\n\n" + to100 + to50, "ANSI31:1", "ANSI31:2"},
        {"fscala_strati_250", kHouse + "M3D\n\n" + to250, "", ""},
    };
    const std::string plainDxf = dir + "/fscala_strati_m3d.dxf";
    HostRun plain = cadhost_test::runModuleScript("fscala_strati_m3d", kHouse + "M3D\n\n", {"--save", plainDxf});
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    const std::string before = python(kStrataReader, plainDxf);
    ASSERT_TRUE(shows(before, "FACCE3D ")) << before;
    // With no faces in the reference drawing, the comparison in the loop would hold without
    // proving anything.
    ASSERT_FALSE(shows(before, "FACCE3D 0\n")) << before;
    // Cuts out the line without its newline. The loop adds "\n" again when it searches, so that a
    // count of 24 could not match 240.
    const std::string facesLine = before.substr(before.find("FACCE3D"), before.find('\n', before.find("FACCE3D")) - before.find("FACCE3D"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dxf = dir + "/" + c.name + ".dxf";
        HostRun r = cadhost_test::runModuleScript(c.name, c.script, {"--save", dxf});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::string seen = python(kStrataReader, dxf);
        EXPECT_TRUE(shows(seen, facesLine + "\n")) << seen << before;
        if (!c.wantBrick.empty()) {
            // The reader prints one STRATI line per INSERT on the strata layer. The 1:50 case has
            // run two updates by now, and inserts kept from the first would push the count above
            // 7.
            EXPECT_EQ(countLines(seen, "STRATI"), 7) << seen << r.out;
            EXPECT_TRUE(shows(seen, c.wantBrick)) << seen;
            EXPECT_FALSE(shows(seen, c.notBrick)) << seen;
        }
    }
}

// Each case opens the dialog on a fresh drawing, works on it, prints its state with @show and
// cancels, so nothing carries over to the next case.
TEST(PrintScaleThroughTheHost, TheDialogAddsAndDeletesScales)
{
    struct Case {
        std::string name, lines;
        std::vector<std::string> shown; // in this order in the last @show
    };
    // A new scale copies the factors of the selected row: 10 is added with 100 selected and shows
    // 100's "80", not the "40" of 1:50. New rows go to the end of the list, unsorted. Deleting 100
    // selects 50 and shows its "40". In the last case the first click leaves one row and the
    // second is refused. Cases with an empty list are judged by their message alone.
    const std::vector<Case> cases = {
        // 1:50 current: 200 takes its factors and becomes the selected row.
        {"fscala_add200", "@set 1046 200\n@click 5\n", {"[\"50\", \"100\", *\"200\"]", "15", "3", "15", "20", "3.5", "40", "2", "5", "2", "50"}},
        {"fscala_add10", "@select 1047 100\n@set 1046 10\n@click 5\n", {"[\"50\", \"100\", *\"10\"]", "\"80\""}},
        {"fscala_dup", "@set 1046 100\n@click 5\n", {}},
        {"fscala_del_last", "@select 1047 100\n@click 1052\n", {"[*\"50\"]", "\"40\""}},
        {"fscala_del_one", "@click 1052\n@click 1052\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRun r = cadhost_test::runModuleScript(c.name, "FSCALA\n" + c.lines + "@show\n@cancel\n", {});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // Keeps the text from the last dialog title on, so earlier output cannot satisfy the
        // ordered search. When the title is missing the whole output is used, because substr would
        // throw on npos.
        const std::string shown = r.out.substr(r.out.rfind("Fattori di scala stampa") == std::string::npos ? 0 : r.out.rfind("Fattori di scala stampa"));
        EXPECT_TRUE(cadhost_test::inOrder(shown, c.shown)) << r.out;
        if (c.name == "fscala_dup") EXPECT_TRUE(shows(r.out, "Fattore di scala già presente")) << r.out;
        if (c.name == "fscala_del_one") EXPECT_TRUE(shows(r.out, "Almeno un fattore di scala deve essere presente")) << r.out;
    }
}

// A scale the drawing cannot store (its denominator is 16-bit, in the table and in SFATSCALA) is
// refused in the dialog with a message that gives the range, and the box keeps the focus until
// it holds one that fits; the largest that fits is taken.
TEST(PrintScaleThroughTheHost, AScaleTheDrawingCannotStoreIsRefused)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const char* kScales = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for o in doc.objects:
    if o.dxftype() == 'EDFX_FSCALA':
        print(' '.join(str(t.value) for sub in o.xtags.subclasses for t in sub if t.code == 170))
)";
    struct Case {
        const char* typed;
        const char* scales; // the count, then the rows
        const char* current;
    };
    // 32767 is the largest signed 16-bit value and 32768 the first above it. 99999999999 does not
    // fit in 32 bits either, so a conversion that wraps or overflows would show here. The refused
    // cases end with 200 because the script types that value next.
    const Case cases[] = {
        {"32768", "3 50 100 200", "200"},
        {"40000", "3 50 100 200", "200"},
        {"99999999999", "3 50 100 200", "200"},
        {"32767", "3 50 100 32767", "32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // 200 is entered only after a refusal, so a current scale of 200 identifies the refused
        // cases.
        const bool refused = std::string(c.current) == "200";
        const std::string dxf = cadhost_test::scratchDir() + "/fscala_16bit.dxf";
        // @show comes straight after the first attempt, before the correction, so it captures the
        // list as the refusal left it. The variable is asked for last, so its value is the final
        // line of the output.
        HostRun r = cadhost_test::runModuleScript("fscala_16bit",
                                                  "FSCALA\n@set 1046 " + std::string(c.typed) + "\n@click 5\n@show\n" +
                                                      (refused ? "@set 1046 200\n@click 5\n" : "") +
                                                      "@ok\n(edfxgetvar \"SFATSCALA\")\n",
                                                  {"--save", dxf});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // Compared with refused instead of only expected true, so the message must also stay away
        // when 32767 is accepted.
        EXPECT_EQ(shows(r.out, "Valore non valido: ammessi i valori da 1 a 32767"), refused) << r.out;
        EXPECT_EQ(
            shows(r.out, refused ? "1047 listbox [*\"50\", \"100\"]" : "1047 listbox [\"50\", \"100\", *\"32767\"]"),
            true)
            << r.out;
        // Takes the last line of the output. The search starts at size - 2 to step over the
        // closing newline: in "a\n200\n" it finds index 1 and leaves "200\n". The size test comes
        // first because the subtraction would wrap on shorter output.
        EXPECT_TRUE(r.out.size() >= 2 &&
                    r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1) == std::string(c.current) + "\n")
            << r.out;
        // The whole output is compared, so a second scale table in the drawing would fail too.
        EXPECT_EQ(python(kScales, dxf), std::string(c.scales) + "\n");
    }
}

// Every update that makes INSERTs again takes their old blocks with them: after updates run
// twice in one session the drawing holds no anonymous block that nothing inserts, and as many
// as one update makes.
TEST(PrintScaleThroughTheHost, UpdatesLeaveNoBlockThatNothingInserts)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    // Gathers the names used by INSERTs in every block, the model space layout included, so a
    // block that is only nested in another one counts as used. Names are compared in upper case
    // because block names ignore case.
    const char* kBlocks = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
named = set()
for b in doc.blocks:
    for e in b:
        if e.dxftype() == 'INSERT': named.add(e.dxf.name.upper())
anonymous = [b.name for b in doc.blocks if b.name.startswith('*U')]
print('ANONIMI', len(anonymous))
for n in anonymous:
    if n.upper() not in named: print('LIBERO', n)
)";
    const std::string dir = cadhost_test::scratchDir();
    const std::string hatched = dir + "/fscala_blocchi_tratteggi.dxf";
    python(kMakeDrawing, hatched);
    const std::string house = cadhost_test::readFile(std::string(EDFX_SOURCE_DIR) + "/examples/casa.scr");
    // An empty drawing means that the script draws the content itself; otherwise the named file is
    // opened and the script holds only the updates.
    struct Case {
        std::string name, drawing, script, update;
    };
    const std::vector<Case> cases = {
        {"fscala_blocchi_strati", "", kHouse, "@check 1044 1\n"},
        {"fscala_blocchi_tutto", "", house, "@click 3\n@check 1044 1\n@check 1045 1\n"},
        {"fscala_blocchi_tratteggi", hatched, "", "@check 1041 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> extra = {"--support", std::string(EDFX_SOURCE_DIR) + "/support/LIBRERIA/APERTURE",
                                          "--support", std::string(EDFX_SOURCE_DIR) + "/support/LIBRERIA/STRUTTURE"};
        if (!c.drawing.empty()) extra.push_back(c.drawing);
        std::string counts[2];
        // Runs the case from the start twice, with one update and then with two. The second
        // session sets 1:50 and then 1:100, so its last update has the blocks of the one before to
        // replace.
        for (int times = 1; times <= 2; ++times) {
            std::string script = c.script;
            for (int k = 0; k < times; ++k)
                script += "FSCALA\n@select 1047 " + std::string(k % 2 ? "100" : "50") + "\n" + c.update + "@ok\n";
            const std::string dxf = dir + "/" + c.name + std::to_string(times) + ".dxf";
            std::vector<std::string> args = extra;
            args.insert(args.end(), {"--save", dxf});
            HostRun r = cadhost_test::runModuleScript(c.name, script, args);
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            counts[times - 1] = python(kBlocks, dxf);
            EXPECT_FALSE(shows(counts[times - 1], "LIBERO")) << counts[times - 1];
        }
        // Compares the full reports. Without LIBERO lines each is just the ANONIMI count, and
        // blocks left by the first of two updates would make the second count larger.
        EXPECT_EQ(counts[1], counts[0]);
    }
}

} // namespace
