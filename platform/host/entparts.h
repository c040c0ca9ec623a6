// Entity helpers that several host commands and the entity lists share.
#pragma once

class OdDbAttribute;
class OdDbBlockReference;

namespace gch::detail {

// Appends an attribute to a reference in the drawing and closes it. Appending gives it the
// reference's properties; the attribute keeps its own. False when the reference refused it.
bool appendAttributeKeepingProperties(OdDbBlockReference* ref, OdDbAttribute* att);

} // namespace gch::detail
