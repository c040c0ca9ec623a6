// Typing polygons in at the host's prompts, answered from a queue.
#include <gtest/gtest.h>

#include <vector>

#include "common/vertexinput.h"
#include "common_host_fixture.h"

namespace {

using VertexInput = CommonHostTest;

// Flattens a list into rows of x, y and edge flag, so that a whole list compares in one check; z
// is left out, and a null list gives no rows.
std::vector<std::vector<double>> points(const VertexNode* v)
{
    std::vector<std::vector<double>> out;
    for (; v; v = v->next) out.push_back({v->x, v->y, static_cast<double>(v->edge)});
    return out;
}

TEST_F(VertexInput, PointsUndoAndInvisibleEdges)
{
    // The "A" takes back 100,0 and 50,0 then becomes the second point. The "I" touches one point
    // alone: 50,50 gets edge flag 0, while 0,50 after it has 1 again.
    feed({"0,0", "100,0", "A", "50,0", "I", "50,50", "0,50", ""});
    VertexNode* head = nullptr;
    std::string kw = "x";
    // Like "x" in kw, 7 is a value the call does not leave behind, so the checks below show that
    // both outputs are written.
    unsigned char closed = 7;
    int n = inputVertexList("Annulla", "\nPrimo punto:", "[Annulla]Punto numero", kw, &head, &closed, false, false);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(points(head), (std::vector<std::vector<double>>{{0, 0, 1}, {50, 0, 1}, {50, 50, 0}, {0, 50, 1}}));
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(kw, "");
    EXPECT_NE(output().find("[Annulla]Punto numero 2:"), std::string::npos);
    // Rubber-band lines: drawn for each visible point, drawn again (erased) by the undo.
    EXPECT_EQ(gch::tempVectors().size(), 4u);
    freeVertexList(head);
}

TEST_F(VertexInput, EnterCancelAndCallerKeywords)
{
    VertexNode* head = nullptr;
    std::string kw;
    // Enter at the first prompt is a normal end with no points: 0, not the -1 of a cancel.
    feed({""});
    EXPECT_EQ(inputVertexList("Annulla", "\nPrimo punto:", "Punto", kw, &head, nullptr, true, true), 0);
    EXPECT_EQ(head, nullptr);

    // "A" with nothing to undo prints a message and the first point is asked for again. The cancel
    // then comes with two points already in the list.
    feed({"A", "0,0", "10,0", "*cancel*"});
    EXPECT_EQ(inputVertexList("Annulla", "\nPrimo punto:", "Punto", kw, &head, nullptr, true, true), -1);
    EXPECT_EQ(head, nullptr); // freed
    EXPECT_NE(output().find("Non è possibile annullare il primo punto"), std::string::npos);
    EXPECT_TRUE(gch::tempVectors().empty()); // redrawn

    feed({"0,0", "R"});
    EXPECT_EQ(inputVertexList("Annulla Rettangolo", "\nPrimo punto:", "Punto", kw, &head, nullptr, false, false), -1)
        << "R is no keyword of the following prompts";
    // At the first prompt the caller's keyword does count: the result is -2, and the single letter
    // typed comes back as the whole word.
    feed({"R"});
    EXPECT_EQ(inputVertexList("Annulla Rettangolo", "\nPrimo punto:", "Punto", kw, &head, nullptr, false, false), -2);
    EXPECT_EQ(kw, "Rettangolo");
}

TEST_F(VertexInput, ClosedRingAndCleanup)
{
    VertexNode* head = nullptr;
    std::string kw;
    unsigned char closed = 0;
    // Four points go in, so the prompt number reaches 5 although the returned count is 3. The
    // label text adds no point.
    feed({"0,0", "10,0", "10,10", "0,0", "%label%", ""});
    int n = inputVertexList(nullptr, "\nPrimo %s punto:", "Punto %d", kw, &head, &closed, true, true);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(n, 3); // the repeated first point is a short edge
    EXPECT_EQ(countListNodes(head), 3);
    EXPECT_TRUE(gch::tempVectors().empty());
    EXPECT_NE(output().find("Primo %s punto:"), std::string::npos); // prompts print as written
    EXPECT_NE(output().find("Punto %d 5:"), std::string::npos);

    // Emptied first, so that the count of 3 below is the outline's alone: one line per vertex, the
    // closing one drawn last.
    gch::clearTempVectors();
    drawPolygonOutline(head, 2);
    ASSERT_EQ(gch::tempVectors().size(), 3u);
    const auto& closing = gch::tempVectors().back(); // tail to head
    const VertexNode* tail = head;
    while (tail->next) tail = tail->next;
    EXPECT_DOUBLE_EQ(closing.from[0], tail->x);
    EXPECT_DOUBLE_EQ(closing.from[1], tail->y);
    EXPECT_DOUBLE_EQ(closing.to[0], head->x);
    EXPECT_DOUBLE_EQ(closing.to[1], head->y);
    EXPECT_EQ(closing.color, 2);
    EXPECT_EQ(closing.highlight, 1);
    freeVertexList(head);
}

} // namespace
