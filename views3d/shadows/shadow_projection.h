// Cast shadows: every outline of every plane group projected along the light onto the planes
// of the other groups and clipped there, then the parts that nearer outlines hide from the
// viewer cut away, the shadows of each receiving plane united and numbered 1..n.
#pragma once

#include <functional>
#include <vector>

#include "common/matrix4x4.h"
#include "ge/OdGeVector3d.h"
#include "views3d/shadows/shadow_geometry.h"
#include "views3d/shadows/shadow_types.h"

namespace sections {

// The status-bar meter of a pass: (label, position) shows a position (label once at 0, null
// afterwards); false when the user broke off.
using ShadowMeter = std::function<bool(const char* label, int position)>;

inline constexpr char kMeterShadows[] = "Calcolo ombre";
inline constexpr char kMeterHiddenShadows[] = "Rimozione ombre nascoste";

struct ShadowResult {
    std::vector<ShadowGroup> groups;
    bool cancelled = false;
};

// The shadows of the groups (view coordinates; V world to view, light towards the sun in
// world coordinates).
ShadowResult computeShadows(const std::vector<ShadowPlaneGroup>& groups, const Matrix4x4& V, const OdGeVector3d& light,
                            const ShadowMeter& meter = nullptr);

// A plane in the plan coordinates of a frame: z = depth(x, y).
struct DepthPlane {
    double a = 0, b = 0, c = 1, d = 0;
    double depthAt(double x, double y) const { return -(a * x + b * y + d) / c; }
};

// The part of the caster that falls on the receiver along the frame's z, where the caster lies
// above the receiver (larger z); empty when no part of the caster rises more than margin above
// the receiver.
shadowgeom::Multi clipShadowOnReceiver(const shadowgeom::Poly& caster, const DepthPlane& casterPlane,
                                       const shadowgeom::Poly& receiver, const DepthPlane& receiverPlane,
                                       double margin);
// The shadow without the part of the occluder that lies in front of the shadow's plane (smaller
// view z); the shadow unchanged when no point of it lies more than margin behind the occluder.
shadowgeom::Multi subtractOccluderFromShadow(const shadowgeom::Multi& shadow, const DepthPlane& shadowPlane,
                                             const shadowgeom::Poly& occluder, const DepthPlane& occluderPlane,
                                             double margin);
// Per receiving plane (view plan coordinates), the shadows without what the occluders hide.
void removeHiddenShadows(std::vector<shadowgeom::Multi>& shadows, const std::vector<DepthPlane>& receivers,
                         const std::vector<ShadowPlaneGroup>& occluders, const std::vector<int>& receiverGroup,
                         double margin, const ShadowMeter& meter, bool& cancelled);
// One outline for each set of shadows that overlap or touch.
shadowgeom::Multi uniteOverlappingShadows(std::vector<shadowgeom::Multi> pieces);
// Shadow polygons without collinear vertices; polygons of fewer than 3 vertices and empty
// groups removed.
void pruneShadowGroups(std::vector<ShadowGroup>& groups, double tolerance);

} // namespace sections
