// Interrupting wall faces at openings and pillars and joining them again when the object goes
// away. A face is rewritten by erasing it and making it again from its own entity list, so
// that every piece keeps layer, colour, thickness and all xdata of the face it comes from.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/vertexlist.h"
#include "db/resbuf.h"
#include "walls/faces/apertura.h"

inline constexpr int kPilastroKind = 17;

// Cuts the faces of the object's level at it (kinds 11, 12, 17, 18). In all mode objects off
// the floor level are skipped and nothing is printed.
void cutWallsAtObject(const ads_name object, double floorLevel, bool allMode);

// The LINE holding both C and D and the one holding both A and B (first of each in the
// selection); a name stays zero when no LINE holds them.
void findLineFacesOfAperture(const AperturaTag* tag, const ads_name lines, ads_name faceCD, ads_name faceAB);
// Kind 11. faceAB receives the piece made last on the A-B side when asked.
void cutWallLinesAtAperture(const AperturaTag* tag, const ads_name faceCD, ads_name faceAB);
void findArcFacesOfAperture(const AperturaTag* tag, const ads_name arcs, ads_name inner, ads_name outer);
// Kind 12.
void cutArcWallsAtAperture(const AperturaTag* tag, const ads_name inner, const ads_name outer);
// Kind 18: the LINEs holding D, A, F and C, in that order, within the selection.
void findCornerApertureFacesInSelection(const AperturaTag* tag, const ads_name lines, ads_name faces[4]);
// 1 with the four faces, 0 without readable opening xdata or wall LINEs at its level.
int findWallLinesAtCornerOpening(const ads_name object, ads_name faces[4]);
void cutWallLinesAtCornerAperture(const AperturaTag* tag, ads_name faces[4]);
// Kind 17, with the pillar outline at the floor level.
void cutWallLinesAtPilastro(const VertexNode* outline, double floorLevel);
// The wall LINEs of the level the pillar's cut or join may take (each crossing the outline or
// ending on or inside it among them), in the order of the storey's selection.
std::vector<std::pair<int64_t, int64_t>> wallLinesAtPilastro(const VertexNode* outline, double floorLevel);

// Kind 11 after the opening was erased: each side joined into one LINE again; the kept LINEs
// of the C-D and A-B sides into the outputs when asked.
void rejoinWallLinesAtErasedAperture(const AperturaTag* tag, ads_name keptCD = nullptr, ads_name keptAB = nullptr);
// Reads the opening, erases it and joins its faces again.
bool eraseApertureAndRejoinWallLines(const ads_name object, ads_name faceCD, ads_name faceAB);

void cmdINTERROMPI();

// Where an opening about to be placed stands: within one face of its wall on each side, clear
// of the other openings and the pillars of its level, or why not.
enum class ApertureFit { kFits, kOutsideWall, kAcrossJunction, kOverOpening, kOverPillar };
// `standsFor`, when given, is the object the opening is placed again for: it is left out.
ApertureFit checkApertureFit(const AperturaTag* tag, double level, const ads_name standsFor);
// Whether a face of the level ends at one of the opening's jambs: the walls are cut there.
bool apertureGapInWalls(const AperturaTag* tag, double level);
// What the user is told of a refused place ("\n" first); empty for kFits.
const char* apertureFitMessage(ApertureFit fit);

// Kind 12 after the opening was erased: the inner and the outer arc joined through the
// opening's middle; the rewritten arcs into the outputs when asked.
void rejoinArcWallsAtErasedAperture(const AperturaTag* tag, ads_name inner = nullptr, ads_name outer = nullptr);
bool eraseApertureAndRejoinArcWalls(const ads_name object, ads_name inner, ads_name outer);
// Kind 18: the faces through A and C run from the inner corner again, those through D and F
// from the outer one; the faces holding D, A, C and F into `faces` when asked.
void rejoinWallLinesAtErasedCornerAperture(const AperturaTag* tag, ads_name faces[4] = nullptr);
bool eraseCornerApertureAndRejoinWallLines(const ads_name object, ads_name faces[4]);
// Kind 17: the faces ending on the outline merged where collinear and closed at corners.
void rejoinWallLinesAcrossPilastro(const VertexNode* outline, double floorLevel);
bool erasePilastroAndRejoinWallLines(const ads_name object);
