// Plane groups of the shadow stage: the scanned faces gathered by layer and plane, each
// group's faces merged into outlines (faces sharing an invisible edge merge, a drawn edge keeps
// them apart), and the faces that lie wholly behind such an outline taken out of the view.
#pragma once

#include <string>
#include <vector>

#include "views3d/sections/view_data.h"
#include "views3d/shadows/shadow_types.h"

namespace sections {

// Fills the groups from the faces (the engine's list, head at the back) and removes from the
// list the faces hidden behind a group outline. Faces on a layer matching one of the excluded
// wildcards take no part. Groups come nearest first.
std::vector<ShadowPlaneGroup> buildShadowPlaneGroups(std::vector<ScanFace>& faces,
                                                     const std::vector<std::string>& excludedLayers);

// One closed outline of the rings of a group outline, holes joined by bridges (bridge edges
// marked).
std::vector<ShadowVertex> bridgeOutline(const ShadowRing& outer, const std::vector<ShadowRing>& holes);
// Marks every edge run there and back again (q -> r and later r -> q): the bridges of holes.
void markBridgeEdges(std::vector<ShadowVertex>& polygon, double tolerance);

} // namespace sections
