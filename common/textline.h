// 8-bit text files of the module: the Windows-1252 codec, the line reader and the writer.
// Support files hold one byte per character; in memory text is UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every byte becomes one character. The five bytes that Windows-1252 leaves free map to the
// control characters of the same number, so that every byte survives a read and a write.
std::string cp1252ToUtf8(std::string_view bytes);

// One byte per character; a character that has no byte (or a broken UTF-8 sequence) becomes
// `replacement`, so the text keeps its length in characters and is never cut short.
std::string utf8ToCp1252(std::string_view utf8, char replacement = '?');

// Case folding of UTF-8 text for comparisons "without regard to case": ASCII and the accented
// Latin letters of Windows-1252 fold together (È and è, Œ and œ).
std::string foldCaseUtf8(std::string_view text);
std::string toUpperUtf8(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// Reads the lines of an 8-bit text file as text mode does: CR LF counts as LF, one trailing
// line end is removed, a last line without one is returned whole. Lines of any length are
// returned whole (never split).
class TextLineReader {
public:
    TextLineReader() = default;
    explicit TextLineReader(std::string_view fileBytes) { setBytes(fileBytes); }

    // Reads the whole file; false (and no lines) when it cannot be read.
    bool open(const std::string& path);
    void setBytes(std::string_view fileBytes);

    // The next line, decoded to UTF-8; false at the end of the file.
    bool readTextLine(std::string& line);
    // 1-based number of the line last returned.
    int lineNumber() const { return lineNumber_; }

private:
    std::string bytes_;
    size_t pos_ = 0;
    int lineNumber_ = 0;
};

// All lines of a file (or of its bytes) as TextLineReader gives them.
bool readTextFileLines(const std::string& path, std::vector<std::string>& lines);
std::vector<std::string> splitTextLines(std::string_view fileBytes);

// Raw bytes of a file; false when it is no regular file or cannot be read.
bool readFileBytes(const std::string& path, std::string& bytes);

// Encodes UTF-8 lines to Windows-1252, each ended by CR LF (or LF).
std::string encodeTextLines(const std::vector<std::string>& lines, bool crlf = true);

// Writes bytes to `path` through a temporary file beside it, so that a failed write leaves the
// old file as it was and never a half-written one. False when it could not be written.
bool writeFileBytesAtomic(const std::string& path, std::string_view bytes);

// Text with LF line ends written as a text-mode export: one byte per character, CR LF, through
// writeFileBytesAtomic (whole or not at all).
bool writeTextFileCrLf(const std::string& path, std::string_view utf8);

// Number reading and printing of the C formats, without the C library's locale.
// "%d": white space, optional sign, digits that fit an int; advances `i` past them.
bool scanCInt(std::string_view s, size_t& i, int& out);
// "%lf": white space, optional sign, a decimal number with optional exponent; values that are
// not finite are refused. Advances `i` past it.
bool scanCReal(std::string_view s, size_t& i, double& out);
// "%[^,]": at least one character, up to the next comma (not taken); advances `i`.
bool scanCField(std::string_view s, size_t& i, std::string& out);
// A comma at `i`, taken.
bool scanComma(std::string_view s, size_t& i);
// Only blanks and tabs.
bool isBlankText(std::string_view s);
// "%.Nf": N decimals (six as "%f"; 0 to 100).
std::string formatCFixed(double value, int decimals = 6);
// The same appended to `out` (no text made on the way: for writers of large files).
void appendCFixed(std::string& out, double value, int decimals = 6);
