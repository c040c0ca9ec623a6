// IMPORTAIFC into the drawing: blocks of 3DFACEs from the objects' Brep and surface-model bodies,
// their property sets matched with the drawing's templates, one INSERT per object placed by the user.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/polygon.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/resbuf.h"
#include "host/gced.h"
#include "interchange/ifc/ifc_import.h"
#include "interchange/ifc/ifc_model.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "views3d/walls3d/face_store.h"
#include "views3d/walls3d/wall_triangulation.h"

namespace {

using Kind = IfcAttribute::Kind;

// The reader's return values decide when these messages appear. kMsgReadError and kMsgUnitError
// end the command, while kMsgNoOuterBound is a notice and the face is still tried.
inline constexpr const char* kMsgReadError = "\nErrore di lettura del file.";
inline constexpr const char* kMsgUnitError = "\nErrore. Impossibile leggere l'unità di misura usato nel file";
inline constexpr const char* kMsgNoOuterBound = "\nHAI UNA PFACE SENZA OUTERBOUNDS";
inline constexpr const char* kMsgDictionary = "\nErrore nell'apertura del Dictonary";
inline constexpr const char* kMsgInsertPoint = "\nIndicare il punto di inserimento dell'oggetto:";
// Layer of the INSERT itself. The faces inside the block lie on the layer built by
// setObjectLayerName, so the two can be switched independently.
inline constexpr const char* kObjectsLayer = "IFC_OGGETTI";

// Owns the vertex lists of one face and frees them on every exit path. Pass it by reference: a
// copy would free the same nodes twice.
struct RingList {
    std::vector<VertexNode*> rings; // outline first
    ~RingList()
    {
        for (VertexNode* r : rings) freeVertexList(r);
    }
};

// Newell's normal of a ring; zero for a degenerate one.
void ringNormal(const VertexNode* head, double n[3])
{
    n[0] = n[1] = n[2] = 0.0;
    for (const VertexNode* a = head; a; a = a->next) {
        // The last vertex pairs with the head, so the ring closes without a repeated first point.
        const VertexNode* b = a->next ? a->next : head;
        // The result is not unit length: it measures twice the enclosed area. The square (0,0)
        // (1,0) (1,1) (0,1) in plan gives (0, 0, 2), all from its third edge. Callers divide by
        // the length themselves.
        n[0] += (a->y - b->y) * (a->z + b->z);
        n[1] += (a->z - b->z) * (a->x + b->x);
        n[2] += (a->x - b->x) * (a->y + b->y);
    }
}

// Needs exactly four nodes and a normal of non-zero length, since it indexes v[3] and divides by
// len; writeFace checks both before calling.
bool convexPlanarQuad(const VertexNode* head, const double n[3])
{
    const VertexNode* v[4];
    int k = 0;
    for (const VertexNode* a = head; a && k < 4; a = a->next) v[k++] = a;
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 4; ++i) {
        // The turn is taken at b, between the edges a-b and b-c. For (0,0) (4,0) (1,1) (0,4) the
        // turn at (1,1) gives -3*3 - 1*(-1) = -8 against an upward normal, so the dart is refused
        // and goes to triangulation. A straight corner gives 0 and is refused too.
        const VertexNode *a = v[i], *b = v[(i + 1) % 4], *c = v[(i + 2) % 4];
        const double u[3] = {b->x - a->x, b->y - a->y, b->z - a->z}, w[3] = {c->x - b->x, c->y - b->y, c->z - b->z};
        const double cr[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        // Every turn to the same side as the face's normal, and the fourth corner in the plane.
        if ((cr[0] * n[0] + cr[1] * n[1] + cr[2] * n[2]) / len <= 0.0) return false;
    }
    const double d = ((v[3]->x - v[0]->x) * n[0] + (v[3]->y - v[0]->y) * n[1] + (v[3]->z - v[0]->z) * n[2]) / len;
    return std::fabs(d) <= gTolerance;
}

// One face: a 3DFACE for a convex flat outline of three or four corners, else triangles cut in the
// face's own plane, whatever its slope.
bool writeFace(walls3d::FaceStore& faces, RingList& face, const std::string& layer)
{
    // Returns true only if something was written. Corners arrive in world coordinates, already
    // transformed by importShellFaces, and the rings stay owned by the caller.
    if (face.rings.empty()) return false;
    double n[3];
    ringNormal(face.rings[0], n);
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Rejects an outline with practically no area before its normal is used as a divisor. The
    // squared tolerance matches len, which is an area and not a distance.
    if (len <= gTolerance * gTolerance) return false;
    const int count = countListNodes(face.rings[0]);
    if (face.rings.size() == 1 && (count == 3 || (count == 4 && convexPlanarQuad(face.rings[0], n)))) {
        double corner[4][3];
        int k = 0;
        for (const VertexNode* v = face.rings[0]; v && k < 4; v = v->next, ++k) copyPoint(corner[k], v->pt);
        // A 3DFACE has four corners, so a triangle repeats its third one as the fourth.
        if (k == 3) std::copy(corner[2], corner[2] + 3, corner[3]);
        return faces.write(layer, corner, 0);
    }
    // The face's frame: origin its first corner, z its normal, x towards the first corner away.
    const VertexNode* o = face.rings[0];
    double z[3] = {n[0] / len, n[1] / len, n[2] / len}, x[3] = {0, 0, 0};
    for (const VertexNode* v = o->next; v; v = v->next) {
        double d[3] = {v->x - o->x, v->y - o->y, v->z - o->z};
        const double dz = d[0] * z[0] + d[1] * z[1] + d[2] * z[2];
        // Removes the part of d along the normal, so x lies in the face's plane even when the
        // corner is slightly off it.
        for (int k = 0; k < 3; ++k) d[k] -= dz * z[k];
        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A corner that falls on the origin once projected gives no direction, so the search goes
        // on to the next. If none qualifies, x stays zero and the face is refused below.
        if (l > gTolerance) {
            for (int k = 0; k < 3; ++k) x[k] = d[k] / l;
            break;
        }
    }
    if (x[0] == 0 && x[1] == 0 && x[2] == 0) return false;
    // y is z cross x, which makes the frame right-handed and unit length because z and x are
    // already perpendicular units.
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    // toFace takes the corners into the flat frame for cutting, and its inverse is handed to the
    // triangulation so the triangles return to world position.
    Matrix4x4 toFace, toWorld;
    if (!setAxesMatrix(o->pt.data(), x, y, &toFace) || !invertMatrix4(&toFace, &toWorld)) return false;
    PolygonNode* rings = nullptr;
    PolygonNode** tail = &rings;
    // The outline gets mark 0 and the rings after it 1, 2 and so on. A dropped hole still uses up
    // its number, so marks tell rings apart but need not be consecutive.
    int mark = 0;
    for (VertexNode* ring : face.rings) {
        VertexNode* local = nullptr;
        for (const VertexNode* v = ring; v; v = v->next) {
            double p[3];
            transformPoint(&toFace, v->pt.data(), p);
            appendVertex(&local, p[0], p[1], p[2], 1, nullptr, mark); // off-plane corners kept where they are
        }
        local = forcePolygonWinding(1, local, nullptr);
        ++mark;
        if (countListNodes(local) < 3) {
            freeVertexList(local);
            // After the increment, mark 1 means the outline itself was too short, and nothing can
            // be cut without it. No polygon node has been linked yet, so there is no list to free.
            // A short hole is merely left out.
            if (mark == 1) return false;
            continue;
        }
        *tail = newPolygonNode(local);
        // Appending at the tail keeps the outline as the first node, the order that the face's
        // rings came in.
        tail = &(*tail)->next;
    }
    PolygonNode* working = walls3d::bridgeHolesIntoOutline(rings);
    const int written = working ? walls3d::triangulatePolygonToFaces(faces, layer, rings, working, toWorld) : 0;
    freePolygonList(rings);
    return written > 0;
}

// Opens an anonymous block definition based at the origin. Entities made from here until
// closeBlock become part of it, so the two calls must stay paired with no exit between them.
void openBlock()
{
    const double origin[3] = {0, 0, 0};
    OdRbList block(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, static_cast<short>(65), 10, origin, RTNONE));
    gcdbEntMake(block.get());
}

