/*
 * Checks the thermal room model and writes it as an XML file. cmdXTERMO builds the model, stops at
 * the first figure checkThermalModel refuses, asks for a file name, then passes the text of
 * formatThermalXml through encodeThermalXml to the file. The check has to come first, because the
 * formatter writes the model's texts as they are, empty ones included. Text is UTF-8 up to the
 * last step; forEachCodePoint splits it both for attribute values and for element names.
 */
#include "rooms/thermal_export.h"

#include <cstdint>
#include <cstdio>

#include "common/geom.h"
#include "common/hostutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gced.h"
#include "rooms/room_extract.h"
#include "ui/afxwin.h"

namespace {

const char* const kNoExport = "\nNon è possibile esportare il file xml.";

// `text` must hold exactly one %s, for the room code. An overlong message is cut to the buffer,
// and the closing line is added afterwards so that the cut cannot take it.
std::string roomMessage(const char* text, const std::string& code)
{
    char buf[600];
    std::snprintf(buf, sizeof buf, text, code.c_str());
    return std::string(buf) + kNoExport;
}

// The code points of UTF-8 text; a broken sequence gives U+FFFD.
template <class Fn>
void forEachCodePoint(std::string_view s, Fn&& fn)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xC3 shifted right by 5 is 6, so two bytes. With 0xA0
        // after it the code point is (3 << 6) | 0x20 = 0xE0, "à". A byte that cannot lead a
        // character gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            ok = (d >> 6) == 2;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Only one byte is passed over, so that reading picks up again at the next character.
        if (!ok) {
            fn(0xFFFDu, s.substr(i, 1));
            ++i;
            continue;
        }
        fn(cp, s.substr(i, len));
        i += len;
    }
}

// Whether the character has a byte of its own in Windows-1252.
bool hasByte(std::string_view utf8) { return utf8ToCp1252(utf8, '\0') != std::string(1, '\0'); }

// Text fit for an attribute value or character data.
std::string escaped(std::string_view s)
{
    std::string out;
    forEachCodePoint(s, [&](uint32_t cp, std::string_view bytes) {
        switch (cp) {
        case '&': out += "&amp;"; return;
        case '<': out += "&lt;"; return;
        case '>': out += "&gt;"; return;
        case '"': out += "&quot;"; return;
        // A parser turns a literal tab or line end in an attribute value into a space; a reference
        // keeps it.
        case '\t': out += "&#9;"; return;
        case '\n': out += "&#10;"; return;
        case '\r': out += "&#13;"; return;
        default: break;
        }
        // What XML 1.0 cannot hold at all becomes a question mark.
        const bool allowed = cp >= 0x20 && cp != 0xFFFE && cp != 0xFFFF && !(cp >= 0xD800 && cp <= 0xDFFF) &&
                             !(cp >= 0x7F && cp <= 0x9F);
        if (!allowed) {
            out += '?';
            return;
        }
        // Characters Windows-1252 lacks go out as references, since encodeThermalXml could not
        // carry them: U+03A9 becomes &#937;, while "é" stays as it is.
        if (cp < 0x80 || hasByte(bytes))
            out += bytes;
        else
            out += "&#" + std::to_string(cp) + ";";
    });
    return out;
}

// The leading space lets calls be strung together after a tag name. The value is escaped here, the
// name is not, so it must be a fixed valid one.
std::string attr(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + escaped(value) + "\""; }

} // namespace

// The first number is read, blanks after it are passed over, and nothing may follow: "2.50 "
// passes, "2.50 m" and "0.00" do not.
bool isPositiveFigure(const std::string& text)
{
    double v = 0.0;
    std::size_t i = 0;
    if (!scanCReal(text, i, v)) return false;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i == text.size() && v >= kGeomEpsilon;
}

