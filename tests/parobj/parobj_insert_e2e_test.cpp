// An object written as its INSERT with attributes and xdata, saved, read back by ezdxf and by a
// context loaded from the reopened drawing.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "parobj_insert_fixture.h"
#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "parobj/parobj_dialog.h"
#include "parobj/parobj_input.h"
#include "parobj/parobj_insert.h"
#include "parobj/dis_aux.h"
#include "parobj/expr.h"
#include "parobj/varsection.h"
#include "roofs/falda_openings.h"
#include "tests/tools/dxf_check.h"
#include "ui/uidriver.h"
#include "win/wingdi.h"

namespace {

// The applications of the INSERT in order, each with its group codes; PARAMETRI with values.
constexpr const char* kXdataReader = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors:
    print("AUDIT", len(auditor.errors))
ref = doc.modelspace().query("INSERT")[0]
print("ATTRIBS", " ".join(a.dxf.tag + "=" + a.dxf.text for a in ref.attribs))
for app in ref.xdata.data:
    tags = ref.xdata.get(app)[1:]
    if app == "EDFX5$_$PARAMETRI-":
        out = []
        for t in tags:
            v = t.value
            if t.code in (1010, 1011):
                v = ",".join("%g" % round(c, 6) for c in v)
            elif t.code == 1040:
                v = "%g" % v
            out.append("%d:%s" % (t.code, v))
        print(app, " ".join(out))
    else:
        print(app, " ".join(str(t.code) for t in tags))
)PY";

