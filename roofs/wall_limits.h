// Roof elements and 3-D stairs as the upper or lower limit of wall LINEs (DDFMURO). A wall line
// carries, per limit, 1040 constant height (upper: 0 = the storey height), 1070 overlap flag,
// then one 1000 handle per associated element, in the reverse of the order of selection.
#pragma once

#include <string>
#include <vector>

#include "db/OdDbObjectId.h"
#include "walls/facade/functional_lines.h"
#include "walls/faces/wall_faces.h"
#include "db/resbuf.h"
#include "resources/roofs_dialogs.h"
#include "ui/afxwin.h"

inline constexpr const char* kAppAssocFaldeSup = "EDFX11CAD$_$ASSOCFALDESUP-";
inline constexpr const char* kAppAssocFaldeInf = "EDFX11CAD$_$ASSOCFALDEINF-";

// The wall LINEs of a selection (associate: the prompt to add, else the one to detach); false
// on cancel or an input error, true also for an empty set.
bool selectWallLinesForLimits(std::vector<OdDbObjectId>& lines, bool associate);
// The handles of the roof elements (flag word at most 15) and 3-D stairs selected, in order.
bool selectLimitElements(std::vector<std::string>& handles);
// The association of `app` on the entity: false when it has none.
bool readLimitAssociation(const ads_name entity, const char* app, std::vector<std::string>& handles, double& height,
                          int& flag);
// Replaces the association of `app` on every line (handles written in reverse).
void writeLimitAssociation(const std::vector<OdDbObjectId>& lines, const char* app, double height, int flag,
                           const std::vector<std::string>& handles);
// Takes the association of `app` off every line that has it.
void removeLimitAssociation(const std::vector<OdDbObjectId>& lines, const char* app);
// Highlights (or unhighlights and empties) the elements; with `on` false when one is missing.
bool highlightLimitElements(std::vector<std::string>& handles, bool on);
// The planes of the roof elements and 3-D stairs that the lines of a wall carry as their upper
// (or lower) limit, outlines at `baseHeight`; for a lower limit a roof element gives its top
// face. Null when none qualifies (the caller frees the list). `overlapFlag` takes the last
// line's overlap choice that is set; `constantHeight` its constant height (an upper one only
// when not 0).
FaldaPlane* collectAssociatedLimitPlanes(const FacciataSegment* segments, double baseHeight, bool& overlapFlag,
                                         double& constantHeight, bool upper);
// The plane over the plan midpoint of p-q: the lowest when exactly one of `lowest` and
// `invert` is set, else the highest; equal heights keep the earlier record. Null when no
// outline holds the midpoint (an edge counts as inside).
const FaldaPlane* pickFaldaPlaneAtMidpoint(const FaldaPlane* planes, const GeomPoint& p, const GeomPoint& q,
                                           bool lowest, bool invert);
// Q, the crossings of P-Q with the outline edges (nearest Q first), then P; crossings within
// the tolerance of an end or of each other count once. The caller frees the list.
VertexNode* splitSegmentAtFaldaEdges(const GeomPoint& p, const GeomPoint& q, const FaldaPlane* planes);
// The handles of `line`'s association that name no element any more are dropped from it; the
// number dropped.
int dropMissingLimitElements(const ads_name line, const char* app);

// "Assegnazione limiti": modeless, one at most (gDlgDDFMuro, null when closed).
class CDlgDDFMuro : public CDialog {
public:
    CDlgDDFMuro();
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override { OnCancel(); }
    void PostNcDestroy() override;

    std::vector<std::string> highlighted;

private:
    void associate(bool upper);
    void detachAll(bool upper);
    void showAssociated(bool upper);
    void clearHighlight();
};
extern CDlgDDFMuro* gDlgDDFMuro;
void closeDDFMuroDialog();

void cmdDDFMURO();
