/*
 * Turns a window or door drawn in elevation into a text definition and stores it in the USERLIB
 * folder. cmdDEFINF drives it: the dialog checks the name and saves the settings, a CINFISSI built
 * afterwards reads them back, the user picks one or two hole contours, and the labelled components
 * come from the drawing's outlines. writeDefinitionBody then produces the text, with the geometry
 * first and the variables it refers to after it. That order matters, because writing the
 * components is what allocates many of those variables. Coordinates stay in drawing units until
 * the VAR section divides them by the unit factor.
 */
#include "parobj/user_openings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "common/contour.h"
#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/supportutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "common/triangulate.h"
#include "host/gced.h"
#include "parobj/outline_graph.h"
#include "projectdata/polyline_outline.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "resources/parobj_dialogs.h"

namespace {

// Item numbers of the settings. The dialog stores and the CINFISSI constructor reads through the
// same numbers, which is how the choices pass from one to the other; the unit factor and the sill
// layer are read here but not written.
constexpr int kSetupUnitFactor = 5;    // SFTMTCM
constexpr int kSetupDistInner = 225;   // SETINFI_DISTINT
constexpr int kSetupSillLayer = 228;   // SETINFI_LAYERNOSEZ
constexpr int kSetupGroup = 230;       // SETINFI_NOMEBLOCCO
constexpr int kSetupFileName = 231;    // SETINFI_NOMEFILE
constexpr int kSetupPlan2d = 232;      // SETINFI_GENRAP2D
constexpr int kSetupSill = 233;        // SETINFI_SOGLIAINF
constexpr int kSetupIlluminating = 234; // SETINFI_APILL

constexpr const char* kUserLibFolder = "USERLIB";
constexpr const char* kDefaultPicture = "DEFAULTUSERLIB.bmp";
// The group names offered in the dialog. writeDefinitionBody compares the group with these same
// words to choose the object kind and the code prefix, so a renamed entry has to change there too.
const char* const kGroups[] = {"APERTURE", "FINESTRE", "PORTE"};

using Ring = OpeningRing;

// The list is newly built and belongs to the caller, who frees it or hands it on inside a polygon
// node. An empty ring gives a null head.
VertexNode* toVertexList(const Ring& r)
{
    VertexNode* head = nullptr;
    for (const auto& p : r) appendVertex(&head, p[0], p[1], 0.0, 0, nullptr, 0);
    return head;
}

Ring fromVertexList(const VertexNode* head)
{
    Ring r;
    for (const VertexNode* v = head; v; v = v->next) r.push_back({v->x, v->y});
    return r;
}

// Shoelace sum over the edges, the last vertex joined to the first: positive for counter-clockwise
// rings, negative for clockwise ones. The square (0,0) (2,0) (2,2) (0,2) gives 8 / 2 = 4.
double signedArea(const Ring& r)
{
    double a = 0.0;
    for (std::size_t i = 0, n = r.size(); i < n; ++i) {
        const auto &p = r[i], &q = r[(i + 1) % n];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2.0;
}

// Reversing changes the starting vertex as well as the direction, so an order set by
// startAfterLowestEdge would not survive a reversal here.
Ring counterClockwise(Ring r)
{
    if (signedArea(r) < 0) std::reverse(r.begin(), r.end());
    return r;
}

bool samePoint(const std::array<double, 2>& p, const std::array<double, 2>& q, double tol)
{
    return std::fabs(p[0] - q[0]) <= tol && std::fabs(p[1] - q[1]) <= tol;
}

// The ring starting at the end vertex of its lowest edge (least mid-point height), so that
// its closing edge is the lowest one.
Ring startAfterLowestEdge(const Ring& r)
{
    if (r.size() < 2) return r;
    std::size_t low = 0;
    double best = 0.0;
    for (std::size_t k = 0, n = r.size(); k < n; ++k) {
        const double mid = (r[k][1] + r[(k + 1) % n][1]) / 2.0;
        // The strict comparison keeps the first of equally low edges.
        if (k == 0 || mid < best) {
            best = mid;
            low = k;
        }
    }
    // Rotates the ring to begin one past the lowest edge's start. For (0,0) (10,0) (10,20) (0,20)
    // the edge mid-heights are 0, 10, 20, 10, so low is 0 and the result is (10,0) (10,20) (0,20)
    // (0,0), closed by the bottom edge.
    Ring out(r.begin() + static_cast<long>((low + 1) % r.size()), r.end());
    out.insert(out.end(), r.begin(), r.begin() + static_cast<long>((low + 1) % r.size()));
    return out;
}

std::string vertexLine(int a, int b, int c)
{
    return "($" + std::to_string(a) + " $" + std::to_string(b) + " $" + std::to_string(c) + ")\n";
}
std::string planPoint(int a, int b) { return "($" + std::to_string(a) + " $" + std::to_string(b) + " 0)\n"; }
std::string faceLine(int a, int b, int c, int d)
{
    return "(" + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d) +
           ")\n";
}

// Indexes of the least and the greatest x (the first of equal ones).
void extremes(const Ring& r, std::size_t& least, std::size_t& greatest)
{
    least = greatest = 0;
    for (std::size_t k = 1; k < r.size(); ++k) {
        if (r[k][0] < r[least][0]) least = k;
        if (r[k][0] > r[greatest][0]) greatest = k;
    }
}

// The same outline, from whichever vertex and in whichever direction it runs.
bool sameRegion(const Ring& a, const Ring& b)
{
    // With equal counts, it is enough here that each vertex of a lies within the tolerance of some
    // vertex of b; the order of the vertices is not compared.
    if (a.size() != b.size()) return false;
    for (const auto& p : a)
        if (std::none_of(b.begin(), b.end(), [&](const auto& q) { return samePoint(p, q, gTolerance); })) return false;
    return true;
}

// A name that goes into a line of the definition as it is: one line, no quote that would end a
// quoted text early. Names from a drawing's labels and settings may hold anything.
bool isDefinitionWord(const std::string& s)
{
    // The cast matters where char is signed: the bytes of accented UTF-8 letters would be negative
    // there, count as below 32 and make the name fail.
    return !s.empty() && std::none_of(s.begin(), s.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 32 || ch == '"';
    });
}