// The host picks the real name of a "*U" block when it is closed, and gcedGetInput fetches that
// name straight after the ENDBLK. Returns an empty string on failure, which importObjects takes as
// nothing to insert.
std::string closeBlock()
{
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
    std::string name;
    if (gcdbEntMake(end.get()) != RTNORM || gcedGetInput(name) != RTNORM) return std::string();
    if (name.size() > 260) name.resize(260);
    return name;
}

// An attribute of another kind, such as an omitted one, counts as an empty text.
std::string textOf(const IfcAttribute& a) { return a.kind == Kind::Text ? a.text : std::string(); }

} // namespace

void CIfcLettura::advanceProgress()
{
    // The total amount of work is unknown, so the meter cycles. 100 calls only count, the next one
    // moves the bar a step, and after position 99 it starts again at 1.
    if (progressCount_ >= 100) {
        progressCount_ = 0;
        progressPosition_ = progressPosition_ + 1 >= 100 ? 1 : progressPosition_ + 1;
        gcedSetStatusBarProgressMeterPos(progressPosition_);
    } else {
        ++progressCount_;
    }
}

// Builds the layer for the faces from the object's name: "Wall A/1" becomes "IFCWallA_1". Spaces
// are dropped without being counted, and control characters or those not allowed in layer names
// turn into underscores.
void CIfcLettura::setObjectLayerName(std::string_view name)
{
    std::string out = "IFC";
    // Counts characters and not bytes, starting with the three of the prefix, so at most 17 come
    // from the name.
    int characters = 3;
    for (std::size_t i = 0; i < name.size() && characters < 20;) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // Length of the UTF-8 sequence from its lead byte, capped at what remains, so a character
        // is copied whole and a cut-off one cannot read past the end.
        const std::size_t n = std::min(name.size() - i, std::size_t{c >= 0xF0 ? 4u : c >= 0xE0 ? 3u : c >= 0xC0 ? 2u : 1u});
        if (c == ' ') {
            ++i;
            continue;
        }
        if (n == 1 && (c < 32 || std::strchr("<>/\\\":;?*'|,=`", static_cast<char>(c)))) out += '_';
        else out.append(name.substr(i, n));
        i += n;
        ++characters;
    }
    layerName_ = out;
}

