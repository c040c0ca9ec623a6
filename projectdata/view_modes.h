// View modes: the plan family (2-D layers) and the 3-D family shown or hidden as VXD.LST lists
// them, by on/off in model space and by per-viewport freeze in a layout's floating viewport;
// nothing while paper space itself is active. Also the slab and roof lists and the switch of
// the storey display when TILEMODE changes.
#pragma once

#include <string>

#include "projectdata/settings_objects.h"
#include "projectdata/view_lists.h"

inline constexpr int kSetupAPPOGGIOCOM = 122;
inline constexpr int kSetupSETMODVISTA = 204;

// Applies `mode` (50 plan, 51 3-D, 69 both) to the layers VXD.LST lists; `modelSpace` non-zero
// switches them on/off, 0 thaws/freezes them in the current floating viewport. `table`, when
// given, is the open storey table a layout uses (else it is opened here). False when no layer
// could be switched: paper space, VXD.LST missing or without its V2D section (with a message).
bool applyViewModeFromVxdList(int modelSpace, int mode, const AAR_PIANI* table = nullptr);
// The 2-D value, the 3-D value or -1 for a layer (names compared as written); -1 with a
// message when VXD.LST is not found.
int getLayerFamilyVisibility(const std::string& layerName, int value2d, int value3d);
// Whether the current viewport shows any layer of each family (non-storey layers only).
void getViewportFamilyVisibility(int& visible2d, int& visible3d);
// Freezes (storey off) or thaws (storey on) the storey's layers in the current viewport.
void applyToCurrentViewport(const AA_PIANO& storey, const AAR_PIANI& table);
// The body of VSOLAI and VTETTI.
void toggleLayersFromListFile(const std::string& fileName, const char* prompt);
// After a view-point command with SETMODVISTA on: plan view gives mode 50, else 51.
void refreshViewModeAfterCommand();
// The editor's notifications around a change of a system variable (only TILEMODE matters).
void viewModeSysVarWillChange(const char* name);
void viewModeSysVarChanged(const char* name);
// Stores a model-space mode in VXDSTATE.
void storeViewMode(int mode);
// Applies `mode` and, when that switched the layers, stores it for model space and refreshes
// the pane; a mode that could not be applied changes nothing.
bool switchViewMode(int mode);
// The view-point commands under their six names, without regard to case.
bool isViewPointCommand(const char* commandName);
// After a command: the view-point commands ("view", "-view", VPOINT, DDVPOINT, with or without
// "_") refresh the mode from the view direction. For the editor reactor to forward.
void viewModeCommandEnded(const char* commandName);
