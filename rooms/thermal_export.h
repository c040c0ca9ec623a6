// The thermal room model written as XML for a thermal calculation program (XTERMO), after
// every figure the file needs has been checked, and the room-properties dialog (INFOTERMO).
#pragma once

#include <string>
#include <string_view>

#include "rooms/thermal_model.h"

// The message of the first figure the export refuses ("" when every room passes).
std::string checkThermalModel(const CDEFVANI& model);

// Whether a figure passes the number check: a text that reads whole as a number and is at
// least 2^-23.
bool isPositiveFigure(const std::string& text);

// `text` as an XML name: characters a name cannot hold (or the file's bytes cannot carry)
// become "_"; `changed` tells whether any did.
std::string xmlNameOf(std::string_view text, bool& changed);

// The file's text (UTF-8, LF line ends; characters outside Windows-1252 as references).
std::string formatThermalXml(const CDEFVANI& model, const std::string& rootName);
// The same as the bytes written: Windows-1252 with CR LF, as the declaration says.
std::string encodeThermalXml(const std::string& text);

void cmdXTERMO();
void cmdINFOTERMO();
// Closes the room-properties dialog when it is open (the module unloads).
void closeThermalRoomDialog();