// The INSERT is checked through the entity functions of the open drawing, through the text ezdxf
// prints, and through a second context filled after the host is reset. That second context starts
// from the definition's defaults, so a value that comes back can only have travelled through the
// saved drawing.
TEST_F(ParObjInsertTest, WindowSavedAndReopenedGivesBackEveryParameter)
{
    auto c = window();
    // Values that differ from every default, set before generation.
    c->variables.find(5)->value = 95.5;
    c->variables.find(6)->text = "alluminio";
    c->variables.find(7)->value = 3;
    c->variables.find(9)->value = 0;
    c->variables.find(10)->value = 0.25;
    // Only the name is set; the typology's own values ($5 = 60, $6 = legno) are not applied. The
    // reload must then give 95.5 and alluminio under the name Stretta, so stored values win over
    // those of the typology.
    c->typologyName = "Stretta";
    // These numbers come back inside the point tags of PARAMETRI: 70,70,90 in the second 1010,
    // then 6,12,3, where 6 is 2 x 1 + 0 + 4, 12 is $11011 and 3 is $11010.
    for (auto [n, v] : {std::pair{27, 70.0},
                        {25, 70.0},
                        {8, 90.0},
                        {5001, 1.0},
                        {16, 0.0},
                        {11011, 12.0},
                        {11010, 3.0},
                        {19, 7.5},
                        {10001, 0.75}})
        setVariable(n, kVarReserved, 0, 'R', "", v, "", 0, 0, c->variables);
    setVariable(11102, kVarReserved, 0, 'S', "", 0, "finestre", 0, 0, c->variables);
    setVariable(11100, kVarReserved, 0, 'R', "", 4, "", 0, 0, c->variables);
    c->only3D = 1;
    c->layerChanges = {{"2DINFISSI", "MIEI_INFISSI"}, {"2DTESTI", "MIEI_TESTI"}};
    // Generation has to come after the settings above, because this call interprets DIS with the
    // context's current values and then writes the INSERT.
    insertWindow(*c);

    // In the drawing: one ATTRIB for the variable definition, then the SEQEND.
    ads_name ins{};
    ASSERT_TRUE(firstInsert(ins));
    ads_name sub{};
    // Stepping on from an INSERT that has attributes leads to its first ATTRIB, not to the next
    // main entity.
    ASSERT_EQ(gcdbEntNext(ins, sub), RTNORM);
    DisEntity attrib;
    {
        OdRbList l(gcdbEntGet(sub));
        for (const resbuf* r = l.get(); r; r = r->rbnext) {
            if (r->restype == 0) attrib.type = r->resval.rstring;
            if (r->restype == 10) attrib.numbers.push_back({10, {r->resval.rpoint[0], r->resval.rpoint[1]}});
            if (r->restype == 50) attrib.numbers.push_back({50, {r->resval.rreal}});
        }
    }
    EXPECT_EQ(attrib.type, "ATTRIB");
    EXPECT_NEAR(attrib.at(10, 0), 540, 1e-9); // (0, -40) turned by 90 degrees about (500, 300)
    EXPECT_NEAR(attrib.at(10, 1), 300, 1e-9);
    EXPECT_NEAR(attrib.real(50), M_PI / 2, 1e-12);

    const std::string dxf = (dir / "finestra.dxf").string(), py = (dir / "leggi.py").string();
    ASSERT_EQ(odDxfWriteFile(database(), dxf), eOk);
    if (dxfcheck::haveEzdxf()) {
        std::ofstream(py) << kXdataReader;
        const dxfcheck::Run r = dxfcheck::python({py, dxf});
        ASSERT_TRUE(r.ok()) << r.out << r.err;
        std::string paraspec = "1070 1040";
        // One pair is there already and the loop adds 29, which makes 30 pairs of number and real;
        // three pairs of number and string follow them.
        for (int k = 1; k < 21 + 4 + 5; ++k) paraspec += " 1070 1040";
        paraspec += " 1070 1000 1070 1000 1070 1000";
        // Only CODICE is listed as an attribute: the FISSO definition carries flag 2, constant,
        // and a constant attribute has no ATTRIB on the INSERT. The user parameters are pairs of
        // variable number and value, from 10 down to 5.
        const std::string expected =
            "ATTRIBS CODICE=A\n"
            // name, typology, class, fixed index, fixed point, alignment, class point, flag point
            // (2 x $5001 + $16 + 4), then the user parameters from the last declared to the first.
            "EDFX5$_$PARAMETRI- 1000:finestra 1000:Stretta 1070:11 1070:1 1010:0,0,0 1070:2 1010:70,70,90 "
            "1010:6,12,3 1070:10 1040:0.25 1070:9 1040:0 1070:7 1040:3 1070:6 1000:alluminio 1070:5 1040:95.5\n"
            "EDFX5$_$PARASPEC- " +
            paraspec +
            "\n"
            "EDFX11CAD$_$CAMBIOLAYER- 1000 1000 1000 1000\n"
            "EDFX5$_$TAG3DISTR- 1070 1070 1040 1040 1040 1070 1040 1040 1011 1011\n"
            "EDFX6$_$ABINFISSI_OBJ- 1000 1000 1000 1000 1000 1040 1000 1070 1040 1040 1040 1070 1040 1040 1040 "
            "1070 1000 1070 1000 1000 1040 1070 1040\n"
            "EDFX19IFC$_$PROPERTYSET- 1070 1000 1000 1000\n";
        // The whole output is compared, so an AUDIT line printed by the reader fails the test too,
        // as does a change in the order of the applications.
        EXPECT_EQ(r.out, expected);
    }

    // Reopened: a fresh context of the same definition takes back what was stored.
    gch::resetHost();
    gcDocManager->appendDocument(dxf);
    auto back = window();
    // The name found earlier belongs to the drawing that was open before the reset, so the INSERT
    // is looked up again.
    ASSERT_TRUE(firstInsert(ins));
    ParObjRecord record;
    // The result is 1 when the object was taken and -1 when it was refused. A default record
    // accepts the stored class and receives it, here 11.
    ASSERT_EQ(loadContextFromParObjInsert(*back, ins, record, true), 1);
    EXPECT_EQ(record.objectClass, 11);
    EXPECT_EQ(back->typologyName, "Stretta");
    EXPECT_DOUBLE_EQ(back->variables.find(5)->value, 95.5);
    EXPECT_EQ(back->variables.find(6)->text, "alluminio");
    EXPECT_DOUBLE_EQ(back->variables.find(7)->value, 3);
    EXPECT_DOUBLE_EQ(back->variables.find(9)->value, 0);
    EXPECT_DOUBLE_EQ(back->variables.find(10)->value, 0.25);
    EXPECT_DOUBLE_EQ(back->variables.find(27)->value, 70);
    EXPECT_DOUBLE_EQ(back->variables.find(25)->value, 70);
    EXPECT_DOUBLE_EQ(back->variables.find(11100)->value, 4);
    EXPECT_DOUBLE_EQ(back->variables.find(11011)->value, 12);
    EXPECT_DOUBLE_EQ(back->variables.find(11010)->value, 3);
    EXPECT_DOUBLE_EQ(back->variables.find(5001)->value, 1);
    EXPECT_DOUBLE_EQ(back->variables.find(19)->value, 7.5);
    EXPECT_DOUBLE_EQ(back->variables.find(10001)->value, 0.75);
    EXPECT_EQ(back->only3D, 1);
    EXPECT_NEAR(back->rotation, M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(back->insertionPoint[0], 500);
    EXPECT_EQ(back->layerChanges, c->layerChanges);
    // Another definition is refused with the name check, taken over without it.
    auto other = createParObjContext("porta");
    ParObjRecord any;
    EXPECT_EQ(loadContextFromParObjInsert(*other, ins, any, true), -1);
    EXPECT_EQ(loadContextFromParObjInsert(*other, ins, any, false), 1);
    EXPECT_EQ(other->definitionName, "finestra");
    // Another class is refused.
    ParObjRecord stair{14};
    // The definition name matches here, so the only ground for refusal is class 14 in the record
    // against the stored 11.
    EXPECT_EQ(loadContextFromParObjInsert(*back, ins, stair, true), -1);
    freeParObjContext(c);
    freeParObjContext(back);
}

// The printed application names of the INSERT, in order.
constexpr const char* kAppsReader = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
if doc.audit().has_errors:
    print("AUDIT")
ref = doc.modelspace().query("INSERT")[0]
print(" ".join(ref.xdata.data.keys()))
)PY";

