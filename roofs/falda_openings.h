// Openings that objects and stairs cut into roof elements. The object carries its ring in
// EDFX5$_$POLIGFALDA-: an optional leading 1070 edge flag (above 0: the ring is spliced into the
// element's outline, else it is a hole), then per vertex 1070 edge code and 1011 point, written
// in the reverse of the ring's order.
#pragma once

#include "common/vertexlist.h"
#include "db/resbuf.h"

// The ring in the writer's order (the reverse of the stored one); the flag in `edge` (false
// first). Null without a 1070 item. `app` is the 1001 item of the application or the next one.
VertexNode* readPoligFaldaRing(const resbuf* app, bool* edge);
// The xdata of an object's ring (from -3 on): `ring` written in reverse, with the edge flag.
resbuf* buildPoligFaldaXdata(const VertexNode* ring, int edgeFlag);

// Every point of the object's ring moved onto the plane a x + b y + c z + d = 0.
void projectOpeningOntoPlane(const ads_name object, double a, double b, double c, double d);
// Cuts the object's ring into the element (a hole, or spliced into the outline).
void applyOpeningToFalda(const ads_name object, const ads_name element);
// Takes the ring out of the element that holds it: 1 and its name when one was changed.
int removeOpeningFromFalda(const VertexNode* ring, ads_name element, bool edgeFlag);
// The element found for a ring comes from an index of the elements' vertices per drawing.
// Erases the object and takes its ring out of its element: 1 when it had a ring.
int eraseFaldaOpeningObject(const ads_name object, ads_name element);
// Asks for an object with a ring: the ring (short edges removed) and its name; null on cancel.
VertexNode* pickOpeningObject(ads_name object);
