// OPZAPER on doors and windows of the object library, generated and written by the object
// engine as an insertion does once the object is placed: the kind of each, then the options of
// each page through the console host, read back by ezdxf.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dxf/OdDxf.h"
#include "parobj/context.h"
#include "parobj/deffile.h"
#include "parobj/dis_aux.h"
#include "parobj/dis_interp.h"
#include "parobj/expr.h"
#include "parobj/parobj_insert.h"
#include "parobj/varsection.h"
#include "projectdata/opening_options.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/host_script_drawing.h"

namespace {

// Builds four library objects with the object engine, places them in one drawing and compares what
// each page of the sheet changes on them. insert() takes a definition through its sections in a
// fixed order and ends with the written INSERT, whose kind is tested in process. The drawing is
// then saved once, and each script runs on that file, so a case expects none of the changes of the
// case before it.
const std::filesystem::path kApertures = std::filesystem::path(EDFX_SOURCE_DIR) / "support" / "LIBRERIA" / "APERTURE";

// One line per INSERT: its definition, then the option pairs that differ from the drawing's
// defaults (sorted), or "-".
const char* const kReadBack =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "defaults = {11659: 2.5, 11658: 4, 11657: 5, 11656: 1.5, 11655: 6, 10006: 90, 11813: 8, 11812: 4,\n"
    "            11811: 15, 11648: 0.7, 11647: 6, 11646: 6, 11645: 5.5, 10004: 0, 11802: 4, 11801: 5,\n"
    "            11638: 0.7, 11637: 5.5, 11636: 6, 11635: 5, 11634: 1}\n"
    "for e in doc.modelspace().query('INSERT'):\n"
    "    name = e.get_xdata('EDFX5$_$PARAMETRI-')[0][1]\n"
    "    items = list(e.get_xdata('EDFX5$_$PARASPEC-'))\n"
    "    changed = []\n"
    "    for k in range(0, len(items) - 1, 2):\n"
    "        n, v = items[k][1], items[k + 1][1]\n"
    "        if n in defaults and defaults[n] != v: changed.append('%d=%g' % (n, v))\n"
    "    print(name, ' '.join(sorted(changed)) or '-')\n";

class LibraryOpenings : public HostScriptDrawing {
protected:
    void SetUp() override
    {
        HostScriptDrawing::SetUp();
        SetUpScratch("opzaper_lib_");
        // A skip raised inside a called function ends only that function, so the flag is tested
        // here before the library list is touched.
        if (IsSkipped()) return;
        setSetupShort(261, 0); // no fixed-point marker
        EDFX_LIBOBJOPT* lib = openLibObjOptObject(false);
        ASSERT_TRUE(lib);
        // The list is replaced by this one folder before the first insert(), which names its
        // definitions without a path.
        lib->listForWrite() = {kApertures.string()};
        lib->close();
    }
    // The object generated and its INSERT written at (x, 0, 300); its entity name in `e`.
    void insert(const char* name, double x, ads_name e)
    {
        auto c = createParObjContext(name);
        fillSystemVariables(*c);
        ASSERT_EQ(loadDefinitionFile(*c, name), 1) << out();
        ASSERT_EQ(readVarSection(true, *c), 0) << out();
        deriveObjectClass(*c);
        ASSERT_EQ(readTipoSection(*c), 1) << out();
        const double unit = parObjUnitFactor();
        ASSERT_TRUE(evaluateCalculatedVariables(c->variables, unit)) << out();
        ASSERT_EQ(readPfissiSection(*c, true), 1) << out();
        ASSERT_EQ(readDragSection(*c), 1) << out();
        // Evaluated a second time because the PFISSI and DRAG sections were read after the first
        // pass.
        ASSERT_TRUE(evaluateCalculatedVariables(c->variables, unit)) << out();
        for (auto* reader : {readIsoltrattSection, readComSection, readTabelleSection, readTagSections,
                             readPoligSection, readDetpoligSection, readSt3dplaneSection})
            ASSERT_EQ(reader(*c), 1) << out();
        ASSERT_EQ(findDefinitionSection("DIS", *c->definitionFile, true), 1);
        AAR_LAYERC layers;
        const int st = interpretDisSection(*c, layers, nullptr);
        // Two results count as success here, 1 and kDisDone; the status is printed on failure to
        // tell other values apart.
        ASSERT_TRUE(st == 1 || st == kDisDone) << st << out();
        c->insertLayer = "0";
        c->insertionPoint[0] = x;
        c->insertionPoint[2] = 300;
        ASSERT_EQ(writeParObjInsert(*c), 1) << out();
        // The INSERT just written is the newest entity, so nothing else may be created between the
        // two calls.
        ASSERT_EQ(gcdbEntLast(e), RTNORM);
        freeParObjContext(c);
    }
};

TEST_F(LibraryOpenings, KindsAndEachPageThroughTheHost)
{
    struct Object {
        const char* name;
        OpeningKind kind;
    };
    const Object objects[] = {{"PORTA1A", OpeningKind::Door},
                              {"FINESTRA1", OpeningKind::Window},
                              {"PORTAFIN", OpeningKind::FrenchWindow},
                              {"VANO", OpeningKind::Other}};
    double x = 0;
    // The step is added before the call, so the objects stand at x = 300, 600, 900 and 1200.
    for (const Object& o : objects) {
        ads_name e;
        insert(o.name, x += 300, e);
        // An ASSERT that fails in insert() returns only from insert(); without this test the loop
        // would go on with an entity name that was not set.
        if (HasFatalFailure()) return;
        EXPECT_EQ(openingKindOf(e), o.kind) << o.name;
    }
    const std::string drawing = dir + "/libreria.dxf";
    ASSERT_EQ(odDxfWriteFile(db.get(), drawing), eOk);

    struct Case {
        const char* script;
        const char* expected;
    };
    // In the first case control 1542 ends up in pair 10006 and control 105 in pair 11658, on the
    // door alone. VANO, whose kind is Other, stays at "-" in all three cases.
    const Case cases[] = {
        {"OPZAPER\n@page 3\n@set 1542 30\n@set 105 3\n@click 5\nALL\n\n",
         "PORTA1A 10006=30 11658=3\nFINESTRA1 -\nPORTAFIN -\nVANO -\n"},
        {"OPZAPER\n@page 1\n@set 1554 9\n@click 5\nALL\n\n", "PORTA1A -\nFINESTRA1 11802=9\nPORTAFIN -\nVANO -\n"},
        {"OPZAPER\n@page 2\n@set 1557 20\n@click 5\nALL\n\n", "PORTA1A -\nFINESTRA1 -\nPORTAFIN 11811=20\nVANO -\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(runScript(drawing, c.script, kReadBack), c.expected);
    }
}

} // namespace
