// Geometric drafting commands (ADIST, BREAKA, BREAKX, SLA, OFFSETCL, RETTANGL, SNAPR, ROTUGUALE,
// ULINEE) and their two helpers.
#pragma once

#include "common/geom.h"
#include "db/resbuf.h"

// True for the curves the host's break takes: LINE, ARC, CIRCLE, POLYLINE, LWPOLYLINE, ELLIPSE,
// SPLINE, XLINE, RAY.
bool isBreakableCurve(const ads_name entity);

// Two points giving the direction of an entity picked at `pickPoint`: a LINE or TRACE by its
// ends, a polyline VERTEX by it and the next (the first after the last), an ARC by its end
// points; carried through `xform` when `nested`; the one nearer the pick first. RTERROR for
// any other entity (which stays highlighted for the caller to clear).
int getLineDirectionPoints(const ads_name entity, const double xform[4][4], bool nested, const GeomPoint& pickPoint,
                           GeomPoint& first, GeomPoint& second);
