/*
 * Reads a folder of .mxt text files into a list of wall types and writes the list back. Loading
 * goes from the folder search through a cache of parsed files to parseMxtText, and formatMxt
 * produces the same line layout in reverse, so the two must change together. A save checks the
 * file names, stages the new files, backups and removals in one AtomicFileSet and commits once.
 * Both write paths clear the cache first, so later loads do not get old contents. An empty folder
 * string means the current directory throughout.
 */
#include "walls/types/walltype_library.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <strings.h>
#include <system_error>

#include "common/file_cache.h"
#include "common/supportutil.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "projectdata/settings_objects.h"
#include "ui/afxwin.h"
#include "win/atomicfile.h"

namespace fs = std::filesystem;

namespace {

const char kMsgNoFiles[] = "Non è stato trovato nessun file mxt";
const char kMsgBadFile[] = "Errore nel file:";
const char kMsgNothingSaved[] = "I tipi di muro non sono stati salvati: i file sono rimasti come erano.";

// The real path is kept beside the base name because mxtPath always writes a lower-case extension
// and could not rebuild the path of "a.MXT".
struct MxtEntry {
    std::string base;
    fs::path path;
};

// Uses the error_code overloads, so a missing or unreadable folder gives an empty list instead of
// an exception. An error during the walk ends it with the entries found so far.
std::vector<MxtEntry> findMxtEntries(const std::string& folder, std::string_view ext)
{
    std::vector<MxtEntry> out;
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    const std::string dotExt = "." + std::string(ext);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        const fs::path& p = it->path();
        if (!equalsNoCase(p.extension().string(), dotExt)) continue;
        out.push_back({p.stem().string(), p});
    }
    // Directory order is unspecified, so entries are sorted without regard to case. The exact
    // bytes break ties such as "Muro" and "muro", which makes the load order repeatable.
    std::sort(out.begin(), out.end(), [](const MxtEntry& a, const MxtEntry& b) {
        std::string fa = foldCaseUtf8(a.base), fb = foldCaseUtf8(b.base);
        return fa != fb ? fa < fb : a.base < b.base;
    });
    return out;
}

// Compares only the start of the line, in any case, so "STRATIFICAZIONE100" matches its marker.
// "ENDSTRATIFICAZIONE100" does not match that one, as it begins differently.
bool markerIs(std::string_view line, std::string_view marker)
{
    return line.size() >= marker.size() && equalsNoCase(line.substr(0, marker.size()), marker);
}

// A text line as it can be written: a line end inside would break the file's structure.
std::string oneLine(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// The first `maxChars` characters of UTF-8 text.
std::string firstChars(std::string_view text, size_t maxChars)
{
    size_t count = 0, i = 0;
    while (i < text.size()) {
        // Bytes of the form 10xxxxxx continue a character; any other byte starts one. Stopping at
        // the start of the next character never splits one: "però" has 5 bytes, a limit of 4 keeps
        // them all and a limit of 3 gives "per".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == maxChars) break;
            ++count;
        }
        ++i;
    }
    return std::string(text.substr(0, i));
}

bool fail(MxtProblem* problem, int line, const char* reason)
{
    if (problem) {
        problem->line = line;
        problem->reason = reason;
    }
    return false;
}

} // namespace

std::string wallTypeFolder(const FindFileFn& find)
{
    std::string folder;
    // A failed search may leave something in folder, so it is emptied to select the current
    // directory.
    if (!getDconfigFolder(find, folder)) folder.clear();
    return folder;
}

CListStrati::iterator CListStrati::findByItemKey(int32_t key)
{
    return std::find_if(begin(), end(), [key](const CStrato& s) { return s.itemKey == key; });
}

// Stores a copy with a fresh key and returns its position; the caller's stratum is not numbered.
// kHead and kTail ignore pos, and an unknown mode inserts nothing and returns end().
CListStrati::iterator CListStrati::insertStratum(iterator pos, const CStrato& stratum, int16_t mode)
{
    ++insertionCounter;
    CStrato copy = stratum;
    // The counter's low 16 bits go into the upper half and the constant 4, the editor's
    // kItemStratum, into the lower: a counter of 3 gives 0x30004. Shifting as unsigned avoids
    // signed overflow.
    copy.itemKey = static_cast<int32_t>((static_cast<uint32_t>(insertionCounter) << 16) | 4u);
    switch (mode) {
    case kHead:
        return insert(begin(), copy);
    case kTail:
        return insert(end(), copy);
    case kBefore:
        return insert(pos, copy);
    case kAfter:
        // std::next on end() would be undefined, so "after the end" is treated as an append.
        return insert(pos == end() ? end() : std::next(pos), copy);
    default:
        return end();
    }
}

