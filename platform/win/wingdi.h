// Pictures, brushes, system colours and resource-only picture libraries. No display: a
// bitmap is pixel data with its size, a brush is a stored colour.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "win/wintypes.h"

// A picture: width x height pixels, row 0 at the top, each 0xAARRGGBB.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::string name; // resource name or file it came from (what tests look at)
    std::uint32_t pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
using HBITMAP = std::shared_ptr<const Bitmap>;

struct Brush {
    COLORREF color = 0;
};
using HBRUSH = std::shared_ptr<const Brush>;

HBRUSH CreateSolidBrush(COLORREF color);
// Releases the caller's reference (the handle becomes null).
BOOL DeleteObject(HBRUSH& brush);
BOOL DeleteObject(HBITMAP& bitmap);

// Readers: BMP (1, 4, 8, 16, 24, 32 bits, uncompressed or bit-fields) and PNG (all colour
// types and depths, not interlaced). A bad or truncated file gives null and an error text.
HBITMAP readBmp(const std::vector<unsigned char>& data, std::string* error = nullptr);
HBITMAP readPng(const std::vector<unsigned char>& data, std::string* error = nullptr);
HBITMAP loadPictureFile(const std::string& path, std::string* error = nullptr);
// Writes an uncompressed 24-bit BMP (tests, fake renderers).
bool writeBmp24(const std::string& path, const Bitmap& bmp);

// --- resource-only picture libraries ---------------------------------------------------
// "edfxObjBmp.dll" is a folder of that name on the support path; a bitmap resource "IDB_X"
// is the file IDB_X.bmp or IDB_X.png in it (name compared without regard to case).
struct PictureLibrary;
using HMODULE = PictureLibrary*;
HMODULE AfxLoadLibrary(const std::string& libraryName);
HMODULE LoadLibraryW(const std::string& libraryName);
BOOL AfxFreeLibrary(HMODULE library);
BOOL FreeLibrary(HMODULE library);
HBITMAP LoadBitmapW(HMODULE library, const std::string& resourceName);
int loadedPictureLibraryCount(); // libraries loaded and not yet freed

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_DEFAULTCOLOR = 0;
constexpr UINT LR_LOADFROMFILE = 0x10;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
// With LR_LOADFROMFILE: the picture file `name` at its natural size (cx, cy ignored).
HBITMAP LoadImageW(HMODULE library, const std::string& name, UINT type, int cx, int cy, UINT flags);

// --- system colours --------------------------------------------------------------------
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_GRAYTEXT = 17;
COLORREF GetSysColor(int index);

// Fixed-pitch text metrics of the stand-in's one font.
constexpr int kCharWidth = 7;
constexpr int kCharHeight = 13;
int textWidth(const std::string& utf8); // code points x kCharWidth (a tab counts 4)
