// The cadastral DXF export typed in the console host on the example house with three rooms
// (one measured from a polyline, whose contour becomes a cadastral polygon), a stair and a
// north symbol: CREADOCFA with every sheet model, each file read by ezdxf (strict, audited),
// dime and GDAL, its entities counted against the handle seed and found on the sheet; the
// written file reopened, given a polygon by DOCFAPOLIG and saved by SALVADOCFA; the original
// drawing refused by SALVADOCFA; Escape, a No to the size question and a broken template
// leave no file and the drawing as it was.
//   ./dev run build/tests/scratch/test_interchange_e2e/docfa_A4_200.dxf --svg d.svg   to look at one
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/rooms/room_house.h"
#include "tests/stairs/stair_host_facts.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/table_rows.h"

namespace {

namespace fs = std::filesystem;

// One line of facts about a cadastral file: entities by kind, the handles the new ones take,
// the seed, and whether handles, layers and positions are as they must be.
constexpr const char* kFacts = R"(
import sys, ezdxf, collections
path, w, h = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
doc = ezdxf.readfile(path)
auditor = doc.audit()
seed = int(doc.header['$HANDSEED'], 16)
handles, kinds, outside, needed = [], collections.Counter(), 0, 0
def inside(p):
    return -1e-6 <= p[0] <= w + 1e-6 and -1e-6 <= p[1] <= h + 1e-6
for e in doc.modelspace():
    t = e.dxftype()
    kinds[t + ':' + e.dxf.layer] += 1
    handles.append(int(e.dxf.handle, 16))
    if t == 'POLYLINE':
        vs = list(e.vertices)
        handles += [int(v.dxf.handle, 16) for v in vs] + [int(e.seqend.dxf.handle, 16)]
        pts = [v.dxf.location for v in vs]
        if handles[-1] >= 0x2a1: needed += len(vs) + 2
    else:
        pts = [e.dxf.start, e.dxf.end] if t == 'LINE' else [e.dxf.center] if t in ('ARC', 'CIRCLE') else [e.dxf.insert]
        if int(e.dxf.handle, 16) >= 0x2a1: needed += 1
    outside += sum(1 for p in pts if not inside(p))
layers = sorted(l.dxf.name for l in doc.layers if l.dxf.name != 'Defpoints')  # ezdxf's own
print('version', doc.dxfversion, 'audit', len(auditor.errors), len(auditor.fixes))
print('handles', 'unique' if len(set(handles)) == len(handles) else 'repeated',
      'below' if max(handles) < seed else 'above', 'needed', needed, 'seed', seed - 0x2a1)
print('outside', outside)
print('layers', ' '.join(layers))
print('entities', len(doc.modelspace()))
for k in sorted(kinds): print('kind', k, kinds[k])
)";

