// Drawing records that are no geometry (a bill's items, its description lists) ride on an INSERT
// of an empty anonymous block on layer "0" at the origin, in the INSERT's xdata.
#pragma once

#include "db/resbuf.h"
#include "host/gcdb.h"

// Makes the empty block and the INSERT carrying `xdata` (items from the 1001 on; the list is
// consumed in every case). RTNORM with the INSERT's name in `made` (when given); otherwise the
// host's failing status, and nothing of the carrier is left in the drawing.
int makeXdataCarrierInsert(resbuf* xdata, ads_name made = nullptr);