bool ringInside(const Ring& a, const Ring& b)
{
    VertexNode* va = toVertexList(a);
    VertexNode* vb = toVertexList(b);
    const bool inside = isPolygonInsidePolygon(va, vb);
    freeVertexList(va);
    freeVertexList(vb);
    return inside;
}

} // namespace

// ---- the definition record -------------------------------------------------------------------------

CINFISSI::CINFISSI()
{
    // A setting that cannot be read leaves the default from the class declaration in place, since
    // the switch is assigned only after a successful read.
    int16_t v = 0;
    if (getSetupShort(kSetupSill, v)) sill = v != 0;
    if (getSetupShort(kSetupDistInner, v)) distancesFromInner = v != 0;
    if (getSetupShort(kSetupIlluminating, v)) illuminating = v != 0;
    if (getSetupShort(kSetupPlan2d, v)) plan2d = v != 0;
    double unit = 0.0;
    // The factor later divides lengths and, squared, the area, so zero, negative and non-finite
    // values are refused and 1.0 stays.
    if (getSetupReal(kSetupUnitFactor, unit) && std::isfinite(unit) && unit > 0) unitFactor = unit;
    getSetupString(kSetupSillLayer, sillLayer);
    getSetupString(kSetupGroup, group);
    getSetupString(kSetupFileName, fileName);
}

// Searches the constants by value, so corners that share a coordinate share a variable.
// Expressions are skipped because their value field is a dummy 0. New numbers go up by two from
// 8000: the first is 8002, the next 8004. The value is kept in drawing units and scaled when it is
// written.
int CINFISSI::valueVariable(double value)
{
    for (const ValueVariable& v : values_)
        if (v.constant && std::fabs(v.value - value) < gTolerance) return v.number;
    nextNumber += 2;
    values_.push_back({nextNumber, true, value, {}});
    return nextNumber;
}

// The corners are pairs of x and height, while depth is the number of a variable and not a length.
// With depth 8008 a corner comes out as ($8010 $8008 $8012), the depth taking the middle place.
void CINFISSI::write3DFace(std::string& out, const std::string& layer,
                           const std::array<std::array<double, 2>, 4>& corners, int depth, int flags)
{
    out += "3DFACE\n" + layer + "\n";
    for (std::size_t k = 0; k < 4; ++k) {
        const int x = valueVariable(corners[k][0]), y = valueVariable(corners[k][1]);
        out += (k ? " ($" : "($") + std::to_string(x) + " $" + std::to_string(depth) + " $" + std::to_string(y) + ")";
    }
    out += " (" + std::to_string(flags) + ")\n";
}