// What the export changes for its time: the layer groups to generate and the print scale.
std::string settingsOf(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({"-c", R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for o in doc.objects:
    tags = [(t.code, t.value) for sub in o.xtags.subclasses[1:] for t in sub] if hasattr(o, 'xtags') else []
    if o.dxftype() == 'EDFX_GENGRUPPO':
        print(o.dxftype(), tags)
    if o.dxftype() == 'EDFX_SETUP':
        print('SFATSCALA', tags[1 + 95])  # the items follow the class marker in their order
)",
                                              dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
}

std::string facts(const std::string& dxf, double w, double h)
{
    const dxfcheck::Run r = dxfcheck::python({"-c", kFacts, dxf, std::to_string(w), std::to_string(h)});
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
}
int kindCount(const std::string& f, const std::string& kind)
{
    const std::size_t at = f.find("kind " + kind + " ");
    return at == std::string::npos ? 0 : std::stoi(f.substr(at + kind.size() + 6));
}

// The north symbol drawn by the host and saved as a drawing to insert as block "NORD".
std::string northSymbol()
{
    static const std::string path = [] {
        const std::string dxf = cadhost_test::scratchDir() + "/NORD.dxf";
        const cadhost_test::HostRun r = cadhost_test::runModuleScript(
            "docfa_nord", "LINE\n0,-50\n0,50\n\nLINE\n-20,20\n0,50\n20,20\n\nCIRCLE\n0,0\n40\nTEXT\n-8,-90\n20\n0\nN\n",
            {"--save", dxf});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return dxf;
    }();
    return path;
}

// The example house with two rooms at points, one from a polyline, the stair of the stair
// tests and the north symbol twice as large turned by 30 degrees, drawn once.
const std::string& docfaHouse()
{
    static const std::string dxf = [] {
        const std::string path = cadhost_test::scratchDir() + "/docfa_casa.dxf";
        const std::string nord = northSymbol();
        std::string script = testfiles::exampleScript("casa.scr") + "EDFXSETVAR\nGENPOLICONT\n1\n";
        script += "UNITAMB\n@select 1063 Cucina\n@set 154 Casa\n@set 155 270\n@ok\n1600,800\n\n250,200\n\n\n";
        script += "UNITAMB\n@select 1063 Camera\n@set 154 Casa\n@set 155 270\n@ok\n250,600\n\n\n";
        script += "PLINE\n1110,220\n1280,220\n1280,580\n1110,580\nC\n"
                  "UNITAMB\n@select 1063 Studio\n@set 154 Casa\n@set 155 270\n@ok\nPolilinea\n1110,400\n1200,400\n\n\n";
        script += stairhost::straightDefinition(11) + "-LAYER\nSet\n0\n\nCREASCALA\n" + stairhost::kPickFirstStep +
                  stairhost::kSelectStraight + "@set 1158 330\n@ok\n";
        script += "-INSERT\n" + nord.substr(0, nord.size() - 4) + "\n1500,900\n2\n2\n30\n";
        std::vector<std::string> extra = roomtest::hostSupportArgs();
        extra.insert(extra.end(), {"--save", path});
        const cadhost_test::HostRun r = cadhost_test::runModuleScript("docfa_casa", script, extra);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return path;
    }();
    return dxf;
}

cadhost_test::HostRun onTheHouse(const std::string& name, const std::string& script,
                                 const std::vector<std::string>& before = {}, const std::string& from = "")
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + "_casa.dxf";
    fs::copy_file(from.empty() ? docfaHouse() : from, dxf, fs::copy_options::overwrite_existing);
    std::vector<std::string> extra = before;
    const std::vector<std::string> support = roomtest::hostSupportArgs();
    extra.insert(extra.end(), support.begin(), support.end());
    extra.push_back(dxf);
    return cadhost_test::runModuleScript(name, script, extra);
}

std::string export_(const std::string& model, const std::string& file, const std::string& answers = "")
{
    return "CREADOCFA\n@select 1473 " + model + "\n@set 1498 Piano terra\n@ok\nALL\n\n" + answers + file + "\n";
}

struct Sheet {
    const char* model;
    double w, h;
};
constexpr Sheet kSheets[] = {{"A4_100", 19.5, 23.5}, {"A4_200", 39, 47}, {"A4_500", 97.5, 117.5},
                             {"A3_100", 26, 40.5},   {"A3_200", 52, 81}, {"A3_500", 130, 202.5}};

