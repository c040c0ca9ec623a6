/*
 * Builds one flat list of lines from a definition and its includes, serves it to readers through a
 * cursor, and takes it apart into files again at close. loadDefinitionFile finds and reads the
 * file, then loadDefinitionLines and expandInclude call each other to splice includes in place,
 * sharing a stack of open include paths. Folders found by the host's search are noted during the
 * load and later help decide what may be read or written. The readers share one cursor, so a read
 * continues where the last one stopped. Section lookups use an index that edits invalidate and the
 * next lookup rebuilds.
 */
#include "parobj/deffile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/supportutil.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/context.h"
#include "projectdata/registry_vars.h"
#include "projectdata/settings_objects.h"

namespace {

// The colon counts as a separator, so a name with a drive letter is not taken for a bare name.
bool hasPathSeparator(std::string_view name) { return name.find_first_of("/:\\") != std::string_view::npos; }

// Folder and extension dropped.
std::string bareName(std::string_view name)
{
    const std::size_t slash = name.find_last_of("/:\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // The folder is already gone, so a dot in a folder name does no harm, and only the last dot
    // cuts: `lib.v2\door.a.txt` gives `door.a`.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

// Gives an empty list when the library object cannot be opened. The list is copied before the
// object is closed, so callers hold nothing that belongs to it.
std::vector<std::string> libraryFolders()
{
    std::vector<std::string> folders;
    if (EDFX_LIBOBJOPT* lib = openLibObjOptObject(true)) {
        folders = lib->list();
        lib->close();
    }
    return folders;
}

std::string withSlashes(std::string s)
{
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// An absolute candidate is checked by the host (which matches names without regard to case);
// a relative library folder is relative to the working folder.
bool fileExists(const std::string& candidate)
{
    const std::string path = withSlashes(candidate);
    // A colon in second place counts as absolute as well, because std::filesystem does not see a
    // drive path as absolute on every platform.
    if (std::filesystem::path(path).is_absolute() || (path.size() > 1 && path[1] == ':')) {
        std::string found;
        return gcedFindFile(path.c_str(), found) == RTNORM;
    }
    // The error_code form turns an unreachable path into false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A path as the file system resolves it (absolute, links and ".." followed as far as they
// exist), without a trailing separator; empty when it cannot be told.
std::string resolvedPath(const std::string& p)
{
    // Empty stays empty here and is not resolved against the working folder; callers test for
    // that.
    if (p.empty()) return {};
    std::error_code ec;
    const std::filesystem::path a = std::filesystem::absolute(withSlashes(p), ec);
    if (ec) return {};
    std::string r = std::filesystem::weakly_canonical(a, ec).string();
    if (ec) return {};
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
}

// A file name without a folder part has no parent path and gives an empty string, which
// findNamedFile does not record.
std::string resolvedFolderOf(const std::string& file)
{
    return resolvedPath(std::filesystem::path(withSlashes(file)).parent_path().string());
}

// Whether a resolved path lies in one of the resolved folders.
bool isWithin(const std::string& path, const std::vector<std::string>& folders)
{
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& f) {
        // Both sides must already be resolved, as this is a plain, case-sensitive text comparison.
        // With folder `/lib/a`, `/lib/a/x.txt` lies inside but `/lib/ab/x.txt` does not, since the
        // character after the prefix must be a slash. The folder itself is not inside itself, and
        // a root folder already ends in its slash.
        return !f.empty() && path.size() > f.size() && path.compare(0, f.size(), f) == 0 &&
               (f.back() == '/' || path[f.size()] == '/');
    });
}

std::vector<std::string> resolvedAll(const std::vector<std::string>& folders)
{
    // Folders that cannot be resolved are dropped, so the result can be shorter than the input.
    std::vector<std::string> r;
    for (const std::string& f : folders)
        if (std::string p = resolvedPath(f); !p.empty()) r.push_back(std::move(p));
    return r;
}

// The support folder and the folders where the host's search found this load's files.
std::vector<std::string> supportFolders(const DefinitionFileLines& file)
{
    // These entries were resolved when findNamedFile recorded them; only the folder added below
    // still needs it.
    std::vector<std::string> folders = file.searchFolders;
    std::string vxd;
    if (getVxdLstFolder(vxd) == 1)
        if (std::string f = resolvedPath(vxd); !f.empty()) folders.push_back(std::move(f));
    return folders;
}

// Where a load may read: the drawing's library folders, whoever listed them, and the support
// folders.
std::vector<std::string> readableFolders(const DefinitionFileLines& file)
{
    std::vector<std::string> folders = supportFolders(file);
    for (std::string& f : resolvedAll(libraryFolders())) folders.push_back(std::move(f));
    return folders;
}

// Where a write-back may go: the support folders and the library folders the user listed.
bool isWritable(const DefinitionFileLines& file, const std::string& path)
{
    // The path is judged by where it really ends after links and `..` are followed. One that
    // cannot be resolved is refused.
    const std::string p = resolvedPath(path);
    if (p.empty()) return false;
    return isWithin(p, supportFolders(file)) || isWithin(p, resolvedAll(userListedLibraryFolders()));
}

// As findDefinitionFile; bySearch tells that the host's search found it.
int findDefinitionFileIn(std::string_view name, std::string& outPath, bool& bySearch)
{
    const std::string n(name);
    bySearch = false;
    // Library folders are tried in list order and the first hit wins, before the host's search
    // gets a turn. A name with a folder part skips them.
    if (!hasPathSeparator(name) && !name.empty()) {
        for (const std::string& folder : libraryFolders()) {
            if (folder.empty()) continue;
            const std::string candidate = folder + "\\" + n;
            if (fileExists(candidate)) {
                outPath = withSlashes(candidate);
                return RTNORM;
            }
        }
    }
    std::string found;
    const int st = gcedFindFile(n.c_str(), found);
    if (st == RTNORM) {
        outPath = found;
        bySearch = true;
    }
    return st;
}

// A definition or include by its bare name: in a library folder of the drawing's list, else
// through the host's search, whose folder is then noted as a support folder of the load.
int findNamedFile(DefinitionFileLines& file, const std::string& name, std::string& path)
{
    bool bySearch = false;
    const int st = findDefinitionFileIn(name, path, bySearch);
    // Only a hit of the host's search adds a folder; one from a library folder does not, so being
    // listed by the drawing alone never makes a folder writable. Repeated folders are not filtered
    // out.
    if (st == RTNORM && bySearch)
        if (std::string f = resolvedFolderOf(path); !f.empty()) file.searchFolders.push_back(std::move(f));
    return st;
}

// The include name of an include line: after `@"` up to the next double quote.
std::string includeName(std::string_view line)
{
    // Needs a line that passed isIncludeLine, otherwise substr could throw. Without a closing
    // quote the name runs to the end of the line.
    std::string_view rest = line.substr(2);
    std::size_t end = rest.find('"');
    if (end == std::string_view::npos) end = rest.find_first_of("\r\n");
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    return std::string(rest);
}

bool isIncludeLine(std::string_view line) { return line.size() >= 2 && line[0] == '@' && line[1] == '"'; }

void printIncludeFailure(const std::string& name)
{
    gcutPrintf("\nNon è possibile aprire il file include %s", name.c_str());
}

// Paths of the includes being expanded, so that an include of itself fails instead of looping.
std::vector<std::string>& openIncludes()
{
    // One stack serves the whole program. expandInclude pushes before and pops after the nested
    // load, so it is empty again between loads.
    static std::vector<std::string> paths;
    return paths;
}

// An include named with a folder part: from the folder of the file that includes it, and only
// where the load may read. An absolute name is never followed.
bool findIncludeWithFolder(const DefinitionFileLines& file, const std::string& name, std::string& path)
{
    const std::string rel = withSlashes(name);
    // A colon anywhere refuses the name, which covers drive paths such as `D:/x.txt` as well as
    // `D:x.txt`.
    if (rel.empty() || rel[0] == '/' || rel.find(':') != std::string::npos) return false;
    // With no include open, the including file is the main one, so file.path must be set before
    // its lines are loaded.
    const std::string& including = openIncludes().empty() ? file.path : openIncludes().back();
    const std::string candidate =
        (std::filesystem::path(withSlashes(including)).parent_path() / rel).lexically_normal().string();
    // The host matches each part of the name without regard to case.
    std::string found;
    if (gcedFindFile(candidate.c_str(), found) != RTNORM) return false;
    // The folder test uses the resolved place, while the caller gets the path as the host found
    // it. That second form is what the cycle test compares and the marker stores.
    const std::string resolved = resolvedPath(found);
    if (resolved.empty() || !isWithin(resolved, readableFolders(file))) return false;
    path = found;
    return true;
}

// Puts a begin marker, the include's lines and an end marker at the end of file.lines. When a
// nested include fails, only the innermost level prints a message; the outer ones just pass -1 up.
int expandInclude(DefinitionFileLines& file, const DefinitionLine& includeLine, int depth)
{
    const std::string name = includeName(includeLine.text);
    std::string path;
    std::string bytes;
    const bool found = !name.empty() && (hasPathSeparator(name) ? findIncludeWithFolder(file, name, path)
                                                                : findNamedFile(file, name, path) == RTNORM);
    // The main file's includes arrive with depth 0, so depths 0 to 15 are accepted and the
    // seventeenth level is refused.
    if (!found || depth >= kMaxIncludeDepth || !readFileBytes(path, bytes)) {
        printIncludeFailure(name);
        return -1;
    }
    bool cycle = false;
    // The main file is not on this stack, so a main file that includes itself is expanded once and
    // caught one level down.
    for (const std::string& p : openIncludes()) cycle = cycle || p == path;
    if (cycle) {
        printIncludeFailure(name);
        return -1;
    }
    DefinitionLine begin;
    begin.text = std::string(kIncludeBeginMarker) + "0" + path + "\n";
    // The marker borrows the line end of the include line, so the write-back can restore that line
    // exactly.
    begin.crlf = includeLine.crlf;
    begin.includeLine = includeLine.text;
    file.lines.push_back(std::move(begin));
    openIncludes().push_back(path);
    const int st = loadDefinitionLines(file, bytes, depth + 1);
    // Popped before the status is looked at, so a failed load leaves no stale path that would
    // later look like a cycle.
    openIncludes().pop_back();
    if (st < 0) return -1;
    DefinitionLine end;
    end.text = std::string(kIncludeEndMarker) + "\n";
    end.crlf = includeLine.crlf;
    file.lines.push_back(std::move(end));
    return 1;
}

bool writeBytes(const DefinitionFileLines& file, const std::string& path, const std::string& bytes)
{
    // The folders are asked for again at this moment, so the library lists as they stand at write
    // time count, not those of the load.
    if (!isWritable(file, path)) {
        gcutPrintf("\nIl file %s non è in una cartella di supporto né in una libreria aggiunta dall'utente "
                   "(EDFXLIBRERIA): le modifiche non sono state salvate",
                   path.c_str());
        return false;
    }
    if (writeFileBytesAtomic(path, bytes)) return true;
    gcutPrintf("\nNon è possibile scrivere il file %s: le modifiche non sono state salvate", path.c_str());
    return false;
}

} // namespace

std::string_view firstChars(std::string_view text, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes are skipped, so a cut can only fall in front of a lead byte. For
        // `àbc` and a limit of 2 the result is `àb`, three bytes long.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == maxChars) return text.substr(0, i);
        ++chars;
    }
    return text;
}

bool isIncludeBeginMarker(std::string_view line) { return line.substr(0, kIncludeBeginMarker.size()) == kIncludeBeginMarker; }
bool isIncludeEndMarker(std::string_view line) { return line.substr(0, kIncludeEndMarker.size()) == kIncludeEndMarker; }

// An index past the end is ignored. The new text needs its own '\n', or the line is written
// without a line end. This does not set `changed`, without which closeDefinitionFile writes
// nothing.
void DefinitionFileLines::replaceLine(std::size_t index, std::string text)
{
    if (index >= lines.size()) return;
    lines[index].text = std::move(text);
    indexValid_ = false;
}

void DefinitionFileLines::replaceLines(std::size_t first, std::size_t last, const std::vector<std::string>& texts)
{
    // Bounds past the end are clamped, and a reversed range becomes an empty one, so the texts are
    // then inserted at `first` and nothing is removed.
    if (first > lines.size()) first = lines.size();
    if (last > lines.size()) last = lines.size();
    if (last < first) last = first;
    // New lines have no line end style of their own and take that of the first line in the list.
    const bool crlf = !lines.empty() && lines.front().crlf;
    std::vector<DefinitionLine> fresh;
    for (const std::string& t : texts) fresh.push_back(DefinitionLine{t, crlf, {}});
    lines.erase(lines.begin() + static_cast<long>(first), lines.begin() + static_cast<long>(last));
    lines.insert(lines.begin() + static_cast<long>(first), fresh.begin(), fresh.end());
    cursorLine = 0;
    cursorColumn = 0;
    indexValid_ = false;
}

// Fills both lookup tables in one pass, with a stack of the begin markers still open.
void DefinitionFileLines::buildIndex() const
{
    sections_.clear();
    enclosing_.assign(lines.size(), -1);
    std::vector<long> open;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& t = lines[i].text;
        // Taken before the markers change the stack, so a begin marker belongs to the block around
        // it and an end marker to its own block. For main line, begin, text, end, main line the
        // values are -1, -1, 1, 1, -1.
        enclosing_[i] = open.empty() ? -1 : open.back();
        if (isIncludeBeginMarker(t)) {
            open.push_back(static_cast<long>(i));
            continue;
        }
        if (isIncludeEndMarker(t)) {
            if (!open.empty()) open.pop_back();
            continue;
        }
        std::string_view head = firstChars(std::string_view(t).substr(0, t.find('\n')), kSectionHeaderChars);
        head = head.substr(0, head.find(' '));
        // Nothing marks a header as such, so the first word of any ordinary line becomes a key.
        // try_emplace keeps the earliest line when a word occurs again.
        sections_.try_emplace(foldCaseUtf8(head), i);
    }
    indexValid_ = true;
}

