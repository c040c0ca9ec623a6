/*
 * Reads and writes the material catalogue and the user's own materials, and holds the small checks
 * and conversions that go with them. The catalogue has no parser of its own: its rows pass through
 * an AAR_LAYERPOV, whose reader and writer do the work, and are copied field by field on the way
 * in and out. User materials are scanned here, three lines to a material, against formats that
 * mirror what userMaterialLines puts out, so a change to one side needs the same change to the
 * other. Colours are fractions in the file and bytes in memory.
 */
#include "views3d/render/pov_tables.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/textline.h"
#include "host/gced.h"
#include "ui/afxwin.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// What the reader of edifoxUser2.inc takes from a line: the scanf formats of the file, with
// "%s" (a word), "%lf" (a number) and "%[^\"]" (up to a double quote); a blank in the format
// takes any run of blanks. The count of fields converted before the first mismatch.
int scanFields(std::string_view s, std::string_view fmt, std::vector<std::string>& words, std::vector<double>& numbers)
{
    // Both vectors are appended to, not cleared, and keep what was converted before a mismatch.
    // Callers must therefore compare the count before indexing and clear the vectors between
    // lines.
    size_t i = 0;
    int n = 0;
    for (size_t f = 0; f < fmt.size();) {
        const char c = fmt[f];
        if (isSpace(c)) {
            while (i < s.size() && isSpace(s[i])) ++i;
            ++f;
            continue;
        }
        if (c != '%') {
            // A literal that fails ends the scan with the count so far. Literals after the last
            // field cannot lower the count, so a missing closing brace at the end of a line goes
            // unnoticed by the caller.
            if (i >= s.size() || s[i] != c) return n;
            ++i, ++f;
            continue;
        }
        const std::string_view spec = fmt.substr(f);
        if (spec.starts_with("%lf")) {
            double v = 0;
            if (!scanCReal(s, i, v)) return n;
            numbers.push_back(v);
            f += 3;
        } else if (spec.starts_with("%s")) {
            while (i < s.size() && isSpace(s[i])) ++i;
            const size_t start = i;
            while (i < s.size() && !isSpace(s[i])) ++i;
            if (i == start) return n;
            words.emplace_back(s.substr(start, i - start));
            f += 2;
        } else if (spec.starts_with("%[^\"]")) {
            const size_t start = i;
            while (i < s.size() && s[i] != '"') ++i;
            // An empty run is no field: a line with "" for the file name stops here and the count
            // falls short.
            if (i == start) return n;
            words.emplace_back(s.substr(start, i - start));
            f += 5;
        } else {
            return n;
        }
        ++n;
    }
    return n;
}

AAR_LAYERPOV asLayerRows(const AAR_TEXTUREPOV& table)
{
    // Undoes fromLayerRows: the identifier travels in the layer name and the display name in the
    // material name.
    AAR_LAYERPOV rows;
    rows.reserve(table.size());
    for (const AA_TEXTUREPOV& t : table)
        rows.push_back({t.category, t.identifier, t.displayName, t.scale, t.mappingType});
    return rows;
}

void fromLayerRows(AAR_TEXTUREPOV& table, const AAR_LAYERPOV& rows)
{
    table.clear();
    table.reserve(rows.size());
    for (const AA_LAYERPOV& r : rows) {
        AA_TEXTUREPOV t{r.category, r.layerName, r.materialName, r.scale, r.mappingType};
        // Header rows show their own text, so the display name is replaced by the identifier
        // whatever the row held.
        if (t.identifier.starts_with("**")) t.displayName = t.identifier;
        table.push_back(std::move(t));
    }
}

} // namespace

// ---- catalogue --------------------------------------------------------------------------------

void AAR_TEXTUREPOV::parseTexturePovDef(std::string_view fileBytes)
{
    AAR_LAYERPOV rows;
    rows.parseLayerPovDef(fileBytes);
    fromLayerRows(*this, rows);
}

bool AAR_TEXTUREPOV::readTexturePovDefFile(const std::string& path)
{
    clear();
    AAR_LAYERPOV rows;
    // The rows go to a local table first, so a failed read leaves this one empty, not half filled.
    if (!rows.readLayerPovDefFile(path)) return false;
    fromLayerRows(*this, rows);
    return true;
}

bool AAR_TEXTUREPOV::readTexturePovDefFile()
{
    clear();
    std::string path;
    if (gcedFindFile("TEXTUREPOV.DEF", path) != RTNORM) return false;
    return readTexturePovDefFile(path);
}

bool AAR_TEXTUREPOV::writeTexturePovDefFile(const std::string& path) const
{
    return asLayerRows(*this).writeLayerPovDefFile(path);
}

bool AAR_TEXTUREPOV::writeTexturePovDefFile() const
{
    std::string path;
    if (gcedFindFile("TEXTUREPOV.DEF", path) != RTNORM) return false;
    return writeTexturePovDefFile(path);
}

// ---- user materials ---------------------------------------------------------------------------

