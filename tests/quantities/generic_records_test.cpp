// The order of a data table's rows: objects merged on their common fields, sorted on the
// primary and secondary variables, fixed positions placed among the others, rows numbered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/geom.h"
#include "host/hostinput.h"
#include "quantities/generic_tables.h"
#include "tests/tools/table_rows.h"

namespace {

// Checks how arrangeGenericRecords merges, sorts and numbers the rows of a table. recordsOf()
// turns short object lists into records, the call rearranges that vector in place and returns the
// last row number, and layout() prints the result as one string to compare. Variables are found by
// number, so the numbers used in the cases must be among those recordsOf() sets. Tests that
// compare reals set the geometric tolerance before the call, since it decides which values count
// as equal.
struct Obj {
    Obj(const char* n, double v = 0, int p = 0, const char* g = "") : name(n), value(v), position(p), group(g) {}
    std::string name;  // $57
    double value = 0;  // $100, a real
    int position = 0;  // $11103
    std::string group; // $59
};

std::vector<GenericTableRecord> recordsOf(const std::vector<Obj>& objs)
{
    std::vector<GenericTableRecord> out;
    for (const Obj& o : objs) {
        GenericTableRecord r;
        // A position of 0 means no fixed row: such records fill the rows left free.
        r.position = o.position;
        // Each record starts as one object; merging adds these up, so three merged objects end
        // with 3.
        setVariable(58, kVarReserved, 0, 'R', {}, 1.0, {}, 0, 0, r.variables);
        setVariable(57, kVarReserved, 0, 'S', {}, 0.0, o.name, 0, 0, r.variables);
        setVariable(59, kVarReserved, 0, 'S', {}, 0.0, o.group, 0, 0, r.variables);
        setVariable(100, kVarReserved, 0, 'R', {}, o.value, {}, 0, 0, r.variables);
        out.push_back(std::move(r));
    }
    return out;
}

// "name:row" for each record in order (and ":count" when merged).
std::string layout(const std::vector<GenericTableRecord>& records)
{
    std::string s;
    for (const GenericTableRecord& r : records) {
        if (!s.empty()) s += " ";
        // The lookup is not checked, so every record passed here needs variable 57. A merged row
        // reads "sedia:2x3": row 2, three objects.
        s += r.variables.find(57)->text + ":" + std::to_string(r.rowNumber);
        if (r.count > 1) s += "x" + std::to_string(r.count);
    }
    return s;
}

struct Case {
    const char* name;
    std::vector<Obj> objects;
    std::vector<int> common;
    // With 0 here and no common fields the records keep their list order, apart from those with a
    // fixed position.
    int primary = 0;
    bool ascending = true;
    int secondary = 0;
    bool secondaryAscending = true;
    std::string expected;
    // The highest row number, which can exceed the number of records: a fixed position of 9 among
    // three objects gives 9.
    int last;
};

TEST(GenericTableRecords, OrderOfTheRows)
{
    // With this tolerance 1.0 and 1.0004 are equal, so the descending secondary on the name puts y
    // before x.
    setGeometricTolerance(1.0); // 0.001 drawing units
    // In the second case b and d hold rows 3 and 1, and a, c and e take 2, 4 and 5 in list order.
    // In the merging cases the merged row stands where its last object was: groups A, B, A give B
    // first, then A with a count of 2.
    const std::vector<Case> cases = {
        {"list order kept", {{"a"}, {"b"}, {"c"}}, {}, 0, true, 0, true, "a:1 b:2 c:3", 3},
        {"fixed 3 and 1, the others fill in", {{"a"}, {"b", 0, 3}, {"c"}, {"d", 0, 1}, {"e"}}, {}, 0, true, 0, true,
         "d:1 a:2 b:3 c:4 e:5", 5},
        {"fixed beyond the rows goes last with its number", {{"a", 0, 9}, {"b"}, {"c"}}, {}, 0, true, 0, true,
         "b:1 c:2 a:9", 9},
        {"sorted on a text, case folded", {{"Pino"}, {"abete"}, {"Larice"}}, {}, 57, true, 0, true,
         "abete:1 Larice:2 Pino:3", 3},
        {"negative primary sorts descending", {{"a", 2}, {"b", 7}, {"c", 5}}, {}, 100, false, 0, true,
         "b:1 c:2 a:3", 3},
        {"equal primaries within the tolerance go by the secondary", {{"x", 1.0}, {"y", 1.0004}, {"z", 0.5}}, {}, 100,
         true, 57, false, "z:1 y:2 x:3", 3},
        {"ties keep the earlier record", {{"p", 1}, {"q", 1}, {"r", 0}}, {}, 100, true, 0, true, "r:1 p:2 q:3", 3},
        {"merged on a text field, counted", {{"sedia"}, {"tavolo"}, {"Sedia"}, {"sedia"}}, {57}, 0, true, 0, true,
         "tavolo:1 sedia:2x3", 2},
        {"merged on two fields", {{"sedia", 0, 0, "A"}, {"sedia", 0, 0, "B"}, {"sedia", 0, 0, "A"}}, {57, 59}, 0, true, 0,
         true, "sedia:1 sedia:2x2", 2},
    };
    testrows::forEachRow(cases, [](const Case& c) { return c.name; }, [](const Case& c) {
        std::vector<GenericTableRecord> records = recordsOf(c.objects);
        const int last = arrangeGenericRecords(records, c.common, c.primary, c.ascending, c.secondary,
                                               c.secondaryAscending);
        EXPECT_EQ(layout(records), c.expected);
        EXPECT_EQ(last, c.last);
    });
}

// Two objects that claim one fixed position both get a row, one after the other, and the user is
// told.
TEST(GenericTableRecords, TwoObjectsOfOneFixedPositionAreReported)
{
    // Must exist before the call, as it collects the message checked at the end.
    gch::ScriptedSession session;
    std::vector<GenericTableRecord> records = recordsOf({{"a"}, {"b", 0, 2}, {"c", 0, 2}, {"d"}});
    EXPECT_EQ(arrangeGenericRecords(records, {}, 0, true, 0, true), 4);
    // Both objects show number 2 but take up two rows, so 3 is skipped and d gets 4.
    EXPECT_EQ(layout(records), "a:1 b:2 c:2 d:4");
    EXPECT_NE(session.output().find("Più oggetti hanno la posizione fissa 2 nella tabella"), std::string::npos)
        << session.output();
}

// A merged row adds up its real variables and multiplies a real common field by its count;
// $58 holds the count.
TEST(GenericTableRecords, MergedRowsSumTheirRealsAndCountTheirObjects)
{
    setGeometricTolerance(1.0);
    std::vector<GenericTableRecord> records = recordsOf({{"sedia", 2.5}, {"sedia", 4}, {"sedia", 1.5}});
    setVariable(101, kVarReserved, 0, 'R', {}, 3.0, {}, 0, 0, records[0].variables);
    setVariable(101, kVarReserved, 0, 'R', {}, 3.0, {}, 0, 0, records[1].variables);
    // Differs from the other two by 0.0005, inside the tolerance of 0.001, so the three records
    // still merge on this field.
    setVariable(101, kVarReserved, 0, 'R', {}, 3.0005, {}, 0, 0, records[2].variables);
    ASSERT_EQ(arrangeGenericRecords(records, {57, 101}, 0, true, 0, true), 1);
    // Stops the test here if the merge failed, before records[0] is read as the merged row.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_DOUBLE_EQ(records[0].variables.find(58)->value, 3.0);
    // Not a common field, so it is summed: 2.5 + 4 + 1.5.
    EXPECT_DOUBLE_EQ(records[0].variables.find(100)->value, 8.0);
    // One value of 3.0 times the count of 3; adding the three values would give 9.0005 and fail.
    EXPECT_DOUBLE_EQ(records[0].variables.find(101)->value, 9.0);
}

} // namespace