// Writes one component as a slab: side walls around the outline and around its holes, then
// triangulated front and back faces. The variables it allocates stay in values_ until the VAR
// section lists them.
void CINFISSI::writeComponent(std::string& out, const OpeningComponent& c, std::size_t index)
{
    const int B = valueVariable(c.thickness), D = valueVariable(c.distance);
    // Both depth numbers are reserved before any vertex is written, because the vertices allocate
    // numbers too. In a fresh object with thickness 4 and distance 5, B is 8002, D 8004, back 8006
    // and front 8008.
    const int back = nextNumber + 2, front = nextNumber + 4;
    nextNumber += 4;
    const std::string d = "$" + std::to_string(D), b = "$" + std::to_string(B);
    // $1 is the wall thickness. With a wall of 30, distance 5 and thickness 4, measuring from the
    // inner face puts the front at 5 and the back at 9; otherwise they lie at 25 and 21.
    values_.push_back({front, false, 0.0, distancesFromInner ? d : "$1 - " + d});
    // Without a thickness the component is a single sheet: no side walls, no back face and no
    // variable for the back, though its number stays reserved.
    const bool thick = c.thickness > 0;
    if (thick) values_.push_back({back, false, 0.0, distancesFromInner ? d + " + " + b : "$1 - (" + d + " + " + b + ")"});

    // The outermost of the other regions inside this one are its holes.
    const Ring outline = counterClockwise(c.outline);
    std::vector<Ring> candidates;
    // The layer is not looked at here, so a region on the hole layer still cuts an opening into
    // the component around it, even though it gets no body of its own.
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i == index || sameRegion(components[i].outline, c.outline)) continue;
        if (ringInside(components[i].outline, c.outline)) candidates.push_back(counterClockwise(components[i].outline));
    }
    std::vector<Ring> holes;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // A candidate lying inside another candidate is dropped. With a frame around a sash around
        // a pane, the frame's hole is the sash alone; the pane becomes a hole when the sash is
        // written.
        bool inner = false;
        for (std::size_t j = 0; j < candidates.size() && !inner; ++j) {
            if (i == j) continue;
            // Of two equal regions the first stands.
            if (sameRegion(candidates[i], candidates[j])) inner = j < i;
            else inner = ringInside(candidates[i], candidates[j]);
        }
        if (!inner) holes.push_back(candidates[i]);
    }
    // Joining touching holes first keeps side walls from being written along their common edge and
    // gives the bridging one outline in place of two that touch.
    holes = mergeAdjacentHoles(std::move(holes));

    if (thick) {
        std::vector<const Ring*> rings{&outline};
        for (const Ring& h : holes) rings.push_back(&h);
        for (const Ring* r : rings) {
            // The u front vertices are numbered 1 to u and the back ones u + 1 to 2u. For u = 4
            // the header is "8 4" and the walls are (1 2 6 5), (2 3 7 6), (3 4 8 7) and the
            // closing (4 1 5 8).
            const int u = static_cast<int>(r->size());
            out += "PFACE\n" + c.layer + "\n" + std::to_string(2 * u) + " " + std::to_string(u) + "\n";
            for (const auto& p : *r) out += vertexLine(valueVariable(p[0]), front, valueVariable(p[1]));
            for (const auto& p : *r) out += vertexLine(valueVariable(p[0]), back, valueVariable(p[1]));
            for (int v = 1; v <= u - 1; ++v) out += faceLine(v, v + 1, u + v + 1, u + v);
            out += faceLine(u, 1, u + 1, 2 * u);
        }
    }

    // Front and back faces: the outline with its holes bridged in, in triangles.
    PolygonNode* ringList = newPolygonNode(toVertexList(outline));
    PolygonNode* last = ringList;
    for (const Ring& h : holes) {
        // The holes were made counter-clockwise above and are reversed here, so that they run
        // against the outline they are bridged into.
        Ring cw = h;
        std::reverse(cw.begin(), cw.end());
        last = last->next = newPolygonNode(toVertexList(cw));
    }
    PolygonNode* refs = bridgeHolesIntoContour(ringList);
    int lastOrder = 0;
    // The numbering takes both the references and the ring list, so the references are freed after
    // it, and the rings themselves at the end of the method.
    VertexNode* contour = numberBridgedContour(refs, ringList, &lastOrder);
    freePolygonNodes(refs);
    contour = forcePolygonWinding(1, contour, nullptr);
    // The identity matrix keeps the triangles in the elevation's own x and y; the depth is added
    // as a variable by write3DFace.
    Matrix4x4 identity;
    setIdentityMatrix(&identity);
    FaceListNode* faces = triangulateVertexListToFaceList(contour, lastOrder, &identity);
    for (const Face3dRecord& f : faceListToRecords(faces)) {
        std::array<std::array<double, 2>, 4> corners{};
        for (std::size_t k = 0; k < 4; ++k) corners[k] = {f.corner[k][0], f.corner[k][1]};
        write3DFace(out, c.layer, corners, front, f.flags);
        if (thick) write3DFace(out, c.layer, corners, back, f.flags);
    }
    freePolygonList(faces);
    freePolygonList(ringList);
}

