// The collector of the cadastral DXF export, as the stairs hand it their plan outline. The
// export (a later layer) implements it for the export it is running and registers it; the
// stair finds it with findService<CadastralCollectorService>() and answers "not available"
// without it.
#pragma once

#include "common/matrix4x4.h"
#include "ge/OdGe.h"

// The layer class of stairs in the collector's lists.
inline constexpr int kCadastralStairClass = 2;

class CadastralCollectorService {
public:
    virtual ~CadastralCollectorService() = default;
    // What every point goes through before it is collected (the caller set it to the stair
    // INSERT's insertion point).
    virtual Matrix4x4 transformation() const = 0;
    // Each item goes at the head of its list; the collector counts it.
    virtual void addCircle(const OdGePoint3d& centre, double radius, int layerClass) = 0;
    virtual void addLine(const OdGePoint3d& from, const OdGePoint3d& to, int layerClass) = 0;
    virtual void addArc(const OdGePoint3d& centre, double radius, double startAngle, double endAngle,
                        int layerClass) = 0;
};
