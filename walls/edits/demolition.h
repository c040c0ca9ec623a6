// The state of works of a renovation: wall stretches demolished (removed from the walls and
// drawn again as plain lines on demolition layers), openings closed (the object kept, redrawn
// on demolition layers and marked), both restored, and holes of any outline cut through a wall
// as one-off opening objects.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "db/resbuf.h"

class CCANCMURO;

inline constexpr const char* kAppDemolished = "EDFX6$_$XDEMOL-";
inline constexpr const char* kHoleDefinitionName = "$$TEMP$$__$$";

inline constexpr const char* kMsgPickDemolition = "\nSelezionare apertura da chiudere o muro da demolire:";
inline constexpr const char* kMsgNeitherWallNorOpening =
    "\nOggetto selezionato non è ne una linea di muro ne una apertura";
inline constexpr const char* kMsgSelectToRestore = "\nSelezionare gli oggetti da ripristinare";
inline constexpr const char* kMsgPickHoleProfile = "\nSelezionare il profilo:";
inline constexpr const char* kMsgPickHolePoint = "\nSelezionare il punto di inserimento dell'apertura:";
inline constexpr const char* kMsgNoConfigurationFolder =
    "\nCartella di configurazione (edfxDconfig.cfg) non trovata: foro non inserito";
inline constexpr const char* kMsgHoleNotWritten =
    "\nImpossibile scrivere la definizione del foro %s: foro non inserito";
inline constexpr const char* kMsgHoleTooFewVertices = "\nIl profilo ha meno di tre vertici: foro non inserito";
inline constexpr const char* kMsgNoObjectEngine = "\nInserimento degli oggetti parametrici non disponibile: foro non "
                                                  "inserito";

// The demolition name of a layer: the mark before it, or after it with `suffix`.
std::string demolitionLayerName(const std::string& layer, const std::string& mark, bool suffix);
// The layer a demolition name came from; false when the name does not carry the mark on its
// side or is no longer than the mark.
bool restoredLayerName(const std::string& layer, const std::string& mark, bool suffix, std::string& restored);
// The drawing's mark (LDEMOCONCAT, "X" when empty) and side (LDEMOSUFFIX).
void readDemolitionMark(std::string& mark, bool& suffix);

// Gives an object INSERT a private copy of its block on demolition layers (entities whose
// demolition layer the layer-generation filter refuses are left out) and the mark. Nothing
// when it carries the mark already or its block is missing. The block it used before is
// purged when nothing else inserts it.
void markObjectDemolished(const ads_name object);
// Whether the entity carries the demolition mark.
bool isMarkedDemolished(const ads_name entity);
// Erases an anonymous block that no INSERT of the drawing names any more.
void purgeBlockIfUnreferenced(const std::string& blockName);

// The two demolished lines of a stretch removed in demolition mode, each on the demolition
// layer of its facade's layer. The number of lines made.
int drawDemolishedStretch(const CCANCMURO& engine);

// A hole's profile: vertices relative to the insertion point (z 0); closed when the picked
// outline came back to its first vertex (that repeated vertex dropped).
class CFOROMURO {
public:
    CFOROMURO() = default;
    ~CFOROMURO();
    CFOROMURO(const CFOROMURO&) = delete;
    CFOROMURO& operator=(const CFOROMURO&) = delete;

    // Takes the picked vertices (world) and the insertion point: relative coordinates, a
    // repeated first vertex dropped (closed), vertices on the segment between their
    // neighbours removed, counter-clockwise.
    void setProfile(const std::vector<GeomPoint>& picked, const GeomPoint& insertion);
    int vertexCount() const;
    // The definition's text, one item a line (CR LF).
    std::string holeDefinitionText() const;
    // Writes the definition as `name`.TXT into `folder` (complete or not at all): 0 done, 254
    // the file cannot be written.
    int writeHoleDefinitionFile(const std::string& folder, const std::string& name) const;
    // Writes a definition of its own for this run into the configuration folder, inserts it
    // through the object engine and removes the file again: 0 done, 254 the file cannot be
    // written, 255 the folder is not found, 253 no engine. Each failure is told.
    int writeHoleDefinition();

    VertexNode* ring = nullptr;
    uint8_t closed = 0;
};

// The vertices of a closed outline picked by the user: an LWPOLYLINE, a CIRCLE or the first of
// a chain of LINEs and ARCs; arcs in chords no longer than print-scale factor 0. A closed
// outline ends with its first vertex again; an open chain does not. Empty on cancel.
std::vector<GeomPoint> pickHoleProfileOutline(const char* prompt, int chordMode, int minVertices);

void cmdDEMOMURO();
void cmdRIPRIAPER();
void cmdMFORO();
