/*
 * Moves the items of a bill of quantities and their description lists between the drawing's xdata
 * and memory, and keeps the edits made in between. readComputoItems fills `items` and
 * `descriptions`; addItem, deleteItem and appendExpressionToCurrentItem change memory and mark the
 * item's state, from which writeComputoItems decides whether to rewrite, create or erase its
 * entity. Reader and writer share one record layout, four fixed texts and then the expression
 * lines last to first, so a change to one must be matched in the other. The room graph and the
 * wall model are caches for one floor level at a time.
 */
#include "quantities/quantity_items.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "common/carrier_insert.h"
#include "common/geom.h"
#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "rooms/room_calc.h"
#include "walls/facade/facciate.h"
#include "walls/model/wall_model.h"

namespace {

constexpr int kItemQuantityDecimals = 16; // CIFRE_COMPUTO
constexpr char kPriceCodeSeparator = '\v';

bool isNull(const ads_name e) { return e[0] == 0 && e[1] == 0; }

// The entities of the drawing carrying the application, in the selection's order.
std::vector<std::pair<int64_t, int64_t>> entitiesWithApp(const char* app)
{
    // The names are copied out before the callers read any entity, so they loop over plain pairs
    // and hold no selection set. No match gives an empty list.
    std::vector<std::pair<int64_t, int64_t>> out;
    OdRbList filter(odutBuildList(-3, 1001, app, RTNONE));
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return out;
    forEachInSelectionAndFree(ss, [&](const ads_name e) { out.emplace_back(e[0], e[1]); });
    return out;
}

resbuf* newText(const std::string& text)
{
    resbuf* rb = odutNewRb(1000);
    odutSetRbString(rb, text.c_str());
    return rb;
}

// The entity's own list with `xdata` (a -3 list) in place of the application's.
int rewriteXdata(const ads_name ent, resbuf* xdata)
{
    // Ownership of `xdata` is taken first, so the list is freed also when the entity cannot be
    // read.
    OdRbList values(xdata);
    OdRbList list(gcdbEntGet(ent));
    if (!list) return RTERROR;
    list.append(values.release());
    return gcdbEntMod(list.get());
}

} // namespace

std::string formatFixed(double value, int decimals) { return formatCFixed(value, std::clamp(decimals, 0, 100)); }

CDDCOMP::CDDCOMP()
{
    // The defaults stand when the drawing lacks a setting: factor 0.01 and 2 decimals, which gives
    // the format "%.2f".
    double factor = 0.01;
    if (getSetupReal(kSetupSRAPPORTO_UM, factor)) unitFactor = factor;
    int decimals = 2;
    if (getSetupShort(kItemQuantityDecimals, decimals)) quantityDecimals = std::clamp(decimals, 0, 100);
    char format[50];
    std::snprintf(format, sizeof format, "%%.%df", quantityDecimals);
    quantityFormat = format;
}

// The wall level is linked into the model's list, which frees it with the model.
CDDCOMP::~CDDCOMP() = default;

std::string CDDCOMP::formatQuantity(double value) const { return formatFixed(value, quantityDecimals); }

bool CDDCOMP::addDescription(int list, const std::string& text)
{
    // An empty text is accepted but not stored, so false means a wrong list number and nothing
    // else. The reader fills the lists through here too, which is why descriptionsChanged is left
    // alone: whoever edits a list must set it.
    if (list < 0 || list >= kQuantityDescriptionLists) return false;
    if (text.empty()) return true;
    std::vector<std::string>& l = descriptions[list];
    for (const std::string& t : l)
        if (equalsNoCase(t, text)) return true;
    // Duplicates are sought without regard to case, but the order is by byte value: "Zinco" stands
    // before "acciaio".
    l.insert(std::upper_bound(l.begin(), l.end(), text), text);
    return true;
}