// Refuses an inner contour of fewer than three points before anything is appended. Otherwise it
// rotates the contours in place and adds to values_ and nextNumber, so it is meant for one call
// per object.
bool CINFISSI::writeDefinitionBody(std::string& out)
{
    if (inner.size() < 3) return false;
    // Both names come from settings and are copied into the definition unquoted or between quotes,
    // so an unusable one gives way to its default.
    if (!isDefinitionWord(sillLayer)) sillLayer = "2DFINESTRE_S";
    if (!isDefinitionWord(group)) group = "APERTURE";
    // The lowest edge becomes the closing one, so that the reveal below can leave it out by
    // writing one face less.
    inner = startAfterLowestEdge(inner);
    const bool equalFaces = outer.size() < 3;
    if (!equalFaces) outer = startAfterLowestEdge(outer);
    const int n = static_cast<int>(inner.size());

    if (equalFaces) {
        // The reveal of the hole, without its lowest face when nothing closes it below.
        const int d = sill ? n : n - 1;
        // The vertices pair the inner ring's x and height with the depths 6000 + k and 7000 + k,
        // which are defined further down under the same equalFaces condition. A four-sided hole
        // without a sill gives "8 3" and drops the face (4 1 5 8).
        out += "PFACE\n3DAPERTURE_M\n" + std::to_string(2 * n) + " " + std::to_string(d) + "\n";
        for (int k = 0; k < n; ++k) out += vertexLine(1000 + k, 6000 + k, 2000 + k);
        for (int k = 0; k < n; ++k) out += vertexLine(1000 + k, 7000 + k, 2000 + k);
        for (int b = 1; b <= d; ++b) out += b == n ? faceLine(n, 1, n + 1, 2 * n) : faceLine(b, b + 1, b + n + 1, b + n);
    }
    // This has to come before the VAR section, which writes out the variables allocated here.
    for (std::size_t i = 0; i < components.size(); ++i)
        if (!equalsNoCase(components[i].layer, kHoleLayer) && isDefinitionWord(components[i].layer))
            writeComponent(out, components[i], i);

    // With equal faces the inner ring stands in for the outer one, so the 1500, 2500 and 3000
    // series are defined in both cases and the code below can refer to them freely.
    const Ring& outerRing = equalFaces ? inner : outer;
    const int no = static_cast<int>(outerRing.size());
    std::size_t f = 0, h = 0, g = 0, m = 0;
    extremes(inner, f, h);
    extremes(outerRing, g, m);
    double minX = outerRing[0][0], maxX = minX, minY = outerRing[0][1], maxY = minY;
    for (const auto& p : outerRing) {
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    }
    const double width = maxX - minX, height = maxY - minY;
    // F and H are the inner vertices of least and greatest x, G and M the outer ones. They are
    // offsets into the number series: 1000 + F is an x, 4000 + F the depth at the same vertex.
    const int F = static_cast<int>(f), H = static_cast<int>(h), G = static_cast<int>(g), M = static_cast<int>(m);
    auto planLine = [&](const std::string& layer, int a, int b, int c, int d) {
        out += "LINE\n" + layer + "\n($" + std::to_string(a) + " $" + std::to_string(b) + " 0) ($" + std::to_string(c) +
               " $" + std::to_string(d) + " 0)\n";
    };
    if (plan2d) {
        // In plan, each side of the hole is a line from the inner face to the outer one. With a
        // sill, two more lines run along the faces and close the figure.
        planLine("2DFINESTRE_M", 1000 + F, 4000 + F, 1500 + G, 3000 + G);
        planLine("2DFINESTRE_M", 1000 + H, 4000 + H, 1500 + M, 3000 + M);
        if (sill) {
            planLine(sillLayer, 1000 + H, 4000 + H, 1000 + F, 4000 + F);
            planLine(sillLayer, 1500 + M, 3000 + M, 1500 + G, 3000 + G);
        }
    }
    out += "@\"_modinfissiDis.inc\"\nEND\n";

    const double u = unitFactor;
    auto fixed = [](double v) { return formatCFixed(v); };
    out += "VAR\n$0 = 1\n$1 =\"Spessore muro:\"D30.00\n$3 = 11\n";
    out += "#38 = " + fixed(width / u) + "\n#36 = " + fixed(minY / u) + "\n#37 = " + fixed(height / u) + "\n";
    out += plan2d ? "$40 = 1\n" : "$40 = 0\n";
    // The middle of the width in x: an outline from 100 to 220 gives 120 / 2 + 100 = 160, before
    // scaling.
    out += "#130 = " + fixed((width / 2 + minX) / u) + "\n";
    VertexNode* innerList = toVertexList(inner);
    double area = computePolygonAreaByEars(innerList);
    // A negative result from the ear method is replaced by the absolute shoelace area.
    if (area < 0) area = std::fabs(signedArea(inner));
    freeVertexList(innerList);
    // An area scales by the factor squared: 1200 by 1000 with a factor of 10 gives 1200000 / 100 =
    // 12000.
    out += "$190 = " + fixed(area / (u * u)) + "*$7*$7\n$191 = 1\n";
    auto numbered = [&](char sigil, int number, const std::string& value) {
        out += sigil + std::to_string(number) + " = " + value + "\n";
    };
    // Inner contour x goes to 1000 + k and height to 2000 + k, the outer ones to 1500 + k and 2500
    // + k. They are defined with # and read elsewhere with $.
    for (int k = 0; k < n; ++k) numbered('#', 1000 + k, fixed(inner[k][0] / u));
    for (int k = 0; k < no; ++k) numbered('#', 1500 + k, fixed(outerRing[k][0] / u));
    for (int k = 0; k < n; ++k) numbered('#', 2000 + k, fixed(inner[k][1] / u));
    for (int k = 0; k < no; ++k) numbered('#', 2500 + k, fixed(outerRing[k][1] / u));
    // Depths in plan: the inner face starts from 0 and the outer one from the wall thickness $1,
    // each shifted in proportion to its vertex's x.
    for (int k = 0; k < n; ++k) numbered('$', 4000 + k, "-$" + std::to_string(1000 + k) + "*t($19)");
    for (int k = 0; k < no; ++k) numbered('$', 3000 + k, "$1+$" + std::to_string(1500 + k) + "*t($18)");
    if (equalFaces)
        for (int k = 0; k < n; ++k) {
            // The reveal's depths add a second shift in proportion to the vertex's height, the y
            // series 2000 + k.
            numbered('$', 7000 + k,
                     "-$" + std::to_string(1000 + k) + "*t($19)+$" + std::to_string(2000 + k) + "*t($10018)");
            numbered('$', 6000 + k,
                     "$1+$" + std::to_string(1000 + k) + "*t($18)-$" + std::to_string(2000 + k) + "*t($10019)");
        }
    // Constants are scaled here, on output. Expressions are written as they are, because the
    // variables they name are scaled already.
    for (const ValueVariable& v : values_)
        numbered(v.constant ? '#' : '$', v.number, v.constant ? fixed(v.value / u) : v.expression);
    // Whatever is not FINESTRE, APERTURE included, is declared as a door here; the code prefix
    // below does tell the three groups apart, and another group gets no prefix line.
    if (equalsNoCase(group, "FINESTRE"))
        out += "$5002 = 5\n$5003 = \"Finestra\"C\n";
    else
        out += "$5002 = 4\n$5003 = \"Porta\"C\n";
    out += "$5004 = \"\"C\n$5005 = \"\"C\n";
    // The plan corners again under fixed numbers, x in 10100 to 10103 and depth in 10110 to 10113,
    // in the order inner least, inner greatest, outer least, outer greatest.
    numbered('$', 10100, "$" + std::to_string(1000 + F));
    numbered('$', 10101, "$" + std::to_string(1000 + H));
    numbered('$', 10102, "$" + std::to_string(1500 + G));
    numbered('$', 10103, "$" + std::to_string(1500 + M));
    numbered('$', 10110, "$" + std::to_string(4000 + F));
    numbered('$', 10111, "$" + std::to_string(4000 + H));
    numbered('$', 10112, "$" + std::to_string(3000 + G));
    numbered('$', 10113, "$" + std::to_string(3000 + M));
    if (illuminating) out += "$11015 = $190\n";
    out += "$11014 =\"Superficie ventilante:\"r-1.00\n";
    if (equalsNoCase(group, "APERTURE"))
        out += "$11098 =\"Prefisso codice infisso:\"s\"A\"\n";
    else if (equalsNoCase(group, "FINESTRE"))
        out += "$11098 =\"Prefisso codice infisso:\"s\"F\"\n";
    else if (equalsNoCase(group, "PORTE"))
        out += "$11098 =\"Prefisso codice infisso:\"s\"P\"\n";
    out += "$11102 =\"" + group + "\"C\n@\"_modinfissiVar.inc\"\nEND_VAR\n";

    // The two contours in space, as x, depth and height for each vertex, preceded by their vertex
    // count.
    out += "TAG3DI\n" + std::to_string(n) + "\n";
    for (int k = 0; k < n; ++k)
        out += "+($" + std::to_string(1000 + k) + " $" + std::to_string(4000 + k) + " $" + std::to_string(2000 + k) + ")\n";
    out += "ENDTAG3DI\nTAG3DE\n" + std::to_string(no) + "\n";
    for (int k = 0; k < no; ++k)
        out += "+($" + std::to_string(1500 + k) + " $" + std::to_string(3000 + k) + " $" + std::to_string(2500 + k) + ")\n";
    out += "ENDTAG3DE\nTAG2D\n2\n" + planPoint(1000 + H, 4000 + H) + planPoint(1500 + M, 3000 + M) + "2\n" +
           planPoint(1000 + F, 4000 + F) + planPoint(1500 + G, 3000 + G) + "ENDTAG2D\n";
    // The corners go around the plan figure, inner and outer at the greatest x, then outer and
    // inner at the least, so that the edges 1-2, 2-3, 3-4 and 4-1 do not cross.
    out += "DRAG\n4 4\n" + planPoint(1000 + H, 4000 + H) + planPoint(1500 + M, 3000 + M) +
           planPoint(1500 + G, 3000 + G) + planPoint(1000 + F, 4000 + F) + "(1 2) (2 3) (3 4) (4 1)\n";
    return true;
}

