/*
 * Exports room label data through a one-line pattern, marks closed polylines for deduction, and
 * reports the area and volume enclosed by a storey's outline. The export loads the pattern, asks
 * for the target file, expands the pattern against the xdata of one label INSERT after another and
 * writes the collected text in one go. Marking leaves its result in the polyline's own xdata, so
 * no state passes between the commands. Export and storey report share the unit ratio of the
 * project setup, which turns drawing units into units of measurement.
 */
#include "rooms/room_extract.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/entutil.h"
#include "common/layerutil.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "projectdata/wallutil.h"
#include "db/OdDbPolylines.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "rooms/room_calc.h"
#include "rooms/room_commands.h"
#include "rooms/room_objects.h"
#include "walls/facade/facciate.h"
#include "walls/faces/wall_thresholds.h"

namespace {

constexpr const char* kTemplate = "Edifex.DEX";
constexpr std::size_t kTemplateChars = 257; // the first line with its line end
constexpr int kTypeToken = 85;

double unitRatio()
{
    double s = 1.0;
    return getSetupReal(kSetupSRAPPORTO_UM, s) ? s : 1.0;
}

// "%d.%d" at the start of the text: both numbers, or false.
bool readToken(const std::string& text, int& variable, int& decimals)
{
    std::size_t i = 0;
    if (!scanCInt(text, i, variable) || i >= text.size() || text[i] != '.') return false;
    ++i;
    return scanCInt(text, i, decimals);
}

// The first line of the template with its line end ("\n"), decoded; false when there is none.
bool readTemplate(std::string& line)
{
    std::string path;
    std::string bytes;
    if (gcedFindFile(kTemplate, path) != RTNORM || !readFileBytes(path, bytes)) {
        gcutPrintf("%s: %s", kTemplate, kMsgFileNotFound);
        return false;
    }
    std::size_t end = bytes.find('\n');
    std::string first = bytes.substr(0, end == std::string::npos ? bytes.size() : end + 1);
    if (first.size() > kTemplateChars) first.resize(kTemplateChars);
    // The carriage return goes here because writeHostTextFile puts one before each line feed; left
    // in, the output would hold two. A line cut to the limit above has lost its line feed and
    // passes unchanged.
    if (first.size() >= 2 && first[first.size() - 2] == '\r' && first.back() == '\n') first.erase(first.size() - 2, 1);
    if (first.empty()) {
        gcutPrintf("%s: Error", kTemplate);
        return false;
    }
    line = cp1252ToUtf8(first);
    return true;
}

// The template expanded for one label (its data after the application name): false at a token
// that is no label variable.
bool expandTemplate(const std::string& pattern, const resbuf* type, double s, std::string& out)
{
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '$') {
            out += pattern[i];
            continue;
        }
        // The token is five characters wide whatever it holds: $60.02 asks for variable 60 with
        // two decimals, and the five characters after the dollar sign are skipped together. A
        // shorter number needs padding, or the text behind it is swallowed.
        const std::string token = pattern.substr(i + 1, 5);
        i += token.size();
        int variable = 0, decimals = 0;
        if (!readToken(token, variable, decimals) || variable < 60 || variable > kTypeToken) return false;
        if (variable == kTypeToken) {
            out += type->resval.rstring ? type->resval.rstring : "";
            continue;
        }
        // The values carry no numbers, so the variable is found by counting: 60 is the item after
        // the type, 63 is three steps further. A 1011 item starts the points, where the values
        // have ended.
        const resbuf* r = type->rbnext;
        for (int k = 60; r && k < variable && r->restype != 1011; ++k) r = r->rbnext;
        if (!r || r->restype == 1011 || r->restype == 1001) return false;
        if (r->restype == 1000) {
            out += r->resval.rstring ? r->resval.rstring : "";
            continue;
        }
        const double value = r->restype == 1040 ? r->resval.rreal : r->restype == 1070 ? r->resval.rint : 0.0;
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, scaleLabelValue(variable, value, s));
        out += buf;
    }
    return true;
}

