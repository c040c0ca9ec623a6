// Entity kinds beyond the core set.
#include "db/OdDbEntities.h"

void odDbRegisterMoreClasses() {}
