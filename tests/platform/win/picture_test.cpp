// Pictures (BMP and PNG into pixel data), resource-only picture libraries on the support
// path, special folders and GUIDs.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "win/wingdi.h"
#include "win/winshell.h"

namespace fs = std::filesystem;

namespace {

// BMP and PNG data is put together byte by byte, or written with writeBmp24, then read back and
// compared as 32-bit pixels whose values follow from the palettes and row filters. Damaged and
// oversized input must give a null picture. Further tests look up pictures in a library folder,
// find the documents folder and create GUIDs. These change the search path, the environment or the
// GUID source, which belong to the whole process, and set them back at their end.
fs::path scratch(const std::string& name)
{
    fs::path d = fs::path(EDFX_TEST_SCRATCH) / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// PNG stores numbers with the highest byte first: 13 becomes 0, 0, 0, 13.
void put32be(std::vector<unsigned char>& v, std::uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<unsigned char>(x >> s));
}

// The length counts the data alone while the checksum covers type and data together, which is why
// the two are joined before crc32. type must point to at least four characters.
void chunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data)
{
    put32be(png, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> td(type, type + 4);
    td.insert(td.end(), data.begin(), data.end());
    png.insert(png.end(), td.begin(), td.end());
    put32be(png, static_cast<std::uint32_t>(crc32(0, td.data(), static_cast<uInt>(td.size()))));
}

// A PNG of colour type `ctype` from raw rows that already carry their filter bytes.
std::vector<unsigned char> makePng(int w, int h, int depth, int ctype, const std::vector<unsigned char>& raw,
                                   const std::vector<unsigned char>& plte = {},
                                   const std::vector<unsigned char>& trns = {})
{
    std::vector<unsigned char> png = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    std::vector<unsigned char> ihdr;
    put32be(ihdr, static_cast<std::uint32_t>(w));
    put32be(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {static_cast<unsigned char>(depth), static_cast<unsigned char>(ctype), 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    if (!plte.empty()) chunk(png, "PLTE", plte);
    // The order matters to a PNG reader: transparency refers to palette entries, and both must
    // come before the pixel data.
    if (!trns.empty()) chunk(png, "tRNS", trns);
    uLongf len = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> z(len);
    compress(z.data(), &len, raw.data(), static_cast<uLong>(raw.size()));
    // compress changes len from the room available to the bytes used; without the cut, the unused
    // tail would end up in the IDAT chunk.
    z.resize(len);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

// Channels are not masked, so each must be within 0 to 255; a larger one would spill into its
// neighbour. argb(255, 0, 0, 255) is 0xFF0000FF.
constexpr std::uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace

TEST(Pictures, Bmp24RoundTripsThroughWriterAndReader)
{
    Bitmap b;
    b.width = 3;
    b.height = 2;
    // Three pixels take 9 bytes per row, which a BMP pads to 12, so the padding is tested too.
    // Alpha is 255 throughout because a 24-bit file cannot carry it.
    b.pixels = {argb(255, 255, 0, 0), argb(255, 0, 255, 0),    argb(255, 0, 0, 255),
                argb(255, 1, 2, 3),   argb(255, 200, 100, 50), argb(255, 255, 255, 255)};
    fs::path d = scratch("bmp");
    ASSERT_TRUE(writeBmp24((d / "x.bmp").string(), b));
    HBITMAP r = loadPictureFile((d / "x.bmp").string());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width, 3);
    EXPECT_EQ(r->height, 2);
    EXPECT_EQ(r->pixels, b.pixels);
    EXPECT_EQ(r->name, "x.bmp");
}

TEST(Pictures, PalettedBmpAndBadFilesDoNotCrash)
{
    // 2x2, 8 bits, two palette entries, bottom-up rows padded to 4 bytes.
    std::vector<unsigned char> f(14 + 40 + 8 + 8, 0);
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) f[at + k] = static_cast<unsigned char>(v >> (8 * k));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, static_cast<std::uint32_t>(f.size()));
    // The pixels start at 14 + 40 + 8 = 62, behind the file header, the info header and two
    // palette entries of 4 bytes at 54 and 58.
    put32(10, 14 + 40 + 8);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    f[26] = 1, f[28] = 8;
    put32(46, 2);
    f[54] = 255;          // entry 0: blue (B G R x)
    f[58 + 1] = 255;      // entry 1: green
    f[62] = 0, f[63] = 1; // bottom row: 0 1
    f[66] = 1, f[67] = 1; // top row: 1 1
    HBITMAP b = readBmp(f);
    ASSERT_TRUE(b);
    // The row stored first is the lower one, so bytes 62 and 63 are the pixels at y = 1: index 0
    // is blue, index 1 green.
    EXPECT_EQ(b->pixel(0, 1), argb(255, 0, 0, 255));
    EXPECT_EQ(b->pixel(1, 1), argb(255, 0, 255, 0));
    EXPECT_EQ(b->pixel(0, 0), argb(255, 0, 255, 0));

    std::string err;
    // 60 bytes end inside the palette, which runs from 54 to 61.
    std::vector<unsigned char> cut(f.begin(), f.begin() + 60);
    EXPECT_FALSE(readBmp(cut, &err));
    EXPECT_FALSE(err.empty());
    std::vector<unsigned char> huge = f;
    put32(18, 0x7FFFFFFF);
    huge = f;
    EXPECT_FALSE(readBmp(huge, &err));
    EXPECT_FALSE(readBmp({}, &err));
    EXPECT_FALSE(loadPictureFile("/nonexistent/x.bmp"));
}

TEST(Pictures, PngColourTypesFiltersAndTransparency)
{
    // RGB 8-bit 2x2: row 0 unfiltered, row 1 with the Sub filter.
    std::vector<unsigned char> raw = {0, 255, 0, 0, 0, 255, 0, 1, 10, 20, 30, 5, 5, 5};
    // Sub adds the byte one pixel, here three bytes, to the left: 10 + 5 = 15, 20 + 5 = 25, 30 + 5
    // = 35. The first pixel has no left neighbour and stays 10, 20, 30.
    HBITMAP rgb = readPng(makePng(2, 2, 8, 2, raw));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->pixel(0, 0), argb(255, 255, 0, 0));
    EXPECT_EQ(rgb->pixel(1, 0), argb(255, 0, 255, 0));
    EXPECT_EQ(rgb->pixel(0, 1), argb(255, 10, 20, 30));
    EXPECT_EQ(rgb->pixel(1, 1), argb(255, 15, 25, 35));

    // Palette 2-bit with a transparent entry, Up filter on row 1.
    std::vector<unsigned char> pal = {255, 0, 255, 0, 0, 0, 9, 9, 9};
    // Pixels are packed from the high bits down: 00 01 10 gives indices 0, 1, 2 and two bits of
    // padding. Up adds whole bytes, so the second row becomes 01011000, indices 1, 1, 2. The one
    // transparency byte covers entry 0; later entries stay opaque.
    std::vector<unsigned char> rawp = {0, 0b00011000, 2, 0b01000000};
    HBITMAP p = readPng(makePng(3, 2, 2, 3, rawp, pal, {0}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixel(0, 0), argb(0, 255, 0, 255)); // magenta, transparent
    EXPECT_EQ(p->pixel(1, 0), argb(255, 0, 0, 0));
    EXPECT_EQ(p->pixel(2, 0), argb(255, 9, 9, 9));
    EXPECT_EQ(p->pixel(0, 1), argb(255, 0, 0, 0)); // 0 + 1 (up)

    // Grey + alpha 16-bit, Paeth on a single row.
    std::vector<unsigned char> ga = {4, 0x80, 0x00, 0x40, 0x00};
    // With a single pixel all Paeth neighbours are zero, so the bytes pass unchanged. Samples
    // 0x8000 and 0x4000 are reduced to 0x80 for the three colours and 0x40 for alpha.
    HBITMAP g = readPng(makePng(1, 1, 16, 4, ga));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->pixel(0, 0), argb(0x40, 0x80, 0x80, 0x80));

    std::string err;
    auto bad = makePng(2, 2, 8, 2, raw);
    // The last 12 bytes are the IEND chunk and the 4 before them the IDAT checksum, so this byte
    // lies in the last four of the compressed stream.
    bad[bad.size() - 20] ^= 0xFF; // inside the compressed data
    EXPECT_FALSE(readPng(bad, &err));
    // The signature, length, type and 13 header bytes make 29, so a cut at 30 falls inside the
    // IHDR checksum.
    EXPECT_FALSE(readPng(std::vector<unsigned char>(bad.begin(), bad.begin() + 30), &err));
    EXPECT_FALSE(readPng(makePng(2, 2, 7, 2, raw), &err));
    EXPECT_EQ(err, "bad PNG bit depth");
}

