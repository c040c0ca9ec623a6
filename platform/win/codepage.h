// Windows-1252, the code page of the host's 8-bit text files, and UTF-8, the text of the
// platform and the module. One byte is one character both ways: the five bytes the code page
// leaves free map to the control characters of the same number, so every byte writes back.
#pragma once

#include <string>
#include <string_view>

inline constexpr char32_t kOdBadCodePoint = 0xFFFFFFFF;

// The character of a Windows-1252 byte.
char32_t odCp1252CodePoint(unsigned char byte);
// The byte of a character, -1 when the code page has none.
int odCp1252Byte(char32_t c);
void odAppendUtf8(std::string& out, char32_t c);
// One UTF-8 character at `i`, advancing past it; kOdBadCodePoint (one byte taken) for a broken,
// overlong or surrogate sequence.
char32_t odNextCodePoint(std::string_view s, size_t& i);

std::string odCp1252ToUtf8(std::string_view bytes);
// A character with no byte (or a broken sequence) becomes `replacement`; nothing is cut short.
std::string odUtf8ToCp1252(std::string_view utf8, char replacement = '?');
