// The host side of the vertex lists: typing a polygon in point by point with a rubber band,
// and drawing a ring as temporary vectors.
#pragma once

#include <string>
#include <string_view>

#include "common/vertexlist.h"

// Draws every edge of the ring, tail to head included, as temporary highlighted vectors in
// the colour; nothing enters the drawing.
void drawPolygonOutline(const VertexNode* head, int color);

// Asks the points of a polygon: the first with `firstPrompt` and the caller's keywords, the
// next ones with "\n<label> <n>:" and the keywords "Annulla Invisibile" and a rubber band from
// the last point. "Annulla" takes the last point back, "Invisibile" asks one point whose edge
// flag is 0 (other points get 1). Enter ends: the number of points (0 with none), `closed`
// set when the last point coincides with the first in plan, short edges removed with
// `cleanup`, the screen redrawn with `redraw`. Cancel or error: -1 and the list freed.
// Another keyword of the caller: -2, the keyword in `keyword`, the list kept. The list is the
// caller's.
int inputVertexList(const char* firstKeywords, std::string_view firstPrompt, std::string_view label,
                    std::string& keyword, VertexNode** head, unsigned char* closed, bool redraw, bool cleanup);