// Writes the faces of one shell through faces_ on layerName_, so both must be set first:
// importObjects sets the store, and the layer comes from the object or, for an aggregate, from the
// whole.
bool CIfcLettura::importShellFaces(const IfcEntityRecord& shell, const Matrix4x4& M)
{
    bool any = false;
    const IfcAttribute faces = attribute(shell, 0);
    for (auto f = faces.references.rbegin(); f != faces.references.rend(); ++f) {
        const IfcEntityRecord* face = find(*f);
        if (!face || face->kind != kIfcFace) continue;
        advanceProgress();
        RingList rings;
        bool outerFirst = false;
        const IfcAttribute bounds = attribute(*face, 0);
        for (auto b = bounds.references.rbegin(); b != bounds.references.rend(); ++b) {
            const IfcEntityRecord* bound = find(*b);
            if (!bound || (bound->kind != kIfcFaceOuterBound && bound->kind != kIfcFaceBound)) continue;
            const bool outer = bound->kind == kIfcFaceOuterBound;
            const IfcAttribute loopRef = attribute(*bound, 0);
            const IfcEntityRecord* loop = loopRef.kind == Kind::Reference ? find(loopRef.reference) : nullptr;
            if (!loop || loop->kind != kIfcPolyLoop) continue;
            VertexNode* ring = nullptr;
            const IfcAttribute points = attribute(*loop, 0);
            for (auto p = points.references.rbegin(); p != points.references.rend(); ++p) {
                double v[3], w[3];
                // A point that cannot be resolved is skipped, and the ring closes over the gap if
                // enough corners remain.
                if (!point(*p, v)) continue;
                transformPoint(&M, v, w);
                appendVertex(&ring, w[0], w[1], w[2], 1, nullptr, outer ? 0 : -1);
            }
            // Dropping corners on straight edges first lets more faces pass as a single 3DFACE: a
            // square with one extra vertex halfway along a side goes from five corners to four.
            ring = removeVerticesOnSegments(ring);
            if (countListNodes(ring) < 3) {
                freeVertexList(ring);
                continue;
            }
            // writeFace takes the first ring as the outline, so the first outer bound met moves to
            // the front even if holes were read before it. A further outer bound is queued like a
            // hole.
            if (outer && !outerFirst) {
                rings.rings.insert(rings.rings.begin(), ring);
                outerFirst = true;
            } else {
                rings.rings.push_back(ring);
            }
        }
        if (rings.rings.empty()) continue;
        // Without a usable outer bound, the first ring that was kept serves as the outline.
        if (!outerFirst) gcutPrintf(kMsgNoOuterBound);
        if (faces_ && writeFace(*faces_, rings, layerName_)) {
            any = true;
            ++facesWritten_;
        }
    }
    return any;
}

