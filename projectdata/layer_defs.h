// Layer definitions of LAYERC.DEF and TCLAYERC.DEF: each generic layer name that a generator
// asks for maps to the layer actually used, with its colour, linetype, lineweight and rendering
// material. This is the file format and the pure resolution; creating layers in the drawing
// (ensureLayerExists, applyLayerSpecs) works on the host's layer table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The category of the layer files' rows: "**NAME,..." opens a category, "***NAME,..." a
// subcategory of it, "CATEGORY%NAME".
struct LayerFileCategory {
    std::string group, path;
    // Reads a line; true when it is a header line (which then names the path).
    bool read(std::string_view line);
};

struct AA_LAYERC {
    // The category, or category "%" subcategory; empty on category lines.
    std::string category;
    // The name generators ask for; on a category line the line's first field ("**Muri").
    std::string genericName;
    std::string layerName;      // empty: the generic name itself
    int colour = 7;             // colour index 1..255, 256 by layer
    std::string material = " "; // " " for none
    std::string linetype = "Continuous";
    int16_t lineweight = -3; // hundredths of a mm; -1 by layer, -2 by block, -3 default

    // Category or subcategory line ("**..." or "***...").
    bool isCategoryLine() const { return genericName.starts_with("**"); }
    // Splits the category path at its first "%".
    void splitCategoryPath(std::string& category, std::string& subcategory) const;

    friend bool operator==(const AA_LAYERC&, const AA_LAYERC&) = default;
};

class AAR_LAYERC : public std::vector<AA_LAYERC> {
public:
    // Empties the table and reads the file at `path` (found by the caller on the support path,
    // "LAYERC.DEF" or "TCLAYERC.DEF"); false, with the table empty, when it cannot be read.
    bool readLayercDefFile(const std::string& path);
    // Empties the table and reads the file's bytes (Windows-1252, CR LF or LF). Blank lines
    // give no record; line ends never reach a field.
    void parseLayercDef(std::string_view fileBytes);

    // The file's bytes: Windows-1252, CR LF. Category records as "NAME,", the others as
    // "generic,layer,colour,material,linetype,lineweight". Empty texts are written so that
    // they read back the same (an empty layer as the generic name, an empty material as " ",
    // an empty linetype as "Continuous"), commas inside a field as '_'.
    std::string formatLayercDef() const;
    // Writes the table over `path` (through a temporary file); false when it cannot.
    bool writeLayercDefFile(const std::string& path) const;

    // The first record whose generic name equals `genericName` without regard to case; null
    // when none (category lines are never found).
    const AA_LAYERC* findGeneric(std::string_view genericName) const;
};

// The file that object definitions use: "TCLAYERC.DEF" for names that begin "TC" (any case),
// else "LAYERC.DEF".
std::string layerDefinitionFileFor(std::string_view definitionName);

// What a generic name resolves to before the storey suffix is added.
struct LayerResolution {
    std::string name; // the defined layer, or the name itself
    int colour = 7;
    std::string linetype = "Continuous";
    int lineweight = -3;
    bool defined = false; // a record of the table matched
};
// A colour outside 1..255 in the record resolves to 7.
LayerResolution resolveLayerDefinition(const AAR_LAYERC& table, std::string_view name);

// Whether a new layer is created off by the view-mode rule: only in model space (TILEMODE not
// 0); mode 50 (plan) hides names beginning "3D" or "EDFX3D", mode 51 (3-D) hides "2D" or
// "EDFX2D"; any other mode hides nothing.
bool isLayerOffInViewMode(std::string_view layerName, int vxdState, bool modelSpace);

// A layer to be given its properties once created (filled by ensureLayerExists).
struct LayerSpec {
    std::string name;
    std::string linetype;
    int lineweight = -3;
    int colour = 7;
    bool off = false;
    bool needsCreating = false;
};

// The arguments of the host command that creates a layer: "_-LAYER" "_N" name "_L" linetype
// name ["_LW" mm name] "_C" colour name ["_OFF" name] "".
struct LayerCommandArg {
    enum Kind { Text, Real, Int } kind = Text;
    std::string text;
    double real = 0.0;
    int integer = 0;
    friend bool operator==(const LayerCommandArg&, const LayerCommandArg&) = default;
};
std::vector<LayerCommandArg> layerCreationCommand(const LayerSpec& spec);

// How a layer is asked for: the storey suffix (with the scheme's EDFXLAYERQP flag) and the
// view-mode rule (with VXDSTATE and whether model space is current).
struct LayerRequest {
    bool storeySuffix = false;
    double level = 0.0;
    bool layerQp = false;
    bool viewModeCheck = false;
    int vxdState = 69;
    bool modelSpace = true;
};

// The pure part of ensureLayerExists: resolves `name` through the table, adds the storey suffix
// (reusing a layer of `layerNames`, the layer table in its order, whose level matches) and
// describes the layer: needsCreating when no layer of that name (without regard to case)
// exists, off by the view-mode rule. Whether the name is a valid symbol name is the host's
// test, made by the caller on spec.name.
LayerSpec describeLayer(const AAR_LAYERC& table, std::string_view name, const LayerRequest& request,
                        const std::vector<std::string>& layerNames);

// The layer definitions of LAYERC.DEF as the host's file search finds it; false (the table left
// empty) when it is not found or cannot be read. The file is parsed again only when it changed.
bool readSupportLayerDefs(AAR_LAYERC& defs);
// readLayercDefFile, parsing the file again only when it changed since the last read (commands
// read these files over and over; the definitions dialog reads and writes them directly).
bool readLayercDefFileCached(const std::string& path, AAR_LAYERC& defs);
