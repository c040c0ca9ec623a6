/*
 * Collects polygon points from the host prompt into a vertex list and draws rings as temporary
 * vectors. Each pass of the input loop sets the allowed keywords, asks for a point with the list's
 * tail as rubber-band base, then branches on the host's status. Accepted points go to the tail and
 * Annulla removes from there, so the list itself is the undo history. Cancel and error leave
 * through one helper that frees the list and clears the temporary vectors.
 */
#include "common/vertexinput.h"

#include "common/geom.h"
#include "common/polygon.h"
#include "host/gced.h"

namespace {

// XOR ink: a vector drawn a second time vanishes, so one segment can be taken off the screen
// without a full redraw.
constexpr int kXorColor = -1;

VertexNode* tailOf(VertexNode* head)
{
    while (head && head->next) head = head->next;
    return head;
}

// Null for an empty list and for a single vertex, which has no segment leading to it.
VertexNode* beforeTail(VertexNode* head)
{
    VertexNode* prev = nullptr;
    for (VertexNode* v = head; v && v->next; v = v->next) prev = v;
    return prev;
}

int abandon(VertexNode** head)
{
    *head = freeVertexList(*head);
    gcedRedraw(nullptr, 0);
    return -1;
}

} // namespace

void drawPolygonOutline(const VertexNode* head, int color)
{
    for (const VertexNode* v = head; v; v = v->next) {
        const VertexNode* to = v->next ? v->next : head;
        gcedGrDraw(v->pt.data(), to->pt.data(), color, 1);
    }
}

int inputVertexList(const char* firstKeywords, std::string_view firstPrompt, std::string_view label,
                    std::string& keyword, VertexNode** head, unsigned char* closed, bool redraw, bool cleanup)
{
    if (!head) return -1;
    *head = nullptr;
    if (closed) *closed = 0;
    keyword.clear();
    const std::string first(firstPrompt);
    // Number of the point being asked for, one more than the list holds: after three points it is
    // 4, and Annulla brings it back to 3.
    int n = 1;
    for (;;) {
        VertexNode* last = tailOf(*head);
        std::string prompt;
        if (n == 1) {
            // The host applies these settings to the next input call alone, so they are set again
            // on every pass.
            gcedInitGet(0, firstKeywords);
            prompt = first;
        } else {
            gcedInitGet(0, "Annulla Invisibile");
            // The label is text, never a format.
            prompt = "\n" + std::string(label) + " " + std::to_string(n) + ":";
        }
        double p[3] = {0, 0, 0};
        int st = gcedGetPoint(n > 1 && last ? last->pt.data() : nullptr, prompt.c_str(), p);
        if (st == RTNORM) {
            if (last) gcedGrDraw(last->pt.data(), p, kXorColor, 0);
            appendVertex(head, p, kEdgeTypedPoint, nullptr, 0);
            ++n;
            continue;
        }
        if (st == RTNONE) {
            if (!*head) return 0;
            if (redraw) gcedRedraw(nullptr, 0);
            // Tested on the points as typed, before cleanup can alter the list; the returned count
            // is taken afterwards.
            if (closed) *closed = arePointsCoincident((*head)->pt, tailOf(*head)->pt, 0) ? 1 : 0;
            if (cleanup) *head = removeShortEdges(*head, gTolerance);
            return countListNodes(*head);
        }
        if (st == RTCAN || st == RTERROR) return abandon(head);
        if (st != RTKWORD) continue;
        std::string kw;
        gcedGetInput(kw);
        if (equalsNoCase(kw, "Annulla")) {
            if (n == 1 || !last) {
                gcedAlert("Non è possibile annullare il primo punto");
                continue;
            }
            if (VertexNode* prev = beforeTail(*head)) gcedGrDraw(prev->pt.data(), last->pt.data(), kXorColor, 0);
            // Frees the node, so its coordinates must be used for drawing before this.
            unlinkVertexNode(head, last);
            --n;
            continue;
        }
        if (equalsNoCase(kw, "Invisibile") && n > 1) {
            // Enter is refused here, so it cannot end the polygon.
            gcedInitGet(RSG_NONULL, nullptr);
            int s2 = gcedGetPoint(last ? last->pt.data() : nullptr, "", p);
            if (s2 == RTCAN || s2 == RTERROR) return abandon(head);
            if (s2 == RTNORM) {
                appendVertex(head, p, kEdgeTypedHidden, nullptr, 0);
                ++n;
            }
            continue;
        }
        // Later prompts offer just the two keywords handled above, so this is reached from the
        // first prompt, with the list still empty.
        keyword = kw;
        return -2;
    }
}