TEST_F(ParObjInsertTest, LibraryWindowRoundTrip)
{
    const std::filesystem::path library =
        std::filesystem::path(EDFX_TEST_FIXTURES).parent_path().parent_path() / "support" / "LIBRERIA" / "APERTURE";
    // Loading works on a copy in the test's directory, because freeing a context can rewrite its
    // definition and the library file must stay unchanged.
    std::filesystem::copy_file(library / "FINESTRA1.txt", dir / "FINESTRA1.txt");
    // Used for the object written and for the one read back, so both start from the same defaults.
    // The class is derived once VAR is read, not set by hand as in window().
    auto declare = [&] {
        auto c = createParObjContext("FINESTRA1");
        fillSystemVariables(*c);
        EXPECT_EQ(loadDefinitionFile(*c, "FINESTRA1"), 1) << output();
        EXPECT_EQ(readVarSection(true, *c), 0) << output();
        deriveObjectClass(*c);
        return c;
    };
    auto c = declare();
    ASSERT_EQ(c->objectClass, 11);
    // Every user parameter away from its default.
    std::map<int, double> values;
    // The assignment runs from right to left: a default of 80 would become 83.25 in the map and in
    // the variable alike. Texts are left at their defaults.
    for (ParObjVariable& v : c->variables)
        if (v.kind == kVarUser && v.type != 'S') v.value = values[v.number] = v.value + 3.25;
    const double unit = parObjUnitFactor();
    // Calculated variables follow from the user ones just changed, so they are evaluated again
    // before the remaining sections are read and the block is generated.
    ASSERT_TRUE(evaluateCalculatedVariables(c->variables, unit)) << output();
    ASSERT_EQ(readPfissiSection(*c, true), 1) << output();
    for (auto* reader : {readComSection, readTabelleSection, readTagSections, readPoligSection, readDetpoligSection})
        ASSERT_EQ(reader(*c), 1) << output();
    insertWindow(*c);
    const std::string dxf = (dir / "finestra1.dxf").string(), py = (dir / "apps.py").string();
    ASSERT_EQ(odDxfWriteFile(database(), dxf), eOk);
    if (dxfcheck::haveEzdxf()) {
        std::ofstream(py) << kAppsReader;
        const dxfcheck::Run r = dxfcheck::python({py, dxf});
        ASSERT_TRUE(r.ok()) << r.out << r.err;
        // The applications of a window in the fixed order.
        std::string expected = std::string(kAppParametri) + " " + kAppParaspec;
        // Two applications depend on what the definition filled in; CAMBIOLAYER is not expected
        // because the test sets no layer change on this context.
        if (!c->comEntries.empty()) expected += std::string(" ") + kAppTernaComp;
        if (!c->deductionOutline.empty()) expected += std::string(" ") + kAppDetCompScale;
        expected += std::string(" ") + kAppTag3dIstr + " " + kAppAbInfissiObj + " " + kAppPropertySet + "\n";
        EXPECT_EQ(r.out, expected);
    }
    gch::resetHost();
    gcDocManager->appendDocument(dxf);
    auto back = declare();
    ads_name ins{};
    ASSERT_TRUE(firstInsert(ins));
    ParObjRecord record{11};
    ASSERT_EQ(loadContextFromParObjInsert(*back, ins, record, true), 1);
    // An empty map would let the loop below pass without comparing anything.
    ASSERT_FALSE(values.empty());
    for (const auto& [n, v] : values) EXPECT_DOUBLE_EQ(back->variables.find(n)->value, v) << n;
    for (const ParObjVariable& v : c->variables) {
        if (v.kind == kVarUser && v.type == 'S') {
            EXPECT_EQ(back->variables.find(v.number)->text, v.text) << v.number;
        }
    }
}

} // namespace
