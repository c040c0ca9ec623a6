// The IFC export settings of a drawing: the object EDFX_IFC_SETUP in "EDIFEX_6" (file folder and
// name, header texts, designer, organisation, project and building texts, units), and IFCGEN,
// which edits it in the sheet "Dati generali file IFC".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/module_class.h"
#include "db/OdDbObject.h"
#include "projectdata/setup_items.h"
#include "ui/afxdlgs.h"

inline constexpr int kIfcSetupItemCount = 19;
inline constexpr int16_t kIfcSetupDwgVersion = 2020;
inline constexpr const char* kIfcSetupKey = "EDFX_IFC_SETUP";

// Item numbers.
enum IfcSetupIndex : int {
    kIfcFolder = 0,
    kIfcFileName = 1,
    kIfcAuthor = 2,
    kIfcOrganisation = 3,
    kIfcAuthorisation = 4,
    kIfcPersonCode = 5,
    kIfcPersonTitle = 6,
    kIfcPersonGiven = 7,
    kIfcPersonFamily = 8,
    kIfcOrgName = 9,
    kIfcOrgDescription = 10,
    kIfcProjectName = 11,
    kIfcProjectDescription = 12,
    kIfcProjectPhase = 13,
    kIfcBuildingName = 14,
    kIfcBuildingDescription = 15,
    kIfcLengthUnit = 16,
    kIfcAreaUnit = 17,
    kIfcVolumeUnit = 18,
};

// A tagged value: the settings items' own type.
using IfcSetupItem = SetupItem;

class EDFX_IFC_SETUP : public OdDbObject {
    EDFX_DECLARE_MODULE_CLASS(EDFX_IFC_SETUP);

public:
    ~EDFX_IFC_SETUP() override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

    // The 19 defaults; folder and name from DWGPREFIX and DWGNAME now.
    void setDefaults();
    const IfcSetupItem& item(int index) const;
    IfcSetupItem& itemForWrite(int index);
    // Text of a text item, empty otherwise; code of a 16-bit item, -1 otherwise.
    std::string text(int index) const;
    int code(int index) const;

private:
    void fillDefaults();
    std::array<IfcSetupItem, kIfcSetupItemCount> m_items;
};

// The object of the working drawing open for read (forRead) or write, made with its defaults
// (and open for write) when missing; null when it cannot be opened. The caller closes it.
EDFX_IFC_SETUP* openIfcSetupObject(bool forRead);

// The default file name: DWGNAME less a ".xxx" extension of three characters.
std::string defaultIfcFileName(std::string_view drawingName);

// A path split as the Windows library splits it: drive ("C:"), directory (up to the last
// separator, "\" or "/"), name and extension (from the last "." of the rest).
struct IfcPathParts {
    std::string drive, dir, name, ext;
};
IfcPathParts splitIfcPath(std::string_view path);
// The folder field: a directory and no name (a drive is needed where paths have drives).
bool isValidIfcFolder(std::string_view folder);
// The file field: a name, no drive or directory, no extension or ".ifc" in any case.
bool isValidIfcFileName(std::string_view name);

inline constexpr const char* kMsgIfcFolderInvalid =
    "Il campo cartella file deve contenere solo l'unità disco e la directory del file.\nEventualmente aggiungere \\ alla fine";
inline constexpr const char* kMsgIfcFileNameInvalid =
    "Il nome file deve contenere il nome del file e l'estensione che se c'è deve essere 'ifc'";

// Sheet and pages of IFCGEN.
class CPREF_IFC;

class CDlgIfcFile : public CPropertyPage {
public:
    explicit CDlgIfcFile(CPREF_IFC* owner);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void onSelezioneCartella();
    std::string fields[5]; // items 0 to 4

protected:
    BOOL OnCommand(WPARAM w, LPARAM l) override;

private:
    CPREF_IFC* owner_;
};

class CDlgIfcProgetto : public CPropertyPage {
public:
    explicit CDlgIfcProgetto(CPREF_IFC* owner);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    std::string fields[11]; // items 5 to 15

private:
    CPREF_IFC* owner_;
};

class CDlgIfcUnita : public CPropertyPage {
public:
    explicit CDlgIfcUnita(CPREF_IFC* owner);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int units[3] = {2, 2, 2}; // items 16 to 18

private:
    CPREF_IFC* owner_;
};

class CPREF_IFC : public CPropertySheet {
public:
    explicit CPREF_IFC(UINT startPage);
    BOOL OnInitDialog() override;
    CDlgIfcFile filePage;
    CDlgIfcProgetto projectPage;
    CDlgIfcUnita unitPage;

protected:
    BOOL OnCommand(WPARAM w, LPARAM l) override;
};

// The page the sheet opens on, kept while the module is loaded.
extern int gIfcSetupLastPage;

void cmdIFCGEN();
