// The drawing's settings objects: ten classes of the module kept in the named-objects
// dictionary ("EDIFEX_6", and "EDIFEX_IFC2019" for the IFC property sets), their registration,
// their file layouts and the open-or-create accessors through which the program reaches them.
// Nothing is cached: every reader opens, reads and closes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/module_class.h"
#include "db/OdDbObject.h"
#include "projectdata/ifc_propertyset.h"
#include "projectdata/layerpov.h"
#include "projectdata/setup_items.h"

class OdDbDatabase;

inline constexpr const char* kSettingsDictionaryKey = "EDIFEX_6";
inline constexpr const char* kIfcSettingsDictionaryKey = "EDIFEX_IFC2019";
// The version every DWG layout begins with (the property sets have their own).
inline constexpr int16_t kSettingsDwgVersion = 8;
inline constexpr int16_t kIfcPropertySetDwgVersion = 2020;
// Counts are 16-bit in both layouts: longer lists are saved cut to this many entries.
inline constexpr int kSettingsMaxCount = 32767;
// A print scale's denominator is 16-bit in both layouts, and so is SFATSCALA that names it.
inline constexpr int kLargestPrintScale = 32767;

// One tagged item's value as the settings objects file it. DWG: the value its type code calls
// for (the code itself is the caller's); an unknown code reads no value and sets only the type;
// false on a failing read (a null item reads and drops the value). DXF: one group whose code is
// the type code; false, the group given back, at a group that is no item.
bool rdSetupValue(OdDbDwgFiler* f, int16_t code, SetupItem* item);
void wrSetupValue(OdDbDwgFiler* f, const SetupItem& item);
bool rdDxfSetupItem(OdDbDxfFiler* f, SetupItem& item);

// The drawing the settings are read from: the current document's database (null when the
// host has bound none).
OdDbDatabase* settingsWorkingDatabase();

// One print scale: its denominator (50 for 1:50) and the ten factors of the drafting tools.
struct AA_FSCALA {
    int scale = 0;
    std::array<double, 10> factors{};
    friend bool operator==(const AA_FSCALA&, const AA_FSCALA&) = default;
};
using AAR_FSCALA = std::vector<AA_FSCALA>;

// One storey.
struct AA_PIANO {
    double level = 0.0;              // floor level, the storey's identity
    double height = 0.0;             // above the floor level
    uint8_t on = 1;                  // 1 shown, 0 switched off
    int marcapiano = 0;              // visible horizontal edges of the 3-D wall faces: 0 both .. 3 none
    std::vector<std::string> layers; // further layers of the storey, as entered
    friend bool operator==(const AA_PIANO&, const AA_PIANO&) = default;
};
// The storey table, in the order the storeys were added.
class AAR_PIANI : public std::vector<AA_PIANO> {};

// What every settings class declares: the members of a module class (common/module_class.h)
// and the four filer operations.
#define EDFX_SETTINGS_CLASS_MEMBERS(ClassName)                                                                         \
    EDFX_DECLARE_MODULE_CLASS(ClassName);                                                                              \
                                                                                                                       \
public:                                                                                                                \
    OdResult dwgInFields(OdDbDwgFiler* filer) override;                                                                \
    void dwgOutFields(OdDbDwgFiler* filer) const override;                                                             \
    OdResult dxfInFields(OdDbDxfFiler* filer) override;                                                                \
    void dxfOutFields(OdDbDxfFiler* filer) const override

// The 373 settings items.
class EDFX_SETUP : public OdDbObject {
    EDFX_SETTINGS_CLASS_MEMBERS(EDFX_SETUP);

public:
    EDFX_SETUP();
    // Every item its type code and built-in default.
    void setDefaults();
    // Direct access to an open object; null for an index outside 0..372.
    const SetupItem* item(int index) const;
    SetupItem* itemForWrite(int index);
    std::span<const SetupItem, kSetupItemCount> items() const;
    std::span<SetupItem, kSetupItemCount> itemsForWrite();

private:
    std::array<SetupItem, kSetupItemCount> m_items;
};

// The print-scale table.
class EDFX_FSCALA : public OdDbObject {
    EDFX_SETTINGS_CLASS_MEMBERS(EDFX_FSCALA);

public:
    // Rows for 1:50 and 1:100.
    void setDefaults();
    const AAR_FSCALA& table() const;
    AAR_FSCALA& tableForWrite();

private:
    AAR_FSCALA m_table;
};

// Layer wildcards to generate and not to generate.
class EDFX_GENGRUPPO : public OdDbObject {
    EDFX_SETTINGS_CLASS_MEMBERS(EDFX_GENGRUPPO);

public:
    // {"*"} and {"X3D*"}.
    void setDefaults();
    const std::vector<std::string>& generate() const;
    const std::vector<std::string>& exclude() const;
    std::vector<std::string>& generateForWrite();
    std::vector<std::string>& excludeForWrite();

private:
    std::vector<std::string> m_generate;
    std::vector<std::string> m_exclude;
};