// ---- adjacent holes -------------------------------------------------------------------------------

namespace {

// One ring made of two that run along a common chain in opposite directions; false when they
// share no edge.
bool joinAlongCommonEdges(const Ring& a, const Ring& b, double tol, Ring& joined)
{
    const long na = static_cast<long>(a.size()), nb = static_cast<long>(b.size());
    // The indexes wrap both ways, since the chain below may grow past either end of a ring and
    // below zero.
    auto A = [&](long i) { return a[static_cast<std::size_t>(((i % na) + na) % na)]; };
    auto B = [&](long i) { return b[static_cast<std::size_t>(((i % nb) + nb) % nb)]; };
    for (long i = 0; i < na; ++i)
        for (long j = 0; j < nb; ++j) {
            // Two counter-clockwise neighbours run along their common edge in opposite directions,
            // so an edge of a is compared with an edge of b reversed.
            if (!samePoint(A(i), B(j + 1), tol) || !samePoint(A(i + 1), B(j), tol)) continue;
            // The chain A[s..e] runs over B[eb..sb] backwards.
            long s = i, e = i + 1, sb = j + 1, eb = j;
            long shared = 1;
            while (shared < std::min(na, nb) && samePoint(A(e + 1), B(eb - 1), tol)) ++e, --eb, ++shared;
            while (shared < std::min(na, nb) && samePoint(A(s - 1), B(sb + 1), tol)) --s, ++sb, ++shared;
            // When the common chain takes up a whole ring's count of edges, no outline is left to
            // build from the two.
            if (shared >= na || shared >= nb) return false;
            joined.clear();
            // Takes a from the chain's end round to its start, then the part of b off the chain.
            // Squares (0,0) (1,0) (1,1) (0,1) and (1,0) (2,0) (2,1) (1,1) give (1,1) (0,1) (0,0)
            // (1,0) (2,0) (2,1); the chain's end points stay.
            for (long k = e; k <= s + na; ++k) joined.push_back(A(k));
            for (long k = sb + 1; k < eb + nb; ++k) joined.push_back(B(k));
            return joined.size() >= 3;
        }
    return false;
}

} // namespace

