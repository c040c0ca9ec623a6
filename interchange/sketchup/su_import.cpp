/*
 * Turns a model read through the SketchUp library into one drawing block of 3DFACEs and then
 * starts its insertion. The command creates a CEDFLOADSKP, whose constructor starts the library,
 * and load flattens the component definitions first and the model itself second. Both passes run
 * traverseEntities, which leaves its faces in the shared list groups, transformed and sorted by a
 * material index. emitFaceGroup then scales each group, joins its holes to its outline, splits it
 * where needed and creates the 3DFACEs. These calls must fall between the BLOCK and ENDBLK
 * records, since that is what puts the faces in the block.
 */
#include "interchange/sketchup/su_import.h"

#include <cmath>
#include <cstdio>

#include "common/faces3d.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "common/textline.h"
#include "common/triangulate.h"
#include "common/vertexlist.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "interchange/sketchup/su_export.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"

namespace {

// The bytes of a multi-byte UTF-8 character lie outside all three ranges, whether char is signed
// or not, so accented letters fail here.
bool asciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Keeps letters and digits in order and drops the rest: "Wood 01-b" gives "Wood01b". The result
// can be empty, which is why the callers put a prefix before it.
std::string alnumOf(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (asciiAlnum(c)) out += c;
    return out;
}

// The library stores the matrix column by column: values[12], reached with c = 3 and r = 0, is the
// X translation and goes to entry[0][3].
OdGeMatrix3d matrixOf(const SUTransformation& t)
{
    OdGeMatrix3d m;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m.entry[r][c] = t.values[4 * c + r];
    return m;
}

// A negative position moves the meter forward by that amount instead of setting it, so no caller
// has to know where it stands.
void progressStep() { gcedSetStatusBarProgressMeterPos(-1); }

// A list of the points, in order, each with the ring number in `index`.
VertexNode* listOf(const std::vector<OdGePoint3d>& pts, const Matrix4x4& W, int ring)
{
    VertexNode* head = nullptr;
    for (const OdGePoint3d& p : pts) {
        double q[3];
        const double in[3] = {p.x, p.y, p.z};
        transformPoint(&W, in, q);
        appendVertex(&head, q[0], q[1], q[2], 0, nullptr, ring);
    }
    return head;
}

} // namespace

// The text is emptied first, so after a failed read it holds nothing old. The caller still owns s
// and must release it.
bool suStringToText(SUStringRef s, std::string& out)
{
    out.clear();
    size_t length = 0;
    if (SUStringGetUTF8Length(s, &length) != SU_ERROR_NONE) return false;
    // One byte more than the text, for the closing zero.
    std::string buf(length + 1, '\0');
    size_t copied = 0;
    if (SUStringGetUTF8(s, buf.size(), buf.data(), &copied) != SU_ERROR_NONE) return false;
    buf.resize(copied);
    out = suLimitedText(buf);
    return true;
}

// "Wood 01" gives layer "3DSUWood01", and the default material "0" gives "3DSU0", which also
// serves when the drawing refuses the name. Materials that differ only in dropped characters, such
// as "A-1" and "A1", share a layer.
std::string suMaterialLayerName(const std::string& material)
{
    const std::string name = "3DSU" + alnumOf(material);
    return gcdbSNValid(name.c_str(), 0) == RTNORM ? name : std::string("3DSU0");
}

// "C:\work\My house.dae" gives "SUMyhouse"; if the drawing has that block, "SUMyhouse0" is tried,
// then "SUMyhouse1", until one is free. An existing block is thus not redefined by the import.
std::string suImportBlockName(const std::string& path)
{
    std::string base = path;
    const size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // A dot in first place is not taken for an extension, so ".dae" gives "SUdae" and not a bare
    // prefix.
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    std::string name = "SU" + alnumOf(base);
    if (gcdbSNValid(name.c_str(), 0) != RTNORM) name = "SU_";
    auto taken = [](const std::string& n) {
        resbuf* r = gcdbTblSearch("BLOCK", n.c_str(), 0);
        if (!r) return false;
        odutRelRb(r);
        return true;
    };
    if (!taken(name)) return name;
    for (int i = 0;; ++i) {
        char buf[300];
        std::snprintf(buf, sizeof buf, "%s%d", name.c_str(), i);
        if (!taken(buf)) return buf;
    }
}

