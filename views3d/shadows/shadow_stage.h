// The shadow stage of a view: plane groups, cast shadows and hidden-shadow removal run on the
// scanned faces, and the fills of the shadows added to the view's block.
#pragma once

#include <string>
#include <vector>

#include "views3d/shadows/shadow_types.h"

namespace sections {

class CSezione;

// After the scan's view box: replaces the face list (faces hidden behind plane outlines leave
// it), stores the shadows and the light's angle in the view; a user break cancels the view.
void runShadowStage(CSezione& engine);

enum class ShadowColouring { Layer, ByPlane };
enum class ShadowFillKind { Pattern, Gradient };

// One HATCH of the polygon into the named block: a pattern (angle in degrees), or a linear
// gradient along gradientAngle (radians) from the first gradient colour to the colour index.
void addShadowFill(const std::string& blockName, const std::vector<ShadowVertex>& polygon, const std::string& layer,
                   const std::string& pattern, double scale, double angleDegrees, int colour, ShadowColouring colouring,
                   ShadowFillKind kind, double gradientAngle, int firstGradientColour);
// Every shadow polygon of the engine filled into the block.
void addShadowFills(CSezione& engine, const std::string& blockName);

} // namespace sections