long DefinitionFileLines::enclosingInclude(std::size_t index) const
{
    if (!indexValid_) buildIndex();
    return index < enclosing_.size() ? enclosing_[index] : -1;
}

long DefinitionFileLines::sectionHeader(std::string_view keyword) const
{
    if (!indexValid_) buildIndex();
    auto it = sections_.find(foldCaseUtf8(keyword));
    return it == sections_.end() ? -1 : static_cast<long>(it->second);
}

int findDefinitionFile(std::string_view name, std::string& outPath)
{
    bool bySearch = false;
    return findDefinitionFileIn(name, outPath, bySearch);
}

int loadDefinitionLines(DefinitionFileLines& file, std::string_view bytes, int depth)
{
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t lf = bytes.find('\n', pos);
        const bool hasLf = lf != std::string_view::npos;
        std::size_t end = hasLf ? lf : bytes.size();
        bool crlf = false;
        // A CR is taken off only directly before an LF; any other CR stays part of the text.
        if (hasLf && end > pos && bytes[end - 1] == '\r') {
            crlf = true;
            --end;
        }
        DefinitionLine line;
        line.text = cp1252ToUtf8(bytes.substr(pos, end - pos));
        if (hasLf) line.text += '\n';
        line.crlf = crlf;
        pos = hasLf ? lf + 1 : bytes.size();
        // The include line itself is not stored as a line; its text lives on in the begin marker.
        if (isIncludeLine(line.text)) {
            if (expandInclude(file, line, depth) < 0) return -1;
            continue;
        }
        file.lines.push_back(std::move(line));
    }
    return 1;
}

