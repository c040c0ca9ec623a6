/*
 * Reads XML text in one forward pass into a tree of owned Element nodes, and escapes text for
 * output. parse() builds a throwaway Parser whose document() handles what surrounds the root and
 * hands the root to element(), which recurses for each child and uses chars() for text and
 * attribute values. These methods share the cursor i_ and the flag ok_: once a step fails, the
 * loops stop and the partial tree is dropped. The lookups then scan the finished nodes linearly
 * and return borrowed pointers.
 */
#include "sketchup/su_xml.h"

#include <cstdint>
#include <cstring>

#include "win/codepage.h"

namespace suxml {

namespace {

// The root is depth 0, so an element at depth 200 is still read and one at 201 is refused.
// element() recurses once per level, so this also bounds stack use.
constexpr int kMaxDepth = 200;

// Any byte with the top bit set passes, so multi-byte UTF-8 names stay whole without being
// decoded. The first character gets no stricter test than the rest.
bool nameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':' || (static_cast<unsigned char>(c) & 0x80);
}

class Parser {
public:
    explicit Parser(std::string_view t) : t_(t) {}

    // *error is written only on failure, and error may be null.
    std::unique_ptr<Element> document(std::string* error)
    {
        std::unique_ptr<Element> root;
        if (t_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
        while (ok_) {
            skipSpace();
            if (i_ >= t_.size()) break;
            if (!starts("<")) {
                fail("testo fuori dall'elemento radice");
                break;
            }
            // The longer openers must be tested first: "<!--" also starts with "<!", and all of
            // them start with the "<" that leads to element().
            if (starts("<?")) {
                skipPast("?>");
            } else if (starts("<!--")) {
                skipPast("-->");
            } else if (starts("<!")) {
                fail("dichiarazione di tipo non ammessa");
            } else if (root) {
                fail("piu' di un elemento radice");
            } else {
                root = element(0);
            }
        }
        if (ok_ && !root) fail("nessun elemento");
        if (!ok_) {
            if (error) *error = error_;
            return nullptr;
        }
        return root;
    }

private:
    // Needs i_ <= t_.size(), since substr throws beyond that; at the very end it compares an empty
    // view and gives false.
    bool starts(std::string_view s) const { return t_.substr(i_, s.size()) == s; }
    // Keeps the first reason only. Callers up the recursion may call fail() again with a vaguer
    // message without hiding the original cause.
    void fail(const char* why)
    {
        if (ok_) error_ = why;
        ok_ = false;
    }
    void skipSpace()
    {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) ++i_;
    }
    void skipPast(std::string_view end)
    {
        const size_t at = t_.find(end, i_);
        if (at == std::string_view::npos) {
            fail("costrutto non chiuso");
            i_ = t_.size();
        } else {
            i_ = at + end.size();
        }
    }
    // Returns an empty string after fail() when no name character is at the cursor, so callers
    // have to look at ok_.
    std::string name()
    {
        const size_t b = i_;
        while (i_ < t_.size() && nameChar(t_[i_])) ++i_;
        if (i_ == b) fail("nome atteso");
        return std::string(t_.substr(b, i_ - b));
    }
    // Cuts at the first colon: "a:b" gives "b".
    static std::string local(const std::string& n)
    {
        const size_t c = n.find(':');
        return c == std::string::npos ? n : n.substr(c + 1);
    }
    // Character data up to `stop`, references replaced.
    void chars(std::string& out, char stop)
    {
        // Stops on `stop` without consuming it. Running out of input is not an error here, so
        // callers must check i_ against the size themselves.
        while (ok_ && i_ < t_.size() && t_[i_] != stop) {
            const char c = t_[i_];
            if (c == '<' && stop != '<') {
                fail("'<' in un attributo");
                return;
            }
            if (c != '&') {
                out += c;
                ++i_;
                continue;
            }
            const size_t semi = t_.find(';', i_);
            // Allows at most 11 characters between '&' and ';', so a stray '&' is not paired with
            // a distant semicolon.
            if (semi == std::string_view::npos || semi - i_ > 12) {
                fail("riferimento non chiuso");
                return;
            }
            const std::string_view ref = t_.substr(i_ + 1, semi - i_ - 1);
            // The cursor moves past the reference before it is decoded, and the replacement goes
            // straight to out, never rescanned: "&amp;lt;" gives the text "&lt;".
            i_ = semi + 1;
            if (ref == "amp") out += '&';
            else if (ref == "lt") out += '<';
            else if (ref == "gt") out += '>';
            else if (ref == "quot") out += '"';
            else if (ref == "apos") out += '\'';
            else if (ref.size() > 1 && ref[0] == '#') {
                uint32_t v = 0;
                // Only a lowercase x selects hexadecimal; in "&#X41;" the X is then rejected as a
                // decimal digit.
                const bool hex = ref[1] == 'x';
                size_t k = hex ? 2 : 1;
                if (k >= ref.size()) return fail("riferimento non valido");
                for (; k < ref.size(); ++k) {
                    const char d = ref[k];
                    int dv;
                    if (d >= '0' && d <= '9') dv = d - '0';
                    else if (hex && d >= 'a' && d <= 'f') dv = d - 'a' + 10;
                    else if (hex && d >= 'A' && d <= 'F') dv = d - 'A' + 10;
                    else return fail("riferimento non valido");
                    v = v * (hex ? 16 : 10) + static_cast<uint32_t>(dv);
                    // Checked after each digit so v cannot wrap: at most 0x10FFFF * 16 + 15 fits
                    // in 32 bits. For "&#x41;" v goes 4, then 4 * 16 + 1 = 65, 'A'.
                    if (v > 0x10FFFF) return fail("riferimento non valido");
                }
                // Zero and the surrogate range are not characters XML allows.
                if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return fail("riferimento non valido");
                odAppendUtf8(out, static_cast<char32_t>(v));
            } else {
                return fail("entita' sconosciuta");
            }
        }
    }

