// The room label as written and as rebuilt from its own data: the xdata item by item (texts
// and reals by the engine's variable types), the attributes at the turned insertion point, the
// contour link, the leader in the label's block; regeneration that measures nothing and keeps
// imposed values and the contour link; renumbering and table renaming; the table row that goes
// with the label.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbLines.h"
#include "db/OdDbSymbolTable.h"
#include "rooms/room_tables.h"
#include "rooms/rooms_services.h"
#include "tests/rooms/room_fixture.h"
#include "tests/walls/wall_graph_helpers.h"

using namespace roomtest;
using wallgraph_test::P;

namespace {

// Fixture whose tests each start from a closed 600 x 400 room and a support directory of their
// own. Tests drive UNITAMB with scripted answers or call the regeneration directly, then find the
// result with lastLabel and read its xdata with items.
class RoomLabel : public RoomDrawing {
protected:
    void SetUp() override
    {
        // The directory carries the test's name and is emptied first, so definition files left by
        // an earlier run or written by another test cannot be picked up.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(EDFX_TEST_SCRATCH) / ("etichette_" + std::string(info->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        RoomDrawing::SetUp();
        // The test's directory goes ahead of the usual path, so a UA_DEF.DLC or label type put
        // there by write is met first in the search.
        gchSetSupportPath(dir.string() + ";" + supportPath());
        walls();
    }
    // The ends coincide exactly, which closes the contour. The area is 600 x 400 = 240000 square
    // drawing units. A test that opens a new drawing has to call this again.
    void walls()
    {
        ads_name e;
        const P a{0, 0, 0}, b{600, 0, 0}, c{600, 400, 0}, d{0, 400, 0};
        wallgraph_test::line(a, b, e);
        wallgraph_test::line(b, c, e);
        wallgraph_test::line(c, d, e);
        wallgraph_test::line(d, a, e);
    }
    void write(const std::string& name, const std::string& text) { roomtest::writeSupportText(dir / name, text); }
    // The last room label of the drawing.
    static bool lastLabel(ads_name out)
    {
        ads_name e{0, 0}, n;
        bool found = false;
        // A null first argument starts the walk at the first entity. The walk does not stop at a
        // match, so the last one wins; a regenerated label is a new entity and is the one found
        // afterwards. When there is no label, out is left unset, so callers assert the result
        // before using it.
        for (bool first = true; gcdbEntNext(first ? nullptr : e, n) == RTNORM; first = false) {
            e[0] = n[0];
            e[1] = n[1];
            OdRbList x(getEntityXdata(e, kAppRoomLabel));
            if (!x) continue;
            out[0] = e[0];
            out[1] = e[1];
            found = true;
        }
        return found;
    }
    // The pointers returned belong to the list passed in, which must outlive them. Items start
    // after the application name and stop at the next 1001, so index 0 is the label type and data
    // of other applications is not counted.
    static std::vector<const resbuf*> items(const resbuf* list, const char* app)
    {
        std::vector<const resbuf*> out;
        const resbuf* a = findXdataApp(const_cast<resbuf*>(list), app);
        for (const resbuf* r = a ? a->rbnext : nullptr; r && r->restype != 1001; r = r->rbnext) out.push_back(r);
        return out;
    }
    // The entity must still exist, since the result of the lookup is used unchecked. The handle is
    // copied into a string before the list is released.
    static std::string handleOf(const ads_name e)
    {
        OdRbList l(gcdbEntGet(e));
        return findResbufByCode(l.get(), 5)->resval.rstring;
    }
    std::filesystem::path dir;
};

TEST_F(RoomLabel, ItsDataItemByItemAndItsAttributesAtTheTurnedPoint)
{
    // The label's angle is asked first, then its point.
    run({"UNITAMB", "@select 1063 Bagno", "@set 155 250", "@ok", "1000,0", "", "300,200", "90", "100,100"});
    ads_name label;
    ASSERT_TRUE(lastLabel(label)) << output();
    OdRbList data(getEntityXdata(label, "*"));
    const std::vector<const resbuf*> x = items(data.get(), kAppRoomLabel);
    // The 30 items are the type name, the 25 variables 60 to 84, the leader switch, the ceiling
    // flag and two points.
    ASSERT_EQ(x.size(), 30u);
    EXPECT_STREQ(x[0]->resval.rstring, "TMS_TAB1");
    // Variable n sits at index n - 59: 60 is item 1, 84 is item 25. By the same rule the checks
    // below read the area (60) at 1, the height (70) at 11 and the use (75) at 16.
    for (int n = 60; n <= 84; ++n) {
        const bool text = n == 75 || n == 76 || n == 77 || n == 79 || n == 82 || n == 83 || n == 84;
        EXPECT_EQ(x[n - 59]->restype, text ? 1000 : 1040) << n;
    }
    EXPECT_DOUBLE_EQ(x[1]->resval.rreal, 600.0 * 400);
    EXPECT_STREQ(x[16]->resval.rstring, "Bagno");
    EXPECT_DOUBLE_EQ(x[11]->resval.rreal, 250.0);
    EXPECT_EQ(x[26]->restype, 1040); // the leader switch
    EXPECT_EQ(x[27]->restype, 1070);
    EXPECT_EQ(x[27]->resval.rint, 1);
    // The first point is the one picked inside the room, the second the label's insertion point.
    EXPECT_DOUBLE_EQ(x[28]->resval.rpoint[0], 300.0);
    EXPECT_DOUBLE_EQ(x[29]->resval.rpoint[0], 100.0);
    // No contour polyline, no link.
    EXPECT_EQ(findXdataApp(data.get(), kAppRoomPolyline), nullptr);
    // The attributes: each offset of its definition turned with the label about its point.
    const double rotation = findResbufByCode(data.get(), 50)->resval.rreal;
    EXPECT_NEAR(rotation, gPi / 2, 1e-12);
    ads_name a{label[0], label[1]}, next;
    int attributes = 0;
    // An insert's attributes follow it directly in the entity walk, so the first entity that is
    // not an ATTRIB ends them.
    while (gcdbEntNext(a, next) == RTNORM) {
        a[0] = next[0];
        a[1] = next[1];
        OdRbList l(gcdbEntGet(a));
        const std::string type = findResbufByCode(l.get(), 0)->resval.rstring;
        if (type != "ATTRIB") break;
        ++attributes;
        const resbuf* tag = findResbufByCode(l.get(), 2);
        const double* p = findResbufByCode(l.get(), 10)->resval.rpoint;
        if (std::string(tag->resval.rstring) == "DESTINAZIONE") {
            // Its offset is 2.4 text heights up: turned by 90 degrees it points along -x.
            const double h = getPrintScaleFactor(4);
            EXPECT_NEAR(p[0], 100 - 2.4 * h, 1e-9);
            EXPECT_NEAR(p[1], 100, 1e-9);
            EXPECT_STREQ(findResbufByCode(l.get(), 1)->resval.rstring, "Bagno");
        }
        EXPECT_NEAR(findResbufByCode(l.get(), 50)->resval.rreal, gPi / 2, 1e-12);
    }
    EXPECT_EQ(attributes, 8);
}

TEST_F(RoomLabel, EveryLabelTypeOfTheModuleShowsItsRoom)
{
    struct Case {
        const char* type;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {"TMS_TAB1", {"DESTINAZIONE", "NUMERO", "SUPERFICIE", "ALTEZZA", "VOLUME", "SUP_ILLUMINANTE",
                      "SUP_VENTILANTE", "PERIMETRO"}},
        {"tms_tab2", {"DESTINAZIONE", "NUMERO", "SUPERFICIE", "SUP_ILLUMINANTE", "SUP_VENTILANTE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A fresh drawing for each type keeps lastLabel from returning the previous case's label;
        // it also drops the fixture's walls, which are drawn again.
        open("");
        walls();
        setSetupString(19, c.type);
        // The table's head is placed at 1000,0 and the room picked at 300,200; the empty answers
        // accept what the prompts offer for the angles and the label's point.
        run({"UNITAMB", "@ok", "1000,0", "", "300,200", "", ""});
        ads_name label;
        ASSERT_TRUE(lastLabel(label)) << output();
        std::vector<std::string> tags;
        std::string area;
        ads_name a{label[0], label[1]}, next;
        while (gcdbEntNext(a, next) == RTNORM) {
            a[0] = next[0];
            a[1] = next[1];
            OdRbList l(gcdbEntGet(a));
            if (std::string(findResbufByCode(l.get(), 0)->resval.rstring) != "ATTRIB") break;
            tags.push_back(findResbufByCode(l.get(), 2)->resval.rstring);
            if (tags.back() == "SUPERFICIE") area = findResbufByCode(l.get(), 1)->resval.rstring;
        }
        // Comparing the whole vectors checks the order and number of the attributes as well as
        // their tags.
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(area, "24.00"); // 600 x 400 in square metres
    }
}

TEST_F(RoomLabel, RegeneratedFromItsOwnDataKeepingImposedValuesAndItsContour)
{
    // Setting 130 asks for the contour polyline; without it the label would carry no link to
    // check.
    setSetupShort(130, 1);
    run({"UNITAMB", "@set 155 300", "@click 1371", "@check 1366 1", "@set 1369 4.5", "@ok", "1000,0", "", "300,200", "", ""});
    ads_name label;
    ASSERT_TRUE(lastLabel(label)) << output();
    const std::string oldHandle = handleOf(label);
    // This list stays alive to the end of the test because was and link point into it, even once
    // the label itself has been erased.
    OdRbList before(getEntityXdata(label, "*"));
    std::string oldBlock = findResbufByCode(before.get(), 2)->resval.rstring;
    const std::vector<const resbuf*> was = items(before.get(), kAppRoomLabel);
    ASSERT_EQ(was.size(), 30u);
    // Item 2 is variable 61, the lighting surface, and item 7 is variable 66.
    EXPECT_DOUBLE_EQ(was[2]->resval.rreal, 4.5);    // the lighting imposed
    EXPECT_DOUBLE_EQ(was[7]->resval.rreal, 2.0);    // its flag
    const std::vector<const resbuf*> link = items(before.get(), kAppRoomPolyline);
    ASSERT_EQ(link.size(), 2u);
    EXPECT_EQ(link[0]->resval.rint, 0); // made from the walls
    const std::string contour = link[1]->resval.rstring;

    // The walls gone: a regeneration measures nothing.
    ads_name e{0, 0}, n;
    // The walls are collected first and erased afterwards, so the walk never has to continue from
    // an erased entity. Only LINE entities are taken, which leaves the contour polyline for the
    // link to point to.
    std::vector<std::pair<int64_t, int64_t>> lines;
    for (bool first = true; gcdbEntNext(first ? nullptr : e, n) == RTNORM; first = false) {
        e[0] = n[0];
        e[1] = n[1];
        std::string type;
        getEntityTypeAndColor(e, type, nullptr);
        if (type == "LINE") lines.emplace_back(e[0], e[1]);
    }
    for (const auto& [a, b] : lines) {
        const ads_name l{a, b};
        gcdbEntDel(l);
    }
    RoomLabelServiceImpl service;
    RoomComputationContext ctx;
    // The name in label still refers to the old entity after this call, so the new label has to be
    // looked up again.
    service.regenerateRoomLabel(ctx, label);
    ads_name again;
    ASSERT_TRUE(lastLabel(again));
    EXPECT_NE(handleOf(again), oldHandle);
    OdRbList after(getEntityXdata(again, "*"));
    const std::vector<const resbuf*> now = items(after.get(), kAppRoomLabel);
    ASSERT_EQ(now.size(), was.size());
    // The first 28 items are the type, the variables, the leader switch and the ceiling flag; the
    // two points are left out. Reals are compared by value, the other items by their type code
    // only.
    for (std::size_t i = 0; i < 28; ++i) {
        EXPECT_EQ(now[i]->restype, was[i]->restype) << i;
        if (now[i]->restype == 1040) EXPECT_DOUBLE_EQ(now[i]->resval.rreal, was[i]->resval.rreal) << i;
    }
    const std::vector<const resbuf*> kept = items(after.get(), kAppRoomPolyline);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(std::string(kept[1]->resval.rstring), contour);
    // The old label and its block are gone.
    EXPECT_EQ(gcdbEntGet(label), nullptr);
    resbuf* block = gcdbTblSearch("BLOCK", oldBlock.c_str(), 0);
    EXPECT_EQ(block, nullptr);
    // A failed expectation does not end the test, so a block that was found after all is still
    // released here.
    odutRelRb(block);
}

TEST_F(RoomLabel, RenumberedAndItsTableRenamedOnlyWhenItIsTheOldOne)
{
    run({"UNITAMB", "@set 153 5", "@set 154 Alloggio A", "@ok", "1000,0", "", "300,200", "", ""});
    ads_name label;
    ASSERT_TRUE(lastLabel(label));
    // Gives an item as text whatever its type: item 20, the table name, is a string, while item
    // 19, the room number, is a real printed without decimals, so 9.0 becomes "9".
    auto value = [](const ads_name l, std::size_t item) {
        OdRbList d(getEntityXdata(l, kAppRoomLabel));
        const std::vector<const resbuf*> x = items(d.get(), kAppRoomLabel);
        return x[item]->restype == 1000 ? std::string(x[item]->resval.rstring) : formatCFixed(x[item]->resval.rreal, 0);
    };
    const std::string first = handleOf(label);
    // The label was made with "Alloggio A", so the lower case old name also checks that the match
    // ignores case.
    const std::string otherOld = "Alloggio B", renamed = "Alloggio C", old = "alloggio a";
    {
        CCALCVANI room;
        room.regenerateRoomLabel(label, &renamed, &otherOld, -1, -1, false);
    }
    ads_name same;
    ASSERT_TRUE(lastLabel(same));
    EXPECT_EQ(handleOf(same), first); // another table's label is left alone
    {
        // The head of the new name, as renaming makes it before the labels follow.
        CCALCVANI head;
        head.labelType = "TMS_TAB1";
        head.tableName = renamed;
        // The type name must be set before its file is read, and the head must exist before the
        // label is renamed: a label whose table has no head is not rebuilt.
        ASSERT_TRUE(head.readLabelTypeFile());
        head.tablePoint = OdGePoint3d(1000, -500, 0);
        ASSERT_EQ(insertRoomTableHead(head, false, true), 1);
    }
    {
        CCALCVANI room;
        // The old name matches this time, so the label is rebuilt with the new table name and the
        // number 9.
        room.regenerateRoomLabel(label, &renamed, &old, 9, -1, false);
    }
    ads_name changed;
    ASSERT_TRUE(lastLabel(changed));
    EXPECT_NE(handleOf(changed), first);
    EXPECT_EQ(value(changed, 20), "Alloggio C");
    EXPECT_EQ(value(changed, 19), "9");
}

TEST_F(RoomLabel, TheLeaderRunsInTheBlockFromThePointInsideTheRoom)
{
    // The room is picked at (300, 200) and the label put at (100, 100) without rotation. In the
    // block, whose origin is the label's point, the leader therefore starts at (300 - 100, 200 -
    // 100) = (200, 100) and ends at the origin.
    run({"UNITAMB", "@check 1206 1", "@ok", "1000,0", "", "300,200", "0", "100,100"});
    ads_name label;
    ASSERT_TRUE(lastLabel(label)) << output();
    OdRbList data(gcdbEntGet(label));
    const std::string block = findResbufByCode(data.get(), 2)->resval.rstring;
    OdDbObjectPointer<OdDbBlockTable> table(gchWorkingDatabase()->getBlockTableId(), OdDb::kForRead);
    OdDbObjectId id;
    ASSERT_EQ(table->getAt(block, id), eOk);
    OdDbObjectPointer<OdDbBlockTableRecord> rec(id, OdDb::kForRead);
    int leaders = 0;
    for (const OdDbObjectId& child : rec->entityIds()) {
        OdDbObjectPointer<OdDbLine> line(child, OdDb::kForRead);
        // Opening a child of another class as a line gives no object, so texts and attribute
        // definitions are passed over.
        if (!line.object()) continue;
        ++leaders;
        EXPECT_NEAR(line->startPoint().x, 200, 1e-9);
        EXPECT_NEAR(line->startPoint().y, 100, 1e-9);
        EXPECT_NEAR(line->endPoint().distanceTo(OdGePoint3d(0, 0, 0)), 0, 1e-12);
    }
    EXPECT_EQ(leaders, 1);
}

TEST_F(RoomLabel, AVariableTheDefinitionDeclaresRealIsStoredAsAReal)
{
    // This type names no table file, so the run below answers no prompt for a table point.
    write("PROVA76.UA", "eti=ETI76\nend\n");
    write("UA_DEF.DLC", "[PROVA76]\nProva\n$76\nT_EDIT\nNote:\n$70\nT_EDIT\nAltezza:\n[END]\n");
    write("ETI76.txt", "VAR\n$3 = 21\n$76 = \"Note\"1D2.5\nEND_VAR\nDIS\n2DDATIVANI\nTEXT\n2DDATIVANI\n"
                       "(0 0 0 0) (STANDARD) (10) (0) (0) (\"vano\")\nEND\n");
    setSetupString(19, "PROVA76");
    run({"UNITAMB", "@set 153 testo", "@ok", "300,200", "", ""});
    ads_name label;
    ASSERT_TRUE(lastLabel(label)) << output();
    OdRbList data(getEntityXdata(label, kAppRoomLabel));
    const std::vector<const resbuf*> x = items(data.get(), kAppRoomLabel);
    ASSERT_GE(x.size(), 18u);
    // Item 17 is variable 76, which the first test finds stored as text. Here the VAR section
    // declares it with 1D2.5, so it becomes a real holding 2.5 although "testo" is typed in the
    // dialog.
    EXPECT_EQ(x[17]->restype, 1040);
    EXPECT_DOUBLE_EQ(x[17]->resval.rreal, 2.5);
}

TEST_F(RoomLabel, ItsTableRowGoesAndComesWithItAndStaysWithoutItsTable)
{
    // The three entries name the label, table head and table row definitions. Only the label and
    // row files are written, because the head is built by hand below.
    write("PROVATAB.UA", "eti=ETITAB\ntab=TESTATAB\nrec=RIGATAB\nend\n");
    write("UA_DEF.DLC", "[PROVATAB]\nProva\n$78\nT_EDIT\nNumero:\n$79\nT_EDIT\nTabella:\n[END]\n");
    const char* body = "DIS\n2DDATIVANI\nTEXT\n2DDATIVANI\n(0 0 0 0) (STANDARD) (10) (0) (0) (\"x\")\nEND\n";
    write("ETITAB.txt", std::string("VAR\n$3 = 21\nEND_VAR\n") + body);
    write("RIGATAB.txt", std::string("VAR\n$3 = 21\nEND_VAR\n") + body);
    setSetupString(19, "PROVATAB");
    // The head of table "T" at (1000, 0), as the table commands write it.
    gcdbRegApp(kAppRoomTable);
    // The block has to exist before an INSERT can refer to it.
    wallgraph_test::ensureBlock("TESTA");
    const double at[3] = {1000, 0, 0};
    wallgraph_test::Chain head;
    head.add(odutBuildList(RTDXF0, "INSERT", 2, "TESTA", 8, "2DDATIVANI", 10, at, -3, 1001, kAppRoomTable, 1000,
                           "PROVATAB", 1000, "T", 1070, 3, RTNONE));
    ads_name headName;
    wallgraph_test::makeEntity(head.head, headName);

    // Table "T" already has its head, so the command asks for no table point and the first answer
    // is the room's.
    run({"UNITAMB", "@set 153 2", "@set 154 T", "@ok", "300,200", "", ""});
    // Counts the rows over the whole drawing by their xdata application. When nothing matches, the
    // selection fails and the count stays 0; otherwise the selection set is freed after its length
    // is read.
    auto rows = [] {
        int n = 0;
        ads_name ss;
        OdRbList f(odutBuildList(-3, 1001, kAppRoomTableRow, RTNONE));
        if (gcedSSGet("X", nullptr, nullptr, f.get(), ss) == RTNORM) {
            int32_t len = 0;
            gcedSSLength(ss, &len);
            n = len;
            gcedSSFree(ss);
        }
        return n;
    };
    EXPECT_EQ(rows(), 1) << output();
    ads_name label;
    ASSERT_TRUE(lastLabel(label));
    const std::string first = handleOf(label);
    {
        CCALCVANI room;
        // Null names and -1 ask for no change of table or number, so this is a plain rebuild. The
        // count staying at 1 while the handle changes shows that the old row is not left beside a
        // new one.
        room.regenerateRoomLabel(label, nullptr, nullptr, -1, -1, false);
    }
    EXPECT_EQ(rows(), 1);
    ads_name regenerated;
    ASSERT_TRUE(lastLabel(regenerated));
    EXPECT_NE(handleOf(regenerated), first);
    // Without its table the label is not rebuilt and its row stays.
    gcdbEntDel(headName);
    {
        CCALCVANI room;
        room.regenerateRoomLabel(regenerated, nullptr, nullptr, -1, -1, false);
    }
    ads_name still;
    ASSERT_TRUE(lastLabel(still));
    EXPECT_EQ(handleOf(still), handleOf(regenerated));
    EXPECT_EQ(rows(), 1);
}

} // namespace
