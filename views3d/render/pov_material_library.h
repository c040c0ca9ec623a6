// DEFMATPOV: "Definizione materiali", the user's own materials (edifoxUser2.inc) among the
// catalogue of TEXTUREPOV.DEF: added, changed, deleted, and previewed by rendering a small box of
// the material with the engine, waited for within a time limit. OK writes both files back.
#pragma once

#include <string>
#include <vector>

#include "common/advctrl.h"
#include "ui/afxwin.h"
#include "views3d/render/pov_category_tree.h"
#include "views3d/render/pov_tables.h"

inline constexpr const char* kMsgSelectPosition =
    "Selezionare un materiale della lista nella posizione dove inserire il nuovo materiale.";
inline constexpr const char* kMsgCategorySelected =
    "L'elemento selezionato nella lista è una categoria. Selezionare un materiale nella lista.";
inline constexpr const char* kMsgEmptyName = "Il nome del materiale non può essere vuoto.";
inline constexpr const char* kMsgNotIdentifier =
    "Il nome del materiale deve cominciare con una lettera e contenere solo lettere, cifre e _.";
inline constexpr const char* kMsgDuplicate = "Un materiale con questo nome esiste già. Impossibile aggiungerlo.";
inline constexpr const char* kMsgImageMissing =
    "Se si definisce un materiale tipo immagine occorre specificare il nome del file immagine";
inline constexpr const char* kMsgNameChanged = "Il nome materiale è cambiato usare Aggiungi per creare un nuovo materiale";
inline constexpr const char* kMsgDeleteCategory = "Non è possibile eliminare l'etichetta di categoria";
inline constexpr const char* kMsgOnlyMaterial = "Non è possibile eliminare l'unico materiale della categoria";
inline constexpr int kPreviewSeconds = 60;

// The roughness slider: position 0 is 0.0005, p >= 1 is (p - 1)^2 * 0.00276 + 0.001.
double roughnessOfPosition(int position);
int positionOfRoughness(double value);

// The preview scene of a material: a camera, a light, the material declared, three faces of a
// box and a floor.
std::string materialPreviewScene(const AA_MATERIALIPOV& m);

class DEFMATPOVRAY : public CDialog {
public:
    explicit DEFMATPOVRAY(CWnd* parent = nullptr);
    ~DEFMATPOVRAY() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;

    AAR_MATERIALIPOV users;
    AAR_TEXTUREPOV catalogue;
    std::string supportFolder;
    AA_MATERIALIPOV current; // what the controls show
    std::string name, rgbText;

    int rowOfListIndex(int index) const;
    void fillMaterialList(int selectRow);
    void showMaterial();
    void showPreview(const std::string& material);

private:
    void onMaterialType();
    void onChooseColour();
    void onChooseImage();
    void onSave();
    void onDelete();
    void onAdd();
    void onPreview();
    void onCategoryChanged();
    void onMaterialSelected();
    void setButtons(bool on);
    bool readScale();

    CTreeCtrl tree_;
    CListBox list_;
    CadvNumEdit scale_;
    CadvColorStatic swatch_;
    CStatic picture_;
    CSliderCtrl ambient_, diffuse_, specular_, roughness_, reflection_;
    PovCategoryTree cats_;
    std::vector<int> rows_;
    HBITMAP fallback_ = nullptr, shown_ = nullptr;
};

void cmdDEFMATPOV();
