// Where the section plane of a view lies and from where it is seen: the section symbols (the
// parametric objects TMS_SEZ, TMS_SEZ2 and TMS_SEZS) and the world-to-view matrix of the Vista
// and Prt roads, which place the plane from the drawing's extents or the clipping settings.
#pragma once

#include "common/entutil.h"
#include "common/matrix4x4.h"
#include "common/view_matrix.h"
#include "ge/OdGePoint3d.h"

namespace sections {

enum class SectionSymbolKind {
    None = 0,     // cancelled, or no valid symbol
    Vertical = 1, // TMS_SEZ: a vertical section through the insertion point
    Stepped = 2,  // TMS_SEZ2: origin and xPoint the two ends of its line, yPoint (d, 0, 0)
    Inclined = 3, // TMS_SEZS: an inclined plane, shown in the current 3-D view
};

// The four points of a symbol: origin, x point, y point (the signed depth as (d, 0, 0) for a
// stepped symbol) and observer.
struct SectionSymbol {
    SectionSymbolKind kind = SectionSymbolKind::None;
    OdGePoint3d origin, xPoint, yPoint, observer;
};

// Asks for a section symbol until one is picked ("Oggetto non è un simbolo sezione" for any
// other object); None on Escape or for a symbol that lacks its parameters.
SectionSymbol readSectionSymbol();

// The points of a symbol from the object's definition name, insertion point, rotation and user
// parameters: None for an object that is no section symbol; None with "Oggetto sezione non
// valido" for a stepped symbol without parameter 42 or an inclined one without 38 and 39.
SectionSymbol sectionSymbolOf(const ParametricObjectData& object);

// The matrix of a view as the section commands build it: the Vista mode reads the drawing's
// extents ("Il disegno è vuoto, non è utile usare questo comando" when there are none) and puts
// the plane in front of them, the Prt mode puts it PRITAGLIOZMAX in front of PRT_ORIGINE.
bool buildViewMatrixFromPoints(OdGePoint3d& origin, OdGePoint3d& xPoint, const OdGePoint3d& yPoint,
                               OdGePoint3d& observer, ViewMatrixMode mode, Matrix4x4& out);

} // namespace sections
