// Kept for the sources that still name it: every entity kind is in db/OdDbEntities.h.
#pragma once
#include "db/OdDbEntities.h"
