/*
 * Turns the chosen items of a bill into one file for an estimating program. exportComputo finds
 * the format by name, asks for the path and calls buildExportFile, which filters the items,
 * refuses the whole export if one can't be represented, and then lets one writer per format append
 * to a byte string. The file is written only when that string is complete. Texts are UTF-8 in
 * memory and Windows-1252 in the file; the writers gather replaced characters and cut comments in
 * a shared ExportNotes, reported at the end.
 */
#include "quantities/quantity_export.h"

#include <algorithm>
#include <array>

#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "rooms/room_extract.h"
#include "win/winshell.h"

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr int kSetupQuorvoPriceList = 313; // SETQUORVO_PREZZ
// This byte is "ú" in Windows-1252, which is why exportRefusal turns away that letter in the
// fields it separates.
constexpr char kPweSeparator = '\xFA';
constexpr char kCasapComment = '\x02';

struct FormatEntry {
    const char* name;
    ExportFormat format;
    const char* extension;
};

// Lookups by format take the first match, so PWE, listed twice, is called "PrimusWin" in messages
// even when "Euclide 2000" was chosen. Lookups by name tell the two apart but give the same
// format.
constexpr std::array<FormatEntry, 9> kFormats{{
    {"TXT", ExportFormat::TXT, "txt"},
    {"FMT", ExportFormat::FMT, "fmt"},
    {"ECplus", ExportFormat::ECplus, "cm"},
    {"CasapWin", ExportFormat::CasapWin, "dat"},
    {"Concant", ExportFormat::Concant, "dat"},
    {"PrimusWin", ExportFormat::PWE, "pwe"},
    {"Euclide 2000", ExportFormat::PWE, "pwe"},
    {"Quorvo", ExportFormat::Quorvo, "qvo"},
    {"Il Metro", ExportFormat::IlMetro, "txt"},
}};

// A leading "*" marks a comment line; any other line is a measurement. The writers rely on this
// test before dropping the first character.
bool isComment(const std::string& line) { return !line.empty() && line[0] == '*'; }

// One byte a character; a character the code page lacks becomes "?" and is counted once a text.
std::string bytesOf(std::string_view text, ExportNotes& notes)
{
    std::string out = utf8ToCp1252(text);
    if (std::count(out.begin(), out.end(), '?') != std::count(text.begin(), text.end(), '?')) ++notes.replacedTexts;
    return out;
}

// Cuts without a note. It is meant for converted text, where a byte is a character and no letter
// can be split.
std::string first(std::string s, std::size_t n)
{
    if (s.size() > n) s.resize(n);
    return s;
}

// A pending comment as the format keeps it, cut to its limit.
std::string pendingComment(const std::string& line, std::size_t limit, ExportNotes& notes)
{
    // The line must be a comment, so there is a "*" to drop. The limit is applied after conversion
    // and thus counts characters.
    std::string c = bytesOf(std::string_view(line).substr(1), notes);
    if (c.size() > limit) {
        c.resize(limit);
        ++notes.cutComments;
    }
    return c;
}

// A text in double quotes, a quote inside written twice as comma-separated files escape it.
std::string quoted(std::string_view text, ExportNotes& notes)
{
    // For example, tubo 5" becomes "tubo 5""", outer quotes included.
    std::string out = "\"";
    for (char c : bytesOf(text, notes)) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

struct Texts {
    std::string article, a1, a2, a3;
};

Texts textsOf(const AA_VOCECOMPUTO& item, ExportNotes& notes)
{
    return {bytesOf(item.article, notes), bytesOf(item.attribute1, notes), bytesOf(item.attribute2, notes),
            bytesOf(item.attribute3, notes)};
}

const char* formatName(ExportFormat format)
{
    for (const FormatEntry& e : kFormats)
        if (e.format == format) return e.name;
    return "";
}

bool hasControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, a platform with signed char would see the bytes of accented letters as
        // negative and take them for control characters.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

} // namespace

