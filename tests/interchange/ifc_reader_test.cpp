// The IFC file reader on texts given directly: instances as records whatever lines they span,
// strings with their escapes, attributes of every form, the length unit and its prefixes,
// placement chains (a loop refused), property sets by object, and hostile text never read past.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "interchange/ifc/ifc_import.h"
#include "interchange/ifc/ifc_model.h"

namespace {

using Kind = IfcAttribute::Kind;

// The records go in as they are between DATA and ENDSEC, so the caller must close each one with
// its own semicolon.
std::string file(const std::string& data)
{
    return "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('ViewDefinition [CoordinationView]'),'2;1');\r\n"
           "FILE_SCHEMA(('IFC2X3'));\r\nENDSEC;\r\nDATA;\r\n" +
           data + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
}

// A project whose units are the given SI length unit and an area unit.
std::string project(const std::string& lengthPrefix)
{
    // The prefix is pasted in raw and must be a whole attribute: $ for none, or .MILLI. with its
    // dots. The area unit stands first in the list, so the reader has to look past it to find the
    // length. Numbers 1 to 4 are taken here; a test that writes one of them again does so on
    // purpose.
    return "#1= IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'P',$,$,$,$,(#20),#2);\n"
           "#2=IFCUNITASSIGNMENT((#3,#4));\n"
           "#3=IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.);\n"
           "#4=IFCSIUNIT(*,.LENGTHUNIT.," +
           lengthPrefix + ",.METRE.);\n";
}

TEST(IfcReader, StringsDecodedAsTheExportWritesThem)
{
    const struct {
        const char* raw;
        const char* text;
    } cases[] = {
        {"Falda d''angolo", "Falda d'angolo"},
        {"C:\\\\dir", "C:\\dir"},
        {"Citt\\X\\E0", "Città"},
        {"\\X2\\039403A3\\X0\\ ok", "ΔΣ ok"},
        {"\\X2\\D83DDE00\\X0\\", "\xF0\x9F\x98\x80"},
        {"\\S\\a", "á"},
        {"plain; (not a list), #12", "plain; (not a list), #12"},
        {"\\X2\\00", "\\X2\\00"}, // a broken escape is kept as it stands, nothing read past the text
    };
    for (const auto& c : cases) EXPECT_EQ(decodeStepString(c.raw), c.text) << c.raw;
    // Every text the export can write comes back.
    for (const char* t : {"Porta d'ingresso", "Città ΔΣ", "a\\b", "''", "semi;colon (x)"}) {
        // stepQuoted returns the text with its enclosing quotes, while decodeStepString expects it
        // without them, so the first and last characters are cut off.
        const std::string q = stepQuoted(t);
        EXPECT_EQ(decodeStepString(q.substr(1, q.size() - 2)), t) << q;
    }
}

TEST(IfcReader, AttributesOfEveryForm)
{
    // Starts just after the opening bracket of a record; the final bracket is what must be
    // reported as End.
    const std::string args = "'a''b;c', $, *, #12, (#1, #2 ,#3), (1.5,-2.,3.E2), .ROOF., 7, "
                             "IFCLABEL('x, y'), IFCBOOLEAN(.U.), ('s1','s2'), ((1,2),(3,4)), #9);";
    std::vector<IfcAttribute> got;
    std::size_t pos = 0;
    // Each call returns the position where the next one starts. The bound of 20, above the 13
    // attributes expected, makes a position that never advances fail the count below instead of
    // hanging the test.
    for (int guard = 0; guard < 20; ++guard) {
        IfcAttribute a;
        pos = CIfcLettura::readAttribute(args, pos, a);
        if (a.kind == Kind::End) break;
        got.push_back(a);
    }
    ASSERT_EQ(got.size(), 13u);
    EXPECT_EQ(got[0].kind, Kind::Text);
    EXPECT_EQ(got[0].text, "a'b;c");
    EXPECT_EQ(got[1].kind, Kind::Unset);
    EXPECT_EQ(got[2].kind, Kind::Unset);
    EXPECT_EQ(got[3].reference, 12);
    EXPECT_EQ(got[4].references, (std::vector<int>{1, 2, 3}));
    // STEP reals may end at the point: -2. is -2 and 3.E2 is 300.
    EXPECT_EQ(got[5].reals, (std::vector<double>{1.5, -2.0, 300.0}));
    EXPECT_EQ(got[6].kind, Kind::Enumeration);
    EXPECT_EQ(got[6].text, "ROOF");
    EXPECT_EQ(got[7].kind, Kind::Number);
    EXPECT_EQ(got[8].kind, Kind::Typed);
    EXPECT_EQ(got[8].text, "IFCLABEL");
    // The comma inside the quoted text must not split the typed value in two.
    EXPECT_EQ(got[8].innerText, "x, y");
    EXPECT_EQ(got[9].innerKind, Kind::Enumeration);
    EXPECT_EQ(got[9].innerText, "U");
    EXPECT_EQ(got[10].kind, Kind::List);
    // A list of strings is still a List, but it leaves the references empty.
    EXPECT_TRUE(got[10].references.empty());
    // Being right here shows that the nested list before it was passed as one attribute, inner
    // brackets and commas included.
    EXPECT_EQ(got[12].reference, 9);
}

TEST(IfcReader, InstancesWhateverTheirLayout)
{
    CIfcLettura r;
    // The layouts cover a record over three lines with mixed case and blanks, two records on one
    // line, a semicolon inside a string, a comment before a record, and an instance made of
    // several types.
    ASSERT_EQ(r.readText(file("#12=IFCSITE('a',$,'Sito',$);\n"
                              "#13 = IfcBuilding ( 'b', $,\n   'Edificio\non two lines', $);\n"
                              "#14=IFCWALLTYPE('c');#15=IFCSLAB('d',$,'x;y',$,$,$,$,$,.ROOF.);\n"
                              "/* a comment */ #16=(IFCA() IFCB());\n"
                              "#17=IFCCARTESIANPOINT((1.,2.,3.));\n")),
              CIfcLettura::ReadResult::Ok);
    // ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(r.find(12), nullptr);
    EXPECT_EQ(r.find(12)->kind, kIfcSite);
    ASSERT_NE(r.find(13), nullptr);
    EXPECT_EQ(r.find(13)->kind, kIfcBuilding);
    // Attributes are counted from 0, and the line break inside the string stays part of the text.
    EXPECT_EQ(CIfcLettura::attribute(*r.find(13), 2).text, "Edificio\non two lines");
    EXPECT_EQ(r.find(14), nullptr); // a name in neither table is not kept
    ASSERT_NE(r.find(15), nullptr);
    EXPECT_EQ(r.find(15)->kind, kIfcObjectKindBase + 2);
    // The semicolon in 'x;y' did not end the record: the enumeration, ninth attribute and so index
    // 8, is still reached.
    EXPECT_EQ(CIfcLettura::attribute(*r.find(15), 8).text, "ROOF");
    // An instance of several types is not kept, yet the reader goes on and finds #17 after it.
    EXPECT_EQ(r.find(16), nullptr);
    EXPECT_EQ(CIfcLettura::attribute(*r.find(17), 0).reals.size(), 3u);
}

TEST(IfcReader, BrokenFilesRefusedAsAWhole)
{
    // No DATA section gives NoData; text that stops before ENDSEC, even inside an open quote,
    // gives Truncated; a record without a number, an equals sign, a bracket or a body gives
    // Malformed. Keywords in lower case are accepted.
    const struct {
        std::string text;
        CIfcLettura::ReadResult result;
    } cases[] = {
        {"ISO-10303-21;\nHEADER;\nENDSEC;\n", CIfcLettura::ReadResult::NoData},
        {"DATA;\n#1=IFCSITE('a');\n", CIfcLettura::ReadResult::Truncated},
        {"DATA;\n#1=IFCSITE('a\n", CIfcLettura::ReadResult::Truncated},
        {"DATA;\n#x=IFCSITE('a');\nENDSEC;\n", CIfcLettura::ReadResult::Malformed},
        {"DATA;\n#1 IFCSITE('a');\nENDSEC;\n", CIfcLettura::ReadResult::Malformed},
        {"DATA;\n#1=IFCSITE;\nENDSEC;\n", CIfcLettura::ReadResult::Malformed},
        {"DATA;\n#1=\nENDSEC;\n", CIfcLettura::ReadResult::Malformed},
        {"data;\n#1=IfcSite('a');\nendsec;\n", CIfcLettura::ReadResult::Ok},
    };
    for (const auto& c : cases) {
        CIfcLettura r;
        EXPECT_EQ(r.readText(c.text), c.result) << c.text;
    }
}

TEST(IfcReader, LengthUnitWithEveryPrefix)
{
    const struct {
        const char* prefix;
        double factor; // drawing units (centimetres) in one file unit
    } cases[] = {{"$", 100.0},       {".MILLI.", 0.1},  {".MICRO.", 1e-4}, {".CENTI.", 1.0},   {".DECI.", 10.0},
                 {".KILO.", 1e5},    {".NANO.", 1e-7},  {".DECA.", 1e3},   {".HECTO.", 1e4},   {".MEGA.", 1e8}};
    for (const auto& c : cases) {
        // The argument is the number of drawing units in a centimetre. With 1.0 a metre is 100
        // units, and .MILLI. gives 100 x 0.001 = 0.1.
        CIfcLettura r(1.0);
        ASSERT_EQ(r.readText(file(project(c.prefix))), CIfcLettura::ReadResult::Ok);
        ASSERT_TRUE(r.readLengthUnit()) << c.prefix;
        // The ratio is compared with 1 because the factors run from 1e-7 to 1e8, where one
        // absolute tolerance could not serve them all.
        EXPECT_NEAR(r.lengthFactor() / c.factor, 1.0, 1e-12) << c.prefix;
    }
    // A drawing in millimetres (ten units in a centimetre) reading a file in metres.
    CIfcLettura mm(10.0);
    ASSERT_EQ(mm.readText(file(project("$"))), CIfcLettura::ReadResult::Ok);
    ASSERT_TRUE(mm.readLengthUnit());
    EXPECT_DOUBLE_EQ(mm.lengthFactor(), 1000.0);
    // No metre, no project, a second project: the later one holds.
    for (const std::string& data : {std::string("#2=IFCUNITASSIGNMENT((#4));\n#4=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\n"),
                                    project("$") + "#4=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.FOOT.);\n"}) {
        // The first text has units but no IFCPROJECT leading to them; the second gives #4 twice,
        // the last time with FOOT in place of METRE. Neither may yield a length unit.
        CIfcLettura r;
        ASSERT_EQ(r.readText(file(data)), CIfcLettura::ReadResult::Ok);
        EXPECT_FALSE(r.readLengthUnit()) << data;
    }
    CIfcLettura two;
    ASSERT_EQ(two.readText(file(project("$") + "#5=IFCUNITASSIGNMENT((#6));\n#6=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n"
                                                "#7=IFCPROJECT('x',$,$,$,$,$,$,$,#5);\n")),
              CIfcLettura::ReadResult::Ok);
    ASSERT_TRUE(two.readLengthUnit());
    // The second project leads through #5 to #6, in millimetres, hence 0.1; the first would have
    // given 100.
    EXPECT_DOUBLE_EQ(two.lengthFactor(), 0.1);
}

TEST(IfcReader, PlacementChainsMultipliedAndALoopRefused)
{
    // #21 is placed by #13 inside #20, which is placed by #15. #30 and #31 name each other as
    // parent, and #40 names #99, which has no record.
    const std::string data = project(".MILLI.") +
                             "#10=IFCCARTESIANPOINT((1000.,0.,0.));\n#11=IFCDIRECTION((0.,0.,1.));\n"
                             "#12=IFCDIRECTION((0.,1.,0.));\n#13=IFCAXIS2PLACEMENT3D(#10,#11,#12);\n"
                             "#14=IFCCARTESIANPOINT((0.,0.,500.));\n#15=IFCAXIS2PLACEMENT3D(#14,$,$);\n"
                             "#20=IFCLOCALPLACEMENT($,#15);\n#21=IFCLOCALPLACEMENT(#20,#13);\n"
                             "#30=IFCLOCALPLACEMENT(#31,#15);\n#31=IFCLOCALPLACEMENT(#30,#15);\n"
                             "#40=IFCLOCALPLACEMENT(#99,#15);\n";
    CIfcLettura r;
    ASSERT_EQ(r.readText(file(data)), CIfcLettura::ReadResult::Ok);
    // Read before the matrix is asked for: .MILLI. gives the factor 0.1, which turns the file's
    // 1000 and 500 into the 100 and 50 checked below.
    ASSERT_TRUE(r.readLengthUnit());
    Matrix4x4 M;
    ASSERT_TRUE(r.placementMatrix(21, M));
    // The child turned a quarter about z (its x along the parent's y), 100 cm along x, under a
    // parent raised by 50 cm.
    const double p[3] = {10, 0, 0};
    double w[3];
    // The point (10,0,0) is already in drawing units. The quarter turn makes it (0,10,0), the
    // child's origin moves it to (100,10,0) and the parent lifts it to (100,10,50).
    transformPoint(&M, p, w);
    EXPECT_NEAR(w[0], 100, 1e-9);
    EXPECT_NEAR(w[1], 10, 1e-9);
    EXPECT_NEAR(w[2], 50, 1e-9);
    EXPECT_FALSE(r.placementMatrix(30, M)); // each the other's parent
    EXPECT_FALSE(r.placementMatrix(40, M)); // a parent that is not there
}

TEST(IfcReader, PropertySetsOfAnObjectInFileOrder)
{
    // Object 60 is named by three relations and 61 by the first alone. Property #81 belongs to
    // both #70 and #72, so it must be readable from each set.
    const std::string data =
        "#50=IFCRELDEFINESBYPROPERTIES('r1',$,$,$,(#60,#61),#70);\n"
        "#51=IFCRELDEFINESBYPROPERTIES('r2',$,$,$,(#60),#71);\n"
        "#52=IFCRELDEFINESBYPROPERTIES('r3',$,$,$,(#60),#72);\n"
        "#70=IFCPROPERTYSET('1kTvXnbbzCWw8lcMd1dR4o',$,'Dati',$,(#80,#81,#82,#83,#84,#85,#86));\n"
        "#71=IFCPROPERTYSET('2kTvXnbbzCWw8lcMd1dR4o',$,'Vuoto',$,(#87));\n"
        "#72=IFCPROPERTYSET('3kTvXnbbzCWw8lcMd1dR4oLONGER',$,'Altro',$,(#81));\n"
        "#80=IFCPROPERTYSINGLEVALUE('Piani',$,IFCINTEGER(3),$);\n"
        "#81=IFCPROPERTYSINGLEVALUE('Altezza','in metri',IFCLENGTHMEASURE(2.7),$);\n"
        "#82=IFCPROPERTYSINGLEVALUE('Nome',$,IFCLABEL('Porta d''ingresso'),$);\n"
        "#83=IFCPROPERTYSINGLEVALUE('Esterna',$,IFCBOOLEAN(.U.),$);\n"
        "#84=IFCPROPERTYSINGLEVALUE('Strano',$,IFCCOLOURRGB(1.,2.,3.),$);\n"
        "#85=IFCPROPERTYSINGLEVALUE('Rotto',$,IFCINTEGER('x'),$);\n"
        "#86=IFCPROPERTYSINGLEVALUE('Vero',$,IFCLOGICAL(.T.),$);\n"
        "#87=IFCPROPERTYSINGLEVALUE('Nulla',$,$,$);\n";
    CIfcLettura r;
    ASSERT_EQ(r.readText(file(data)), CIfcLettura::ReadResult::Ok);
    const auto sets = r.readObjectPropertySets(60);
    ASSERT_EQ(sets.size(), 2u); // the set without a readable property is dropped
    EXPECT_EQ(sets[0].name, "Dati");
    EXPECT_EQ(sets[0].globalId, "1kTvXnbbzCWw8lcMd1dR4o");
    // The identifier in the file is 28 characters long; it is cut to the 22 of an IFC GlobalId.
    EXPECT_EQ(sets[1].globalId.size(), 22u);
    const auto& p = sets[0].properties;
    // Seven properties are listed and five kept: Strano has a value type that is not read, and
    // Rotto has a text where an integer is due. Those after them move up, so Vero is at index 4.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].type, kIfcInteger);
    EXPECT_EQ(p[0].intValue, 3);
    EXPECT_EQ(p[1].type, kIfcReal);
    EXPECT_DOUBLE_EQ(p[1].realValue, 2.7); // a measure as the file states it
    EXPECT_EQ(p[1].description, "in metri");
    EXPECT_EQ(p[2].textValue, "Porta d'ingresso");
    EXPECT_EQ(p[3].type, kIfcLogical);
    // A logical is held as an integer: .U. is -1 and .T. is 1.
    EXPECT_EQ(p[3].intValue, -1);
    EXPECT_EQ(p[4].intValue, 1);
    EXPECT_EQ(r.readObjectPropertySets(61).size(), 1u);
    // No relation names 62, so the result is empty rather than an error.
    EXPECT_TRUE(r.readObjectPropertySets(62).empty());
}

TEST(IfcReader, LayerNamesOfObjects)
{
    // Blanks are dropped, refused characters become underscores, and the whole name, IFC included,
    // stops at 20 characters. In the second case the last asterisk would be the 21st, so no
    // underscore ends the name; in the Greek one 17 letters follow the prefix, 37 bytes in UTF-8.
    const struct {
        const char* name;
        const char* layer;
    } cases[] = {
        {"Falda d'angolo", "IFCFaldad_angolo"},
        {"a<b>c/d\\e\"f:g;h?i*", "IFCa_b_c_d_e_f_g_h_i"},
        {"a|b,c=d`e", "IFCa_b_c_d_e"}, // what the drawing refuses in a layer name too
        {"Città di Castello, lato nord", "IFCCittàdiCastello_l"}, // twenty characters, not bytes
        {"ΔΣΔΣΔΣΔΣΔΣΔΣΔΣΔΣΔΣΔΣ", "IFCΔΣΔΣΔΣΔΣΔΣΔΣΔΣΔΣΔ"},
        {"", "IFC"},
    };
    for (const auto& c : cases) {
        CIfcLettura r;
        r.setObjectLayerName(c.name);
        EXPECT_EQ(r.layerName(), c.layer) << c.name;
    }
}

// Cuts, bytes changed and pieces doubled over a valid file: the reader ends with a result and
// every attribute of every record reads within its text.
TEST(IfcReader, HostileTextNeverReadPast)
{
    const std::string base = file(project(".MILLI.") +
                                  "#10=IFCCARTESIANPOINT((1000.,0.,0.));\n#13=IFCAXIS2PLACEMENT3D(#10,$,$);\n"
                                  "#20=IFCLOCALPLACEMENT(#20,#13);\n#30=IFCSLAB('a''b',$,'\\X2\\0394',$,$,#20,#31,$,$);\n"
                                  "#31=IFCPRODUCTDEFINITIONSHAPE($,$,(#32));\n"
                                  "#70=IFCPROPERTYSET('x',$,'D',$,(#80));\n#80=IFCPROPERTYSINGLEVALUE('P',$,IFCLABEL('v'),$);\n"
                                  "#50=IFCRELDEFINESBYPROPERTIES('r1',$,$,$,(#30),#70);\n");
    // The fixed seed gives the same damaged texts on every run, so a failing round can be
    // repeated.
    std::mt19937 rng(68);
    // The array ends with the terminating zero of the literal, which the "sizeof noise - 1" below
    // leaves out of the draw.
    const char noise[] = "#'()$*.,;=\\X2 0\n/";
    for (int round = 0; round < 3000; ++round) {
        std::string t = base;
        const int edits = 1 + static_cast<int>(rng() % 6);
        // A cut at 0 empties the text; the loop must stop there, since the remainder by a size of
        // 0 is undefined.
        for (int e = 0; e < edits && !t.empty(); ++e) {
            const std::size_t at = rng() % t.size();
            switch (rng() % 4) {
            case 0: t.resize(at); break;
            case 1: t[at] = noise[rng() % (sizeof noise - 1)]; break;
            // Copies up to 39 characters from halfway before the cut point; at / 2 is never past
            // the end, so substr cannot throw.
            case 2: t.insert(at, t.substr(at / 2, rng() % 40)); break;
            default: t[at] = static_cast<char>(rng() % 256); break;
            }
        }
        CIfcLettura r;
        // Refusal is a valid end for a damaged text; only those still accepted go on to the calls
        // below.
        if (r.readText(t) != CIfcLettura::ReadResult::Ok) continue;
        // The result is ignored on purpose, since the damage may have taken the unit away and the
        // calls below must cope with that too.
        r.readLengthUnit();
        Matrix4x4 M;
        for (const IfcEntityRecord& rec : r.records()) {
            // Twelve is more than the nine attributes of the longest record in the base text, so
            // indexes past the last attribute are asked for as well.
            for (int k = 0; k < 12; ++k) CIfcLettura::attribute(rec, k);
            // Every record number is passed, whatever its kind, so both this call and the next
            // also meet records that are no placement or object. Nothing is compared: the round
            // passes when the calls return.
            r.placementMatrix(rec.number, M);
            r.readObjectPropertySets(rec.number);
        }
    }
}

} // namespace
