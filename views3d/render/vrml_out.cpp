/*
 * Builds a VRML 2.0 world as one growing string and writes it to disk once it is complete. The
 * command creates a CVrmlOut, whose constructor loads the view, the settings and the layer table;
 * buildWorld then appends header, viewpoints, lights and shapes to out_, in that order. Faces
 * reach the text through VrmlFaceSink, which the scene walk calls: it sorts them into groups by
 * layer, merges their vertices and hands each group to writeShape when its block reference or the
 * drawing ends. The table code at the top reads and writes the rows that supply background colours
 * and materials.
 */
#include "views3d/render/vrml_out.h"

#include <algorithm>
#include <cmath>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/storey_layer.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "views3d/render/pov_scene.h"
#include "views3d/render/scene_faces.h"

namespace {

constexpr int kSetupUnit = 5;        // SFTMTCM
constexpr int kSetupHeadlight = 312; // SETVRML_LOSS
// Serves as a limit both for squared lengths and for plain values. As a squared length it stands
// for about 0.00035, so a view direction within some 0.02 degrees of vertical counts as vertical.
constexpr double kEps23 = 1.0 / 8388608.0;
// Half the field of view that VRML assumes when a Viewpoint names none, in radians.
// writeViewpoints relies on this, since its "Default" entry writes no fieldOfView.
constexpr double kHalfView = 0.392699;

void num(std::string& out, double v, int decimals)
{
    // A value that is not finite would make the world unreadable.
    appendCFixed(out, std::isfinite(v) ? v : 0.0, decimals);
}

void triple(std::string& out, const double* v, int decimals, const char* sep = " ")
{
    num(out, v[0], decimals);
    out += sep;
    num(out, v[1], decimals);
    out += sep;
    num(out, v[2], decimals);
}

// The top byte is ignored, so colours with and without a method byte give the same result:
// 0xC2FF8000 yields 1.0, 0.502, 0.0.
void rgbOf(uint32_t packed, double rgb[3])
{
    rgb[0] = ((packed >> 16) & 0xFF) / 255.0;
    rgb[1] = ((packed >> 8) & 0xFF) / 255.0;
    rgb[2] = (packed & 0xFF) / 255.0;
}

// On failure v is left as it was, so the caller must supply its own fallback. The negated test
// also turns away NaN, which a plain l <= 0 would let through.
bool normalise(double v[3])
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(l > 0.0) || !std::isfinite(l)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= l;
    return true;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double a[3], const double b[3], double r[3])
{
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}
// Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN.
double clampCos(double c) { return std::clamp(c, -1.0, 1.0); }

