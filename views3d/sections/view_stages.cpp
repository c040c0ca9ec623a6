#include "views3d/sections/view_stages.h"

namespace sections {

// The scan, the hidden-line passes and the view's lines are not part of the module yet.
std::unique_ptr<ViewStages> makeViewStages() { return nullptr; }

} // namespace sections
