// Rebuilding the 3-D wall faces of one floor after the storey page changed its height or its
// marcapiano value; the 3-D model (views3d/) provides it.
#pragma once

class FloorFacades3dService {
public:
    virtual ~FloorFacades3dService() = default;
    // marcapiano: which horizontal edges of the faces show (0 both, 1 lower, 2 upper, 3 none).
    // Only facades with an automatic 3-D type are rebuilt, and only while automatic
    // regeneration is on.
    virtual void regenerateFloorFacadeFaces(double floorLevel, double storeyHeight, int marcapiano) = 0;
};