// A rotation as a unit quaternion; the default value is the identity, which lookAtOrientation uses
// for a view straight down.
struct Quat {
    double x = 0, y = 0, z = 0, w = 1;
};
// The axis must have unit length, otherwise the result is not a unit quaternion and rotate would
// also scale.
Quat fromAxisAngle(const double a[3], double angle)
{
    const double s = std::sin(angle / 2);
    return {a[0] * s, a[1] * s, a[2] * s, std::cos(angle / 2)};
}
// The product applies b first and then a, so the order of the arguments matters.
Quat mul(const Quat& a, const Quat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Computes q * v * conjugate(q). The conjugate stands in for the inverse, which holds for unit
// quaternions only.
void rotate(const Quat& q, const double v[3], double r[3])
{
    const Quat p{v[0], v[1], v[2], 0};
    const Quat c{-q.x, -q.y, -q.z, q.w};
    const Quat t = mul(mul(q, p), c);
    r[0] = t.x, r[1] = t.y, r[2] = t.z;
}

// Different cells may share a key. That costs only extra comparisons, because findOrAddVertex
// tests the actual points before it merges.
uint64_t cellKey(int64_t x, int64_t y, int64_t z)
{
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h;
}

// Rounds down rather than towards zero, so -0.5 falls in cell -1 and not with 0.5 in cell 0. The
// limits come before the cast because converting a double outside the int64_t range is undefined;
// NaN fails the first test and lands in the lowest cell.
int64_t cellOf(double v, double size)
{
    const double c = std::floor(v / size);
    // Far-off or broken coordinates share the outermost cells; the comparison still decides.
    if (!(c > -4.0e18)) return static_cast<int64_t>(-4.0e18);
    if (!(c < 4.0e18)) return static_cast<int64_t>(4.0e18);
    return static_cast<int64_t>(c);
}

// The group lists of the walk: one for model space, one more for each block reference open.
class VrmlFaceSink final : public render::SceneFaceSink {
public:
    explicit VrmlFaceSink(CVrmlOut& out) : out_(out) { lists_.emplace_back(); }
    void polygon(const OdGePoint3d* c, int n, const std::string& layer) override { add(c, n, layer); }
    void solid(const OdDbEntity&, const std::string&) override {} // faces only
    void face(const OdGePoint3d c[4], const std::string& layer) override
    {
        // The first corner on its successor is left out (a triangle stored with a repeated corner).
        int k = -1;
        // Stops at the first match, so one corner at most is dropped. For corners A, B, C, C the
        // match is i = 2 and A, B, C remain, which add stores as a triangle with -1 in the fourth
        // place.
        for (int i = 0; i < 4 && k < 0; ++i)
            if (arePointsCoincident(c[i], c[(i + 1) % 4], 1)) k = i;
        OdGePoint3d kept[4];
        int n = 0;
        for (int i = 0; i < 4; ++i)
            if (i != k) kept[n++] = c[i];
        add(kept, n, layer);
    }
    void beginBlockReference() override { lists_.emplace_back(); }
    // The shapes of a block reference are written as soon as it closes, thus ahead of those of the
    // space around it. Each call must match a beginBlockReference, or the list of model space
    // would be popped instead.
    void endBlockReference() override
    {
        flush(lists_.back());
        lists_.pop_back();
    }
    // Writes what is still open, model space last. It is called only after a walk that was not
    // cancelled.
    void finish()
    {
        while (!lists_.empty()) {
            flush(lists_.back());
            lists_.pop_back();
        }
    }

private:
    // byName holds positions in groups, not pointers, because the vector may move its elements as
    // it grows.
    struct List {
        std::vector<VrmlLayerGroup> groups;
        std::unordered_map<std::string, size_t> byName;
    };
    void add(const OdGePoint3d* c, int n, const std::string& layer)
    {
        List& l = lists_.back();
        VrmlLayerGroup& g = CVrmlOut::findOrAddLayerGroup(layer, l.groups, l.byName);
        // Unused places stay -1; writeShape tells a triangle from a quadrilateral by the fourth
        // one.
        std::array<int, 4> f{-1, -1, -1, -1};
        for (int i = 0; i < n && i < 4; ++i) f[i] = CVrmlOut::findOrAddVertex(c[i], g);
        g.faces.push_back(f);
    }
    // The most recently created group first.
    void flush(List& l)
    {
        for (auto it = l.groups.rbegin(); it != l.groups.rend(); ++it) out_.writeShape(*it);
        l.groups.clear();
        l.byName.clear();
    }
    CVrmlOut& out_;
    std::vector<List> lists_;
};

} // namespace

// ---- LAYERVRML.DEF --------------------------------------------------------------------------

bool AA_LAYERVRML::isCategory() const { return name.starts_with("**"); }

