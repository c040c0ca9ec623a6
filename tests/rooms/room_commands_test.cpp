// The room commands on small drawings in the test process: renumbering that leaves one row per
// room even when a label is picked twice, deduction polylines marked and unmarked, labels only
// (NOCALCOLOUA), MODETI keeping imposed and measured values, ETIFIX, UNITAMBR on a storey that
// is not the current level, CNOMETAB leaving no old total, ESTRAIV refusing a broken template,
// INFOVANO's ratio, the lighting deductions dialog's texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "projectdata/settings_objects.h"
#include "resources/rooms_dialogs.h"
#include "rooms/room_info.h"
#include "rooms/room_objects.h"
#include "tests/rooms/room_fixture.h"
#include "tests/walls/wall_graph_helpers.h"
#include "ui/uidriver.h"

using namespace roomtest;
using wallgraph_test::P;

namespace {

// Each test starts from two separate 600 x 400 rectangles of lines, one from (0,0) and one from
// (700,0), so the picks at 300,200 and 1000,200 fall in one room each. The tests judge the
// commands by the xdata read back from the drawing and by the printed messages.
class RoomCommands : public RoomDrawing {
protected:
    // The folder is emptied before the host starts, so support files left by an earlier run cannot
    // take part. The lines come last because they need the drawing that the base SetUp opens.
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(EDFX_TEST_SCRATCH) / ("comandi_" + std::string(info->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        RoomDrawing::SetUp();
        // This must follow the base SetUp: open() sets the path to supportPath() alone and would
        // drop the test's own folder.
        gchSetSupportPath(dir.string() + ";" + supportPath());
        rectangle(0, 0, 600, 400);
        rectangle(700, 0, 1300, 400);
    }
    static void rectangle(double x0, double y0, double x1, double y1)
    {
        ads_name e;
        const P a{x0, y0, 0}, b{x1, y0, 0}, c{x1, y1, 0}, d{x0, y1, 0};
        wallgraph_test::line(a, b, e);
        wallgraph_test::line(b, c, e);
        wallgraph_test::line(c, d, e);
        wallgraph_test::line(d, a, e);
    }
    // A room labelled at its point by UNITAMB in the table "T"; the first places the head.
    void room(const std::string& point, const std::string& number, std::vector<std::string> extra = {})
    {
        std::vector<std::string> lines = {"UNITAMB", "@set 153 " + number, "@set 154 T"};
        // The extra answers go before "@ok", so that they act on the dialog while it is still
        // open.
        lines.insert(lines.end(), extra.begin(), extra.end());
        lines.push_back("@ok");
        // The head's point and the Enter after it are pushed for the first room only. Later rooms
        // join the table already placed, and these two answers would then reach other prompts.
        if (!headPlaced) lines.insert(lines.end(), {"2000,0", ""});
        headPlaced = true;
        lines.insert(lines.end(), {point, "", ""});
        run(lines);
    }
    // The INSERTs carrying the application: handle -> their xdata items after the name.
    static std::map<std::string, std::vector<std::string>> withApp(const char* app)
    {
        std::map<std::string, std::vector<std::string>> out;
        ads_name ss;
        OdRbList filter(odutBuildList(-3, 1001, app, RTNONE));
        // No match gives an empty map, which the tests read as "nothing of this kind in the
        // drawing".
        if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return out;
        forEachSetMember(ss, [&](const ads_name e) {
            OdRbList x(getEntityXdata(e, app));
            OdRbList l(gcdbEntGet(e));
            std::vector<std::string>& items = out[findResbufByCode(l.get(), 5)->resval.rstring];
            const resbuf* a = findXdataApp(x.get(), app);
            // The walk ends at the next application name. Reals become text with two decimals, so
            // a label number 3 reads "3.00". An item of another type still adds "?", which keeps
            // the later items at their index.
            for (const resbuf* r = a ? a->rbnext : nullptr; r && r->restype != 1001; r = r->rbnext)
                items.push_back(r->restype == 1000   ? std::string(r->resval.rstring)
                                : r->restype == 1070 ? std::to_string(r->resval.rint)
                                : r->restype == 1040 ? formatCFixed(r->resval.rreal, 2)
                                                     : std::string("?"));
        });
        gcedSSFree(ss);
        return out;
    }
    // Room numbers of the rows, in order.
    static std::multiset<std::string> rowNumbers()
    {
        std::multiset<std::string> n;
        // A multiset keeps duplicates, so two rows left for the same number would show up as two
        // entries.
        for (const auto& [h, items] : withApp(kAppRoomTableRow)) n.insert(items.at(1));
        return n;
    }
    // The label's value of a variable (60 ... 84).
    static std::string labelValue(const std::vector<std::string>& items, int variable)
    {
        // Item 0 is not a variable, so variable 60 is item 1 (60 - 59) and 78 is item 19. A label
        // with too few items makes at() throw, which fails the test.
        return items.at(static_cast<std::size_t>(variable - 59));
    }
    // The text has to end with a newline: writeSupportText takes only the lines that are closed by
    // one and drops a remainder.
    void write(const std::string& name, const std::string& text) { writeSupportText(dir / name, text); }
    std::filesystem::path dir;
    bool headPlaced = false;
};

TEST_F(RoomCommands, RenumberingKeepsOneRowPerRoomEvenForALabelPickedTwice)
{
    room("300,200", "1");
    room("1000,200", "2");
    ASSERT_EQ(rowNumbers(), (std::multiset<std::string>{"1", "2"})) << output();
    // 1 -> 2 and 2 -> 3 in one command: both new rows stay, the old ones go.
    run({"RINETIVANI", "2", "300,200", "1000,200", ""});
    EXPECT_EQ(rowNumbers(), (std::multiset<std::string>{"2", "3"})) << output();
    // The first room picked twice: its row follows it, no row of its first new number stays.
    run({"RINETIVANI", "5", "300,200", "300,200", ""});
    // Starting at 5, the first pick makes the room 5 and the second makes it 6, while the other
    // room keeps its 3. A 5 in the result would be the row of the passing number.
    EXPECT_EQ(rowNumbers(), (std::multiset<std::string>{"3", "6"})) << output();
    std::multiset<std::string> labels;
    for (const auto& [h, items] : withApp(kAppRoomLabel)) labels.insert(labelValue(items, 78));
    EXPECT_EQ(labels, (std::multiset<std::string>{"3.00", "6.00"}));
    // A pick of something else is refused, the command goes on.
    run({"RINETIVANI", "9", "2100,105", "1000,200", ""});
    EXPECT_NE(output().find("L'oggetto selezionato non è un'etichetta vano"), std::string::npos) << output();
    // The refused pick uses up no number: the room that had 3 gets the 9 typed at the start.
    EXPECT_EQ(rowNumbers(), (std::multiset<std::string>{"6", "9"}));
}

TEST_F(RoomCommands, MarkedDeductionPolylinesAreTakenOffTheRoomUntilUnmarked)
{
    // A 100 x 100 square wholly inside the first room. The closed polyline uses all four corners,
    // the open one just the first three with its closed flag at 0.
    const double p[4][3] = {{100, 100, 0}, {200, 100, 0}, {200, 200, 0}, {100, 200, 0}};
    ads_name closed, open;
    OdRbList c(odutBuildList(RTDXF0, "LWPOLYLINE", 100, "AcDbEntity", 8, "0", 100, "AcDbPolyline", 90, 4, 70, 1, 10,
                             p[0], 10, p[1], 10, p[2], 10, p[3], RTNONE));
    ASSERT_EQ(gcdbEntMake(c.get()), RTNORM);
    gcdbEntLast(closed);
    OdRbList o(odutBuildList(RTDXF0, "LWPOLYLINE", 100, "AcDbEntity", 8, "0", 100, "AcDbPolyline", 90, 3, 70, 0, 10,
                             p[0], 10, p[1], 10, p[2], RTNONE));
    ASSERT_EQ(gcdbEntMake(o.get()), RTNORM);
    gcdbEntLast(open);
    // Gives an entity as a pick by its handle, so the choice does not depend on what else lies
    // near a point.
    auto handle = [](const ads_name e) {
        OdRbList l(gcdbEntGet(e));
        return "#" + std::string(findResbufByCode(l.get(), 5)->resval.rstring);
    };
    // One run meets the four outcomes in turn: marked, already marked, not closed, and at 0,0 a
    // corner of the room's lines, which is no polyline. The refusals must leave the command
    // running for the next pick.
    run({"DETRAIPOLI", handle(closed), handle(closed), handle(open), "0,0", ""});
    const std::string said = output();
    EXPECT_NE(said.find("La polilinea è già detraibile"), std::string::npos) << said;
    EXPECT_NE(said.find("La polilinea non è chiusa."), std::string::npos) << said;
    EXPECT_NE(said.find("Entità selezionata non è valida selezionare una polilinea chiusa."), std::string::npos) << said;
    EXPECT_NE(OdRbList(getEntityXdata(closed, kAppDetraiPoligoni)).get(), nullptr);
    room("300,200", "1");
    auto area = [] {
        const auto labels = withApp(kAppRoomLabel);
        // An empty string stands for "no label", so a missing label fails the comparison instead
        // of reading past the map's end.
        return labels.empty() ? std::string() : labelValue(labels.rbegin()->second, 60);
    };
    // 240000 less 10000 gives "230000.00", formatted as withApp formats the reals it reads.
    EXPECT_EQ(area(), formatCFixed(600.0 * 400 - 100 * 100, 2));
    run({"DETRAIPOLI", "Elimina", handle(closed), handle(closed), ""});
    EXPECT_NE(output().find("La polilinea non è detraibile"), std::string::npos);
    EXPECT_EQ(OdRbList(getEntityXdata(closed, kAppDetraiPoligoni)).get(), nullptr);
    // The area is read again only after UNITAMBR has measured the room anew. With the mark gone it
    // is back at 240000.00.
    run({"UNITAMBR", "300,200", "@ok", "", "", ""});
    EXPECT_EQ(area(), formatCFixed(600.0 * 400, 2)) << output();
}

TEST_F(RoomCommands, LabelsOnlyWriteNoRowAndMeasureNothing)
{
    setSetupShort(119, 1);
    // A single UNITAMB labels both rooms here: the dialog is answered again before the second
    // point, and the cancel ends the command. The head's point is still given once, before the
    // first room.
    run({"UNITAMB", "@set 153 1", "@set 154 T", "@ok", "2000,0", "", "300,200", "", "@set 153 2", "@ok",
         "1000,200", "", "*cancel*"});
    const auto labels = withApp(kAppRoomLabel);
    // The size is asserted first because the loop below would pass without checking anything on an
    // empty map.
    ASSERT_EQ(labels.size(), 2u) << output();
    for (const auto& [h, items] : labels) EXPECT_EQ(labelValue(items, 60), "0.00");
    EXPECT_TRUE(withApp(kAppRoomTableRow).empty());
}

TEST_F(RoomCommands, ModetiKeepsTheImposedAreaAndTheMeasuredPerimeter)
{
    // The imposed 1000 differs clearly from the measured 240000, so an area measured again by
    // MODETI could not pass. The perimeter is left to be measured: 2 x (600 + 400) = 2000.
    room("300,200", "1", {"@click 1371", "@check 1365 1", "@set 1368 1000"});
    run({"MODETI", "300,200", "@select 1063 Bagno", "@ok", ""});
    const auto labels = withApp(kAppRoomLabel);
    ASSERT_EQ(labels.size(), 1u);
    const std::vector<std::string>& x = labels.begin()->second;
    EXPECT_EQ(labelValue(x, 60), "1000.00");
    EXPECT_EQ(labelValue(x, 63), "2000.00");
    EXPECT_EQ(labelValue(x, 66), "1.00");
    EXPECT_EQ(labelValue(x, 75), "Bagno");
    EXPECT_EQ(withApp(kAppRoomTableRow).size(), 1u); // its row untouched
}

TEST_F(RoomCommands, EtifixMarksOnlyLabelsWithImposedValues)
{
    // A label type whose label shows variable 46.
    write("EVID.UA", "eti=ETIEVID\ntab=TABVANI\nrec=RECVANI\nend\n");
    write("UA_DEF.DLC", "[EVID]\nEvidenza\n$78\nT_EDIT\nNumero:\n$79\nT_EDIT\nTabella:\n[END]\n");
    // The attribute's value is given as $46, so its text follows that variable. The three support
    // files must exist before the first room is labelled, since its label is built from them.
    write("ETIEVID.txt", "VAR\n$3 = 21\nEND_VAR\nDIS\n2DDATIVANI\nATTDEF\n2DDATIVANI\n"
                         "(0 0 0 0) (STANDARD) (10) (0) (0) ($46) (0) (\"EVIDENZA\") (\"Evidenza\")\nEND\n");
    setSetupString(19, "EVID");
    // Only this room gets an imposed value. The second is measured throughout and shows that
    // ETIFIX leaves such labels alone.
    room("300,200", "1", {"@click 1371", "@check 1366 1", "@set 1369 7"});
    room("1000,200", "2");
    // Each label's number with what its EVIDENZA attribute shows.
    auto shown = [] {
        std::map<std::string, std::string> out;
        for (const auto& [h, items] : withApp(kAppRoomLabel)) {
            ads_name e, a;
            gcdbHandEnt(h.c_str(), e);
            std::string text;
            // The entity after an INSERT with attributes is its first attribute. If there is none,
            // the text stays empty and matches neither "0" nor "1".
            if (gcdbEntNext(e, a) == RTNORM) {
                OdRbList l(gcdbEntGet(a));
                if (const resbuf* v = findResbufByCode(l.get(), 1)) text = v->resval.rstring;
            }
            out[labelValue(items, 78)] = text;
        }
        return out;
    };
    EXPECT_EQ(shown(), (std::map<std::string, std::string>{{"1.00", "0"}, {"2.00", "0"}})) << output();
    // Enter takes the command's default, which turns the marking on; "Normale" below turns it off
    // again.
    run({"ETIFIX", ""});
    EXPECT_EQ(shown(), (std::map<std::string, std::string>{{"1.00", "1"}, {"2.00", "0"}})) << output();
    run({"ETIFIX", "Normale"});
    EXPECT_EQ(shown(), (std::map<std::string, std::string>{{"1.00", "0"}, {"2.00", "0"}}));
    EXPECT_EQ(rowNumbers(), (std::multiset<std::string>{"1", "2"}));
}

TEST_F(RoomCommands, TutteOnALevelThatIsNoStoreyRecomputesNothing)
{
    if (EDFX_PIANI* p = openPianiObject(false)) p->close(); // one storey, at level 0
    room("300,200", "1");
    // The map holds handles as well as values, so even a label rebuilt with equal values would
    // differ from this copy.
    const auto before = withApp(kAppRoomLabel);
    // The only storey is at level 0, so 12.5 matches none and the command must leave the very same
    // label in place.
    setSetupReal(kSetupSQPAV, 12.5);
    run({"UNITAMBR", "Tutto"});
    EXPECT_EQ(withApp(kAppRoomLabel), before);
    setSetupReal(kSetupSQPAV, 0.0);
    run({"UNITAMBR", "Piani"});
    EXPECT_NE(withApp(kAppRoomLabel), before); // same values, a new label
    EXPECT_EQ(withApp(kAppRoomLabel).begin()->second, before.begin()->second);
}

TEST_F(RoomCommands, RenamingATableLeavesNoTotalOfTheOldName)
{
    room("300,200", "1");
    room("1000,200", "2");
    run({"TOTAB", "2100,105"});
    ASSERT_EQ(withApp(kAppRoomTableTotal).size(), 1u) << output();
    run({"CNOMETAB", "2100,105", "Nuova"});
    const auto totals = withApp(kAppRoomTableTotal);
    ASSERT_EQ(totals.size(), 1u) << output();
    // The name's place depends on the part: item 1 in totals and heads, item 0 in rows, variable
    // 79 in labels.
    EXPECT_EQ(totals.begin()->second.at(1), "Nuova");
    for (const auto& [h, items] : withApp(kAppRoomTableRow)) EXPECT_EQ(items.at(0), "Nuova");
    for (const auto& [h, items] : withApp(kAppRoomLabel)) EXPECT_EQ(labelValue(items, 79), "Nuova");
    // The same name again, or Enter, changes nothing.
    const auto heads = withApp(kAppRoomTable);
    // "nuova" differs from the present name in case alone and still counts as the same name.
    run({"CNOMETAB", "2100,105", "nuova", "CNOMETAB", "2100,105", ""});
    EXPECT_EQ(withApp(kAppRoomTable), heads);
    // MTABELLA builds the head again with its parameters: its number typed, its rows as they were.
    const auto rows = withApp(kAppRoomTableRow);
    run({"MTABELLA", "2100,105", "@set 115 4", "@ok"});
    const auto rebuilt = withApp(kAppRoomTable);
    ASSERT_EQ(rebuilt.size(), 1u) << output();
    // A new handle proves that the head was made again, while the equal maps of rows below prove
    // that the rows were not.
    EXPECT_NE(rebuilt.begin()->first, heads.begin()->first);
    EXPECT_EQ(rebuilt.begin()->second, (std::vector<std::string>{"TMS_TAB1", "Nuova", "4"}));
    EXPECT_EQ(withApp(kAppRoomTableRow), rows);
    // A pick of no table is refused and asked again.
    run({"TOTAB", "300,200", "*cancel*"});
    EXPECT_NE(output().find("Oggetto selezionato non è una tabella vani"), std::string::npos);
}

TEST_F(RoomCommands, ATemplateTokenThatIsNoLabelVariableStopsTheExtraction)
{
    room("300,200", "1");
    room("1000,200", "2");
    struct Case {
        const char* pattern;
        const char* file;
        const char* said;
    };
    // The digits after the point set the decimals: $78.00 writes 1 and $60.01 writes 240000.0.
    // Each record has an empty line before it. $59 lies below the first label variable and $78
    // lacks the decimals, so both stop the extraction.
    const Case cases[] = {
        {"$78.00;$60.01", "\r\n1;240000.0\r\n\r\n2;240000.0\r\n", "2 record dei vani estratti"},
        {"senza variabili", "\r\nsenza variabili\r\n\r\nsenza variabili\r\n", "2 record dei vani estratti"},
        {"$78.00;$59.00", "", "Edifex.DEX: Error"},
        {"$78", "", "Edifex.DEX: Error"},
    };
    // The factor 1 keeps the drawing's own units, so the area is written as 600 x 400 = 240000.
    setSetupReal(13, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        write("Edifex.DEX", std::string(c.pattern) + "\nla seconda riga non conta\n");
        const std::string csv = (dir / "estratto.csv").string();
        // Without this a message from an earlier case could satisfy the search below.
        session->clearOutput();
        run({"ESTRAIV", csv});
        EXPECT_NE(output().find(c.said), std::string::npos) << output();
        std::string bytes;
        // The file must exist even after an error, then with no bytes in it. Reading bytes also
        // checks the CR LF ends.
        ASSERT_TRUE(readFileBytes(csv, bytes));
        EXPECT_EQ(bytes, c.file);
    }
    std::filesystem::remove(dir / "Edifex.DEX");
    write("Edifex.DEX", "");
    session->clearOutput();
    // No path is pushed this time: with an empty template the error has to come without one.
    run({"ESTRAIV"});
    EXPECT_NE(output().find("Edifex.DEX: Error"), std::string::npos) << output();
}

TEST_F(RoomCommands, InfovanoShowsNoRatioForARoomWithoutLighting)
{
    std::map<int, std::string> shown;
    // The texts are read inside the hook because the fields exist only while the dialog is open;
    // ok() then closes it.
    uiSetDialogHook([&](CWnd* w) {
        for (int id : {kIdcInfoFloor, kIdcInfoPerimeter, kIdcInfoOpenings, kIdcInfoLighting, kIdcInfoRatio,
                       kIdcInfoVentilating})
            w->GetDlgItemText(id, shown[id]);
        UiDialogDriver(w).ok();
    });
    // With 0.01 the room measures 6 x 4, hence the floor of 24.000 and the perimeter of 20.000
    // below.
    setSetupReal(13, 0.01);
    run({"INFOVANO", "300,200"});
    // The hook refers to local variables, so it is removed before they go out of scope.
    uiSetDialogHook(nullptr);
    EXPECT_EQ(shown[kIdcInfoFloor], "24.000");
    EXPECT_EQ(shown[kIdcInfoPerimeter], "20.000");
    EXPECT_EQ(shown[kIdcInfoLighting], "0.000");
    // With a lighting area of 0 there is no ratio to give, so the field stays blank rather than
    // showing a number.
    EXPECT_EQ(shown[kIdcInfoRatio], "");
    EXPECT_TRUE(withApp(kAppRoomLabel).empty()); // nothing written
}

TEST(LightingDeductions, NumbersWithADecimalCommaOrDiversiAreTakenOthersRefused)
{
    gch::ScriptedSession session;
    struct Case {
        const char *upper, *lower;
        bool taken;
        const char *gotUpper, *gotLower;
    };
    // A decimal comma comes back as a point, "diversi" keeps the case it was typed in, and an
    // empty text is refused like letters are.
    const Case cases[] = {
        {"12,5", "3", true, "12.5", "3"},       {"diversi", "DIVERSI", true, "diversi", "DIVERSI"},
        {"0.75", "12,5", true, "0.75", "12.5"}, {"abc", "3", false, "", ""},
        {"3", "", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.upper) + "|" + c.lower);
        CDlgDetLuce d;
        // These starting texts show what a refusal leaves behind: after the cancel the dialog
        // object must still hold "1" and "2".
        d.setDeductionTexts("1", "2");
        bool refused = false;
        // A refusal is recognised by a message in the log, so the log has to be empty before each
        // case.
        uiClearMessageBoxLog();
        uiSetDialogHook([&](CWnd* w) {
            UiDialogDriver u(w);
            u.set(kIdcDeductionUpper, c.upper);
            u.set(kIdcDeductionLower, c.lower);
            u.click(kIdcDeductionOk);
            // A refusal says why and keeps the dialog open: the user gives up then.
            refused = !uiMessageBoxLog().empty();
            if (refused) {
                EXPECT_EQ(uiMessageBoxLog().front().text, "Inserire solo valori numerici");
                u.cancel();
            }
        });
        // The hook runs inside this call, so the flag is settled when it returns.
        const bool ok = runLightingDeductionsDialog(d);
        uiSetDialogHook(nullptr);
        EXPECT_EQ(ok, c.taken);
        EXPECT_EQ(refused, !c.taken);
        std::string upper, lower;
        d.getDeductionTexts(upper, lower);
        EXPECT_EQ(upper, c.taken ? c.gotUpper : "1");
        EXPECT_EQ(lower, c.taken ? c.gotLower : "2");
    }
}

} // namespace
