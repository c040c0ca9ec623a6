/*
 * Supplies an empty odDbRegisterMoreClasses2, so calling it registers nothing.
 */
#include "db/OdDbEntities2.h"
void odDbRegisterMoreClasses2() {}