// Every line becomes a row, even one without usable numbers, so the order and number of rows
// survive reading and writing back. The four numbers are taken together or not at all:
// "Muri,2,3,0,16711680" gives 2, 3, 0 and pure red, while a line that breaks off after the 3 keeps
// its name and four zeros.
void AAR_LAYERVRML::parseLayerVrmlDef(std::string_view fileBytes)
{
    clear();
    for (const std::string& line : splitTextLines(fileBytes)) {
        AA_LAYERVRML row;
        size_t i = 0;
        std::string name;
        const bool named = scanCField(line, i, name);
        if (named) row.name = name;
        int r = 0, s = 0, t = 0;
        // Read as a real because a packed colour with its top byte set exceeds a signed int:
        // 0xC2FF0000 is 3271491584. A double holds every 32-bit integer exactly.
        double colour = 0;
        size_t j = i;
        // The colour is an unsigned 32-bit value; anything else leaves the numbers at zero.
        if (named && scanComma(line, j) && scanCInt(line, j, r) && scanComma(line, j) && scanCInt(line, j, s) &&
            scanComma(line, j) && scanCInt(line, j, t) && scanComma(line, j) && scanCReal(line, j, colour) &&
            colour >= 0 && colour <= 4294967295.0 && colour == std::floor(colour)) {
            row.reflection = r, row.shininess = s, row.transparency = t;
            row.colour = static_cast<uint32_t>(colour);
        }
        push_back(std::move(row));
    }
}

bool AAR_LAYERVRML::readLayerVrmlDefFile(const std::string& path)
{
    clear();
    std::string bytes;
    if (!readFileBytes(path, bytes)) return false;
    parseLayerVrmlDef(bytes);
    return true;
}

bool AAR_LAYERVRML::readLayerVrmlDefFile()
{
    clear();
    std::string path;
    if (gcedFindFile(kLayerVrmlDef, path) != RTNORM) return false;
    readLayerVrmlDefFile(path);
    return true;
}

// A category row is written as its name and a comma, so any numbers it was read with are not kept.
// Other rows always get all four numbers, zeros included.
std::string AAR_LAYERVRML::layerVrmlDefBytes() const
{
    std::vector<std::string> lines;
    lines.reserve(size());
    for (const AA_LAYERVRML& r : *this) {
        if (r.isCategory())
            lines.push_back(r.name + ",");
        else
            lines.push_back(r.name + "," + std::to_string(r.reflection) + "," + std::to_string(r.shininess) + "," +
                            std::to_string(r.transparency) + "," + std::to_string(r.colour));
    }
    return encodeTextLines(lines, true);
}

bool AAR_LAYERVRML::writeLayerVrmlDefFile(const std::string& path) const
{
    return writeFileBytesAtomic(path, layerVrmlDefBytes());
}

bool AAR_LAYERVRML::writeLayerVrmlDefFile() const
{
    std::string path;
    if (gcedFindFile(kLayerVrmlDef, path) != RTNORM) return false;
    return writeLayerVrmlDefFile(path);
}

// The pointer leads into the vector itself and is valid only until the table is changed. A null
// result tells the caller to keep its defaults.
const AA_LAYERVRML* AAR_LAYERVRML::find(std::string_view name) const
{
    for (const AA_LAYERVRML& r : *this)
        if (equalsNoCase(r.name, name)) return &r;
    return nullptr;
}

// ---- CVrmlOut -------------------------------------------------------------------------------

CVrmlOut::CVrmlOut()
{
    unitFactor = getSetupRealOr(kSetupUnit, 1.0);
    sysVarPoint("VIEWDIR", viewDir);
    // writeViewpoints multiplies this vector by a distance, so it must have unit length. If it
    // cannot be normalised, the view from straight above is used.
    if (!normalise(viewDir)) viewDir[0] = 0, viewDir[1] = 0, viewDir[2] = 1;
    sysVarPoint("VIEWCTR", viewCtr);
    viewSize = sysVarReal("VIEWSIZE", 1.0);
    getSetupShort(kSetupHeadlight, headlight);
    // The result is not needed: without the file the table is empty, every find returns null, and
    // the built-in background and material values stand.
    layers.readLayerVrmlDefFile();
}

