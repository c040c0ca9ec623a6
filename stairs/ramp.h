// Ramps (GENSC): a sloping slab between two drawn polylines, its two edges in plan, rising
// evenly from a start elevation to an arrival elevation over a number of equal parts, written
// as one INSERT of a block of 3DFACEs (top, underside, sides, ends) and optional plan lines.
// The ramp keeps no model: its INSERT carries only the IFC tag.
#pragma once

#include <string>
#include <vector>

#include "common/advctrl.h"
#include "db/resbuf.h"
#include "ge/OdGe.h"
#include "ui/afxwin.h"

struct RampVertex {
    OdGePoint3d p; // z: the height
    bool division = false;
};
using RampSide = std::vector<RampVertex>;

// The options of a ramp (settings items 243, 244, 257, 339, 271, 340).
struct RampOptions {
    double startElevation = 0.0, arrivalElevation = 0.0, thickness = 0.0;
    int subdivisions = 1;
    std::string layerName;
    bool draw2d = true;
    static RampOptions fromSettings();
    void store() const;
};

class CSCIVOLI {
public:
    explicit CSCIVOLI(const RampOptions& options); // the snapping distance from SFTMTCM
    int subdivisions = 1;
    bool draw2d = true;
    double startElevation = 0.0;
    double rise = 0.0;
    double thickness = 0.0;
    double snapDistance = 1.0;
    std::string layerName;
    RampSide firstSide, secondSide;

    // Divides both sides and gives every vertex its height; false when a side has fewer than
    // two vertices or the sides cannot be paired.
    bool prepareSides();
    bool divideSide(double spacing, RampSide& side) const;
    // False (nothing left in the drawing) when the host refuses the block or the INSERT.
    bool buildBlockAndInsert();
};

// Splits the longest plan segment between the vertices from and to at its middle, count times;
// heights by plan length from `from`.
void insertSidePoints(int count, RampSide& side, std::size_t from, std::size_t& to);
// The vertices of an open lightweight polyline in order, arcs in chords no longer than
// print-scale factor 0; empty when the entity is none.
RampSide readPolylineSide(const ads_name polyline);

class CDLGGENSCIVOLO : public CDialog {
public:
    explicit CDLGGENSCIVOLO(RampOptions& options);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    RampOptions& options_;
    CadvNumEdit start_, arrival_, thickness_, parts_;
};

void cmdGENSC();
