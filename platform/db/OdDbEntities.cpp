// The entity classes that odDbRegisterClasses (OdDbTables.cpp) does not list itself.
#include "db/OdDbEntities.h"

// Does its work through the desc() calls in the array initializer. The array itself is never read,
// and the cast to void only keeps it from being reported as unused. It then goes on to
// odDbRegisterMoreClasses2 and odDbRegisterCurveClasses, so one call here covers all three groups.
// A new entity class that is in none of the lists needs its desc() added to one of them.
void odDbRegisterMoreClasses()
{
    OdRxClass* all[] = {OdDbFace::desc(),        OdDbSolid::desc(),          OdDbRay::desc(),
                        OdDbXline::desc(),       OdDbMText::desc(),          OdDbModelerEntity::desc(),
                        OdDb3dSolid::desc(),     OdDbRegion::desc(),         OdDbBody::desc(),
                        OdDbSurface::desc(),     OdDbRasterImageDef::desc(), OdDbRasterImageDefReactor::desc(),
                        OdDbRasterImage::desc(), OdDbViewport::desc(),       OdDbLeader::desc()};
    (void)all;
    odDbRegisterMoreClasses2();
    odDbRegisterCurveClasses();
}

// Called from odDbRegisterMoreClasses and built the same way: evaluating the initializer is the
// whole effect, so removing the seemingly idle array would drop these desc() calls.
void odDbRegisterMoreClasses2()
{
    OdRxClass* all[] = {OdDb2dVertex::desc(),
                        OdDb3dPolylineVertex::desc(),
                        OdDbPolyFaceMeshVertex::desc(),
                        OdDbFaceRecord::desc(),
                        OdDb2dPolyline::desc(),
                        OdDb3dPolyline::desc(),
                        OdDbPolyFaceMesh::desc(),
                        OdDbDimension::desc(),
                        OdDbRotatedDimension::desc(),
                        OdDbAlignedDimension::desc(),
                        OdDb2LineAngularDimension::desc(),
                        OdDbDiametricDimension::desc(),
                        OdDbRadialDimension::desc(),
                        OdDb3PointAngularDimension::desc(),
                        OdDbOrdinateDimension::desc(),
                        OdDbHatch::desc(),
                        OdDbLayout::desc()};
    (void)all;
}
