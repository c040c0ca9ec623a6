// Moving what belongs to one facade, or to the whole outer contour of a floor, onto another
// wall layer: its wall faces (MLMURI) or the 3DFACEs made for it (XLM3D).
#pragma once

#include "db/resbuf.h"

struct Facciata;

inline constexpr const char* kMsgFacadePick = "\nSelezionare arco o linea della facciata o [Esterno]:";
inline constexpr const char* kMsgFacadePickOuter = "\nSelezionare arco o linea esterna:";
inline constexpr const char* kMsgFacadeNoFace = "\nEntità non è un arco o linea valida";
inline constexpr const char* kMsgFacadeOuterOpen = "\nIl contorno esterno non è chiuso: nessun layer cambiato";
inline constexpr const char* kMsgFacadeBadLayer = "\nLayer %s non disponibile: nessun layer cambiato";
inline constexpr const char* kMsgFacadeNoLayer = "\nNessun layer scelto: comando annullato";

// Adds the facade's faces to the set: its ARCs for an arc facade, its LINEs for a straight one.
void collectFacadeLines(const Facciata* facade, const ads_name ss);
// Adds to `out` the 3DFACEs of `all3dFaces` that belong to the facade: on a storey layer of
// `level` (within 2^-23) and, with their corners at the facade's height, on its segment, or
// for an arc facade on its circle and within its angles.
void collectFacade3dFaces(double level, const Facciata* facade, const ads_name all3dFaces, const ads_name out);

void cmdMLMURI();
void cmdXLM3D();
