// A small bill (plain, priced, long-description and accented items) and the bytes each
// estimating format must hold for it, laid down here from the formats' own rules: fields,
// widths, folds, header lines, the 0x02 and 0xFA bytes, quoting, one byte a character and CR LF.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace exportgolden {

// Builds, one byte string per format, the file an export of the sample bill is expected to hold.
// golden() picks a builder by format name, and each builder walks the items and their lines in
// order, ending every record with CR LF. Text goes through bytes() before it is cut or folded, so
// the widths count bytes of the code page and not of UTF-8. No builder evaluates an expression:
// the TXT and FMT builders print quantity as given, the rest write only the lines, so a changed
// line in bill() needs its quantity worked out again.
struct Item {
    std::string code; // price-list code, empty for a plain item
    std::string article, a1, a2, a3;
    std::vector<std::string> lines;
    double quantity = 0.0; // the sum of the expression lines, worked out by hand
};

inline std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The 147 leave out the star. With it the line has 148 bytes, which fmt() folds into 78 and 70,
// while ecplus() cuts the text to 50 and pwe() and quorvo() cut it to 129.
inline std::string longComment() { return "*" + repeat("Nota lunga ", 13) + "fine"; } // 147 characters

// The bill. The long item has a line of 100 characters, one of 170, a comment past the
// pending-comment limits, a deduction and a line after it.
inline std::vector<Item> bill()
{
    // Each quantity sums its lines term by term. The long item has 10 and 17 terms of 2, then
    // -6-1, 5, and 2 plus six times 12, which makes 126.
    return {
        {"", "A01", "Piano terra", "Cucina", "", {"*Cucina", "4.95*3.95", "2.00+1.00"}, 4.95 * 3.95 + 3.0},
        {"PL.001", "B02.010", "Massetto in sabbia e cemento", "mq", "12.50", {"5.00*4.00"}, 20.0},
        {"",
         "C03.LUNGO.ARTICOLO",
         "Intonaco civile per interni a tre strati",
         "Piano primo",
         "",
         {repeat("+1.00*2.00", 10), longComment(), repeat("+1.00*2.00", 17), "*a detrarre", "-2.00*3.00-1.00*1.00",
          "5", "1.00*2.00" + repeat("+3.00*4.0", 6)},
         20.0 + 34.0 - 7.0 + 5.0 + 2.0 + 6 * 12.0},
        {"", "D04", "Parete più alta", "Città", "Tipo \"A\"", {"*Resistenza 5Ω", "3.00*2.70"}, 8.1},
    };
}

// The few characters of the bill outside ASCII: their byte, or "?" where the code page has none.
inline std::string bytes(const std::string& utf8)
{
    // A character outside ASCII that is not in this table passes through as its UTF-8 bytes, so a
    // new accent in the bill needs an entry here.
    static const std::map<std::string, std::string> table{
        {"ù", "\xF9"}, {"à", "\xE0"}, {"ú", "\xFA"}, {"Ω", "?"}};
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        bool done = false;
        for (const auto& [k, v] : table)
            if (utf8.compare(i, k.size(), k) == 0) {
                // The whole key is replaced and skipped at once, so "Città" goes from 6 bytes to
                // 5.
                out += v;
                i += k.size();
                done = true;
                break;
            }
        if (!done) out += utf8[i++];
    }
    return out;
}

inline const std::string CRLF = "\r\n";

