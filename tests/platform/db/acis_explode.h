// What a 3DSOLID's explode gives, for the modeler-data tests.
#pragma once

#include <string>
#include <vector>

#include "db/OdDbObject.h"

namespace acistest {

inline std::vector<std::string> typesOf(const std::vector<OdDbEntityPtr>& pieces)
{
    std::vector<std::string> out;
    for (const OdDbEntityPtr& p : pieces) out.push_back(p->isA()->dxfName());
    return out;
}

struct Explode {
    OdResult status = eOk;
    std::vector<OdDbEntityPtr> pieces;
};

inline Explode explodeOf(const OdDbEntity& e)
{
    Explode x;
    x.status = e.explode(x.pieces);
    return x;
}

} // namespace acistest
