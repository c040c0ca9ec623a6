// PROPOGGETTO typed in the console host with the modeless "Gestione oggetti" open while objects
// are picked: an imported door shows its class, texts and set values, a value typed and a name
// changed reach its xdata (read back by ezdxf); two different objects show "DIVERSI" and refuse
// to take it as their name; a second dialog is refused; no set row chosen takes every set away.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

const char* const kHead = "ISO-10303-21;\r\nHEADER;\r\nFILE_SCHEMA(('IFC2X3'));\r\nENDSEC;\r\nDATA;\r\n"
                          "#1=IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'P',$,$,$,$,(#20),#2);\r\n#2=IFCUNITASSIGNMENT((#3));\r\n"
                          "#3=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\r\n"
                          "#20=IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#21,$);\r\n"
                          "#21=IFCAXIS2PLACEMENT3D(#22,$,$);\r\n#22=IFCCARTESIANPOINT((0.,0.,0.));\r\n"
                          "#30=IFCLOCALPLACEMENT($,#21);\r\n"
                          "#41=IFCPRODUCTDEFINITIONSHAPE($,$,(#42));\r\n#42=IFCSHAPEREPRESENTATION(#20,'Body','Brep',(#43));\r\n"
                          "#43=IFCFACETEDBREP(#44);\r\n#44=IFCCLOSEDSHELL((#45));\r\n#45=IFCFACE((#46));\r\n"
                          "#46=IFCFACEOUTERBOUND(#47,.T.);\r\n#47=IFCPOLYLOOP((#48,#49,#50));\r\n"
                          "#48=IFCCARTESIANPOINT((0.,0.,0.));\r\n#49=IFCCARTESIANPOINT((1.,0.,0.));\r\n"
                          "#50=IFCCARTESIANPOINT((0.,0.,2.));\r\n";

// A door with a set of two values, and a window of the same shape when asked.
std::string doorFile(bool withWindow)
{
    std::string d = kHead;
    d += "#40=IFCDOOR('2O2Fr$t4X7Zf8NOew3FLOH',$,'Porta',$,$,#30,#41,$,2.1,0.9);\r\n"
         "#60=IFCRELDEFINESBYPROPERTIES('0kTvXnbbzCWw8lcMd1dR4o',$,$,$,(#40),#61);\r\n"
         "#61=IFCPROPERTYSET('1kTvXnbbzCWw8lcMd1dR4o',$,'Dati porta',$,(#62,#63));\r\n"
         "#62=IFCPROPERTYSINGLEVALUE('Ante',$,IFCCOUNTMEASURE(2),$);\r\n"
         "#63=IFCPROPERTYSINGLEVALUE('Larghezza',$,IFCPOSITIVELENGTHMEASURE(0.9),$);\r\n";
    if (withWindow) d += "#70=IFCWINDOW('3O2Fr$t4X7Zf8NOew3FLOH',$,'Finestra',$,$,#30,#41,$,1.2,1.0);\r\n";
    return d + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
}

struct Outcome {
    std::string out, inserts;
};

// The file imported (each object placed at 0,0), then the lines; the drawing saved and read back.
Outcome importAndRun(const std::string& name, const std::string& ifcText, int objects, const std::string& lines)
{
    const std::string dir = cadhost_test::scratchDir();
    const std::string ifc = dir + "/" + name + ".ifc", dxf = dir + "/" + name + ".dxf";
    std::ofstream(ifc, std::ios::binary) << ifcText;
    std::string points;
    for (int k = 0; k < objects; ++k) points += "0,0\n";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        name, "IMPORTAIFC\n" + ifc + "\n" + points + lines + cadhost_test::saveAs(dxf), {});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    Outcome out{r.out, ""};
    if (dxfcheck::haveEzdxf()) {
        const dxfcheck::Run back = dxfcheck::ezdxfInserts(dxf);
        EXPECT_TRUE(back.ok()) << back.err;
        out.inserts = back.out;
    }
    return out;
}

std::string lastShow(const std::string& out)
{
    const std::size_t at = out.rfind("dialog \"Gestione oggetti\" (366)");
    return at == std::string::npos ? std::string() : out.substr(at);
}

const std::string kPickAll = "PICKSET\nALL\n\n";
const std::string kShow = "@in \"Gestione oggetti\" show\n";