CListScale::iterator CListScale::findByScale(int32_t scale)
{
    return std::find_if(begin(), end(), [scale](const CScala& s) { return s.scale == scale; });
}

CListScale::const_iterator CListScale::findByScale(int32_t scale) const
{
    return std::find_if(begin(), end(), [scale](const CScala& s) { return s.scale == scale; });
}

// Exact, case-sensitive match that returns the first hit. The editor identifies types this way, so
// it refuses duplicate names.
CListMuri::iterator CListMuri::findByName(std::string_view name)
{
    return std::find_if(begin(), end(), [name](const CMuro& m) { return m.name == name; });
}

CListMuri::const_iterator CListMuri::findByName(std::string_view name) const
{
    return std::find_if(begin(), end(), [name](const CMuro& m) { return m.name == name; });
}

// Accepts either kind of separator at the end of folder without doubling it. An empty folder gives
// a bare file name, relative to the current directory.
std::string mxtPath(const std::string& folder, std::string_view baseName, std::string_view ext)
{
    std::string file = std::string(baseName) + "." + std::string(ext);
    if (folder.empty()) return file;
    char last = folder.back();
    if (last == '/' || last == '\\') return folder + file;
    return folder + "/" + file;
}

std::vector<std::string> listMxtFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (MxtEntry& e : findMxtEntries(folder, "mxt")) names.push_back(std::move(e.base));
    return names;
}

// Applies the Windows naming rules on whatever platform the code runs. Bytes from 0x80 up pass, so
// accented UTF-8 names are allowed.
bool isValidMxtFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return false;
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
    }
    if (name.back() == '.' || name.back() == ' ') return false;
    // Device names are reserved with an extension too, so only the part before the first dot
    // counts: "con.old" is refused as CON. "COM1" is refused, whereas "COM10" has five characters
    // and passes.
    std::string stem = toUpperUtf8(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* d : kDevices)
        if (stem == d) return false;
    if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9')
        return false;
    return true;
}

// Expects five header lines (name, stored file name, colour, priority, layer), then blocks of
// five-line strata between STRATIFICAZIONE and ENDSTRATIFICAZIONE. type is assigned only after the
// whole text has been read, so a failure leaves it unchanged. type.fileName is never set here, as
// the name on disk belongs to the caller.
bool parseMxtText(std::string_view fileBytes, CMuro& type, std::string* wallLayer, MxtProblem* problem)
{
    if (wallLayer) wallLayer->clear();
    TextLineReader reader(fileBytes);
    std::string header[5];
    for (int k = 0; k < 5; ++k)
        if (!reader.readTextLine(header[k]))
            return fail(problem, reader.lineNumber(), "il file ha meno di cinque righe");

    int colour = 2, priority = 0;
    size_t i = 0;
    // A colour or priority that is not a number does not fail the file: the defaults 2 and 0 are
    // set again in case the scan changed the variable.
    if (!scanCInt(header[2], i, colour)) colour = 2;
    i = 0;
    if (!scanCInt(header[3], i, priority)) priority = 0;
    // The layer name goes into the drawing: it must be a name the host accepts.
    if (!header[4].empty() && gcdbSNValid(header[4].c_str(), 0) != RTNORM)
        return fail(problem, 5, "nome di layer non valido");
    if (wallLayer) *wallLayer = header[4];

    CListScale scales;
    std::string line;
    while (reader.readTextLine(line)) {
        int scale = 0;
        // 15 is the length of "STRATIFICAZIONE", so the scan starts right behind the marker and
        // "STRATIFICAZIONE100" gives scale 100. Between blocks, a line that is not such a marker
        // with a number fails the whole file.
        size_t at = 15;
        if (!markerIs(line, "STRATIFICAZIONE") || !scanCInt(line, at, scale))
            return fail(problem, reader.lineNumber(),
                        "riga inattesa: ci si aspettava STRATIFICAZIONE seguito dalla scala");
        CScala variant;
        variant.scale = scale;
        bool closed = false;
        while (reader.readTextLine(line)) {
            // The end marker is looked for only where a stratum could begin, so the other four
            // lines of a stratum may hold any text. The number after it is not compared with the
            // opening one.
            if (markerIs(line, "ENDSTRATIFICAZIONE")) {
                closed = true;
                break;
            }
            CStrato s;
            s.material = line;
            std::string scaleText;
            if (!reader.readTextLine(s.hatchPattern) || !reader.readTextLine(scaleText) ||
                !reader.readTextLine(s.thickness) || !reader.readTextLine(s.layer))
                return fail(problem, reader.lineNumber(), "il file finisce dentro uno strato");
            size_t j = 0;
            if (!scanCReal(scaleText, j, s.hatchScale))
                return fail(problem, reader.lineNumber() - 2, "la scala del tratteggio non è un numero");
            // Both branches append, so strata keep the file's order. The empty case is separate
            // because std::prev needs an element, and going through insertStratum gives each
            // stratum its key.
            if (variant.strata.empty())
                variant.strata.insertStratum(variant.strata.end(), s, CListStrati::kHead);
            else
                variant.strata.insertStratum(std::prev(variant.strata.end()), s, CListStrati::kAfter);
        }
        if (!closed) return fail(problem, reader.lineNumber(), "il file finisce dentro un blocco STRATIFICAZIONE");
        scales.push_back(std::move(variant));
    }

    type.name = header[0];
    type.storedFileName = header[1];
    type.colour = colour;
    type.priority = priority;
    type.wallLayer = header[4];
    type.scales = std::move(scales);
    return true;
}

