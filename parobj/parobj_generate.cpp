#include "parobj/parobj_generate.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/dis_aux.h"
#include "parobj/dis_cache.h"
#include "parobj/dis_interp.h"
#include "parobj/expr.h"
#include "parobj/parobj_input.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_jigs.h"
#include "parobj/parobj_place.h"
#include "parobj/parobj_reactors.h"
#include "parobj/varsection.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "projectdata/wallutil.h"
#include "roofs/falda.h"
#include "roofs/falda_openings.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/faces/apertura.h"
#include "walls/faces/wall_faces.h"

namespace {

constexpr double kSmallReal = 1.1920928955078125e-7; // 2^-23
constexpr const char* kSyntax = "Errore di sintassi nella sezione";

// Settings items the generation reads.
constexpr int kSetupCutWalls = 7;           // SAPRI_AUTO
constexpr int kSetupLabelFile = 118;        // NOMEFILEOA
constexpr int kSetupLabelNumber = 201;      // PROGRESSIVANUM
constexpr int kSetupNoSnapOpenings = 215;   // OSINSAPERTURE
constexpr int kSetupLabelLetter = 235;      // PROGRESSIVALET
constexpr int kSetupOpeningsPrefix = 281;   // APERTURE, PORTE, FINESTRE: 281, 282, 283
constexpr int kSetupRotateLabels = 297;     // SETOPZRUOTAETI

constexpr const char* kLabelPointPrompt = "\nPunto di inserimento etichetta numerica:";
constexpr const char* kSchedulePointPrompt = "\nPunto di inserimento dell'abaco infissi:";

void sectionError(const char* label) { gcutPrintf("\n%s: %s", kSyntax, label); }

bool isSet(const ads_name e) { return e[0] != 0 || e[1] != 0; }
void copyName(ads_name to, const ads_name from)
{
    to[0] = from[0];
    to[1] = from[1];
}

int setupShort(int item, int fallback = 0)
{
    int v = fallback;
    if (!getSetupShort(item, v)) v = fallback;
    return v;
}

void assignText(ParObjContext& c, int number, const std::string& text)
{
    if (ParObjVariable* v = c.variables.find(number))
        v->text = text;
    else
        setVariable(number, kVarReserved, 0, 'S', {}, 0.0, text, 0, 0, c.variables);
}
double valueOf(const ParObjContext& c, int number)
{
    const ParObjVariable* v = c.variables.find(number);
    return v ? v->value : 0.0;
}

std::string entityLayer(const ads_name e)
{
    OdRbList list(gcdbEntGet(e));
    const resbuf* g = findResbufByCode(list.get(), 8);
    return g && g->resval.rstring ? g->resval.rstring : std::string();
}

// The parameter values of another object: each pair of its parameter xdata whose number the
// definition declares.
void copySourceParameters(ParObjContext& c, const ads_name source)
{
    OdRbList all(getEntityXdata(source, "*"));
    if (const resbuf* h = findXdataApp(all.get(), kAppHTestoQuote))
        for (h = h->rbnext; h && h->restype != 1001; h = h->rbnext)
            if (h->restype == 1040) {
                if (h->resval.rreal > kSmallReal) {
                    c.dimensionTextHeight = h->resval.rreal;
                    setReservedValue(c, 17, h->resval.rreal);
                }
                break;
            }
    const resbuf* r = findXdataApp(all.get(), kAppParametri);
    if (!r) return;
    // Name, typology, class, fixed-point index, fixed point, alignment and two points.
    r = r->rbnext;
    for (int k = 0; k < 8 && r && r->restype != 1001; ++k) r = r->rbnext;
    for (; r && r->restype == 1070 && r->rbnext && r->rbnext->restype != 1001; r = r->rbnext->rbnext) {
        ParObjVariable* v = c.variables.find(r->resval.rint);
        if (!v) continue;
        const resbuf* value = r->rbnext;
        if (value->restype == 1000) {
            v->text = value->resval.rstring ? value->resval.rstring : "";
            v->value = 0.0;
        } else if (value->restype == 1040) {
            v->value = value->resval.rreal;
            v->text.clear();
        }
    }
}

// Class-specific work on the INSERT just written.
void postProcess(ParObjContext& c, const ads_name insert, bool cutWalls)
{
    const int k = c.placementClass;
    const double level = c.insertionPoint[2];
    const bool cut = cutWalls && !c.only3D;
    switch (k) {
    case 11:
    case 12: {
        const ads_name faces[2] = {{c.hostEntity[0], c.hostEntity[1]}, {c.hostEntity2[0], c.hostEntity2[1]}};
        regenerateFacades(faces, 2, c.baseElevation);
        if (cut) cutWallsAtObject(insert, level, true);
        break;
    }
    case 18: {
        ads_name faces[4]{};
        if (findWallLinesAtCornerOpening(insert, faces) == 1) {
            regenerateFacades(faces, 4, c.baseElevation);
            if (cut) {
                if (AperturaTag* tag = readAperturaTag(insert)) {
                    cutWallLinesAtCornerAperture(tag, faces);
                    freeAperturaTagList(tag);
                }
            }
        }
        break;
    }
    case 14:
    case 15:
    case 19:
    case 48:
        applyOpeningToFalda(insert, c.hostEntity);
        break;
    case 17:
        if (cutWalls) cutWallsAtObject(insert, level, true);
        break;
    default:
        break;
    }
    if (c.mode == 0 && (k == 11 || k == 12 || k == 18)) advanceOpeningCounters(c, 0);
    if (c.mode == 0 && k == 26) advanceOpeningCounters(c, 1);
}

// Classes that place without asking anything: a repetition would make the same object again
// and again.
bool placesWithoutAsking(const ParObjContext& c)
{
    return c.keepPlacement || c.placementClass == 13 || c.placementClass == 25;
}

// What one repetition ended with: Finished (Enter where a later repetition may end, result 1),
// Cancelled (the user left a prompt, result -1), Failed (a section, the drawing or the host
// refused the object, result -1).
enum class Step { Inserted, Finished, Replace, Cancelled, Failed };

// $5001: the object is turned round when its rotation lies strictly inside this half turn.
constexpr double kTurnedRoundFrom = 0.74 * std::numbers::pi;
constexpr double kTurnedRoundTo = 1.74 * std::numbers::pi;
// The second point of the perpendicular dropped on a host wall line: any distance gives the
// same line.
constexpr double kPerpendicularReach = 100.0;

struct Generation {
    ParObjContext& c;
    const AAR_LAYERC& layers;
    const double* atPoint;
    double unit;
    bool cutWalls;

