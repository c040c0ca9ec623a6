/*
 * Gives two preview entities their class definition, defaulted destructor and a world draw that
 * emits no geometry itself and returns true, through one macro applied to each name.
 */
#include "frame/preview_entities.h"

#define EDFX_PREVIEW_ENTITY_DEFS(Name)                                                                                 \
    EDFX_DEFINE_MODULE_CLASS(Name, OdDbEntity)                                                                         \
    Name::~Name() = default;                                                                                           \
    bool Name::subWorldDraw(OdGiWorldDraw*) const { return true; }

EDFX_PREVIEW_ENTITY_DEFS(EDFX_SQUOTAENT)
EDFX_PREVIEW_ENTITY_DEFS(EDFX_SPFISSIENT)