// type.fileName is the input here and must be set beforehand. The direct path is tried first; only
// if that cannot be read is the folder searched for the same base name with an extension such as
// ".MXT".
bool parseMxtFile(const std::string& folder, CMuro& type, std::string* wallLayer, MxtProblem* problem)
{
    if (problem) problem->fileBaseName = type.fileName;
    std::string bytes;
    // The name is checked before a path is built from it, so one containing a separator cannot
    // lead out of the folder.
    if (!isValidMxtFileName(type.fileName) || !readFileBytes(mxtPath(folder, type.fileName, "mxt"), bytes)) {
        // The folder search matches the extension in any case.
        bool found = false;
        if (isValidMxtFileName(type.fileName))
            for (const MxtEntry& e : findMxtEntries(folder, "mxt"))
                if (e.base == type.fileName && readFileBytes(e.path.string(), bytes)) {
                    found = true;
                    break;
                }
        if (!found) return fail(problem, 0, "il file non si può aprire");
    }
    return parseMxtText(bytes, type, wallLayer, problem);
}

// Writes the lines in the order parseMxtText expects them. Each free text passes through oneLine,
// because one extra line end would shift the lines after it into the wrong fields.
std::string formatMxt(const CMuro& type)
{
    std::vector<std::string> lines = {oneLine(type.name), oneLine(type.storedFileName), std::to_string(type.colour),
                                      std::to_string(type.priority), oneLine(type.wallLayer)};
    for (const CScala& variant : type.scales) {
        lines.push_back("STRATIFICAZIONE" + std::to_string(variant.scale));
        for (const CStrato& s : variant.strata) {
            lines.push_back(oneLine(s.material));
            lines.push_back(oneLine(s.hatchPattern));
            lines.push_back(formatCFixed(s.hatchScale));
            lines.push_back(oneLine(s.thickness));
            lines.push_back(oneLine(s.layer));
        }
        lines.push_back("ENDSTRATIFICAZIONE" + std::to_string(variant.scale));
    }
    return encodeTextLines(lines, true);
}

namespace {

// A wall-type file as last parsed: commands load the whole library again and again.
struct ParsedMxt {
    // Failed parses are kept too, together with their problem, so a broken file is reported on
    // each load without being parsed again.
    bool ok = false;
    CMuro type;
    std::string wallLayer;
    MxtProblem problem;
};

// A function-local static is created on first use and shared by every load in the process. Code
// that changes .mxt files must clear it.
FileCache<ParsedMxt>& mxtCache()
{
    static FileCache<ParsedMxt> cache;
    return cache;
}

} // namespace

// Writes this one type without a backup and without checking whether another type uses the same
// file name; saveAllMxtFiles does both. An invalid name returns false before anything is touched.
bool CMuro::writeMxtFile(const std::string& folder) const
{
    if (!isValidMxtFileName(fileName)) return false;
    mxtCache().clear();
    return writeFileBytesAtomic(mxtPath(folder, fileName, "mxt"), formatMxt(*this));
}

