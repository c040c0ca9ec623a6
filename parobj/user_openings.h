// User-defined openings: a window or door drawn in elevation with its labelled components,
// written as an object definition into the USERLIB folder beside the configuration file, so
// that it is inserted into walls like the library's openings.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "parobj/opening_labels.h"
#include "ui/afxwin.h"

using OpeningRing = std::vector<std::array<double, 2>>;

class CINFISSI {
public:
    // The switches, names and unit factor the settings hold.
    CINFISSI();

    OpeningRing inner, outer; // the hole on the inner and on the outer face; outer empty: equal faces
    std::vector<OpeningComponent> components;
    bool sill = true, distancesFromInner = false, illuminating = true, plan2d = true;
    int nextNumber = 8000;
    double unitFactor = 1.0;
    std::string sillLayer = "2DFINESTRE_S";
    std::string group = "APERTURE";
    std::string fileName = "NOME";

    // A numbered constant of that value (within the tolerance), allocated when new.
    int valueVariable(double value);
    // Everything after the first two lines ("DIS" and the group); false without an inner contour.
    bool writeDefinitionBody(std::string& out);
    // One 3DFACE over value variables at the depth variable; flags as group 70.
    void write3DFace(std::string& out, const std::string& layer, const std::array<std::array<double, 2>, 4>& corners,
                     int depth, int flags);

private:
    struct ValueVariable {
        int number;
        bool constant; // a scaled constant, else an expression
        double value;
        std::string expression;
    };
    std::vector<ValueVariable> values_;
    void writeComponent(std::string& out, const OpeningComponent& c, std::size_t index);
};

// Holes that share runs of edges joined into one outline each, repeated until no two share an
// edge. Rings are taken counter-clockwise.
std::vector<OpeningRing> mergeAdjacentHoles(std::vector<OpeningRing> holes);

class CDIAG_DEFINFISSI : public CDialog {
public:
    explicit CDIAG_DEFINFISSI(CWnd* parent = nullptr);
    // Once "Salva" was pressed: the folder the definition goes to and its checked name.
    std::string folder, fileName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

void cmdDEFINF();
