// IMPORTAIFC typed in the console host on a new drawing: small IFC2X3 files written here as STEP
// text (a sloped roof face with a hole, an aggregate of a hexagon and a square, an instance over
// several lines, walls that stay out, lengths in millimetres and in micrometres), the drawing
// saved and read back by ezdxf: one INSERT per object with its faces' area, layer and data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

namespace fs = std::filesystem;

std::string ifcFile(const std::string& prefix, const std::string& data)
{
    return "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('ViewDefinition [CoordinationView]'),'2;1');\r\n"
           "FILE_NAME('prova.ifc','2026-12-28T08:00:00',('a'),('b'),'c','d','e');\r\n"
           "FILE_SCHEMA(('IFC2X3'));\r\nENDSEC;\r\nDATA;\r\n"
           "#1=IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'Progetto',$,$,$,$,(#20),#2);\r\n"
           "#2=IFCUNITASSIGNMENT((#3,#4));\r\n#3=IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.);\r\n"
           "#4=IFCSIUNIT(*,.LENGTHUNIT.," +
           prefix +
           ",.METRE.);\r\n"
           "#20=IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#21,$);\r\n"
           "#21=IFCAXIS2PLACEMENT3D(#22,$,$);\r\n#22=IFCCARTESIANPOINT((0.,0.,0.));\r\n"
           "#23=IFCGEOMETRICREPRESENTATIONSUBCONTEXT('Body','Model',*,*,*,*,#20,$,.MODEL_VIEW.,$);\r\n" +
           data + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
}

// One face of the given loops (the first the outline) as a faceted brep of an object.
std::string brepObject(int n, const std::string& entity, const std::string& name, int placement,
                       const std::vector<std::vector<std::array<double, 3>>>& loops, int context = 20)
{
    std::ostringstream o;
    o << "#" << n << "=" << entity << "('2O2Fr$t4X7Zf8NOew3F" << n % 1000 << "',$," << name << ",'descrizione','tipo',#"
      << placement << ",#" << n + 1 << ",$);\r\n";
    o << "#" << n + 1 << "=IFCPRODUCTDEFINITIONSHAPE($,$,(#" << n + 2 << "));\r\n";
    o << "#" << n + 2 << "=IFCSHAPEREPRESENTATION(#" << context << ",'Body','Brep',(#" << n + 3 << "));\r\n";
    o << "#" << n + 3 << "=IFCFACETEDBREP(#" << n + 4 << ");\r\n#" << n + 4 << "=IFCCLOSEDSHELL((#" << n + 5 << "));\r\n";
    int next = n + 6;
    std::ostringstream bounds, rest;
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const int bound = next++, loop = next++;
        bounds << (l ? "," : "") << "#" << bound;
        rest << "#" << bound << "=" << (l ? "IFCFACEBOUND" : "IFCFACEOUTERBOUND") << "(#" << loop << ",.T.);\r\n";
        rest << "#" << loop << "=IFCPOLYLOOP((";
        std::ostringstream pts;
        pts.precision(17);
        for (std::size_t k = 0; k < loops[l].size(); ++k) {
            const int p = next++;
            rest << (k ? "," : "") << "#" << p;
            pts << "#" << p << "=IFCCARTESIANPOINT((" << loops[l][k][0] << "," << loops[l][k][1] << ","
                << loops[l][k][2] << "));\r\n";
        }
        rest << "));\r\n" << pts.str();
    }
    o << "#" << n + 5 << "=IFCFACE((" << bounds.str() << "));\r\n" << rest.str();
    return o.str();
}

struct Insert {
    std::string line;
    int faces = 0;
    double area = 0;
    int classCode = -1;
};