// Case is ignored. An unknown name gives no value, and exportComputo then stops before asking for
// a path.
std::optional<ExportFormat> findExportFormat(std::string_view name)
{
    for (const FormatEntry& e : kFormats)
        if (equalsNoCase(name, e.name)) return e.format;
    return std::nullopt;
}

const char* exportExtension(ExportFormat format)
{
    for (const FormatEntry& e : kFormats)
        if (e.format == format) return e.extension;
    return "txt";
}

// An empty result means the item can be written; otherwise it is the message to print. The texts
// are tested as UTF-8, before conversion. Only characters that would break the structure of the
// file are refused; those the code page lacks are replaced and noted instead.
std::string exportRefusal(const AA_VOCECOMPUTO& item, ExportFormat format)
{
    const std::array<const std::string*, 4> heads{&item.article, &item.attribute1, &item.attribute2,
                                                  &item.attribute3};
    auto refuse = [&](const char* what) {
        return "\nLa voce \"" + item.article + "\" contiene " + what + " che il formato " + formatName(format) +
               " non ammette: nessun file scritto";
    };
    // A line break or a tab would end a line or a field of every format.
    for (const std::string* t : heads)
        if (hasControl(*t)) return refuse("un carattere di controllo");
    for (const std::string& l : item.expressions)
        if (hasControl(l)) return refuse("un carattere di controllo");
    // The price-list code is written only by this format and only for priced items, so elsewhere
    // it can't stop an export.
    if (format == ExportFormat::Quorvo && item.priced && hasControl(item.priceListCode))
        return refuse("un carattere di controllo");

    auto anyHas = [&](std::string_view needle, bool lines) {
        for (const std::string* t : heads)
            if (t->find(needle) != std::string::npos) return true;
        if (lines)
            for (const std::string& l : item.expressions)
                if (l.find(needle) != std::string::npos) return true;
        return false;
    };
    switch (format) {
    case ExportFormat::CasapWin:
        // The bar separates the fields of both the heading and the lines of this format, so the
        // expressions are searched too.
        if (anyHas("|", true)) return refuse("il carattere \"|\"");
        break;
    case ExportFormat::Concant:
        // The lines after the first are one field each: a comma there is the text's own.
        for (const std::string* t : heads)
            if (t->find(',') != std::string::npos) return refuse("il carattere \",\"");
        break;
    case ExportFormat::PWE: {
        // "ú" is the separator of the exchange file; the article's line has no fields.
        const std::string u = "\xC3\xBA";
        if (item.attribute1.find(u) != std::string::npos) return refuse("il carattere \"ú\"");
        for (const std::string& l : item.expressions)
            if (l.find(u) != std::string::npos) return refuse("il carattere \"ú\"");
        break;
    }
    default:
        break;
    }
    return {};
}

// Each text is quoted and followed by ";", so an empty attribute still keeps its place; the
// quantity comes last, unquoted, with six decimals.
void writeItemTXT(const AA_VOCECOMPUTO& item, double quantity, std::string& out, ExportNotes& notes)
{
    for (const std::string* t : {&item.article, &item.attribute1, &item.attribute2, &item.attribute3})
        out += quoted(*t, notes) + ";";
    out += formatCFixed(quantity, 6) + kCrLf;
}

void writeItemFMT(const AA_VOCECOMPUTO& item, const std::string& quantity, std::string& out, ExportNotes& notes)
{
    const Texts t = textsOf(item, notes);
    out += "ARTICOLO: " + t.article + kCrLf;
    // Conversion comes before the cut, so 23 means characters and an accented letter stays whole.
    out += "Livelli:" + first(t.a1, 23) + ", " + first(t.a2, 23) + ", " + first(t.a3, 23) + "." + kCrLf;
    for (const std::string& line : item.expressions) {
        const std::string l = bytesOf(line, notes);
        // A line goes out in up to three pieces, the last taking all that remains: 200 characters
        // give 78, 78 and 44. At exactly 78 no second line is started.
        out += l.substr(0, 78) + kCrLf;
        if (l.size() > 78) out += l.substr(78, 78) + kCrLf;
        if (l.size() > 156) out += l.substr(156) + kCrLf;
    }
    out += "Quantit\xE0: " + utf8ToCp1252(quantity) + kCrLf;
    out += std::string(29, '=') + kCrLf;
    out += kCrLf;
}

