// PROPSET typed in the console host: a set made, properties typed and their type chosen, saved
// and shown again; a removed property that takes nothing typed into the others with it; "&Annulla"
// leaving the templates as they were; the sets an IFC import brought shown with their values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/cadhost/cadhost_helpers.h"

namespace {

// The script run on a new drawing; what the host printed.
std::string run(const std::string& name, const std::string& script)
{
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, {});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns a string; the output still reaches the caller for its own
    // checks.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r.out;
}

// The text of the last "@show" of the dialog.
std::string lastShow(const std::string& out)
{
    // The search runs from the end, so an earlier show of the same dialog is passed over. The text
    // returned goes on to the end of the output, and it is empty when the dialog was never shown,
    // which makes the checks for a present row fail.
    const std::size_t at = out.rfind("dialog \"Gestione Proprietà IFC\" (364)");
    return at == std::string::npos ? std::string() : out.substr(at);
}

// Leaves the dialog open, so each test must append its own @ok or @cancel. Row 0 of list 1529 gets
// the value 12 and then the type INTERO but keeps its given name; row 1 gets only the name Colore
// and keeps its given value and type.
const std::string kNewSetWithTwoProperties = "PROPSET\n@click 1531\n@dblclick 1528 0 0\n@type Infissi\n@key ENTER\n"
                                             "@click 4\n@click 4\n@dblclick 1529 0 2\n@type 12\n@key ENTER\n"
                                             "@dblclick 1529 0 3\n@select 1532 INTERO\n"
                                             "@dblclick 1529 1 0\n@type Colore\n@key ENTER\n";

TEST(IfcPropertySetEditor, TypedValuesSavedAndShownAgain)
{
    // The dialog is closed with @ok and opened by a second PROPSET, so the show reads what was
    // stored and not what the first dialog still held.
    const std::string out = run("propset_saved", kNewSetWithTwoProperties + "@ok\nPROPSET\n@show\n@cancel\n");
    const std::string shown = lastShow(out);
    EXPECT_NE(shown.find("*Infissi | "), std::string::npos) << out;
    // The text 12 read as the integer 12 when the type became INTERO.
    EXPECT_NE(shown.find("Nuovo |  | 12 | INTERO"), std::string::npos) << shown;
    // Only the name of this row was typed; Valore and TESTO are what a new property starts with.
    EXPECT_NE(shown.find("Colore |  | Valore | TESTO"), std::string::npos) << shown;
}

TEST(IfcPropertySetEditor, RemovingAPropertyKeepsWhatWasTypedIntoTheOthers)
{
    // Row 0, the one with 12 and INTERO, is selected and removed while the name typed into row 1
    // has not been saved yet.
    const std::string out =
        run("propset_remove", kNewSetWithTwoProperties + "@select 1529 0\n@click 1053\n@ok\nPROPSET\n@show\n@cancel\n");
    const std::string shown = lastShow(out);
    // INTERO was chosen for row 0 alone, so finding it anywhere in the show would mean that row
    // survived.
    EXPECT_EQ(shown.find("INTERO"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Colore |  | Valore | TESTO"), std::string::npos) << shown;
}

TEST(IfcPropertySetEditor, CancelLeavesTheTemplatesAsTheyWere)
{
    // The same edits as in the saved case, closed with @cancel; the second PROPSET must then show
    // no set named Infissi.
    const std::string out = run("propset_cancel", kNewSetWithTwoProperties + "@cancel\nPROPSET\n@show\n@cancel\n");
    EXPECT_EQ(lastShow(out).find("Infissi"), std::string::npos) << out;
}

TEST(IfcPropertySetEditor, TheSetsOfAnImportedFileWithTheirValues)
{
    const std::string ifc = cadhost_test::scratchDir() + "/propset_import.ifc";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the host opens it. Binary mode keeps the CR LF pairs as written.
    std::ofstream(ifc, std::ios::binary)
        << "ISO-10303-21;\r\nHEADER;\r\nFILE_SCHEMA(('IFC2X3'));\r\nENDSEC;\r\nDATA;\r\n"
           "#1=IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'P',$,$,$,$,(#20),#2);\r\n#2=IFCUNITASSIGNMENT((#3));\r\n"
           "#3=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\r\n#20=IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#21,$);\r\n"
           "#21=IFCAXIS2PLACEMENT3D(#22,$,$);\r\n#22=IFCCARTESIANPOINT((0.,0.,0.));\r\n#30=IFCLOCALPLACEMENT($,#21);\r\n"
           "#40=IFCDOOR('2O2Fr$t4X7Zf8NOew3FLOH',$,'Porta',$,$,#30,#41,$,2.1,0.9);\r\n"
           "#41=IFCPRODUCTDEFINITIONSHAPE($,$,(#42));\r\n#42=IFCSHAPEREPRESENTATION(#20,'Body','Brep',(#43));\r\n"
           "#43=IFCFACETEDBREP(#44);\r\n#44=IFCCLOSEDSHELL((#45));\r\n#45=IFCFACE((#46));\r\n"
           "#46=IFCFACEOUTERBOUND(#47,.T.);\r\n#47=IFCPOLYLOOP((#48,#49,#50));\r\n"
           "#48=IFCCARTESIANPOINT((0.,0.,0.));\r\n#49=IFCCARTESIANPOINT((1.,0.,0.));\r\n"
           "#50=IFCCARTESIANPOINT((0.,0.,2.));\r\n"
           "#60=IFCRELDEFINESBYPROPERTIES('0kTvXnbbzCWw8lcMd1dR4o',$,$,$,(#40),#61);\r\n"
           "#61=IFCPROPERTYSET('1kTvXnbbzCWw8lcMd1dR4o',$,'Dati porta',$,(#62,#63));\r\n"
           "#62=IFCPROPERTYSINGLEVALUE('Ante',$,IFCCOUNTMEASURE(2),$);\r\n"
           "#63=IFCPROPERTYSINGLEVALUE('Larghezza',$,IFCPOSITIVELENGTHMEASURE(0.9),$);\r\n"
           "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
    const std::string out = run("propset_import", "IMPORTAIFC\n" + ifc + "\n0,0\nPROPSET\n@show\n@cancel\n");
    const std::string shown = lastShow(out);
    EXPECT_NE(shown.find("*Dati porta | "), std::string::npos) << out;
    // IFCCOUNTMEASURE(2) is expected as the integer 2.
    EXPECT_NE(shown.find("Ante |  | 2 | INTERO"), std::string::npos) << shown;
    // The value and the type are checked apart, so digits printed after 0.9 do not matter. The
    // other property is INTERO, so REALE can only come from this one.
    EXPECT_NE(shown.find("Larghezza |  | 0.9"), std::string::npos) << shown;
    EXPECT_NE(shown.find("| REALE"), std::string::npos) << shown;
}

} // namespace