// Must come first, since a VRML file is recognised by its opening line.
void CVrmlOut::writeHeader()
{
    out_ += "#VRML V2.0 utf8\n#Elaborato con Edifex BIM versione 2020\n";
    out_ += headlight ? "NavigationInfo {\nheadlight TRUE\n}\n" : "NavigationInfo {\nheadlight FALSE\n}\n";
    out_ += "Transform {\nrotation 1 0 0 1.57\nchildren [\nBackground {\n";
    // Defaults for background rows missing from the table. A row that is present but had no usable
    // numbers has colour 0 and so gives black.
    double high[3] = {0, 0, 1}, low[3] = {0.5, 0.3, 0.3}, ground[3] = {0.4, 0.4, 0.4};
    if (const AA_LAYERVRML* r = layers.find("CieloAlto")) rgbOf(r->colour, high);
    if (const AA_LAYERVRML* r = layers.find("CieloBasso")) rgbOf(r->colour, low);
    if (const AA_LAYERVRML* r = layers.find("ColoreBase")) rgbOf(r->colour, ground);
    out_ += "skyColor [";
    triple(out_, high, 2);
    out_ += ", ";
    triple(out_, low, 2);
    out_ += "]\nskyAngle [1.3 1.8]\ngroundColor [";
    triple(out_, ground, 2);
    out_ += ", ";
    triple(out_, ground, 2);
    out_ += "]\n}\n]\n}\n";
}

// VRML's unrotated camera looks along -z with +y up. The result is built from two turns: q1
// carries -z onto the view direction d, then q2 rolls about d until the camera's up vector meets
// u, the part of the drawing's z axis at right angles to d. Looking along +y, q1 is a quarter turn
// about x that already brings y onto z, q2 adds nothing, and the result is axis 1 0 0, angle
// 1.5708.
void CVrmlOut::lookAtOrientation(const double eye[3], const double target[3], double axis[3], double& angle)
{
    double d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    if (!normalise(d)) d[0] = 0, d[1] = 0, d[2] = -1;
    const double Z[3] = {0, 0, 1};
    double u[3] = {Z[0] - dot(Z, d) * d[0], Z[1] - dot(Z, d) * d[1], Z[2] - dot(Z, d) * d[2]};
    if (dot(u, u) < kEps23) {
        // Looking straight up or down: the drawing's y axis is up on the screen, as in plan.
        const double Y[3] = {0, 1, 0};
        for (int i = 0; i < 3; ++i) u[i] = Y[i] - dot(Y, d) * d[i];
    }
    normalise(u);
    Quat q1;
    if (d[0] * d[0] + d[1] * d[1] < kEps23) {
        // Straight up needs a half turn, for which the cross product gives no axis, so y is used.
        // Straight down is the unrotated camera, and q1 stays the identity.
        if (d[2] > 0) q1 = {0, 1, 0, 0};
    } else {
        // This is (0, 0, -1) x d, the axis of the shortest turn from -z to d.
        double a[3] = {d[1], -d[0], 0};
        normalise(a);
        q1 = fromAxisAngle(a, std::acos(clampCos(-d[2])));
    }
    const double y[3] = {0, 1, 0};
    double e[3];
    rotate(q1, y, e);
    double b[3];
    cross(e, u, b);
    // The cross product vanishes when e and u are equal or opposite. If equal, the angle is 0 and
    // any axis will do. Opposite happens for d = (0, -1, 0): e is -z, u is +z, and the substitute
    // (0, -u[2], u[1]) is (0, -1, 0), along d itself, so the half turn rolls the camera without
    // changing where it looks.
    if (dot(b, b) < kEps23) {
        b[0] = 0, b[1] = -u[2], b[2] = u[1];
        if (dot(b, b) < kEps23) b[0] = u[2], b[1] = 0, b[2] = -u[0];
    }
    normalise(b);
    const Quat q2 = fromAxisAngle(b, std::acos(clampCos(dot(e, u))));
    const Quat q = mul(q2, q1);
    const double half = std::acos(clampCos(q.w));
    angle = 2 * half;
    const double s = std::sin(half);
    // With almost no rotation the division by s would blow up, so any unit axis serves.
    if (std::fabs(s) < kEps23) {
        axis[0] = 1, axis[1] = 0, axis[2] = 0;
    } else {
        axis[0] = q.x / s, axis[1] = q.y / s, axis[2] = q.z / s;
    }
}

