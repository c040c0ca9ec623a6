// IMAGEDEF, its reactor, and IMAGE.
#include <cmath>
#include <fstream>

#include "db/OdDbImages.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

// IMAGEDEF
ODRX_DEFINE_MEMBERS(OdDbRasterImageDef, OdDbObject, "IMAGEDEF", "AcDbRasterImageDef")
template <>
struct OdDbFiling<OdDbRasterImageDef> {
    // The defaults repeat the member initialisers of the class, so change both together. Code 10
    // is the picture size in pixels, code 11 the drawing units of one pixel.
    static inline const OdDbFieldTable kImageDef{
        "AcDbRasterImageDef",
        {ODFLD(90, Int32, &OdDbRasterImageDef::m_classVersion, 0), ODFLD(1, String, &OdDbRasterImageDef::m_file, 0),
         ODFLD(10, Point2d, &OdDbRasterImageDef::m_size, 1, 1),
         ODFLD(11, Point2d, &OdDbRasterImageDef::m_pixelSize, 1, 1), ODFLD(280, Bool, &OdDbRasterImageDef::m_loaded, 0),
         ODFLD(281, Int16, &OdDbRasterImageDef::m_resUnits, 0)}};
};
// Objects have no entity level.
#define ODDB_DEFINE_OBJECT_TABLE_MEMBERS(Class, ...) ODDB_DEFINE_TABLE_MEMBERS(Class, __VA_ARGS__)
ODDB_DEFINE_OBJECT_TABLE_MEMBERS(OdDbRasterImageDef, &OdDbFiling<OdDbRasterImageDef>::kImageDef)

OdResult OdDbRasterImageDef::setSourceFileName(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Opening the file is the existence test. It comes before any change, so a bad path leaves the
    // old name, size and loaded state alone.
    if (path.empty() || !in) return eInvalidInput;
    assertWriteEnabled();
    m_file = path;
    // load reads from m_file, so the new name has to be stored before this call.
    load(); // the picture's size when its format is one the platform reads
    return eOk;
}
OdResult OdDbRasterImageDef::load()
{
    std::ifstream in(m_file, std::ios::binary);
    if (!in) return eInvalidInput;
    assertWriteEnabled();
    // Picture sizes of PNG and BMP headers; other formats keep the size they have.
    unsigned char h[26] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // PNG keeps width and height big-endian in bytes 16 to 23, so 24 bytes must have arrived; 00
    // 00 02 80 gives 640.
    if (in.gcount() >= 24 && h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G') {
        double w = (h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19];
        double ht = (h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23];
        m_size = {w, ht};
    } else if (in.gcount() >= 26 && h[0] == 'B' && h[1] == 'M') {
        // BMP is little-endian, with the width at byte 18 and the height at byte 22.
        double w = h[18] | (h[19] << 8) | (h[20] << 16) | (h[21] << 24);
        int32_t ht = h[22] | (h[23] << 8) | (h[24] << 16) | (h[25] << 24);
        // A negative height marks a BMP stored top row first; only its magnitude is the size, so
        // -200 becomes 200.
        m_size = {w, static_cast<double>(ht < 0 ? -ht : ht)};
    } else if (in.gcount() >= 4 && h[0] == 0xFF && h[1] == 0xD8) {
        // JPEG: the first start-of-frame segment holds height and width.
        in.clear();
        // Continues behind the two-byte start marker. The clear before it matters because a file
        // shorter than 26 bytes has set the end and fail bits, which would block further reads.
        in.seekg(2);
        unsigned char m[9];
        while (in.read(reinterpret_cast<char*>(m), 4)) {
            if (m[0] != 0xFF) break;
            int len = (m[2] << 8) | m[3];
            // C0 to CF are frame headers except C4, C8 and CC, which have other uses and are
            // skipped like any other segment.
            if (m[1] >= 0xC0 && m[1] <= 0xCF && m[1] != 0xC4 && m[1] != 0xC8 && m[1] != 0xCC) {
                if (!in.read(reinterpret_cast<char*>(m), 5)) break;
                // These five bytes are precision, height and width, so 01 E0 02 80 in m[1] to m[4]
                // gives 640 by 480.
                m_size = {static_cast<double>((m[3] << 8) | m[4]), static_cast<double>((m[1] << 8) | m[2])};
                break;
            }
            if (len < 2) break;
            // The segment length counts its own two bytes, which are already read, so a length of
            // 16 leaves 14 to skip.
            in.seekg(len - 2, std::ios::cur);
        }
    }
    // Reached for each file that opens, even when no header matched; m_size then keeps its former
    // value.
    m_loaded = true;
    return eOk;
}

