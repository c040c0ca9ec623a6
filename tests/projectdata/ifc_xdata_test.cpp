// The IFC property-set xdata of building elements: the head written for a new element and the
// sets read back against the drawing's templates.
#include <gtest/gtest.h>

#include "projectdata/ifc_propertyset.h"
#include "tests/projectdata/pd_test_drawings.h"
#include "tests/projectdata/storey_fixture.h"

namespace {

using pdtest::Groups;

// Makes the entities and the templates for the tests below. The drawing itself comes from
// StoreyDrawing.
class IfcXdata : public StoreyDrawing {
protected:
    // A LINE carrying the given xdata items after the application name.
    void makeElement(ads_name ent, const std::function<void(Groups&)>& items)
    {
        // The application must be in the APPID table before an entity with its xdata is made, or
        // the host refuses the entity.
        pdtest::registerApp(kAppIfcPropertySet);
        Groups g;
        g.text(0, "LINE").text(8, "0").point(10, 0, 0, 0).point(11, 1, 0, 0);
        g.xdata().text(1001, kAppIfcPropertySet);
        items(g);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(g.make(ent), RTNORM);
    }
    // Two sets with two properties each. Their values differ from those in the test xdata, so a
    // value that was read can be told from one left over from the template.
    static IfcPropertySetList templates()
    {
        IfcPropertySetNode a, b;
        initIfcPropertySetNode(a, "SET-A", "Pset_A", "set A");
        IfcPropertyNode p, q, t;
        initIfcPropertyNode(p, "P", "p", "", 1, 0.0, "");
        initIfcPropertyNode(q, "Q", "q", "", 2, 0.0, "");
        a.properties = {p, q};
        initIfcPropertySetNode(b, "SET-B", "Pset_B", "set B");
        initIfcPropertyNode(t, "T", "t", "", 0, 1.5, "");
        // The initialiser takes no type, so properties of another type are set by hand after it.
        t.type = kIfcReal;
        IfcPropertyNode s;
        initIfcPropertyNode(s, "S", "s", "", 0, 0.0, "vuoto");
        s.type = kIfcText;
        b.properties = {t, s};
        return {a, b};
    }
};

// Gives 1 when the table holds the application and 0 when it does not: the search returns one
// record, and the loop ends after releasing it.
int appIdCount()
{
    int n = 0;
    for (resbuf* r = gcdbTblSearch("APPID", kAppIfcPropertySet, 0); r; r = nullptr) {
        ++n;
        odutRelRb(r);
    }
    return n;
}

// The first head adds the application to the drawing, and the second finds it there. The head is
// five linked items: the application name, the element code as a 1070 and three texts, which are
// written even when empty.
TEST_F(IfcXdata, HeadRegistersTheApplicationOnce)
{
    EXPECT_EQ(appIdCount(), 0);
    resbuf* head = buildIfcPropertySetXdata(2, "Falda", "", "");
    EXPECT_EQ(appIdCount(), 1);
    resbuf* again = buildIfcPropertySetXdata(11, "Schivolo", "", "");
    EXPECT_EQ(appIdCount(), 1);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->restype, 1001);
    EXPECT_STREQ(head->resval.rstring, kAppIfcPropertySet);
    EXPECT_EQ(head->rbnext->restype, 1070);
    EXPECT_EQ(head->rbnext->resval.rint, 2);
    EXPECT_STREQ(head->rbnext->rbnext->resval.rstring, "Falda");
    int count = 0;
    for (resbuf* r = head; r; r = r->rbnext) ++count;
    EXPECT_EQ(count, 5);
    // Releasing the first item releases the whole chain linked to it, so one call for each head is
    // enough.
    odutRelRb(head);
    odutRelRb(again);
}