// Library lengths are inches and the factor is drawing units per centimetre: a factor of 10 gives
// 25.4 units per inch. Zero, negative, infinite and NaN factors count as 1. The object must exist
// before any other library call, because SUInitialize runs here.
CEDFLOADSKP::CEDFLOADSKP(double unitFactor)
{
    scale = (unitFactor > 0 && std::isfinite(unitFactor) ? unitFactor : 1.0) * 2.54;
    SUInitialize();
}

// Models must be released before this runs, as the library is closed here.
CEDFLOADSKP::~CEDFLOADSKP() { SUTerminate(); }

// Returns true on an error, so callers can test and leave in one line. The flag reported_ is
// shared with withinLimit and lets one message through per import.
bool CEDFLOADSKP::failed(SUResult r, const char* call)
{
    if (r == SU_ERROR_NONE) return false;
    if (!reported_) gcutPrintf("\nErrore della libreria SketchUp in %s (codice %d).", call, static_cast<int>(r));
    reported_ = true;
    return true;
}

// The count runs over the whole import and includes recorded definitions as well as their copies:
// a definition of 24 corners placed 100 times adds 24 + 2400. Callers ask before storing the
// group, so one that passes the limit is not kept.
bool CEDFLOADSKP::withinLimit(const SuFaceGroup& g)
{
    // Components placed inside components multiply their faces: a small hostile file could ask
    // for more copies than any memory holds.
    constexpr size_t kMaxVertices = 2000000;
    for (const auto& p : g.polygons) vertexCount_ += p.size();
    if (vertexCount_ <= kMaxVertices) return true;
    if (!reported_) gcutPrintf("\nIl modello ha troppe facce per essere importato.");
    reported_ = true;
    return false;
}

// Names compare without regard to case, as layer names do, so "Wood" and "WOOD" get one index and
// the first spelling stays. With add false an unknown name gives -1 and the list is unchanged.
int CEDFLOADSKP::materialIndex(const std::string& name, bool add)
{
    for (const auto& [n, v] : materials)
        if (equalsNoCase(n, name)) return v;
    if (!add) return -1;
    // An empty name is a material like any other: its faces keep a layer of their own.
    materials.push_back({name, materialCount});
    return materialCount++;
}

namespace {

// The name of a material, "0" when it cannot be read.
std::string materialName(SUMaterialRef m)
{
    // The library fills only a string already created, and the release below is reached whether or
    // not the name could be read.
    SUStringRef s = nullptr;
    std::string out = "0";
    if (SUStringCreate(&s) != SU_ERROR_NONE) return out;
    std::string text;
    if (SUMaterialGetName(m, &s) == SU_ERROR_NONE && suStringToText(s, text)) out = text;
    SUStringRelease(&s);
    return out;
}

// Unlike materialName, this has no substitute name: the result tells the caller whether the text
// can be used.
bool definitionName(SUComponentDefinitionRef d, std::string& out)
{
    SUStringRef s = nullptr;
    if (SUStringCreate(&s) != SU_ERROR_NONE) return false;
    const bool ok = SUComponentDefinitionGetName(d, &s) == SU_ERROR_NONE && suStringToText(s, out);
    SUStringRelease(&s);
    return ok;
}

} // namespace