bool AAR_MATERIALIPOV::parseUserMaterials(std::string_view fileBytes)
{
    clear();
    TextLineReader in(fileBytes);
    std::string line;
    while (in.readTextLine(line)) {
        // A blank line between declarations (an editor's last line end) is no material.
        if (isBlankText(line)) continue;
        // The material is built aside and appended only once its third line has been converted; a
        // broken one therefore leaves no partial row behind. Blank lines are passed over between
        // materials only: one inside a material converts no fields and ends the parse.
        AA_MATERIALIPOV m;
        std::vector<std::string> words;
        std::vector<double> v;
        if (scanFields(line, "#declare %s = texture { pigment { %s", words, v) != 2) return false;
        m.name = words[0];
        // Whatever word is not "rgb" selects the image form, and the next line must then match
        // that format.
        const bool colour = equalsNoCase(words[1], "rgb");
        m.imageFlag = colour ? 0 : 1;
        words.clear();
        if (!in.readTextLine(line)) return false;
        if (colour) {
            if (scanFields(line, " < %lf, %lf, %lf > }", words, v) != 3) return false;
            m.red = colourByteOf(v[0]);
            m.green = colourByteOf(v[1]);
            m.blue = colourByteOf(v[2]);
        } else {
            if (scanFields(line, " { %s \"%[^\"]\" } scale %lf }", words, v) != 3) return false;
            // words[0] is the picture type, which is dropped because the writer derives it again
            // from the file name.
            m.imageFile = words[1];
            m.scale = v[0];
        }
        v.clear();
        if (!in.readTextLine(line)) return false;
        if (scanFields(line, " finish { ambient %lf diffuse %lf specular %lf roughness %lf reflection { %lf } } }",
                       words, v) != 5)
            return false;
        m.ambient = v[0];
        m.diffuse = v[1];
        m.specular = v[2];
        m.roughness = v[3];
        m.reflection = v[4];
        push_back(std::move(m));
    }
    return true;
}

bool AAR_MATERIALIPOV::readUserMaterialFile(const std::string& folder)
{
    clear();
    std::string bytes;
    if (!readFileBytes(folder + "/" + kUserMaterialFile, bytes)) return true;
    if (parseUserMaterials(bytes)) return true;
    AfxMessageBox(kMsgUserMaterialFileBroken, MB_OK);
    return false;
}

std::vector<std::string> AAR_MATERIALIPOV::userMaterialLines() const
{
    std::vector<std::string> lines;
    lines.reserve(3 * size());
    for (const AA_MATERIALIPOV& m : *this) {
        // The spacing matters to the reader: %s runs up to a blank, so the name and the pigment
        // word must stay separate words.
        lines.push_back("#declare " + m.name + " = texture { pigment { " + (m.imageFlag ? "image_map" : "rgb"));
        if (m.imageFlag)
            lines.push_back(" { " + povImageTypeWord(m.imageFile) + " \"" + m.imageFile + "\" } scale " +
                            formatCFixed(m.scale) + " }");
        else
            lines.push_back(" < " + formatCFixed(m.red / 255.0) + ", " + formatCFixed(m.green / 255.0) + ", " +
                            formatCFixed(m.blue / 255.0) + " > }");
        lines.push_back(" finish { ambient " + formatCFixed(m.ambient) + " diffuse " + formatCFixed(m.diffuse) +
                        " specular " + formatCFixed(m.specular) + " roughness " + formatCFixed(m.roughness) +
                        " reflection { " + formatCFixed(m.reflection) + " } } }");
    }
    return lines;
}

bool AAR_MATERIALIPOV::writeUserMaterialFile(const std::string& folder) const
{
    return writeFileBytesAtomic(folder + "/" + kUserMaterialFile, encodeTextLines(userMaterialLines()));
}

int AAR_MATERIALIPOV::indexOfName(std::string_view name) const
{
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i].name == name) return static_cast<int>(i);
    return -1;
}

// ---- helpers ----------------------------------------------------------------------------------

std::string povImageTypeWord(std::string_view file)
{
    // The dot is looked for at one place only: "wood.jpg" gives "jpeg", while "wood.jpeg" has a
    // "j" there and gives "sys".
    if (file.size() > 4 && file[file.size() - 4] == '.') {
        const std::string_view ext = file.substr(file.size() - 3);
        if (equalsNoCase(ext, "jpg")) return "jpeg";
        if (equalsNoCase(ext, "gif")) return "gif";
        if (equalsNoCase(ext, "png")) return "png";
    }
    return "sys";
}

bool isPovIdentifier(std::string_view name)
{
    if (name.empty()) return false;
    // Plain ASCII ranges, so accented letters are refused whatever the locale.
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name[0])) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

bool isPovStringSafe(std::string_view text) { return text.find_first_of("\"\r\n") == std::string_view::npos; }

void splitPovCategory(std::string_view path, std::string& category, std::string& subcategory)
{
    const size_t p = path.find('%');
    category = std::string(path.substr(0, p));
    // Without a "%" the position is npos, and npos + 1 wraps to 0, which would return the whole
    // path as sub-category. "A%B%C" gives "A" and "B%C".
    subcategory = p == std::string_view::npos ? std::string() : std::string(path.substr(p + 1));
}

int colourByteOf(double unit)
{
    // NaN would pass through the clamp and has no integer value to round to. Infinities also give
    // 0 here, not the nearer end of the range.
    if (!std::isfinite(unit)) return 0;
    // Rounding makes the round trip exact: 120 / 255 written as 0.470588 comes back as 119.99994,
    // which truncation would turn into 119.
    return static_cast<int>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0));
}
