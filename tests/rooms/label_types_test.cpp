// Label types: the .UA file of a type, the sections of UA_DEF.DLC as a room operation reads one
// and as the editor reads and rewrites them all, and the names of the older label format. The
// support files of the module itself are read through the host's search path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/textline.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "rooms/label_types.h"
#include "rooms/room_calc.h"
#include "tests/rooms/room_fixture.h"
#include "tests/tools/test_files.h"

namespace {

std::vector<std::string> lines(const std::string& text) { return splitTextLines(text); }

TEST(LabelTypeFile, KeysEndAndDefaults)
{
    struct Case {
        const char* text;
        bool ended;
        const char *label, *head, *row, *total;
    };
    const Case cases[] = {
        {"eti=ETI\ntab=TAB\nrec=REC\ntot=TOT\nend\n", true, "ETI", "TAB", "REC", "TOT"},
        // Keys in any case, the first word after "=", the later line of a key winning, other
        // lines ignored, nothing read after "end".
        {"; commento\nETI=uno due\neti=  DUE\nTab=T\nEND\ntot=X\n", true, "DUE", "T", "", ""},
        // Without "end" the file names no label, even with eti=.
        {"eti=ETI\ntab=TAB\n", false, "", "TAB", "", ""},
        {"endless\neti=ETI\n", true, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LabelTypeDefinitions d;
        EXPECT_EQ(parseLabelTypeFile(lines(c.text), d), c.ended);
        EXPECT_EQ(d.label, c.label);
        EXPECT_EQ(d.tableHead, c.head);
        EXPECT_EQ(d.tableRow, c.row);
        EXPECT_EQ(d.tableTotal, c.total);
    }
}

const char* kTwoTypes = "fuori da ogni sezione\n"
                        "[UNO]\n"
                        "Titolo uno\n"
                        "$75\nT_LIST\nUso:\n2\nCucina\nBagno\n"
                        "$78\nt_edit\nNumero:\n"
                        "riga senza codice\nT_EDIT\nStessa variabile:\n"
                        "$80\nT_ALTRO\n"
                        "$81\nT_LIST\nVuota:\n0\n"
                        "[end]\n"
                        "[Due]\nTitolo due\n[END]\n";

TEST(LabelFieldSection, ReadForARoom)
{
    CArrayDefEti t;
    ASSERT_EQ(parseLabelFieldSection(lines(kTwoTypes), "uno", t), LabelSectionResult::Read);
    EXPECT_EQ(t.header, "Titolo uno");
    ASSERT_EQ(t.fields.size(), 4u);
    EXPECT_EQ(t.fields[0].variable, 75);
    EXPECT_EQ(t.fields[0].kind, LabelFieldKind::List);
    EXPECT_EQ(t.fields[0].choices, (std::vector<std::string>{"Cucina", "Bagno"}));
    EXPECT_EQ(t.fields[1].code, "$78");
    EXPECT_EQ(t.fields[1].kind, LabelFieldKind::Edit);
    // A line that is no code keeps the field before it; an unknown kind is passed over.
    EXPECT_EQ(t.fields[2].variable, 78);
    EXPECT_EQ(t.fields[2].prompt, "Stessa variabile:");
    EXPECT_EQ(t.fields[3].variable, 81);
    EXPECT_TRUE(t.fields[3].choices.empty());

    CArrayDefEti none;
    EXPECT_EQ(parseLabelFieldSection(lines(kTwoTypes), "DUE", none), LabelSectionResult::Read);
    EXPECT_TRUE(none.fields.empty());
    EXPECT_EQ(parseLabelFieldSection(lines(kTwoTypes), "TRE", none), LabelSectionResult::Missing);
}

TEST(LabelFieldSection, BrokenSections)
{
    for (const char* text : {"[A]\nT\n$75\nT_EDIT\nUso:\n",        // the last section without [END]
                             "[A]\nT\n$x5\nT_EDIT\nUso:\n[END]\n", // a code that is no number
                             "[A]\nT\n$75\nT_LIST\nUso:\ndue\nx\n[END]\n", "[A]\nT\n$75\nT_LIST\nUso:\n3\nx\n"}) {
        CArrayDefEti t;
        EXPECT_EQ(parseLabelFieldSection(lines(text), "A", t), LabelSectionResult::Broken) << text;
    }
}

TEST(LabelTypesFile, EveryTypeReadAndWrittenBack)
{
    CArrayUnitaAmb all;
    all.parse(lines(kTwoTypes));
    // Only "[END]" as it is closes a type: UNO runs on to the end of Due's section.
    ASSERT_EQ(all.types.size(), 1u);
    EXPECT_EQ(all.types[0].name, "UNO");
    // A field starts at each "$" line, other lines are passed over; a kind other than T_EDIT
    // exactly is a list, with a count line (0 when it is no number) and its choices.
    ASSERT_EQ(all.types[0].fields.size(), 3u);
    EXPECT_EQ(all.types[0].fields[1].kind, LabelFieldKind::List);
    EXPECT_EQ(all.types[0].fields[2].code, "$80");
    EXPECT_EQ(all.types[0].fields[2].prompt, "$81");

    const char* text = "[A]\nTitolo\n$75\nT_LIST\nUso:\n2\nCucina\nBagno\n$70\nT_EDIT\nAltezza:\n[END]\n"
                       "[Senza campi]\nVuoto\n[END]\n"
                       "[Tronco]\nT\n$75\nT_LIST\nUso:\n3\nuno\n";
    all.parse(lines(text));
    ASSERT_EQ(all.types.size(), 2u);
    // A type without fields is kept, so that saving the file keeps it; one cut by the end of
    // the file is not.
    EXPECT_EQ(all.types[1].name, "Senza campi");
    EXPECT_EQ(all.format(), lines("[A]\nTitolo\n$75\nT_LIST\nUso:\n2\nCucina\nBagno\n$70\nT_EDIT\nAltezza:\n[END]\n"
                                  "[Senza campi]\nVuoto\n[END]\n"));
    // Names without regard to case, the first of a name removed.
    EXPECT_EQ(all.findByName("senza CAMPI"), 1);
    EXPECT_EQ(all.findByName("B"), -1);
    EXPECT_TRUE(all.removeByName("a"));
    EXPECT_FALSE(all.removeByName("a"));
    EXPECT_EQ(all.types.size(), 1u);
}

TEST(OldLabelTags, MappedWithoutRegardToCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ATT_ETI1", "att_ec1"},  {"att_eti2", "Att_el2"},   {"ATT_RET1", "Att_e41"}, {"att_tab1", "Att_tab1"},
        {"ATT_TAB3IC", "Att_tic3"}, {"Att_tab5", "Att_tres"}, {"ATT_TABCH", "Att_tabch"}, {"TMS_TAB1", "TMS_TAB1"},
        {"", ""},
    };
    for (const auto& [older, current] : cases) EXPECT_EQ(mapOldLabelAttributeTag(older), current) << older;
}

class LabelTypeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        dir = std::filesystem::path(EDFX_TEST_SCRATCH) /
              ("label_types_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        gchSetSupportPath(dir.string() + ";" + EDFX_SOURCE_DIR + "/support/tab");
        session = std::make_unique<gch::ScriptedSession>();
    }
    void TearDown() override
    {
        session.reset();
        gchSetSupportPath("");
        gch::resetHost();
    }
    void write(const std::string& name, const std::string& text) { roomtest::writeSupportText(dir / name, text); }
    std::filesystem::path dir;
    std::unique_ptr<gch::ScriptedSession> session;
};

