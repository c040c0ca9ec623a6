// Survey corrections of wall face lines (ROLINEA, RPLINEA, NLUNG, RTLINEA, RTPUNTI).
#pragma once

#include "common/geom.h"
#include "db/resbuf.h"

// Every LINE on the wall layers of `level` but `line` and `otherLine` (either may be null) whose
// start, else whose end, lies within 2^-23 of `oldPoint` gets `newPoint` there instead.
void moveJoinedWallLineEnds(double level, const GeomPoint& oldPoint, const GeomPoint& newPoint, const ads_name line,
                            const ads_name otherLine);