// The body's attribute 0 refers to its shell. An open shell or a plain face set is accepted as
// well, since the faces are read the same way.
bool CIfcLettura::importFacetedBrep(const IfcEntityRecord& brep, const Matrix4x4& M)
{
    const IfcAttribute outer = attribute(brep, 0);
    const IfcEntityRecord* shell = outer.kind == Kind::Reference ? find(outer.reference) : nullptr;
    if (!shell || (shell->kind != kIfcClosedShell && shell->kind != kIfcOpenShell && shell->kind != kIfcConnectedFaceSet))
        return false;
    return importShellFaces(*shell, M);
}

bool CIfcLettura::importSurfaceModel(const IfcEntityRecord& model, const Matrix4x4& M)
{
    bool any = false;
    const IfcAttribute shells = attribute(model, 0);
    for (auto s = shells.references.rbegin(); s != shells.references.rend(); ++s) {
        const IfcEntityRecord* shell = find(*s);
        if (!shell) continue;
        // A shell of another kind ends the model but keeps the result so far, while a reference
        // that finds no record is just passed over.
        if (shell->kind != kIfcClosedShell && shell->kind != kIfcOpenShell && shell->kind != kIfcConnectedFaceSet)
            return any;
        // The call stands before the "|| any" so that it still runs once an earlier shell has
        // succeeded. The other accumulating lines in this reader use the same order.
        any = importShellFaces(*shell, M) || any;
    }
    return any;
}

