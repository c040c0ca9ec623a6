// An object as it is kept in the drawing: the INSERT of its block with one ATTRIB per variable
// attribute, and the xdata applications that hold its whole state, in their fixed order; and
// the way back from such an INSERT into a context.
#pragma once

#include <string>
#include <string_view>

#include "common/entutil.h" // kAppParametri
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "parobj/context.h"
#include "roofs/falda.h" // kAppPoligFalda, kAppInfoScaleSt3d

inline constexpr const char* kAppParaspec = "EDFX5$_$PARASPEC-";
inline constexpr const char* kAppCambioLayer = "EDFX11CAD$_$CAMBIOLAYER-";
inline constexpr const char* kAppIsolTratt = "EDFX5$_$ISOLTRATT-";
inline constexpr const char* kAppTernaComp = "EDFX5$_$TERNACOMP-";
inline constexpr const char* kAppPilastroStr = "EDFX5$_$PILASTROSTR-";
inline constexpr const char* kAppDetCompScale = "EDFX7$_$DETCOMPSCALE-";
inline constexpr const char* kAppTag3dIstr = "EDFX5$_$TAG3DISTR-";
inline constexpr const char* kAppDatiCMano = "EDFX5$_$DATICMANO-";
inline constexpr const char* kAppDatiCManoScala = "EDFX5$_$DATICMANOSCALA-";
inline constexpr const char* kAppAbInfissiTab = "EDFX6$_$ABINFISSI_TAB-";
inline constexpr const char* kAppAbInfissiObj = "EDFX6$_$ABINFISSI_OBJ-";
inline constexpr const char* kAppAbGenericiObj = "EDFX6$_$ABGENERICI_OBJ-";
inline constexpr const char* kAppHTestoQuote = "EDFX16CAD$_$HTESTOQUOTE-";
inline constexpr const char* kAppPropertySet = "EDFX19IFC$_$PROPERTYSET-";

// The INSERT of the context's block (its ATTRIBs and SEQEND when the run made attribute
// records) with all of its xdata; the new entity is the drawing's last. 1, or -1 when the
// host refused an entity (nothing is left half made).
int writeParObjInsert(ParObjContext& context);
// Applications 3 to 17, each writer putting its own in front of the list it is given.
resbuf* buildObjectXdata(ParObjContext& context);
// Applications 1 and 2.
resbuf* buildRoofOpeningXdata(ParObjContext& context, resbuf* tail);
resbuf* buildParametriXdata(ParObjContext& context, resbuf* tail);

resbuf* writeParaspecXdata(ParObjContext& context, resbuf* tail);
resbuf* writeLayerChangeXdata(ParObjContext& context, resbuf* tail);
resbuf* writeStairPlanesXdata(ParObjContext& context, resbuf* tail);
resbuf* writeIslandXdata(ParObjContext& context, resbuf* tail);
resbuf* writeQuantityItemsXdata(ParObjContext& context, resbuf* tail);
resbuf* writePillarXdata(ParObjContext& context, resbuf* tail);
resbuf* writeDeductionXdata(ParObjContext& context, resbuf* tail);
resbuf* writeOpeningTagXdata(ParObjContext& context, resbuf* tail);
resbuf* writeHandrailXdata(ParObjContext& context, resbuf* tail);
resbuf* writeStairHandrailXdata(ParObjContext& context, resbuf* tail);
resbuf* writeOpeningScheduleRefXdata(ParObjContext& context, resbuf* tail);
resbuf* writeOpeningScheduleXdata(ParObjContext& context, resbuf* tail);
resbuf* writeGenericTableXdata(ParObjContext& context, resbuf* tail);
resbuf* writeDimensionTextXdata(ParObjContext& context, resbuf* tail);
resbuf* writePropertySetXdata(ParObjContext& context, resbuf* tail);

// A 16-bit xdata integer from a real: the nearest integer within the 16-bit range (a value such
// as 0.9999999 must not become 0).
int16_t xdataShort(double value);

// The canonical family name ("FINESTRE", "PORTE", "APERTURE") when it is one without regard to
// case; otherwise as given.
std::string normaliseOpeningKindName(std::string_view family);
// An opening's family and progressive number from its schedule application; 0 and an empty
// family when it has none.
void readOpeningScheduleXdata(const ads_name entity, std::string& family, int& number);

// The caller's record of the object being loaded: the class, 0 for any (in/out).
struct ParObjRecord {
    int objectClass = 0;
};

// 1 loaded, -1 refused (no parameters, another definition with the check on, another class).
int loadContextFromParObjInsert(ParObjContext& context, const ads_name entity, ParObjRecord& record, bool checkName);
// -1 without special values, 1 otherwise.
int loadParaspecValues(ParObjContext& context, const ads_name entity);
// 0 without the handrail application, 1 otherwise.
int loadHandrailData(ParObjContext& context, const ads_name entity);
