// An entity's entity list with its xdata as text, "((-1 . <Entity name: 2a>) (0 . \"LINE\") ...)".
#pragma once

#include <string>

#include "db/OdDbObjectId.h"
#include "db/resbuf.h"

namespace cadhost {

// The entity list with the xdata of every application; null when the entity cannot be read.
// The caller releases it with odutRelRb. It is gcdbEntGetX with the application "*" when the
// host's entity lists are built in.
resbuf* entityListWithXData(const OdDbObjectId& id);
// The list as LISP shows it.
std::string resbufListText(const resbuf* list);
std::string entityListText(const OdDbObjectId& id);

} // namespace cadhost