namespace {

void appendPlace(std::string& out, const double eye[3], const double target[3])
{
    double axis[3], angle = 0;
    CVrmlOut::lookAtOrientation(eye, target, axis, angle);
    out += "position  ";
    triple(out, eye, 4);
    out += " \norientation  ";
    triple(out, axis, 4);
    out += ' ';
    num(out, angle, 4);
    out += '\n';
}

} // namespace

int CVrmlOut::writeViewpoints()
{
    // Distance from which viewSize just fills the default field of view: a viewSize of 10 gives 5
    // * 2.4142, about 12.07 units from the view centre.
    const double d = viewSize * 0.5 * std::cos(kHalfView) / std::sin(kHalfView);
    const double eye[3] = {viewCtr[0] + d * viewDir[0], viewCtr[1] + d * viewDir[1], viewCtr[2] + d * viewDir[2]};
    out_ += "Viewpoint {\n";
    appendPlace(out_, eye, viewCtr);
    out_ += "description \"Default\"\njump TRUE\n}\n";
    int picks = 0;
    for (;;) {
        ads_name ent;
        double pt[3];
        const int rc = gcedEntSel(kMsgVrmlCameraPrompt, ent, pt);
        if (rc == RTCAN) return 0;
        // Error 7 asks again; any other error ends the picking and keeps the viewpoints gathered
        // so far. Only RTCAN abandons the export.
        if (rc == RTERROR) {
            if (sysVarInt("ERRNO", 0) == 7) continue;
            return 1;
        }
        if (rc != RTNORM) continue;
        // Counted before the checks, so a rejected pick uses up its number: if the first pick is
        // refused, the next camera is "Punto di vista2".
        ++picks;
        ParametricObjectData data;
        if (!readParametricObjectData(ent, data) || !data.isDefinition("TMS_PROS") || data.count(35) != 1 ||
            data.count(40) != 1 || data.count(41) != 1) {
            gcutPrintf("%s", kMsgNotCamera);
            continue;
        }
        const double opening = data.parameter(40) * gPi / 180.0;
        // A field of view outside (0, 180) degrees is no view at all.
        if (!(opening > kEps23 && opening < gPi - kEps23)) {
            gcutPrintf("%s", kMsgBadOpening);
            continue;
        }
        // The camera's height comes from parameter 35, not from the insertion point.
        const double cam[3] = {data.position[0], data.position[1], data.parameter(35)};
        // A camera with rotation 0 looks along +y, hence the added quarter turn.
        const double heading = data.rotation + gPi / 2;
        const double tilt = data.parameter(41) * gPi / 180.0;
        // Only the direction to the target counts, because lookAtOrientation normalises it. With
        // rotation 0, tilt 0 and a unit factor of 1 the target lies 100 units along +y.
        const double reach = 100.0 * unitFactor;
        const double target[3] = {cam[0] + reach * std::cos(tilt) * std::cos(heading),
                                  cam[1] + reach * std::cos(tilt) * std::sin(heading), cam[2] + reach * std::sin(tilt)};
        out_ += "Viewpoint {\nfieldOfView ";
        num(out_, opening, 4);
        out_ += '\n';
        appendPlace(out_, cam, target);
        out_ += "description \"Punto di vista" + std::to_string(picks) + "\"\njump TRUE\n}\n";
    }
}