// Rooms are taken in model order, each with its own figures first, then its walls with their
// openings, then its slabs.
std::string checkThermalModel(const CDEFVANI& model)
{
    for (const VanoRec& r : model.rooms()) {
        const std::string& c = r.code;
        // The code comes first because the other messages name the room by it.
        if (c.empty()) return std::string("Vi è un vano senza codice valido.") + kNoExport;
        if (r.description.empty()) return roomMessage("Il vano: %s non ha una descrizione valida.", c);
        if (r.storey.empty()) return roomMessage("Il vano: %s non ha un piano valido.", c);
        if (!isPositiveFigure(r.netHeight)) return roomMessage("Il vano: %s non ha altezza nulla o negativa.", c);
        if (!isPositiveFigure(r.grossArea)) return roomMessage("Il vano: %s non ha area lorda nulla o negativa.", c);
        if (!isPositiveFigure(r.netArea)) return roomMessage("Il vano: %s non ha area netta nulla o negativa.", c);
        if (!isPositiveFigure(r.grossVolume))
            return roomMessage("Il vano: %s non ha volume lordo nullo o negativo.", c);
        if (!isPositiveFigure(r.netVolume)) return roomMessage("Il vano: %s non ha volume netto nullo o negativo.", c);
        for (const PareteRec& w : r.walls) {
            if (!isPositiveFigure(w.length))
                return roomMessage("Il vano: %s ha un muro con lunghezza nulla o negativa.", c);
            if (!isPositiveFigure(w.area)) return roomMessage("Il vano: %s ha un muro con area nulla o negativa.", c);
            if (w.exposure.empty()) return roomMessage("Il vano: %s ha un muro con esposizione non valida.", c);
            if (w.surface.empty()) return roomMessage("Il vano: %s ha un muro con superficie non valida.", c);
            // Openings need texts, not positive figures. One whose schedule data could not be read
            // has number "0", which passes here, and an empty kind, which is refused.
            for (const ForaturaRec& o : w.openings) {
                if (o.kind.empty()) return roomMessage("Il vano: %s ha una foratura con tipo non valido.", c);
                if (o.number.empty())
                    return roomMessage("Il vano: %s ha una foratura con codice infisso non valido.", c);
                if (o.area.empty())
                    return roomMessage("Il vano: %s ha una foratura con espressione area non valida.", c);
            }
        }
        for (const SolaioRec& s : r.slabs) {
            if (s.exposure.empty())
                return roomMessage("Il vano: %s ha un solaio o copertura con esposizione non valida.", c);
            if (s.kind == SlabKind::Roof) {
                // A roof keeps its figures in its pieces and leaves its own structure, area and
                // perimeter empty, so the checks after the loop are skipped for it. A roof without
                // pieces passes.
                for (const CoperturaRec& p : s.pieces) {
                    if (p.structure.empty())
                        return roomMessage("Il vano: %s ha un elemento di copertura con nome struttura non valido.",
                                           c);
                    if (p.area.empty())
                        return roomMessage("Il vano: %s ha un elemento di copertura con area non valida.", c);
                    if (p.perimeter.empty())
                        return roomMessage("Il vano: %s ha un elemento di copertura con perimetro non valido.", c);
                    if (p.volume.empty())
                        return roomMessage("Il vano: %s ha un elemento di copertura con volume non valido.", c);
                }
                continue;
            }
            if (s.structure.empty())
                return roomMessage("Il vano: %s ha un solaio o copertura con nome struttura non valido.", c);
            if (!isPositiveFigure(s.area)) {
                char buf[600];
                std::snprintf(buf, sizeof buf, "Il vano: %s ha un solaio o copertura con area nulla o negativa.",
                              c.c_str());
                return std::string(buf) + "\nNon è possibile esportare il filexml.";
            }
            if (s.perimeter.empty())
                return roomMessage("Il vano: %s ha un solaio o copertura con perimetro non valido.", c);
        }
    }
    return {};
}

// "Vano3_Camera letto" becomes "Vano3_Camera_letto" and "12 Casa" becomes "_12_Casa". Two
// different texts can give one name, so formatThermalXml adds the original whenever `changed` is
// set.
std::string xmlNameOf(std::string_view text, bool& changed)
{
    changed = false;
    std::string out;
    forEachCodePoint(text, [&](uint32_t cp, std::string_view bytes) {
        // Letters, digits and the three marks of ASCII, and the Latin-1 letters, which every
        // reader takes in a name and the file's bytes can carry.
        const bool ascii = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9') ||
                           cp == '_' || cp == '-' || cp == '.';
        // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the letters.
        const bool latin = cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7;
        if (ascii || latin) {
            out += bytes;
        } else {
            out += '_';
            changed = true;
        }
    });
    // A name starts with a letter or "_".
    if (out.empty() || (out[0] >= '0' && out[0] <= '9') || out[0] == '-' || out[0] == '.') {
        out.insert(out.begin(), '_');
        changed = true;
    }
    return out;
}