ODRX_DEFINE_MEMBERS(OdDbRasterImageDefReactor, OdDbObject, "IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor")
template <>
struct OdDbFiling<OdDbRasterImageDefReactor> {
    static inline const OdDbFieldTable kImageDefReactor{
        "AcDbRasterImageDefReactor", {ODFLD(90, Int32, &OdDbRasterImageDefReactor::m_classVersion, 2)}};
};
ODDB_DEFINE_OBJECT_TABLE_MEMBERS(OdDbRasterImageDefReactor, &OdDbFiling<OdDbRasterImageDefReactor>::kImageDefReactor)
namespace {
// One switch for the whole process, not one per database or reactor.
bool g_imageReactorsEnabled = true;
} // namespace
void OdDbRasterImageDefReactor::setEnable(bool e) { g_imageReactorsEnabled = e; }
bool OdDbRasterImageDefReactor::isEnabled() { return g_imageReactorsEnabled; }

// IMAGE
ODRX_DEFINE_MEMBERS(OdDbRasterImage, OdDbEntity, "IMAGE", "AcDbRasterImage")
template <>
struct OdDbFiling<OdDbRasterImage> {
    static void clipOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* im = static_cast<const OdDbRasterImage*>(o);
        f->wrInt16(71, im->m_clipType);
        std::vector<OdGePoint2d> pts = im->m_clip;
        // An unclipped image is written as its full rectangle, half a pixel beyond the outer pixel
        // centres: 640 by 480 gives (-0.5, -0.5) and (639.5, 479.5). pts is a copy, so the object
        // itself stays unclipped.
        if (pts.empty()) pts = {{-0.5, -0.5}, {im->m_size.x - 0.5, im->m_size.y - 0.5}};
        f->wrInt32(91, static_cast<int32_t>(pts.size()));
        for (auto& p : pts) f->wrPoint2d(14, p);
    }
    static bool clipIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        auto* im = static_cast<OdDbRasterImage*>(o);
        if (code == 71) {
            im->m_clipType = f->rdInt16();
            return true;
        }
        if (code == 91) {
            // The count is read only to move past it. The list grows with each code 14, so 91 has
            // to come before the points or the clear would drop them.
            f->rdInt32();
            im->m_clip.clear();
            return true;
        }
        if (code == 14) {
            im->m_clip.push_back(f->rdPoint2d());
            return true;
        }
        return false;
    }
    // There are no group codes here, so clipDwgIn must read type, count and points in just this
    // order. An empty boundary goes out as count 0, not as the rectangle of the DXF form.
    static void clipDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* im = static_cast<const OdDbRasterImage*>(o);
        f->wrInt16(im->m_clipType);
        f->wrInt32(static_cast<int32_t>(im->m_clip.size()));
        for (auto& p : im->m_clip) f->wrPoint2d(p);
    }
    static void clipDwgIn(OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* im = static_cast<OdDbRasterImage*>(o);
        im->m_clipType = f->rdInt16();
        int32_t n = f->rdInt32();
        // Stops on a negative count or one above 1048576 before the loop runs. The old boundary is
        // kept, but m_clipType has already been replaced.
        if (n < 0 || n > (1 << 20)) {
            f->setFilerStatus(eFilerError);
            return;
        }
        im->m_clip.clear();
        for (int32_t i = 0; i < n; ++i) im->m_clip.push_back(f->rdPoint2d());
    }
    static inline const OdDbFieldTable kImage{
        "AcDbRasterImage",
        {ODFLD(90, Int32, &OdDbRasterImage::m_classVersion, 0), ODFLD(10, Point3d, &OdDbRasterImage::m_origin, 0),
         ODFLD(11, Vector3d, &OdDbRasterImage::m_u, 1, 0, 0), ODFLD(12, Vector3d, &OdDbRasterImage::m_v, 0, 1, 0),
         ODFLD(13, Point2d, &OdDbRasterImage::m_size, 1, 1), ODFLD(340, Id, &OdDbRasterImage::m_def, 0),
         ODFLD(70, Int16, &OdDbRasterImage::m_display, 7), ODFLD(280, Int16, &OdDbRasterImage::m_clipping, 0),
         ODFLD(281, Int16, &OdDbRasterImage::m_brightness, 50), ODFLD(282, Int16, &OdDbRasterImage::m_contrast, 50),
         ODFLD(283, Int16, &OdDbRasterImage::m_fade, 0), ODFLDF(360, Id, &OdDbRasterImage::m_reactor, kFfOptional, 0),
         ODHOOK(clipOut, clipIn, clipDwgOut, clipDwgIn)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbRasterImage, &OdDbEntity::entityTable(), &OdDbFiling<OdDbRasterImage>::kImage)

OdResult OdDbRasterImage::setImageDefId(const OdDbObjectId& id)
{
    OdDbObject* o = id.rawObject();
    auto* def = o ? odrxCastPtr<OdDbRasterImageDef>(o) : nullptr;
    if (!def) return eInvalidInput;
    assertWriteEnabled();
    m_def = id;
    // The size is copied, so a later load of the definition does not reach this image until the id
    // is set again. m_u and m_v stay per pixel, so the drawn edges change with the new size.
    m_size = def->m_size;
    return eOk;
}
void OdDbRasterImage::getOrientation(OdGePoint3d& o, OdGeVector3d& u, OdGeVector3d& v) const
{
    assertReadEnabled();
    o = m_origin;
    // Returns whole edges: a stored u of (0.5, 0, 0) and 200 pixels give (100, 0, 0), the form
    // setOrientation takes.
    u = m_u * m_size.x;
    v = m_v * m_size.y;
}
OdResult OdDbRasterImage::setOrientation(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v)
{
    // Zero or parallel edges span no plane, so they are refused before anything changes.
    if (u.isZeroLength() || v.isZeroLength() || u.isParallelTo(v)) return eInvalidInput;
    assertWriteEnabled();
    m_origin = o;
    // Stores the edge per pixel, so the definition must be set first; 100 units over 200 pixels
    // store 0.5. A size of zero or less counts as 1 to avoid dividing by it.
    m_u = u / (m_size.x > 0 ? m_size.x : 1);
    m_v = v / (m_size.y > 0 ? m_size.y : 1);
    return eOk;
}
OdResult OdDbRasterImage::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    m_origin = m * m_origin;
    // Scale, rotation and shear all go into the per-pixel vectors while m_size stays in pixels, so
    // non-uniform scaling needs no special case.
    m_u = m * m_u;
    m_v = m * m_v;
    return eOk;
}
OdResult OdDbRasterImage::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    OdGeVector3d u = m_u * m_size.x, v = m_v * m_size.y;
    e = OdGeExtents3d();
    // A rotated or skewed image can have its extremes at any corner, so all four are added.
    e.addPoint(m_origin).addPoint(m_origin + u).addPoint(m_origin + v).addPoint(m_origin + u + v);
    return eOk;
}
bool OdDbRasterImage::subWorldDraw(OdGiWorldDraw* wd) const
{
    OdGeVector3d u = m_u * m_size.x, v = m_v * m_size.y;
    // The fifth point repeats the first to close the frame. The clip boundary plays no part in it.
    OdGePoint3d p[5] = {m_origin, m_origin + u, m_origin + u + v, m_origin + v, m_origin};
    wd->geometry().polyline(5, p);
    return true;
}
