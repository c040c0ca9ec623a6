// TRIMOGGETTI: block references cut by a vertical plane drawn in plan. The half on the side the
// user points at goes; each cut INSERT refers to a new anonymous block with what is left: lines,
// arcs, circles and polylines cut at the plane, faces clipped, hatch loops clipped, nested
// references cut in their own new blocks, a section line along the cut and cap faces that close
// every ring of cut face edges. What cannot be cut and crosses the plane is kept whole and
// counted in a message.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/matrix4x4.h"
#include "db/OdDbObjectId.h"
#include "ge/OdGe.h"
#include "projectdata/layer_defs.h"

inline constexpr const char* kMsgCutPointsCoincide = "\nSelezionare due punti non coincidenti";
inline constexpr const char* kMsgCutLineNotValid = "\nOggetto selezionato non è una line valida.";
inline constexpr const char* kMsgSidePointOnLine = "\nIl punto selezionato non può essere sulla linea.";
inline constexpr const char* kMsgKeptWhole = "\nOggetti che attraversano il taglio lasciati interi (non tagliabili): %d";

// One edge of a clipped face lying in the cutting plane, in cut-frame coordinates.
struct CutEdge {
    OdGePoint3d first, second;
};

// A closed ring of cut edges: the cap polygon it bounds, in cut-frame coordinates (z = 0).
using CutRing = std::vector<OdGePoint3d>;

// The closed rings the edges form (each edge used once; an edge list that does not close
// gives no ring). Ends are matched within gTolerance through a grid index, so the cost grows
// with the number of edges, not its square.
std::vector<CutRing> chainCutEdgesIntoRings(const std::vector<CutEdge>& edges);

class CTrimOggetti {
public:
    CTrimOggetti();
    ~CTrimOggetti();

    // The cut line and the side to remove; false (with its message) ends the command.
    bool getCutLine();
    // Cuts one block reference; anything else is left alone. True when the INSERT was changed.
    bool cutInsert(const OdDbObjectId& insert);
    // The anonymous blocks the cut INSERTs referred to, erased where nothing names them now.
    void purgeReplacedBlocks();
    int keptWholeCount() const { return keptWhole_; }

    // The cut frame: origin P1, x towards P2, y the world Z; cut z < 0 is the side removed.
    void setCutLine(const OdGePoint3d& p1, const OdGePoint3d& p2);

    Matrix4x4 worldToCut{}, cutToWorld{};
    OdGePoint3d farA, farB;
    double unitFactor = 1.0;
    AAR_LAYERC layerDefs;
    std::string layer3d = "3DTAGLIATO";
    std::string layer2d = "2DTAGLIATO";

    struct Block; // the kept part of one block definition, built before anything is written
    struct Run;   // what the cut of one INSERT gathers across its nested blocks

private:
    bool collect(Block& block, Run& run, const OdDbObjectId& definition, int depth);
    OdDbObjectId writeBlock(Block& block);
    std::vector<std::string> replaced_;
    int keptWhole_ = 0;
};

void cmdTRIMOGGETTI();
