/*
 * Moves label types between the lines of two support files and memory. UA_DEF.DLC is read twice
 * over: CArrayUnitaAmb::parse takes in every closed type so that format and saveToFile can write
 * the file back, while parseLabelFieldSection takes one named type and reports a broken section.
 * The ".UA" reader only picks four keyed names up to its "end" line. File text comes in through
 * readSupportFileLines, which finds the file and cuts long lines before a parser sees them.
 */
#include "rooms/label_types.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "common/textline.h"
#include "host/gced.h"

namespace {

// The text after "=" of a key line, up to the first blank: what "%s" reads there.
std::string firstWordAfterEquals(std::string_view line)
{
    // The line "eti= ABC def" gives "ABC". A line without "=" or with only blanks after it gives
    // an empty string.
    std::size_t i = line.find('=');
    if (i == std::string_view::npos) return {};
    ++i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    return std::string(line.substr(i, j - i));
}

// "%d" at the start of the text.
bool readCount(std::string_view text, int& n)
{
    // The position reached is dropped, so whatever follows the number on the line is not looked
    // at.
    std::size_t i = 0;
    return scanCInt(text, i, n);
}

// The first n characters of UTF-8 text.
void cutToChars(std::string& text, std::size_t n)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls on
        // a first byte and never splits a character. With n = 1, "àb" (C3 A0 62) counts C3, skips
        // A0 and is cut before 62, leaving two bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars++ == n) {
            text.resize(i);
            return;
        }
    }
}

} // namespace

// ---- fields and types -------------------------------------------------------------------------

const CDefEti* CArrayDefEti::findField(int variable) const
{
    for (const CDefEti& f : fields)
        if (f.variable == variable) return &f;
    return nullptr;
}

CDefEti* CArrayDefEti::findField(int variable)
{
    // Casting const away is valid because the object is not const in this overload; the search
    // itself stays in one place.
    return const_cast<CDefEti*>(std::as_const(*this).findField(variable));
}

int CArrayUnitaAmb::findByName(std::string_view name) const
{
    for (std::size_t i = 0; i < types.size(); ++i)
        if (equalsNoCase(types[i].name, name)) return static_cast<int>(i);
    return -1;
}

bool CArrayUnitaAmb::removeByName(std::string_view name)
{
    // Only the first match goes: a second type of the same name stays, and the indexes of the
    // types after the removed one drop by one.
    const int i = findByName(name);
    if (i < 0) return false;
    types.erase(types.begin() + i);
    return true;
}

void CArrayUnitaAmb::parse(const std::vector<std::string>& lines)
{
    types.clear();
    const std::size_t n = lines.size();
    std::size_t i = 0;
    // Hands out the lines one by one through the shared index i. At the end of the input it
    // returns false and leaves `out` as it was.
    auto next = [&](std::string& out) {
        if (i >= n) return false;
        out = lines[i++];
        return true;
    };
    std::string line;
    while (next(line)) {
        if (line.empty() || line[0] != '[') continue;
        CArrayDefEti type;
        const std::size_t close = line.find(']', 1);
        // For "[ABC]" close is 4, so three characters from position 1 are taken. Without a "]" the
        // name is the rest of the line.
        type.name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        // The line after the name is the header whatever it holds, even when it is empty or starts
        // with "[" or "$".
        if (!next(type.header)) return;
        bool closed = false;
        // Until "[END]", matched here with its exact case, lines that do not start with "$" are
        // passed over. A "[" line inside an unclosed type therefore starts no new type.
        while (!closed && next(line)) {
            if (line == "[END]") {
                closed = true;
                break;
            }
            if (line.empty() || line[0] != '$') continue;
            CDefEti field;
            field.code = line;
            std::string kind;
            // Input that ends in the middle of a field drops the type being read; the types
            // already closed stay in the array.
            if (!next(kind) || !next(field.prompt)) return;
            // Any kind line other than exactly "T_EDIT" makes a list, so a count line is then
            // expected after the prompt.
            field.kind = kind == "T_EDIT" ? LabelFieldKind::Edit : LabelFieldKind::List;
            if (field.kind == LabelFieldKind::List) {
                std::string countLine;
                int count = 0;
                if (!next(countLine)) return;
                // An unreadable count means no choices, and a negative one does the same because
                // the loop below does not run.
                if (!readCount(countLine, count)) count = 0;
                for (int k = 0; k < count; ++k) {
                    std::string choice;
                    if (!next(choice)) return; // the field and its type end with the file
                    field.choices.push_back(choice);
                }
            }
            type.fields.push_back(std::move(field));
        }
        // A type without fields is kept, so that rewriting the file never loses it.
        if (closed) types.push_back(std::move(type));
    }
}