std::vector<Ring> mergeAdjacentHoles(std::vector<Ring> holes)
{
    const double tol = 100.0 * gTolerance;
    // After a join the search starts over, because the erase shifts the indexes and the larger
    // ring may now touch one already passed. Each join removes a ring, so the loop ends.
    for (bool joinedSome = true; joinedSome;) {
        joinedSome = false;
        for (std::size_t i = 0; i < holes.size() && !joinedSome; ++i)
            for (std::size_t j = i + 1; j < holes.size() && !joinedSome; ++j) {
                Ring joined;
                if (!joinAlongCommonEdges(holes[i], holes[j], tol, joined)) continue;
                holes[i] = std::move(joined);
                holes.erase(holes.begin() + static_cast<long>(j));
                joinedSome = true;
            }
    }
    return holes;
}

// ---- the dialog ---------------------------------------------------------------------------------------

CDIAG_DEFINFISSI::CDIAG_DEFINFISSI(CWnd* parent) : CDialog(kIddDefInfissi, parent) {}

BOOL CDIAG_DEFINFISSI::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::string name = "NOME", group = "APERTURE";
    getSetupString(kSetupFileName, name);
    getSetupString(kSetupGroup, group);
    SetDlgItemText(1001, name);
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(1255))) {
        for (const char* g : kGroups) combo->AddString(g);
        // A stored group that is not in the list is shown as plain text in the combo box.
        if (combo->FindStringExact(-1, group) < 0 || combo->SelectString(-1, group) < 0) combo->SetWindowText(group);
    }
    const std::pair<int, int> checks[] = {
        {1251, kSetupPlan2d}, {1256, kSetupSill}, {1257, kSetupDistInner}, {1258, kSetupIlluminating}};
    for (const auto& [control, item] : checks) {
        // Starts from 0 for each item, so that one box's value does not carry over to the next.
        int16_t v = 0;
        getSetupShort(item, v);
        CheckDlgButton(control, v != 0);
    }
    return TRUE;
}