// The extension of `name` is ignored: `.txt` is tried first, then `.cxt`. Until the bytes have
// been read the context is untouched, so a return of 0 from a failed search or read leaves it free
// for another attempt.
int loadDefinitionFile(ParObjContext& context, std::string_view name)
{
    if (context.definitionFile) return 0;
    const std::string base = bareName(name);
    if (base.empty()) return 0;
    std::string path;
    bool txt = true;
    auto file = std::make_unique<DefinitionFileLines>();
    if (findNamedFile(*file, base + ".txt", path) != RTNORM) {
        txt = false;
        if (findNamedFile(*file, base + ".cxt", path) != RTNORM) return 0;
    }
    std::string bytes;
    if (!readFileBytes(path, bytes)) return 0;
    file->path = path;
    // Moving the unique_ptr does not move the object, so this reference stays valid.
    DefinitionFileLines& f = *file;
    context.definitionFile = std::move(file);
    // Only a path that ends in `.txt` has its lines loaded. Otherwise the context gets the path
    // with an empty line list, and the result is still 1.
    if (txt && !(path.size() >= 4 && equalsNoCase(std::string_view(path).substr(path.size() - 4), ".txt"))) txt = false;
    if (txt && loadDefinitionLines(f, bytes) < 0) {
        // The broken file stays in the context, so a later load returns 0, and closeDefinitionFile
        // will not overwrite the file with the emptied list.
        f.broken = true;
        f.lines.clear();
        return -1;
    }
    f.cursorLine = 0;
    f.cursorColumn = 0;
    return 1;
}

