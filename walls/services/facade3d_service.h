// What the wall edits and the object reactors ask of the 3-D model (views3d/) at their end:
// the 3DFACEs of the facades they touched erased or built again.
#pragma once

#include <cstdint>
#include <vector>

#include "db/resbuf.h"

struct Facciata;

class Facade3dService {
public:
    virtual ~Facade3dService() = default;
    // Erases the 3DFACEs standing on the facade.
    virtual void eraseFacadeFaces(const Facciata& facade, double floorLevel) = 0;
    // Rebuilds the 3DFACEs of the face's facade where automatic 3-D is on; a face no longer in
    // the drawing (the edit erased it) is skipped.
    virtual void regenerateFacadeFacesAfterEdit(const ads_name face, double floorLevel) = 0;
    // The same for the faces one edit touched, in their order: a model may settle several from
    // one place read (the two faces of a wall).
    virtual void regenerateFacadeFacesAfterEdits(const std::vector<const int64_t*>& faces, double floorLevel)
    {
        for (const int64_t* face : faces) regenerateFacadeFacesAfterEdit(face, floorLevel);
    }
};
