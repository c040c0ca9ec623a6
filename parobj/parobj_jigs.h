// Dragging a parametric object's outline (its DRAG edges) into place. Each loop writes the
// insertion point and the rotation back into the context.
#pragma once

#include "parobj/context.h"

// Free placement by point and rotation: 1 placed, -1 cancelled, 1000 "Sostituisci".
int runInsertionJig(ParObjContext& context, double unitFactor);
// An opening slid along a straight wall: 1 placed, -1 cancelled.
int runWallDistanceJig(ParObjContext& context, double elevation, double unitFactor);
// An opening turned about the centre of a curved wall: 1 rotation set, -1 cancelled.
int runArcAngleJig(ParObjContext& context, double elevation, double unitFactor);
// Schedules and labels: 1 placed, 0 empty answer, -1 cancelled; 1 at once without a prompt.
int runLabelJig(ParObjContext& context, bool rotationAllowed);

// The preview entity classes, registered at module load and removed at unload.
void registerParObjPreviewClasses();
void unregisterParObjPreviewClasses();