TEST(IfcObjectDialog, AValueTypedAndANameChangedReachTheObject)
{
    const Outcome r = importAndRun("ifcobj_door", doorFile(false), 1,
                               "PROPOGGETTO\n" + kPickAll + kShow +
                                   "@in \"Gestione oggetti\" dblclick 1542 0 1\n@in \"Gestione oggetti\" type 3\n"
                                   "@in \"Gestione oggetti\" key ENTER\n@in \"Gestione oggetti\" click 1540\n"
                                   "@in \"Gestione oggetti\" set 1534 Porta d'ingresso\n@in \"Gestione oggetti\" click 1538\n"
                                   "PICKSET\n\n\n" + kPickAll + kShow);
    // What the import brought, shown at the first pick.
    const std::string first = r.out.substr(r.out.find("dialog \"Gestione oggetti\" (366)"));
    EXPECT_NE(first.find("1533 combo \"IFCDOOR(Porta)\""), std::string::npos) << first;
    EXPECT_NE(first.find("1534 edit \"Porta\""), std::string::npos);
    EXPECT_NE(first.find("*Dati porta | "), std::string::npos);
    EXPECT_NE(first.find("Ante | 2 | INTERO"), std::string::npos);
    // Picked again: the value and the name as they were given.
    const std::string again = lastShow(r.out);
    EXPECT_NE(again.find("1534 edit \"Porta d'ingresso\""), std::string::npos) << again;
    EXPECT_NE(again.find("Ante | 3 | INTERO"), std::string::npos) << again;
    EXPECT_NE(again.find("Larghezza | 0.9 | REALE"), std::string::npos) << again;
    if (!dxfcheck::haveEzdxf()) return;
    EXPECT_NE(r.inserts.find("[[1070, 4], [1000, \"Porta d'ingresso\"], [1000, \"\"], [1000, \"\"], [1002, \"{\"], "
                             "[1000, \"1kTvXnbbzCWw8lcMd1dR4o\"]"),
              std::string::npos)
        << r.inserts;
    EXPECT_NE(r.inserts.find("[1070, 3]"), std::string::npos) << r.inserts;
}

TEST(IfcObjectDialog, TwoDifferentObjectsShowDiversiAndKeepTheirNames)
{
    const Outcome r = importAndRun("ifcobj_two", doorFile(true), 2,
                               "PROPOGGETTO\nPROPOGGETTO\n" + kPickAll + kShow + "@in \"Gestione oggetti\" click 1538\n");
    EXPECT_NE(r.out.find("Non è possibile avviare una seconda finestra di Definizione oggetti IFC"), std::string::npos)
        << r.out;
    const std::string shown = lastShow(r.out);
    EXPECT_NE(shown.find("1533 combo \"DIVERSI\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("1534 edit \"DIVERSI\""), std::string::npos) << shown;
    EXPECT_NE(r.out.find("Non è possibile associare attributi con valori 'DIVERSI'"), std::string::npos) << r.out;
    if (!dxfcheck::haveEzdxf()) return;
    EXPECT_NE(r.inserts.find("\"Porta\""), std::string::npos) << r.inserts;
    EXPECT_NE(r.inserts.find("\"Finestra\""), std::string::npos) << r.inserts;
    EXPECT_EQ(r.inserts.find("DIVERSI"), std::string::npos) << r.inserts;
}

TEST(IfcObjectDialog, NoSetChosenTakesEverySetAwayAndKeepsTheHead)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    // The door carries a set and the window none: picked together, no set row is chosen.
    const Outcome r = importAndRun("ifcobj_nosets", doorFile(true), 2,
                                   "PROPOGGETTO\n" + kPickAll + kShow + "@in \"Gestione oggetti\" click 1539\n");
    EXPECT_EQ(lastShow(r.out).find("*Dati porta"), std::string::npos) << r.out;
    EXPECT_NE(r.inserts.find("[[1070, 4], [1000, \"Porta\"], [1000, \"\"], [1000, \"\"]]"), std::string::npos)
        << r.inserts << r.out;
    EXPECT_NE(r.inserts.find("[[1070, 5], [1000, \"Finestra\"], [1000, \"\"], [1000, \"\"]]"), std::string::npos)
        << r.inserts;
}

} // namespace