// Rooms are written as child elements of the root, with the walls before the slabs. `changed`
// serves the root first and then each room in turn, so it has to be used before the next xmlNameOf
// call.
std::string formatThermalXml(const CDEFVANI& model, const std::string& rootName)
{
    std::string x = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n";
    bool changed = false;
    const std::string root = xmlNameOf(rootName, changed);
    x += "<" + root + (changed ? attr("NomeOriginale", rootName) : std::string()) + ">\n";
    for (const VanoRec& r : model.rooms()) {
        const std::string original = "Vano" + r.code + "_" + r.description;
        const std::string name = xmlNameOf(original, changed);
        x += "\t<" + name + attr("id", r.code) + attr("Descrizione", r.description) + attr("Piano", r.storey) +
             attr("Altezza", r.netHeight) + attr("AreaLorda", r.grossArea) + attr("AreaNetta", r.netArea) +
             attr("VolumeLordo", r.grossVolume) + attr("VolumeNetto", r.netVolume) + attr("Riscaldato", r.heated) +
             (changed ? attr("NomeOriginale", original) : std::string()) + ">\n";
        for (const PareteRec& w : r.walls) {
            x += "\t\t<Parete" + attr("Tipo", w.type) + attr("Lunghezza", w.length) + attr("Area", w.area) +
                 attr("Esposizione", w.exposure) + attr("Superficie", w.surface) + attr("Detrazione", w.deduction);
            // A wall without openings closes itself; otherwise its openings become its children.
            if (w.openings.empty()) {
                x += "/>\n";
                continue;
            }
            x += ">\n";
            for (const ForaturaRec& o : w.openings)
                x += "\t\t\t<Foratura" + attr("tipo", o.kind) + attr("CodiceInfisso", o.number) +
                     attr("Superficie", o.area) + "/>\n";
            x += "\t\t</Parete>\n";
        }
        for (const SolaioRec& s : r.slabs) {
            if (s.kind == SlabKind::Roof) {
                // Each roof piece is an element of its own, with the exposure of the roof it
                // belongs to.
                for (const CoperturaRec& p : s.pieces)
                    x += "\t\t<Tetto" + attr("TipoStruttura", p.structure) + attr("Area", p.area) +
                         attr("Esposizione", s.exposure) + attr("VolumeVano", p.volume) +
                         attr("Perimetro", p.perimeter) + "/>\n";
                continue;
            }
            x += std::string("\t\t<") + (s.kind == SlabKind::Ceiling ? "Soffitto" : "Pavimento") +
                 attr("TipoStruttura", s.structure) + attr("Area", s.area) + attr("Esposizione", s.exposure) +
                 attr("Perimetro", s.perimeter) + "/>\n";
        }
        x += "\t</" + name + ">\n";
    }
    x += "</" + root + ">\n";
    return x;
}

// Line ends inside values are already references, so a literal newline here is the end of a line
// of the file and gets its CR.
std::string encodeThermalXml(const std::string& text)
{
    std::string bytes;
    for (char c : utf8ToCp1252(text)) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

void cmdXTERMO()
{
    CDEFVANI model;
    // build has told the user why it failed.
    if (!model.build()) return;
    const std::string refusal = checkThermalModel(model);
    if (!refusal.empty()) {
        AfxMessageBox(refusal, MB_OK | MB_ICONSTOP);
        return;
    }
    std::string name = sysVarString("DWGNAME");
    // A three-letter extension is cut off: "Casa.dwg" gives "Casa", which is handed to the file
    // question and names the root element.
    if (name.size() >= 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    std::string path;
    if (!askExtractionFile("xml", path, name.c_str())) return;
    if (!writeFileBytesAtomic(path, encodeThermalXml(formatThermalXml(model, name)))) {
        gcutPrintf("\nFile non apribile");
        return;
    }
    AfxMessageBox("Esportazione avvenuta correttamente", MB_OK | MB_ICONINFORMATION);
}