void CVrmlOut::writeLights()
{
    OdRbList filter(odutBuildList(-4, "<and", -3, 1001, kAppParametri, RTDXF0, "INSERT", -4, "and>", RTNONE));
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return;
    forEachInSelectionAndFree(ss, [&](const ads_name ent) {
        const int kind = parametricLightKind(ent);
        // Must precede the use of kKinds below, which kind indexes directly: 1 point, 2 spot, 3
        // directional.
        if (kind < 1 || kind > 3) return;
        ParametricObjectData data;
        if (!readParametricObjectData(ent, data)) return;
        // Each light its own colour: white unless it has one.
        const LightSettings s = lightSettingsOf(data, unitFactor);
        const double* pos = s.position;
        const double *rgb = s.rgb, intensity = s.intensity, cutOff = s.cone, beam = s.falloff;
        const double elevation = s.elevation, reach = s.distance;
        // VRML's ranges: intensities and colours 0..1, cone angles 0..pi/2 in radians.
        const double colour[3] = {std::clamp(rgb[0] / 255.0, 0.0, 1.0), std::clamp(rgb[1] / 255.0, 0.0, 1.0),
                                  std::clamp(rgb[2] / 255.0, 0.0, 1.0)};
        // An intensity of 1 becomes 0.4; from 2.5 upwards the result stays at 1.
        const double power = std::clamp(intensity * 0.4, 0.0, 1.0);
        const double eps = elevation * gPi / 180.0;
        // A negative distance turns the light round: with rotation and elevation 0 it shines along
        // -x instead of +x.
        const double sign = reach < 0 ? -1.0 : 1.0;
        const double dir[3] = {sign * std::cos(eps) * std::cos(data.rotation),
                               sign * std::cos(eps) * std::sin(data.rotation), sign * std::sin(eps)};
        static const char* const kKinds[] = {"", "PointLight", "SpotLight", "DirectionalLight"};
        out_ += kKinds[kind];
        out_ += " {\nintensity ";
        num(out_, power, 4);
        out_ += "\nambientIntensity 0.5\ncolor ";
        triple(out_, colour, 2);
        out_ += '\n';
        // The node types accept different fields: a directional light has no location or
        // attenuation, a point light no direction, and only a spot has cone angles.
        if (kind != 3) {
            out_ += "location ";
            triple(out_, pos, 2, ", ");
            out_ += '\n';
        }
        if (kind != 1) {
            out_ += "direction ";
            triple(out_, dir, 2, ", ");
            out_ += '\n';
        }
        if (kind != 3) out_ += "attenuation 1 0 0\n";
        if (kind == 2) {
            const double halfPi = gPi / 2;
            out_ += "cutOffAngle ";
            num(out_, std::clamp(cutOff * gPi / 180.0, 0.0, halfPi), 4);
            out_ += "\nbeamWidth ";
            num(out_, std::clamp(beam * gPi / 180.0, 0.0, halfPi), 4);
            out_ += '\n';
        }
        out_ += "}\n";
    });
}

