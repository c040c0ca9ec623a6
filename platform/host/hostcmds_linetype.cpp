// -LINETYPE: "?" lists the loaded linetypes, "Load" takes linetypes from a .lin file on the
// support path (gcad.lin by default), "Set" makes one current. A .lin file holds, per linetype,
// a line "*NAME,description" and a line "A,dash,dash,..." (positive dashes drawn, negative
// gaps, 0 dots); ';' starts a comment line. Complex elements in brackets are not kept.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"
#include "host/textutil.h"
#include "win/codepage.h"

namespace {

// Runs -LINETYPE, whose Load option works in two stages: the .lin file is first parsed completely
// into definitions in memory, then those matching the requested patterns become new records in the
// linetype table. A definition is opened by its name line and completed by the first pattern line
// after it, and only complete ones leave the parser. Names the drawing already has are skipped, so
// loading never alters an existing linetype. Set accepts only names found in the drawing, so a
// missing one has to be loaded first.
struct LinDefinition {
    std::string name, description;
    std::vector<double> dashes;
    bool complete = false;
};

// Strips blanks and tabs from both ends, and also a carriage return at the end: the file is read
// in binary mode, so lines ending in CR LF still carry it.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b);
}

// The definitions of a .lin file in file order; a definition without its pattern line is
// left out. False when the file cannot be read.
bool readLinFile(const std::string& path, std::vector<LinDefinition>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string raw;
    // Points at the last element of the vector below. Adding an element may move them all, so the
    // pointer must be set again after each push_back before it is used.
    LinDefinition* open = nullptr;
    std::vector<LinDefinition> all;
    while (std::getline(in, raw)) {
        std::string line = trimmed(odCp1252ToUtf8(raw));
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '*') {
            LinDefinition d;
            std::size_t comma = line.find(',');
            // "*DASHED,Dashed __ __" has its comma at position 7, so six characters from position
            // 1 give DASHED. Without a comma the whole rest is the name and the description stays
            // empty.
            d.name = trimmed(line.substr(1, comma == std::string::npos ? std::string::npos : comma - 1));
            if (comma != std::string::npos) d.description = trimmed(line.substr(comma + 1));
            all.push_back(d);
            // A definition without a name gets no open pointer, so its pattern line is ignored; it
            // never becomes complete and is left out at the end.
            open = d.name.empty() ? nullptr : &all.back();
            continue;
        }
        // Only the first line after the name counts as the pattern; further lines are ignored
        // until the next "*".
        if (!open || open->complete) continue;
        std::string body = line;
        if (body.size() >= 2 && (body[0] == 'A' || body[0] == 'a') && body[1] == ',') body.erase(0, 2);
        bool inBrackets = false;
        std::string cell;
        // Turns the collected text into a dash. The whole cell has to be a finite number, so
        // "0.5x" is dropped, as is an empty cell. "A,.5,-.25,0,-.25" gives four dashes.
        auto takeCell = [&]() {
            std::string c = trimmed(cell);
            cell.clear();
            if (c.empty()) return;
            char* end = nullptr;
            double v = std::strtod(c.c_str(), &end);
            if (end && *end == '\0' && std::isfinite(v)) open->dashes.push_back(v);
        };
        for (char c : body) {
            // The opening bracket is tested before the character is used and the closing one
            // after, so both vanish with their contents, commas included: ".5,-.2,[GAS,S=.1],-.25"
            // gives .5, -.2 and -.25.
            if (c == '[') inBrackets = true;
            if (!inBrackets && c == ',')
                takeCell();
            else if (!inBrackets)
                cell += c;
            if (c == ']') inBrackets = false;
        }
        // The last cell has no comma behind it and must be taken here.
        takeCell();
        open->complete = true;
    }
    for (LinDefinition& d : all)
        if (d.complete) out.push_back(std::move(d));
    return true;
}

// Empty items are dropped, so an answer of blanks or commas gives an empty list, on which Load
// ends without asking for a file.
std::vector<std::string> splitList(const std::string& list)
{
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (!(item = trimmed(item)).empty()) out.push_back(item);
    return out;
}

// Both sides are put in upper case, so "dash*" finds DASHED.
bool matchesAny(const std::string& name, const std::vector<std::string>& patterns)
{
    for (const std::string& p : patterns)
        if (gcutWcMatch(gch::upperCase(name).c_str(), gch::upperCase(p).c_str()) == RTNORM) return true;
    return false;
}

