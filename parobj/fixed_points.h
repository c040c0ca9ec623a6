// The fixed point an object is placed by, shown in its block or changed with a marker, and the
// place of an opening's dimension text and line chosen with a marker.
#pragma once

#include <cstdint>

#include "common/module_class.h"
#include "db/OdDbObject.h"
#include "ge/OdGePoint3d.h"

inline constexpr const char* kFixedPointMarkLayer = "EDFX_PFISSI_X";

// A square with its diagonals round the fixed point being chosen.
class EDFX_SPFISSIENT : public OdDbEntity {
    EDFX_DECLARE_MODULE_CLASS(EDFX_SPFISSIENT);

public:
    EDFX_SPFISSIENT();
    ~EDFX_SPFISSIENT() override;

    double side = 10.0;
    OdGePoint3d corners[4]; // lower left, lower right, upper right, upper left
    double centreX = 0.0, centreY = 0.0;

    // The corners round the centre.
    void placeCorners();

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

// One or two triangles pointing at where an opening's dimension goes.
class EDFX_SQUOTAENT : public OdDbEntity {
    EDFX_DECLARE_MODULE_CLASS(EDFX_SQUOTAENT);

public:
    EDFX_SQUOTAENT();
    ~EDFX_SQUOTAENT() override;

    double size = 1.0;
    uint8_t hasSecond = 0;
    OdGePoint3d first[3], second[3];

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

// The two triangles of the dimension marker at P along the direction, by the alignment digit
// (0 one pointing ahead, 1 two meeting at P, 2 one pointing back); false leaves the marker as
// it was (any other digit).
bool placeDimensionMarker(EDFX_SQUOTAENT& marker, const OdGePoint3d& at, double direction, int alignment);

void cmdSETPFISSO();
void cmdPFISSION();
void cmdPFISSIOFF();
void cmdSQUOTA();
