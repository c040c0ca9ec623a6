// 3DSOLID, REGION, BODY and SURFACE: the modeler's data kept as it came.
#include <cmath>

#include "db/OdDbModeler.h"
#include "db/OdDbAcis.h"
#include "db/OdDbLines.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

// Modeler bodies.
ODRX_DEFINE_MEMBERS_ABSTRACT(OdDbModelerEntity, OdDbEntity, "")
ODRX_DEFINE_MEMBERS(OdDb3dSolid, OdDbModelerEntity, "3DSOLID", "AcDb3dSolid")
ODRX_DEFINE_MEMBERS(OdDbRegion, OdDbModelerEntity, "REGION", "")
ODRX_DEFINE_MEMBERS(OdDbBody, OdDbModelerEntity, "BODY", "")
ODRX_DEFINE_MEMBERS(OdDbSurface, OdDbModelerEntity, "SURFACE", "AcDbSurface")

OdResult OdDbModelerEntity::transformBy(const OdGeMatrix3d&) { return eNoModeler; }

namespace {

// Builds a new curve entity from an edge given in world coordinates. A kind outside the four cases
// gives a null pointer.
OdDbEntityPtr curveOf(const odacis::BoundaryEdge& e)
{
    switch (e.kind) {
    case odacis::EdgeKind::Line: {
        auto l = OdDbLine::createObject();
        l->setStartPoint(e.start);
        l->setEndPoint(e.end);
        return l;
    }
    case odacis::EdgeKind::Point: {
        auto p = OdDbPoint::createObject();
        p->setPosition(e.start);
        return p;
    }
    case odacis::EdgeKind::Circle: {
        auto c = OdDbCircle::createObject();
        c->set(e.centre, e.normal, e.radius);
        return c;
    }
    case odacis::EdgeKind::Arc: {
        auto a = OdDbArc::createObject();
        // The edge has end points where an ARC has angles, so ocsAngle converts them. About +Z and
        // the origin, a start of (1, 0, 0) and an end of (0, 1, 0) give 0 and pi / 2.
        a->set(e.centre, e.normal, e.radius, ocsAngle(e.normal, e.centre, e.start), ocsAngle(e.normal, e.centre, e.end));
        return a;
    }
    }
    return OdDbEntityPtr();
}

// T picks the entity class for the face. An unreadable face gets an empty boundary, yet
// setBoundaryCurves still marks the result as a piece, so its own explode answers eNotApplicable
// and does not look for modeler data.
template <class T>
OdDbEntityPtr pieceOf(const odacis::Face& f)
{
    auto p = T::createObject();
    std::vector<OdDbEntityPtr> curves;
    if (f.readable)
        for (const odacis::BoundaryEdge& e : f.edges) curves.push_back(curveOf(e));
    p->setBoundaryCurves(curves);
    return p;
}

} // namespace

OdResult OdDbModelerEntity::setBoundaryCurves(const std::vector<OdDbEntityPtr>& curves)
{
    // The whole list is checked before anything is stored, so a refusal leaves the old boundary in
    // place. The pointers are shared with the caller, not copied.
    for (const OdDbEntityPtr& c : curves)
        if (!c.get() || !(odrxCastPtr<OdDbLine>(c.get()) || odrxCastPtr<OdDbArc>(c.get()) ||
                          odrxCastPtr<OdDbCircle>(c.get()) || odrxCastPtr<OdDbPoint>(c.get())))
            return eInvalidInput;
    m_boundary = curves;
    m_piece = true;
    return eOk;
}