// Counts bytes, so text is converted first; cutting UTF-8 could split an accented letter. Shorter
// text is not padded.
inline std::string cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }
inline bool isComment(const std::string& l) { return !l.empty() && l[0] == '*'; }
inline std::string printf6(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%f", v);
    return b;
}
// Converts the text itself and doubles inner quotes: Tipo "A" becomes "Tipo ""A""".
inline std::string dq(const std::string& s)
{
    std::string out = "\"";
    for (char c : bytes(s)) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

inline std::string txt(const std::vector<Item>& items)
{
    std::string f;
    for (const Item& i : items) f += dq(i.article) + ";" + dq(i.a1) + ";" + dq(i.a2) + ";" + dq(i.a3) + ";" + printf6(i.quantity) + CRLF;
    return f;
}

inline std::string fmt(const std::vector<Item>& items, const std::string& quantityFormat)
{
    std::string f;
    for (const Item& i : items) {
        f += "ARTICOLO: " + bytes(i.article) + CRLF;
        // The three levels keep their separators even when empty: the first item gives
        // "Livelli:Piano terra, Cucina, ."
        f += "Livelli:" + cut(bytes(i.a1), 23) + ", " + cut(bytes(i.a2), 23) + ", " + cut(bytes(i.a3), 23) + "." + CRLF;
        for (const std::string& l : i.lines) {
            const std::string b = bytes(l);
            // Folds at 78 bytes, at most twice: 100 bytes give 78 and 22, 170 give 78, 78 and 14.
            // A third piece is not folded again, whatever its length.
            if (b.size() <= 78) f += b + CRLF;
            else if (b.size() <= 156) f += b.substr(0, 78) + CRLF + b.substr(78) + CRLF;
            else f += b.substr(0, 78) + CRLF + b.substr(78, 78) + CRLF + b.substr(156) + CRLF;
        }
        char q[64];
        // The format comes from the caller and must hold exactly one conversion, for a double; any
        // other kind is undefined behaviour.
        std::snprintf(q, sizeof q, quantityFormat.c_str(), i.quantity);
        f += std::string("Quantit\xE0: ") + q + CRLF + "=============================" + CRLF + CRLF;
    }
    return f;
}

// Terms of an expression, each with its sign (the first may have none).
inline std::vector<std::string> terms(const std::string& e)
{
    std::vector<std::string> out;
    for (char c : e) {
        // The empty test opens a term for an expression without a leading sign. Every sign starts
        // a new term, even one after an asterisk, and the terms joined together give the
        // expression back.
        if (c == '+' || c == '-' || out.empty()) out.emplace_back();
        out.back() += c;
    }
    return out;
}

inline std::string ecplus(const std::vector<Item>& items)
{
    std::string f;
    for (const Item& i : items) {
        for (const std::string* a : {&i.a1, &i.a2, &i.a3})
            if (!a->empty()) f += "L," + cut(bytes(*a), 10) + CRLF;
        f += "V," + cut(bytes(i.article), 13) + CRLF;
        for (const std::string& l : i.lines) {
            if (isComment(l)) {
                f += "C," + cut(bytes(l.substr(1)), 50) + CRLF;
                continue;
            }
            std::string line = "F,";
            std::size_t used = 0;
            for (const std::string& t : terms(bytes(l))) {
                const bool signed_ = t[0] == '+' || t[0] == '-';
                // A line holds at most 49 characters of terms as long as each term is shorter than
                // that. The sign of the term that no longer fits closes the line, and the next
                // line starts without it. With ten terms of 10 characters, four fit (40), the
                // fifth moves down and counts 9, four more bring it to 49, and the tenth moves
                // again.
                if (signed_ && used + t.size() >= 50) {
                    f += line + t[0] + CRLF;
                    line = "F," + t.substr(1);
                    used = t.size() - 1;
                } else {
                    line += t;
                    used += t.size();
                }
            }
            f += line + CRLF;
        }
        f += "S,-------------------------------------------------" + CRLF;
    }
    return f;
}

inline std::string casapwin(const std::vector<Item>& items)
{
    std::string f;
    for (const Item& i : items) {
        f += "1|" + bytes(i.a1) + "|" + bytes(i.a2) + "|" + bytes(i.a3) + "|" + bytes(i.article) + CRLF;
        for (std::size_t n = 0; n < i.lines.size(); ++n) {
            const std::string& l = i.lines[n];
            // The deduction is written as a positive sum between two marker lines. The first
            // character of the next line is dropped as its sign and the other minuses turn into
            // pluses: "-2.00*3.00-1.00*1.00" becomes "2.00*3.00+1.00*1.00". The next line must
            // therefore not be empty, and each of its terms must be negative.
            if (l == "*a detrarre" && n + 1 < i.lines.size()) {
                std::string next = bytes(i.lines[n + 1]).substr(1);
                for (char& c : next)
                    if (c == '-') c = '+';
                f += "\x02|a detrarre" + CRLF + "0|" + next + CRLF;
                // The return to adding is marked only when a line follows; the extra step of n
                // skips the deduction just written.
                if (n + 2 < i.lines.size()) f += "\x02|a sommare" + CRLF;
                ++n;
            } else if (isComment(l)) {
                f += "\x02|" + bytes(l.substr(1)) + CRLF;
            } else {
                f += "0|" + bytes(l) + CRLF;
            }
        }
    }
    return f;
}

inline std::string concant(const std::vector<Item>& items)
{
    std::string f;
    for (const Item& i : items) {
        f += "1," + bytes(i.a1) + "," + bytes(i.a2) + "," + bytes(i.a3) + "," + bytes(i.article) + CRLF;
        // A comment loses its star and gets the same prefix as an expression.
        for (const std::string& l : i.lines) f += "0," + bytes(isComment(l) ? l.substr(1) : l) + CRLF;
    }
    return f;
}

inline std::string pwe(const std::vector<Item>& items)
{
    std::string f = "PWE (PriMus-Win EXCHANGE) - ACCA S.R.L." + CRLF + "Edifex" + CRLF + "Versione 8" + CRLF + "1.00" + CRLF;
    for (const Item& i : items) {
        f += "@C" + bytes(i.article) + CRLF;
        // The literals are split because a hex escape takes in every hex digit after it: "\xFA"
        // joined to "00000" would be read as one escape.
        if (!i.a1.empty()) f += "@M" + bytes(i.a1) + "\xFA\xFA\xFA\xFA\xFA" + "00000" + "\xFA" + "0.00" + CRLF;
        std::string comment;
        for (const std::string& l : i.lines) {
            // A comment waits for the next expression and is used once. A second comment in a row
            // replaces the first, and one with no expression after it is not written.
            if (isComment(l)) comment = cut(bytes(l.substr(1)), 129);
            else {
                f += "@M" + comment + "\xFA" + bytes(l) + CRLF;
                comment.clear();
            }
        }
    }
    return f;
}

inline std::string quorvo(const std::vector<Item>& items, const std::string& header)
{
    std::string f = bytes(header) + CRLF;
    for (const Item& i : items) {
        std::string comment;
        bool firstLine = true;
        for (const std::string& l : i.lines) {
            if (isComment(l)) {
                comment = cut(bytes(l.substr(1)), 129);
                continue;
            }
            // Only the first expression row of an item carries its five fields. Later rows put
            // four tabs in their place, so comment and expression stay in columns six and seven.
            // Comments before the first expression do not use up that row.
            const std::string head = firstLine ? bytes(i.code) + "\t" + bytes(i.article) + "\t" + bytes(i.a1) + "\t" +
                                                     bytes(i.a2) + "\t" + bytes(i.a3)
                                               : "\t\t\t\t";
            f += head + "\t" + comment + "\t" + bytes(l) + CRLF;
            comment.clear();
            firstLine = false;
        }
    }
    return f;
}

inline std::string ilmetro(const std::vector<Item>& items)
{
    std::string f;
    for (const Item& i : items) {
        std::vector<std::string> v{i.article, i.a1, i.a2, i.a3};
        std::string comment;
        for (const std::string& l : i.lines) {
            // Four fields plus ten pairs of expression and comment make 24, so expressions after
            // the tenth are left out. The size grows by two from four and meets 24 exactly.
            if (v.size() == 24) break;
            if (isComment(l)) comment = l.substr(1);
            else {
                v.push_back(l);
                v.push_back(comment);
                comment.clear();
            }
        }
        // Short items are filled up with empty fields, written as a pair of quotes. The long item
        // has five expressions, so 14 fields are set and 10 added.
        v.resize(24);
        for (std::size_t n = 0; n < v.size(); ++n) f += (n ? ", " : "") + dq(v[n]);
        f += CRLF;
    }
    return f;
}

// The golden file of a format name of the extraction dialog.
inline std::string golden(const std::string& format, const std::vector<Item>& items, const std::string& quantityFormat,
                          const std::string& quorvoHeader = "")
{
    if (format == "TXT") return txt(items);
    if (format == "FMT") return fmt(items, quantityFormat);
    if (format == "ECplus") return ecplus(items);
    if (format == "CasapWin") return casapwin(items);
    if (format == "Concant") return concant(items);
    if (format == "PrimusWin" || format == "Euclide 2000") return pwe(items);
    if (format == "Quorvo") return quorvo(items, quorvoHeader);
    if (format == "Il Metro") return ilmetro(items);
    // An unknown name gives a text that none of the builders produces, so a comparison fails
    // instead of matching an empty file.
    return "?";
}

// Format name and file extension. The names must match those tested in golden(). Extensions
// repeat, so files written to one folder need different base names.
inline const std::vector<std::pair<std::string, std::string>> kFormats{
    {"TXT", "txt"},           {"FMT", "fmt"},      {"ECplus", "cm"},       {"CasapWin", "dat"}, {"Concant", "dat"},
    {"Quorvo", "qvo"},        {"PrimusWin", "pwe"}, {"Il Metro", "txt"},   {"Euclide 2000", "pwe"},
};

} // namespace exportgolden
