// Inserting an internal dimension symbol again from the values of its old record, which the
// print-scale update asks of the drafting tools.
#pragma once

#include <cstdint>
#include <string>

#include "ge/OdGePoint3d.h"

class InternalDimensionService {
public:
    virtual ~InternalDimensionService() = default;
    // The stored values in their order; last is -1 when the record has none. False (the user
    // told) when no object could be made.
    virtual bool insertDimensionObject(const OdGePoint3d& point, double a, double b, int16_t c, const std::string& name,
                                       double d, int16_t last) = 0;
};