// Each line opens with a letter for its kind: L for a level, V for the article, C for a comment, F
// for an expression, and S closes the item. An empty attribute writes no L line.
void writeItemECplus(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes)
{
    const Texts t = textsOf(item, notes);
    for (const std::string* a : {&t.a1, &t.a2, &t.a3})
        if (!a->empty()) out += "L," + first(*a, 10) + kCrLf;
    out += "V," + first(t.article, 13) + kCrLf;
    for (const std::string& line : item.expressions) {
        if (isComment(line)) {
            out += "C," + first(bytesOf(std::string_view(line).substr(1), notes), 50) + kCrLf;
            continue;
        }
        // Broken only before a term, its sign ending the line; a term longer than a line stays whole.
        const std::string e = bytesOf(line, notes);
        out += "F,";
        // Characters on the current line after the "F,".
        std::size_t count = 0;
        for (std::size_t i = 0; i < e.size(); ++i) {
            const char c = e[i];
            out += c;
            if (c == '+' || c == '-') {
                // The length of the term is found by looking ahead to the next sign, and includes
                // its own sign.
                std::size_t end = i + 1;
                while (end < e.size() && e[end] != '+' && e[end] != '-') ++end;
                const std::size_t term = end - i;
                // With 45 characters on the line, "+12.5" makes 50 and moves to a new line; with
                // 44 it makes 49 and stays. The sign has already been written, so it ends the old
                // line and the new one starts with "12.5".
                if (count + term >= 50) {
                    out += kCrLf;
                    out += "F,";
                    count = 0;
                    // Skips the count below, as the sign belongs to the line just closed.
                    continue;
                }
            }
            ++count;
        }
        out += kCrLf;
    }
    out += "S," + std::string(49, '-') + kCrLf;
}

void writeItemCasapWin(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes)
{
    const Texts t = textsOf(item, notes);
    out += "1|" + t.a1 + "|" + t.a2 + "|" + t.a3 + "|" + t.article + kCrLf;
    const std::vector<std::string>& lines = item.expressions;
    const std::string comment = std::string(1, kCasapComment) + "|";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string l = bytesOf(lines[i], notes);
        // The mark is compared in the stored text, without regard to case, and takes the line
        // after it along.
        if (equalsNoCase(lines[i], "*a detrarre")) {
            out += comment + l.substr(1) + kCrLf;
            if (i + 1 < lines.size()) {
                // The program deducts what follows the mark: the terms go as positive.
                std::string next = bytesOf(lines[i + 1], notes).substr(std::min<std::size_t>(1, lines[i + 1].size()));
                // The first character, the leading sign, is dropped and the remaining minus signs
                // turn to plus: "-2*3-1*4" after the mark is written as "2*3+1*4".
                std::replace(next.begin(), next.end(), '-', '+');
                out += "0|" + next + kCrLf;
                // Ends the deduction for the lines that follow; with none left it is not needed.
                if (i + 2 < lines.size()) out += comment + "a sommare" + kCrLf;
                // The deducted line is already written, so the loop must not meet it again.
                ++i;
            }
        } else if (isComment(lines[i])) {
            out += comment + l.substr(1) + kCrLf;
        } else {
            out += "0|" + l + kCrLf;
        }
    }
}

// Comments and measurements share the "0," prefix; a comment only loses its "*". The heading is
// not quoted and depends on exportRefusal having turned away commas in the four texts.
void writeItemConcant(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes)
{
    const Texts t = textsOf(item, notes);
    out += "1," + t.a1 + "," + t.a2 + "," + t.a3 + "," + t.article + kCrLf;
    for (const std::string& line : item.expressions)
        out += "0," + bytesOf(isComment(line) ? std::string_view(line).substr(1) : std::string_view(line), notes) + kCrLf;
}

