// Wall types and the external side of wall faces: DEFMURI gives chosen wall LINEs a type of
// the wall-type library (and can draw the strata of the level's walls), ATTMURI marks the faces
// that lie on the outside. Both write only EDFX5$_$DATITIPOMURO- (item 1 the type, item 2 the
// external flag). While either waits for the user, an EDFX_MUROESTERNO in model space shows
// the walls; it is erased on every way out of the command, so no saved drawing holds one.
#pragma once

#include <string>
#include <vector>

#include "common/module_class.h"
#include "db/OdDbObject.h"
#include "db/resbuf.h"
#include "ui/afxwin.h"
#include "walls/types/walltype_library.h"

struct Facciata;
struct MuroRec;
struct WallModelFace;
class CFACCIATE;

// The preview of the two commands. Every list is borrowed from the command's graph or model,
// which outlives the entity.
class EDFX_MUROESTERNO : public OdDbEntity {
    EDFX_DECLARE_MODULE_CLASS(EDFX_MUROESTERNO);

public:
    ~EDFX_MUROESTERNO() override;

    const Facciata* facades = nullptr;    // straight facades drawn when one of their LINEs is external
    const WallModelFace* faces = nullptr; // wall-model faces, each in its colour
    const MuroRec* walls = nullptr;       // both faces of each wall, each in its colour

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

// Opens the object for write and hands it out only when it is an EDFX_MUROESTERNO: 0; another
// class is closed again (63), a null id gives 21, a failed open its own status.
int openMuroEsternoForWrite(const OdDbObjectId& id, EDFX_MUROESTERNO*& out);

// The preview appended to model space for the life of this object (or until erase()).
class MuroEsternoPreview {
public:
    MuroEsternoPreview() = default;
    ~MuroEsternoPreview() { erase(); }
    MuroEsternoPreview(const MuroEsternoPreview&) = delete;
    MuroEsternoPreview& operator=(const MuroEsternoPreview&) = delete;

    // False when the preview cannot be appended.
    bool show(const Facciata* facades, const WallModelFace* faces, const MuroRec* walls);
    void erase();

private:
    OdDbObjectId id_;
};

// Writes the external flag (0 or 1) into every LINE face of the facade; ARC faces are left
// alone. Clearing the flag never gives xdata to a face without the application; setting it
// there writes {"Muro Generico", 1}.
void setExternalFlagOfFacade(const Facciata* facade, int flag);

// Rewrites EDFX5$_$DATITIPOMURO- of one face: item 1 becomes `wallType` when given, item 2
// `flag` when 0 or more (inserted after item 1 when missing or not a 1070). A face without the
// application gets {wallType or "Muro Generico", flag or 0} only with `create`. False when the
// face cannot be read or written.
bool writeWallTypeXdata(const ads_name face, const char* wallType, int flag, bool create);

// Asks for objects and writes the type on the wall LINEs of the floor level among them (item 2
// kept or 0). False on cancel, or when nothing suitable was chosen (no message).
bool assignWallTypeToSelectedLines(const std::string& wallType, double level);

// ATTMURI's interaction on a graph of LINE faces: a pick marks the facade external,
// "Elimina" clears every facade, "Perimetro" marks the closed outline of a picked facade.
void pickExternalSide(CFACCIATE& graph);

// The rows of the assignment dialog draw themselves: name, a colour swatch, priority.
class CDefMuriListCtrl : public CListCtrl {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
};

// "Assegnazione tipi di muro 2D": the wall type to assign (or whose strata to draw).
class CDlgDefMuri : public CDialog {
public:
    enum Action { kNone = 0, kAssign = 1, kDraw = 2 };

    CDlgDefMuri(const CListMuri& library, std::string preselect, CWnd* parent = nullptr);

    std::string wallTypeName; // in: the row to preselect; out: the type chosen
    int action = kNone;
    const CListMuri& wallTypes;
    CDefMuriListCtrl list;
    int rowCount = 0;

    // Picture shown for the row (resource "IDB_" + it).
    std::string pictureOfRow(int row) const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void fillRows();
    void onSelectionChanged();
    void finish(int chosen);
    std::vector<const CMuro*> rowTypes_; // library type of each row; null for the built-in row
};

void cmdDEFMURI();
void cmdATTMURI();
