// Plot of model space in the current view to SVG (parallel projection along VIEWDIR; in plan
// drawing coordinates): every entity draws itself through its worldDraw into the
// recording drawing interface; the primitives become SVG elements in drawing coordinates
// (x, -y), so that a reader can compare them with the drawing's geometry.
#pragma once

#include <ostream>
#include <string>

#include "db/OdDbDatabase.h"

namespace cadhost {

// Writes the SVG of the database's model space: layer colours (ACI, colour 7 and white drawn
// black), texts as SVG text, frozen and off layers left out, the view fitted to what is drawn
// with a margin, on a white background. Each element carries the name of its layer in
// data-layer.
// What the bounds of the work left out (references nested too deep, primitives past the limit,
// entities that could not draw themselves) is said in leftOut, one line; empty when all is drawn.
// A drawing whose model layout has a plot scale of its own is plotted at it: the page measures in
// millimetres what the paper does, lineweights (the entity's, by layer, or 0.25 mm) are
// millimetres on it and linetype lengths millimetres on it times LTSCALE and the entity's own
// scale. Without one the view is fitted to a page 1000 pixels wide (lineweights in millimetres at
// 96 pixels to the inch, linetype lengths in drawing units). Texts are placed as their justification says, paragraphs of
// MTEXT on their own lines; the Defpoints layer is not plotted; monochrome draws all in black.
bool plotModelSpaceSvg(OdDbDatabase* db, std::ostream& out, std::string& error, std::string* leftOut = nullptr,
                       bool monochrome = false);
// The same to a file, written atomically.
bool plotModelSpaceSvgFile(OdDbDatabase* db, const std::string& path, std::string& error,
                           std::string* leftOut = nullptr, bool monochrome = false);

} // namespace cadhost
