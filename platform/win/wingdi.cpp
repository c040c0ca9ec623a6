/*
 * Decodes BMP and PNG files into bitmaps of 32-bit ARGB pixels, top row first, writes bitmaps back
 * as 24-bit BMP, and offers a few Windows-style calls for brushes, picture libraries, system
 * colours and text width. A library handle stands for a folder, in which LoadBitmapW looks for a
 * picture file and hands it to loadPictureFile, which picks the decoder by the first two bytes.
 * Both decoders check the claimed size against the data before allocating pixels, and answer
 * trouble with a null handle and a reason. The PNG steps depend on their order: chunks gathered,
 * header checked, data inflated, then each row unfiltered and converted.
 */
#include "win/wingdi.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "win/atomicfile.h"
#include "win/winshell.h"

namespace fs = std::filesystem;

namespace {

// A picture of 8192 x 8192 just passes. The limit also keeps the inflated PNG size, at most 8
// bytes a pixel plus a filter byte a row, within zlib's 32-bit counters.
constexpr long long kMaxPixels = 64LL * 1024 * 1024; // refuse absurd sizes, never allocate them

// BMP numbers are stored low byte first, whatever the host's own order.
std::uint32_t rd16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t rd32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
// PNG numbers are stored high byte first, so the BMP readers above cannot be used for them.
std::uint32_t be32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// Returns the null handle itself, so a decoder can set the reason and leave in one statement;
// `error` may be null when the caller wants no reason.
HBITMAP fail(std::string* error, const char* why)
{
    if (error) *error = why;
    return nullptr;
}

// Packs the parts as 0xAARRGGBB. Each must already be 0 to 255: nothing is masked here, and a
// larger value would spill into its neighbour.
std::uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

// The position of the mask's lowest set bit: 0x7C00 gives 10. Zero is answered first because the
// loop would never end on it.
int maskShift(std::uint32_t m)
{
    if (!m) return 0;
    int s = 0;
    while (!(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}
// Takes the masked field out of `v` and scales it to 0..255, rounding to nearest. With mask 0x7C00
// a field of 16 out of 31 gives (16 * 255 + 15) / 31 = 132. An empty mask gives 0.
unsigned maskValue(std::uint32_t v, std::uint32_t m)
{
    if (!m) return 0;
    int s = maskShift(m);
    std::uint32_t mm = m >> s;
    std::uint32_t x = (v & m) >> s;
    return mm ? static_cast<unsigned>((x * 255 + mm / 2) / mm) : 0;
}

} // namespace

HBRUSH CreateSolidBrush(COLORREF color) { return std::make_shared<const Brush>(Brush{color}); }
// Takes the handle by reference and empties it, so a second call on the same variable returns
// FALSE. The brush itself lives on while another handle shares it.
BOOL DeleteObject(HBRUSH& brush)
{
    if (!brush) return FALSE;
    brush.reset();
    return TRUE;
}
BOOL DeleteObject(HBITMAP& bitmap)
{
    if (!bitmap) return FALSE;
    bitmap.reset();
    return TRUE;
}

HBITMAP readBmp(const std::vector<unsigned char>& d, std::string* error)
{
    // 26 bytes are the 14-byte file header plus the smallest, 12-byte, info header, so the reads
    // up to the depth field of that form stay inside the data.
    if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') return fail(error, "not a BMP file");
    std::uint32_t offBits = rd32(&d[10]);
    std::uint32_t hsize = rd32(&d[14]);
    // The sum is made in size_t, so that a huge header size cannot wrap round and pass.
    if (hsize < 12 || 14 + static_cast<size_t>(hsize) > d.size()) return fail(error, "bad BMP header");
    long long w, h;
    unsigned bpp, compression = 0, clrUsed = 0;
    const unsigned char* ih = &d[14];
    size_t palEntry = 4;
    // The 12-byte header has 16-bit sizes and three-byte palette entries; the longer ones have
    // 32-bit sizes and four-byte entries, and must reach 40 bytes for the fields read below.
    if (hsize == 12) {
        w = rd16(ih + 4);
        h = static_cast<std::int16_t>(rd16(ih + 6));
        bpp = rd16(ih + 10);
        palEntry = 3;
    } else {
        if (hsize < 40) return fail(error, "bad BMP header");
        w = static_cast<std::int32_t>(rd32(ih + 4));
        h = static_cast<std::int32_t>(rd32(ih + 8));
        bpp = rd16(ih + 14);
        compression = rd32(ih + 16);
        clrUsed = rd32(ih + 32);
    }
    // A negative height means the rows are stored from the top down. It is held as long long, so
    // even the lowest 32-bit value can be negated.
    bool topDown = h < 0;
    if (topDown) h = -h;
    if (w <= 0 || h <= 0 || w * h > kMaxPixels) return fail(error, "bad BMP size");
    if (compression != 0 && compression != 3) return fail(error, "compressed BMP not supported");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return fail(error, "unsupported BMP depth");
    // Red, green, blue and alpha, in that order. These are the layouts used when the file brings
    // no masks: 5 bits a colour at depth 16, 8 bits at depth 32. Alpha stays zero, which later
    // means opaque.
    std::uint32_t masks[4] = {0, 0, 0, 0};
    if (bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bpp == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }
    if (compression == 3) {
        if (bpp != 16 && bpp != 32) return fail(error, "bad BMP bit fields");
        // The masks sit at offset 54 in both layouts: straight after a 40-byte header, or as the
        // next fields of a longer one.
        size_t mpos = 14 + 40;
        if (mpos + 12 > d.size()) return fail(error, "truncated BMP");
        masks[0] = rd32(&d[mpos]);
        masks[1] = rd32(&d[mpos + 4]);
        masks[2] = rd32(&d[mpos + 8]);
        // An alpha mask exists only in headers of 56 bytes or more, and the header size check has
        // already shown that those bytes are there.
        if (hsize >= 56) masks[3] = rd32(&d[mpos + 12]);
    }
    std::vector<std::uint32_t> pal;
    if (bpp <= 8) {
        // Zero colours used stands for the full palette of the depth, such as 16 entries at depth
        // 4.
        size_t n = clrUsed ? clrUsed : (1u << bpp);
        if (n > 256) return fail(error, "bad BMP palette");
        size_t ppos = 14 + hsize;
        if (ppos + n * palEntry > d.size()) return fail(error, "truncated BMP palette");
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* p = &d[ppos + i * palEntry];
            pal.push_back(argb(255, p[2], p[1], p[0]));
        }
    }
    // Rows are padded to a multiple of four bytes: 5 pixels at depth 24 are 120 bits, so (120 +
    // 31) / 32 * 4 = 16 bytes, the last one padding.
    size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    // The offset is tested first, so the subtraction cannot wrap. Passing both tests keeps every
    // row read below within the data.
    if (offBits > d.size() || stride * static_cast<size_t>(h) > d.size() - offBits)
        return fail(error, "truncated BMP pixels");
    auto bmp = std::make_shared<Bitmap>();
    bmp->width = static_cast<int>(w);
    bmp->height = static_cast<int>(h);
    bmp->pixels.resize(static_cast<size_t>(w * h));
    for (long long y = 0; y < h; ++y) {
        // Without the top-down sign the last stored row is the picture's first: with h = 3, y = 0
        // reads stored row 2.
        const unsigned char* row = &d[offBits + stride * static_cast<size_t>(topDown ? y : h - 1 - y)];
        for (long long x = 0; x < w; ++x) {
            std::uint32_t px;
            if (bpp <= 8) {
                size_t bit = static_cast<size_t>(x) * bpp;
                // The leftmost pixel is in the high bits. At depth 4, x = 3 starts at bit 12: byte
                // 1, shift 8 - 4 - 4 = 0, the low half.
                unsigned v = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // A short palette can leave indexes without an entry; they become opaque black.
                px = v < pal.size() ? pal[v] : argb(255, 0, 0, 0);
            } else if (bpp == 24) {
                const unsigned char* p = row + x * 3;
                px = argb(255, p[2], p[1], p[0]);
            } else {
                std::uint32_t v = bpp == 16 ? rd16(row + x * 2) : rd32(row + x * 4);
                // Without an alpha mask the spare bits of a pixel are ignored and it is opaque.
                unsigned a = masks[3] ? maskValue(v, masks[3]) : 255;
                px = argb(a, maskValue(v, masks[0]), maskValue(v, masks[1]), maskValue(v, masks[2]));
            }
            bmp->pixels[static_cast<size_t>(y * w + x)] = px;
        }
    }
    return bmp;
}

namespace {

const unsigned char kPngSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

// zlib cannot expand more than about 1032:1 (plus a little for the stream's own bytes): a
// header claiming more pixels than that is a lie, refused before anything that size is made.
constexpr std::size_t kInflateMaxRatio = 1032;
// Lets any raw size up to about a megabyte (1024 * 1032 bytes) through whatever the data's length,
// leaving the verdict to the inflating itself.
constexpr std::size_t kInflateSlackBytes = 1024;

// The colour types of the header.
enum class PngColour { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };
// The filter each row begins with.
enum class PngFilter { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// What the chunks of a file say.
struct PngChunks {
    std::uint32_t width = 0, height = 0;
    // A colour of -1 tells checkPngHeader that no IHDR chunk was met.
    int depth = 0, colour = -1, interlace = 0;
    std::vector<std::uint32_t> palette;
    // Its meaning follows the colour type: one alpha byte per palette index, or a single 16-bit
    // grey or RGB colour that is to be clear.
    std::vector<unsigned char> transparency;
    // One compressed stream may be cut between chunks at any byte, so it is inflated only after
    // joining.
    std::vector<unsigned char> data; // the IDAT chunks joined
    bool ended = false;              // IEND seen
};

// Null, or why the chunks cannot be read.
const char* readPngChunks(const std::vector<unsigned char>& d, PngChunks& png)
{
    std::size_t pos = sizeof kPngSignature;
    while (pos + 8 <= d.size()) {
        const std::uint32_t len = be32(&d[pos]);
        const unsigned char* type = &d[pos + 4];
        // The loop condition guarantees the 8 bytes subtracted here. The second test asks for the
        // 4 checksum bytes that follow the chunk's data.
        if (len > d.size() - pos - 8 || d.size() - pos - 8 - len < 4) return "truncated PNG chunk";
        const unsigned char* data = &d[pos + 8];
        if (!std::memcmp(type, "IHDR", 4)) {
            if (len < 13) return "bad PNG header";
            png.width = be32(data);
            png.height = be32(data + 4);
            png.depth = data[8];
            png.colour = data[9];
            png.interlace = data[12];
        } else if (!std::memcmp(type, "PLTE", 4)) {
            // A last group of fewer than three bytes is left out.
            for (std::uint32_t i = 0; i + 2 < len; i += 3)
                png.palette.push_back(argb(255, data[i], data[i + 1], data[i + 2]));
        } else if (!std::memcmp(type, "tRNS", 4)) {
            png.transparency.assign(data, data + len);
        } else if (!std::memcmp(type, "IDAT", 4)) {
            png.data.insert(png.data.end(), data, data + len);
        } else if (!std::memcmp(type, "IEND", 4)) {
            png.ended = true;
            break;
        }
        // Steps over length, type and checksum, 4 bytes each, and the data. Chunks of other types
        // are passed over this way.
        pos += 12 + len;
    }
    // Running out of data without IEND also ends here; `ended` then stays false and checkPngHeader
    // refuses the picture.
    return nullptr;
}

// Samples per pixel of a colour type; 0 for a type that does not exist.
int pngChannels(int colour)
{
    switch (static_cast<PngColour>(colour)) {
    case PngColour::Grey:
    case PngColour::Palette:
        return 1;
    case PngColour::GreyAlpha:
        return 2;
    case PngColour::Rgb:
        return 3;
    case PngColour::Rgba:
        return 4;
    }
    return 0;
}

bool pngDepthAllowed(int colour, int depth)
{
    switch (static_cast<PngColour>(colour)) {
    case PngColour::Grey:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PngColour::Palette:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    // Covers the RGB and the two alpha types. Unknown types would land here as well, so
    // checkPngHeader asks pngChannels first.
    default:
        return depth == 8 || depth == 16;
    }
}

// Null, or why the picture the chunks describe cannot be made.
const char* checkPngHeader(const PngChunks& png)
{
    if (png.colour < 0 || !png.ended) return "incomplete PNG";
    // Dividing the limit avoids a product that could overflow 32 bits; the zero tests must come
    // first, to keep the divisor valid.
    if (png.width == 0 || png.height == 0 || png.width > static_cast<std::uint64_t>(kMaxPixels) / png.height)
        return "bad PNG size";
    if (png.interlace != 0) return "interlaced PNG not supported";
    if (pngChannels(png.colour) == 0) return "bad PNG colour type";
    if (!pngDepthAllowed(png.colour, png.depth)) return "bad PNG bit depth";
    if (static_cast<PngColour>(png.colour) == PngColour::Palette && png.palette.empty()) return "PNG palette missing";
    return nullptr;
}

// The rows, each with its filter byte, inflated from the joined data into exactly `raw.size()`
// bytes: null, or why not.
const char* inflatePngData(std::vector<unsigned char>& data, std::vector<unsigned char>& raw)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return "zlib failure";
    zs.next_in = data.data();
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = raw.data();
    zs.avail_out = static_cast<uInt>(raw.size());
    const int zr = inflate(&zs, Z_FINISH);
    const std::size_t got = raw.size() - zs.avail_out;
    inflateEnd(&zs);
    // Z_BUF_ERROR and Z_OK pass because the output can be full before zlib has read the stream's
    // end. The byte count then decides: even one byte short is refused.
    if ((zr != Z_STREAM_END && zr != Z_BUF_ERROR && zr != Z_OK) || got != raw.size()) return "corrupt PNG data";
    return nullptr;
}

// One row's bytes from its filtered bytes and the row above; false for an unknown filter.
bool unfilterPngRow(int filter, const unsigned char* src, const std::vector<unsigned char>& prev,
                    std::vector<unsigned char>& cur, std::size_t bytesPerPixel)
{
    // Must run left to right, since `a` is a byte of this row already restored. `b` is the byte
    // above and `c` the one above `a`; neighbours outside the picture count as 0.
    for (std::size_t i = 0; i < cur.size(); ++i) {
        const unsigned a = i >= bytesPerPixel ? cur[i - bytesPerPixel] : 0, b = prev[i];
        const unsigned c = i >= bytesPerPixel ? prev[i - bytesPerPixel] : 0;
        unsigned v = src[i];
        switch (static_cast<PngFilter>(filter)) {
        case PngFilter::None:
            break;
        case PngFilter::Sub:
            v += a;
            break;
        case PngFilter::Up:
            v += b;
            break;
        case PngFilter::Average:
            v += (a + b) / 2;
            break;
        case PngFilter::Paeth: {
            // Picks the neighbour nearest to a + b - c, with ties going to `a`, then `b`. For a =
            // 10, b = 20, c = 15 the estimate is 15, so `c` is added.
            const int p = int(a) + int(b) - int(c);
            const int pa = std::abs(p - int(a)), pb = std::abs(p - int(b)), pc = std::abs(p - int(c));
            v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            break;
        }
        default:
            return false;
        }
        // The cut to 8 bits is part of the filter, whose sums are modulo 256: 200 + 100 is stored
        // as 44.
        cur[i] = static_cast<unsigned char>(v);
    }
    return true;
}

// The samples of one unfiltered row.
struct PngRow {
    // A reference, not a copy: the same PngRow shows each new row once the vector has been
    // refilled.
    const std::vector<unsigned char>& bytes;
    int depth;
    bool palette;
    // The idx-th sample scaled to 8 bits (a palette index as it is).
    unsigned sample(std::size_t idx) const
    {
        if (depth == 8) return bytes[idx];
        // The high byte of a 16-bit sample is its 8-bit value.
        if (depth == 16) return bytes[idx * 2];
        // Shallow greys are stretched to the full range: at depth 2 the value 1 gives 255 / 3 = 85
        // and 3 gives 255. Palette indexes must not be stretched, or they would name other
        // entries.
        return palette ? packed(idx) : packed(idx) * 255 / ((1u << depth) - 1);
    }
    // The idx-th sample at its own depth, as transparency colours are given.
    unsigned exact(std::size_t idx) const
    {
        if (depth == 16) return (unsigned(bytes[idx * 2]) << 8) | bytes[idx * 2 + 1];
        return depth == 8 ? bytes[idx] : packed(idx);
    }
    // For depths 1, 2 and 4 only, which divide 8, so a sample never crosses a byte. Samples start
    // at the high bits.
    unsigned packed(std::size_t idx) const
    {
        const std::size_t bit = idx * depth;
        return (bytes[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    }
};

// A 16-bit value of the transparency chunk.
unsigned transparencyValue(const std::vector<unsigned char>& t, std::size_t k)
{
    // The caller must have checked that the chunk holds at least 2 * k + 2 bytes.
    return (unsigned(t[2 * k]) << 8) | t[2 * k + 1];
}

// One row of pixels from its samples.
void convertPngRow(const PngChunks& png, const PngRow& row, std::uint32_t* out)
{
    const std::vector<unsigned char>& trns = png.transparency;
    for (std::uint32_t x = 0; x < png.width; ++x) {
        std::uint32_t px = 0;
        switch (static_cast<PngColour>(png.colour)) {
        case PngColour::Grey: {
            const unsigned g = row.sample(x);
            // Compared at full depth: after scaling, 16-bit greys that differ only in the low byte
            // would all turn clear.
            const bool clear = trns.size() >= 2 && row.exact(x) == transparencyValue(trns, 0);
            px = argb(clear ? 0 : 255, g, g, g);
            break;
        }
        case PngColour::Rgb: {
            const unsigned r = row.sample(x * 3), g = row.sample(x * 3 + 1), b = row.sample(x * 3 + 2);
            const bool clear = trns.size() >= 6 && row.exact(x * 3) == transparencyValue(trns, 0) &&
                               row.exact(x * 3 + 1) == transparencyValue(trns, 1) &&
                               row.exact(x * 3 + 2) == transparencyValue(trns, 2);
            px = argb(clear ? 0 : 255, r, g, b);
            break;
        }
        case PngColour::Palette: {
            const unsigned i = row.sample(x);
            px = i < png.palette.size() ? png.palette[i] : argb(255, 0, 0, 0);
            // The chunk may be shorter than the palette; later entries keep the alpha of 255 they
            // were read with.
            if (i < trns.size()) px = (px & 0x00FFFFFF) | (std::uint32_t(trns[i]) << 24);
            break;
        }
        case PngColour::GreyAlpha: {
            const unsigned g = row.sample(x * 2);
            px = argb(row.sample(x * 2 + 1), g, g, g);
            break;
        }
        case PngColour::Rgba:
            px = argb(row.sample(x * 4 + 3), row.sample(x * 4), row.sample(x * 4 + 1), row.sample(x * 4 + 2));
            break;
        }
        out[x] = px;
    }
}

} // namespace

HBITMAP readPng(const std::vector<unsigned char>& d, std::string* error)
{
    if (d.size() < sizeof kPngSignature || std::memcmp(d.data(), kPngSignature, sizeof kPngSignature) != 0)
        return fail(error, "not a PNG file");
    PngChunks png;
    if (const char* why = readPngChunks(d, png)) return fail(error, why);
    if (const char* why = checkPngHeader(png)) return fail(error, why);
    const int channels = pngChannels(png.colour);
    // Rounded up to whole bytes: 10 pixels at depth 1 take 2 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(png.width) * channels * png.depth + 7) / 8;
    // The extra byte in each row is its filter number.
    const std::size_t rawSize = (rowBytes + 1) * png.height;
    // For a 1000 x 1000 RGBA picture at depth 8, rawSize is 4001000; divided by 1032 that is 3876,
    // so fewer than 2852 bytes of data are refused before `raw` is allocated.
    if (rawSize / kInflateMaxRatio > png.data.size() + kInflateSlackBytes) return fail(error, "corrupt PNG data");
    std::vector<unsigned char> raw(rawSize);
    if (const char* why = inflatePngData(png.data, raw)) return fail(error, why);
    // Filters look back one whole pixel, but at least one byte where several pixels share a byte.
    const std::size_t bytesPerPixel = std::max<std::size_t>(1, static_cast<std::size_t>(channels * png.depth / 8));
    // The first row has none above it, and the filters must see zeros there.
    std::vector<unsigned char> prev(rowBytes, 0), cur(rowBytes);
    auto bmp = std::make_shared<Bitmap>();
    bmp->width = static_cast<int>(png.width);
    bmp->height = static_cast<int>(png.height);
    bmp->pixels.resize(static_cast<std::size_t>(png.width) * png.height);
    // Bound to the variable `cur`, whose contents the swap below exchanges; each row must
    // therefore be unfiltered into `cur` before it is converted.
    const PngRow row{cur, png.depth, static_cast<PngColour>(png.colour) == PngColour::Palette};
    for (std::uint32_t y = 0; y < png.height; ++y) {
        const unsigned char* src = &raw[y * (rowBytes + 1)];
        if (!unfilterPngRow(src[0], src + 1, prev, cur, bytesPerPixel)) return fail(error, "bad PNG filter");
        convertPngRow(png, row, &bmp->pixels[static_cast<std::size_t>(y) * png.width]);
        // The restored row becomes the row above for the next pass; the old one is overwritten
        // there in full.
        std::swap(prev, cur);
    }
    return bmp;
}

HBITMAP loadPictureFile(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open file");
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HBITMAP b;
    // Anything without the BMP mark goes to the PNG reader, so a file of another kind is reported
    // as "not a PNG file".
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M')
        b = readBmp(data, error);
    else
        b = readPng(data, error);
    if (!b) return nullptr;
    // The name goes on a copy, leaving the decoder's own result unchanged.
    auto named = std::make_shared<Bitmap>(*b);
    named->name = fs::path(path).filename().string();
    return named;
}

bool writeBmp24(const std::string& path, const Bitmap& bmp)
{
    // The pixel count must match the sizes exactly, because the loops below visit width times
    // height pixels.
    if (bmp.width <= 0 || bmp.height <= 0 || bmp.pixels.size() != static_cast<size_t>(bmp.width) * bmp.height)
        return false;
    size_t stride = ((static_cast<size_t>(bmp.width) * 24 + 31) / 32) * 4;
    size_t imageSize = stride * bmp.height;
    // Starts as zeros, which leaves the row padding and the header fields not set below at 0.
    std::vector<unsigned char> out(54 + imageSize, 0);
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out[at + k] = static_cast<unsigned char>(v >> (8 * k));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<std::uint32_t>(out.size()));
    // Pixels begin right after the 14-byte and 40-byte headers.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(bmp.width));
    // A positive height declares rows stored from the bottom up, which is the order the loop below
    // writes.
    put32(22, static_cast<std::uint32_t>(bmp.height));
    out[26] = 1;
    out[28] = 24;
    put32(34, static_cast<std::uint32_t>(imageSize));
    for (int y = 0; y < bmp.height; ++y) {
        unsigned char* row = &out[54 + stride * (bmp.height - 1 - y)];
        for (int x = 0; x < bmp.width; ++x) {
            std::uint32_t p = bmp.pixel(x, y);
            // Bytes go out as blue, green, red, and alpha is dropped, so a picture read back from
            // this file is opaque.
            row[x * 3] = static_cast<unsigned char>(p);
            row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(p >> 16);
        }
    }
    std::string error;
    // The reason for a failed write stays in the local string; the caller learns only true or
    // false.
    return writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()), error);
}