void CVrmlOut::getLayerMaterial(const std::string& name, double& ambient, double& shininess, double& transparency,
                                double diffuse[3], double specular[3])
{
    // Red marks what was not found: the specular colour stays red without a table row, the diffuse
    // colour without a matching drawing layer. The two lookups are independent.
    ambient = 0.2, shininess = 0.2, transparency = 0.0;
    diffuse[0] = 1, diffuse[1] = 0, diffuse[2] = 0;
    specular[0] = 1, specular[1] = 0, specular[2] = 0;
    if (const AA_LAYERVRML* r = layers.find(name)) {
        // Tenths, kept within VRML's range whatever the file holds.
        ambient = std::clamp(r->reflection / 10.0, 0.0, 1.0);
        shininess = std::clamp(r->shininess / 10.0, 0.0, 1.0);
        transparency = std::clamp(r->transparency / 10.0, 0.0, 1.0);
        rgbOf(r->colour, specular);
    }
    // The layer table is read once per CVrmlOut, on the first shape. The flag is set before
    // reading, so a table that cannot be opened is not tried again for each shape.
    if (!diffuseRead_) {
        diffuseRead_ = true;
        if (OdDbDatabase* db = getWorkingDatabase()) {
            OdDbObjectPointer<OdDbLayerTable> table(db->getLayerTableId(), OdDb::kForRead);
            if (table.openStatus() == eOk)
                for (const OdDbObjectId& id : table->recordIds()) {
                    OdDbObjectPointer<OdDbLayerTableRecord> rec(id, OdDb::kForRead);
                    if (rec.openStatus() != eOk) continue;
                    std::string base;
                    getBaseLayerName(rec->getName(), base);
                    const std::string key = foldCaseUtf8(base);
                    // Several layers can share a base name; the first one met in the table decides
                    // the colour.
                    if (diffuse_.count(key)) continue;
                    const OdCmColor c = rec->color();
                    const uint32_t rgb =
                        c.isByColor() ? static_cast<uint32_t>(c.trueColor()) : gcedGetRGB(rec->colorIndex());
                    double v[3];
                    rgbOf(rgb, v);
                    diffuse_.emplace(key, std::array<double, 3>{v[0], v[1], v[2]});
                }
        }
    }
    auto it = diffuse_.find(foldCaseUtf8(name));
    if (it != diffuse_.end()) diffuse[0] = it->second[0], diffuse[1] = it->second[1], diffuse[2] = it->second[2];
}

// Names differing only in case share a group, which keeps the spelling seen first. The returned
// reference is valid only until another group is added, as the vector may then move.
VrmlLayerGroup& CVrmlOut::findOrAddLayerGroup(const std::string& name, std::vector<VrmlLayerGroup>& groups,
                                              std::unordered_map<std::string, size_t>& byName)
{
    auto [it, added] = byName.try_emplace(foldCaseUtf8(name), groups.size());
    if (added) {
        groups.emplace_back();
        groups.back().name = name;
    }
    return groups[it->second];
}

int CVrmlOut::findOrAddVertex(const OdGePoint3d& p, VrmlLayerGroup& g)
{
    // Cells four tolerances wide: a vertex within the tolerance lies in the point's own cell or
    // in a neighbour on a side the point is near, so most points look into one cell only.
    const double tol = gTolerance > 0.0 ? gTolerance : 0.0;
    // The search range of two tolerances is half a cell, so it touches at most two cells per axis
    // and eight in all. With tolerance 0.01 the cells are 0.04 wide: x = 0.06 needs cell 1 only, x
    // = 0.045 needs cells 0 and 1.
    const double size = tol > 0.0 ? 4.0 * tol : 1.0;
    const double v[3] = {p.x, p.y, p.z};
    int64_t cell[3], lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        cell[a] = cellOf(v[a], size);
        lo[a] = cellOf(v[a] - tol, size);
        hi[a] = cellOf(v[a] + tol, size);
    }
    int found = -1;
    for (int64_t x = lo[0]; x <= hi[0]; ++x)
        for (int64_t y = lo[1]; y <= hi[1]; ++y)
            for (int64_t z = lo[2]; z <= hi[2]; ++z) {
                auto it = g.cells.find(cellKey(x, y, z));
                if (it == g.cells.end()) continue;
                // The chain runs from newest to oldest, so the search goes on after a hit and
                // keeps the lowest number. The result is the same as scanning the vertex list from
                // its start.
                for (int k = it->second; k >= 0; k = g.nextInCell[k])
                    if ((found < 0 || k < found) && arePointsCoincident(g.vertices[k], p, 1)) found = k;
            }
    if (found >= 0) return found;
    const int n = static_cast<int>(g.vertices.size());
    g.vertices.push_back(p);
    // The new vertex becomes the head of its cell's chain. If vertex 2 was the head and 5 is
    // added, nextInCell[5] becomes 2 and the cell then points to 5; the old head must be saved
    // before it is overwritten. nextInCell grows in step with vertices.
    auto [it, added] = g.cells.try_emplace(cellKey(cell[0], cell[1], cell[2]), n);
    g.nextInCell.push_back(added ? -1 : it->second);
    it->second = n;
    return n;
}