bool isDefinitionAtEnd(const DefinitionFileLines& file) { return file.cursorLine >= file.lines.size(); }

int readDefinitionChar(DefinitionFileLines& file)
{
    while (file.cursorLine < file.lines.size()) {
        const std::string& t = file.lines[file.cursorLine].text;
        // After the last byte of a line the cursor stays on that line, past its end; only the next
        // call steps to the following one.
        if (file.cursorColumn < t.size()) return static_cast<unsigned char>(t[file.cursorColumn++]);
        ++file.cursorLine;
        file.cursorColumn = 0;
    }
    return -1;
}

// Starts at the beginning of the cursor line even when bytes of it were already read. Text beyond
// maxChars is dropped, not kept for the next call. The returned pointer refers into file.lines and
// dies when lines are inserted, removed or released.
const DefinitionLine* readDefinitionLine(std::string& dst, std::size_t maxChars, DefinitionFileLines& file,
                                         bool keepWhole)
{
    dst.clear();
    if (file.cursorLine >= file.lines.size()) return nullptr;
    const DefinitionLine* line = &file.lines[file.cursorLine];
    ++file.cursorLine;
    file.cursorColumn = 0;
    const std::string& t = line->text;
    dst = firstChars(std::string_view(t).substr(0, t.find('\n')), maxChars);
    if (!keepWhole) dst = dst.substr(0, dst.find(' '));
    return line;
}