TEST(Pictures, PngSizesBeyondTheLimitAreRefusedWithoutOverflow)
{
    // Width times height of 32-bit sizes exceeds a signed 64-bit product.
    const std::vector<unsigned char> raw = {0, 1, 2, 3};
    const struct {
        std::uint32_t w, h;
    } cases[] = {{0xFFFFFFFFu, 0xFFFFFFFFu}, {0xFFFFFFFFu, 2}, {2, 0xFFFFFFFFu}, {0x80000000u, 0x80000000u},
                 {8193, 8193}};
    for (const auto& c : cases) {
        std::string err;
        // The casts to int and back in makePng keep the bit pattern, so 0xFFFFFFFF reaches the
        // header intact. The four bytes of raw fit none of these sizes; the expected message shows
        // that the size itself is refused. 8193 by 8193 is 67125249 pixels, which overflows
        // nothing and is refused as too large.
        EXPECT_FALSE(readPng(makePng(static_cast<int>(c.w), static_cast<int>(c.h), 8, 0, raw), &err)) << c.w;
        EXPECT_EQ(err, "bad PNG size") << c.w << "x" << c.h;
    }
}

TEST(Pictures, LibraryIsAFolderOnTheSupportPathLoadedForOneLookup)
{
    fs::path root = scratch("support");
    fs::create_directories(root / "a");
    fs::create_directories(root / "b" / "EDFXOBJBMP.DLL");
    Bitmap b;
    b.width = 2;
    b.height = 1;
    b.pixels = {argb(255, 1, 1, 1), argb(255, 2, 2, 2)};
    ASSERT_TRUE(writeBmp24((root / "b" / "EDFXOBJBMP.DLL" / "IDB_ANSI31.BMP").string(), b));
    setSupportSearchPath({(root / "a").string(), (root / "b").string()});

    ASSERT_EQ(loadedPictureLibraryCount(), 0);
    // The folder "a" is empty, so the search has to go on to "b", and the name asked for differs
    // in case from the folder on disk.
    HMODULE lib = AfxLoadLibrary("edfxObjBmp.dll");
    ASSERT_TRUE(lib);
    HBITMAP bmp = LoadBitmapW(lib, "IDB_ANSI31");
    EXPECT_FALSE(LoadBitmapW(lib, "IDB___NONDISPO"));
    EXPECT_FALSE(LoadBitmapW(lib, "../EDFXOBJBMP.DLL/IDB_ANSI31")); // a name, not a path
    AfxFreeLibrary(lib);
    EXPECT_EQ(loadedPictureLibraryCount(), 0);
    // The picture is used after its library was freed, so it must not depend on the library
    // staying loaded.
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->name, "IDB_ANSI31");
    EXPECT_EQ(bmp->width, 2);
    EXPECT_FALSE(AfxLoadLibrary("edfxPovTexture.dll"));

    auto file = findOnSupportPath("idb_ansi31.bmp");
    EXPECT_FALSE(file); // inside the library folder, not on the path itself
    HBITMAP direct = LoadImageW(nullptr, (root / "b" / "EDFXOBJBMP.DLL" / "IDB_ANSI31.BMP").string(), IMAGE_BITMAP, 0,
                                0, LR_LOADFROMFILE);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->height, 1);
    setSupportSearchPath({});
}

