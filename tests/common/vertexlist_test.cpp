/*
 * Checks the rules that users of the linked lists of vertices, polygons and strings depend on:
 * which node becomes the head, how ties and duplicates are treated, and what null or empty input
 * gives. Operations that can change the head either return the new one or take the head's address,
 * so the tests carry the result on from call to call. The last two tests turn to the nodes'
 * memory: one builds polygons after freeing nodes full of junk and checks each field, the other
 * compares addresses of live nodes across rounds of freeing and making, also between threads.
 */
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "common/vertexlist.h"
#include "geom_test_util.h"

namespace {

class VertexLists : public GeomTest {};

TEST_F(VertexLists, CyclicNavigation)
{
    VertexNode* l = makeList({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    VertexNode* tail = l->next->next;
    EXPECT_EQ(nextVertexCyclic(l, tail), l);
    EXPECT_EQ(prevVertexCyclic(l, l), tail);
    EXPECT_EQ(prevVertexCyclic(l, tail), l->next);
    // A null node stands for the place after the end, so its predecessor is the tail.
    EXPECT_EQ(prevVertexCyclic(l, nullptr), tail);
    VertexNode* one = nullptr;
    // Appending to an empty list sets the head through its address and returns the new node, hence
    // the two are equal.
    EXPECT_EQ(appendVertex(&one, 5.0, 5.0, 5.0, 1, nullptr, 7), one);
    EXPECT_EQ(one->index, 7);
    EXPECT_EQ(one->mark, 0);
    EXPECT_EQ(one->bulge, 0.0);
    EXPECT_EQ(nextVertexCyclic(one, one), one);
    EXPECT_EQ(prevVertexCyclic(one, one), one);
    EXPECT_EQ(countListNodes(l), 3);
    // The node type is spelled out because a bare nullptr gives the template nothing to deduce it
    // from.
    EXPECT_EQ(countListNodes<VertexNode>(nullptr), 0);
    freeVertexList(l);
    freeVertexList(one);
}

TEST_F(VertexLists, SortByDistanceKeepsTheDocumentedTieOrder)
{
    VertexNode* l = makeList({{3, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    GeomPoint o{0, 0, 0};
    l = sortVerticesByDistance(o, l);
    auto p = points(l);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].x, 1);
    EXPECT_EQ(p[1].x, 2);
    EXPECT_EQ(p[2].x, 3);
    freeVertexList(l);
    // Equal distances come out in the reverse of their input order.
    VertexNode* t = makeList({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {5, 0, 0}});
    t = sortVerticesByDistance(o, t);
    p = points(t);
    // The points at distance 1 went in as (1,0), (0,1), (-1,0) and come out backwards; the one at
    // distance 5 still follows them, as only ties are reversed.
    EXPECT_EQ(p[0].x, -1);
    EXPECT_EQ(p[1].y, 1);
    EXPECT_EQ(p[2].x, 1);
    EXPECT_EQ(p[3].x, 5);
    freeVertexList(t);
}

TEST_F(VertexLists, UnlinkPrependCopyReverse)
{
    VertexNode* l = makeList({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    VertexNode* second = l->next;
    EXPECT_EQ(unlinkVertexNode(&l, second), l->next);
    EXPECT_EQ(countListNodes(l), 2);
    // A node that is not in the list gives null and leaves the list as it was.
    VertexNode stranger{};
    EXPECT_EQ(unlinkVertexNode(&l, &stranger), nullptr);
    EXPECT_EQ(countListNodes(l), 2);
    // Taking out the head moves l on to the next node, and that same node is returned, so h and l
    // both stand at x = 2.
    VertexNode* h = unlinkVertexNode(&l, l);
    EXPECT_EQ(h, l);
    EXPECT_EQ(l->x, 2);
    // The first point lies 0.0005 from the vertex at x = 2 and counts as already present, so the
    // test for absence is by tolerance and not by exact equality. The second is 5 away and becomes
    // the new head.
    GeomPoint near{2.0005, 0, 0}, far{7, 0, 0};
    l = prependVertexIfAbsent(l, near, 1);
    EXPECT_EQ(countListNodes(l), 1);
    l = prependVertexIfAbsent(l, far, 1);
    EXPECT_EQ(l->x, 7);
    l->edge = 101;
    l->index = 4;
    VertexNode* c = copyVertexList(l);
    EXPECT_EQ(c->edge, 101);
    EXPECT_EQ(c->index, 4);
    EXPECT_NE(c, l);
    // The copy runs 7, 2 and turns into 2, 7. It has nodes of its own, so l keeps its order and
    // both lists are freed below.
    c = reverseVertexList(c);
    EXPECT_EQ(c->x, 2);
    EXPECT_EQ(reverseVertexList(nullptr), nullptr);
    freeVertexList(l);
    freeVertexList(c);
}

TEST_F(VertexLists, PolygonListRemoval)
{
    PolygonNode* a = newPolygonNode(makeList({{0, 0, 0}}));
    PolygonNode* b = newPolygonNode(makeList({{1, 0, 0}}));
    PolygonNode* c = newPolygonNode(makeList({{2, 0, 0}}));
    a->next = b;
    b->next = c;
    // Fetched before the removal, since b can't be read once its node is freed; the same holds for
    // a's list further down.
    VertexNode* bHead = b->head;
    PolygonNode* h = removeVertexNode(a, b); // frees the node, not its vertex list
    EXPECT_EQ(h, a);
    EXPECT_EQ(a->next, c);
    freeVertexList(bHead);
    VertexNode* aHead = a->head;
    // Removing the head returns the node after it, so h has to be assigned anew.
    h = removeVertexNode(h, a);
    freeVertexList(aHead);
    EXPECT_EQ(h, c);
    EXPECT_EQ(freePolygonList(h), nullptr);
}

TEST_F(VertexLists, StringListsSortedAndCaseBlind)
{
    StringListNode* l = nullptr;
    l = insertStringNodeSorted("b", l, 1);
    l = insertStringNodeSorted("A", l, 2);
    l = insertStringNodeSorted("a", l, 3); // already there without regard to case
    // Empty text is not inserted: of the four calls only "b" and "A" leave an entry.
    l = insertStringNodeSorted("", l, 4);
    ASSERT_EQ(countListNodes(l), 2);
    EXPECT_EQ(l->text, "A");
    EXPECT_EQ(l->next->text, "b");
    EXPECT_EQ(getStringNodeValue("B", l), 1);
    // -1 means not found, so a stored value of -1 could not be told from a missing string.
    EXPECT_EQ(getStringNodeValue("c", l), -1);
    l = appendStringNode("Perché", l, 9);
    l = appendStringNode("perché", l, 10); // duplicates are appended
    EXPECT_EQ(countListNodes(l), 4);
    // Of the two entries that match, the first in the list answers: 9 and not 10.
    EXPECT_EQ(getStringNodeValue("PERCHÉ", l), 9); // accented letters fold too
    // Folding covers case only; a letter without its accent is a different letter.
    EXPECT_EQ(findStringNode("perche", l), nullptr);
    EXPECT_TRUE(equalsNoCase("ŁÓDŹ", "łódź"));
    EXPECT_FALSE(equalsNoCase("abc", "abcd"));
    EXPECT_EQ(freeStringList(l), nullptr);
    EXPECT_EQ(replaceWideString("old", "new"), "new");
}

} // namespace

namespace {

// Nodes made and given back in many orders and on several threads: every live node keeps its
// own memory and its contents.
// Built over slots freed dirty, so that every field must be written.
TEST_F(VertexLists, PolygonOfPointsSetsEveryField)
{
    int dummy = 0;
    for (int k = 0; k < 8; ++k) {
        // Each field gets a value other than the zero or null expected later, so one left
        // unwritten in a reused slot would show.
        PolygonNode* junk = newPolygonNode(newVertexNode(7, 7, 7, 9, &dummy, 5, 3));
        junk->head->bulge = 2.5;
        junk->value = junk->value2 = 4;
        junk->extra = &dummy;
        freePolygonList(junk);
    }
    // The -0.0 is there for the memcmp below: == would take it for 0.0, the bytes differ.
    const GeomPoint p0{1, 2, 3}, p1{-4, 5.5, 0}, p2{0, -0.0, 1e300};
    for (int count : {0, 1, 4}) {
        const double* pts[4] = {p0.data(), p1.data(), p2.data(), p0.data()};
        const int edges[4] = {0, 1, 1, 0};
        PolygonNode* f = newPolygonOfPoints(count, pts, edges);
        EXPECT_EQ(f->next, nullptr);
        EXPECT_EQ(f->value, 0);
        EXPECT_EQ(f->value2, 0);
        EXPECT_EQ(f->extra, nullptr);
        int k = 0;
        for (const VertexNode* v = f->head; v; v = v->next, ++k) {
            // Stops a list that is too long before pts[k] is read past its end; the check after
            // the loop catches one that is too short, and for count 0 a head that isn't null.
            ASSERT_LT(k, count);
            EXPECT_EQ(std::memcmp(v->pt.data(), pts[k], sizeof v->pt), 0);
            EXPECT_EQ(v->bulge, 0.0);
            EXPECT_EQ(v->edge, edges[k]);
            EXPECT_EQ(v->data, nullptr);
            EXPECT_EQ(v->index, 0);
            EXPECT_EQ(v->mark, 0);
        }
        EXPECT_EQ(k, count);
        freePolygonList(f);
    }
}

TEST(NodeAllocation, LiveNodesNeverShareMemory)
{
    struct Live {
        std::vector<VertexNode*> v;
        std::vector<PolygonNode*> p;
    };
    // Each node's contents follow from base and its position, so a node overwritten by another no
    // longer matches. Vertex and polygon nodes are made in turn and share an index.
    auto make = [](Live& l, int count, int base) {
        for (int i = 0; i < count; ++i) {
            l.v.push_back(newVertexNode(base + i, -(base + i), 0.5, i, nullptr, base + i, 7));
            l.p.push_back(newPolygonNode(nullptr));
            l.p.back()->value = base + i;
        }
    };
    // Expects element i to hold base + i, so it suits only a set filled by one make and not
    // thinned by drop since. The set of addresses reaches twice the vertex count only if no two
    // nodes, of either kind, coincide.
    auto intact = [](const Live& l, int base) {
        std::set<const void*> at;
        for (size_t i = 0; i < l.v.size(); ++i) {
            const VertexNode* n = l.v[i];
            if (n->x != base + static_cast<double>(i) || n->y != -(base + static_cast<double>(i)) ||
                n->index != base + static_cast<int>(i) || n->mark != 7 || l.p[i]->value != base + static_cast<int>(i))
                return false;
            at.insert(n);
            at.insert(l.p[i]);
        }
        return at.size() == 2 * l.v.size();
    };
    auto drop = [](Live& l, int step, int from) {
        Live kept;
        // For i below from the remainder is zero or negative, and the test for zero still holds:
        // with step 3 and from 2, i = 0 gives -2 and is kept, i = 2 gives 0 and is freed. Step 1
        // frees everything.
        for (size_t i = 0; i < l.v.size(); ++i)
            if ((static_cast<int>(i) - from) % step == 0) {
                delete l.v[i];
                delete l.p[i];
            } else {
                kept.v.push_back(l.v[i]);
                kept.p.push_back(l.p[i]);
            }
        // Only the survivors stay listed, so no freed node is read or deleted again.
        l = kept;
    };
    const int kCount = 5000;
    struct Case {
        int step, from; // nodes i with (i - from) % step == 0 given back, then new ones made
    };
    const Case cases[] = {{1, 0}, {2, 0}, {2, 1}, {3, 2}, {7, 0}, {1000, 999}};
    Live a, b;
    make(a, kCount, 0);
    for (const Case& c : cases) {
        // Packs the case into one number: step 3 from 2 shows as 302.
        SCOPED_TRACE(c.step * 100 + c.from);
        drop(a, c.step, c.from);
        make(b, kCount, 100000);
        EXPECT_TRUE(intact(b, 100000));
        std::set<const void*> both(a.v.begin(), a.v.end());
        for (VertexNode* n : b.v) EXPECT_TRUE(both.insert(n).second);
        // b must be empty before the next round, because make appends and intact counts from
        // element 0.
        drop(b, 1, 0);
    }
    // Made on one thread, given back on another; nodes outlive the thread that made them.
    Live t;
    std::thread maker([&] { make(t, kCount, 500000); });
    maker.join();
    EXPECT_TRUE(intact(t, 500000));
    // Works on a list of its own while this thread frees half of t, so the two meet only in the
    // allocation of nodes.
    std::thread churn([] {
        Live l;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < kCount; ++i) l.v.push_back(newVertexNode(i, i, i, 0, nullptr, i, 0));
            for (VertexNode* n : l.v) delete n;
            l.v.clear();
        }
    });
    drop(t, 2, 0);
    churn.join();
    make(b, kCount, 900000);
    EXPECT_TRUE(intact(b, 900000));
    // Gathers the nodes still held; an insert that fails below means a new node was given the
    // address of a live one.
    std::set<const void*> all(a.v.begin(), a.v.end());
    all.insert(t.v.begin(), t.v.end());
    for (VertexNode* n : b.v) EXPECT_TRUE(all.insert(n).second);
    for (Live* l : {&a, &b, &t}) drop(*l, 1, 0);
}

} // namespace