    // The steps of one repetition, in their order.
    Step host(int repetition, int& placed);
    bool evaluateWithFixedPoints();
    bool readDrag();
    Step place(int repetition, int placed);
    bool evaluateAfterPlacement();
    void setPlacementVariables();
    bool applyPlacementClass();
    bool readObjectSections();
    bool uniqueCodeIsFree() const;
    bool drawBlock();
    Step insertObject();
    Step repetition(int index);

    // Steps 4 to 7 on the place found, and whether an opening may stand there; the jigs of the
    // walls ask it of each place the user gives.
    PlaceCheck settle();
    ApertureFit openingFit();
    bool settled = false;

    // The active fixed point turned by the rotation: where it lies from the insertion point.
    void turnedFixedPoint(double* out) const;
    // The foot on the host wall line of the perpendicular from a point; false when there is
    // none.
    bool footOnHostWall(const GeomPoint& from, GeomPoint& foot) const;
};

void Generation::turnedFixedPoint(double* out) const
{
    double fixed[3];
    getActiveFixedPoint(c, fixed);
    const double cs = std::cos(c.rotation), sn = std::sin(c.rotation);
    out[0] = cs * fixed[0] - sn * fixed[1];
    out[1] = sn * fixed[0] + cs * fixed[1];
}

bool Generation::footOnHostWall(const GeomPoint& from, GeomPoint& foot) const
{
    const GeomPoint far = getPolarPoint(from, c.rotation + std::numbers::pi / 2.0, kPerpendicularReach);
    return intersectInfiniteLines(c.hostLines[4], c.hostLines[5], from, far, foot) == 1;
}

// The calculated variables, then the fixed points that may be written with them.
bool Generation::evaluateWithFixedPoints()
{
    if (!evaluateCalculatedVariables(c.variables, unit)) return false;
    if (readPfissiSection(c, false) != 1) {
        sectionError("PFISSI");
        return false;
    }
    return true;
}

bool Generation::readDrag()
{
    if (readDragSection(c) == 1) return true;
    sectionError("DRAG");
    return false;
}

// Step 1: the host element by class; `placed` is the picker's answer (1 when none is asked).
Step Generation::host(int rep, int& placed)
{
    placed = 1;
    if (c.keepPlacement) return Step::Inserted;
    ads_name saved1, saved2;
    copyName(saved1, c.hostEntity);
    copyName(saved2, c.hostEntity2);
    const int k = c.objectClass;
    int r = 1;
    switch (k) {
    case 11:
        c.placementClass = 11;
        r = atPoint ? placeOnWallFaceAtPoint(c, atPoint) : placeOnInnerWallFace(c, rep);
        if (r == kParObjReplaceChosen) return Step::Replace;
        if (c.mode != 0) {
            if (r < 1) {
                copyName(c.hostEntity, saved1);
                copyName(c.hostEntity2, saved2);
            }
            if (r == 0) c.keepPlacement = 1;
        } else if (r == 0) {
            if (rep > 0) return Step::Finished;
            c.objectClass = c.placementClass = 10;
        }
        if (c.mode == 7) c.keepPlacement = 1;
        break;
    case 12:
    case 16:
    case 18:
    case 19:
    case 47:
    case 48:
    case 20:
    case 27:
        if (k == 12 || k == 16)
            r = pickCurvedWallHost(c, rep);
        else if (k == 18)
            r = pickCornerHost(c, rep);
        else if (k == 20)
            r = pickStairSide(c, rep);
        else if (k == 27)
            r = pickStairCorner(c, rep);
        else
            r = placeOnRoofElement(c, rep);
        if (r == kParObjReplaceChosen) return Step::Replace;
        if (c.mode == 0 && r == 0 && rep > 0) return Step::Finished;
        if (r <= 0) {
            copyName(c.hostEntity, saved1);
            if (k == 12 || k == 16 || k == 18) copyName(c.hostEntity2, saved2);
        }
        if (r == 0) c.keepPlacement = 1;
        break;
    case 46:
        r = pickAccessoryHost(c, rep);
        if (r == kParObjReplaceChosen) return Step::Replace;
        if (r == 0) {
            if (c.mode != 0)
                c.keepPlacement = 1;
            else if (rep > 0)
                return Step::Finished;
            else
                c.placementClass = 10;
        }
        break;
    default:
        return Step::Inserted;
    }
    placed = r;
    return r < 0 ? Step::Cancelled : Step::Inserted;
}

// Step 3: the drag or point that puts the object in place.
Step Generation::place(int rep, int placed)
{
    if (c.keepPlacement || (c.mode != 0 && placed == 0)) return Step::Inserted;
    const int k = c.placementClass;
    switch (k) {
    case 10:
    case 14:
    case 15:
    case 17:
    case 19:
    case 45:
    case 47:
    case 48:
    case 49:
    case 50: {
        const int r = runInsertionJig(c, unit);
        if (r == kParObjReplaceChosen) return Step::Replace;
        if (r < 0 || (r == 0 && rep > 0)) return Step::Cancelled;
        if (k == 19 || k == 47 || k == 48) c.insertionPoint[2] = 0.0;
        return Step::Inserted;
    }
    case 11: {
        if (atPoint) {
            // Placed at the caller's point as the wall jig places it at a distance of 0.
            double turned[2];
            turnedFixedPoint(turned);
            const GeomPoint q{atPoint[0] - turned[0], atPoint[1] - turned[1], c.baseElevation};
            GeomPoint foot;
            if (!footOnHostWall(q, foot)) foot = q;
            c.insertionPoint[0] = foot[0];
            c.insertionPoint[1] = foot[1];
            c.insertionPoint[2] = c.baseElevation;
            copyPoint(c.pickPoint, c.insertionPoint);
            return Step::Inserted;
        }
        SysVarScope elevation("ELEVATION", c.baseElevation);
        std::optional<SysVarScope> snap;
        if (setupShort(kSetupNoSnapOpenings) != 0) snap.emplace("OSMODE", 0);
        const int r = runWallDistanceJig(c, c.baseElevation, unit, [this] { return settle(); });
        return r == kJigStopped ? Step::Failed : r < 0 ? Step::Cancelled : Step::Inserted;
    }
    case 12: {
        std::optional<SysVarScope> snap;
        if (setupShort(kSetupNoSnapOpenings) != 0) snap.emplace("OSMODE", 0);
        const int r = runArcAngleJig(c, c.baseElevation, unit, [this] { return settle(); });
        return r == kJigStopped ? Step::Failed : r < 0 ? Step::Cancelled : Step::Inserted;
    }
    case 21:
    case 22:
        return runLabelJig(c, setupShort(kSetupRotateLabels) > 0) < 0 ? Step::Cancelled : Step::Inserted;
    case 25:
        c.insertionPoint[0] = c.insertionPoint[1] = c.insertionPoint[2] = 0.0;
        c.rotation = 0.0;
        return Step::Inserted;
    case 26:
        c.pointJigFlag = 0;
        c.pointPrompt = kLabelPointPrompt;
        return runLabelJig(c, false) < 1 ? Step::Cancelled : Step::Inserted;
    default:
        return Step::Inserted;
    }
}

// Evaluated once more after the placement. A kept placement reads its fixed points again on the
// values evaluated once more (an evaluation pass is no repeat: values read from variables later
// in the list move on, and traced variables are shown each pass), and stands where its fixed
// point stood, on the host wall line for an opening.
bool Generation::evaluateAfterPlacement()
{
    if (!c.keepPlacement) return evaluateCalculatedVariables(c.variables, unit);
    if (!evaluateWithFixedPoints()) return false;
    double turned[2];
    turnedFixedPoint(turned);
    c.insertionPoint[0] -= turned[0];
    c.insertionPoint[1] -= turned[1];
    GeomPoint foot;
    if (c.placementClass == 11 && !c.only3D && footOnHostWall(c.insertionPoint, foot)) {
        c.insertionPoint[0] = foot[0];
        c.insertionPoint[1] = foot[1];
        copyPoint(c.pickPoint, c.insertionPoint);
    }
    return true;
}

// Where the object stands, for the definition to read.
void Generation::setPlacementVariables()
{
    if (isSet(c.hostEntity)) assignText(c, 11030, entityLayer(c.hostEntity));
    setReservedValue(c, 10025, c.insertionPoint[0]);
    setReservedValue(c, 10026, c.insertionPoint[1]);
    double fixed[3];
    getActiveFixedPoint(c, fixed);
    setReservedValue(c, 10007, fixed[0]);
    setReservedValue(c, 10008, fixed[1]);
    setReservedValue(c, 30, c.rotation);
    setReservedValue(c, 5001, (c.rotation > kTurnedRoundFrom && c.rotation < kTurnedRoundTo) ? 1.0 : 0.0);
}

// What the placement class does with the placed object's values.
bool Generation::applyPlacementClass()
{
    switch (c.placementClass) {
    case 11:
        return placeInStraightWall(c, atPoint) >= 0;
    case 12:
    case 16:
        return placeInCurvedWall(c) == 1;
    case 14:
    case 15:
        updateStairSymbolValues(c);
        return true;
    case 19:
    case 47:
    case 48:
        if (c.placementClass != 47 || !c.keepPlacement)
            setReservedValue(
                c, 23, c.insertionPoint[0] * valueOf(c, 20) + c.insertionPoint[1] * valueOf(c, 21) + valueOf(c, 23));
        c.rotation = 0.0;
        return true;
    case 20:
    case 27:
        if (applyHandrailValuesSection(c) == 1) return true;
        sectionError("DCCORRIMANO");
        return false;
    default:
        return true;
    }
}

// Evaluated once more, then the sections that describe the object besides its drawing.
bool Generation::readObjectSections()
{
    if (!evaluateCalculatedVariables(c.variables, unit)) return false;
    struct Section {
        int (*read)(ParObjContext&);
        const char* label;
    };
    static constexpr Section kSections[] = {
        {readIsoltrattSection, "ISOLTRATT"}, {readComSection, "COMP"},         {readTabelleSection, "TABELLE"},
        {readTagSections, "TAG"},            {readPoligSection, "POLIG"},      {readDetpoligSection, "DETPOLIG"},
        {readSt3dplaneSection, "ST3DPLANE"},
    };
    for (const Section& s : kSections)
        if (s.read(c) != 1) {
            sectionError(s.label);
            return false;
        }
    if (c.objectClass != 20 && c.objectClass != 27 && readHandrailPieceSection(c) != 1) {
        sectionError("CORRIMANO");
        return false;
    }
    return true;
}

// The object's unique code ($14) is not taken yet (any code goes in mode 5).
bool Generation::uniqueCodeIsFree() const
{
    if (c.mode == 5) return true;
    const ParObjVariable* code = c.variables.find(14);
    if (!code || code->text.empty() || !existsObjectWithCode(code->text.c_str())) return true;
    gcutPrintf("\nUn oggetto con codice unico >%s< esiste già", code->text.c_str());
    return false;
}

// The layer of the INSERT from the drawing section's first line, then the section into a block.
bool Generation::drawBlock()
{
    DefinitionFileLines& file = *c.definitionFile;
    if (findDefinitionSection("DIS", file, true) != 1) {
        sectionError("DIS");
        return false;
    }
    std::string layer;
    readDefinitionLine(layer, kSectionHeaderChars, file, false);
    layer = withoutLineEnd(layer);
    if (!equalsNoCase(layer, "PLACEHOLDER")) {
        DisRun run(c, layers, nullptr);
        resolveGeneratedLayer(false, layer, &run, c.baseFromFloorLevel != 0, c.baseElevation);
    }
    c.insertLayer = layer;
    if (const int r = interpretDisSection(c, layers, nullptr); r < 0) {
        gcutPrintf("\n%s, %d: DIS", kSyntax, r);
        return false;
    }
    return true;
}

// The INSERT with its xdata, its layers given their definitions, and the class's work on it.
Step Generation::insertObject()
{
    if (writeParObjInsert(c) != 1) {
        gcutPrintf("\nL'oggetto %s non si può inserire nel disegno", c.definitionName.c_str());
        return Step::Failed;
    }
    if (!c.pendingLayers.empty()) {
        applyLayerSpecs(c.pendingLayers);
        c.pendingLayers.clear();
    }
    ads_name insert;
    if (gcdbEntLast(insert) == RTNORM) {
        // The INSERT is followed by its ATTRIBs and SEQEND: the last main entity is the object.
        postProcess(c, insert, cutWalls);
    }
    return Step::Inserted;
}

ApertureFit Generation::openingFit()
{
    const int k = c.objectClass;
    // Mode 7 keeps an opening where it is while its walls are edited around it.
    if ((k != 11 && k != 12 && k != 18) || c.mode == 7) return ApertureFit::kFits;
    OdRbList tagXdata(writeOpeningTagXdata(c, nullptr));
    AperturaTag* tag = parseAperturaTagXdata(tagXdata.get(), c.insertionPoint, nullptr, nullptr);
    // Without both jambs the walls cannot be cut at it, nor told whether it fits.
    if (!tag) return ApertureFit::kFits;
    const ApertureFit fit = checkApertureFit(tag, c.baseElevation, isSet(c.standsFor) ? c.standsFor : nullptr);
    freeAperturaTagList(tag);
    return fit;
}

PlaceCheck Generation::settle()
{
    if (!evaluateAfterPlacement()) return PlaceCheck::kStop;
    setPlacementVariables();
    if (!applyPlacementClass() || !readObjectSections()) return PlaceCheck::kStop;
    const ApertureFit fit = openingFit();
    if (fit == ApertureFit::kFits) {
        settled = true;
        return PlaceCheck::kTake;
    }
    gcutPrintf("%s", apertureFitMessage(fit));
    return PlaceCheck::kAskAgain;
}

Step Generation::repetition(int rep)
{
    int placed = 1;
    if (const Step s = host(rep, placed); s != Step::Inserted) return s;
    for (settled = false; !settled;) {
        if (!evaluateWithFixedPoints() || !readDrag()) return Step::Failed;
        if (const Step s = place(rep, placed); s != Step::Inserted) return s;
        if (settled) break;
        const PlaceCheck verdict = settle();
        if (verdict == PlaceCheck::kStop) return Step::Failed;
        if (verdict == PlaceCheck::kTake) break;
        // A corner opening asks for its corner again; a place given by the caller or kept from
        // before cannot be asked again.
        if (c.placementClass != 18 || c.keepPlacement) {
            gcutPrintf(": oggetto non inserito");
            return Step::Failed;
        }
        if (const Step s = host(rep, placed); s != Step::Inserted) return s;
    }
    c.attributeRecords.clear();
    c.deferredHatches.clear();
    if (!uniqueCodeIsFree() || !drawBlock()) return Step::Failed;
    // These classes make a block that other code inserts itself.
    if (c.objectClass == 13 || c.objectClass == 21) return Step::Inserted;
    return insertObject();
}

} // namespace