void CDDCOMP::readComputoItems()
{
    bool badList = false;
    for (const auto& [n0, n1] : entitiesWithApp(kAppQuantityDescriptionLists)) {
        const ads_name e{n0, n1};
        OdRbList list(getEntityXdata(e, kAppQuantityDescriptionLists));
        const resbuf* app = findXdataApp(list.get(), kAppQuantityDescriptionLists);
        if (!app) continue;
        // Until a 1070 value names a list the number is -1, which addDescription refuses.
        int current = -1;
        for (const resbuf* rb = app->rbnext; rb && (rb->restype == 1000 || rb->restype == 1070); rb = rb->rbnext) {
            if (rb->restype == 1070) {
                current = rb->resval.rint;
                // A list number marks its entity as the one to rewrite later. With several such
                // entities their texts are merged and the last one read is kept here.
                descriptionInsert[0] = n0;
                descriptionInsert[1] = n1;
                continue;
            }
            // Entries of a list that does not exist are dropped, not filed into another one.
            if (!addDescription(current, rb->resval.rstring ? rb->resval.rstring : "")) badList = true;
        }
    }
    if (badList) gcutPrintf("\nElenchi descrizioni del computo non validi: voci ignorate");

    int refused = 0;
    for (const auto& [n0, n1] : entitiesWithApp(kAppQuantityItem)) {
        const ads_name e{n0, n1};
        OdRbList list(getEntityXdata(e, kAppQuantityItem));
        const resbuf* app = findXdataApp(list.get(), kAppQuantityItem);
        if (!app) continue;
        std::vector<std::string> texts;
        for (const resbuf* rb = app->rbnext; rb && rb->restype != 1001; rb = rb->rbnext)
            if (rb->restype == 1000) texts.emplace_back(rb->resval.rstring ? rb->resval.rstring : "");
        if (texts.empty()) continue;
        if (texts.size() < 4) {
            // A damaged record: read as an item it would be written back with made-up values.
            ++refused;
            continue;
        }
        AA_VOCECOMPUTO item;
        item.state = VOCE_LETTA;
        item.entity[0] = n0;
        item.entity[1] = n1;
        // "A1", the separator and "B2" give price-list code A1 and article B2. A separator in
        // first place counts as no code, and the whole text becomes the article.
        const std::size_t tab = texts[0].find(kPriceCodeSeparator);
        if (tab != std::string::npos && tab > 0) {
            item.priced = true;
            item.priceListCode = texts[0].substr(0, tab);
            item.article = texts[0].substr(tab + 1);
        } else {
            item.article = texts[0];
        }
        item.attribute1 = texts[1];
        item.attribute2 = texts[2];
        item.attribute3 = texts[3];
        // The lines are stored last to first, so they are read backwards, stopping short of the
        // four fixed texts: article, a1, a2, a3, e2, e1 gives e1, e2. Exactly four texts give an
        // item without lines.
        item.expressions.assign(std::make_move_iterator(texts.rbegin()),
                                std::make_move_iterator(texts.rend() - 4));
        // Adding at the front leaves the items in the reverse of the selection's order.
        items.push_front(std::move(item));
    }
    if (refused) gcutPrintf("\n%d voci di computo incomplete non lette", refused);
}

resbuf* CDDCOMP::buildComputoXdata(const AA_VOCECOMPUTO& item)
{
    OdRbList out(odutBuildList(-3, 1001, kAppQuantityItem, RTNONE));
    std::string first = item.article;
    // The limit covers code, separator and article together and cuts from the end, so a long
    // article loses its last characters.
    if (item.priced) first = (item.priceListCode + kPriceCodeSeparator + item.article).substr(0, kQuantityFirstTextLimit);
    out.append(newText(first));
    out.append(newText(item.attribute1));
    out.append(newText(item.attribute2));
    out.append(newText(item.attribute3));
    for (auto it = item.expressions.rbegin(); it != item.expressions.rend(); ++it) out.append(newText(*it));
    return out.release();
}

int CDDCOMP::writeComputoItems()
{
    int failures = 0;
    bool registered = false;
    // The applications are registered at most once in a write, and only when xdata is about to be
    // written.
    auto registerApps = [&] {
        if (registered) return;
        registerAppIfMissing(kAppQuantityItem);
        registerAppIfMissing(kAppQuantityDescriptionLists);
        registered = true;
    };
    for (AA_VOCECOMPUTO& item : items) {
        int status = RTNORM;
        switch (item.state) {
        case VOCE_MODIFICATA:
        case VOCE_AZZERATA:
            registerApps();
            status = rewriteXdata(item.entity, buildComputoXdata(item));
            break;
        case VOCE_NUOVA: {
            registerApps();
            resbuf* xdata = buildComputoXdata(item);
            // The carrier takes the items from the 1001 on.
            resbuf* values = xdata->rbnext;
            // The -3 head is unlinked before it is released, because odutRelRb frees the whole
            // chain it is given.
            xdata->rbnext = nullptr;
            odutRelRb(xdata);
            status = makeXdataCarrierInsert(values, item.entity);
            break;
        }
        case VOCE_CANCELLATA:
            // An item created and deleted before any write has no entity, so there is nothing to
            // erase.
            if (!isNull(item.entity)) status = gcdbEntDel(item.entity);
            break;
        default:
            break;
        }
        // A failed item keeps its state, so the next write tries it again.
        if (status != RTNORM) {
            ++failures;
            gcutPrintf("\nVoce di computo \"%s\" non scritta nel disegno", item.article.c_str());
        } else if (item.state != VOCE_CANCELLATA) {
            item.state = VOCE_LETTA;
        } else {
            // Erased: a second write must not bring it back (an erase of an erased entity
            // restores it).
            item.entity[0] = item.entity[1] = 0;
        }
    }
    if (descriptionsChanged) {
        registerApps();
        OdRbList lists(odutBuildList(-3, 1001, kAppQuantityDescriptionLists, RTNONE));
        // Each list follows its own number, and empty lists write their number too. The order of
        // the texts does not matter to the reader, since addDescription sorts them again.
        for (int k = kQuantityDescriptionLists - 1; k >= 0; --k) {
            resbuf* n = odutNewRb(1070);
            n->resval.rint = static_cast<int16_t>(k);
            lists.append(n);
            for (auto it = descriptions[k].rbegin(); it != descriptions[k].rend(); ++it) lists.append(newText(*it));
        }
        int status;
        if (!isNull(descriptionInsert)) {
            status = rewriteXdata(descriptionInsert, lists.release());
        } else {
            resbuf* all = lists.release();
            resbuf* values = all->rbnext;
            all->rbnext = nullptr;
            odutRelRb(all);
            status = makeXdataCarrierInsert(values, descriptionInsert);
        }
        if (status != RTNORM) {
            ++failures;
            gcutPrintf("\nElenchi descrizioni del computo non scritti nel disegno");
        } else {
            descriptionsChanged = false;
        }
    }
    return failures;
}