// Each failed check returns without calling the base class, so the dialog stays open. The settings
// are stored after the last check and the overwrite question, so a refused entry changes none of
// them.
void CDIAG_DEFINFISSI::OnOK()
{
    std::string name, group;
    GetDlgItemText(1001, name);
    GetDlgItemText(1255, group);
    if (group.empty() || gcdbSNValid(group.c_str(), 0) != RTNORM) {
        MessageBox("Il nome del layer di blocco non è valido", {}, MB_OK);
        return;
    }
    // The extension is added when the file is written; folding the case also catches ".TXT".
    if (foldCaseUtf8(name).find(".txt") != std::string::npos) {
        MessageBox("Non aggiungere l'estensione .TXT al nome del file", {}, MB_OK);
        return;
    }
    // The name becomes a file name in USERLIB: it must not lead anywhere else.
    if (!isPlainFileName(name)) {
        MessageBox("Nome del file non valido: non può essere vuoto né contenere separatori di cartella, \"..\" "
                   "o i caratteri < > : \" / \\ | ? *",
                   {}, MB_OK);
        return;
    }
    std::string config;
    std::error_code ec;
    const bool configured = getDconfigFolder(config) == 1;
    // The folder name is appended without a separator, so this counts on the configuration folder
    // ending in one.
    const std::string dir = config + kUserLibFolder;
    if (configured && !std::filesystem::is_directory(dir, ec)) std::filesystem::create_directories(dir, ec);
    // Creation errors go to ec unread; whether the folder now exists is what decides.
    if (!configured || !std::filesystem::is_directory(dir, ec)) {
        gcedAlert("Non esiste e non è possibile creare la cartella USERLIB del programma");
        return;
    }
    if (std::filesystem::exists(dir + "/" + name + ".txt", ec) &&
        MessageBox("File già esistente, si è sicuri di voler sovrascrivere il file", {}, MB_YESNO) != IDYES)
        return;
    setSetupString(kSetupFileName, name);
    setSetupString(kSetupGroup, group);
    setSetupShort(kSetupPlan2d, static_cast<int16_t>(IsDlgButtonChecked(1251) != 0));
    setSetupShort(kSetupSill, static_cast<int16_t>(IsDlgButtonChecked(1256) != 0));
    setSetupShort(kSetupDistInner, static_cast<int16_t>(IsDlgButtonChecked(1257) != 0));
    setSetupShort(kSetupIlluminating, static_cast<int16_t>(IsDlgButtonChecked(1258) != 0));
    folder = dir;
    fileName = name;
    CDialog::OnOK();
}

// ---- the command ----------------------------------------------------------------------------------------