void loadLayerDefinitions(const ParObjContext& c, AAR_LAYERC& layers)
{
    std::string path;
    if (gcedFindFile(c.layerDefinitionFile.c_str(), path) == RTNORM) readLayercDefFileCached(path, layers);
}

int generateParObj(ParObjContext& c, const AAR_LAYERC& layers, const double* atPoint)
{
    if (!c.definitionFile) return -1;
    // Layer and pattern answers found in the first repetition serve the later ones.
    DisGenerationScope cache;
    Generation g{c, layers, atPoint, parObjUnitFactor(), setupShort(kSetupCutWalls) != 0};
    for (int rep = 0;; ++rep) {
        const Step s = g.repetition(rep);
        if (s == Step::Replace) return kParObjReplaceChosen;
        if (s == Step::Finished) return 1;
        if (s == Step::Cancelled) return -1;
        if (s == Step::Failed) {
            // The objects of the earlier repetitions were asked for one by one: they stay.
            if (rep > 0 && c.repeatInsertion)
                gcutPrintf("\nInserimento ripetuto interrotto: restano nel disegno gli oggetti inseriti (%d)", rep);
            return -1;
        }
        if (!c.repeatInsertion || c.mode != 0 || placesWithoutAsking(c)) return 1;
    }
}

int insertParObj(ParObjContext& c, const double* atPoint, const int64_t* sourceObject, bool takeDefaults)
{
    AAR_LAYERC layers;
    loadLayerDefinitions(c, layers);

    // Without a usable definition the command cannot do its work (a script stops there).
    auto unusable = [] {
        gcedFailCommand();
        return 0;
    };
    const int loaded = c.definitionFile ? 1 : loadDefinitionFile(c, c.definitionName);
    if (loaded == 0) {
        gcutPrintf("\n%s(.txt) !%s", c.definitionName.c_str(), "Non trovo il file di definizione dell'oggetto");
        return unusable();
    }
    if (loaded < 0) return unusable();

    if (const int n = readVarSection(takeDefaults, c); n != 0) {
        gcutPrintf("\n%s: VAR(%d)", kSyntax, n);
        return unusable();
    }
    if (sourceObject) {
        const ads_name source{sourceObject[0], sourceObject[1]};
        copySourceParameters(c, source);
    }
    deriveObjectClass(c);

    const int k = c.objectClass;
    if (c.mode == 0 && (k == 11 || k == 12 || k == 18) && c.variables.find(11102) && c.openingCodePrefix) {
        const std::string family = normaliseOpeningKindName(c.variables.find(11102)->text);
        const int item = equalsNoCase(family, "FINESTRE") ? kSetupOpeningsPrefix + 2
                         : equalsNoCase(family, "PORTE")  ? kSetupOpeningsPrefix + 1
                         : equalsNoCase(family, "APERTURE") ? kSetupOpeningsPrefix
                                                            : -1;
        if (item > 0) {
            std::string prefix;
            getSetupString(item, prefix);
            ParObjVariable* v = c.variables.find(11098);
            if (!v) v = &setVariable(11098, kVarUser, 0, 'S', {}, 0.0, {}, 0, 0, c.variables);
            v->kind = kVarUser;
            v->type = 'S';
            v->text = prefix;
        }
    }

    if (readTipoSection(c) < 0) {
        gcutPrintf("\n%s: TIPO", kSyntax);
        return unusable();
    }
    if (!equalsNoCase(c.typologyName, kLastInsertionTypology) && applyNamedTypology(c, c.typologyName) != 1) {
        gcutPrintf("\nLa tipologia %s non esiste nell'oggetto %s", c.typologyName.c_str(), c.definitionName.c_str());
        return unusable();
    }

    if (k == 22 && (c.mode == 0 || c.mode == 1)) {
        std::string labelFile;
        getSetupString(kSetupLabelFile, labelFile);
        setLabelVariables(c, labelFile);
        c.pointPrompt = kSchedulePointPrompt;
        c.pointJigFlag = 0;
    }
    ParObjVariable* counter = k == 26 && c.mode == 0 ? c.variables.find(11034) : nullptr;
    if (counter) {
        if (counter->type == 'S') {
            int letter = 'A';
            getSetupShort(kSetupLabelLetter, letter);
            char b[8];
            std::snprintf(b, sizeof b, "%c", static_cast<char>(letter));
            counter->text = b;
        } else {
            int number = 1;
            getSetupShort(kSetupLabelNumber, number);
            counter->value = number;
        }
    }

    if (!c.askParametersAtPlacement && askParObjParameters(c) < 0) return 0;

    if (c.mode != 0) c.repeatInsertion = 0;
    if (counter) {
        if (counter->type == 'S')
            setSetupShort(kSetupLabelLetter, static_cast<int16_t>(counter->text.empty() ? 0 : counter->text[0]));
        else
            setSetupShort(kSetupLabelNumber, static_cast<int16_t>(std::lround(counter->value)));
    }

    const int r = generateParObj(c, layers, atPoint);
    return r == kParObjReplaceChosen ? kParObjReplaceChosen : 0;
}

