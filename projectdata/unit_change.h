// Change of the drawing unit: every length kept in the settings objects goes to the new unit
// (drawing units per centimetre); the drawing's geometry is left alone.
#pragma once

// Converts EDFX_SETUP, the print-scale factors, the storey heights and the wall thicknesses,
// then sets the geometric tolerance for the new unit. A factor below the tolerance changes
// nothing. The four objects are opened before any value changes, so a conversion happens
// whole or not at all (false then).
bool changeDrawingUnit(double newFactor);
