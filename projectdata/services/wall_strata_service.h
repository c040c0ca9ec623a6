// Drawing the wall strata of each storey again, which the print-scale update asks of the walls.
#pragma once

class WallStrataService {
public:
    virtual ~WallStrataService() = default;
    // Once per update, after the settings are stored: the wall model with the drawing's settings
    // and the wall-type library.
    virtual void begin() = 0;
    // The storey's faces read, paired into walls and its strata drawn; false (nothing drawn)
    // when the level has fewer than two faces.
    virtual bool drawStoreyStrata(double level) = 0;
    virtual void end() = 0;
};