// Appends to groups the faces found in entities, in the coordinates of the outermost call; a null
// parent means no transformation. Nested instances and groups come before the faces lying directly
// here. False means a library error or the vertex limit and ends the whole import, while an
// instance whose definition or name cannot be read is just skipped.
bool CEDFLOADSKP::traverseEntities(SUEntitiesRef entities, const OdGeMatrix3d* parent)
{
    size_t n = 0;
    if (failed(SUEntitiesGetNumInstances(entities, &n), "SUEntitiesGetNumInstances")) return false;
    std::vector<SUComponentInstanceRef> instances(n);
    if (n && failed(SUEntitiesGetInstances(entities, n, instances.data(), &n), "SUEntitiesGetInstances")) return false;
    // The second call writes back how many items it really delivered, so the list is cut to that
    // number. The other lists below follow the same pattern.
    instances.resize(n);
    for (SUComponentInstanceRef in : instances) {
        SUComponentDefinitionRef def = nullptr;
        if (SUComponentInstanceGetDefinition(in, &def) != SU_ERROR_NONE) continue;
        SUMaterialRef mat = nullptr;
        std::string instMaterial;
        if (SUDrawingElementGetMaterial(SUComponentInstanceToDrawingElement(in), &mat) == SU_ERROR_NONE && mat) {
            instMaterial = materialName(mat);
            // Registered now because the lookup further down runs with add false and relies on
            // finding it.
            materialIndex(instMaterial, true);
        }
        std::string name;
        if (!definitionName(def, name)) continue;
        SUTransformation t;
        if (failed(SUComponentInstanceGetTransform(in, &t), "SUComponentInstanceGetTransform")) return false;
        const OdGeMatrix3d T = matrixOf(t);
        // The instance's own transformation acts first, then the parent's: with T moving X by 10
        // and a parent scaling by 2, X = 1 becomes 11 and then 22.
        const OdGeMatrix3d M = parent ? *parent * T : T;
        // The pointer stays valid because definitions grows only in load, after a traversal has
        // returned. If several records share a name, the last one is used.
        const SuDefinitionRecord* rec = nullptr;
        for (const SuDefinitionRecord& d : definitions)
            if (equalsNoCase(d.name, name)) rec = &d;
        if (rec) {
            // -1 means that the copies keep the materials recorded with the definition.
            const int own = mat && instMaterial != "0" ? materialIndex(instMaterial, false) : -1;
            for (const SuFaceGroup& g : rec->groups) {
                SuFaceGroup copy;
                copy.material = own >= 0 ? own : g.material;
                for (const std::vector<OdGePoint3d>& poly : g.polygons) {
                    std::vector<OdGePoint3d> p;
                    for (const OdGePoint3d& v : poly) p.push_back(M * v);
                    copy.polygons.push_back(std::move(p));
                }
                if (copy.polygons.empty()) continue;
                if (!withinLimit(copy)) return false;
                groups.push_back(std::move(copy));
            }
        } else {
            // While load is still recording definitions, one may contain another that comes later
            // in the library's list. With no record to copy from, its contents are walked in
            // place.
            SUEntitiesRef inner = nullptr;
            if (failed(SUComponentDefinitionGetEntities(def, &inner), "SUComponentDefinitionGetEntities")) return false;
            if (!traverseEntities(inner, &M)) return false;
        }
    }
    if (failed(SUEntitiesGetNumGroups(entities, &n), "SUEntitiesGetNumGroups")) return false;
    std::vector<SUGroupRef> grs(n);
    if (n && failed(SUEntitiesGetGroups(entities, n, grs.data(), &n), "SUEntitiesGetGroups")) return false;
    grs.resize(n);
    // Groups are not looked up among the definitions; their contents are walked each time with the
    // combined matrix.
    for (SUGroupRef g : grs) {
        SUEntitiesRef inner = nullptr;
        SUTransformation t;
        if (failed(SUGroupGetEntities(g, &inner), "SUGroupGetEntities") ||
            failed(SUGroupGetTransform(g, &t), "SUGroupGetTransform"))
            return false;
        const OdGeMatrix3d T = matrixOf(t);
        const OdGeMatrix3d M = parent ? *parent * T : T;
        if (!traverseEntities(inner, &M)) return false;
    }
    if (failed(SUEntitiesGetNumFaces(entities, &n), "SUEntitiesGetNumFaces")) return false;
    if (n == 0) return true;
    progressStep();
    // A default OdGeMatrix3d is the identity, so faces at the outermost level keep their
    // coordinates.
    const OdGeMatrix3d M = parent ? *parent : OdGeMatrix3d();
    std::vector<SUFaceRef> faces(n);
    if (failed(SUEntitiesGetFaces(entities, n, faces.data(), &n), "SUEntitiesGetFaces")) return false;
    faces.resize(n);
    // Appends the loop's corners already transformed by M. False comes only from a library error;
    // a loop that is too short is left to the caller to judge.
    auto readLoop = [&](SULoopRef loop, std::vector<OdGePoint3d>& out) {
        size_t k = 0;
        if (failed(SULoopGetNumVertices(loop, &k), "SULoopGetNumVertices")) return false;
        std::vector<SUVertexRef> vs(k);
        if (k && failed(SULoopGetVertices(loop, k, vs.data(), &k), "SULoopGetVertices")) return false;
        vs.resize(k);
        for (SUVertexRef v : vs) {
            SUPoint3D p;
            if (failed(SUVertexGetPosition(v, &p), "SUVertexGetPosition")) return false;
            out.push_back(M * OdGePoint3d(p.x, p.y, p.z));
        }
        return true;
    };
    for (SUFaceRef f : faces) {
        SUMaterialRef m = nullptr;
        SUFaceGetBackMaterial(f, &m);
        SUFaceGetFrontMaterial(f, &m); // the front one wins
        // A face with no material on either side goes under "0", which is registered like any
        // other name.
        const int material = materialIndex(m ? materialName(m) : std::string("0"), true);
        SULoopRef outer = nullptr;
        if (failed(SUFaceGetOuterLoop(f, &outer), "SUFaceGetOuterLoop")) return false;
        SuFaceGroup g;
        g.material = material;
        // The outline must be the first polygon and the holes must follow, because emitFaceGroup
        // takes the plane from polygons[0].
        g.polygons.emplace_back();
        if (!readLoop(outer, g.polygons.back())) return false;
        if (g.polygons.back().size() < 3) continue;
        size_t holes = 0;
        if (failed(SUFaceGetNumInnerLoops(f, &holes), "SUFaceGetNumInnerLoops")) return false;
        std::vector<SULoopRef> inner(holes);
        if (holes && failed(SUFaceGetInnerLoops(f, holes, inner.data(), &holes), "SUFaceGetInnerLoops")) return false;
        inner.resize(holes);
        for (SULoopRef l : inner) {
            std::vector<OdGePoint3d> h;
            if (!readLoop(l, h)) return false;
            if (h.size() > 2) g.polygons.push_back(std::move(h));
        }
        if (!withinLimit(g)) return false;
        groups.push_back(std::move(g));
    }
    return true;
}

