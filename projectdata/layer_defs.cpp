/*
 * Reads and writes the layer definition files, and turns a generic layer name into a full layer
 * description or the arguments of the command that creates it. Parsing goes line by line, with a
 * running category that header lines change and the following rows inherit. describeLayer resolves
 * the name in the table, adds the storey suffix, and only then looks for an existing layer. The
 * cached reader and the writer share one file cache, which the writer empties. Nothing here
 * changes the drawing itself.
 */
#include "projectdata/layer_defs.h"

#include "common/file_cache.h"
#include "common/storey_layer.h"
#include "common/textline.h"
#include "host/gced.h"

namespace {

// The header's name: after the asterisks, up to the first comma.
std::string headerName(std::string_view line, size_t stars)
{
    std::string_view rest = line.substr(stars);
    return std::string(rest.substr(0, rest.find(',')));
}

// A field as it can be written: no comma inside, never empty.
std::string fieldText(std::string_view text, std::string_view whenEmpty)
{
    std::string out(text.empty() ? whenEmpty : text);
    for (char& c : out)
        if (c == ',') c = '_';
    return out;
}

// The static local is created on first use and shared by the cached reader and the writer, so both
// must go through this function.
FileCache<AAR_LAYERC>& layerFileCache()
{
    static FileCache<AAR_LAYERC> cache;
    return cache;
}

} // namespace

bool LayerFileCategory::read(std::string_view line)
{
    // Three asterisks are tested first, because such a line also begins with two.
    if (line.starts_with("***")) {
        // The group stays as it was, so subcategories replace one another instead of nesting:
        // "**A,", "***B,", "***C," give the paths "A", "A%B", "A%C".
        path = group + "%" + headerName(line, 3);
        return true;
    }
    if (!line.starts_with("**")) return false;
    group = headerName(line, 2);
    path = group;
    return true;
}

void AA_LAYERC::splitCategoryPath(std::string& cat, std::string& subcategory) const
{
    // Only the first "%" separates, so "A%B%C" gives "A" and "B%C".
    size_t pct = category.find('%');
    if (pct == std::string::npos) {
        cat = category;
        subcategory.clear();
    } else {
        cat = category.substr(0, pct);
        subcategory = category.substr(pct + 1);
    }
}

void AAR_LAYERC::parseLayercDef(std::string_view fileBytes)
{
    clear();
    TextLineReader reader(fileBytes);
    std::string line;
    LayerFileCategory category;
    while (reader.readTextLine(line)) {
        if (isBlankText(line)) continue;
        // This must run for each line that is not blank, since it also updates the category that
        // later rows receive.
        const bool header = category.read(line);

        AA_LAYERC rec;
        rec.category = header ? std::string() : category.path;
        rec.genericName.clear();
        rec.layerName.clear();
        rec.material.clear();
        // These values stand for fields the line does not give. Colour 256 differs from the
        // struct's default of 7 and marks a colour that was not read.
        rec.colour = 256;
        rec.linetype = "Continuous";
        rec.lineweight = -3;
        size_t i = 0;
        int colour = 0, lineweight = 0;
        // The chain stops at the first field that cannot be read, and what was read before it is
        // kept: "A,B,3" gives colour 3, an empty material, "Continuous" and -3.
        if (scanCField(line, i, rec.genericName) && scanComma(line, i) && scanCField(line, i, rec.layerName) &&
            scanComma(line, i) && scanCInt(line, i, colour)) {
            rec.colour = colour;
            // The lineweight is checked before it is narrowed to 16 bits; 40000, for example, is
            // dropped and -3 stays.
            if (scanComma(line, i) && scanCField(line, i, rec.material) && scanComma(line, i) &&
                scanCField(line, i, rec.linetype) && scanComma(line, i) && scanCInt(line, i, lineweight) &&
                lineweight >= -32768 && lineweight <= 32767)
                rec.lineweight = static_cast<int16_t>(lineweight);
        }
        // The record is added even when the scan stopped early, so header lines and incomplete
        // rows keep their place in the table.
        push_back(std::move(rec));
    }
}

bool AAR_LAYERC::readLayercDefFile(const std::string& path)
{
    clear();
    std::string bytes;
    if (!readFileBytes(path, bytes)) return false;
    parseLayercDef(bytes);
    return true;
}

std::string AAR_LAYERC::formatLayercDef() const
{
    std::vector<std::string> lines;
    lines.reserve(size());
    // Categories are not written per row: a row belongs to the header line before it, so the order
    // of the records carries the category.
    for (const AA_LAYERC& r : *this) {
        if (r.isCategoryLine()) {
            // Only the first field of a category line is written, and its asterisks are part of
            // that field.
            lines.push_back(fieldText(r.genericName, "**") + ",");
            continue;
        }
        // The generic name is made writable first because it also replaces an empty layer name:
        // "A" with no layer, material or linetype, colour 3 and lineweight -3 gives "A,A,3,
        // ,Continuous,-3".
        const std::string generic = fieldText(r.genericName, "0");
        lines.push_back(generic + "," + fieldText(r.layerName, generic) + "," + std::to_string(r.colour) + "," +
                        fieldText(r.material, " ") + "," + fieldText(r.linetype, "Continuous") + "," +
                        std::to_string(r.lineweight));
    }
    return encodeTextLines(lines, true);
}