TEST(Shell, DocumentsFolderFromUserDirsElseHome)
{
    fs::path cfg = scratch("xdg");
    const char* oldX = std::getenv("XDG_CONFIG_HOME");
    const char* oldH = std::getenv("HOME");
    // The values are copied because setenv may invalidate the pointers from getenv. Later the
    // pointers serve only to tell an unset variable from an empty one.
    std::string saveX = oldX ? oldX : "", saveH = oldH ? oldH : "";
    setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
    setenv("HOME", "/home/utente", 1);
    // The configuration folder is still empty here, so the answer falls back to Documents under
    // HOME.
    EXPECT_EQ(getDocumentsFolder(), "/home/utente/Documents");
    {
        std::ofstream f(cfg / "user-dirs.dirs");
        f << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Scrivania\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n";
    }
    // The comment and the desktop entry have to be passed over, and $HOME in the value replaced by
    // the variable set above.
    EXPECT_EQ(getDocumentsFolder(), "/home/utente/Documenti");
    std::string p;
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, p, CSIDL_PERSONAL, FALSE));
    EXPECT_EQ(p, "/home/utente/Documenti");
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, p, 0x7777, FALSE));
    std::string t;
    EXPECT_GT(GetTempPathW(t), 0u);
    EXPECT_EQ(t.back(), '/');
    if (oldX)
        setenv("XDG_CONFIG_HOME", saveX.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (oldH)
        setenv("HOME", saveH.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(Shell, GuidsAreRandomVersion4AndTheSourceIsReplaceable)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        GUID g;
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        // The top four bits of Data3 hold the version, 4. The top two bits of Data4[0] must be 10,
        // so that byte lies between 0x80 and 0xBF.
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        seen.insert(guidToString(g));
    }
    EXPECT_EQ(seen.size(), 200u);
    setGuidSource([] {
        GUID g;
        g.Data1 = 0x12345678;
        g.Data4[7] = 0xAB;
        return g;
    });
    GUID fixed;
    CoCreateGuid(&fixed);
    // The fixed source is removed before the checks, so later GUIDs in this process do not repeat
    // it. Fields it left unset appear as zeros, and Data4[7] is the last pair of digits.
    setGuidSource(nullptr);
    EXPECT_EQ(guidToString(fixed), "{12345678-0000-0000-0000-0000000000AB}");
    EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}