// Must write the lines in the order parse expects them: name, header, the fields, "[END]". A
// field's value and variable number are not written; its code line goes out as it is held.
std::vector<std::string> CArrayUnitaAmb::format() const
{
    std::vector<std::string> lines;
    for (const CArrayDefEti& t : types) {
        lines.push_back("[" + t.name + "]");
        lines.push_back(t.header);
        for (const CDefEti& f : t.fields) {
            lines.push_back(f.code);
            lines.push_back(f.kind == LabelFieldKind::Edit ? "T_EDIT" : "T_LIST");
            lines.push_back(f.prompt);
            if (f.kind == LabelFieldKind::List) {
                // The count has to equal the number of choice lines that follow, since parse takes
                // exactly that many: three choices give "3" and then three lines.
                lines.push_back(std::to_string(f.choices.size()));
                lines.insert(lines.end(), f.choices.begin(), f.choices.end());
            }
        }
        lines.push_back("[END]");
    }
    return lines;
}

bool CArrayUnitaAmb::loadFromFile(std::string_view fileName)
{
    // The old types go before the file is looked for, so a failed load leaves the array empty. A
    // file that is read but holds no closed type also returns false.
    types.clear();
    std::vector<std::string> lines;
    if (!readSupportFileLines(fileName, kLabelFieldLineChars, lines)) return false;
    parse(lines);
    return !types.empty();
}

int CArrayUnitaAmb::saveToFile(std::string_view fileName) const
{
    const std::string name(fileName);
    std::string path;
    // The file must already exist on the support path: it is rewritten where it was found, and no
    // new one is created.
    if (gcedFindFile(name.c_str(), path) != RTNORM) {
        gcutPrintf("\n%s: %s", name.c_str(), kMsgFileNotFound);
        return 0;
    }
    if (!writeFileBytesAtomic(path, encodeTextLines(format(), true))) {
        gcutPrintf("\nImpossibile scrivere il file %s: i tipi di etichetta non sono stati salvati", path.c_str());
        return 0;
    }
    return 1;
}

// ---- the two readers --------------------------------------------------------------------------

bool parseLabelTypeFile(const std::vector<std::string>& lines, LabelTypeDefinitions& out)
{
    out = LabelTypeDefinitions{};
    struct Key {
        const char* prefix;
        // A pointer to member ties each key to the string it fills, so a new key needs only a new
        // row in the table.
        std::string LabelTypeDefinitions::*name;
    };
    static const Key kKeys[] = {{"eti=", &LabelTypeDefinitions::label},
                                {"tab=", &LabelTypeDefinitions::tableHead},
                                {"rec=", &LabelTypeDefinitions::tableRow},
                                {"tot=", &LabelTypeDefinitions::tableTotal}};
    for (const std::string& line : lines) {
        // Only the start of the line is compared, and nothing after this line is read. When a key
        // is repeated before it, the last value stays.
        if (startsWithNoCase(line, "end")) return true;
        for (const Key& k : kKeys)
            if (startsWithNoCase(line, k.prefix)) out.*k.name = firstWordAfterEquals(line);
    }
    // A file cut short names no label.
    out.label.clear();
    // The other three names keep what was read, so the caller must look at the result or at the
    // label.
    return false;
}

