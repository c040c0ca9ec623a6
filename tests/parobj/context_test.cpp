// The object context: variables, the reserved values from the settings, fixed points.
#include "parobj_fixture.h"

#include <numbers>

namespace {

// Checks the variable list, the creation and release of a context, the reserved variables and the
// choice of a fixed point. Tests that depend on settings store them first, then create the context
// and call fillSystemVariables, which turns the stored items into numbered variables in the
// context's list. Later lookups go by variable number through findVariable, while the list itself
// keeps insertion order. The fixed point test needs no settings and works on a context built by
// hand.
class ContextTest : public ParObjTest {};

TEST_F(ContextTest, SetVariableKeepsPlaceAndPosition)
{
    ParObjVariableList list;
    // The returned reference is to the entry in the list, so the position set here is stored and
    // can be checked after the overwrite below.
    setVariable(5, kVarUser, 1, 'R', "a", 1, "", 0, 0, list).position = 3;
    setVariable(7, kVarUser, 1, 'R', "b", 2, "", 0, 0, list);
    // Number 5 exists already: kind, type, value and text are replaced, but the entry stays first
    // in the list and keeps position 3.
    ParObjVariable& again = setVariable(5, kVarCalculated, 0, 'S', "c", 9, "t", 1, 1, list);
    EXPECT_EQ(again.position, 3);
    EXPECT_EQ(again.sourceNumber, -1);
    EXPECT_EQ(again.kind, kVarCalculated);
    EXPECT_EQ(again.text, "t");
    setVariable(2, kVarUser, 1, 'R', "d", 2, "", 0, 0, list);
    std::vector<int> order;
    for (const ParObjVariable& v : list) order.push_back(v.number);
    // Insertion order, not numeric order: 2 was added last and stays last.
    EXPECT_EQ(order, (std::vector<int>{5, 7, 2}));
    // A variable that was never given a position holds -1.
    EXPECT_EQ(findVariable(2, list)->position, -1);
    // Both outputs start with other contents to prove that a failed lookup resets them to 0 and
    // empty text.
    double value = 1;
    std::string text = "x";
    EXPECT_EQ(getVariableValue(99, value, text, list), nullptr);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(getVariableValue(5, value, text, list), findVariable(5, list));
    EXPECT_EQ(value, 9);
    freeVariableList(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(findVariable(5, list), nullptr);
}

TEST_F(ContextTest, CreateAndFree)
{
    // The settings must be in place before the context is created, because its fields are checked
    // straight after creation.
    ASSERT_TRUE(setSetupShort(134, 1));
    ASSERT_TRUE(setSetupShort(279, 2));
    auto c = createParObjContext("tcFinestra");
    // The definition name decides the layer file: tcFinestra gets TCLAYERC.DEF, while Porta
    // further down gets LAYERC.DEF.
    EXPECT_EQ(c->layerDefinitionFile, "TCLAYERC.DEF");
    EXPECT_EQ(c->definitionName, "tcFinestra");
    EXPECT_EQ(c->typologyName, "Parametri dell'ultimo inserimento");
    EXPECT_EQ(c->only3D, 1);
    EXPECT_EQ(c->freeOpenings, 1);
    EXPECT_EQ(c->openingCodePrefix, 1); // item 280 is 1 by default
    EXPECT_EQ(c->objectClass, 10);
    EXPECT_EQ(c->wallAlignment, 2);
    // Fixed points are numbered from 1, so a new context starts on the first.
    EXPECT_EQ(c->activeFixedPoint, 1);
    EXPECT_EQ(c->scale[2], 1.0);
    EXPECT_EQ(c->extrusion[2], 1.0);
    EXPECT_EQ(createParObjContext("Porta")->layerDefinitionFile, "LAYERC.DEF");
    // Freeing also empties the caller's pointer, which is why the second call receives none and
    // must still succeed.
    EXPECT_TRUE(freeParObjContext(c));
    EXPECT_FALSE(c);
    EXPECT_TRUE(freeParObjContext(c)); // none accepted
}

TEST_F(ContextTest, ReservedVariablesFromTheSettings)
{
    // Item 3 is a bit mask: 2, 4, 8, 16 and 64 switch variables 10001 to 10005 in that order. 70
    // is 64 + 4 + 2, giving 1, 1, 0, 0, 1; bits 1 and 32 switch none of them, so 33 gives all
    // zeros.
    struct Case {
        short sections, alignment;
        double level;
        double expect10001[5];
        double expect9, expect11009;
        const char* expect11035;
    } cases[] = {
        {70, 11, 12.5, {1, 1, 0, 0, 1}, 1, 1, "12.5"},
        {0, 7, 12.0, {0, 0, 0, 0, 0}, 7, 0, "12"},
        {2 + 4 + 8 + 16 + 64, 123, -0.5, {1, 1, 1, 1, 1}, 3, 12, "-0.5"},
        {1 + 32, 0, 0.0, {0, 0, 0, 0, 0}, 0, 0, "0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sections);
        ASSERT_TRUE(setSetupShort(3, k.sections));
        ASSERT_TRUE(setSetupShort(25, k.alignment));
        ASSERT_TRUE(setSetupReal(0, k.level));
        auto c = createParObjContext("obj");
        fillSystemVariables(*c);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(findVariable(10001 + i, c->variables)->value, k.expect10001[i]) << i;
        // Item 25 packs two numbers: variable 9 takes the last digit and 11009 the rest, so 123
        // gives 3 and 12, and 7 gives 7 and 0.
        EXPECT_EQ(findVariable(9, c->variables)->value, k.expect9);
        EXPECT_EQ(findVariable(11009, c->variables)->value, k.expect11009);
        // The level becomes text without trailing zeros: 12.0 reads "12" and 12.5 stays "12.5".
        EXPECT_EQ(findVariable(11035, c->variables)->text, k.expect11035);
    }
}

TEST_F(ContextTest, FillSystemVariables)
{
    ASSERT_TRUE(setSetupReal(5, 10.0));
    ASSERT_TRUE(setSetupReal(354, 0.25));
    auto c = createParObjContext("obj");
    fillSystemVariables(*c);
    // Kept to prove that the second fill below adds no duplicates.
    const size_t count = c->variables.size();
    std::vector<int> first;
    for (const ParObjVariable& v : c->variables) {
        EXPECT_EQ(v.kind, kVarReserved);
        EXPECT_EQ(v.description, "");
        if (first.size() < 4) first.push_back(v.number);
    }
    // The order in which the first reserved variables enter the list is fixed too, not just their
    // values.
    EXPECT_EQ(first, (std::vector<int>{11031, 11033, 11032, 10009}));
    EXPECT_EQ(findVariable(2, c->variables)->text, "EDFXQUOTE");
    EXPECT_EQ(findVariable(2, c->variables)->type, 'S');
    EXPECT_EQ(findVariable(7, c->variables)->value, 10.0);
    EXPECT_EQ(findVariable(7, c->variables)->type, 'R');
    EXPECT_EQ(findVariable(15, c->variables)->value, std::numbers::pi);
    EXPECT_EQ(findVariable(10009, c->variables)->text, "AR-CONC");
    EXPECT_EQ(findVariable(10006, c->variables)->value, 90.0);
    EXPECT_EQ(findVariable(10000, c->variables)->value, 50);
    EXPECT_EQ(findVariable(11030, c->variables)->text, "0");
    EXPECT_EQ(findVariable(11028, c->variables)->value, 140.0);
    EXPECT_EQ(findVariable(25, c->variables)->value, 70.0);
    EXPECT_EQ(findVariable(11027, c->variables)->value, 5.0);
    EXPECT_EQ(findVariable(11638, c->variables)->value, 0.25);
    EXPECT_EQ(findVariable(11638, c->variables)->scaled, 1);
    EXPECT_EQ(findVariable(11656, c->variables)->scaled, 1);
    EXPECT_EQ(findVariable(11655, c->variables)->scaled, 0);
    EXPECT_EQ(findVariable(11659, c->variables)->value, 2.5);
    EXPECT_EQ(findVariable(11032, c->variables)->text.size(), 10u); // dd/mm/yyyy
    EXPECT_EQ(findVariable(11032, c->variables)->text[2], '/');
    // Again: the same variables overwritten.
    findVariable(7, c->variables)->value = 3;
    // Variable 7 was set to 3 by hand; the refill takes it back to 10 from setting item 5.
    fillSystemVariables(*c);
    EXPECT_EQ(c->variables.size(), count);
    EXPECT_EQ(findVariable(7, c->variables)->value, 10.0);

    // The label text goes into variable 41; the other label variables checked here are filled by
    // the same call.
    setLabelVariables(*c, "Soggiorno");
    EXPECT_EQ(findVariable(41, c->variables)->text, "Soggiorno");
    EXPECT_EQ(findVariable(45, c->variables)->value, 2);
    EXPECT_EQ(findVariable(47, c->variables)->value, 0.01);
    EXPECT_EQ(findVariable(49, c->variables)->text, "EDFXTITOLI");
    EXPECT_EQ(findVariable(50, c->variables)->text, "EDFXVALORI");
}

TEST_F(ContextTest, FixedPoints)
{
    ParObjContext c;
    // Three points at x = 0, 5 and 10; the last argument is the kind, so the first and third are
    // kind 0 and the middle one kind 2.
    appendVertex(&c.fixedPoints, 0, 0, 0, 0, nullptr, 0);
    appendVertex(&c.fixedPoints, 5, 0, 0, 0, nullptr, 2);
    appendVertex(&c.fixedPoints, 10, 0, 0, 0, nullptr, 0);
    double p[3];
    EXPECT_EQ(getActiveFixedPoint(c, p), 0);
    const double first[3] = {0, 0, 0};
    // Starting from the point at 0, the next of kind 0 is number 3, as the middle point is of
    // another kind and is skipped.
    cycleFixedPoint(first, c, p, 0);
    EXPECT_EQ(c.activeFixedPoint, 3);
    EXPECT_EQ(p[0], 10);
    // The same array is start and result. From the last point of kind 0 the search wraps round to
    // number 1.
    cycleFixedPoint(p, c, p, 0);
    EXPECT_EQ(c.activeFixedPoint, 1);
    EXPECT_EQ(p[0], 0);
    cycleFixedPoint(p, c, p, 2);
    EXPECT_EQ(c.activeFixedPoint, 2);
    EXPECT_EQ(getActiveFixedPoint(c, p), 2);
    EXPECT_EQ(p[0], 5);
    // Nothing else of the family: the point stays.
    cycleFixedPoint(p, c, p, 3);
    EXPECT_EQ(p[0], 5);
    // Number 9 is past the three points; the call must still give kind 0 and x = 0, as it does for
    // the first point.
    c.activeFixedPoint = 9;
    EXPECT_EQ(getActiveFixedPoint(c, p), 0);
    EXPECT_EQ(p[0], 0);

    // The result is 0 when no point matches. The argument is not the kind itself: 3 finds the
    // point of kind 2 and returns 2.
    EXPECT_EQ(selectFixedPointByKind(c, p, 0), 1);
    EXPECT_EQ(selectFixedPointByKind(c, p, 1), 0); // no kind 3
    EXPECT_EQ(selectFixedPointByKind(c, p, 2), 0);
    EXPECT_EQ(selectFixedPointByKind(c, p, 3), 2);
    EXPECT_EQ(selectFixedPointByKind(c, p, 7), 0);
    // With the middle point changed to kind 3, argument 1 now finds it. The result 3 is its kind,
    // not its place in the list, which is 2.
    c.fixedPoints->next->index = 3;
    EXPECT_EQ(selectFixedPointByKind(c, p, 1), 3);
    EXPECT_EQ(p[0], 5);
}

} // namespace