// Definitions come first so that instances met in the model can be copied from their records. Each
// is walked without a parent and so stays in its own coordinates. On success groups holds only the
// faces of the model itself.
bool CEDFLOADSKP::load(SUModelRef model)
{
    SUEntitiesRef entities = nullptr;
    size_t count = 0;
    if (failed(SUModelGetEntities(model, &entities), "SUModelGetEntities") ||
        failed(SUModelGetNumComponentDefinitions(model, &count), "SUModelGetNumComponentDefinitions"))
        return false;
    std::vector<SUComponentDefinitionRef> defs(count);
    if (count &&
        failed(SUModelGetComponentDefinitions(model, count, defs.data(), &count), "SUModelGetComponentDefinitions"))
        return false;
    defs.resize(count);
    for (SUComponentDefinitionRef d : defs) {
        progressStep();
        std::string name;
        definitionName(d, name);
        SUEntitiesRef inner = nullptr;
        if (failed(SUComponentDefinitionGetEntities(d, &inner), "SUComponentDefinitionGetEntities")) return false;
        if (!traverseEntities(inner, nullptr)) return false;
        definitions.push_back({name, std::move(groups)});
        // A moved-from vector has no specified content, so it is emptied before the next traversal
        // appends to it.
        groups.clear();
    }
    return traverseEntities(entities, nullptr);
}

