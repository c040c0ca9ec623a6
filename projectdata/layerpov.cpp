#include "projectdata/layerpov.h"

#include "common/textline.h"
#include "host/gced.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

bool isBlank(std::string_view s)
{
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

void skipSpace(std::string_view s, size_t& i)
{
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
}

// One "%[^,]" field: at least one character, up to the next comma.
bool scanField(std::string_view s, size_t& i, std::string& out)
{
    size_t end = s.find(',', i);
    if (end == std::string_view::npos) end = s.size();
    if (end == i) return false;
    out.assign(s.substr(i, end - i));
    i = end;
    return true;
}

bool scanComma(std::string_view s, size_t& i)
{
    if (i >= s.size() || s[i] != ',') return false;
    ++i;
    return true;
}

// "%lf" without the locale: white space, optional sign, a decimal number. Values that are not
// finite are refused, as no scene can use them.
bool scanReal(std::string_view s, size_t& i, double& out)
{
    skipSpace(s, i);
    size_t j = i;
    bool negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
    if (j >= s.size() || !((s[j] >= '0' && s[j] <= '9') || s[j] == '.')) return false;
    double v = 0.0;
    auto [end, ec] = std::from_chars(s.data() + j, s.data() + s.size(), v);
    if (ec != std::errc() || !std::isfinite(v)) return false;
    out = negative ? -v : v;
    i = static_cast<size_t>(end - s.data());
    return true;
}

// "%d": white space, optional sign, digits that fit an int.
bool scanInt(std::string_view s, size_t& i, int& out)
{
    skipSpace(s, i);
    size_t j = i;
    bool negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
    if (j >= s.size() || s[j] < '0' || s[j] > '9') return false;
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data() + j, s.data() + s.size(), v);
    if (negative) v = -v;
    if (ec != std::errc() || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    i = static_cast<size_t>(end - s.data());
    return true;
}

// The header's name: after the asterisks, up to the first comma.
std::string headerName(std::string_view line, size_t stars)
{
    std::string_view rest = line.substr(stars);
    return std::string(rest.substr(0, rest.find(',')));
}

}  // namespace

int AAR_LAYERPOV::parseLayerPovDef(std::string_view fileBytes)
{
    clear();
    const std::string text = cp1252ToUtf8(fileBytes);
    std::string_view all(text);
    std::string group;
    std::string category;
    int lastType = kLayerPovPigment;  // nothing before the first line gives one
    int incomplete = 0;

    size_t pos = 0;
    while (pos < all.size()) {
        size_t eol = all.find('\n', pos);
        std::string_view line = all.substr(pos, eol == std::string_view::npos ? all.npos : eol - pos);
        pos = eol == std::string_view::npos ? all.size() : eol + 1;
        // The line end is never part of a field.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A blank line (a trailing one in particular) is no row.
        if (isBlank(line)) continue;

        const bool header = line.starts_with("**");
        if (line.starts_with("***")) {
            category = group + "%" + headerName(line, 3);
        } else if (header) {
            group = headerName(line, 2);
            category = group;
        }

        AA_LAYERPOV row;
        row.category = header ? std::string() : category;
        int fields = 0;
        size_t i = 0;
        if (scanField(line, i, row.layerName)) {
            ++fields;
            if (scanComma(line, i) && scanField(line, i, row.materialName)) {
                ++fields;
                if (scanComma(line, i) && scanReal(line, i, row.scale)) {
                    ++fields;
                    if (scanComma(line, i) && scanInt(line, i, lastType)) ++fields;
                }
            }
        }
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
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    int incomplete = parseLayerPovDef(bytes);
    if (incompleteLines) *incompleteLines = incomplete;
    return true;
}

bool AAR_LAYERPOV::readLayerPovDefFile()
{
    clear();
    std::string path;
    if (gcedFindFile("LAYERPOV.DEF", path) != RTNORM) return false;
    return readLayerPovDefFile(path);
}