int findDefinitionSection(std::string_view keyword, DefinitionFileLines& file, bool fromTop)
{
    if (fromTop) {
        const long header = file.sectionHeader(keyword);
        if (header < 0) {
            // A miss leaves the cursor at the end of the file, just as the line-by-line search
            // below does.
            file.cursorLine = file.lines.size();
            file.cursorColumn = 0;
            return 0;
        }
        file.cursorLine = static_cast<std::size_t>(header) + 1;
        file.cursorColumn = 0;
        return 1;
    }
    std::string word;
    // This search begins with the cursor line itself and so can reach later sections with the same
    // keyword, which the index does not hold.
    while (readDefinitionLine(word, kSectionHeaderChars, file, false))
        if (equalsNoCase(word, keyword)) return 1;
    return 0;
}

std::size_t readQuotedString(std::string& dst, std::string_view text)
{
    dst.clear();
    const std::size_t open = text.find('"');
    if (open == std::string_view::npos) return 0;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) return 0;
    dst = text.substr(open + 1, close - open - 1);
    // For `a "bc" d` dst is `bc` and the result 6. An empty pair gives an empty dst with a
    // non-zero result, which tells it from a missing pair.
    return close + 1;
}

std::string encodeDefinitionLine(const DefinitionLine& line)
{
    std::string_view t = line.text;
    // A last line that had no line feed is written without one.
    const bool lf = !t.empty() && t.back() == '\n';
    if (lf) t.remove_suffix(1);
    std::string bytes = utf8ToCp1252(t);
    if (lf) bytes += line.crlf ? "\r\n" : "\n";
    return bytes;
}

