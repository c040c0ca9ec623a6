// Text helpers of the host: UTF-8 code points and comparisons without regard to case that fold
// accented Latin letters as well (names from Italian and German drawings).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gch {

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD.
std::u32string utf8Decode(std::string_view s);
std::string utf8Encode(std::u32string_view s);
void utf8Append(std::string& out, char32_t c);

// Lower-case of one code point for Latin letters (ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic capitals are left alone beyond these).
char32_t foldCase(char32_t c);
char32_t upperCase(char32_t c);
std::string foldCase(std::string_view s);
std::string upperCase(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);

// Longest prefix of s that fits in max bytes without cutting a UTF-8 sequence.
std::size_t utf8FitPrefix(std::string_view s, std::size_t max);
// Copies text into a caller's buffer of size bytes (always terminated); false when it was cut.
bool copyToBuffer(std::string_view text, char* buf, std::size_t size);

std::string trim(std::string_view s);
// A file's name without its folder and extension: the block a drawing file makes.
std::string fileTitle(std::string_view path);
// printf into a string; false (and out empty) for a format that fails.
bool formatV(std::string& out, const char* format, va_list ap);
std::vector<std::string> splitWords(std::string_view s);

} // namespace gch