// Goes in once, ahead of all the items; buildExportFile calls it even when no item matches the
// filters.
void writePWEHeader(std::string& out)
{
    out += std::string("PWE (PriMus-Win EXCHANGE) - ACCA S.R.L.") + kCrLf + "Edifex" + kCrLf + "Versione 8" + kCrLf +
           "1.00" + kCrLf;
}

void writeItemPWE(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes)
{
    const Texts t = textsOf(item, notes);
    out += "@C" + t.article + kCrLf;
    // The first attribute gets a line of its own with fixed fields after it, and none if it is
    // empty.
    if (!t.a1.empty()) out += "@M" + t.a1 + std::string(5, kPweSeparator) + "00000" + kPweSeparator + "0.00" + kCrLf;
    // A comment is held back until the next measurement, whose line opens with it: "*Muro" and
    // then "2*3" become one @M line with "Muro", the separator and "2*3". Clearing it afterwards
    // keeps it off the following lines.
    std::string pending;
    for (const std::string& line : item.expressions) {
        if (isComment(line)) {
            pending = pendingComment(line, kPweCommentLimit, notes);
            continue;
        }
        out += "@M" + pending + kPweSeparator + bytesOf(line, notes) + kCrLf;
        pending.clear();
    }
}

void writeItemQuorvo(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes)
{
    const Texts t = textsOf(item, notes);
    // An item without a price leaves this column empty but keeps its tab.
    const std::string code = item.priced ? bytesOf(item.priceListCode, notes) : std::string();
    std::string pending;
    bool firstLine = true;
    for (const std::string& line : item.expressions) {
        if (isComment(line)) {
            pending = pendingComment(line, kPweCommentLimit, notes);
            continue;
        }
        // The first measurement carries the item's five fields. Later ones put five tabs in their
        // place, so comment and expression stay in the sixth and seventh columns. Comments don't
        // use up the first line, and an item without measurements writes no row.
        if (firstLine)
            out += code + "\t" + t.article + "\t" + t.a1 + "\t" + t.a2 + "\t" + t.a3 + "\t";
        else
            out += "\t\t\t\t\t";
        out += pending + "\t" + bytesOf(line, notes) + kCrLf;
        pending.clear();
        firstLine = false;
    }
}

// One row an item, always of 24 quoted values: the four texts and ten pairs of expression and
// comment.
void writeItemIlMetro(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes)
{
    std::string row;
    auto value = [&](std::string_view text) {
        // Quotes make even an empty value non-empty in the row, so this test is true only before
        // the first value.
        if (!row.empty()) row += ", ";
        row += quoted(text, notes);
    };
    for (const std::string* t : {&item.article, &item.attribute1, &item.attribute2, &item.attribute3}) value(*t);
    std::string pending;
    int pairs = 0;
    for (const std::string& line : item.expressions) {
        // The row has room for ten measurements; the loop ends once they are filled.
        if (pairs == 10) break;
        if (isComment(line)) {
            // The comment is cut in the code page, where the limit counts characters, then turned
            // back to UTF-8 because quoted converts it again. A character replaced in the first
            // pass is already "?" and is not noted twice.
            pending = cp1252ToUtf8(pendingComment(line, kIlMetroCommentLimit, notes));
            continue;
        }
        value(line);
        // Here the comment follows its expression, and an empty one is written when there is none.
        value(pending);
        pending.clear();
        ++pairs;
    }
    // Fills the missing pairs with empty values, so every row has the same number of columns: 3
    // measurements leave 7 pairs to add.
    for (; pairs < 10; ++pairs) {
        value("");
        value("");
    }
    out += row + kCrLf;
}