// Collects the bytes of one include block, calling itself for nested blocks, so inner files are
// written before the outer one. `ok` is only ever set to false, so one failure survives later
// successes.
std::size_t writeIncludeBack(const DefinitionFileLines& file, std::size_t beginMarker, std::string& outReference,
                             bool& ok)
{
    const DefinitionLine& begin = file.lines[beginMarker];
    // The include line as it stood keeps the folder through which the include was found.
    outReference = begin.includeLine;
    const bool rewrite = begin.text.size() > kIncludeBeginMarker.size() && begin.text[kIncludeBeginMarker.size()] == '1';
    // The path starts after the marker and its state character; the min keeps substr in range for
    // a marker line cut short.
    std::string path = begin.text.substr(std::min(begin.text.size(), kIncludeBeginMarker.size() + 1));
    if (!path.empty() && path.back() == '\n') path.pop_back();
    std::string bytes;
    std::size_t i = beginMarker + 1;
    while (i < file.lines.size() && !isIncludeEndMarker(file.lines[i].text)) {
        if (isIncludeBeginMarker(file.lines[i].text)) {
            std::string ref;
            const bool crlf = file.lines[i].crlf;
            // The nested call returns the index of its own end marker, so the next end marker met
            // in this loop closes this block.
            i = writeIncludeBack(file, i, ref, ok);
            bytes += encodeDefinitionLine(DefinitionLine{ref, crlf, {}});
            ++i;
            continue;
        }
        bytes += encodeDefinitionLine(file.lines[i]);
        ++i;
    }
    // The block is walked even in state '0', because an include nested in it may still need
    // rewriting.
    if (rewrite && !writeBytes(file, path, bytes)) ok = false;
    return i;
}

bool closeDefinitionFile(DefinitionFileLines& file)
{
    bool ok = true;
    // `changed` also guards the includes: a marker in state '1' has no effect unless it is set.
    if (file.changed && !file.broken) {
        std::string bytes;
        for (std::size_t i = 0; i < file.lines.size(); ++i) {
            if (isIncludeBeginMarker(file.lines[i].text)) {
                std::string ref;
                const bool crlf = file.lines[i].crlf;
                // `i` now stands on the end marker and the loop's own step moves past it.
                i = writeIncludeBack(file, i, ref, ok);
                bytes += encodeDefinitionLine(DefinitionLine{ref, crlf, {}});
                continue;
            }
            bytes += encodeDefinitionLine(file.lines[i]);
        }
        if (!writeBytes(file, file.path, bytes)) ok = false;
    }
    file.lines.clear();
    file.path.clear();
    file.cursorLine = 0;
    file.cursorColumn = 0;
    return ok;
}
