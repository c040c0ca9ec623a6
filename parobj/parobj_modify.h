// Modifying a picked object with new parameters, carried to the other selected objects.
#pragma once

#include "db/resbuf.h"
#include "parobj/context.h"

void modifyParObjs(ParObjContext& context, const ads_name entity);