TEST(DocfaExport, EverySheetModelGivesAFileThreeReadersTakeWithTheCollectedPlanOnTheSheet)
{
    if (!dxfcheck::haveEzdxf() || !dxfcheck::haveDime()) GTEST_SKIP() << "ezdxf or dime missing (./dev setup)";
    const std::string dir = cadhost_test::scratchDir();
    std::string script;
    for (const Sheet& s : kSheets) {
        fs::remove(dir + "/docfa_" + s.model + ".dxf");
        script += export_(s.model, dir + "/docfa_" + s.model + ".dxf");
    }
    const cadhost_test::HostRun r = onTheHouse("docfa_models", script);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Errore"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("più di un simbolo Nord"), std::string::npos) << r.out;
    std::string first;
    testrows::forEachRow(
        kSheets, [](const Sheet& s) { return s.model; },
        [&](const Sheet& s) {
            const std::string dxf = dir + "/docfa_" + s.model + ".dxf";
            ASSERT_TRUE(fs::exists(dxf)) << r.out;
            const std::string f = facts(dxf, s.w, s.h);
            EXPECT_NE(f.find("version AC1009 audit 0 0"), std::string::npos) << f;
            // Every entity written took the handles the seed was raised by, and no more.
            const std::size_t at = f.find("needed ");
            ASSERT_NE(at, std::string::npos) << f;
            int needed = 0, seed = 0;
            std::istringstream(f.substr(at + 7)) >> needed;
            std::istringstream(f.substr(f.find(" seed ", at) + 6)) >> seed;
            EXPECT_EQ(needed, seed) << f;
            EXPECT_GT(needed, 100) << f;
            EXPECT_NE(f.find("handles unique below"), std::string::npos) << f;
            EXPECT_NE(f.find("outside 0\n"), std::string::npos) << f;
            EXPECT_NE(f.find("layers 0 DOCFA_POLIGONI MURI PILASTRI SCALE"), std::string::npos) << f;
            EXPECT_GT(kindCount(f, "LINE:MURI"), 30) << f;
            EXPECT_GT(kindCount(f, "LINE:SCALE"), 10) << f;             // the stair's outline
            EXPECT_GE(kindCount(f, "ARC:MURI"), 2) << f;                // the curved wall
            EXPECT_EQ(kindCount(f, "CIRCLE:0"), 1) << f;                // the north symbol's circle
            EXPECT_EQ(kindCount(f, "POLYLINE:DOCFA_POLIGONI"), 1) << f; // the room from its polyline
            EXPECT_GE(kindCount(f, "POLYLINE:PILASTRI") + kindCount(f, "TEXT:PILASTRI"), 1) << f;
            EXPECT_EQ(kindCount(f, "TEXT:0"), 7) << f; // two of the sheet, three rooms, the north, a door
            // The same plan on each sheet: only where it lies and how large the texts are differ.
            const std::string counts = f.substr(f.find("entities"));
            if (first.empty()) first = counts;
            EXPECT_EQ(counts, first);

            const dxfcheck::Run dime = dxfcheck::dimeCheck(dxf, dir + "/docfa_" + s.model + ".wrl");
            EXPECT_TRUE(dime.ok()) << dime.out << dime.err;
            if (dxfcheck::haveGdal()) {
                const dxfcheck::Run ogr = dxfcheck::ogrSummary(dxf);
                EXPECT_TRUE(ogr.ok()) << ogr.err;
                const std::string entities = counts.substr(9, counts.find('\n') - 9);
                EXPECT_NE(ogr.out.find("Feature Count: " + entities + "\n"), std::string::npos) << ogr.out << f;
                EXPECT_EQ(ogr.err.find("ERROR"), std::string::npos) << ogr.err;
            }
        });
    if (dxfcheck::haveLibreCad()) {
        const std::string dxf = dir + "/docfa_A4_200.dxf";
        const dxfcheck::Run lc = dxfcheck::librecadPdf(dxf);
        EXPECT_EQ(lc.exitCode, 0) << lc.out << lc.err;
        EXPECT_TRUE(fs::exists(dxfcheck::pdfBeside(dxf)));
    }
}

TEST(DocfaExport, TheChosenLayerGoesOutAsItIsOnlyWhileItIsChosen)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string dir = cadhost_test::scratchDir();
    const std::string chosen = dir + "/docfa_altro_si.dxf", ticked = dir + "/docfa_altro_no.dxf";
    fs::remove(chosen);
    fs::remove(ticked);
    const std::string lines = "-LAYER\nMake\nArredo è\n\nLINE\n100,100\n200,100\n\nCIRCLE\n300,300\n20\n"
                              "-LAYER\nSet\n0\n\n";
    const cadhost_test::HostRun r =
        onTheHouse("docfa_altro", lines + "CREADOCFA\n@check 1475 0\n@select 1474 Arredo è\n@ok\nALL\n\n" + chosen +
                                      "\nCREADOCFA\n@check 1475 1\n@ok\nALL\n\n" + ticked + "\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string yes = facts(chosen, 39, 47), no = facts(ticked, 39, 47);
    EXPECT_NE(yes.find("audit 0 0"), std::string::npos) << yes;
    EXPECT_NE(yes.find("layers 0 Arredo è DOCFA_POLIGONI"), std::string::npos) << yes;
    EXPECT_EQ(kindCount(yes, "LINE:Arredo è"), 1) << yes;
    EXPECT_EQ(kindCount(yes, "CIRCLE:Arredo è"), 1) << yes;
    EXPECT_NE(yes.find("needed"), std::string::npos);
    // Ticked: the layer's line and circle are neither walls nor objects, so nothing of them.
    EXPECT_NE(no.find("layers 0 DOCFA_POLIGONI"), std::string::npos) << no;
    EXPECT_EQ(kindCount(no, "LINE:Arredo è") + kindCount(no, "CIRCLE:Arredo è"), 0) << no;
    EXPECT_EQ(kindCount(yes, "LINE:MURI"), kindCount(no, "LINE:MURI"));
}

