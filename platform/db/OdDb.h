// Everything of the drawing database in one include.
#pragma once
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbFields.h"
#include "db/OdDbFiler.h"
#include "db/OdDbObject.h"
#include "db/OdDbObjectId.h"
#include "db/OdDbSymbolTable.h"
#include "db/resbuf.h"