// Writes the bodies of one object into the block that is currently open and returns whether any
// face came out. The texts are filled even when the body is then refused. With consume set, the
// object is marked as used and the layer is left as the caller chose it.
bool CIfcLettura::importObjectGeometry(int number, const Matrix4x4& base, bool consume, ObjectTexts& texts)
{
    IfcEntityRecord* object = find(number);
    if (!object || !isImportableKind(object->kind) || object->consumed) return false;
    IfcAttribute a;
    std::size_t pos = 0;
    IfcAttribute values[7];
    for (IfcAttribute& v : values) {
        // Reads the first seven attributes in one run, each from where the previous one ended.
        // Name, description and object type are at 2 to 4, placement at 5 and shape at 6.
        pos = readAttribute(object->arguments, pos, a);
        v = a;
    }
    texts = {textOf(values[2]), textOf(values[3]), textOf(values[4])};
    // Marked before the geometry is looked at, so an aggregated object without a usable body is
    // not tried again in the object pass.
    if (consume) object->consumed = true;
    else setObjectLayerName(texts.name);
    if (values[5].kind != Kind::Reference || values[6].kind != Kind::Reference) return false;
    Matrix4x4 P, M;
    if (!placementMatrix(values[5].reference, P)) return false;
    multiplyMatrix4(&P, &base, &M);
    const IfcEntityRecord* shape = find(values[6].reference);
    if (!shape || shape->kind != kIfcProductDefinitionShape) return false;
    // The meter is started after the last early return, and no return lies between here and
    // gcedRestoreStatusBar. A new check that leaves the method belongs above this line.
    gcedSetStatusBarProgressMeter("Lettura file IFC", 0, 100);
    bool any = false;
    const IfcAttribute reps = attribute(*shape, 2);
    for (auto r = reps.references.rbegin(); r != reps.references.rend(); ++r) {
        const IfcEntityRecord* rep = find(*r);
        if (!rep || rep->kind != kIfcShapeRepresentation) continue;
        const IfcAttribute context = attribute(*rep, 0), type = attribute(*rep, 2);
        // Only explicit face bodies can be read here, so representations of other types, such as
        // swept solids, are passed over.
        if (type.kind != Kind::Text || (!equalsNoCase(type.text, "SurfaceModel") && !equalsNoCase(type.text, "Brep")))
            continue;
        const IfcEntityRecord* ctx = context.kind == Kind::Reference ? find(context.reference) : nullptr;
        if (!ctx) continue;
        // Keeps the three-dimensional body. A main context must be of type "Model" and a
        // subcontext must target MODEL_VIEW, which leaves out plan views of the same object.
        if (ctx->kind == kIfcGeometricRepresentationContext && textOf(attribute(*ctx, 1)) != "Model") continue;
        if (ctx->kind == kIfcGeometricRepresentationSubContext) {
            const IfcAttribute view = attribute(*ctx, 8);
            if (view.kind != Kind::Enumeration || view.text != "MODEL_VIEW") continue;
        }
        const IfcAttribute items = attribute(*rep, 3);
        for (auto i = items.references.rbegin(); i != items.references.rend(); ++i) {
            const IfcEntityRecord* item = find(*i);
            if (!item) continue;
            advanceProgress();
            if (item->kind == kIfcFacetedBrep) any = importFacetedBrep(*item, M) || any;
            else if (item->kind == kIfcFaceBasedSurfaceModel || item->kind == kIfcShellBasedSurfaceModel)
                any = importSurfaceModel(*item, M) || any;
        }
    }
    gcedRestoreStatusBar();
    return any;
}