LabelSectionResult parseLabelFieldSection(const std::vector<std::string>& lines, std::string_view typeName,
                                          CArrayDefEti& out)
{
    // When the section is missing only the fields have been emptied; name and header keep their
    // earlier contents. A broken section leaves the fields completed before the break in `out`.
    out.fields.clear();
    const std::string head = "[" + std::string(typeName) + "]";
    const std::size_t n = lines.size();
    std::size_t i = 0;
    while (i < n && !equalsNoCase(lines[i], head)) ++i;
    if (i == n) return LabelSectionResult::Missing;
    ++i;
    out.name = std::string(typeName);
    auto next = [&](std::string& line) {
        if (i >= n) return false;
        line = lines[i++];
        return true;
    };
    if (!next(out.header)) return LabelSectionResult::Broken;
    // Code and variable live outside the loop: when the line in the code position does not begin
    // with "$", the field takes those of the field before it, or 72 if it is the first.
    std::string code = "$72";
    int variable = 72;
    std::string line;
    for (;;) {
        if (!next(line)) return LabelSectionResult::Broken;
        if (startsWithNoCase(line, "[END]")) return LabelSectionResult::Read;
        if (!line.empty() && line[0] == '$') {
            // The scan starts after the "$", so "$75" gives variable 75 while code keeps the whole
            // line.
            std::size_t k = 1;
            if (!scanCInt(line, k, variable)) return LabelSectionResult::Broken;
            code = line;
        }
        std::string kind;
        if (!next(kind)) return LabelSectionResult::Broken;
        const bool edit = equalsNoCase(kind, "T_EDIT");
        // With an unknown kind both lines just read are dropped, and the next line is taken as a
        // code line or the end.
        if (!edit && !equalsNoCase(kind, "T_LIST")) continue;
        CDefEti field;
        field.code = code;
        field.variable = variable;
        field.kind = edit ? LabelFieldKind::Edit : LabelFieldKind::List;
        if (!next(field.prompt)) return LabelSectionResult::Broken;
        if (!edit) {
            std::string countLine;
            int count = 0;
            // Stricter than parse: a count that cannot be read breaks the section instead of
            // meaning an empty list.
            if (!next(countLine) || !readCount(countLine, count)) return LabelSectionResult::Broken;
            for (int c = 0; c < count; ++c) {
                std::string choice;
                if (!next(choice)) return LabelSectionResult::Broken;
                field.choices.push_back(choice);
            }
        }
        out.fields.push_back(std::move(field));
    }
}

bool readSupportFileLines(std::string_view fileName, std::size_t maxChars, std::vector<std::string>& lines,
                          std::string* foundPath)
{
    lines.clear();
    const std::string name(fileName);
    std::string path;
    if (gcedFindFile(name.c_str(), path) != RTNORM) return false;
    // Set before the file is read, so the caller has the path even if reading fails; when the file
    // is not found it is left untouched.
    if (foundPath) *foundPath = path;
    if (!readTextFileLines(path, lines)) return false;
    for (std::string& l : lines) cutToChars(l, maxChars);
    return true;
}

// ---- the older format -------------------------------------------------------------------------

std::string mapOldLabelAttributeTag(std::string_view tag)
{
    static constexpr std::array<std::pair<const char*, const char*>, 19> kOldToCurrent{{
        {"ATT_ETI1", "att_ec1"},     {"ATT_ETI2", "Att_el2"},   {"Att_eti3", "Att_ei3"},   {"Att_eti4", "Att_ei4"},
        {"Att_orto", "Att_tp4"},     {"Att_ret", "Att_e4"},     {"Att_ret1", "Att_e41"},   {"Att_tab1", "Att_tab1"},
        {"Att_tab1c", "Att_tpc1"},   {"att_tab1i", "Att_ti1"},  {"att_tab1ic", "Att_tic1"}, {"att_tab2", "Att_tpc2"},
        {"att_tab2i", "Att_tic2"},   {"Att_tab3", "Att_tp3"},   {"Att_tab3c", "Att_tpc3"}, {"Att_tab3i", "Att_ti3"},
        {"Att_tab3ic", "Att_tic3"},  {"Att_tab5", "Att_tres"},  {"Att_tabch", "Att_tabch"},
    }};
    // The name comes back in the spelling of the right-hand column: "att_ret1" gives "Att_e41".
    // One lookup is made, so a result is not mapped again.
    for (const auto& [older, current] : kOldToCurrent)
        if (equalsNoCase(tag, older)) return current;
    return std::string(tag);
}