    // Expects the cursor on '<' and leaves it just past the element. Returns null only with ok_
    // already false, so callers can simply pass the null on.
    std::unique_ptr<Element> element(int depth)
    {
        if (depth > kMaxDepth) {
            fail("annidamento troppo profondo");
            return nullptr;
        }
        ++i_; // '<'
        auto e = std::make_unique<Element>();
        // The prefixed name is kept because the closing tag must match it exactly; the node stores
        // only the local part.
        const std::string full = name();
        e->name = local(full);
        for (;;) {
            if (!ok_) return nullptr;
            skipSpace();
            if (i_ >= t_.size()) {
                fail("elemento non chiuso");
                return nullptr;
            }
            if (starts("/>")) {
                i_ += 2;
                return e;
            }
            if (t_[i_] == '>') {
                ++i_;
                break;
            }
            std::string key = name();
            skipSpace();
            if (!ok_ || i_ >= t_.size() || t_[i_] != '=') {
                fail("attributo senza valore");
                return nullptr;
            }
            ++i_;
            skipSpace();
            if (i_ >= t_.size() || (t_[i_] != '"' && t_[i_] != '\'')) {
                fail("valore senza virgolette");
                return nullptr;
            }
            // Remembers which quote opened the value, so the other kind may appear inside it.
            const char q = t_[i_++];
            std::string value;
            chars(value, q);
            if (!ok_ || i_ >= t_.size()) {
                fail("valore non chiuso");
                return nullptr;
            }
            ++i_;
            e->attributes.emplace_back(local(key), std::move(value));
        }
        for (;;) {
            if (!ok_) return nullptr;
            // Appends on every turn, so text around children is joined: "<a>x<b/>y</a>" gives
            // "xy", and its position relative to the children is not kept.
            chars(e->text, '<');
            if (!ok_) return nullptr;
            if (i_ >= t_.size()) {
                fail("elemento non chiuso");
                return nullptr;
            }
            if (starts("</")) {
                i_ += 2;
                const std::string end = name();
                skipSpace();
                if (end != full || i_ >= t_.size() || t_[i_] != '>') {
                    fail("chiusura che non corrisponde");
                    return nullptr;
                }
                ++i_;
                return e;
            }
            if (starts("<!--")) {
                skipPast("-->");
            } else if (starts("<![CDATA[")) {
                const size_t at = t_.find("]]>", i_);
                if (at == std::string_view::npos) {
                    fail("sezione non chiusa");
                    return nullptr;
                }
                // 9 is the length of "<![CDATA[". With "<![CDATA[a&b]]>" at i_ = 0, at is 12 and
                // 12 - 0 - 9 = 3 characters are copied as they are, with no reference replaced.
                e->text.append(t_.substr(i_ + 9, at - i_ - 9));
                i_ = at + 3;
            } else if (starts("<?")) {
                skipPast("?>");
            } else if (starts("<!")) {
                fail("dichiarazione non ammessa");
                return nullptr;
            } else {
                std::unique_ptr<Element> c = element(depth + 1);
                if (!c) return nullptr;
                e->children.push_back(std::move(c));
            }
        }
    }

    // A view, not a copy: the text must outlive the parser. The nodes hold their own strings and
    // do not depend on it.
    std::string_view t_;
    size_t i_ = 0;
    bool ok_ = true;
    std::string error_;
};

} // namespace

// The first match wins, and keys have lost their prefix, so "a:id" and "b:id" are both found as
// "id". Null means absent, which differs from an empty value. The pointer lasts only while the
// attributes vector is unchanged.
const std::string* Element::attribute(std::string_view key) const
{
    for (const auto& [k, v] : attributes)
        if (k == key) return &v;
    return nullptr;
}

// Looks at direct children only and returns the first match; the node stays owned by this element.
const Element* Element::child(std::string_view n) const
{
    for (const auto& c : children)
        if (c->name == n) return c.get();
    return nullptr;
}

// Matches come in document order, and the vector is empty when there are none. The pointers must
// not outlive the tree.
std::vector<const Element*> Element::childrenNamed(std::string_view n) const
{
    std::vector<const Element*> out;
    for (const auto& c : children)
        if (c->name == n) out.push_back(c.get());
    return out;
}

std::unique_ptr<Element> parse(std::string_view text, std::string* error) { return Parser(text).document(error); }

// The apostrophe is left alone, so an attribute written with this result must use double quotes.
std::string escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Other control characters are dropped, since a reference could not carry them in XML
            // 1.0 either. The cast matters: where char is signed, UTF-8 bytes from 0x80 up would
            // be negative and be dropped too.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') continue; // not XML
            out += c;
        }
    }
    return out;
}

} // namespace suxml
