// Property-set templates in memory.
#include <gtest/gtest.h>

#include "projectdata/ifc_propertyset.h"

namespace {

// The value types are numbered from 0 in the order of this array, and the names work in both
// directions. Names are matched without regard to case. An unknown name gives -1, and a number
// outside 0 to 3 gives a null pointer.
TEST(IfcPropertyNodes, TypeNamesBothWays)
{
    const char* names[] = {"INTERO", "REALE", "TESTO", "LOGICO"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(ifcValueTypeName(i), names[i]);
        EXPECT_EQ(ifcValueTypeFromName(names[i]), i);
    }
    EXPECT_EQ(ifcValueTypeFromName("testo"), kIfcText);
    EXPECT_EQ(ifcValueTypeFromName("PUNTO"), -1);
    EXPECT_EQ(ifcValueTypeName(4), nullptr);
    EXPECT_EQ(ifcValueTypeName(-1), nullptr);
}

// The type text decides which value is replaced, and the other number stays. A number is read from
// the start of the text, so "3.25m" gives 3.25, while "abc" leaves the old number. The old text
// does not survive: it is emptied for every type but TESTO, even for an unknown one.
TEST(IfcPropertyNodes, ValuesFromTextsFollowTheTypeText)
{
    struct Case {
        const char* value;
        const char* type;
        int expectType;
        int expectInt;
        double expectReal;
        const char* expectText;
    };
    // Each case starts from INTERO 7, real 2.5, text "old".
    const Case cases[] = {
        {"12", "INTERO", kIfcInteger, 12, 2.5, ""},
        {"1", "logico", kIfcLogical, 1, 2.5, ""},
        {"3.25m", "REALE", kIfcReal, 7, 3.25, ""},
        {"abc", "REALE", kIfcReal, 7, 2.5, ""}, // no number: the old one stays
        {"abc", "INTERO", kIfcInteger, 7, 2.5, ""},
        {"  -4", "INTERO", kIfcInteger, -4, 2.5, ""},
        {"parola", "TESTO", kIfcText, 7, 2.5, "parola"},
        {"9", "ALTRO", kIfcInteger, 7, 2.5, ""}, // unknown type: type and numbers stay
    };
    for (const Case& c : cases) {
        IfcPropertyNode p;
        initIfcPropertyNode(p, "G", "n", "d", 7, 2.5, "old");
        // The initialiser takes no type, so it is set here; the case with an unknown type needs a
        // known one to keep.
        p.type = kIfcInteger;
        setIfcPropertyFromTexts(p, "Nome", "Descr", c.value, c.type);
        EXPECT_EQ(p.name, "Nome");
        EXPECT_EQ(p.description, "Descr");
        EXPECT_EQ(p.type, c.expectType) << c.value << " " << c.type;
        EXPECT_EQ(p.intValue, c.expectInt) << c.value << " " << c.type;
        EXPECT_EQ(p.realValue, c.expectReal) << c.value << " " << c.type;
        EXPECT_EQ(p.textValue, c.expectText) << c.value << " " << c.type;
    }
}

// The copy is taken before freeing and must keep its three properties and its name, which shows
// that the two nodes share no storage.
TEST(IfcPropertyNodes, FreeingASetDropsItsTextsAndProperties)
{
    IfcPropertySetNode set;
    initIfcPropertySetNode(set, "GID", "Nome", "Descr");
    set.properties.resize(3);
    IfcPropertySetNode copy = set; // copies are deep
    freeIfcPropertySetNode(set);
    EXPECT_TRUE(set.globalId.empty());
    EXPECT_TRUE(set.properties.empty());
    EXPECT_EQ(copy.properties.size(), 3u);
    EXPECT_EQ(copy.name, "Nome");
}

} // namespace
