// Finding and changing items of the host's value lists (entity lists with xdata). The setters
// change the list only; the caller writes it back with gcdbEntMod.
#pragma once

#include <string_view>

#include "db/resbuf.h"

// The first item from `list` on whose code is `code`; null when none (also for a null list).
resbuf* findResbufByCode(resbuf* list, int code);
// The first 1001 item naming the application without regard to case; null when none.
resbuf* findXdataApp(resbuf* list, std::string_view appName);

// Set the value of the first item of that code; when there is none a new item is inserted
// just before the first item with a negative code (the -3 before xdata) or at the end.
// The item set or inserted is returned (null for a null list).
resbuf* setResbufInt(resbuf* list, int code, int value);
resbuf* setResbufPoint(resbuf* list, int code, const double* point);
resbuf* setResbufReal(resbuf* list, int code, double value);
// A new text item of that code: with a null list the item alone. Otherwise, from the second
// item on up to the first negative code, the item of that code is replaced (and released) or
// the new one inserted before the negative code or at the end. Returns the list.
resbuf* replaceResbufItem(resbuf* list, int code, std::string_view text);

// A copy of an entity's list for making a new entity like it: every group (xdata included)
// but the original's identity and ownership (-1, -2, 5, 330, 102).
OdRbList copyListWithoutIdentity(const resbuf* list);