bool isLwPolyline(const ads_name e)
{
    std::string type;
    getEntityTypeAndColor(e, type, nullptr);
    return type == "LWPOLYLINE";
}

} // namespace

double scaleLabelValue(int variable, double value, double s)
{
    // With s = 0.01 an area of 250000 becomes 25, a length of 2000 becomes 20 and a volume of
    // 75000000 becomes 75. The flags in 66 have no dimension and must reach the default.
    switch (variable) {
    case 60: case 61: case 62: case 64: case 65: case 69: return value * s * s;
    case 63: case 67: case 70: return value * s;
    case 68: return value * s * s * s;
    default: return value;
    }
}

void highlightEntityByName(const ads_name entity) { highlightEntity(entity, 0); }

bool askExtractionFile(const char* extension, std::string& path, const char* defaultName)
{
    std::string name = defaultName ? defaultName : sysVarString("DWGNAME");
    if (!defaultName && name.size() > 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    resbuf answer{};
    if (gcedGetFileD("Nome del file di estrazione", name.c_str(), extension, 3, &answer) != RTNORM) return false;
    path.clear();
    if (answer.restype == RTSTR && answer.resval.rstring) {
        // The host allocated the string, so it is copied before it is freed. An answer of another
        // type leaves the path empty, which counts as no file given.
        path = answer.resval.rstring;
        std::free(answer.resval.rstring);
    }
    return !path.empty();
}

bool writeHostTextFile(const std::string& path, const std::string& text)
{
    std::string bytes;
    for (char c : utf8ToCp1252(text)) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    if (writeFileBytesAtomic(path, bytes)) return true;
    gcutPrintf("\nImpossibile scrivere il file %s", path.c_str());
    return false;
}

void cmdESTRAIV()
{
    std::string pattern;
    if (!readTemplate(pattern)) {
        gcedFailCommand();
        return;
    }
    std::string path;
    if (!askExtractionFile("csv", path)) return;

    const double s = unitRatio();
    std::string text;
    int written = 0;
    bool broken = false;
    ads_name ss;
    OdRbList filter(odutBuildList(RTDXF0, "INSERT", -3, 1001, kAppRoomLabel, RTNONE));
    // With no label in the drawing the selection fails, and an empty file is still written with a
    // count of 0.
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) == RTNORM) {
        forEachSetMember(ss, [&](const ads_name e) {
            // The callback cannot stop the walk, so after a bad token the remaining labels are
            // passed over.
            if (broken) return;
            OdRbList list(getEntityXdata(e, kAppRoomLabel));
            const resbuf* app = findXdataApp(list.get(), kAppRoomLabel);
            if (!app || !app->rbnext || app->rbnext->restype != 1000) return;
            std::string line = "\n";
            if (!expandTemplate(pattern, app->rbnext, s, line)) {
                broken = true;
                return;
            }
            text += line;
            ++written;
        });
        gcedSSFree(ss);
    }
    // Records gathered before a bad token are written too; the failure is reported afterwards.
    if (!writeHostTextFile(path, text)) {
        gcedFailCommand();
        return;
    }
    if (broken) {
        gcutPrintf("%s: Error", kTemplate);
        gcedFailCommand();
        return;
    }
    gcutPrintf("\n%d record dei vani estratti", written);
}