// Makes the INSERT with the class code, texts and property values as extended data, then lets the
// user place it. Returns true only if it was placed; new templates join the drawing's list only in
// that case.
bool CIfcLettura::insertImportedObject(const std::string& blockName, int classCode, const ObjectTexts& texts,
                                       const std::vector<ImportedPropertySet>& sets)
{
    // Extended data needs a registered application name, so this comes before the entity is made.
    registerAppIfMissing(kAppIfcPropertySet);
    EDFX_IFCPROPERTYSET* templates = openIfcPropertySetObject();
    if (!templates) {
        gcutPrintf(kMsgDictionary);
        return false;
    }
    IfcPropertySetList& list = templates->setsForWrite();
    // Templates for sets the drawing does not know yet, held apart until the placement succeeds,
    // so a cancelled object leaves no templates behind.
    IfcPropertySetList added;
    OdRbList groups;
    // Sets and properties share one space of identifiers, so both are searched, in the drawing's
    // list and among those about to join it.
    auto idTaken = [&](std::string_view id) {
        for (const IfcPropertySetList* l : {&list, &added})
            for (const IfcPropertySetNode& s : *l) {
                if (equalsNoCase(s.globalId, id)) return true;
                for (const IfcPropertyNode& p : s.properties)
                    if (equalsNoCase(p.globalId, id)) return true;
            }
        return false;
    };
    auto valueItem = [](int type, int i, double r, const std::string& t) -> resbuf* {
        if (type == kIfcReal) return odutBuildList(1040, r, RTNONE);
        if (type == kIfcText) return odutBuildList(1000, t.c_str(), RTNONE);
        return odutBuildList(1070, static_cast<short>(i), RTNONE);
    };
    std::vector<OdRbList> built; // each set's group, put in front of those before it
    for (const ImportedPropertySet& in : sets) {
        // Points into list or added. It stays valid because added grows only in the branch where
        // nothing was found. Searching added too lets a second set of the same name reuse the
        // template made for the first.
        const IfcPropertySetNode* found = nullptr;
        for (const IfcPropertySetList* l : {&list, &added})
            for (const IfcPropertySetNode& s : *l)
                if (!found && equalsNoCase(s.name, in.name)) found = &s;
        // Each property identifier with its value item. The items belong to no list until the
        // group takes them below, so no exit may come in between.
        std::vector<std::pair<std::string, resbuf*>> pairs;
        std::string setId;
        if (found) {
            if (found->properties.empty()) continue;
            setId = found->globalId;
            for (const ImportedProperty& p : in.properties)
                for (const IfcPropertyNode& t : found->properties)
                    if (equalsNoCase(t.name, p.name)) {
                        // The value is stored under the template's identifier, and only if the
                        // types agree. The first template with that name decides, hence the break
                        // after it.
                        if (t.type == p.type) pairs.emplace_back(t.globalId, valueItem(p.type, p.intValue, p.realValue, p.textValue));
                        break;
                    }
        } else {
            IfcPropertySetNode set;
            // The file's identifier kept unless it is no GlobalId or one the drawing already uses.
            GUID g;
            setId = expandIfcGlobalId(in.globalId, g) && !idTaken(in.globalId) ? in.globalId : makeIfcGlobalId();
            initIfcPropertySetNode(set, setId, in.name, "");
            for (const ImportedProperty& p : in.properties) {
                IfcPropertyNode n;
                initIfcPropertyNode(n, makeIfcGlobalId(), p.name, p.description, p.intValue, p.realValue, p.textValue);
                n.type = p.type;
                pairs.emplace_back(n.globalId, valueItem(p.type, p.intValue, p.realValue, p.textValue));
                set.properties.push_back(std::move(n));
            }
            added.push_back(std::move(set));
        }
        // One group per set: an opening brace, the set's identifier, then pairs of property
        // identifier and value, and a closing brace. The pairs go in from last to first.
        OdRbList group(odutBuildList(1002, "{", 1000, setId.c_str(), RTNONE));
        for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
            group.append(odutBuildList(1000, it->first.c_str(), RTNONE));
            group.append(it->second);
        }
        group.append(odutBuildList(1002, "}", RTNONE));
        built.push_back(std::move(group));
    }
    // Insertion point and base point of the move are both the origin, and the faces keep their
    // placement inside the block. The picked point therefore says where the origin lands, and two
    // objects given the same point keep their relative position.
    const double origin[3] = {0, 0, 0};
    OdRbList insert(odutBuildList(RTDXF0, "INSERT", 2, blockName.c_str(), 8, kObjectsLayer, 10, origin, 50, 0.0, 41,
                                  1.0, 42, 1.0, 43, 1.0, RTNONE));
    insert.append(odutBuildList(-3, 1001, kAppIfcPropertySet, 1070, static_cast<short>(classCode), 1000,
                                texts.name.c_str(), 1000, texts.description.c_str(), 1000, texts.objectType.c_str(),
                                RTNONE));
    // Released from last to first, so the groups end up in the reverse order of the sets. Each
    // release hands the items over to the INSERT's list.
    for (auto it = built.rbegin(); it != built.rend(); ++it) insert.append(it->release());
    ads_name ent;
    bool placed = false;
    if (gcdbEntMake(insert.get()) == RTNORM && gcdbEntLast(ent) == RTNORM) {
        ads_name ss;
        gcedSSAdd(ent, nullptr, ss);
        gcedInitGet(1, nullptr);
        gcutPrintf(kMsgInsertPoint);
        int st;
        {
            SysVarScope echo("CMDECHO", 0);
            // The backslash pauses the command for the user's point. The echo is off only within
            // this scope.
            st = gcedCommand(RTSTR, "_MOVE", RTPICKS, ss, RTSTR, "", RT3DPOINT, origin, RTSTR, "\\", RTNONE);
        }
        gcedSSFree(ss);
        placed = st == RTNORM;
        if (placed) {
            for (IfcPropertySetNode& s : added) list.push_back(std::move(s));
        } else {
            // The INSERT exists before the user picks a point, so an interrupted move has to
            // remove it again.
            gcdbEntDel(ent);
        }
    }
    templates->close();
    return placed;
}

