/*
 * Converts the layer-to-material table between rows in memory and the comma-separated lines of
 * LAYERPOV.DEF. Reading goes from file search to bytes to parser, and writing goes from rows to
 * lines to encoded bytes. Header lines are kept as rows in their place, because the written file
 * has no other record of the categories.
 */
#include "projectdata/layerpov.h"

#include "common/textline.h"
#include "projectdata/layer_defs.h"
#include "host/gced.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

int AAR_LAYERPOV::parseLayerPovDef(std::string_view fileBytes)
{
    clear();
    // The views below point into this converted text, so it must stay alive and unchanged for the
    // whole loop.
    const std::string text = cp1252ToUtf8(fileBytes);
    std::string_view all(text);
    LayerFileCategory category;
    int lastType = kLayerPovPigment; // nothing before the first line gives one
    int incomplete = 0;

    size_t pos = 0;
    while (pos < all.size()) {
        size_t eol = all.find('\n', pos);
        std::string_view line = all.substr(pos, eol == std::string_view::npos ? all.npos : eol - pos);
        pos = eol == std::string_view::npos ? all.size() : eol + 1;
        // The line end is never part of a field.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A blank line (a trailing one in particular) is no row.
        if (isBlankText(line)) continue;

        // Updates the running category when the line is a header, so the data rows after it take
        // the new path.
        const bool header = category.read(line);

        AA_LAYERPOV row;
        row.category = header ? std::string() : category.path;
        int fields = 0;
        size_t i = 0;
        // Each field is tried only if the one before it was read, so scanning stops at the first
        // gap. "A,B,0.5" gives three fields: the row keeps the scale 0.5, takes the type of an
        // earlier line and counts as incomplete.
        if (scanCField(line, i, row.layerName)) {
            ++fields;
            if (scanComma(line, i) && scanCField(line, i, row.materialName)) {
                ++fields;
                if (scanComma(line, i) && scanCReal(line, i, row.scale)) {
                    ++fields;
                    if (scanComma(line, i) && scanCInt(line, i, lastType)) ++fields;
                }
            }
        }
        // The type is scanned straight into lastType, which outlives the line, and that is how a
        // later line without a type gets it.
        row.mappingType = lastType;
        if (!header && fields < 4) ++incomplete;
        push_back(std::move(row));
    }
    return incomplete;
}

bool AAR_LAYERPOV::readLayerPovDefFile(const std::string& path, int* incompleteLines)
{
    clear();
    if (incompleteLines) *incompleteLines = 0;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    // Binary mode leaves the line ends untouched; the parser removes the CR itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read error is caught before parsing, so the table stays empty and no partial content is
    // taken in.
    if (in.bad()) return false;
    int incomplete = parseLayerPovDef(bytes);
    if (incompleteLines) *incompleteLines = incomplete;
    return true;
}

bool AAR_LAYERPOV::readLayerPovDefFile()
{
    // Needed here as well, since a failed search returns before the other overload can empty the
    // table.
    clear();
    std::string path;
    if (gcedFindFile("LAYERPOV.DEF", path) != RTNORM) return false;
    return readLayerPovDefFile(path);
}

std::vector<std::string> AAR_LAYERPOV::layerPovDefLines() const
{
    std::vector<std::string> lines;
    lines.reserve(size());
    for (const AA_LAYERPOV& row : *this) {
        // A header row holds its whole text in layerName, so "**Muri" is written as "**Muri," and
        // its other fields are left out.
        if (row.layerName.starts_with("**"))
            lines.push_back(row.layerName + ",");
        else
            lines.push_back(row.layerName + "," + row.materialName + "," + formatCFixed(row.scale) + "," +
                            std::to_string(row.mappingType));
    }
    return lines;
}

bool AAR_LAYERPOV::writeLayerPovDefFile(const std::string& path) const
{
    return writeFileBytesAtomic(path, encodeTextLines(layerPovDefLines()));
}

bool AAR_LAYERPOV::writeLayerPovDefFile() const
{
    std::string path;
    if (gcedFindFile("LAYERPOV.DEF", path) != RTNORM) return false;
    return writeLayerPovDefFile(path);
}
