// Entity helpers that several host commands and the entity lists share.
#pragma once

class OdDbAttribute;
class OdDbBlockReference;
class OdDbDimension;

namespace gch::detail {

// Appends an attribute to a reference in the drawing and closes it. Appending gives it the
// reference's properties; the attribute keeps its own. False when the reference refused it.
bool appendAttributeKeepingProperties(OdDbBlockReference* ref, OdDbAttribute* att);

// A rotated or aligned dimension open for write drawn again from its points and its text (its
// picture block refilled, its measurement and dimension line set); false for other kinds.
bool redrawLinearDimension(OdDbDimension* dim);

} // namespace gch::detail
