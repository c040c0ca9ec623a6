// The planes of the covering elements (roofs, slabs, vaults, 3-D stairs), which the functional
// lines and the 3-D walls ask of the roofs subsystem (roofs/).
#pragma once

struct FaldaPlane;

class CoveringPlanesService {
public:
    virtual ~CoveringPlanesService() = default;
    // The roof and slab elements (INSERTs with EDFX5$_$VFALDA-), vaults and 3-D stair rings:
    // flag bits 8 and 4 left out when asked; with the height test only elements with an outline
    // vertex above `height`; with `flatten` every vertex at z = height. Null when none; the
    // caller frees the list with freeFaldaPlaneList.
    virtual FaldaPlane* collectCoveringPlanesAbove(double height, bool flatten, bool leaveOutBit8, bool leaveOutBit4,
                                                   bool heightTest) = 0;
};