// What an HMODULE points to. It is allocated in AfxLoadLibrary and deleted in AfxFreeLibrary, so
// each handle must be freed exactly once.
struct PictureLibrary {
    std::string folder;
    std::string name;
};

namespace {
int gLoadedLibraries = 0;
}

HMODULE AfxLoadLibrary(const std::string& libraryName)
{
    auto found = findOnSupportPath(libraryName);
    std::error_code ec;
    // The name must lead to a folder; a plain file of that name counts as not found.
    if (!found || !fs::is_directory(*found, ec)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    ++gLoadedLibraries;
    // Loading the same name twice gives two separate handles, each counted and each to be freed.
    return new PictureLibrary{*found, libraryName};
}
HMODULE LoadLibraryW(const std::string& libraryName) { return AfxLoadLibrary(libraryName); }

BOOL AfxFreeLibrary(HMODULE library)
{
    if (!library) return FALSE;
    --gLoadedLibraries;
    delete library;
    return TRUE;
}
BOOL FreeLibrary(HMODULE library) { return AfxFreeLibrary(library); }

int loadedPictureLibraryCount() { return gLoadedLibraries; }

HBITMAP LoadBitmapW(HMODULE library, const std::string& resourceName)
{
    if (!library || resourceName.empty()) return nullptr;
    // A resource name is a name, never a path out of the library's folder.
    if (resourceName.find_first_of("/\\") != std::string::npos || resourceName == "." || resourceName == "..")
        return nullptr;
    // A .bmp is preferred, but one that cannot be decoded does not end the search: the .png is
    // tried next.
    for (const char* ext : {".bmp", ".png"}) {
        if (auto f = findInFolderNoCase(library->folder, resourceName + ext)) {
            if (HBITMAP b = loadPictureFile(*f)) {
                auto named = std::make_shared<Bitmap>(*b);
                // Replaces the file name set by loadPictureFile, so the bitmap carries the name it
                // was asked for, without extension.
                named->name = resourceName;
                return named;
            }
        }
    }
    return nullptr;
}

// The two unnamed sizes are ignored and the picture keeps its own. With LR_LOADFROMFILE the name
// is a path and `library` is not used, so it may be null.
HBITMAP LoadImageW(HMODULE library, const std::string& name, UINT type, int, int, UINT flags)
{
    if (type != IMAGE_BITMAP) return nullptr;
    if (flags & LR_LOADFROMFILE) {
        std::string p = name;
        // Backslashes become slashes, so paths written the Windows way also open where only the
        // slash separates folders.
        for (char& c : p)
            if (c == '\\') c = '/';
        return loadPictureFile(p);
    }
    return LoadBitmapW(library, name);
}

// A fixed palette, independent of the desktop's settings; an index not listed gives black.
COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    default:
        return RGB(0, 0, 0);
    }
}

// Counts characters, not bytes, and gives each the same width. A tab adds 4 wherever it stands,
// with no tab stops: a two-byte letter, a tab and an 'a' make 1 + 4 + 1 = 6 widths.
int textWidth(const std::string& s)
{
    int n = 0;
    for (unsigned char c : s) {
        // UTF-8 continuation bytes belong to a character already counted.
        if ((c & 0xC0) == 0x80) continue;
        n += c == '\t' ? 4 : 1;
    }
    return n * kCharWidth;
}
