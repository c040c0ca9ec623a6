// Chains of the host's own dimensions in the plan: QE through the facades of the walls (along a
// line of points crossing them, or walking from a first to a last facade), QPUNTO across the
// walls on both sides of a picked point, QV through picked vertices; and their option dialogs.
#pragma once

#include <string>
#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "ui/afxwin.h"
#include "walls/facade/facciate.h"

inline constexpr const char* kMsgChainIncoherent = "\nPunti e opzione orientamento non sono coerenti";
inline constexpr const char* kMsgTooFewChainPoints = "\nNon ci sono punti sufficienti per quotare";
inline constexpr const char* kMsgFacadePerpendicular = "\nLa facciata selezionata è perpendicolare alla direzione di quota";
inline constexpr const char* kMsgNotAValidLine = "\nL'oggetto selezionato non è una linea valida";
inline constexpr const char* kMsgNotALine = "\nL'oggetto selezionato non è una linea";
inline constexpr const char* kMsgNoCrossedFacades = "\nNon ci sono facciate che incrociano la direzione di quotatura";

// Which points of a facade a chain takes.
enum class FacadePoints { kWallsOnly = 0, kOpeningAxes = 1, kOpeningJambs = 2 };

// The facade's points for a chain at `angle`, appended to `points` unless an equal one is there.
void addFacadeDimensionPoints(std::vector<GeomPoint>& points, const Facciata* facade, FacadePoints mode,
                              double angle);

// The facades of a graph by their ends, sorted on x: the facade that continues a walk at a
// point is found in logarithmic time rather than by a scan of the graph.
class FacadeEnds {
public:
    explicit FacadeEnds(const CFACCIATE& graph);
    // A facade other than those left out with an end at p; the other end in `next`.
    Facciata* at(const GeomPoint& p, const Facciata* skip1, const Facciata* skip2, GeomPoint& next) const;
    // The straight facade whose ends are p and q, in either order.
    Facciata* between(const GeomPoint& p, const GeomPoint& q) const;

private:
    template <class Fn>
    Facciata* find(const GeomPoint& p, Fn&& accept) const;
    struct End {
        GeomPoint p;
        Facciata* f;
        bool start;
    };
    std::vector<End> ends_;
};

// The two jambs of an opening on a straight facade's line: a straight opening's jambs, or the
// jamb and the corner of the corner opening's leg along the facade. False for other kinds.
bool openingJambsOnFacade(const AperturaTag* opening, const Facciata* facade, GeomPoint& j1, GeomPoint& j2);

// 1 with the angle of the dimension line typed or taken from a picked LINE; 0 on Escape.
int askDimensionLineAngle(double& angle, bool offerPreferences);

// A choice of a radio group stored in a settings item: a value that matches none of its
// `count` buttons takes the default.
int setupChoice(int item, int count, int fallback);

// Pictures standing for the buttons of a radio group: a click on picture k chooses k (the
// other fields kept as typed).
void bindPictures(CDialog& dlg, int firstPicture, int count, int& member);

// Options shared by the three dialogs: a dimension style chosen among the drawing's.
class CDlgDimensionStyle : public CDialog {
public:
    CDlgDimensionStyle(UINT id, CWnd* parent) : CDialog(id, parent) {}
    std::string style;
    std::string layer;

protected:
    // The drawing's styles listed, then the fields shown.
    BOOL OnInitDialog() override;
    void fillStyles();
};

class CDlgQe : public CDlgDimensionStyle {
public:
    explicit CDlgQe(CWnd* parent = nullptr);
    void load();
    void store() const;
    int pointSource = -1; // 0 "Intersezione", 1 "Facciate", -1 closed with Enter
    int orientation = -1, facadePoints = -1, crossingLines = -1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CDlgQPunto : public CDlgDimensionStyle {
public:
    explicit CDlgQPunto(CWnd* parent = nullptr);
    void load();
    void store() const;
    int orientation = -1, openingPoints = -1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CDlgQV : public CDlgDimensionStyle {
public:
    explicit CDlgQV(CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
