// The IFC model and its writer on data given directly: identifiers, numbers and texts as the file
// holds them, the fixed frame's numbers, the settings object and its units, property sets,
// prisms whose shells close, faces joined across their invisible edges.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "common/geom.h"
#include "db/OdDbDatabase.h"
#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "interchange/ifc/ifc_export.h"
#include "interchange/ifc/ifc_model.h"
#include "interchange/ifc/ifc_setup.h"
#include "tests/interchange/ifc_file_reading.h"

namespace {

using namespace ifctest;

// Gives the tests that build a model or use a drawing a freshly reset host, a scripted session on
// it and an entity counter at zero. The counter is global, so without the reset the numbers the
// tests expect, such as 25 for the first storey, would depend on which tests ran before.
class IfcModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        gIfcEntityCounter = 0;
    }
    void TearDown() override
    {
        // The session goes before the host is reset, the reverse of SetUp, so it never outlives
        // the host state it was created on.
        session.reset();
        gch::resetHost();
    }
    std::unique_ptr<gch::ScriptedSession> session;
};

TEST(IfcGlobalId, TwentyTwoDigitsThatGiveTheGuidBackAndNoNullGuid)
{
    // Nearly all the bytes differ from one another, so a field or byte taken in the wrong order on
    // either the packing or the unpacking side shows up in the comparison.
    const GUID known{0x12345678u, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    const std::string id = compressIfcGuid(known);
    ASSERT_EQ(id.size(), 22u);
    GUID back;
    ASSERT_TRUE(expandIfcGlobalId(id, back));
    EXPECT_EQ(back, known);
    EXPECT_EQ(compressIfcGuid(GUID{}), "");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string g = makeIfcGlobalId();
        ASSERT_EQ(g.size(), 22u);
        // Twenty-two digits of 6 bits hold 132 bits, but a GUID has 128. The first digit therefore
        // carries only the top 2 bits and can only be 0, 1, 2 or 3.
        EXPECT_NE(std::string("0123").find(g[0]), std::string::npos) << g;
        EXPECT_TRUE(seen.insert(g).second);
    }
    // A system that keeps giving the null GUID still gets identifiers, never a null one.
    setGuidSource([] { return GUID{}; });
    // The initialiser of a is complete before that of b begins, so the two calls see different
    // counter values while the GUID source returns the same null value to both.
    const std::string a = makeIfcGlobalId(), b = (++gIfcEntityCounter, makeIfcGlobalId());
    // The source is set through a free function and would outlast this test, so the lambda is
    // taken out as soon as both identifiers are made.
    setGuidSource({});
    EXPECT_EQ(a.size(), 22u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(expandIfcGlobalId(a, back) && !(back == GUID{}));
}

TEST(IfcNumbers, EveryRealHasItsPointAndKeepsItsPrecisionFarFromTheOrigin)
{
    // The 5 passed below limits decimals, not significant digits: 0.123456 becomes 0.12346, while
    // 1234.56789 keeps all nine digits. Values too small for five decimals go to exponent form
    // instead of turning into zero, as 1e-7 does.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {250, "250."},        {2.5, "2.5"},         {3.15, "3.15"},          {1e-7, "1.E-07"},
        {100000, "100000."},  {123456, "123456."},  {1234.56789, "1234.56789"}, {-0.3, "-0.3"},
        {0.123456, "0.12346"}, {1e-9, "1.E-09"},    {1e20, "1.E+20"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatIfcReal(c.value, 5), c.text) << c.value;
    // The point goes before the exponent, not at the end of the text, and a number that already
    // has one comes back unchanged.
    EXPECT_EQ(forceDecimalPoint("1E+05"), "1.E+05");
    EXPECT_EQ(forceDecimalPoint("12"), "12.");
    EXPECT_EQ(forceDecimalPoint("1.5E-03"), "1.5E-03");
}

TEST(IfcTexts, QuotedAsTheFileNeedsThem)
{
    // A lone $ is the STEP mark for an unset value, so it passes without quotes, and an empty text
    // becomes the same mark. Apostrophes and backslashes are doubled. The emoji is U+1F600: less
    // 0x10000 that leaves 0xF600, whose upper and lower ten bits give the surrogates D83D and
    // DE00.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"Muro", "'Muro'"},
        {"Finestra d'angolo", "'Finestra d''angolo'"},
        {"C:\\dati", "'C:\\\\dati'"},
        {"$", "$"},
        {"", "$"},
        {"Unità", "'Unit\\X\\E0'"},          // the upper half of Latin-1
        {"Δ=1", "'\\X2\\0394\\X0\\=1'"},     // beyond Latin-1
        {"a😀", "'a\\X2\\D83DDE00\\X0\\'"}, // beyond 16 bits: both halves
    };
    for (const auto& c : cases) EXPECT_EQ(quoteIfcText(c.text), c.written) << c.text;
}

