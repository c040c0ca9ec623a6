// The stair record: the xdata of the stair INSERT. EDFX6$_$MODE_SCALE- holds the whole model
// (settings values, then the step, side-1 and side-2 lists in block coordinates); its
// companions hold what other subsystems read: the island kept free of floor hatching, the
// outline deducted from rooms, the opening cut into the slab above, the 3-D rings that limit
// walls and roofs. An INSERT is a stair exactly when it carries EDFX6$_$MODE_SCALE-.
#pragma once

#include "parobj/parobj_insert.h" // kAppIsolTratt, kAppDetCompScale, kAppPoligFalda, kAppInfoScaleSt3d
#include "projectdata/storey_stairs.h"

inline constexpr const char* kAppModeScaleRecord = kStairApp;

// The IFC tag of every stair INSERT.
inline constexpr int kStairIfcClass = 3;
inline constexpr const char* kStairIfcName = "Scala modello";

inline constexpr const char* kMsgStairRecordDamaged =
    "\nDati della scala incompleti o danneggiati: la scala non è stata letta";
inline constexpr const char* kMsgStairRiserCount =
    "\nNumero di alzate non valido: l'altezza dell'alzata non può essere calcolata";