int insertParObjByName(std::string_view name, const double* atPoint)
{
    auto c = createParObjContext(name);
    fillSystemVariables(*c);
    const int r = insertParObj(*c, atPoint, nullptr, true);
    freeParObjContext(c);
    return r;
}

// ---- host selection ---------------------------------------------------------------------------

int placeOnInnerWallFace(ParObjContext& c, int rep)
{
    const char* prompt;
    const char* keywords = nullptr;
    if (c.mode != 0)
        prompt = "\nSelezionare faccia interna parete o Invio per confermare la posizione precedente:";
    else if (c.freeOpenings && rep == 0)
        prompt = "\nSelezionare faccia interna parete oppure Invio per inserimento libero:";
    else if (c.askParametersAtPlacement) {
        prompt = "\nSelezionare faccia interna parete oppure Invio per terminare o [Parametri/Sostituisci]:";
        keywords = kPlacementKeywords;
    } else
        prompt = "\nSelezionare faccia interna parete oppure Invio per terminare:";
    double floor = 0.0;
    if (!getSetupReal(kSetupSQPAV, floor)) floor = 0.0;
    for (;;) {
        ads_name face;
        double level = floor, pt[3]{};
        std::string keyword;
        const int r = pickWallFaceNearPoint("LINE", prompt, face, level, true, keywords, pt, &keyword);
        if (r == -1) {
            if (placementKeywordEndsPick(c, keyword)) return kParObjReplaceChosen;
            continue;
        }
        if (r == -2) return -1;
        if (r == -3) return (c.mode != 0 || (rep == 0 && c.freeOpenings)) ? 0 : -1;
        if (r == 0) {
            gcutPrintf("\nOggetto selezionato non è una linea di muro sulla quota pavimento corrente");
            continue;
        }
        double a[3], b[3];
        if (readLineEntity(face, a, b) != 1) continue;
        c.baseElevation = level;
        copyName(c.hostEntity, face);
        copyPoint(c.hostLines[4], a);
        copyPoint(c.hostLines[5], b);
        double foot[3];
        copyPoint(foot, projectPointOnLine2d(pt, a, b));
        c.pickPoint[0] = foot[0];
        c.pickPoint[1] = foot[1];
        c.pickPoint[2] = pt[2];
        c.hostFacesKnown = 0;
        return placeInStraightWall(c, nullptr);
    }
}

int placeOnWallFaceAtPoint(ParObjContext& c, const double* point)
{
    ads_name ss;
    if (selectOnWallLayers("LINE", ss, c.baseElevation, false) != 1) return -1;
    int32_t n = 0;
    gcedSSLength(ss, &n);
    bool found = false;
    for (int32_t i = 0; i < n && !found; ++i) {
        ads_name e;
        double a[3], b[3];
        if (gcedSSName(ss, i, e) != RTNORM || readLineEntity(e, a, b) != 1) continue;
        if (!isPointOnSegment(GeomPoint::at(point), a, b)) continue;
        copyName(c.hostEntity, e);
        copyPoint(c.hostLines[4], a);
        copyPoint(c.hostLines[5], b);
        found = true;
    }
    gcedSSFree(ss);
    if (!found) {
        gcutPrintf("\nNessuna faccia di muro passa per il punto dato");
        return -1;
    }
    copyPoint(c.pickPoint, GeomPoint::at(point));
    c.hostFacesKnown = 0;
    return placeInStraightWall(c, point);
}