std::string describeMxtProblem(const MxtProblem& problem)
{
    std::string text = problem.fileBaseName;
    if (problem.line > 0) text += ", riga " + std::to_string(problem.line);
    return text + ": " + problem.reason;
}

// Appends to the list without clearing it. True means that files were found, not that they loaded:
// broken ones are left out of the list and noted in the report.
bool CListMuri::loadFromMxtFolder(const std::string& folder, MxtLoadReport& report)
{
    std::vector<MxtEntry> entries = findMxtEntries(folder, "mxt");
    if (entries.empty()) {
        report.foundFiles = false;
        report.messages.push_back(kMsgNoFiles);
        return false;
    }
    report.foundFiles = true;
    for (const MxtEntry& e : entries) {
        // The callback returns false only if the file cannot be read. A parse error still returns
        // true and is carried in out.ok and out.problem.
        const ParsedMxt* parsed = mxtCache().get(e.path.string(), [&](const std::string& path, ParsedMxt& out) {
            std::string bytes;
            if (!readFileBytes(path, bytes)) return false;
            out.type.fileName = e.base;
            out.problem.fileBaseName = e.base;
            out.ok = parseMxtText(bytes, out.type, &out.wallLayer, &out.problem);
            return true;
        });
        CMuro type;
        MxtProblem problem;
        std::string wallLayer;
        bool ok = false;
        if (!parsed) {
            type.fileName = e.base;
            problem.fileBaseName = e.base;
            problem.line = 0;
            problem.reason = "il file non si può aprire";
        } else {
            ok = parsed->ok;
            // The fields are copied out because the caller edits its library freely, while the
            // cached result must stay as parsed for the next load.
            type = parsed->type;
            wallLayer = parsed->wallLayer;
            problem = parsed->problem;
        }
        // Nothing of a file that failed to load reaches the drawing, its layer neither.
        if (ok && !wallLayer.empty() &&
            std::find(report.wallLayers.begin(), report.wallLayers.end(), wallLayer) == report.wallLayers.end())
            report.wallLayers.push_back(wallLayer);
        if (ok) {
            push_back(std::move(type));
        } else {
            report.messages.push_back(std::string(kMsgBadFile) + " " + e.base);
            report.problems.push_back(std::move(problem));
        }
    }
    return true;
}

// Finds a name that no other type in the list uses; files in the folder are not consulted. Case is
// ignored, since names differing only in case are one file on many systems. self is skipped so
// that a type does not collide with itself.
std::string CListMuri::uniqueFileName(std::string_view wanted, const CMuro* self) const
{
    auto used = [&](const std::string& candidate) {
        for (const CMuro& m : *this)
            if (&m != self && equalsNoCase(m.fileName, candidate)) return true;
        return false;
    };
    std::string base = firstChars(wanted.empty() ? std::string_view("Muro") : wanted, 40);
    if (!used(base)) return base;
    for (int n = 1;; ++n) {
        std::string suffix = "_" + std::to_string(n);
        // The base is shortened to make room for the suffix within 40 characters: a taken
        // 40-character name becomes its first 38 plus "_1". With "muro" and "muro_1" taken, "muro"
        // gives "muro_2".
        std::string candidate = firstChars(base, 40 - suffix.size()) + suffix;
        if (!used(candidate)) return candidate;
    }
}

// The result is not added to the list. The source's own file name counts as taken, so a copy of
// "muro1" gets "muro1_1" or the next free number. The new name is not made unique here; the
// editor's dialog checks it.
CMuro CListMuri::makeCopy(const CMuro& source) const
{
    CMuro copy = source;
    copy.name = source.name + " Copia";
    copy.fileName = uniqueFileName(source.fileName.empty() ? copy.name : source.fileName);
    copy.storedFileName = copy.fileName;
    return copy;
}

