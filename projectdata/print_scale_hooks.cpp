/*
 * Keeps the three pointers through which other modules lend wall, dimension and room work to the
 * print-scale update; each is null until set, not owned here, and replaced by a later set.
 */
#include "projectdata/print_scale_hooks.h"

namespace {
WallStrataService* g_strata = nullptr;
InternalDimensionInsertFn g_dimInsert = nullptr;
RoomsService* g_rooms = nullptr;
} // namespace

void setWallStrataService(WallStrataService* service) { g_strata = service; }
WallStrataService* wallStrataService() { return g_strata; }
void setInternalDimensionInserter(InternalDimensionInsertFn insert) { g_dimInsert = insert; }
InternalDimensionInsertFn internalDimensionInserter() { return g_dimInsert; }
void setRoomsService(RoomsService* service) { g_rooms = service; }
RoomsService* roomsService() { return g_rooms; }