// Returns the number of 3DFACEs created, or 0 when the group is refused, so one bad face does not
// stop the import. The work is done on a copy, in the plane of the outline, and the corners are
// carried back to space at the end.
int CEDFLOADSKP::emitFaceGroup(const SuFaceGroup& group) const
{
    if (group.polygons.empty() || group.polygons[0].size() < 3) return 0;
    std::vector<std::vector<OdGePoint3d>> polys = group.polygons;
    // The range test below is written as a negation so that NaN, for which every comparison is
    // false, is refused along with huge values.
    for (auto& p : polys)
        for (OdGePoint3d& v : p) {
            v = OdGePoint3d(v.x * scale, v.y * scale, v.z * scale);
            // Far beyond any building: a face that would only break the geometry below.
            if (!(std::fabs(v.x) < 1e12 && std::fabs(v.y) < 1e12 && std::fabs(v.z) < 1e12)) return 0;
        }
    Matrix4x4 I;
    setIdentityMatrix(&I);
    OwnedVertexList outerWorld(listOf(polys[0], I, 0));
    double a, b, c, d;
    if (!computePolygonPlane(outerWorld.get(), &a, &b, &c, &d)) return 0;
    const OdGePlane plane(polys[0][0], OdGeVector3d(a, b, c));
    // W brings the corners into the plane, with the first corner as origin, so that winding,
    // bridging and triangulation work on X and Y. Winv is the way back.
    const Matrix4x4 W = toMatrix4x4(OdGeMatrix3d::worldToPlane(plane));
    Matrix4x4 Winv;
    if (!invertMatrix4(&W, &Winv)) return 0;
    PolygonNode* rings = nullptr;
    // Appending through the tail keeps the outline first and makes each ring's number equal to its
    // place in polys.
    PolygonNode** tail = &rings;
    for (size_t i = 0; i < polys.size(); ++i) {
        VertexNode* l = listOf(polys[i], W, static_cast<int>(i));
        // Brings outline and holes to the same winding before they are bridged.
        if (getPolygonWinding(l) == 1) l = reverseVertexList(l);
        *tail = newPolygonNode(l);
        tail = &(*tail)->next;
    }
    PolygonNode* refs = bridgeHolesIntoContour(rings);
    int last = -1;
    // Each vertex keeps its ring's number, so that the bridges, which join two rings, are not
    // drawn as edges of the face.
    VertexNode* list = numberBridgedContour(refs, rings, &last);
    // Both lists are needed until the numbered contour has been built, and only that contour is
    // used from here on.
    freePolygonNodes(refs);
    freePolygonList(rings);
    if (getPolygonWinding(list) == 1) {
        list = reverseVertexList(list);
        int k = 0;
        // Reversal also turns the numbers round, so they are written again from the new head: 0,
        // 1, 2 and so on.
        for (VertexNode* v = list; v; v = v->next) v->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(k++));
    }
    const int n = countListNodes(list);
    FaceListNode* faces = nullptr;
    // Three or four corners fit in a single 3DFACE and skip the triangulation; fewer than three
    // leave faces null and the group yields 0.
    if (n >= 5) {
        faces = triangulateVertexListToFaceList(list, last, &Winv);
    } else if (n >= 3) {
        VertexNode* corners = nullptr;
        for (VertexNode* v = list; v; v = v->next) {
            double q[3];
            const double in[3] = {v->x, v->y, v->z};
            transformPoint(&Winv, in, q);
            appendVertex(&corners, q[0], q[1], q[2], 0, nullptr, 0);
        }
        // A 3DFACE has four corners, so a triangle A, B, C is passed as A, B, C, A.
        if (n == 3) appendVertex(&corners, corners->x, corners->y, corners->z, 0, nullptr, 0);
        freeVertexList(list);
        faces = newPolygonNode(corners);
    } else {
        freeVertexList(list);
    }
    if (!faces) return 0;
    std::string layer = "3DSU_";
    // The group carries only an index, so its name is looked up again here; the name set above
    // remains if no material has that index.
    for (const auto& [name, value] : materials)
        if (value == group.material) layer = suMaterialLayerName(name);
    const int made = countListNodes(faces);
    return make3dFacesFromList(layer.c_str(), faces, 0) == RTNORM ? made : 0;
}

