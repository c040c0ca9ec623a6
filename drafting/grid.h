// MAGLIA: the structural grid, a net of axis lines at a floor level on the grid layer, with
// labels at the axes' ends made by the label object "key_etiMaglia"; its options dialog.
#pragma once

#include <string>

#include "common/advctrl.h"
#include "ge/OdGe.h"
#include "ui/afxwin.h"

inline constexpr const char* kMsgGridIntervals = "Gli interassi della maglia devono essere maggiori di zero";
inline constexpr const char* kGridLabelDefinition = "key_etiMaglia";
inline constexpr const char* kGridLayer = "2DMAGLIA";

// The label of axis `index` (0 the first) of a direction whose start code is `startCode`: a
// digit counts on from its value ("9", "10", "11" ...), a letter runs through the alphabet and
// on in two letters and more ("Z", "AA", "AB" ...; lower case alike), any other character
// follows the character set; 0 (no code) gives the prefix alone.
std::string gridAxisLabel(const std::string& prefix, int startCode, int index);

class CDLGPREFABMAGLIA : public CDialog {
public:
    explicit CDLGPREFABMAGLIA(CWnd* parent = nullptr);

    int columns = 8, rows = 8;
    double horizontalInterval = 200, verticalInterval = 200;
    double elevation = 0;
    int colorIndex = 1;
    CadvColorStatic swatch;
    int left = 1, right = 0, below = 1, above = 0;
    std::string textStyle, columnPrefix, rowPrefix, columnStart, rowStart;
    double textHeight = 5;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void chooseColour();
};

// Generates and inserts one label object; the layer it went on into `layer` (empty when the
// definition generated nothing).
bool placeGridAxisLabel(const OdGePoint3d& at, int side, const std::string& text, const std::string& style,
                        double height, double sampleWidth, double elevation, std::string& layer);

void cmdMAGLIA();
