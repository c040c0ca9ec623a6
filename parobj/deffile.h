// Object definition files as text: finding one, loading it with its include files spliced in
// between marker lines, the read cursor, the section finder and the write-back at close.
// Files are 8-bit Windows-1252 text; in memory every line is UTF-8 and keeps its line feed.
// The cursor counts bytes of that UTF-8 text: a character of the file outside ASCII is read
// as the two or three bytes of its UTF-8 form, which the readers copy unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ParObjContext;

// Begin marker: these 11 characters, a state character ('0' loaded, '1' to be rewritten), the
// include's full path and a line feed. End marker: these 11 characters and a line feed.
inline constexpr std::string_view kIncludeBeginMarker = ";KVR$200956";
inline constexpr std::string_view kIncludeEndMarker = ";KVR$200957";
// Characters a line read for a section header keeps, and a VAR or TIPO line.
inline constexpr std::size_t kSectionHeaderChars = 124;
inline constexpr std::size_t kDefinitionLineChars = 257;
// Nested includes deeper than this are refused (an include that includes itself ends here).
inline constexpr int kMaxIncludeDepth = 16;

struct DefinitionLine {
    std::string text;        // as read, with its '\n' when the physical line had one
    bool crlf = false;       // the file ended the line with CR LF
    std::string includeLine; // begin markers: the include line as it stood in the file
};

struct DefinitionFileLines {
    std::string path;
    uint8_t changed = 0;
    // An include failed while loading: nothing is read from the file and it is never written.
    bool broken = false;
    // The folders in which the host's own search found the file or its includes (support
    // folders, whatever the drawing lists): files under them may be written back.
    std::vector<std::string> searchFolders;
    std::vector<DefinitionLine> lines;
    std::size_t cursorLine = 0; // lines.size() = end of the file
    std::size_t cursorColumn = 0;

    // Replaces the text of one line (the line end of the file is kept).
    void replaceLine(std::size_t index, std::string text);
    // Replaces lines [first, last) by new ones; the cursor goes to the first line.
    void replaceLines(std::size_t first, std::size_t last, const std::vector<std::string>& texts);
    // The begin marker of the innermost include that holds the line; -1 for the main file.
    long enclosingInclude(std::size_t index) const;
    // The first header line of a section keyword (compared without regard to case); -1.
    long sectionHeader(std::string_view keyword) const;

private:
    void buildIndex() const;
    mutable bool indexValid_ = false;
    mutable std::unordered_map<std::string, std::size_t> sections_;
    mutable std::vector<long> enclosing_;
};

// The first maxChars characters of UTF-8 text (a character: a lead byte and its continuation
// bytes), never cutting one in two.
std::string_view firstChars(std::string_view text, std::size_t maxChars);

bool isIncludeBeginMarker(std::string_view line);
bool isIncludeEndMarker(std::string_view line);

// 5100 (RTNORM) and the full path when found in a library folder of EDFX_LIBOBJOPT (bare
// names only) or on the support path; the host's status otherwise.
int findDefinitionFile(std::string_view name, std::string& outPath);

// 1 loaded, 0 not found or the context already holds a file, -1 an include failed (printed).
// An include named with a folder part is taken from the including file's folder and must stay
// in the library and support folders; one that leaves them, or names an absolute path, fails.
int loadDefinitionFile(ParObjContext& context, std::string_view name);
// Loads the bytes of a file found at `path` as the definition would be; used by the loader and
// by tests. -1 after the include message, 1 otherwise.
int loadDefinitionLines(DefinitionFileLines& file, std::string_view bytes, int depth = 0);

bool isDefinitionAtEnd(const DefinitionFileLines& file);
// The next byte of the cursor line (its line feed included), -1 at the end of the file.
int readDefinitionChar(DefinitionFileLines& file);
// The cursor line from its start up to its line feed, at most maxChars characters, cut at its
// first blank unless keepWhole; the cursor moves to the next line. Null at the end.
const DefinitionLine* readDefinitionLine(std::string& dst, std::size_t maxChars, DefinitionFileLines& file,
                                         bool keepWhole);
// 1 with the cursor on the line after the header, 0 when there is none. From the top the first
// header of the file is taken through an index built once per load.
int findDefinitionSection(std::string_view keyword, DefinitionFileLines& file, bool fromTop);
// The text between the first two double quotes of `text`; the index just past the closing
// quote, 0 when there is no pair.
std::size_t readQuotedString(std::string& dst, std::string_view text);

// Writes a changed file back (its include blocks as their include lines, includes in state
// '1' rewritten into their own files). A file is written only inside the support folders or a
// library folder the user listed, never into a folder only the drawing lists. True when nothing
// had to be written or everything was; false after a message naming each file that could not
// be written. The lines are released.
bool closeDefinitionFile(DefinitionFileLines& file);
// The index of the end marker of the block that begins at `beginMarker`; the block's include
// line in `outReference`, and its file rewritten when its state is '1' (false in `ok` when that
// failed, after the message).
std::size_t writeIncludeBack(const DefinitionFileLines& file, std::size_t beginMarker, std::string& outReference,
                             bool& ok);

// The text a line is written as: Windows-1252 bytes with the line end of the file.
std::string encodeDefinitionLine(const DefinitionLine& line);
