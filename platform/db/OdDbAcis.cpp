// Reading the boundary of a modeler body from its save data. Both forms hold the same records:
// a type name, the record's fields and an end mark; the text form writes pointers as $n, the
// binary form tags every field with a byte. The records' common head (an attribute pointer and,
// in later versions, more) has the length that the file's point records show.
#include "db/OdDbAcis.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "db/OdDbGeomUtil.h"

namespace odacis {

namespace {

// One field in the shape both readers share. The kind decides which member counts: v[0] for
// Number, the whole of v for Triple, pointer for Pointer, word for Word and Text. Yes, No, Triple,
// Open and Close come only from the binary reader; the text reader handles braces without making
// tokens.
struct Token {
    enum Kind : uint8_t { Pointer, Number, Word, Text, Yes, No, Triple, Open, Close };
    Kind kind = Number;
    double v[3] = {0, 0, 0};
    // An index into the list of records; a negative one stands for no record, which is how the
    // chains of lumps, shells, faces and loops end.
    int64_t pointer = -1;
    std::string word;
};

// A record is known by its position in the list, since pointers are resolved as indexes. Dropping
// or reordering records while reading would make every later pointer land on the wrong one.
struct Record {
    std::string type;
    std::vector<Token> fields; // those at the record's own level (subtype contents left out)
};

// Records beyond this many are not read: no solid of a drawing comes near it.
constexpr size_t kMaxRecords = 1u << 22;

// ---- text ------------------------------------------------------------------------------------

bool isNumber(const std::string& s, double& v)
{
    if (s.empty()) return false;
    const char c = s[0];
    // The first character is tested because strtod would also take words such as "inf" or "nan" as
    // numbers. A lone "-" or "12abc" fails later, as the conversion must reach the end of the
    // string; "1e999" fails as not finite.
    if (!(c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9'))) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

// Splits the text at white space in one pass. The first word outside a record becomes its type,
// the following ones become fields until "#" closes it. Records completed before a failure stay in
// out, so the result counts only when true is returned.
bool parseSatRecords(const std::string& text, std::vector<Record>& out, std::string& why)
{
    size_t i = 0;
    const size_t n = text.size();
    auto skipSpace = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    };
    auto word = [&] {
        const size_t b = i;
        while (i < n && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        return text.substr(b, i - b);
    };
    Record rec;
    bool inRecord = false;
    int depth = 0;
    for (;;) {
        skipSpace();
        if (i >= n) break;
        // Tested before a word is cut, because the string may itself hold spaces, braces or "#".
        // For "@7 unknown" the digits give 7, one space is passed over and the next seven
        // characters become the Text token.
        if (text[i] == '@') {
            // A string given with its length: "@7 unknown".
            ++i;
            const size_t b = i;
            while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
            if (b == i || !inRecord) {
                why = "stringa senza lunghezza";
                return false;
            }
            const size_t len = std::strtoul(text.substr(b, i - b).c_str(), nullptr, 10);
            // Just one separator is skipped: further spaces belong to the string and are counted
            // in its length.
            if (i < n && text[i] == ' ') ++i;
            // Compared with what remains instead of adding i + len, which could wrap around for a
            // huge length.
            if (len > n - i) {
                why = "stringa oltre la fine dei dati";
                return false;
            }
            if (depth == 0) {
                Token t;
                t.kind = Token::Text;
                t.word = text.substr(i, len);
                rec.fields.push_back(std::move(t));
            }
            // The string is passed over even inside braces, where no token is kept, so that its
            // characters are not read as braces or end marks.
            i += len;
            continue;
        }
        const std::string w = word();
        if (!inRecord) {
            // An end mark is recognised only between records; the same word inside a record is an
            // ordinary field. Whatever follows the mark is not read.
            if (w.rfind("End-of-", 0) == 0 || w.rfind("Begin-of-", 0) == 0) break;
            // An explicit record number ("-12 face ...") goes before the type.
            double num = 0;
            // The number is dropped, not stored: pointers go by the position of the record in the
            // list.
            if (w[0] == '-' && isNumber(w, num)) continue;
            rec = Record();
            rec.type = w;
            inRecord = true;
            depth = 0;
            continue;
        }
        if (w == "#") {
            if (out.size() >= kMaxRecords) {
                why = "troppi record";
                return false;
            }
            out.push_back(std::move(rec));
            // The moved-from record has no guaranteed contents, so it is replaced before the next
            // use.
            rec = Record();
            inRecord = false;
            continue;
        }
        if (w == "{") {
            ++depth;
            continue;
        }
        if (w == "}") {
            if (depth > 0) --depth;
            continue;
        }
        // Contents of a subtype are dropped, so that the fields of the outer record keep their
        // places for the readers that count them off.
        if (depth > 0) continue;
        Token t;
        double num = 0;
        // "$12" becomes a pointer to record 12 and "$-1" one to no record. A "$" without a valid
        // number after it ends up as a Word.
        if (w[0] == '$' && w.size() > 1 && isNumber(w.substr(1), num)) {
            t.kind = Token::Pointer;
            t.pointer = static_cast<int64_t>(num);
        } else if (isNumber(w, num)) {
            t.kind = Token::Number;
            t.v[0] = num;
        } else {
            t.kind = Token::Word;
            t.word = w;
        }
        rec.fields.push_back(std::move(t));
    }
    // The data ended, or an end mark was missing, before the "#" of the last record: a sign of
    // truncated data.
    if (inRecord) {
        why = "record non terminato";
        return false;
    }
    return true;
}

// ---- binary ------------------------------------------------------------------------------------

class SabReader {
public:
    // Keeps a reference only, so the bytes must outlive the reader.
    explicit SabReader(const std::string& b) : b_(b) {}

    bool run(std::vector<Record>& out, std::string& why)
    {
        static const char kAcis[] = "ACIS BinaryFile", kAsm4[] = "ASM BinaryFile4";
        // Both signatures are 15 characters long. Data shorter than that simply compare unequal
        // and are refused here.
        if (b_.compare(0, 15, kAcis) != 0 && b_.compare(0, 15, kAsm4) != 0) {
            why = "intestazione binaria sconosciuta";
            return false;
        }
        at_ = 15 + 16; // version, records, entities, flags
        // Must come before the first read: take() and text() subtract at_ from the size, and with
        // at_ past the end the unsigned difference would wrap to a huge number and let the read
        // through.
        if (at_ > b_.size()) return fail(why, "intestazione troncata");
        // Product, version and date strings, then units and tolerances.
        for (int k = 0; k < 6; ++k) {
            Token t;
            std::string nm;
            if (!next(t, nm)) return fail(why, "intestazione troncata");
        }
        Record rec;
        bool inRecord = false;
        int depth = 0;
        std::string prefix;
        for (;;) {
            if (at_ >= b_.size()) break;
            Token t;
            std::string name;
            // The tag is looked at before next() consumes it, because the token alone does not
            // tell 0x0D from 0x0E: both become a Word.
            const uint8_t tag = static_cast<uint8_t>(b_[at_]);
            if (!next(t, name)) return fail(why, "dato binario non valido");
            if (!inRecord) {
                // A type name may come in pieces: "plane" under 0x0E followed by "surface" under
                // 0x0D gives "plane-surface", the spelling that BodyBuilder compares with for both
                // forms.
                if (tag == 0x0E) {
                    prefix += name + "-";
                    continue;
                }
                if (tag != 0x0D) return fail(why, "record senza nome");
                rec = Record();
                rec.type = prefix + name;
                prefix.clear();
                // Checked before inRecord is set, so that the end mark itself does not count as an
                // unfinished record.
                if (rec.type.rfind("End-of-", 0) == 0 || rec.type.rfind("Begin-of-", 0) == 0) break;
                inRecord = true;
                depth = 0;
                continue;
            }
            if (tag == 0x11) {
                if (out.size() >= kMaxRecords) return fail(why, "troppi record");
                out.push_back(std::move(rec));
                rec = Record();
                inRecord = false;
                continue;
            }
            if (tag == 0x0F) {
                ++depth;
                continue;
            }
            if (tag == 0x10) {
                if (depth > 0) --depth;
                continue;
            }
            // Tokens inside a subtype are decoded like the others, since only that tells where the
            // next tag begins, but they are not kept.
            if (depth == 0) rec.fields.push_back(std::move(t));
        }
        if (inRecord) return fail(why, "record non terminato");
        return true;
    }

private:
    static bool fail(std::string& why, const char* text)
    {
        why = text;
        return false;
    }
    // On failure at_ stays where it was. It relies on at_ not being past the end, which holds
    // because it moves only after such a check.
    bool take(void* out, size_t n)
    {
        if (n > b_.size() - at_) return false;
        std::memcpy(out, b_.data() + at_, n);
        at_ += n;
        return true;
    }
    // The data are little-endian, as every machine writes them that AutoCAD runs on.
    template <class T>
    bool value(T& v)
    {
        unsigned char raw[sizeof(T)];
        if (!take(raw, sizeof(T))) return false;
        // The value is put together by shifts, so the byte order of the machine running this does
        // not matter: the bytes 2C 01 read as int16_t give 44 + 256 = 300.
        uint64_t u = 0;
        for (size_t k = 0; k < sizeof(T); ++k) u |= static_cast<uint64_t>(raw[k]) << (8 * k);
        // The bits are copied into floating types; a cast would convert the integer's value
        // instead.
        if constexpr (std::is_same_v<T, double>) {
            std::memcpy(&v, &u, sizeof v);
        } else if constexpr (std::is_same_v<T, float>) {
            const uint32_t u32 = static_cast<uint32_t>(u);
            std::memcpy(&v, &u32, sizeof v);
        } else {
            v = static_cast<T>(u);
        }
        return true;
    }
    bool text(size_t len, std::string& s)
    {
        // The length is checked before the string is assigned, so a corrupt one cannot cause a
        // large allocation.
        if (len > b_.size() - at_) return false;
        s.assign(b_.data() + at_, len);
        at_ += len;
        return true;
    }
    bool finite(const Token& t, int n) const
    {
        for (int k = 0; k < n; ++k)
            if (!std::isfinite(t.v[k])) return false;
        return true;
    }
    // Reads one tag and its payload. The name is filled only for the string tags. False means data
    // that ended early, a number that is not finite or a tag not listed, and the caller gives up
    // in each case.
    bool next(Token& t, std::string& name)
    {
        uint8_t tag = 0;
        if (!value(tag)) return false;
        switch (tag) {
        case 0x02: {
            uint8_t c = 0;
            if (!value(c)) return false;
            t.kind = Token::Number;
            t.v[0] = c;
            return true;
        }
        case 0x03: {
            int16_t s = 0;
            if (!value(s)) return false;
            t.kind = Token::Number;
            t.v[0] = s;
            return true;
        }
        case 0x04:
        case 0x15: {
            int32_t l = 0;
            if (!value(l)) return false;
            t.kind = Token::Number;
            t.v[0] = l;
            return true;
        }
        case 0x16: {
            int64_t l = 0;
            if (!value(l)) return false;
            t.kind = Token::Number;
            // Integers beyond 2^53 lose their lowest digits here, since every number is held as a
            // double.
            t.v[0] = static_cast<double>(l);
            return true;
        }
        case 0x05: {
            float f = 0;
            if (!value(f)) return false;
            t.kind = Token::Number;
            t.v[0] = f;
            return finite(t, 1);
        }
        case 0x06:
            t.kind = Token::Number;
            return value(t.v[0]) && finite(t, 1);
        case 0x07:
        // These share a one-byte length. 0x07 is a string value, while the other two are names,
        // which run() joins into a record's type.
        case 0x0D:
        case 0x0E: {
            uint8_t len = 0;
            if (!value(len) || !text(len, name)) return false;
            t.kind = tag == 0x07 ? Token::Text : Token::Word;
            t.word = name;
            return true;
        }
        case 0x08: {
            uint16_t len = 0;
            if (!value(len) || !text(len, name)) return false;
            t.kind = Token::Text;
            t.word = name;
            return true;
        }
        case 0x09:
        case 0x12: {
            uint32_t len = 0;
            if (!value(len) || !text(len, name)) return false;
            t.kind = Token::Text;
            t.word = name;
            return true;
        }
        case 0x0A:
            t.kind = Token::Yes;
            return true;
        case 0x0B:
            t.kind = Token::No;
            return true;
        case 0x0C: {
            int32_t p = 0;
            if (!value(p)) return false;
            t.kind = Token::Pointer;
            t.pointer = p;
            return true;
        }
        case 0x0F:
            t.kind = Token::Open;
            return true;
        case 0x10:
            t.kind = Token::Close;
            return true;
        case 0x11:
            t.kind = Token::Word;
            t.word = "#";
            return true;
        // Both tags carry three doubles. Keeping them as one token lets findHead() and
        // Fields::numbers() tell them from three separate numbers.
        case 0x13:
        case 0x14:
            t.kind = Token::Triple;
            return value(t.v[0]) && value(t.v[1]) && value(t.v[2]) && finite(t, 3);
        default:
            // Without knowing the tag its payload's length is unknown too, so there is no way to
            // find the next one.
            return false;
        }
    }

    const std::string& b_;
    size_t at_ = 0;
};

// ---- the records as a body --------------------------------------------------------------------

// The fields of one record after its common head.
class Fields {
public:
    // A record shorter than the head starts at its end, so that each getter reports failure
    // instead of reading outside the fields. The record is held by reference.
    Fields(const Record& r, size_t head) : r_(r), at_(std::min(head, r.fields.size())) {}
    bool pointer(int64_t& p)
    {
        // A field of another kind is not consumed, so the caller may still try to read it as
        // something else.
        if (at_ >= r_.fields.size() || r_.fields[at_].kind != Token::Pointer) return false;
        p = r_.fields[at_++].pointer;
        return true;
    }
    // The next pointer, passing over what comes before it.
    bool nextPointer(int64_t& p)
    {
        while (at_ < r_.fields.size() && r_.fields[at_].kind != Token::Pointer) ++at_;
        return pointer(p);
    }
    // Passes over a number that only some versions write, such as the parameter after each vertex
    // of an edge. Its absence is no error, and callers ignore the result.
    bool optionalNumber()
    {
        if (at_ < r_.fields.size() && r_.fields[at_].kind == Token::Number) {
            ++at_;
            return true;
        }
        return false;
    }
    // Takes coordinates in either shape: a point is three Number tokens in text but a single
    // Triple in binary. A false result may leave some fields already consumed and some of out
    // filled.
    bool numbers(double* out, int count)
    {
        int k = 0;
        while (k < count && at_ < r_.fields.size()) {
            const Token& t = r_.fields[at_];
            // A Triple is taken only if all three values fit in out; otherwise it is refused
            // below.
            if (t.kind == Token::Triple && k + 3 <= count) {
                out[k++] = t.v[0];
                out[k++] = t.v[1];
                out[k++] = t.v[2];
            } else if (t.kind == Token::Number) {
                out[k++] = t.v[0];
            } else {
                return false;
            }
            ++at_;
        }
        return k == count;
    }
    bool point(OdGePoint3d& p)
    {
        double v[3];
        if (!numbers(v, 3)) return false;
        p = OdGePoint3d(v[0], v[1], v[2]);
        return true;
    }
    bool vector(OdGeVector3d& p)
    {
        double v[3];
        if (!numbers(v, 3)) return false;
        p = OdGeVector3d(v[0], v[1], v[2]);
        return true;
    }
    // forward (false in the binary form) or reversed (true).
    bool reversed(bool& r)
    {
        if (at_ >= r_.fields.size()) return false;
        const Token& t = r_.fields[at_++];
        if (t.kind == Token::Yes || t.kind == Token::No) {
            r = t.kind == Token::Yes;
            return true;
        }
        if (t.kind != Token::Word) return false;
        // A word other than these two counts as a broken structure, not as forward.
        r = t.word == "reversed";
        return r || t.word == "forward";
    }

private:
    const Record& r_;
    size_t at_;
};

// Maps points of the body into the drawing. The coordinates multiply the rows, then comes the
// scale and last the translation, which is not scaled: with unit rows, scale 2 and move (1, 0, 0),
// the point (3, 0, 0) goes to (7, 0, 0). The defaults leave points unchanged.
struct Transform {
    OdGeVector3d row[3] = {OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis};
    OdGeVector3d move;
    double scale = 1.0;
    OdGePoint3d point(const OdGePoint3d& p) const
    {
        return OdGePoint3d::kOrigin + (row[0] * p.x + row[1] * p.y + row[2] * p.z) * scale + move;
    }
    // For axes and normals: translation and scale are left out and the length is brought to 1. A
    // zero vector comes back as it is, avoiding a division by zero.
    OdGeVector3d direction(const OdGeVector3d& v) const
    {
        OdGeVector3d d = row[0] * v.x + row[1] * v.y + row[2] * v.z;
        const double len = d.length();
        return len > 0.0 ? d / len : d;
    }
};

// Follows the pointers from each body through lumps, shells, faces, loops and coedges down to the
// points, and adds one Face to the result for each face met. Each chain remembers the indexes it
// has visited, so that data pointing back on themselves cannot loop for ever. The records must
// outlive the builder and stay unchanged while it runs.
class BodyBuilder {
public:
    BodyBuilder(const std::vector<Record>& records) : r_(records) {}

    ReadStatus run(Body& out, std::string& why)
    {
        // Needed first: every Fields object below starts after head_, and a wrong length would
        // shift all the pointers.
        if (!findHead()) {
            why = "nessun punto nei dati";
            return ReadStatus::Unreadable;
        }
        bool anyBody = false;
        for (size_t i = 0; i < r_.size(); ++i) {
            // The faces of all bodies go into the same result; the first body that cannot be read
            // ends the whole reading.
            if (r_[i].type != "body") continue;
            anyBody = true;
            if (!readBody(i, out)) {
                why = why_.empty() ? "struttura del corpo non valida" : why_;
                return ReadStatus::Unreadable;
            }
        }
        if (!anyBody) {
            why = "nessun corpo nei dati";
            return ReadStatus::Unreadable;
        }
        return ReadStatus::Ok;
    }

private:
    // The head's length from a point record: what comes before its three coordinates.
    bool findHead()
    {
        // The first usable point record decides for all records. A text record with "$-1 1 2 3"
        // has four fields, so the head is 4 - 3 = 1; in binary the same point is a pointer and a
        // Triple, and 2 - 1 gives 1 as well.
        for (const Record& r : r_) {
            if (r.type != "point") continue;
            const size_t n = r.fields.size();
            if (n >= 1 && r.fields[n - 1].kind == Token::Triple) {
                head_ = n - 1;
                return true;
            }
            if (n >= 3) {
                head_ = n - 3;
                return true;
            }
        }
        return false;
    }

    // Gives nullptr for a negative index, one past the list or a record of another type. Passing
    // nullptr as type accepts any, for curves and surfaces, whose type the caller has yet to
    // examine.
    const Record* at(int64_t p, const char* type) const
    {
        if (p < 0 || static_cast<uint64_t>(p) >= r_.size()) return nullptr;
        const Record& r = r_[static_cast<size_t>(p)];
        return type && r.type != type ? nullptr : &r;
    }

    bool readTransform(int64_t p)
    {
        const Record* r = at(p, "transform");
        // No transform at all is fine and keeps the identity; a pointer that leads to no transform
        // record is an error.
        if (!r) return p < 0;
        // Rotation rows, translation and scale: the last 13 numbers (an integer may come first in
        // later versions, the flags after them are words).
        std::vector<double> v;
        for (const Token& t : r->fields) {
            if (t.kind == Token::Number) v.push_back(t.v[0]);
            if (t.kind == Token::Triple) v.insert(v.end(), t.v, t.v + 3);
            if (t.kind == Token::Text) {
                // Some writers give the whole matrix as one text.
                size_t at = 0;
                while (at < t.word.size()) {
                    const size_t b = t.word.find_first_not_of(' ', at);
                    if (b == std::string::npos) break;
                    // For the last number find() gives npos, which the minimum turns into the end
                    // of the text.
                    const size_t e = std::min(t.word.find(' ', b), t.word.size());
                    double x = 0;
                    if (isNumber(t.word.substr(b, e - b), x)) v.push_back(x);
                    at = e;
                }
            }
        }
        if (v.size() < 13) return false;
        // Counted from the end: nine values of rotation, three of translation, one of scale. With
        // 14 numbers, the first being the extra integer, the matrix starts at index 1.
        const double* m = v.data() + (v.size() - 13);
        for (int i = 0; i < 3; ++i) t_.row[i] = OdGeVector3d(m[3 * i], m[3 * i + 1], m[3 * i + 2]);
        t_.move = OdGeVector3d(m[9], m[10], m[11]);
        // A scale of zero would collapse the body into one point, so it is taken as 1.
        t_.scale = m[12] != 0.0 ? m[12] : 1.0;
        return true;
    }

    bool readBody(size_t index, Body& out)
    {
        Fields f(r_[index], head_);
        int64_t lump = -1, wire = -1, transform = -1;
        if (!f.pointer(lump) || !f.pointer(wire) || !f.pointer(transform)) return false;
        // Put back to the identity for each body, since readTransform() leaves t_ alone when there
        // is no transform and the previous body's would remain.
        t_ = Transform();
        if (!readTransform(transform)) return false;
        std::unordered_set<int64_t> seen;
        for (int64_t l = lump; l >= 0;) {
            // A lump met twice means a circular chain, which is treated as broken data.
            if (!seen.insert(l).second) return false;
            const Record* lr = at(l, "lump");
            if (!lr) return false;
            Fields lf(*lr, head_);
            int64_t next = -1, shell = -1;
            if (!lf.pointer(next) || !lf.pointer(shell)) return false;
            if (!readShells(shell, out)) return false;
            l = next;
        }
        return true;
    }

    bool readShells(int64_t shell, Body& out)
    {
        std::unordered_set<int64_t> seen;
        for (int64_t s = shell; s >= 0;) {
            if (!seen.insert(s).second) return false;
            const Record* sr = at(s, "shell");
            if (!sr) return false;
            Fields sf(*sr, head_);
            int64_t next = -1, sub = -1, face = -1;
            if (!sf.pointer(next) || !sf.pointer(sub) || !sf.pointer(face)) return false;
            // A fresh set for each shell: it guards only this chain of faces against running in a
            // circle.
            std::unordered_set<int64_t> faces;
            for (int64_t fc = face; fc >= 0;) {
                if (!faces.insert(fc).second) return false;
                const Record* fr = at(fc, "face");
                if (!fr) return false;
                int64_t nextFace = -1;
                if (!readFace(*fr, nextFace, out)) return false;
                fc = nextFace;
            }
            s = next;
        }
        return true;
    }

    bool vertexPoint(int64_t v, OdGePoint3d& p) const
    {
        const Record* vr = at(v, "vertex");
        if (!vr) return false;
        Fields vf(*vr, head_);
        int64_t edge = -1, point = -1;
        // nextPointer() is used because some versions may put another field between the edge and
        // the point.
        if (!vf.pointer(edge) || !vf.nextPointer(point)) return false;
        const Record* pr = at(point, "point");
        if (!pr) return false;
        Fields pf(*pr, head_);
        if (!pf.point(p)) return false;
        // The point is returned already transformed, so callers must not apply t_ to it again.
        p = t_.point(p);
        return true;
    }

    // OtherCurve is valid data that BoundaryEdge cannot express and costs only the face its edges;
    // Broken means that the structure is not as expected and makes the whole body unreadable.
    enum class EdgeRead { Ok, OtherCurve, Broken };

    // One coedge of a loop as a boundary edge.
    EdgeRead coedgeEdge(const Record& c, BoundaryEdge& out) const
    {
        Fields cf(c, head_);
        int64_t next = -1, prev = -1, partner = -1, edge = -1;
        bool coedgeReversed = false;
        if (!cf.pointer(next) || !cf.pointer(prev) || !cf.pointer(partner) || !cf.pointer(edge) ||
            !cf.reversed(coedgeReversed))
            return EdgeRead::Broken;
        const Record* er = at(edge, "edge");
        if (!er) return EdgeRead::Broken;
        Fields ef(*er, head_);
        int64_t v0 = -1, v1 = -1, owner = -1, curve = -1;
        bool edgeReversed = false;
        if (!ef.pointer(v0)) return EdgeRead::Broken;
        ef.optionalNumber();
        if (!ef.pointer(v1)) return EdgeRead::Broken;
        ef.optionalNumber();
        if (!ef.pointer(owner) || !ef.pointer(curve) || !ef.reversed(edgeReversed)) return EdgeRead::Broken;
        OdGePoint3d p0, p1;
        if (!vertexPoint(v0, p0) || !vertexPoint(v1, p1)) return EdgeRead::Broken;
        // Ends in the direction of the loop: a reversed coedge runs through its edge from the
        // second vertex to the first.
        const OdGePoint3d start = coedgeReversed ? p1 : p0, end = coedgeReversed ? p0 : p1;
        // An edge without a curve has no length, so both ends become the same point.
        if (curve < 0) {
            out.kind = EdgeKind::Point;
            out.start = out.end = start;
            return EdgeRead::Ok;
        }
        const Record* cr = at(curve, nullptr);
        if (!cr) return EdgeRead::Broken;
        // A line is fully given by its two vertices, so the fields of the curve record are not
        // read.
        if (cr->type == "straight-curve") {
            out.kind = EdgeKind::Line;
            out.start = start;
            out.end = end;
            return EdgeRead::Ok;
        }
        if (cr->type != "ellipse-curve") return EdgeRead::OtherCurve;
        Fields kf(*cr, head_);
        OdGePoint3d centre;
        OdGeVector3d normal, major;
        double ratio = 0;
        if (!kf.point(centre) || !kf.vector(normal) || !kf.vector(major) || !kf.numbers(&ratio, 1))
            return EdgeRead::Broken;
        // Only circles can be expressed. The ratio of the axes must be 1 within 1e-9, and the
        // normal and major axis must have a length to give a direction and a radius.
        if (std::fabs(ratio - 1.0) > 1e-9 || normal.length() == 0.0 || major.length() == 0.0)
            return EdgeRead::OtherCurve; // an ellipse proper
        out.centre = t_.point(centre);
        out.normal = t_.direction(normal);
        // The major axis is measured untransformed, so scale and row length are applied here: for
        // (3, 4, 0), scale 2 and unit rows the radius is 5 * 2 = 10. The absolute value keeps it
        // positive under a negative scale.
        out.radius = major.length() * std::fabs(t_.scale) * t_.row[0].length();
        // The edge runs along its curve, counter-clockwise about the normal, unless reversed; a
        // reversed coedge runs against its edge.
        const bool along = edgeReversed == coedgeReversed;
        // A closed edge is recognised by both ends naming the same vertex record, not by comparing
        // coordinates.
        out.kind = v0 == v1 ? EdgeKind::Circle : EdgeKind::Arc;
        out.start = along ? start : end;
        out.end = along ? end : start;
        return out.radius > 0.0 ? EdgeRead::Ok : EdgeRead::OtherCurve;
    }

    // Returns false only for a broken structure. A face with a surface or curve not supported here
    // is still added, marked unreadable, and nextFace is set before that so that the caller can go
    // on.
    bool readFace(const Record& fr, int64_t& nextFace, Body& out)
    {
        Fields ff(fr, head_);
        int64_t loop = -1, shell = -1, sub = -1, surface = -1;
        if (!ff.pointer(nextFace) || !ff.pointer(loop) || !ff.pointer(shell) || !ff.pointer(sub) ||
            !ff.pointer(surface))
            return false;
        Face face;
        OdGePoint3d axisPoint;
        OdGeVector3d axis;
        const Record* sr = at(surface, nullptr);
        if (sr && sr->type == "plane-surface") {
            face.surface = SurfaceKind::Plane;
        } else if (sr && sr->type == "cone-surface") {
            Fields sf(*sr, head_);
            // A cone whose axis cannot be read stays SurfaceKind::Other, and so its face becomes
            // unreadable without failing the body.
            if (sf.point(axisPoint) && sf.vector(axis) && axis.length() > 0.0) {
                face.surface = SurfaceKind::Cone;
                axisPoint = t_.point(axisPoint);
                axis = t_.direction(axis);
            }
        }
        face.readable = face.surface != SurfaceKind::Other;
        std::unordered_set<int64_t> loops;
        // An unreadable face ends this loop at once, also when a coedge further down has just made
        // it so.
        for (int64_t l = loop; l >= 0 && face.readable;) {
            if (!loops.insert(l).second) return false;
            const Record* lr = at(l, "loop");
            if (!lr) return false;
            Fields lf(*lr, head_);
            int64_t next = -1, first = -1;
            if (!lf.pointer(next) || !lf.pointer(first)) return false;
            std::unordered_set<int64_t> coedges;
            for (int64_t c = first; c >= 0;) {
                // Coedges form a ring, so here a repeated index is the normal end, unlike in the
                // other chains, where it is an error. A negative pointer ends an open chain too.
                if (!coedges.insert(c).second) break; // back at the first coedge
                const Record* cr = at(c, "coedge");
                if (!cr) return false;
                BoundaryEdge e;
                const EdgeRead read = coedgeEdge(*cr, e);
                if (read == EdgeRead::Broken) return false;
                if (read == EdgeRead::OtherCurve) {
                    face.readable = false;
                    break;
                }
                if (face.surface == SurfaceKind::Cone) {
                    // The apex: an end of an edge on the cone's axis, once.
                    for (const OdGePoint3d& p : {e.start, e.end}) {
                        // The foot of the perpendicular from p on the axis. With the Z axis
                        // through the origin, (0, 0, 5) is its own foot and so the apex, while (3,
                        // 0, 5) lies 3 away and is passed over.
                        const OdGePoint3d q = axisPoint + axis * (p - axisPoint).dotProduct(axis);
                        // The tolerance grows with the distance from the axis point: at 1000 units
                        // it is 1e-6.
                        const double scale = std::max(1.0, (p - axisPoint).length());
                        // Several edges may end at the apex, so the flag keeps it from being added
                        // more than once for a face.
                        if (apexTaken_ || p.distanceTo(q) > 1e-9 * scale) continue;
                        apexTaken_ = true;
                        BoundaryEdge apex;
                        apex.kind = EdgeKind::Point;
                        apex.start = apex.end = p;
                        face.edges.push_back(apex);
                    }
                    // A Point edge is not added itself; if it lies on the axis, the apex entry
                    // above already stands for it.
                    if (e.kind != EdgeKind::Point) face.edges.push_back(e);
                } else if (e.kind != EdgeKind::Point) {
                    face.edges.push_back(e);
                }
                // coedgeEdge() does not hand back the pointer to the next coedge, so it is read
                // again from the start of the record.
                Fields cf(*cr, head_);
                int64_t nextCoedge = -1;
                if (!cf.pointer(nextCoedge)) return false;
                c = nextCoedge;
            }
            l = next;
        }
        // The flag belongs to a single face, so it is cleared before the next one. The early
        // returns above skip this, but they end the whole reading.
        apexTaken_ = false;
        // Edges gathered before an unsupported curve turned up are dropped, so that nobody takes
        // part of a boundary for all of it.
        if (!face.readable) face.edges.clear();
        out.faces.push_back(std::move(face));
        return true;
    }

    const std::vector<Record>& r_;
    size_t head_ = 1;
    Transform t_;
    bool apexTaken_ = false;
    std::string why_;
};

} // namespace

// Gives the lines as plain text. The first line that is not blank decides: if it begins with a
// digit, all are returned as they are; otherwise each character but the space is replaced by 159
// minus its code, so "h" (104) becomes "7" (55). The mapping is its own inverse.
std::vector<std::string> plainSatLines(const std::vector<std::string>& lines)
{
    // Plain text begins with its version number.
    for (const std::string& l : lines) {
        const size_t b = l.find_first_not_of(' ');
        if (b == std::string::npos) continue;
        if (l[b] >= '0' && l[b] <= '9') return lines;
        break;
    }
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const std::string& l : lines) {
        std::string p(l);
        for (char& c : p)
            if (c != ' ') c = static_cast<char>(159 - static_cast<unsigned char>(c));
        out.push_back(std::move(p));
    }
    return out;
}

// Reads the text form. NoData means that there is nothing but blank lines, Unreadable that there
// is something which could not be followed. Faces are added as they are read, so after Unreadable
// out may hold some of them.
ReadStatus readSat(const std::vector<std::string>& lines, Body& out, std::string& why)
{
    out = Body();
    const std::vector<std::string> plain = plainSatLines(lines);
    size_t first = 0;
    while (first < plain.size() && plain[first].find_first_not_of(" \r\n\t") == std::string::npos) ++first;
    if (first >= plain.size()) return ReadStatus::NoData;
    // Three lines of head: version and counts, product strings, units and tolerances.
    if (plain.size() - first < 3) {
        why = "intestazione incompleta";
        return ReadStatus::Unreadable;
    }
    std::string text;
    for (size_t i = first + 3; i < plain.size(); ++i) {
        // Joining with a line break keeps the last word of a line apart from the first word of the
        // next.
        text += plain[i];
        text += '\n';
    }
    std::vector<Record> records;
    if (!parseSatRecords(text, records, why)) return ReadStatus::Unreadable;
    return BodyBuilder(records).run(out, why);
}

// The binary counterpart of readSat(): only the record reader differs, and the same builder then
// turns the records into faces. Here NoData means no bytes at all.
ReadStatus readSab(const std::string& bytes, Body& out, std::string& why)
{
    out = Body();
    if (bytes.empty()) return ReadStatus::NoData;
    std::vector<Record> records;
    if (!SabReader(bytes).run(records, why)) return ReadStatus::Unreadable;
    return BodyBuilder(records).run(out, why);
}

} // namespace odacis