void CDDCOMP::appendExpressionToCurrentItem(std::string_view text)
{
    if (text.empty() || !currentItem) return;
    // currentItem is compared by address before it is dereferenced, so a pointer to something
    // outside the list does nothing.
    const bool listed = std::any_of(items.begin(), items.end(),
                                    [&](const AA_VOCECOMPUTO& i) { return &i == currentItem; });
    if (!listed) return;
    // A new item must stay new: marked as modified, it would be rewritten through a null entity
    // instead of being created.
    if (currentItem->state != VOCE_NUOVA) currentItem->state = VOCE_MODIFICATA;
    currentItem->expressions.emplace_back(text);
}

AA_VOCECOMPUTO& CDDCOMP::addItem(std::string article, std::string a1, std::string a2, std::string a3)
{
    // With no deleted item this is the end of the list. List nodes do not move, so the reference
    // returned stays valid through later insertions and deleteItem.
    auto at = std::find_if(items.begin(), items.end(), [](const AA_VOCECOMPUTO& i) { return i.state == VOCE_CANCELLATA; });
    AA_VOCECOMPUTO item;
    item.state = VOCE_NUOVA;
    item.article = std::move(article);
    item.attribute1 = std::move(a1);
    item.attribute2 = std::move(a2);
    item.attribute3 = std::move(a3);
    return *items.insert(at, std::move(item));
}

void CDDCOMP::deleteItem(AA_VOCECOMPUTO& item)
{
    auto it = std::find_if(items.begin(), items.end(), [&](const AA_VOCECOMPUTO& i) { return &i == &item; });
    if (it == items.end()) return;
    // The entity is erased only by the next write. The splice moves the node without copying it,
    // so `item` and currentItem still refer to it.
    it->state = VOCE_CANCELLATA;
    items.splice(items.end(), items, it);
}

// ---- the building of one measuring session ----------------------------------------------------

CFACCIATE* CDDCOMP::roomGraph(double level)
{
    // One graph is kept: asking for another level destroys it, along with the pointer handed out
    // earlier. Levels within kGeomEpsilon count as the same.
    if (!graph_ || std::fabs(graphLevel_ - level) > kGeomEpsilon) {
        graph_ = std::make_unique<CFACCIATE>();
        graphLevel_ = level;
        buildRoomGraph(*graph_, level);
    }
    return graph_.get();
}

WallModelLevel* CDDCOMP::wallModel(double level, C_WALLMODELDEFMURI** model)
{
    // A build that yields no level is remembered as well: null comes back without a new attempt
    // until another level is asked for. A rebuild invalidates the level and model pointers given
    // out before.
    if (!wallsBuilt_ || !walls_ || std::fabs(walls_->floorLevel - level) > kGeomEpsilon) {
        walls_ = std::make_unique<C_WALLMODELDEFMURI>();
        walls_->readDrawingSettings();
        walls_->floorLevel = level;
        wallLevel_ = addFloorLevelWithFaces(*walls_, level, true);
        if (wallLevel_) walls_->pairFacesIntoWalls(level);
        wallsBuilt_ = true;
    }
    if (model) *model = walls_.get();
    return wallLevel_;
}