bool AAR_LAYERC::writeLayercDefFile(const std::string& path) const
{
    // The cached tables are dropped whether or not the write succeeds, so the next cached read
    // goes back to the file.
    layerFileCache().clear();
    return writeFileBytesAtomic(path, formatLayercDef());
}

// With duplicate names the first row wins. The pointer refers into the table and does not survive
// a change to it.
const AA_LAYERC* AAR_LAYERC::findGeneric(std::string_view genericName) const
{
    for (const AA_LAYERC& r : *this)
        if (!r.isCategoryLine() && equalsNoCase(r.genericName, genericName)) return &r;
    return nullptr;
}

std::string layerDefinitionFileFor(std::string_view definitionName)
{
    return startsWithNoCase(definitionName.substr(0, 2), "TC") && definitionName.size() >= 2 ? "TCLAYERC.DEF"
                                                                                             : "LAYERC.DEF";
}

LayerResolution resolveLayerDefinition(const AAR_LAYERC& table, std::string_view name)
{
    LayerResolution res;
    res.name.assign(name);
    if (const AA_LAYERC* r = table.findGeneric(name)) {
        // With no layer name in the row, the name stays as the caller spelled it, not as the table
        // does.
        if (!r->layerName.empty()) res.name = r->layerName;
        // A layer has a colour of its own: a colour that is no index (256 by layer, or one
        // the line did not give) would make the layer command fail.
        res.colour = r->colour >= 1 && r->colour <= 255 ? r->colour : 7;
        res.linetype = r->linetype.empty() ? "Continuous" : r->linetype;
        res.lineweight = r->lineweight;
        res.defined = true;
    }
    return res;
}

bool isLayerOffInViewMode(std::string_view layerName, int vxdState, bool modelSpace)
{
    if (!modelSpace) return false;
    if (vxdState == 50) return startsWithNoCase(layerName, "3D") || startsWithNoCase(layerName, "EDFX3D");
    if (vxdState == 51) return startsWithNoCase(layerName, "2D") || startsWithNoCase(layerName, "EDFX2D");
    return false;
}

std::vector<LayerCommandArg> layerCreationCommand(const LayerSpec& spec)
{
    auto text = [](std::string s) { return LayerCommandArg{LayerCommandArg::Text, std::move(s), 0.0, 0}; };
    // The layer is made first, because the options that follow name it and need it to exist.
    std::vector<LayerCommandArg> args = {text("_-LAYER"), text("_N"), text(spec.name)};
    // Without a linetype the host's own stays: naming one it lacks would end the command
    // before the colour and the lineweight.
    if (!spec.linetype.empty()) {
        args.push_back(text("_L"));
        args.push_back(text(spec.linetype));
        args.push_back(text(spec.name));
    }
    // Negative lineweights are codes rather than widths, so they send no lineweight option.
    if (spec.lineweight >= 0) {
        args.push_back(text("_LW"));
        // The option takes millimetres: 25 hundredths are sent as 0.25.
        args.push_back({LayerCommandArg::Real, {}, spec.lineweight * 0.01, 0});
        args.push_back(text(spec.name));
    }
    args.push_back(text("_C"));
    args.push_back({LayerCommandArg::Int, {}, 0.0, spec.colour});
    args.push_back(text(spec.name));
    if (spec.off) {
        args.push_back(text("_OFF"));
        args.push_back(text(spec.name));
    }
    // The empty text acts as Enter and ends the command, which would otherwise wait for another
    // option.
    args.push_back(text(""));
    return args;
}

LayerSpec describeLayer(const AAR_LAYERC& table, std::string_view name, const LayerRequest& request,
                        const std::vector<std::string>& layerNames)
{
    LayerResolution res = resolveLayerDefinition(table, name);
    LayerSpec spec;
    spec.name = res.name;
    // The suffix goes on the resolved layer name, not on the generic one, and layerQp suppresses
    // it even when it was requested.
    if (request.storeySuffix && !request.layerQp)
        spec.name = getStoreyLayerName(res.name, request.level, false, layerNames);
    spec.linetype = res.linetype;
    spec.lineweight = res.lineweight;
    spec.colour = res.colour;
    spec.needsCreating = true;
    // The search uses the final name, so a layer that exists without the suffix does not count as
    // the storey's layer.
    for (const std::string& l : layerNames)
        if (equalsNoCase(l, spec.name)) {
            spec.needsCreating = false;
            break;
        }
    // The view mode affects new layers only; an existing layer is never described as off.
    spec.off = spec.needsCreating && request.viewModeCheck &&
               isLayerOffInViewMode(spec.name, request.vxdState, request.modelSpace);
    return spec;
}

bool readLayercDefFileCached(const std::string& path, AAR_LAYERC& defs)
{
    const AAR_LAYERC* table =
        layerFileCache().get(path, [](const std::string& p, AAR_LAYERC& t) { return t.readLayercDefFile(p); });
    if (!table) {
        defs.clear();
        return false;
    }
    // The caller gets its own copy, so changing defs does not alter the cached table.
    defs = *table;
    return true;
}

bool readSupportLayerDefs(AAR_LAYERC& defs)
{
    std::string path;
    // Any result other than RTNORM counts as not found, and defs is emptied so that rows from an
    // earlier read cannot remain.
    if (gcedFindFile("LAYERC.DEF", path) == RTNORM) return readLayercDefFileCached(path, defs);
    defs.clear();
    return false;
}