std::vector<Insert> insertsOf(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::ezdxfInserts(dxf);
    EXPECT_TRUE(r.ok()) << r.err;
    std::vector<Insert> out;
    std::istringstream in(r.out);
    const std::regex faces("\"faces\": ([0-9]+)"), area("\"area\": ([-0-9.e+]+)"),
        code("PROPERTYSET-\": \\[\\[1070, (-?[0-9]+)\\]");
    for (std::string line; std::getline(in, line);) {
        Insert i;
        i.line = line;
        std::smatch m;
        if (std::regex_search(line, m, faces)) i.faces = std::stoi(m[1]);
        if (std::regex_search(line, m, area)) i.area = std::stod(m[1]);
        if (std::regex_search(line, m, code)) i.classCode = std::stoi(m[1]);
        out.push_back(i);
    }
    return out;
}

// The file imported into a new drawing with the answers given at the prompts, then saved.
cadhost_test::HostRun importInto(const std::string& name, const std::string& ifcText, const std::string& answers,
                                 std::string& dxf)
{
    const std::string dir = cadhost_test::scratchDir();
    const std::string ifc = dir + "/" + name + ".ifc";
    std::ofstream(ifc, std::ios::binary) << ifcText;
    dxf = dir + "/" + name + ".dxf";
    return cadhost_test::runModuleScript(name, "IMPORTAIFC\n" + ifc + "\n" + answers + cadhost_test::saveAs(dxf), {});
}

const double kSlope = std::sqrt(1.09); // a pitch of 30 %

// In millimetres: a slab on a pitch of 30 % with a square hole, under a storey placement; a roof
// aggregating a hexagon and a square (this one over several lines); a wall and an object with
// no face body, which bring nothing; a property set shared by the slab and the roof.
std::string millimetreFile()
{
    std::string d;
    d += "#30=IFCLOCALPLACEMENT($,#31);\r\n#31=IFCAXIS2PLACEMENT3D(#32,$,$);\r\n#32=IFCCARTESIANPOINT((0.,0.,1000.));\r\n";
    d += "#33=IFCLOCALPLACEMENT(#30,#21);\r\n";
    d += brepObject(400, "IFCSLAB", "'Falda d''angolo'", 33,
                    {{{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 900}, {0, 3000, 900}},
                     {{1000, 1000, 300}, {1000, 2000, 600}, {2000, 2000, 600}, {2000, 1000, 300}}});
    d += "#500=IFCROOF('3O2Fr$t4X7Zf8NOew3FLOH',$,'Tetto',$,$,#501,$,$,.HIP_ROOF.);\r\n";
    d += "#501=IFCLOCALPLACEMENT(#30,#502);\r\n#502=IFCAXIS2PLACEMENT3D(#503,$,$);\r\n"
         "#503=IFCCARTESIANPOINT((10000.,0.,0.));\r\n";
    std::vector<std::array<double, 3>> hexagon;
    for (int k = 0; k < 6; ++k) hexagon.push_back({1000 * std::cos(k * M_PI / 3), 1000 * std::sin(k * M_PI / 3), 0});
    d += brepObject(600, "IFCSLAB", "'Esagono'", 501, {hexagon}, 23);
    std::string square = brepObject(700, "IFCSLAB", "'Quadrato'", 501,
                                    {{{3000, 0, 0}, {4000, 0, 0}, {4000, 1000, 0}, {3000, 1000, 0}}});
    // The square's object spread over three lines.
    square.replace(square.find(",'descrizione',"), 15, ",\r\n   'descrizione',\r\n   ");
    d += square;
    d += "#800=IFCRELAGGREGATES('1O2Fr$t4X7Zf8NOew3FLOH',$,$,$,#500,(#600,#700));\r\n";
    d += brepObject(900, "IFCWALL", "'Muro'", 33, {{{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}, {0, 0, 1000}}});
    d += "#950=IFCBEAM('0O2Fr$t4X7Zf8NOew3FLOH',$,'Trave',$,$,#33,#951,$);\r\n"
         "#951=IFCPRODUCTDEFINITIONSHAPE($,$,(#952));\r\n#952=IFCSHAPEREPRESENTATION(#20,'Body','SweptSolid',(#953));\r\n";
    d += "#960=IFCRELDEFINESBYPROPERTIES('0kTvXnbbzCWw8lcMd1dR4o',$,$,$,(#400,#500),#961);\r\n"
         "#961=IFCPROPERTYSET('1kTvXnbbzCWw8lcMd1dR4o',$,'Dati falda',$,(#962,#963,#964));\r\n"
         "#962=IFCPROPERTYSINGLEVALUE('Altezza',$,IFCLENGTHMEASURE(2700.),$);\r\n"
         "#963=IFCPROPERTYSINGLEVALUE('Nome',$,IFCLABEL('Porta d''ingresso'),$);\r\n"
         "#964=IFCPROPERTYSINGLEVALUE('Esterna',$,IFCBOOLEAN(.U.),$);\r\n";
    return ifcFile(".MILLI.", d);
}

