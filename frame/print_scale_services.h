// Connects the print-scale update to the owners of what it redraws.
#pragma once

void connectPrintScaleServices(bool connect);
