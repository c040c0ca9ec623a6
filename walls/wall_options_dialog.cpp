#include "walls/wall_drawing.h"

// Until the dialog lands the stored options are used as they are.
bool runWallOptionsDialog() { return true; }