void cmdDETRAIPOLI()
{
    bool marking = true;
    for (;;) {
        // The keyword offered is the one that switches to the other mode; a mode holds for the
        // following picks until it is switched again.
        gcedInitGet(0, marking ? "Elimina" : "Aggiungi");
        ads_name e;
        double at[3];
        const int st = gcedEntSel(marking ? "\nSelezionare una polilinea chiusa da detrarre[Elimina detraibilità]/Invio per terminare:"
                                          : "\nSelezionare una polilinea non più da detrarre[Aggiungi detraibilità]/Invio per terminare::",
                                  e, at);
        if (st == RTKWORD) {
            marking = !marking;
            continue;
        }
        // ERRNO 7 is a pick that hit nothing, so the question is repeated. This test must precede
        // the next one, which ends the command on Enter or cancel.
        if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
        if (st != RTNORM) return;
        if (!isLwPolyline(e)) {
            gcutPrintf("\nEntità selezionata non è valida selezionare una polilinea chiusa.");
            continue;
        }
        OdDbObjectId id;
        if (gcdbGetObjectId(id, e) != eOk) continue;
        // Held open for writing until this pass of the loop ends, so the polyline is closed again
        // before the next pick.
        OdDbObjectPointer<OdDbPolyline> poly(id, OdDb::kForWrite);
        if (!poly.object()) continue;
        if (!poly->isClosed()) {
            gcutPrintf("\nLa polilinea non è chiusa.");
            continue;
        }
        // The host takes xdata only under a registered application name.
        gcdbRegApp(kAppDetraiPoligoni);
        OdRbList present(poly->xData(kAppDetraiPoligoni));
        if (marking) {
            if (present) {
                gcutPrintf("\nLa polilinea è già detraibile");
                continue;
            }
            OdRbList mark(odutBuildList(1001, kAppDetraiPoligoni, 1070, 1, RTNONE));
            poly->setXData(mark.get());
        } else {
            if (!present) {
                gcutPrintf("\nLa polilinea non è detraibile");
                continue;
            }
            // An application name with nothing after it makes setXData remove that application's
            // data.
            OdRbList removal(odutBuildList(1001, kAppDetraiPoligoni, RTNONE));
            poly->setXData(removal.get());
        }
    }
}

void cmdVPIANO()
{
    ads_name picked;
    double level = 0.0;
    for (;;) {
        double at[3];
        const int st = gcedEntSel("\nSelezionare una linea o arco del perimetro esterno o perimetro vano:", picked, at);
        if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
        if (st != RTNORM) return;
        if (checkWallEntity(picked, "LINE", false, level, false, false) ||
            checkWallEntity(picked, "ARC", false, level, false, false))
            break;
        gcutPrintf("\nL'entità selezionata non è ne una linea ne un arco di un muro");
    }
    // The level, heights and join tolerance are set before the graph is built, and the picked
    // entity is looked up once the wall lines and Pilastro outlines are in.
    CFACCIATE graph;
    graph.floorLevel = level;
    graph.storeyHeight = getStoreyHeightAtLevel(level);
    graph.marcapiano = getStoreyMarcapianoAtLevel(level);
    graph.joinTolerance = wallJoinTolerance();
    graph.buildFromWallLines(false, false);
    graph.insertPilastroOutlines();
    Facciata* facade = graph.findFacadeOfEntity(picked);
    if (!facade) {
        gcutPrintf("\nL'entità selezionata non è ne una linea ne un arco di un muro");
        return;
    }
    double correction = 0.0;
    bool closed = false;
    OwnedVertexList contour(graph.traceContourFromFacade(facade, correction, 0, false, -1, &closed));
    // An open contour has no area: it is drawn for the user to see and the command ends without
    // figures.
    if (!closed) {
        drawContourHighlight(contour.get(), 1, true);
        return;
    }
    drawContourHighlight(contour.get(), 0, false);
    const double area = computePolygonAreaByEars(contour.get()) + correction;
    const double height = getStoreyHeightAtLevel(level);
    const double s = unitRatio();
    auto real = [](double v) {
        char buf[64] = {};
        if (gcdbRToS(v, -1, -1, buf, sizeof buf) != RTNORM) return formatCFixed(v);
        std::string t = buf;
        if (t.size() > 19) t.resize(19);
        return t;
    };
    // An area of 1000000 and a height of 300 at a ratio of 0.01 print as an area of 100 and a
    // volume of 300: two factors for the area, three for the volume.
    gcutPrintf("\nQUOTA PAVIMENTO:%s\nSUPERFICIE=%s\nVOLUME=%s (ALTEZZA MEDIA PIANO=%.2f)", formatRealTrimmed(level).c_str(),
               real(area * s * s).c_str(), real(area * height * s * s * s).c_str(), height);
}