TEST(IfcImport, ObjectsOfAFileInMillimetresComeInWithTheirAreasAndData)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    std::string dxf;
    const cadhost_test::HostRun r = importInto("ifc_import_mm", millimetreFile(), "500,0\n0,500\n", dxf);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<Insert> inserts = insertsOf(dxf);
    ASSERT_EQ(inserts.size(), 2u) << r.out;
    // The aggregate first, placed at the first point; then the slab.
    const Insert& roof = inserts[0];
    const Insert& slab = inserts[1];
    EXPECT_EQ(roof.classCode, 15) << roof.line;
    EXPECT_NEAR(roof.area, (3 * std::sqrt(3.0) / 2 + 1) * 1e4, 1e-6 * 1e4) << roof.line;
    EXPECT_NE(roof.line.find("\"at\": [500.0, 0.0, 0.0]"), std::string::npos) << roof.line;
    EXPECT_NE(roof.line.find("\"faceLayers\": [\"IFCTetto\"]"), std::string::npos) << roof.line;
    EXPECT_EQ(slab.classCode, 2) << slab.line;
    EXPECT_NEAR(slab.area, (4000.0 * 3000 - 1000.0 * 1000) * kSlope * 0.01, 1e-6 * 1e5) << slab.line;
    EXPECT_NE(slab.line.find("\"faceLayers\": [\"IFCFaldad_angolo\"]"), std::string::npos) << slab.line;
    EXPECT_NE(slab.line.find("\"layer\": \"IFC_OGGETTI\""), std::string::npos);
    EXPECT_NE(slab.line.find("[1000, \"Falda d'angolo\"], [1000, \"descrizione\"], [1000, \"tipo\"]"), std::string::npos)
        << slab.line;
    // The measure as the file states it, the text with its apostrophe, the unknown logical; both
    // objects carry the one new set under the file's identifier.
    for (const Insert* i : {&roof, &slab}) {
        EXPECT_NE(i->line.find("[1000, \"1kTvXnbbzCWw8lcMd1dR4o\"]"), std::string::npos) << i->line;
        EXPECT_NE(i->line.find("[1040, 2700.0]"), std::string::npos) << i->line;
        EXPECT_NE(i->line.find("[1000, \"Porta d'ingresso\"]"), std::string::npos) << i->line;
        EXPECT_NE(i->line.find("[1070, -1]"), std::string::npos) << i->line;
    }
}

TEST(IfcImport, MicrometresAndACancelledPlacement)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string d =
        "#30=IFCLOCALPLACEMENT($,#21);\r\n" +
        brepObject(400, "IFCBUILDINGELEMENTPROXY", "'Uno'", 30,
                   {{{0, 0, 0}, {1e6, 0, 0}, {1e6, 1e6, 0}, {0, 1e6, 0}}}) +
        brepObject(500, "IFCBUILDINGELEMENTPROXY", "$", 30, {{{0, 0, 0}, {2e6, 0, 0}, {0, 1e6, 0}}});
    std::string dxf;
    // The later line comes first and is cancelled; the other one is placed.
    const cadhost_test::HostRun r = importInto("ifc_import_um", ifcFile(".MICRO.", d), "*cancel*\n100,100\n", dxf);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<Insert> inserts = insertsOf(dxf);
    ASSERT_EQ(inserts.size(), 1u) << r.out;
    EXPECT_EQ(inserts[0].classCode, 33);
    EXPECT_EQ(inserts[0].faces, 1);
    EXPECT_NEAR(inserts[0].area, 1e4, 1e-6) << inserts[0].line;
    EXPECT_NE(inserts[0].line.find("\"at\": [100.0, 100.0, 0.0]"), std::string::npos) << inserts[0].line;
}

