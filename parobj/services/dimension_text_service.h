// Refreshing the text of a dimension that a stretch changed, which the object reactors ask of
// the drafting tools; not provided until drafting/ lands (such records are then dropped).
#pragma once

#include "db/resbuf.h"

class DimensionTextService {
public:
    virtual ~DimensionTextService() = default;
    // Rewrites the dimension's text override that carries a text-height code from its new
    // measured length.
    virtual void refreshDimensionTextOverride(const ads_name dimension) = 0;
};
