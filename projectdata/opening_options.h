// The drawing options of doors and windows: the sheet "Opzioni aperture" (OPZAPER) whose pages
// store them as the drawing's defaults or apply them to chosen openings, and the option pairs
// that an opening carries in its EDFX5$_$PARASPEC- xdata.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "common/advctrl.h"
#include "db/OdDbObjectId.h"
#include "db/resbuf.h"
#include "projectdata/layer_defs.h"
#include "ui/afxdlgs.h"

inline constexpr const char* kAppSpecialParameters = "EDFX5$_$PARASPEC-";
inline constexpr const char* kAppOpeningSchedule = "EDFX6$_$ABINFISSI_OBJ-";
inline constexpr const char* kAppOpeningTag = "EDFX5$_$TAG3DISTR-";

// The pages, by their index in the sheet.
enum class OpeningOptionsPage : int { Comuni = 0, Finestre = 1, PorteFinestre = 2, Porte = 3 };

// What a page holds: one control per value, in the order of the page's apply values.
struct OpeningOptionControl {
    enum Kind : int { Number, Check, InvertedCheck };
    int control;
    int variable; // reserved variable of the opening; 0 for an apply value no variable takes
    int item;     // settings item; -1 for a bit of CALC_INT_SEZ
    int bit;      // the bit's mask when item is -1
    Kind kind;
};
std::span<const OpeningOptionControl> openingOptionControls(OpeningOptionsPage page);

// The option pairs of an opening (1070 number, 1040 value), 21 of them: the values from
// `variableValue` when given, else the drawing's defaults. Null when EDFX_SETUP cannot be
// opened; the caller releases the list.
resbuf* buildOpeningOptionList(const std::function<double(int variable)>& variableValue = {});

// One option pair of an opening's PARASPEC items: its number and a copy of its value.
struct ParaspecPair {
    int number;
    OdRbList value;
};
// The pairs from the application's first item (the one after its 1001) while the number item
// is a 1070 with a value of the same application after it; `rest`, when given, gets a copy of
// whatever follows the pairs in the application.
std::vector<ParaspecPair> splitParaspecItems(const resbuf* items, OdRbList* rest = nullptr);

// Which page's openings an opening is: a door or a window by the family of its schedule data,
// a french window being a window whose opening reaches down to its floor level.
enum class OpeningKind { Other, Window, FrenchWindow, Door };
OpeningKind openingKindOf(const ads_name entity);

// Module state, kept for the life of the module: the page the sheet opens on and whose values
// are applied, the apply request (negative none, 1 apply) and the seven apply values.
int& lastOpeningOptionsPage();
double& openingOptionsApplyRequest();
std::array<double, 7>& openingOptionsApplyValues();

class COpeningOptionsPage : public CPropertyPage {
public:
    COpeningOptionsPage(UINT templateId, OpeningOptionsPage page);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    double valueOf(const OpeningOptionControl& c);
    bool save();
    void fillApplyValues();
    void finish(bool store, bool apply);

    OpeningOptionsPage m_page;
    std::vector<std::unique_ptr<CadvNumEdit>> m_edits; // one per control, null for check boxes
};

class CopzAper : public COpeningOptionsPage {
public:
    CopzAper();
};
class CopzFinestre : public COpeningOptionsPage {
public:
    CopzFinestre();
};
class CopzPfinestre : public COpeningOptionsPage {
public:
    CopzPfinestre();
};
class CDlgPorte : public COpeningOptionsPage {
public:
    CDlgPorte();
};

class COpzApertureSheet : public CPropertySheet {
public:
    explicit COpzApertureSheet(UINT startPage = 0);
    CopzAper comuni;
    CopzFinestre finestre;
    CopzPfinestre pfinestre;
    CDlgPorte porte;

protected:
    BOOL OnInitDialog() override;

private:
    CButton m_applica, m_salva, m_salvaApplica;
};

// The apply loop: the options of `page` with `values` written into the chosen openings of that
// page's kind, each regenerated. Escape undoes what it had changed. False when it stopped.
bool applyOpeningOptions(OpeningOptionsPage page, const std::array<double, 7>& values,
                         const std::vector<OdDbObjectId>& chosen, const AAR_LAYERC& layerDefinitions);
