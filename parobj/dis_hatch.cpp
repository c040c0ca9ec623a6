#include "parobj/dis_hatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/geom.h"
#include "common/matrix4x4.h"
#include "common/pattern_file.h"
#include "common/polygon.h"
#include "db/OdDb.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbHatch.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"

namespace {

// The line families of a pattern file's pattern at a scale and angle, as the hatch keeps them.
bool customPatternLines(const std::string& path, const std::string& name, double scale, double angle,
                        std::vector<OdDbHatch::PatternLine>& out)
{
    PatternFile file;
    if (!file.read(path)) return false;
    const HatchPattern* p = file.find(name);
    if (!p || p->lines.empty()) return false;
    const double c = std::cos(angle), s = std::sin(angle);
    for (const HatchPatternLine& d : p->lines) {
        OdDbHatch::PatternLine l;
        const double a = d.angle * gPi / 180.0 + angle;
        l.angle = std::fmod(std::fmod(a, 2 * gPi) + 2 * gPi, 2 * gPi);
        l.base = {(d.baseX * c - d.baseY * s) * scale, (d.baseX * s + d.baseY * c) * scale};
        const double ca = std::cos(a), sa = std::sin(a);
        l.offset = {(d.offsetX * ca - d.offsetY * sa) * scale, (d.offsetX * sa + d.offsetY * ca) * scale};
        for (double x : d.dashes) l.dashes.push_back(x * scale);
        out.push_back(std::move(l));
    }
    return true;
}

constexpr double kMaxHatchLines = 100000.0;
constexpr const char* kTooDense = "\nTratteggio troppo denso, usare un fattore di scala maggiore";

// More families of lines across the boundary than a drawing can hold.
bool tooDense(const std::vector<OdDbHatch::PatternLine>& lines, const std::vector<OdGePoint2d>& boundary)
{
    double minX = boundary[0].x, maxX = minX, minY = boundary[0].y, maxY = minY;
    for (const OdGePoint2d& p : boundary) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double span = std::hypot(maxX - minX, maxY - minY);
    for (const OdDbHatch::PatternLine& l : lines) {
        const double spacing = std::fabs(-std::sin(l.angle) * l.offset.x + std::cos(l.angle) * l.offset.y);
        if (!(spacing > 0.0) || span / spacing > kMaxHatchLines) return true;
    }
    return false;
}

} // namespace

int buildDisHatch(const DisDeferredHatch& hatch, const std::string& blockName)
{
    if (hatch.boundary.size() < 3) return 0;
    VertexNode* ring = nullptr;
    for (const auto& p : hatch.boundary) appendVertex(&ring, p.data(), 0, nullptr, 0);
    double a = 0, b = 0, c = 0, d = 0;
    const bool plane = computePolygonPlane(ring, &a, &b, &c, &d) != 0;
    const bool shortEdge = getDistance3d(hatch.boundary[0].data(), hatch.boundary[1].data()) < kGeomEpsilon;
    if (!plane || shortEdge) {
        freeVertexList(ring);
        return 0;
    }
    Matrix4x4 toWorld, toPlane;
    setPolygonCoordSystem(ring, &toWorld, a, b, c);
    freeVertexList(ring);
    if (!invertMatrix4(&toWorld, &toPlane)) return 0;

    OdSmartPtr<OdDbHatch> h = OdDbHatch::createObject();
    std::string found;
    const bool custom = gcedFindFile((hatch.pattern + ".pat").c_str(), found) == RTNORM;
    if (h->setPattern(custom ? OdDbHatch::kCustomDefined : OdDbHatch::kPreDefined, hatch.pattern) != eOk) {
        gcutPrintf("\nModello di tratteggio %s non trovato", hatch.pattern.c_str());
        return 0;
    }
    if (h->setPatternScale(hatch.scale) != eOk || !std::isfinite(hatch.angle)) {
        gcutPrintf("%s", kTooDense);
        return 0;
    }
    h->setPatternAngle(hatch.angle);
    if (custom) {
        std::vector<OdDbHatch::PatternLine> lines;
        if (customPatternLines(found, hatch.pattern, hatch.scale, hatch.angle, lines)) h->setPatternLines(lines);
    }
    h->setHatchStyle(OdDbHatch::kNormal);
    h->setAssociative(false);
    OdDbDatabase* db = gcdbHostApplicationServices()->workingDatabase();
    if (!db || h->setLayer(hatch.layer, db) != eOk) return -1;
    std::vector<OdGePoint2d> pts;
    for (const auto& p : hatch.boundary) {
        double q[3];
        transformPoint(&toPlane, p.data(), q);
        pts.emplace_back(q[0], q[1]);
    }
    pts.push_back(pts.front());
    std::vector<double> bulges(pts.size(), 0.0);
    if (h->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, pts, bulges) != eOk) return 0;
    if (h->evaluateHatch() != eOk) {
        gcutPrintf("\nModello di tratteggio %s non trovato", hatch.pattern.c_str());
        return 0;
    }
    if (!h->isSolidFill() && tooDense(h->patternLines(), pts)) {
        gcutPrintf("%s", kTooDense);
        return 0;
    }
    OdGeMatrix3d m;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) m(r, k) = toWorld.m[r][k];
    h->transformBy(m);
    OdDbObjectPointer<OdDbBlockTableRecord> block(db->getBlockId(blockName), OdDb::kForWrite);
    if (!block.object()) return -1;
    OdDbObjectId id;
    if (block->appendOdDbEntity(id, h.get()) != eOk) return -1;
    h->close();
    return 1;
}
