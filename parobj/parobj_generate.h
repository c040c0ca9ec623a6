// Inserting a parametric object end to end (insertParObj) and generating it from a prepared
// context (generateParObj): placement by class, evaluation, the drawing section, the INSERT with
// its xdata and the class's post-processing (wall cuts, roof openings, counters).
#pragma once

#include <string_view>

#include "db/resbuf.h"
#include "parobj/context.h"
#include "projectdata/layer_defs.h"

// 1000 when "Sostituisci" was chosen during placement, 0 otherwise. atPoint: a point on a
// wall face for a class 11 opening (no face asked), or null; sourceObject: an object whose
// parameter values are copied, or null.
int insertParObj(ParObjContext& context, const double* atPoint, const int64_t* sourceObject, bool takeDefaults);
// The layer definitions the context names, from the support path; empty when missing.
void loadLayerDefinitions(const ParObjContext& context, AAR_LAYERC& layers);

// 1 done, 1000 "Sostituisci", -1 cancelled or failed.
int generateParObj(ParObjContext& context, const AAR_LAYERC& layerDefinitions, const double* atPoint);

// Hosts picked by the generator itself: 1000, -1 cancel, 0 Enter, else the placement's result.
int placeOnInnerWallFace(ParObjContext& context, int repetition);
int placeOnWallFaceAtPoint(ParObjContext& context, const double* point);

// One insertion as the object commands make it: a new context for the definition with the
// system variables, insertParObj with the defaults, the context freed. The result of insertParObj.
int insertParObjByName(std::string_view name, const double* atPoint = nullptr);
