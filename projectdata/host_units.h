// What the host keeps of the drawing's unit and print scale, in step with the module's settings:
// $INSUNITS names the drawing unit for every program that inserts or reads the drawing, and the
// model layout plots at the current print scale, so that the host's plot measures on paper what
// the print scale says.
#pragma once

// The INSUNITS code of a drawing unit given as drawing units per centimetre (10 millimetres,
// 1 centimetres, 0.01 metres ...); 0, unitless, for a unit the host has no code for.
int insunitsOfUnitFactor(double unitsPerCm);

// Brings INSUNITS and the model layout's plot scale to the settings of the current drawing;
// writes only what differs. False when the drawing or its settings cannot be reached.
bool keepHostUnitsInStep();