// The drawing's IFC property-set templates (under "EDIFEX_IFC2019").
class EDFX_IFCPROPERTYSET : public OdDbObject {
    EDFX_SETTINGS_CLASS_MEMBERS(EDFX_IFCPROPERTYSET);

public:
    void setDefaults(); // no sets
    const IfcPropertySetList& sets() const;
    IfcPropertySetList& setsForWrite();

private:
    IfcPropertySetList m_sets;
};

// Layers on which walls are drawn in plan; "2DMURI" always comes first after reading.
class EDFX_LAYERMURI : public OdDbObject {
    EDFX_SETTINGS_CLASS_MEMBERS(EDFX_LAYERMURI);

public:
    void setDefaults(); // {"2DMURI"}
    const std::vector<std::string>& list() const;
    std::vector<std::string>& listForWrite();

private:
    std::vector<std::string> m_list;
};

// Wildcards of the layers that cast shadows.
class EDFX_LAYEROMBRA : public OdDbObject {
    EDFX_SETTINGS_CLASS_MEMBERS(EDFX_LAYEROMBRA);

public:
    void setDefaults();
    const std::vector<std::string>& list() const;
    std::vector<std::string>& listForWrite();

private:
    std::vector<std::string> m_list;
};

// Folders searched for parametric-object definitions.
class EDFX_LIBOBJOPT : public OdDbObject {
    EDFX_SETTINGS_CLASS_MEMBERS(EDFX_LIBOBJOPT);

public:
    void setDefaults(); // empty
    const std::vector<std::string>& list() const;
    std::vector<std::string>& listForWrite();

private:
    std::vector<std::string> m_list;
};

// Rendering materials by layer; the rows of LAYERPOV.DEF come first after reading.
class EDFX_MATPOV : public OdDbObject {
    EDFX_SETTINGS_CLASS_MEMBERS(EDFX_MATPOV);

public:
    void setDefaults(); // the rows of LAYERPOV.DEF on the support path, or none
    const AAR_LAYERPOV& rows() const;
    AAR_LAYERPOV& rowsForWrite();

private:
    AAR_LAYERPOV m_rows;
};

// The storey table.
class EDFX_PIANI : public OdDbObject {
    EDFX_SETTINGS_CLASS_MEMBERS(EDFX_PIANI);

public:
    void setDefaults(); // one storey: level 0, height SFTMTCM x 275, on, marcapiano 0, no layers
    const AAR_PIANI& storeys() const;
    AAR_PIANI& storeysForWrite();

private:
    AAR_PIANI m_storeys;
};

// Wall thicknesses 1 to 5.
class EDFX_SPESSMURI : public OdDbObject {
    EDFX_SETTINGS_CLASS_MEMBERS(EDFX_SPESSMURI);

public:
    EDFX_SPESSMURI();
    void setDefaults(); // 30, 10, 15, 20, 40
    const std::array<double, 5>& thicknesses() const;
    std::array<double, 5>& thicknessesForWrite();

private:
    std::array<double, 5> m_thick{};
};

// Registers the ten classes in the order of the module's load (OdError 313 from the first one
// already registered) and unregisters them. The module's load puts EDFX_IFC_SETUP between
// EDFX_MATPOV and EDFX_IFCPROPERTYSET, so it calls the rxInit functions one by one.
void registerSettingsClasses();
void unregisterSettingsClasses();

// Open-or-create accessors. Each returns the object open for read (forRead) or write, or open
// for write when it was just created with its defaults; the caller closes it and never deletes
// it. Null only when there is no drawing, when the settings dictionary cannot be made in read
// mode, when the class is not registered, or when the key holds an object of another class;
// openPianiObject(true) also gives null, creating nothing, while the drawing has no storeys.
EDFX_SETUP* openSetupObject(bool forRead);
EDFX_FSCALA* openFscalaObject(bool forRead);
EDFX_PIANI* openPianiObject(bool forRead);
// These open for write and mark the object modified at once.
EDFX_GENGRUPPO* openGenGruppoObject();
// The read form creates nothing: null when the drawing has none.
EDFX_GENGRUPPO* openGenGruppoObject(bool forRead);
EDFX_IFCPROPERTYSET* openIfcPropertySetObject();
EDFX_LAYERMURI* openLayerMuriObject();
EDFX_LAYEROMBRA* openLayerOmbraObject();
EDFX_LIBOBJOPT* openLibObjOptObject();
// Read: the object open for read, or null (nothing created) when the drawing has none.
EDFX_LIBOBJOPT* openLibObjOptObject(bool forRead);
EDFX_MATPOV* openMatPovObject();
EDFX_SPESSMURI* openSpessMuriObject();