TEST_F(LabelTypeFiles, TheModulesTypesReadForARoom)
{
    for (const char* type : {"TMS_TAB1", "tms_tab2"}) {
        CCALCVANI room;
        room.labelType = type;
        ASSERT_EQ(room.readLabelTypeFile(), 1) << session->output();
        EXPECT_FALSE(room.labelDefinition.empty());
        ASSERT_TRUE(room.readLabelFieldDefinitions()) << session->output();
        EXPECT_EQ(room.fields.name, type);
        for (int v : {70, 71, 75, 78}) EXPECT_NE(room.fields.findField(v), nullptr) << type << " " << v;
    }
}

TEST_F(LabelTypeFiles, MissingAndBrokenFilesAreSaid)
{
    write("ROTTO.UA", "eti=X\n");
    write("UA_DEF.DLC", "[ROTTO]\nT\n$75\nT_EDIT\n");
    CCALCVANI room;
    room.labelType = "NESSUNO";
    EXPECT_EQ(room.readLabelTypeFile(), 0);
    room.labelType = "ROTTO";
    EXPECT_EQ(room.readLabelTypeFile(), 0);
    EXPECT_FALSE(room.readLabelFieldDefinitions());
    room.labelType = "NESSUNO";
    EXPECT_FALSE(room.readLabelFieldDefinitions());
    EXPECT_TRUE(testfiles::inOrder(session->output(), {"NESSUNO.UA: Non trovo il File",
                                                          "Il file di definizione etichette ROTTO.ua non è corretto",
                                                          "Errore di lettura nel file UA_DEF.DLC",
                                                          "NESSUNO:La finestra di dialogo non è definita"}))
        << session->output();
}

TEST_F(LabelTypeFiles, SavedOverTheFileFoundAndOnlyThere)
{
    write("UA_DEF.DLC", "[A]\nÀ capo\n$75\nT_EDIT\nUso è:\n[END]\n[Vuoto]\nV\n[END]\n");
    CArrayUnitaAmb all;
    ASSERT_TRUE(all.loadFromFile("ua_def.dlc"));
    ASSERT_EQ(all.types.size(), 2u);
    all.types[0].fields[0].prompt = "Destinazione:";
    EXPECT_EQ(all.saveToFile("UA_DEF.DLC"), 1);
    std::string bytes;
    ASSERT_TRUE(readFileBytes((dir / "UA_DEF.DLC").string(), bytes));
    EXPECT_EQ(bytes, "[A]\r\n\xC0 capo\r\n$75\r\nT_EDIT\r\nDestinazione:\r\n[END]\r\n[Vuoto]\r\nV\r\n[END]\r\n");

    EXPECT_EQ(all.saveToFile("ALTRO.DLC"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "ALTRO.DLC"));
    EXPECT_NE(session->output().find("ALTRO.DLC: Non trovo il File"), std::string::npos) << session->output();
    EXPECT_FALSE(all.loadFromFile("ALTRO.DLC"));
    EXPECT_TRUE(all.types.empty());
}

} // namespace