// Two sets of different names under one GlobalId, and one whose identifier is no GlobalId: each
// becomes a template of its own, under an identifier no other template has.
TEST(IfcImport, SetIdentifiersTheDrawingCannotTakeAreMadeAnew)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string d =
        "#30=IFCLOCALPLACEMENT($,#21);\r\n" +
        brepObject(400, "IFCBUILDINGELEMENTPROXY", "'Uno'", 30, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}) +
        "#960=IFCRELDEFINESBYPROPERTIES('0kTvXnbbzCWw8lcMd1dR4o',$,$,$,(#400),#961);\r\n"
        "#961=IFCPROPERTYSET('1kTvXnbbzCWw8lcMd1dR4o',$,'Primo',$,(#964));\r\n"
        "#962=IFCRELDEFINESBYPROPERTIES('2kTvXnbbzCWw8lcMd1dR4o',$,$,$,(#400),#963);\r\n"
        "#963=IFCPROPERTYSET('1kTvXnbbzCWw8lcMd1dR4o',$,'Secondo',$,(#964));\r\n"
        "#965=IFCRELDEFINESBYPROPERTIES('3kTvXnbbzCWw8lcMd1dR4o',$,$,$,(#400),#966);\r\n"
        "#966=IFCPROPERTYSET('non valido',$,'Terzo',$,(#964));\r\n"
        "#964=IFCPROPERTYSINGLEVALUE('Codice',$,IFCIDENTIFIER('A1'),$);\r\n";
    std::string dxf;
    const cadhost_test::HostRun r = importInto("ifc_import_ids", ifcFile("$", d), "0,0\n", dxf);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<Insert> inserts = insertsOf(dxf);
    ASSERT_EQ(inserts.size(), 1u) << r.out;
    const std::string& x = inserts[0].line;
    std::vector<std::string> ids;
    const std::regex group("\\[1002, \"\\{\"\\], \\[1000, \"([^\"]*)\"\\]");
    for (auto it = std::sregex_iterator(x.begin(), x.end(), group); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    ASSERT_EQ(ids.size(), 3u) << x;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "1kTvXnbbzCWw8lcMd1dR4o"), 1) << x;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "non valido"), 0) << x;
    for (const std::string& id : ids) EXPECT_EQ(id.size(), 22u) << id;
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_NE(ids[0], ids[2]);
}

TEST(IfcImport, FilesThatCannotBeReadSaySoAndBringNothing)
{
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"ISO-10303-21;\r\nHEADER;\r\nENDSEC;\r\n", "Errore di lettura del file."},
        {ifcFile(".MILLI.", "#30=IFCLOCALPLACEMENT($,#21);\r\n").substr(0, 600), "Errore di lettura del file."},
        {ifcFile(".MILLI.", "#30 IFCLOCALPLACEMENT($,#21);\r\n"), "Errore di lettura del file."},
        {std::regex_replace(ifcFile("$", ""), std::regex("METRE"), "FOOT"),
         "Errore. Impossibile leggere l'unità di misura usato nel file"},
    };
    int k = 0;
    for (const auto& c : cases) {
        std::string dxf;
        const cadhost_test::HostRun r = importInto("ifc_import_bad" + std::to_string(k++), c.text, "", dxf);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        if (dxfcheck::haveEzdxf()) {
            EXPECT_TRUE(insertsOf(dxf).empty());
        }
    }
}

} // namespace