namespace {

enum class Pick { Taken, None, Cancelled };

// A circle or closed polyline picked as a hole contour, counter-clockwise; None for an empty
// answer or a failed pick, after the message when the outline is no contour.
Pick pickContour(const char* prompt, ads_name picked, Ring& ring)
{
    for (;;) {
        double at[3];
        gcedInitGet(0, nullptr);
        const int rc = gcedEntSel(prompt, picked, at);
        if (rc == RTCAN) return Pick::Cancelled;
        if (rc != RTNORM) {
            // ERRNO 7 means the click hit nothing, so the prompt is repeated. Other failures, the
            // empty answer among them, end as None.
            if (rc == RTERROR && sysVarInt("ERRNO") == 7) continue;
            return Pick::None;
        }
        std::string type;
        getEntityTypeAndColor(picked, type, nullptr);
        if (type != "LWPOLYLINE" && type != "CIRCLE") {
            gcutPrintf("\nSelezionare una polilinea o un cerchio");
            continue;
        }
        double snapped[3];
        // Moves the picked point onto the curve where the snap succeeds; otherwise the raw point
        // is used.
        if (gcedOsnap(at, "_NEAR", snapped) == RTNORM)
            for (int k = 0; k < 3; ++k) at[k] = snapped[k];
        VertexNode* list = nullptr;
        if (type == "CIRCLE") {
            ArcRecord circle{};
            if (readCircleEntity(picked, &circle))
                list = approximateArcByChords(getPrintScaleFactor(0), circle.center, circle.radius, 0.0, 2 * M_PI,
                                              nullptr, 1, std::nullopt);
        } else {
            list = polylineToVertexList(picked, GeomPoint::at(at), 0);
        }
        list = forcePolygonWinding(1, list, nullptr);
        ring = fromVertexList(list);
        freeVertexList(list);
        // Rings are closed implicitly, from the last vertex to the first. A repeated end point
        // would add an edge of no length and count as a vertex, so it is dropped.
        if (ring.size() >= 2 && samePoint(ring.front(), ring.back(), gTolerance)) ring.pop_back();
        // Taken means that a circle or polyline was picked; the ring can still have fewer than
        // three points, which the caller checks.
        return Pick::Taken;
    }
}

} // namespace

void cmdDEFINF()
{
    std::string folder, fileName;
    {
        CResourceScope scope(parObjResourceModule());
        CDIAG_DEFINFISSI dlg;
        if (dlg.DoModal() != IDOK) return;
        folder = dlg.folder;
        fileName = dlg.fileName;
    }
    // Built after the dialog has closed, because the constructor reads the settings that OnOK has
    // just stored.
    CINFISSI def;
    def.fileName = fileName;
    ads_name innerEnt{}, outerEnt{};
    const Pick first = pickContour(
        "\nSelezionare cerchio o polilinea del contorno di foratura interno del muro/Invio se senza forature:", innerEnt,
        def.inner);
    if (first == Pick::Cancelled) return;
    if (first == Pick::None || def.inner.size() < 3) {
        gcutPrintf("\nOggetto selezionato non valido");
        return;
    }
    highlightEntity(innerEnt, 0);
    bool outerPicked = false;
    // Captures by reference, so it sees outerPicked change later. The exits from here on call it
    // to take the highlighting off again.
    auto unhighlight = [&] {
        highlightEntity(innerEnt, 1);
        if (outerPicked) highlightEntity(outerEnt, 1);
    };
    const Pick second = pickContour(
        "\nSelezionare cerchio o polilinea del contorno di foratura esterno del muro/Invio se uguali:", outerEnt,
        def.outer);
    if (second == Pick::Cancelled) {
        unhighlight();
        return;
    }
    if (second == Pick::Taken) {
        if (def.outer.size() < 3) {
            gcutPrintf("\nOggetto selezionato non valido");
            unhighlight();
            return;
        }
        outerPicked = true;
        highlightEntity(outerEnt, 0);
    } else {
        // An empty outer ring is how writeDefinitionBody knows that the two faces are equal.
        def.outer.clear();
    }

    OutlineGraph graph(gTolerance);
    graph.collectFromDrawing(getPrintScaleFactor(0));
    def.components = readComponentLabels(graph);

    std::string body = "DIS\n" + def.group + "\n";
    // The result is not tested: the one case that returns false, an inner contour under three
    // points, has already ended the command above.
    def.writeDefinitionBody(body);
    const std::string path = folder + "/" + def.fileName + ".txt";
    if (!writeFileBytesAtomic(path, utf8ToCp1252(body))) {
        gcutPrintf("\nNon riesco ad aprire il file: %s", path.c_str());
        unhighlight();
        return;
    }
    std::error_code ec;
    const std::string picture = folder + "/" + def.fileName + ".bmp";
    // An existing picture is kept, also when the definition is overwritten. A failed copy is left
    // in ec and does not stop the command, as the definition is already written.
    if (!std::filesystem::exists(picture, ec))
        std::filesystem::copy_file(folder + "/" + kDefaultPicture, picture, std::filesystem::copy_options::skip_existing, ec);
    unhighlight();
}