OdResult OdDbModelerEntity::explode(std::vector<OdDbEntityPtr>& pieces) const
{
    assertReadEnabled();
    if (m_piece) {
        if (m_boundary.empty()) return eNotApplicable;
        for (const OdDbEntityPtr& c : m_boundary) {
            OdDbEntityPtr copy;
            // An identity transform serves as the copy, so a caller may change what it gets
            // without altering the piece. pieces is appended to, and after an error it can hold
            // the copies made so far.
            if (c->getTransformedCopy(OdGeMatrix3d(), copy) != eOk || !copy.get()) return eInvalidInput;
            pieces.push_back(copy);
        }
        return eOk;
    }
    odacis::Body body;
    std::string why;
    // The SAT lines win when there are some; the SAB bytes are read only without them.
    const odacis::ReadStatus st =
        !m_data.empty() ? odacis::readSat(m_data, body, why) : odacis::readSab(m_sab, body, why);
    if (st == odacis::ReadStatus::NoData) return eNoModeler;
    if (st != odacis::ReadStatus::Ok) return eInvalidInput;
    const bool wholeBody = odrxCastPtr<OdDb3dSolid>(this) || odrxCastPtr<OdDbBody>(this);
    for (const odacis::Face& f : body.faces) {
        if (!wholeBody) {
            // A REGION or SURFACE is its edges, so one unreadable face fails the call. A solid or
            // body goes on instead and puts an empty BODY in that place, which keeps one piece per
            // face.
            if (!f.readable) return eInvalidInput;
            for (const odacis::BoundaryEdge& e : f.edges) pieces.push_back(curveOf(e));
            continue;
        }
        if (!f.readable) {
            pieces.push_back(pieceOf<OdDbBody>(f));
        } else if (f.surface == odacis::SurfaceKind::Plane) {
            pieces.push_back(pieceOf<OdDbRegion>(f));
        } else {
            pieces.push_back(pieceOf<OdDbSurface>(f));
        }
    }
    return eOk;
}
void OdDbModelerEntity::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbEntity::dxfOutFields(f);
    f->wrSubclassMarker("AcDbModelerGeometry");
    f->wrInt16(70, m_version);
    for (size_t i = 0; i < m_data.size(); ++i) {
        // Lines longer than a group takes continue in group 3.
        const std::string& s = m_data[i];
        // A line of exactly 255 bytes still fits group 1. One of 600 becomes 255 bytes in group 1,
        // then 255 and 90 in two groups 3, which dxfInFields joins again.
        if (s.size() <= 255) {
            f->wrString(1, s);
            continue;
        }
        f->wrString(1, s.substr(0, 255));
        for (size_t p = 255; p < s.size(); p += 255) f->wrString(3, s.substr(p, 255));
    }
    if (odrxCastPtr<OdDb3dSolid>(this)) {
        f->wrSubclassMarker("AcDb3dSolid");
        f->wrObjectId(350, m_history);
    } else if (auto* s = odrxCastPtr<OdDbSurface>(this)) {
        f->wrSubclassMarker("AcDbSurface");
        f->wrInt16(71, s->m_uIsolines);
        f->wrInt16(72, s->m_vIsolines);
    }
}
OdResult OdDbModelerEntity::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbEntity::dxfInFields(f);
    if (r != eOk) return r;
    m_data.clear();
    auto* surf = odrxCastPtr<OdDbSurface>(this);
    for (;;) {
        int c = f->nextItem();
        if (c == OdDbDxfFiler::kEndOfFile) break;
        // 0 begins the next object, and -3 or 1001 begins the xdata. The code is put back, because
        // dxfIn passes the filer on to dxfInXData and then looks for the 0 itself.
        if (c == 0 || c == -3 || c == 1001) {
            f->pushBackItem();
            break;
        }
        switch (c) {
        case 100:
            // Markers are read and dropped: the groups below are told apart by code alone,
            // whichever part they stand in.
            f->rdString();
            break;
        case 70:
            m_version = f->rdInt16();
            break;
        case 1:
            m_data.push_back(f->rdString());
            break;
        case 3:
            // A continuation without a group 1 before it starts a line of its own, since back()
            // needs an element.
            if (m_data.empty()) m_data.emplace_back();
            m_data.back() += f->rdString();
            break;
        case 350:
            m_history = f->rdObjectId();
            break;
        case 71:
            if (surf) surf->m_uIsolines = f->rdInt16();
            break;
        case 72:
            if (surf) surf->m_vIsolines = f->rdInt16();
            break;
        default:
            break;
        }
    }
    return f->filerStatus();
}
void OdDbModelerEntity::dwgOutFields(OdDbDwgFiler* f) const
{
    OdDbEntity::dwgOutFields(f);
    // dwgInFields reads the same sequence: version, line count, lines, history id, SAB length, SAB
    // bytes. A length of 0 is followed by no bytes.
    f->wrInt16(m_version);
    f->wrInt32(static_cast<int32_t>(m_data.size()));
    for (auto& s : m_data) f->wrString(s);
    f->wrSoftPointerId(m_history);
    f->wrInt32(static_cast<int32_t>(m_sab.size()));
    if (!m_sab.empty()) f->wrBytes(m_sab.data(), static_cast<uint32_t>(m_sab.size()));
}
OdResult OdDbModelerEntity::dwgInFields(OdDbDwgFiler* f)
{
    OdResult r = OdDbEntity::dwgInFields(f);
    if (r != eOk) return r;
    m_version = f->rdInt16();
    int32_t n = f->rdInt32();
    // The count is bounded before the loop, so a damaged one cannot ask for two billion lines; 1
    // << 26 is 67,108,864. The SAB length is tested likewise before the buffer is sized.
    if (n < 0 || n > (1 << 26)) return eFilerError;
    m_data.clear();
    for (int32_t i = 0; i < n && f->filerStatus() == eOk; ++i) m_data.push_back(f->rdString());
    m_history = f->rdSoftPointerId();
    const int32_t sab = f->rdInt32();
    if (sab < 0 || sab > (1 << 28)) return eFilerError;
    m_sab.assign(static_cast<size_t>(sab), '\0');
    if (sab > 0) f->rdBytes(m_sab.data(), static_cast<uint32_t>(sab));
    return f->filerStatus();
}
