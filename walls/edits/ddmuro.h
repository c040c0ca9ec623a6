// "Opzioni generazione muri 3D": the modeless dialog of DDMURO that shows and changes the 3-D
// options of the selected wall faces (height, base, edge visibility, keep-height, taper), kept
// on each face as EDFX5$_$DDMURO-. It follows the pick-first selection while it is open.
#pragma once

#include <string>
#include <vector>

#include "db/resbuf.h"
#include "ui/afxwin.h"

inline constexpr const char* kDDMuroSecondDialog = "\nNon è possibile avviare una seconda finestra Opzioni Muri 3D";
inline constexpr const char* kDDMuroBadHeight = "Valore non ammesso per altezza faccia";
inline constexpr const char* kDDMuroBadBase = "Valore non ammesso per base faccia";
inline constexpr const char* kDDMuroBadTaper = "Valore non ammesso per rastremazione";
inline constexpr const char* kDDMuroPerimeterPrompt = "\nSelezionare una linea o arco del perimetro esterno";
inline constexpr const char* kDDMuroNotAWallFace = "\nL'entità selezionata non è ne una linea ne un arco di un muro";
inline constexpr const char* kDDMuroDifferent = "DIVERSI";

// A wall-face test on what an entity list says: a LINE or ARC whose layer is a wall layer.
// With storey layers the layer is cut at its first "$" and compared with "EDFX" + each name;
// without them the whole layer name is compared. Case does not matter.
bool isDDMuroWallFace(const std::string& entityType, const std::string& layer,
                      const std::vector<std::string>& wallLayers, bool storeyLayers);

class CDlgDDMuro : public CDialog {
public:
    CDlgDDMuro();
    ~CDlgDDMuro() override;

    bool isWallFaceEntity(const ads_name entity) const;
    // Keeps only the wall faces of the set and takes it over (the previous set is freed); a
    // null or empty name gives the dialog no faces.
    void takeSelection(const ads_name set);
    void refreshFromSelection();
    void applyToSelection();
    void selectPerimeter();
    // "Chiudi", Escape, a document switch: the set is freed and the window goes.
    void close();

    std::vector<std::string> wallLayers;
    bool storeyLayers = true;
    std::string baseText = "0.0", taperText = "0.0", heightText;
    int edgeVisibility = 0; // 0..3, -1 for none
    int keepHeight = 0;     // 0, 1, 2 for differing values
    int fromStorey = 1;     // "Da piano"
    ads_name selection{0, 0};

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    void PostNcDestroy() override;

private:
    void freeSelection();
    void onFromStoreyClicked();
    void onHeightChanged();
};

// The one open dialog; null when closed.
extern CDlgDDMuro* gDlgDDMuro;

void cmdDDMURO();
// Closes the dialog through its cancel, when it is open.
void closeDDMuroDialog();
// The pick-first selection changed: the open dialog takes the wall faces of the new one.
void ddmuroPickfirstModified();