// Each set in the xdata stands between "{" and "}" and starts with its global id, followed by
// pairs of property id and value. The ids are looked up in the templates, which supply the names
// and descriptions. The return value is the code in the 1070 item.
TEST_F(IfcXdata, ReadBackAgainstTheTemplates)
{
    const IfcPropertySetList tmpl = templates();
    std::string t1, t2, t3;
    IfcPropertySetList sets;

    ads_name head;
    makeElement(head, [](Groups& g) { g.shortValue(1070, 2).text(1000, "Falda").text(1000, "").text(1000, ""); });
    EXPECT_EQ(readIfcPropertySetXdata(head, tmpl, t1, t2, t3, sets), 2);
    EXPECT_EQ(t1, "Falda");
    // An empty text in the xdata comes back as "$", so a caller sees "$" both for an empty text
    // and for one that is absent.
    EXPECT_EQ(t2, "$");
    EXPECT_EQ(t3, "$");
    EXPECT_TRUE(sets.empty());

    // An unknown set is skipped and the next one still read; properties come reversed; an
    // unknown property is dropped; a set copy stays even when none of its pairs matched.
    ads_name full;
    makeElement(full, [](Groups& g) {
        g.shortValue(1070, 16).text(1000, "Marciapiede").text(1000, "x").text(1000, "");
        g.text(1002, "{").text(1000, "SET-Z").text(1000, "P").shortValue(1070, 99).text(1002, "}");
        g.text(1002, "{").text(1000, "set-a").text(1000, "Q").shortValue(1070, 5).text(1000, "ZZ").real(1040, 1.0);
        g.text(1000, "p").shortValue(1070, 7).text(1002, "}");
        g.text(1002, "{").text(1000, "SET-B").text(1000, "S").text(1000, "testo").text(1000, "T").real(1040, 2.75);
        g.text(1002, "}");
        g.text(1002, "{").text(1000, "SET-A").text(1000, "NESSUNA").shortValue(1070, 1).text(1002, "}");
    });
    EXPECT_EQ(readIfcPropertySetXdata(full, tmpl, t1, t2, t3, sets), 16);
    EXPECT_EQ(t1, "Marciapiede");
    EXPECT_EQ(t2, "x");
    EXPECT_EQ(t3, "$");
    // SET-Z has no template and gives nothing. SET-A occurs twice and gives two entries, since
    // sets are not merged; they keep the order of the xdata.
    ASSERT_EQ(sets.size(), 3u);
    // The xdata says "set-a" and "p": ids match without regard to case, and the result carries the
    // template's spelling.
    EXPECT_EQ(sets[0].globalId, "SET-A");
    EXPECT_EQ(sets[0].name, "Pset_A");
    ASSERT_EQ(sets[0].properties.size(), 2u);
    // Q was written before P and comes out after it. ZZ, which SET-A does not have, is left out
    // together with its value, and the pair after it is still read.
    EXPECT_EQ(sets[0].properties[0].globalId, "P");
    EXPECT_EQ(sets[0].properties[0].intValue, 7);
    EXPECT_EQ(sets[0].properties[1].globalId, "Q");
    EXPECT_EQ(sets[0].properties[1].intValue, 5);
    EXPECT_EQ(sets[1].globalId, "SET-B");
    ASSERT_EQ(sets[1].properties.size(), 2u);
    EXPECT_EQ(sets[1].properties[0].globalId, "T");
    EXPECT_DOUBLE_EQ(sets[1].properties[0].realValue, 2.75);
    EXPECT_EQ(sets[1].properties[1].textValue, "testo");
    EXPECT_EQ(sets[2].globalId, "SET-A");
    EXPECT_TRUE(sets[2].properties.empty());

    // No 1070 item, or no xdata at all: 0 and empty outputs.
    ads_name noCode;
    // The outputs still hold the three sets and the texts of the read before, so the checks also
    // show that a read without a code clears them. The text "Falda" is not taken, because the code
    // has to come first.
    makeElement(noCode, [](Groups& g) { g.text(1000, "Falda"); });
    EXPECT_EQ(readIfcPropertySetXdata(noCode, tmpl, t1, t2, t3, sets), 0);
    EXPECT_EQ(t1, "$");
    EXPECT_TRUE(sets.empty());
    Groups plain;
    plain.text(0, "LINE").text(8, "0").point(10, 0, 0, 0).point(11, 1, 0, 0);
    ads_name bare;
    ASSERT_EQ(plain.make(bare), RTNORM);
    EXPECT_EQ(readIfcPropertySetXdata(bare, tmpl, t1, t2, t3, sets), 0);
}

} // namespace
