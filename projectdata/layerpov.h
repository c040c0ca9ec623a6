// The layer-to-material table of the rendering export (the rows that EDFX_MATPOV holds) and
// the reader of its support file LAYERPOV.DEF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Mapping of a material onto a face.
enum LayerPovMapping : int {
    kLayerPovPigment = 0,       // pigment only
    kLayerPovScaledTexture = 1, // texture with a uniform scale
    kLayerPovFaceTexture = 2,   // texture scaled and turned into the plane of the face
};

struct AA_LAYERPOV {
    // The group, or group "%" sub-group, of the headers above the row; empty on header rows.
    std::string category;
    // Layer base name; on a header row the header text with its asterisks ("**Muri").
    std::string layerName;
    std::string materialName; // a texture or pigment declared in an included file
    double scale = 0.0;       // pattern size in metres
    int mappingType = kLayerPovPigment;

    friend bool operator==(const AA_LAYERPOV&, const AA_LAYERPOV&) = default;
};

class AAR_LAYERPOV : public std::vector<AA_LAYERPOV> {
public:
    using std::vector<AA_LAYERPOV>::vector;
    // Empties the table and fills it from the LAYERPOV.DEF at `path` (the caller has found it on
    // the support path). False, with the table empty, when the file cannot be read.
    // `incompleteLines`, when given, receives the parse's count of incomplete data lines.
    bool readLayerPovDefFile(const std::string& path, int* incompleteLines = nullptr);
    // The same with "LAYERPOV.DEF" looked for by the host's file search; false, with the
    // table empty, when it is not found.
    bool readLayerPovDefFile();

    // Empties the table and fills it from the file's bytes (Windows-1252, lines ending in CR LF
    // or LF). Every non-blank line becomes a row, header lines included. Returns how many data
    // lines did not give all four fields (layer, material, scale, type); such a row keeps what
    // it gave, a missing scale is 0.0 and a missing type is the type of the line before.
    int parseLayerPovDef(std::string_view fileBytes);

    // The rows in the file's format, one line each ("**"/"***" rows as the header text and a
    // comma, the others "%s,%s,%f,%d"); the category is not written, the order of the rows
    // carries it.
    std::vector<std::string> layerPovDefLines() const;
    // Writes the rows to the LAYERPOV.DEF the host's file search finds (Windows-1252, CR LF),
    // never creating one. False when none is found or it could not be written.
    bool writeLayerPovDefFile() const;
    // The same into the file at `path`, replaced whole or left as it was.
    bool writeLayerPovDefFile(const std::string& path) const;
};
