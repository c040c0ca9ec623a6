// Interior dimensions drawn as dimension objects: QI along every wall of a room picked by a
// point inside it (the pieces between the openings, or each whole wall), QSPEZ along the
// straight segments of a broken line; their option dialog "Opzioni quote interne".
#pragma once

#include <string>

#include "ui/afxwin.h"
#include "walls/facade/facciate.h"

inline constexpr const char* kMsgNotInsideRoom = "\nPunto non all'interno di un vano chiuso";
inline constexpr const char* kMsgOnlyStraightSegments = "\nSelezionare solo linee o tratti lineari di una polilinea!";
inline constexpr const char* kMsgFileNotFound = "Non trovo il File";

// What QI dimensions along a wall: the pieces between its openings, or the whole wall.
enum class InteriorOpenings { kPieces = 0, kWholeWall = 1 };

// QI's dimension objects along one straight facade whose inside lies towards `direction`
// (radians): with kPieces one per piece between the openings, else one for the whole facade
// with `style` in its record.
void placeFacadeDimensions(double direction, const Facciata* facade, int style, double distance, int decimals,
                           const std::string& definitionName, double level);

class CDlgQi : public CDialog {
public:
    explicit CDlgQi(CWnd* parent = nullptr);
    void load();
    void store() const;
    double distance = 0.0;
    int decimals = 0;
    int openings = -1, symbol = -1;
    int skipFunctional = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