// Works in two passes, first choosing and checking the items, then writing them. A false result
// therefore comes with empty bytes, a zero count and the reason in refusal.
bool buildExportFile(CDDCOMP& q, ExportFormat format, const std::string& quorvoHeader, std::string& bytes,
                     int& count, ExportNotes& notes, std::string& refusal)
{
    bytes.clear();
    count = 0;
    std::vector<const AA_VOCECOMPUTO*> chosen;
    for (const AA_VOCECOMPUTO& item : q.items) {
        // Deleted items are still in the list and must be passed over.
        if (item.state == VOCE_CANCELLATA) continue;
        const std::array<const std::string*, 4> texts{&item.article, &item.attribute1, &item.attribute2,
                                                      &item.attribute3};
        bool match = true;
        // All four texts must match their own filter; the first that fails ends the search.
        for (std::size_t i = 0; i < 4 && match; ++i)
            match = gcutWcMatch(texts[i]->c_str(), q.exportFilters[i].c_str()) == RTNORM;
        if (!match) continue;
        // Only items that passed the filters are checked, so one left out can't block the export,
        // but a single refused item stops the whole file.
        if (refusal = exportRefusal(item, format); !refusal.empty()) return false;
        chosen.push_back(&item);
    }
    if (format == ExportFormat::PWE) writePWEHeader(bytes);
    if (format == ExportFormat::Quorvo) {
        // The heading comes from the settings and takes up one line, so a line break in it would
        // start a false row.
        if (hasControl(quorvoHeader)) {
            refusal = "\nIl listino Quorvo delle impostazioni contiene un carattere di controllo: nessun file scritto";
            return false;
        }
        bytes += bytesOf(quorvoHeader, notes) + kCrLf;
    }
    for (const AA_VOCECOMPUTO* item : chosen) {
        switch (format) {
        // Only TXT and FMT write a total; the other formats carry the expressions alone.
        case ExportFormat::TXT: writeItemTXT(*item, q.sumItemQuantity(*item), bytes, notes); break;
        case ExportFormat::FMT: writeItemFMT(*item, q.formatQuantity(q.sumItemQuantity(*item)), bytes, notes); break;
        case ExportFormat::ECplus: writeItemECplus(*item, bytes, notes); break;
        case ExportFormat::CasapWin: writeItemCasapWin(*item, bytes, notes); break;
        case ExportFormat::Concant: writeItemConcant(*item, bytes, notes); break;
        case ExportFormat::PWE: writeItemPWE(*item, bytes, notes); break;
        case ExportFormat::Quorvo: writeItemQuorvo(*item, bytes, notes); break;
        case ExportFormat::IlMetro: writeItemIlMetro(*item, bytes, notes); break;
        }
        ++count;
    }
    return true;
}

void exportComputo(CDDCOMP& q)
{
    const std::optional<ExportFormat> format = findExportFormat(q.exportFormat);
    if (!format) {
        gcutPrintf("%s", kMsgFormatNotSupported);
        return;
    }
    std::string folder;
    const char* defaultName = nullptr;
    if (*format == ExportFormat::Quorvo) {
        // Falls back to the plain program folder when the 32-bit one can't be found.
        if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PROGRAM_FILESX86, FALSE))
            SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PROGRAM_FILES, FALSE);
        folder += "/fabrenta/Dati Comuni/edifox/";
        // Points into folder, which must not change until the path has been asked for.
        defaultName = folder.c_str();
    }
    std::string path;
    // A cancelled choice ends the command here, before anything is built.
    if (!askExtractionFile(exportExtension(*format), path, defaultName)) return;

    std::string header;
    if (*format == ExportFormat::Quorvo) getSetupString(kSetupQuorvoPriceList, header);
    std::string bytes, refusal;
    int count = 0;
    ExportNotes notes;
    // The content is complete in memory before the path is touched, so a refusal leaves any file
    // already there as it is.
    if (!buildExportFile(q, *format, header, bytes, count, notes, refusal)) {
        gcutPrintf("%s", refusal.c_str());
        return;
    }
    if (!writeFileBytesAtomic(path, bytes)) {
        gcutPrintf("\nImpossibile scrivere il file %s: nessuna voce estratta", path.c_str());
        return;
    }
    // The notes and the count are printed only after the write has succeeded, so they describe a
    // file that exists.
    if (notes.replacedTexts)
        gcutPrintf("\nTesti con caratteri non rappresentabili nel file, scritti come \"?\": %d", notes.replacedTexts);
    if (notes.cutComments) gcutPrintf("\nCommenti troppo lunghi per il formato, tagliati: %d", notes.cutComments);
    gcutPrintf("\nNumero voci estratte: %d", count);
}