TEST_F(IfcModel, AnEmptyDrawingGivesTheProjectBlockNumberedOneToTwentyTwo)
{
    gIfcEntityCounter = 0;
    CIfcFile model;
    const std::string file = model.writeToString(false);
    const auto lines = dataLines(file);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines.begin()->first, 1);
    EXPECT_EQ(lines.rbegin()->first, 22);
    EXPECT_EQ(lines.at(1).first, "IFCPROJECT");
    EXPECT_EQ(lines.at(21).first, "IFCBUILDING");
    EXPECT_EQ(lines.at(22).first, "IFCLOCALPLACEMENT");
    EXPECT_EQ(file.substr(0, 15), "ISO-10303-21;\r\n");
    EXPECT_NE(file.find("ENDSEC;\r\nEND-ISO-10303-21;\r\n"), std::string::npos);
    EXPECT_EQ(file.find("\n", 0), file.find("\r\n") + 1); // CR LF line ends
    // Two exports: the same numbers, other identifiers.
    gIfcEntityCounter = 0;
    // The counter has to be back at zero before the second model is built, or its lines would be
    // numbered on from the first one's.
    CIfcFile again;
    EXPECT_EQ(again.storeys.size(), 0u);
    EXPECT_NE(again.projectGlobalId, model.projectGlobalId);
    EXPECT_EQ(dataLines(again.writeToString(false)).size(), 22u);
}

TEST_F(IfcModel, UnitCodesSetPrefixAndFactorsStoreysTakeTheirElevation)
{
    // The last two rows differ only in unitFactor, which divides the length factor once, the area
    // factor twice and the volume factor three times: 0.01 / 10 = 0.001, 1e-4 / 100 = 1e-6, 1e-6 /
    // 1000 = 1e-9. The storey at 300 is then named with 300 * 0.001 = 0.3.
    const struct {
        int code;
        double unit;
        const char* prefix;
        double length, area, volume;
        const char* name300;
    } cases[] = {
        {0, 1.0, ".MILLI.", 10, 100, 1000, "Quota Pavimento 3000"},
        {1, 1.0, ".CENTI.", 1, 1, 1, "Quota Pavimento 300"},
        {2, 1.0, "$", 0.01, 1e-4, 1e-6, "Quota Pavimento 3"},
        {2, 10.0, "$", 0.001, 1e-6, 1e-9, "Quota Pavimento 0.3"},
    };
    for (const auto& c : cases) {
        gIfcEntityCounter = 0;
        CIfcFile m;
        // Must come before the three setters, because they work out the factors from it and the
        // factors are plain fields read directly below.
        m.unitFactor = c.unit;
        m.setLengthUnit(c.code);
        m.setAreaUnit(c.code);
        m.setVolumeUnit(c.code);
        m.setLengthUnit(7); // no unit: nothing changes
        EXPECT_EQ(m.units[1].prefix, c.prefix);
        // The tolerance is relative, since the expected factors run from 1000 down to 1e-9 and one
        // absolute margin would not suit both ends.
        EXPECT_NEAR(m.lengthFactor, c.length, 1e-12 * c.length);
        EXPECT_NEAR(m.areaFactor, c.area, 1e-12 * c.area);
        EXPECT_NEAR(m.volumeFactor, c.volume, 1e-12 * c.volume);
        const IfcStoreyRec& s = m.addStorey(300, 275);
        EXPECT_EQ(s.name, c.name300);
        EXPECT_EQ(s.number, 25); // eight numbers a storey, after the frame's 24
    }
}

TEST_F(IfcModel, StoreysInTheirOrderWithTheProjectDescriptionOnTheirContainment)
{
    CIfcFile m;
    m.setLengthUnit(2);
    // The elevations are given out of order on purpose of the checks below: storeys stay in the
    // order they were added, and each takes eight numbers, hence 25, 33 and 41.
    m.addStorey(300, 300);
    m.addStorey(0, 300);
    m.addStorey(315, 300);
    EXPECT_EQ(m.storeys[2].elevation, "3.15");
    EXPECT_EQ(m.buildingAggregation.related, (std::vector<int>{25, 33, 41}));
    EXPECT_EQ(m.storeys[0].containment.name, m.storeys[1].containment.name);
    EXPECT_EQ(m.storeys[0].containment.name, "'Descrizione breve'");
    // The lookup allows for small differences in height: 0.0005 away still finds the storey, 1
    // away does not.
    EXPECT_EQ(m.findStorey(300.0005), &m.storeys[0]);
    EXPECT_EQ(m.findStorey(301), nullptr);
    const auto lines = dataLines(m.writeToString(false));
    EXPECT_EQ(lines.at(23).first, "IFCRELAGGREGATES");
    EXPECT_EQ(lines.count(24), 0u); // the building holds no element
    EXPECT_EQ(lines.at(25).first, "IFCBUILDINGSTOREY");
}

