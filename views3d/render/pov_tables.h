// The material catalogue of the rendering export (TEXTUREPOV.DEF) and the user's own materials
// (edifoxUser2.inc, one texture declared per material), with their readers and writers. The
// layer-to-material table, AAR_LAYERPOV, lives with the settings object that keeps it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "projectdata/layerpov.h"

// One row of the catalogue: a header row ("**" group, "***" sub-group, the header text in both
// names, an empty category) or a material.
struct AA_TEXTUREPOV {
    std::string category;    // group, or group "%" sub-group; empty on header rows
    std::string identifier;  // the texture or pigment declared in an included file
    std::string displayName; // what the dialogs show
    double scale = 0.0;      // pattern size in metres
    int mappingType = kLayerPovPigment;

    bool isHeader() const { return identifier.starts_with("*"); }
    friend bool operator==(const AA_TEXTUREPOV&, const AA_TEXTUREPOV&) = default;
};

class AAR_TEXTUREPOV : public std::vector<AA_TEXTUREPOV> {
public:
    using std::vector<AA_TEXTUREPOV>::vector;
    // Empties the table and fills it from the TEXTUREPOV.DEF the host's file search finds;
    // false, with the table empty, when there is none or it cannot be read.
    bool readTexturePovDefFile();
    bool readTexturePovDefFile(const std::string& path);
    void parseTexturePovDef(std::string_view fileBytes);
    // Writes the table back where the file search finds TEXTUREPOV.DEF (never creating one);
    // false when none is found or the file could not be written.
    bool writeTexturePovDefFile() const;
    bool writeTexturePovDefFile(const std::string& path) const;
};

// One user material, declared as a texture of its name in edifoxUser2.inc.
struct AA_MATERIALIPOV {
    std::string name; // a POV-Ray identifier
    int imageFlag = 0; // 0 a colour, 1 an image
    std::string imageFile;
    double scale = 1.0;
    int red = 120, green = 120, blue = 120;
    double ambient = 0.1, diffuse = 0.6, specular = 0.0, roughness = 0.05, reflection = 0.0;

    friend bool operator==(const AA_MATERIALIPOV&, const AA_MATERIALIPOV&) = default;
};

inline constexpr const char* kUserMaterialFile = "edifoxUser2.inc";
inline constexpr const char* kMsgUserMaterialFileBroken = "Errore di lettura nel file edifoxuser2.inc";

class AAR_MATERIALIPOV : public std::vector<AA_MATERIALIPOV> {
public:
    using std::vector<AA_MATERIALIPOV>::vector;
    // Empties the table and fills it from `folder`/edifoxUser2.inc. A missing file is an empty
    // library (true). A line that does not give its fields ends the reading with the message
    // box and false; the materials read before stay.
    bool readUserMaterialFile(const std::string& folder);
    // The declarations of the file's bytes; false at the first broken material.
    bool parseUserMaterials(std::string_view fileBytes);
    // Writes the table to `folder`/edifoxUser2.inc, replaced whole; false when it could not be.
    bool writeUserMaterialFile(const std::string& folder) const;
    // The file's three lines per material.
    std::vector<std::string> userMaterialLines() const;
    // The first material of that name (exact comparison), -1 when none.
    int indexOfName(std::string_view name) const;
};

// The picture kind POV-Ray reads an image file as: "jpeg", "gif" or "png" by the ending (looked
// at only when the name is longer than four characters with a "." fourth from the end),
// "sys" otherwise.
std::string povImageTypeWord(std::string_view file);
// A POV-Ray identifier: a letter or "_" first, then letters, digits and "_". Only such names go
// into a scene as a material, so that a table row cannot smuggle scene text in.
bool isPovIdentifier(std::string_view name);
// A name can go into a scene between double quotes: no quote, no line end.
bool isPovStringSafe(std::string_view text);
// Splits a category path at its first "%" into category and sub-category.
void splitPovCategory(std::string_view path, std::string& category, std::string& subcategory);
// A colour component of 0..1 as written back to 0..255 (rounded, so 120 comes back as 120).
int colourByteOf(double unit);
