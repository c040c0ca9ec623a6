// SERIE ... END_SERIE repeats its body N times, each copy shifted by a step vector and turned
// by a step angle about a centre, with series variables recomputed per copy; SERIE blocks
// nest. RUOTA ... END_RUOTA draws its body once, shifted and turned.
#pragma once

#include "parobj/dis_interp.h"

// q1 = P + Rz(A)(q + B - P), then out = C + Rz(i b)(q1 + i D - C).
void transformSeriesPoint(const double* base, const double* pivot, double angle, int index, const double* step,
                          double stepAngle, const double* centre, const double* q, double* out);

// Capacities of a PFACE inside the blocks.
inline constexpr int kSeriePfaceVertices = 80, kSeriePfaceFaces = 80;
inline constexpr int kRuotaPfaceVertices = 99, kRuotaPfaceFaces = 100;

// After the keyword line: 5100 or a negative code.
int readDisSerieBlock(const double* base, const double* pivot, double angle, bool filter, DisRun& run);
// 5100 or -1.
int readDisRuotaBlock(DisRun& run);

// The SERIE_VARN lines at the cursor (none: an empty list): 1, or -1 with the list freed.
int readSeriesVariables(ParObjVariableList& out, ParObjContext& context);
// 1, or 0 after the message.
int evaluateSeriesVariables(ParObjVariableList& series, int index, ParObjContext& context);
// The last values stay in the context's variables; the calculated variables are recomputed.
void endSeriesVariables(ParObjVariableList& series, ParObjContext& context);
