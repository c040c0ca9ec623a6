// Dimension objects: the interior dimensions drawn as parametric objects (an INSERT of the block
// that a definition "key_qd1".."key_qd4" generates, with its attributes and the record
// EDFX6$_$QUOTEINT- that holds every input, so that the object can be made again), and the
// refresh of the text of a host DIMENSION whose text carries a height code after a stretch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/resbuf.h"
#include "ge/OdGePoint3d.h"
#include "parobj/services/dimension_text_service.h"
#include "projectdata/services/internal_dimension_service.h"

inline constexpr const char* kAppQuoteInt = "EDFX6$_$QUOTEINT-";
inline constexpr const char* kMsgDimensionObjectFailed = "\nErrore nella generazione dell'oggetto quota: %s";

// Placement style stored in the record: a wall piece between openings, the whole wall (the
// interior-dimension opening option), a segment of a broken line.
inline constexpr int16_t kDimensionStylePiece = 0;
inline constexpr int16_t kDimensionStyleWholeWall = 1;
inline constexpr int16_t kDimensionStyleSegment = -1;

// "key_qd<symbol + 1>": the definition of the symbol chosen in the interior-dimension options.
std::string dimensionDefinitionName(int symbol);

// One dimension object made at `point`, turned by `angle` (radians), measuring `length`; the
// object is generated while the current floor level holds `level`, which is given back after.
// False, with a message, when the definition made no block or the drawing refused the INSERT.
bool insertDimensionObject(const OdGePoint3d& point, double angle, double length, int decimals,
                           const std::string& definitionName, double level, int16_t style);

// What the record of a dimension object holds; `style` is empty when the record ends before it.
struct DimensionObjectRecord {
    OdGePoint3d point;
    double angle = 0.0, length = 0.0, level = 0.0;
    int decimals = 0;
    std::string definitionName;
    std::optional<int16_t> style;
};
// False when the entity carries no readable record.
bool readDimensionObjectRecord(const ads_name entity, DimensionObjectRecord& record);

// The text of a rotated DIMENSION whose override holds "\H" rewritten from its measured length
// (the projection of its two definition points on its direction), the height after "\H" kept.
// Any other DIMENSION is left as it is.
void refreshDimensionTextOverride(const ads_name dimension);

// What the lower layers ask of the dimension objects.
class DimensionTextServiceImpl final : public DimensionTextService {
public:
    void refreshDimensionTextOverride(const ads_name dimension) override;
};
class InternalDimensionServiceImpl final : public InternalDimensionService {
public:
    bool insertDimensionObject(const OdGePoint3d& point, double angle, double length, int16_t decimals,
                               const std::string& name, double level, int16_t style) override;
};