// Makes one block and one INSERT per aggregate or per single object, and returns how many were
// placed. The aggregate pass must come first, since it marks the parts and wholes that the object
// pass then skips.
int CIfcLettura::importObjects(bool aggregatePass)
{
    walls3d::FaceStore store;
    // The store lives on this method's stack, so the pointer is cleared before returning.
    faces_ = &store;
    int inserted = 0;
    Matrix4x4 identity;
    setIdentityMatrix(&identity);
    // Numbers first: the passes consume records, never add them.
    std::vector<int> numbers;
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (aggregatePass ? it->kind == kIfcRelAggregates : isImportableKind(it->kind)) numbers.push_back(it->number);
    for (int number : numbers) {
        const IfcEntityRecord* rec = find(number);
        if (!rec || rec->consumed) continue;
        // Checked between objects, before a block is opened, so a break never leaves a definition
        // half made.
        if (gcedUsrBrk()) break;
        ObjectTexts texts;
        int kind = rec->kind;
        std::vector<int> parts;
        int object = number;
        if (aggregatePass) {
            const IfcAttribute relating = attribute(*rec, 4), related = attribute(*rec, 5);
            const IfcEntityRecord* whole = relating.kind == Kind::Reference ? find(relating.reference) : nullptr;
            if (!whole || !isImportableKind(whole->kind) || whole->consumed || related.references.empty()) continue;
            const IfcAttribute placement = attribute(*whole, 5);
            Matrix4x4 P;
            // The whole's placement is only tested here. Without one the relation is skipped
            // before anything is marked, which leaves its parts to the object pass.
            if (placement.kind != Kind::Reference || !placementMatrix(placement.reference, P)) continue;
            texts = {textOf(attribute(*whole, 2)), textOf(attribute(*whole, 3)), textOf(attribute(*whole, 4))};
            kind = whole->kind;
            object = whole->number;
            parts.assign(related.references.rbegin(), related.references.rend());
            // Set once from the whole's name, so all the parts' faces share its layer.
            setObjectLayerName(texts.name);
        }
        openBlock();
        bool any = false;
        if (aggregatePass) {
            for (int part : parts) {
                ObjectTexts partTexts;
                any = importObjectGeometry(part, identity, true, partTexts) || any;
            }
            // The whole's own body, if it has one, and no second block for it in the object pass.
            ObjectTexts own;
            any = importObjectGeometry(object, identity, true, own) || any;
        } else {
            any = importObjectGeometry(number, identity, false, texts);
        }
        // Closed even when no face was written, as the definition opened above must not stay open
        // for the next object.
        const std::string block = closeBlock();
        if (!any || block.empty()) continue;
        // The property sets are those of the object itself or, in the aggregate pass, of the
        // whole. Sets attached to the parts are not read.
        if (insertImportedObject(block, kind - kIfcObjectKindBase, texts, readObjectPropertySets(object))) ++inserted;
    }
    faces_ = nullptr;
    return inserted;
}

void cmdIMPORTAIFC()
{
    resbuf* chosen = nullptr;
    const int r = gcedGetFileNavDialog("File oggetto IFC", "", "IFC", "File oggetto IFC", 0, &chosen);
    std::string path;
    // The path is copied out before the result list is released below.
    if (r == RTNORM && chosen && chosen->restype == RTSTR && chosen->resval.rstring) path = chosen->resval.rstring;
    if (chosen) odutRelRb(chosen);
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    double unitFactor = 1.0;
    // Written as a negated comparison so that a NaN also falls back to 1, along with zero and
    // negative factors.
    if (!getSetupReal(5, unitFactor) || !(unitFactor > 0.0)) unitFactor = 1.0;
    CIfcLettura reader(unitFactor);
    if (reader.readText(std::move(text).str()) != CIfcLettura::ReadResult::Ok) {
        gcutPrintf(kMsgReadError);
        return;
    }
    // The length unit is looked up in the records just read, so it follows readText, and it comes
    // before any geometry is built.
    if (!reader.readLengthUnit()) {
        gcutPrintf(kMsgUnitError);
        return;
    }
    reader.importObjects(true);
    reader.importObjects(false);
}