TEST_F(IfcModel, PropertySetsWrittenLastFirstWithTheirValueKinds)
{
    CIfcFile m;
    IfcStoreyRec& s = m.addStorey(0, 300);
    IfcPropertySetList sets(3);
    sets[0].name = "Primo";
    sets[1].name = "Vuoto"; // no property: no set to write
    sets[2].name = "Secondo";
    // One node is reused for both sets. push_back copies it, so changing its type and name
    // afterwards leaves the logical in the first set as it was.
    IfcPropertyNode p;
    p.type = kIfcLogical;
    p.intValue = -1;
    p.name = "U";
    sets[0].properties.push_back(p);
    p.type = kIfcReal;
    p.realValue = 2.5;
    p.name = "R";
    sets[2].properties.push_back(p);
    const IfcPolygon tri{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    ASSERT_TRUE(m.addGenericRecord(&s, {tri}, 8, "$", "$", "$", sets));
    ASSERT_EQ(m.genericElements[0].propertySets.size(), 2u);
    EXPECT_EQ(m.genericElements[0].propertySets[0].name, "'Secondo'");
    const std::string file = m.writeToString(false);
    EXPECT_NE(file.find("IFCPROPERTYSINGLEVALUE('U', $, IFCLOGICAL(.U.), $);"), std::string::npos);
    // Reals in property sets are written with six fixed decimals, unlike the shortened form that
    // formatIfcReal gives.
    EXPECT_NE(file.find("IFCPROPERTYSINGLEVALUE('R', $, IFCREAL(2.500000), $);"), std::string::npos);
    EXPECT_LT(file.find("'Secondo'"), file.find("'Primo'"));
    EXPECT_NE(file.find("= IFCCOLUMN("), std::string::npos);
    // A class no row offers is refused; without a name the proxy gets one.
    EXPECT_EQ(m.addGenericRecord(&s, {tri}, 34, "$", "$", "$", {}), nullptr);
    // Without a storey the element is attached to the building itself. That is why the building's
    // containment holds one element at the end, while the column added before went to its storey.
    ASSERT_TRUE(m.addGenericRecord(nullptr, {tri}, 0, "$", "$", "$", {}));
    EXPECT_NE(m.writeToString(false).find("'Nome Proxy non presente', $, $, #"), std::string::npos);
    EXPECT_EQ(m.buildingContainment.related.size(), 1u);
}

// Every edge of a closed shell is used once in each direction.
void expectClosedOutward(const std::vector<IfcPolygon>& faces, double volume)
{
    // Corners are compared by exact coordinates, so faces that meet must repeat the very same
    // values; a tiny rounding difference would count as an open edge.
    std::map<std::pair<std::tuple<double, double, double>, std::tuple<double, double, double>>, int> edges;
    double v = 0;
    for (const IfcPolygon& f : faces)
        for (std::size_t i = 0; i < f.size(); ++i) {
            const OdGePoint3d& a = f[i];
            const OdGePoint3d& b = f[(i + 1) % f.size()];
            ++edges[{{a.x, a.y, a.z}, {b.x, b.y, b.z}}];
            // Splits each face into triangles from its first corner, i = 1 and 2 for a
            // quadrilateral, and adds the signed volume of the tetrahedron each forms with the
            // origin. For a closed shell the sum is the enclosed volume, positive only if the
            // faces turn outward.
            if (i > 0 && i + 1 < f.size())
                v += (f[0] - OdGePoint3d::kOrigin).dotProduct((a - OdGePoint3d::kOrigin).crossProduct(b - OdGePoint3d::kOrigin)) / 6;
        }
    for (const auto& [e, n] : edges) {
        // A directed edge met twice would mean two neighbouring faces running the same way round,
        // so one of them is turned over.
        EXPECT_EQ(n, 1);
        EXPECT_EQ(edges.count({e.second, e.first}), 1u);
    }
    EXPECT_NEAR(v, volume, 1e-6 * volume);
}

TEST(IfcPrism, ShellsCloseAndTurnOutwardWhicheverWayTheOutlinesRun)
{
    const IfcPolygon wallA{{1000, 0, 0}, {0, 0, 0}, {0, 0, 300}, {1000, 0, 300}};
    IfcPolygon wallB = wallA;
    for (OdGePoint3d& p : wallB) p.y = 30;
    // Reversing both outlines flips their normals but not the solid, so the result must still be
    // six faces, four sides and two caps, enclosing +9,000,000.
    for (bool reverse : {false, true}) {
        IfcPolygon a = wallA, b = wallB;
        if (reverse) std::reverse(a.begin(), a.end()), std::reverse(b.begin(), b.end());
        const auto faces = prismFaces(a, b, PrismCaps::Last);
        EXPECT_EQ(faces.size(), 6u);
        expectClosedOutward(faces, 1000 * 30 * 300);
    }
}

TEST(IfcMerge, TwoTrianglesSharingAnInvisibleEdgeBecomeOneQuadrilateral)
{
    setGeometricTolerance(1.0);
    // Flag i belongs to the edge from point i to the next one, the last edge running back to the
    // first point. The false here is the diagonal from (100,100) to the origin, which t2 has in
    // the opposite direction.
    MergeFace t1{{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, {true, true, false}};
    MergeFace t2{{{100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, {true, true, false}};
    // All its edges are invisible, yet it lies 50 higher and shares none of them, so it has to
    // come out as a face of its own.
    MergeFace apart{{{0, 0, 50}, {100, 0, 50}, {100, 100, 50}}, {false, false, false}};
    // The same shared edge drawn visible in one of them: nothing is joined.
    MergeFace drawn{{{100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, {true, true, true}};
    const auto joined = mergeFacesAcrossSharedEdges({t1, t2, apart});
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[0].points.size(), 4u);
    EXPECT_EQ(mergeFacesAcrossSharedEdges({t1, drawn}).size(), 2u);
    // A fan of many triangles is one polygon, found without starting over.
    std::vector<MergeFace> fan;
    const int n = 400;
    // The two spokes of each triangle are invisible and only the rim edge is drawn. The last spoke
    // ends at an angle of 2 pi, whose computed sine is not exactly zero, so closing the ring needs
    // points matched within a tolerance.
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * gPi * i / n, a1 = 2 * gPi * (i + 1) / n;
        fan.push_back({{{0, 0, 0}, {100 * std::cos(a0), 100 * std::sin(a0), 0}, {100 * std::cos(a1), 100 * std::sin(a1), 0}},
                       {false, true, false}});
    }
    const auto one = mergeFacesAcrossSharedEdges(fan);
    ASSERT_EQ(one.size(), 1u);
    // Only a lower bound: the 400 rim points must all survive, while whether the centre stays in
    // the outline is left open.
    EXPECT_GE(one[0].points.size(), static_cast<std::size_t>(n));
}

TEST_F(IfcModel, SettingsObjectDefaultsFilingAndTheFieldChecks)
{
    EDFX_IFC_SETUP* s = openIfcSetupObject(false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->text(kIfcAuthor), "Nome utente");
    EXPECT_EQ(s->code(kIfcLengthUnit), 2);
    s->itemForWrite(kIfcProjectName).setText("Casa Rossi d'Italia");
    s->itemForWrite(kIfcAreaUnit).setShort(1);
    s->close();
    const std::string dxf = std::string(EDFX_TEST_SCRATCH) + "/ifc_setup.dxf";
    ASSERT_EQ(odDxfWriteFile(gchWorkingDatabase(), dxf), eOk);
    // Drops the drawing held in memory, so what is read next can only come from the DXF file.
    gch::resetHost();
    gcDocManager->appendDocument(dxf);
    EDFX_IFC_SETUP* r = openIfcSetupObject(true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->text(kIfcProjectName), "Casa Rossi d'Italia");
    EXPECT_EQ(r->code(kIfcAreaUnit), 1);
    r->close();
    gIfcEntityCounter = 0;
    CIfcFile m;
    ASSERT_TRUE(m.loadSettings());
    EXPECT_EQ(m.units[2].prefix, ".CENTI.");
    // The setting keeps its apostrophe single, as read back above; it is doubled only when the
    // model is written.
    EXPECT_NE(m.writeToString(false).find("'Casa Rossi d''Italia'"), std::string::npos);

    EXPECT_EQ(defaultIfcFileName("Casa.dwg"), "Casa");
    EXPECT_EQ(defaultIfcFileName("Casa"), "Casa");
    EXPECT_EQ(defaultIfcFileName("a.bc"), "a.bc");
    // A folder must be absolute and end with its separator, which is why the same Windows path
    // fails without the final backslash.
    for (const char* ok : {"C:\\Progetti\\", "/home/studio/ifc/"}) EXPECT_TRUE(isValidIfcFolder(ok)) << ok;
    for (const char* bad : {"C:\\Progetti", "Progetti\\", "C:\\a\\b.ifc", ""}) EXPECT_FALSE(isValidIfcFolder(bad)) << bad;
    // A file name may lack an extension or have ifc in either case, but carries no drive or folder
    // part.
    for (const char* ok : {"Casa", "Casa.ifc", "casa.IFC"}) EXPECT_TRUE(isValidIfcFileName(ok)) << ok;
    for (const char* bad : {"Casa.txt", "C:Casa", "dir\\Casa", "/x/Casa", ""}) EXPECT_FALSE(isValidIfcFileName(bad)) << bad;
}

} // namespace