// Cancelling the dialog leaves the path empty and ends the command. Nothing is written to the
// drawing until the model has been read and found to contain faces.
void cmdIMPORTASU()
{
    resbuf* chosen = nullptr;
    // The model library here reads COLLADA documents, not .skp files.
    const int st = gcedGetFileNavDialog("File oggetto sketchup", "", "dae", "File oggetto sketchup", 0, &chosen);
    std::string path;
    if (st == RTNORM && chosen && chosen->restype == RTSTR && chosen->resval.rstring) path = chosen->resval.rstring;
    if (chosen) odutRelRb(chosen);
    if (path.empty()) return;
    const std::string block = suImportBlockName(path);
    CEDFLOADSKP importer(getSetupRealOr(kSetupSFTMTCM, 1.0));
    SUModelRef model = nullptr;
    if (SUModelCreateFromFile(&model, path.c_str()) != SU_ERROR_NONE) {
        gcutPrintf("\nErrore nell'apertura del file %s", path.c_str());
        return;
    }
    // The destructor gives the status bar back on every early return below.
    struct Meter {
        Meter() { gcedSetStatusBarProgressMeter("Lettura file sketchup", 0, 50); }
        ~Meter() { gcedRestoreStatusBar(); }
    } meter;
    gcedSetStatusBarProgressMeterPos(5);
    const bool read = importer.load(model);
    // The groups hold their own points, so the model can go as soon as it is read, and it must go
    // before the importer's destructor closes the library.
    SUModelRelease(&model);
    if (!read) return;
    if (importer.groups.empty()) {
        gcutPrintf("\nNon vi sono facce nel modello del file %s", path.c_str());
        return;
    }
    const double origin[3] = {0, 0, 0};
    OdRbList header(odutBuildList(RTDXF0, "BLOCK", 8, "0", 70, static_cast<short>(0), 2, block.c_str(), 10, origin,
                                  RTNONE));
    if (gcdbEntMake(header.get()) != RTNORM) {
        gcutPrintf("\nErrore imprevisto di lettura database");
        return;
    }
    // Starting from the number of groups makes a large model move the meter at once: with 600
    // groups it steps at the first and again at the 503rd.
    int counter = static_cast<int>(importer.groups.size());
    int made = 0;
    for (auto it = importer.groups.rbegin(); it != importer.groups.rend(); ++it) {
        if (counter > 500) {
            progressStep();
            counter = 0;
        } else {
            ++counter;
        }
        made += importer.emitFaceGroup(*it);
    }
    // Sent even if no face was made, because the block opened above has to be closed; the count is
    // checked only afterwards.
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
    const int closed = gcdbEntMake(end.get());
    gcedSetStatusBarProgressMeterPos(45);
    if (closed != RTNORM || made == 0) {
        gcutPrintf("\nNon vi sono facce nel modello del file %s", path.c_str());
        return;
    }
    // The insertion waits for the user while this function is still running, so the meter is
    // removed before it and not left to the destructor.
    gcedRestoreStatusBar();
    // The backslash pauses for the insertion point and the two 1.0 are the X and Y scales. No
    // rotation is passed, so the command is left to ask for it.
    gcedCommand(RTSTR, "_-INSERT", RTSTR, block.c_str(), RTSTR, "\\", RTREAL, 1.0, RTREAL, 1.0, RTNONE);
}
