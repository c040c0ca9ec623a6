#include "rooms/room_extract.h"

#include "common/entutil.h"

double scaleLabelValue(int variable, double value, double s)
{
    switch (variable) {
    case 60: case 61: case 62: case 64: case 65: case 69: return value * s * s;
    case 63: case 67: case 70: return value * s;
    case 68: return value * s * s * s;
    default: return value;
    }
}

void highlightEntityByName(const ads_name entity) { highlightEntity(entity, 0); }
