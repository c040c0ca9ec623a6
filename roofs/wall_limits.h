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
// The roof elements that the lines of a face carry as their upper (or lower) limit, each once,
// as planes with their outlines; null when none (the caller frees the list). `chooseHighest`
// becomes true when a line asks for the highest of overlapping elements, and `height` takes
// the constant height that a line gives (left alone when none does).
FaldaPlane* collectAssociatedLimitPlanes(const FacciataSegment* lines, bool& chooseHighest, double& height,
                                         bool upper);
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
