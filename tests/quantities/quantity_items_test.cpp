// The bill's items and description lists in the drawing: written, read back, changed by their
// states, and what a damaged drawing holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/carrier_insert.h"
#include "common/entutil.h"
#include "common/rbutil.h"
#include "quantities/quantity_items.h"
#include "tests/rooms/room_fixture.h"

namespace {

using roomtest::RoomDrawing;

// The texts of an entity's xdata of the application, in stored order.
std::vector<std::string> storedTexts(const ads_name e, const char* app)
{
    std::vector<std::string> out;
    OdRbList list(getEntityXdata(e, app));
    // An entity without this application's data gives an empty vector, so the comparison fails
    // with a readable message. The pointer runs inside the chain that list owns, so list must
    // outlive the loop.
    const resbuf* a = findXdataApp(list.get(), app);
    // A 1001 group opens the next application's data, which must not be mixed in.
    for (const resbuf* rb = a ? a->rbnext : nullptr; rb && rb->restype != 1001; rb = rb->rbnext)
        out.push_back(rb->restype == 1000 ? std::string(rb->resval.rstring) : "#" + std::to_string(rb->resval.rint));
    return out;
}

// A carrier INSERT with the given values (1000 texts, "#n" a 1070).
void makeCarrier(const char* app, const std::vector<std::string>& values)
{
    // Xdata can be attached only under a registered application name.
    registerAppIfMissing(app);
    OdRbList x(odutBuildList(1001, app, RTNONE));
    for (const std::string& v : values) {
        // The length test keeps a lone "#" as a text, since there would be no number to convert.
        resbuf* rb = odutNewRb(v.size() > 1 && v[0] == '#' ? 1070 : 1000);
        if (rb->restype == 1070)
            rb->resval.rint = static_cast<int16_t>(std::stoi(v.substr(1)));
        else
            odutSetRbString(rb, v.c_str());
        x.append(rb);
    }
    // release() gives up x's ownership of the chain as it is handed over. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_EQ(makeXdataCarrierInsert(x.release()), RTNORM);
}

class QuantityItems : public RoomDrawing {};

TEST_F(QuantityItems, LinesAreStoredLastFirstAndReadBackInTheirOrder)
{
    {
        // This bill ends with the block, so what is read afterwards can come only from the
        // drawing.
        CDDCOMP q;
        AA_VOCECOMPUTO& item = q.addItem("A.01", "Massetto", "m2", "");
        q.currentItem = &item;
        for (const char* l : {"L1", "L2", "L3"}) q.appendExpressionToCurrentItem(l);
        // An empty line is ignored: the stored record below ends with L1 to L3 alone.
        q.appendExpressionToCurrentItem("");
        // Adding lines does not turn a new item into a changed one; it still has no INSERT to
        // update.
        EXPECT_EQ(item.state, VOCE_NUOVA);
        q.addDescription(0, "A.01");
        q.addDescription(1, "massetto");
        q.addDescription(1, "Massetto"); // the same without regard to case
        q.addDescription(1, "");
        q.descriptionsChanged = true;
        EXPECT_EQ(q.writeComputoItems(), 0);
        // The article and the three attributes come first in their own order; only the lines after
        // them are reversed.
        EXPECT_EQ(storedTexts(item.entity, kAppQuantityItem),
                  (std::vector<std::string>{"A.01", "Massetto", "m2", "", "L3", "L2", "L1"}));
        // The lists go from the highest number down, each number ahead of its texts. Lists 3 and 2
        // are empty but still write their number.
        EXPECT_EQ(storedTexts(q.descriptionInsert, kAppQuantityDescriptionLists),
                  (std::vector<std::string>{"#3", "#2", "#1", "massetto", "#0", "A.01"}));
    }
    CDDCOMP again;
    again.readComputoItems();
    ASSERT_EQ(again.items.size(), 1u);
    const AA_VOCECOMPUTO& item = again.items.front();
    EXPECT_EQ(item.state, VOCE_LETTA);
    EXPECT_EQ(item.article, "A.01");
    EXPECT_EQ(item.attribute1, "Massetto");
    EXPECT_EQ(item.expressions, (std::vector<std::string>{"L1", "L2", "L3"}));
    EXPECT_EQ(again.descriptions[1], (std::vector<std::string>{"massetto"}));
    // Nothing changed: nothing is written.
    const std::vector<std::string> before = storedTexts(item.entity, kAppQuantityItem);
    EXPECT_EQ(again.writeComputoItems(), 0);
    EXPECT_EQ(storedTexts(item.entity, kAppQuantityItem), before);
    EXPECT_EQ(again.items.front().state, VOCE_LETTA);
}

TEST_F(QuantityItems, PricedArticlesSelectionOrderAndDamagedRecords)
{
    makeCarrier(kAppQuantityItem, {"X", "", "", ""});
    // The vertical tab parts the price code from the article: "P12\vTinteggiatura" is read as code
    // P12 and article Tinteggiatura.
    makeCarrier(kAppQuantityItem, {"P12\vTinteggiatura", "descr", "m2", "4.50", "2*3"});
    // With nothing before the tab there is no code, so the item stays unpriced and the tab remains
    // part of its article.
    makeCarrier(kAppQuantityItem, {"\vIntonaco", "", "", ""});
    makeCarrier(kAppQuantityItem, {"Corto", "a"});
    // List 7 does not exist, so "perso" must be dropped, while reading resumes at the next number,
    // "#2".
    makeCarrier(kAppQuantityDescriptionLists, {"#7", "perso", "#2", "m2", "#0", "Zeta", "alfa"});
    CDDCOMP q;
    q.readComputoItems();
    std::vector<std::string> articles;
    for (const AA_VOCECOMPUTO& i : q.items) articles.push_back(i.article);
    // Listed in the reverse of the selection's order; the record of two texts is refused.
    EXPECT_EQ(articles, (std::vector<std::string>{"\vIntonaco", "Tinteggiatura", "X"}));
    const AA_VOCECOMPUTO& priced = *std::next(q.items.begin());
    EXPECT_TRUE(priced.priced);
    EXPECT_EQ(priced.priceListCode, "P12");
    EXPECT_FALSE(q.items.front().priced);
    // A list number that does not exist files nothing anywhere.
    EXPECT_EQ(q.descriptions[0], (std::vector<std::string>{"Zeta", "alfa"}));
    EXPECT_EQ(q.descriptions[2], (std::vector<std::string>{"m2"}));
    for (const auto& l : q.descriptions)
        for (const std::string& t : l) EXPECT_NE(t, "perso");
    EXPECT_THAT(output(), ::testing::HasSubstr("1 voci di computo incomplete non lette"));

    // Written back unchanged in form: the code, the tab and the article.
    q.currentItem = &*std::next(q.items.begin());
    // Appending marks the item for writing. The new line is the last one, so it is stored ahead of
    // the old "2*3".
    q.appendExpressionToCurrentItem("1");
    EXPECT_EQ(q.writeComputoItems(), 0);
    EXPECT_EQ(storedTexts(q.currentItem->entity, kAppQuantityItem),
              (std::vector<std::string>{"P12\vTinteggiatura", "descr", "m2", "4.50", "1", "2*3"}));
}

TEST_F(QuantityItems, ADeletedItemGoesLastAndANewOneBeforeIt)
{
    makeCarrier(kAppQuantityItem, {"Vecchia", "", "", "", "1"});
    CDDCOMP q;
    q.readComputoItems();
    ASSERT_EQ(q.items.size(), 1u);
    // The entity's name is copied, so the check at the end does not depend on what the bill does
    // with the deleted item.
    ads_name old{q.items.front().entity[0], q.items.front().entity[1]};
    q.deleteItem(q.items.front());
    AA_VOCECOMPUTO& fresh = q.addItem("Nuova", "", "", "");
    // The deleted item stays in the list, since the write still has to erase its INSERT, and the
    // new one is placed in front of it.
    EXPECT_EQ(&q.items.front(), &fresh);
    EXPECT_EQ(q.items.back().state, VOCE_CANCELLATA);
    EXPECT_EQ(q.writeComputoItems(), 0);
    // gcdbEntDel restores an entity that is already erased, so a second write that deleted again
    // would bring the INSERT back.
    EXPECT_EQ(q.writeComputoItems(), 0); // written twice: the deleted one stays deleted
    CDDCOMP again;
    again.readComputoItems();
    ASSERT_EQ(again.items.size(), 1u);
    EXPECT_EQ(again.items.front().article, "Nuova");
    OdRbList erased(gcdbEntGet(old));
    EXPECT_FALSE(erased) << "the deleted item's INSERT is erased";
}

TEST_F(QuantityItems, AnItemWhoseInsertIsGoneIsReportedAndTheOthersAreWritten)
{
    makeCarrier(kAppQuantityItem, {"Uno", "", "", ""});
    makeCarrier(kAppQuantityItem, {"Due", "", "", ""});
    CDDCOMP q;
    q.readComputoItems();
    ASSERT_EQ(q.items.size(), 2u);
    // Both items are changed, so the write has to touch both and meets the missing INSERT as well
    // as the good one.
    for (AA_VOCECOMPUTO& i : q.items) {
        q.currentItem = &i;
        q.appendExpressionToCurrentItem("7");
    }
    // Erased directly in the drawing, without the bill being told.
    gcdbEntDel(q.items.front().entity);
    // The result is the number of items that could not be written, 0 when all went well.
    EXPECT_EQ(q.writeComputoItems(), 1);
    EXPECT_THAT(output(), ::testing::HasSubstr("non scritta nel disegno"));
    // The failure of the first item must not stop the write: the second one has its new line in
    // the drawing.
    EXPECT_EQ(storedTexts(q.items.back().entity, kAppQuantityItem).back(), "7");
}

} // namespace