TEST(DocfaExport, TwoNorthSymbolsAreBothExportedWithAWarning)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string file = cadhost_test::scratchDir() + "/docfa_due_nord.dxf";
    fs::remove(file);
    const std::string nord = northSymbol();
    const cadhost_test::HostRun r = onTheHouse("docfa_due_nord", "-INSERT\n" + nord.substr(0, nord.size() - 4) +
                                                                     "\n1500,100\n1\n1\n0\n" + export_("A4_200", file));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Attenzione, sono stati esportati più di un simbolo Nord"), std::string::npos) << r.out;
    const std::string f = facts(file, 39, 47);
    EXPECT_EQ(kindCount(f, "CIRCLE:0"), 2) << f;
    EXPECT_NE(f.find("outside 0\n"), std::string::npos) << f;
}

TEST(DocfaExport, TheReopenedFileTakesPolygonsAndIsSavedOverItselfAsR12)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string dir = cadhost_test::scratchDir();
    const std::string written = dir + "/docfa_riaperto_src.dxf";
    fs::remove(written);
    ASSERT_EQ(onTheHouse("docfa_riaperto_export", export_("A4_200", written)).status, 0);
    ASSERT_TRUE(fs::exists(written));
    // Colour 9 refused; Enter at the first vertex draws nothing; a square typed with a point
    // given twice and a vertex taken back; the room's polygon recoloured by a pick on its edge
    // (the Studio room lies at 22.87..24.57 x 20.92..24.52 on this sheet); Escape after two
    // vertices draws nothing.
    const std::string script = "DOCFAPOLIG\n9\nDOCFAPOLIG\n4\n\n\n"
                               "DOCFAPOLIG\n3\n\n5,5\n10,5\n10,5\n12,7\nAnnulla\n10,10\n5,10\n\n"
                               "DOCFAPOLIG\n5\n22.869,22.7\n*cancel*\n"
                               "DOCFAPOLIG\n6\n\n1,1\n2,1\n*cancel*\n"
                               "SALVADOCFA\n@answer Yes\n@answer Yes\n";
    const std::string reopened = dir + "/docfa_riaperto_casa.dxf";
    const cadhost_test::HostRun r = onTheHouse("docfa_riaperto", script, {}, written);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(testfiles::inOrder(r.out, {"Valore colore non valido.", "Numero punti insufficienti",
                                           "Il layer DOCFA_POLIGONI è attivo", "esiste già"}))
        << r.out;
    const dxfcheck::Run check = dxfcheck::python({"-c", R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print(doc.dxfversion, len(a.errors), doc.layers.get('DOCFA_POLIGONI').dxf.color)
for e in doc.modelspace().query('POLYLINE[layer=="DOCFA_POLIGONI"]'):
    print(e.dxf.color, e.is_closed, ' '.join('%g,%g' % tuple(v.dxf.location)[:2] for v in e.vertices))
)",
                                                  reopened});
    ASSERT_TRUE(check.ok()) << check.err;
    // Saved as R12 with the layer switched off; the new polygon's vertices come last first.
    EXPECT_NE(check.out.find("AC1009 0 -7\n"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("5 True 22.8693,24.517 24.5693,24.517"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("3 True 5,10 10,10 10,5 5,5\n"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("6 True"), std::string::npos) << check.out;
}

TEST(DocfaExport, NeitherCommandWritesOverTheDrawingItDidNotWrite)
{
    const std::string original = cadhost_test::scratchDir() + "/docfa_originale_casa.dxf";
    const cadhost_test::HostRun r = onTheHouse("docfa_originale", "SALVADOCFA\n" + export_("A4_200", original));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("non è un file Docfa"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Il file scelto è il disegno corrente"), std::string::npos) << r.out;
    EXPECT_EQ(testfiles::readFile(original), testfiles::readFile(docfaHouse()));
}

TEST(DocfaExport, EscapeANoOrABrokenTemplateWriteNothingAndLeaveTheDrawingAsItWas)
{
    const std::string dir = cadhost_test::scratchDir();
    const std::string broken = dir + "/docfa_modello_rotto";
    fs::create_directories(broken);
    {
        std::string tpl = testfiles::readFile(std::string(EDFX_SOURCE_DIR) + "/support/A4_200.dxf");
        // Ends before the entities section.
        tpl.resize(tpl.rfind("  0", tpl.rfind("SECTION", tpl.find("ENTITIES"))));
        testfiles::writeFile(broken + "/A4_200.dxf", tpl);
    }
    struct Row {
        const char* name;
        std::string script;
        const char* message;
        bool broken = false;
    };
    const std::string out = dir + "/docfa_niente.dxf";
    const Row rows[] = {
        {"escape at the dialog", "CREADOCFA\n@cancel\n", nullptr},
        {"escape at the selection", "CREADOCFA\n@ok\n*cancel*\n", nullptr},
        {"escape at the file", "CREADOCFA\n@ok\nALL\n\n*cancel*\n", nullptr},
        // Twice as large as the sheet each way: the continue question answered No.
        {"too large", "EDFXSETVAR\nSFTMTCM\n0.5\nCREADOCFA\n@select 1473 A4_100\n@ok\nALL\n\n@answer No\n",
         "Vuoi continuare ugualmente?"},
        {"broken template", export_("A4_200", out), " Errore 5 nella scrittura del file DXF.", true},
    };
    testrows::forEachRow(
        rows, [](const Row& row) { return row.name; },
        [&](const Row& row) {
            fs::remove(out);
            const std::string name = std::string("docfa_niente_") + std::to_string(&row - rows);
            const std::string drawing = dir + "/" + name + "_casa.dxf";
            const cadhost_test::HostRun r =
                onTheHouse(name, row.script + "EDFXSETVAR\nSFTMTCM\n1\nSAVEAS\n2013\n" + drawing + "\nYes\n",
                           row.broken ? std::vector<std::string>{"--support", broken} : std::vector<std::string>{});
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            if (row.message) {
                EXPECT_NE(r.out.find(row.message), std::string::npos) << r.out;
            }
            EXPECT_FALSE(fs::exists(out)) << r.out;
            // The settings the export changes for its time (3-D layers kept out, the print scale)
            // are back as they were.
            EXPECT_EQ(cadhost_test::savedDrawingPart(drawing), cadhost_test::savedDrawingPart(docfaHouse()));
            const std::string settings = settingsOf(drawing);
            EXPECT_EQ(settings.find("'3D*'"), std::string::npos) << settings;
            EXPECT_NE(settings.find("SFATSCALA (1070, 50)"), std::string::npos) << settings;
        });
}

TEST(DocfaExport, APlanTooWideButNotTooHighIsTurnedOntoTheSheetWhenTheUserSaysSo)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string file = cadhost_test::scratchDir() + "/docfa_ruotato.dxf";
    fs::remove(file);
    // A third larger: 21.4 m wide, 13.6 m high, on a sheet 19.5 wide and 23.5 high.
    const cadhost_test::HostRun r =
        onTheHouse("docfa_ruotato", "EDFXSETVAR\nSFTMTCM\n0.75\n" + export_("A4_100", file, "@answer Yes\n"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Vuoi che ruoti il disegno di 90 gradi?"), std::string::npos) << r.out;
    const std::string f = facts(file, 19.5, 23.5);
    EXPECT_NE(f.find("outside 0\n"), std::string::npos) << f;
    EXPECT_NE(f.find("audit 0 0"), std::string::npos) << f;
}

} // namespace