// Adds the linetype to the drawing; false when the table refuses it.
bool addLinetype(OdDbDatabase* db, const LinDefinition& d)
{
    OdDbObjectPointer<OdDbLinetypeTable> table(db->getLinetypeTableId(), OdDb::kForWrite);
    if (!table.object()) return false;
    OdSmartPtr<OdDbLinetypeTableRecord> rec = OdDbLinetypeTableRecord::createObject();
    if (rec->setName(d.name) != eOk) return false;
    rec->setComments(d.description);
    // The number of dashes is set first, because the lengths are then stored by index within it.
    rec->setNumDashes(static_cast<int>(d.dashes.size()));
    double length = 0;
    for (std::size_t i = 0; i < d.dashes.size(); ++i) {
        rec->setDashLengthAt(static_cast<int>(i), d.dashes[i]);
        // Gaps are negative but take up room as well, so the absolute values are added: 0.5,
        // -0.25, 0, -0.25 gives a pattern length of 1.
        length += std::fabs(d.dashes[i]);
    }
    rec->setPatternLength(length);
    OdDbObjectId id;
    // The record is filled before it is added, so a refused name or a refused record leaves the
    // table unchanged.
    if (table->add(rec.get(), &id) != eOk) return false;
    rec->close();
    return true;
}

int loadLinetypes(OdDbDatabase* db)
{
    std::string names;
    if (gcedGetString(0, "\nEnter linetype(s) to load: ", names) != RTNORM) return RTCAN;
    const std::vector<std::string> patterns = splitList(names);
    if (patterns.empty()) return RTNORM;
    std::string file;
    if (gcedGetString(1, "\nEnter name of linetype file <gcad.lin>: ", file) != RTNORM) return RTCAN;
    file = trimmed(file);
    if (file.empty()) file = "gcad.lin";
    std::string path;
    std::vector<LinDefinition> defs;
    if (gcedFindFile(file.c_str(), path) != RTNORM || !readLinFile(path, defs)) {
        gch::hostWrite("\nCan't find or open linetype file " + file + ".");
        return RTERROR;
    }
    // Counts matching names, including those already loaded or refused by the table, so the error
    // below means that no name in the file matched.
    int found = 0;
    for (const LinDefinition& d : defs) {
        if (!matchesAny(d.name, patterns)) continue;
        ++found;
        // This also settles a name defined twice in the file: once the first is added, the second
        // is reported as already loaded.
        if (!db->getLinetypeId(d.name).isNull()) {
            gch::hostWrite("\nLinetype " + d.name + " is already loaded.");
            continue;
        }
        if (addLinetype(db, d))
            gch::hostWrite("\nLinetype " + d.name + " loaded.");
        else
            gch::hostWrite("\nLinetype " + d.name + " could not be loaded.");
    }
    if (found == 0) {
        gch::hostWrite("\nNo matching linetype found in file " + file + ".");
        return RTERROR;
    }
    return RTNORM;
}

int cmdLinetype()
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return RTERROR;
    return gch::runHostOptions(
        "? Load Set _ ? Load Set", "\nEnter an option [?/Load/Set]: ", [db](const std::string& kw) -> int {
            if (kw == "?") {
                OdDbObjectPointer<OdDbLinetypeTable> table(db->getLinetypeTableId(), OdDb::kForRead);
                if (!table.object()) return RTERROR;
                for (const OdDbObjectId& id : table->recordIds()) {
                    if (id.isErased()) continue;
                    OdDbObjectPointer<OdDbLinetypeTableRecord> r(id, OdDb::kForRead);
                    if (r.object()) gch::hostWrite("\n" + r->getName() + "  " + r->comments());
                }
            } else if (kw == "Load") {
                return loadLinetypes(db);
            } else if (kw == "Set") {
                std::string name;
                if (gcedGetString(0, "\nSpecify linetype name or [?] <ByLayer>: ", name) != RTNORM) return RTCAN;
                name = trimmed(name);
                if (name.empty()) name = "ByLayer";
                // Checked before the header is written, so the current linetype does not become a
                // name the drawing lacks.
                if (db->getLinetypeId(name).isNull()) {
                    gch::hostWrite("\nLinetype " + name + " not found. Use the Load option to load it.");
                    return RTERROR;
                }
                // The name is stored as text, with 6 as the DXF group code of a linetype name.
                db->setHeaderString("CELTYPE", name, 6);
            }
            return RTNORM;
        });
}

struct Installer {
    Installer() { gch::registerHostCommand("-LINETYPE", cmdLinetype); }
};
// Static construction of this object is what makes the command known to the host.
const Installer gInstaller;

} // namespace