void CVrmlOut::writeShape(const VrmlLayerGroup& g)
{
    double ambient, shininess, transparency, diffuse[3], specular[3];
    getLayerMaterial(g.name, ambient, shininess, transparency, diffuse, specular);
    ++shapesWritten;
    out_ += "Shape {\nappearance Appearance {\nmaterial Material {\nambientIntensity ";
    num(out_, ambient, 4);
    out_ += "\ndiffuseColor ";
    triple(out_, diffuse, 4);
    out_ += "\nspecularColor ";
    triple(out_, specular, 4);
    out_ += "\nemissiveColor 0.0 0.0 0.0\nshininess ";
    num(out_, shininess, 4);
    out_ += "\ntransparency ";
    num(out_, transparency, 4);
    out_ += "\n}}\ngeometry IndexedFaceSet {\ncoord Coordinate { point [\n";
    for (const OdGePoint3d& v : g.vertices) {
        const double c[3] = {v.x, v.y, v.z};
        triple(out_, c, 4);
        out_ += '\n';
    }
    out_ += "]}\ncoordIndex [\n";
    // Faces go out in the reverse of the order read, while the vertices above keep theirs, since
    // the faces refer to them by position.
    for (auto it = g.faces.rbegin(); it != g.faces.rend(); ++it) {
        const std::array<int, 4>& f = *it;
        const int n = f[3] < 0 ? 3 : 4;
        for (int i = 0; i < n; ++i) {
            out_ += std::to_string(f[i]);
            out_ += ' ';
        }
        out_ += "-1\n";
    }
    // With solid FALSE both sides of a face are drawn, so the direction in which its corners run
    // does not hide it. A crease angle of 0 keeps the edges between faces sharp.
    out_ += "]\ncreaseAngle 0.0\nsolid FALSE\n}}\n";
}

bool CVrmlOut::writeModelSpace()
{
    VrmlFaceSink sink(*this);
    render::SceneFaceWalk walk(sink);
    const render::SceneWalkResult r = walk.walkDrawing();
    // Shapes of block references already closed are in out_ by now; the false result makes
    // writeFile discard them.
    if (r.cancelled) return false;
    sink.finish();
    return true;
}

bool CVrmlOut::buildWorld(std::string& text)
{
    out_.clear();
    shapesWritten = 0;
    writeHeader();
    bool complete = writeViewpoints() == 1;
    if (complete) {
        writeLights();
        complete = writeModelSpace();
        if (!complete) gcutPrintf("%s", kMsgSceneCancelled);
    }
    // The text is handed over even when the result is false and it is only partial, so callers
    // must test the result. The clear afterwards is needed because a moved-from string has no
    // specified content.
    text = std::move(out_);
    out_.clear();
    return complete;
}

bool CVrmlOut::writeFile(const std::string& file)
{
    std::string text;
    // The file is not touched until the whole world exists, so a cancelled export leaves an
    // earlier file as it was.
    if (!buildWorld(text)) return false;
    if (!writeTextFileCrLf(file, text)) {
        gcutPrintf(kMsgSceneNotWritten, file.c_str());
        return false;
    }
    return true;
}

void cmdWRLOUT()
{
    CVrmlOut vrml;
    std::string name = sysVarString("DWGNAME");
    // Drops a three-letter extension, "casa.dwg" becoming "casa", so that the dialog can propose
    // its own. Names of four characters or fewer are left alone.
    if (name.size() > 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    resbuf* result = nullptr;
    if (gcedGetFileNavDialog("Nome del file di estrazione", name.c_str(), "wrl", "vrmlOut", 3, &result) != RTNORM)
        return;
    OdRbList owned(result);
    if (result && result->restype == RTSTR && result->resval.rstring) vrml.writeFile(result->resval.rstring);
}