// Works in three stages: choose the types and their file names, stage all changes, commit. ok is
// false as soon as one type fails, while nothingWritten is set only when the save as a whole was
// given up.
MxtSaveReport CListMuri::saveAllMxtFiles(const std::string& folder)
{
    mxtCache().clear();
    MxtSaveReport report;
    std::vector<CMuro*> toWrite;
    for (CMuro& m : *this) {
        // A type with an unusable file name is reported and passed over; the others are still
        // saved.
        if (!isValidMxtFileName(m.fileName)) {
            report.ok = false;
            report.failed.push_back(m.name);
            report.messages.push_back("Nome di file non valido per il muro " + m.name + ": \"" + m.fileName + "\"");
            continue;
        }
        // A file name taken by a type before this one would make the later write replace the
        // earlier file.
        bool taken = false;
        for (const CMuro* w : toWrite)
            if (equalsNoCase(w->fileName, m.fileName)) taken = true;
        if (taken) {
            std::string old = m.fileName;
            // The new name is checked against the whole list, later types included, so it cannot
            // take a name that is still to come. After "muro", a type with the file name "MURO"
            // becomes "MURO_1".
            m.fileName = uniqueFileName(old, &m);
            report.renamedFiles.push_back(m.name + ": " + old + " -> " + m.fileName);
        }
        toWrite.push_back(&m);
    }
    // Every new file is written beside its target first; the old files become the backups and
    // the new ones take their place only when all of them are written.
    AtomicFileSet files;
    std::vector<std::string> targets;
    for (const CMuro* m : toWrite) {
        targets.push_back(mxtPath(folder, m->fileName, "mxt"));
        std::string why;
        // One file that cannot be staged ends the save before commit is reached, even if earlier
        // files were staged.
        if (!files.replace(targets.back(), formatMxt(*m), why)) {
            report.ok = false;
            report.nothingWritten = true;
            report.failed.push_back(m->name);
            report.messages.push_back("Errore nel salvataggio del file: " + targets.back() + "\n" + kMsgNothingSaved);
            return report;
        }
    }
    std::set<std::string> written, unwritable;
    // Paths are normalised because an empty folder gives "a.mxt" from mxtPath but "./a.mxt" from
    // the directory search. Compared as they are, a file just written would look like a leftover
    // and be removed.
    for (const std::string& t : targets) written.insert(fs::path(t).lexically_normal().string());
    for (const CMuro& m : *this)
        if (!isValidMxtFileName(m.fileName)) unwritable.insert(m.fileName);
    for (const MxtEntry& e : findMxtEntries(folder, "mxt")) {
        // The file of a type that cannot be written stays as it is: it is all there is of it.
        if (unwritable.count(e.base)) continue;
        fs::path backup = e.path;
        // Only the last extension is replaced, so "a.b.mxt" is backed up as "a.b.mxk".
        backup.replace_extension(".mxk");
        files.keepAs(e.path.string(), backup.string());
        // An old file with no new one at the same path belongs to a type deleted or given another
        // file name; it survives only as its backup. This also clears "a.MXT" on a case-sensitive
        // system when "a.mxt" is written.
        if (!written.count(e.path.lexically_normal().string())) files.remove(e.path.string());
    }
    std::string why;
    if (!files.commit(why)) {
        report.ok = false;
        report.nothingWritten = true;
        // The commit covers the files as one set, so its failure counts for each type that was to
        // be written.
        for (const CMuro* m : toWrite) report.failed.push_back(m->name);
        report.messages.push_back("Errore nel salvataggio dei tipi di muro nella cartella " +
                                  (folder.empty() ? std::string(".") : folder) + "\n" + kMsgNothingSaved);
    }
    return report;
}

// Loads the library, shows the load messages and adds the files' wall layers to the drawing's
// list. The result tells only whether files were found; if the layer object cannot be opened, the
// layers are skipped and the types stay loaded.
bool loadWallTypeLibraryForDrawing(CListMuri& library)
{
    MxtLoadReport report;
    bool found = library.loadFromMxtFolder(wallTypeFolder(hostFindFile()), report);
    for (const std::string& m : report.messages) AfxMessageBox(m);
    if (!report.wallLayers.empty()) {
        if (EDFX_LAYERMURI* obj = openLayerMuriObject()) {
            auto& list = obj->listForWrite();
            for (const std::string& l : report.wallLayers) {
                bool present = false;
                // Layer names are compared without case, as the host treats them. If the list
                // already has "MURI", a file's "Muri" is not added and the existing spelling
                // stays.
                for (const std::string& e : list) present = present || strcasecmp(e.c_str(), l.c_str()) == 0;
                if (!present) list.push_back(l);
            }
            obj->close();
        }
    }
    return found;
}
