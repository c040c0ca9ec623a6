/*
 * Turns the drawing into the text of a POV-Ray scene and writes it to a file. The CPovRay
 * constructor takes a snapshot of settings and view, chooseCamera picks a camera object or the
 * current view, and writeScene has buildScene append to out_ in turn the includes, radiosity,
 * camera, lights, ambient light, backdrop and geometry. The drawing walk hands faces and solids to
 * a sink on the same out_, and both ask faceMaterial for their material, found by layer in
 * PovMaterialTable. A refused camera or a cancelled walk ends the job before the file is touched.
 */
#include "views3d/render/pov_scene.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/storey_layer.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/gced.h"
#include "projectdata/registry_vars.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "ui/afxwin.h"
#include "views3d/faceting/export_solid_faces.h"
#include "views3d/render/pov_include.h"
#include "views3d/render/pov_tables.h"
#include "views3d/render/scene_faces.h"

namespace {

constexpr int kSetupUnit = 5;            // SFTMTCM
constexpr int kSetupPhotoDistance = 259; // SETPOVIMGDIST
constexpr int kSetupGroundHeight = 260;  // SETPOVPIANOQZ
constexpr int kSetupPhotoOn = 315;       // SETPOVEDFIMG
constexpr int kSetupGroundOn = 316;      // SETPOVPIANOORI
constexpr int kSetupSkyOn = 317;         // SETPOVSFERACEL
constexpr int kSetupPhotoFile = 318;     // SETPOVFILEIMG
constexpr int kSetupCurveLength = 323;   // SETSEZAPPROXCURVI
constexpr const char* kAppParaspec = "EDFX5$_$PARASPEC-";
constexpr const char* kGroundLayer = "povRayPiano";
// Two to the power of minus 23: a sine smaller than this counts as zero in faceMaterial.
constexpr double kEps23 = 1.0 / 8388608.0;
// Degrees per radian: multiply to get degrees, divide to get radians.
const double kDeg = 180.0 / gPi;

// Small formatting helpers: numbers in the C format whatever the locale.
std::string f(double v, int decimals) { return formatCFixed(v, decimals); }
// Reads exactly three numbers from p. The separator changes with the statement being written; the
// angle brackets are left to the caller.
std::string vec(const double* p, int decimals, const char* sep = ", ")
{
    return f(p[0], decimals) + sep + f(p[1], decimals) + sep + f(p[2], decimals);
}

struct RadiosityRow {
    double pretraceEnd;
    int count, nearest;
    double errorBound;
    int recursion;
    double lowError, minimumReuse;
};
// Indexed by the quality, 0 to 4, in the order of the list in the preferences dialog. Going down
// the rows, more rays are counted and the permitted error shrinks, so rendering takes longer.
constexpr RadiosityRow kRadiosity[5] = {
    {0.08, 10, 3, 1.8, 1, 0.7, 0.008},   {0.06, 35, 5, 1.0, 2, 0.5, 0.01},    {0.04, 100, 8, 0.2, 3, 0.4, 0.02},
    {0.02, 200, 10, 0.03, 4, 0.3, 0.03}, {0.01, 500, 15, 0.01, 5, 0.2, 0.04},
};

double distance3(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void readColour(const char* name, int rgb[3])
{
    int v = 0;
    readUserVariable(name, &v, nullptr, nullptr);
    unpackPovColour(v, rgb);
}

// The writer of the solids' polygons asks the scene for each polygon's material.
class SolidMaterials final : public faceting::PovMaterialWriter {
public:
    // Holds references, so the scene and the table must outlive it. It lets the solid writer reach
    // faceMaterial and give a solid's polygons the same materials as plain faces.
    SolidMaterials(CPovRay& pov, PovMaterialTable& table) : pov_(pov), table_(table) {}
    std::string materialText(const double plane[4], const std::string& layer) override
    {
        return pov_.faceMaterial(plane, layer, table_);
    }

private:
    CPovRay& pov_;
    PovMaterialTable& table_;
};

class PovFaceSink final : public render::SceneFaceSink {
public:
    // out is the scene's own out_, so whatever the walk delivers lands straight after the text
    // already written.
    PovFaceSink(CPovRay& pov, PovMaterialTable& table, std::string& out)
        : pov_(pov), table_(table), out_(out), solids_(pov, table)
    {
    }
    void polygon(const OdGePoint3d* c, int n, const std::string& layer) override
    {
        // The first three vertices are used below, so n must be at least 3.
        ++polygons;
        faceting::appendPovPolygonPoints(out_, c, n);
        // The plane is taken from the first three vertices. If they lie on one line the normal has
        // no length and the plane stays all zeros, which faceMaterial accepts without dividing by
        // zero.
        const OdGeVector3d normal = (c[1] - c[0]).crossProduct(c[2] - c[0]);
        const double len = normal.length();
        double plane[4] = {0, 0, 0, 0};
        if (len > 0.0) {
            plane[0] = normal.x / len, plane[1] = normal.y / len, plane[2] = normal.z / len;
            // Chosen so that ax + by + cz + d = 0 on the face: a horizontal face at z = 3 with its
            // normal upwards gets d = -3.
            plane[3] = -(plane[0] * c[0].x + plane[1] * c[0].y + plane[2] * c[0].z);
        }
        out_ += '\n';
        // The material belongs inside the polygon block, after the points and before the closing
        // brace added next.
        out_ += pov_.faceMaterial(plane, layer, table_);
        out_ += "}\n";
    }
    // Counts the faces received by polygon; those written through solid are not included.
    long polygons = 0;
    void solid(const OdDbEntity& s, const std::string&) override
    {
        std::ostringstream text;
        Matrix4x4 I;
        setIdentityMatrix(&I);
        // The identity matrix leaves the solid's coordinates as they are. The layer passed to
        // solid is not used, since the writer names a layer for each polygon when it asks solids_
        // for a material.
        faceting::writeSolidPolygons(text, s, I, pov_.targetSegment, solids_);
        out_ += text.str();
    }

private:
    CPovRay& pov_;
    PovMaterialTable& table_;
    std::string& out_;
    SolidMaterials solids_;
};

} // namespace

int parametricLightKind(const ads_name ent)
{
    // -1 stands for anything that is not a light: another class of object, no data of the
    // application, or no usable kind.
    if (getParametricObjectClassCode(ent) != 49) return -1;
    // spec owns the chain and app points into it, so app and rb are valid just as long as spec
    // lives.
    OdRbList spec(getEntityXdata(ent, kAppParaspec));
    const resbuf* app = spec ? findXdataApp(spec.get(), kAppParaspec) : nullptr;
    if (!app) return -1;
    // The data is a run of pairs, a 1070 parameter number followed by its value, hence the step of
    // two. The walk stops at the first item that is not a number, or at a number with no value
    // behind it.
    for (const resbuf* rb = app->rbnext; rb && rb->restype == 1070 && rb->rbnext; rb = rb->rbnext->rbnext) {
        if (rb->resval.rint != 34) continue;
        const resbuf* v = rb->rbnext;
        // The kind may be stored as a real or as an integer: 2.0 and 2 both give 2. Another type
        // gives -1.
        return v->restype == 1040 ? static_cast<int>(v->resval.rreal) : v->restype == 1070 ? v->resval.rint : -1;
    }
    return -1;
}

LightSettings lightSettingsOf(const ParametricObjectData& data, double unitFactor)
{
    LightSettings s;
    for (int i = 0; i < 3; ++i) s.position[i] = data.position[i];
    // The distance used when parameter 51 is missing: one metre in drawing units, as unitsPerMetre
    // is also 100 times the factor.
    s.distance = 100.0 * unitFactor;
    for (const auto& [n, v] : data.parameters) {
        switch (n) {
        case 45:
            // A height above the insertion point, added to its z rather than replacing it: z 300
            // and a value of 270 give 570.
            s.position[2] += v;
            break;
        case 46:
            s.cone = v;
            break;
        case 47:
            s.falloff = v;
            break;
        case 48:
            s.tightness = v;
            break;
        case 49:
            s.elevation = v;
            break;
        case 51:
            s.distance = v;
            break;
        case 59:
            s.intensity = v;
            break;
        case 60:
            s.rgb[0] = v;
            break;
        case 61:
            s.rgb[1] = v;
            break;
        case 62:
            s.rgb[2] = v;
            break;
        default:
            break;
        }
    }
    return s;
}

void unpackPovColour(int value, int rgb[3])
{
    // Red is the low byte, as packPovColour stores it: 16711680 (0xFF0000) gives {0, 0, 255}. The
    // masks discard bits above the third byte.
    rgb[0] = value & 0xFF;
    rgb[1] = (value >> 8) & 0xFF;
    rgb[2] = (value >> 16) & 0xFF;
}

// ---- materials ----------------------------------------------------------------------------------

PovMaterialTable::PovMaterialTable(AAR_LAYERPOV rows) : rows_(std::move(rows))
{
    // Keys are case-folded, so lookups must fold too. try_emplace keeps the first row when a layer
    // occurs twice. The map holds indexes into rows_, which must not be reordered afterwards.
    for (size_t i = 0; i < rows_.size(); ++i) first_.try_emplace(foldCaseUtf8(rows_[i].layerName), i);
}

const AA_LAYERPOV* PovMaterialTable::rowOf(const std::string& layerBase) const
{
    // The row returned belongs to the table and lasts as long as the table does; null means that
    // the layer has no row.
    auto it = first_.find(foldCaseUtf8(layerBase));
    return it == first_.end() ? nullptr : &rows_[it->second];
}

const char* PovMaterialTable::colourName(const std::string& layerBase)
{
    // The layer table is read on the first request and kept. The flag is set before the attempt,
    // so a failed read is not repeated for every face; the layers then all come out as Red.
    if (!coloursRead_) {
        coloursRead_ = true;
        if (OdDbDatabase* db = getWorkingDatabase()) {
            OdDbObjectPointer<OdDbLayerTable> table(db->getLayerTableId(), OdDb::kForRead);
            if (table.openStatus() == eOk)
                for (const OdDbObjectId& id : table->recordIds()) {
                    OdDbObjectPointer<OdDbLayerTableRecord> rec(id, OdDb::kForRead);
                    if (rec.openStatus() != eOk) continue;
                    std::string base;
                    getBaseLayerName(rec->getName(), base);
                    // Several layers can share one base name; the first one met gives the colour
                    // for them all.
                    colours_.try_emplace(foldCaseUtf8(base), rec->colorIndex());
                }
        }
    }
    auto it = colours_.find(foldCaseUtf8(layerBase));
    if (it == colours_.end()) return "Red";
    static const char* const kNames[] = {"Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"};
    const int c = it->second;
    // Colour index 1 gives Red and 7 White; indexes outside that range become Gray. The names are
    // identifiers from colors.inc, which buildScene includes at the top of the scene.
    return c >= 1 && c <= 7 ? kNames[c - 1] : "Gray";
}

// ---- CPovRay --------------------------------------------------------------------------------

CPovRay::CPovRay()
{
    unitFactor = getSetupRealOr(kSetupUnit, 1.0);
    // A factor of 1 makes 100 drawing units to the metre, a factor of 10 makes 1000.
    unitsPerMetre = unitFactor / 0.01;
    photoDistance = getSetupRealOr(kSetupPhotoDistance, 3000.0);
    targetSegment = getSetupRealOr(kSetupCurveLength, 40.0);
    // The view is read here once; a view changed after construction is not picked up.
    sysVarPoint("VIEWDIR", viewDir);
    sysVarPoint("VIEWCTR", viewCtr);
    sysVarPoint("TARGET", target);
    viewSize = sysVarReal("VIEWSIZE", 1.0);
    double extMin[3] = {0, 0, 0}, extMax[3] = {0, 0, 0};
    sysVarPoint("EXTMIN", extMin);
    sysVarPoint("EXTMAX", extMax);
    // The largest distance among the two corners of the extents and the view centre. With corners
    // (0,0,0) and (300,400,0) and the centre at (150,200,0) it is 500, the diagonal. writeCamera
    // places the parallel view's eye this far back.
    sceneSize = std::max({distance3(extMin, extMax), distance3(extMin, viewCtr), distance3(extMax, viewCtr)});
    lensLength = sysVarReal("LENSLENGTH", 50.0);
    viewMode = sysVarInt("VIEWMODE", 0);
    getSetupShort(kSetupPhotoOn, photoOn);
    photoFile = getSetupStringOr(kSetupPhotoFile, "");
    readUserVariable("povIntAmbiente", nullptr, &ambientIntensity, nullptr);
    groundHeight = getSetupRealOr(kSetupGroundHeight, 0.0);
    readUserVariable("povBrightness", nullptr, &brightness, nullptr);
    readUserVariable("povGrayHold", nullptr, &grayThreshold, nullptr);
    getSetupShort(kSetupGroundOn, groundOn);
    getSetupShort(kSetupSkyOn, skyOn);
    readUserVariable("qualitaRadiosity", &radiosityQuality, nullptr, nullptr);
    readColour("povColAmbiente", ambient);
    readColour("povColSfondo", background);
    readColour("povColZenit", zenith);
    readColour("povColOrizzonte", horizon);
    // There is no separate switch: a brightness of 0 turns radiosity off.
    radiosityOn = brightness > 0.0;
    int noLights = 0;
    readUserVariable("povSenzaLuci", &noLights, nullptr, nullptr);
    radiosityNoLights = noLights > 0;
}

bool CPovRay::chooseCamera()
{
    // The prompt repeats until a camera object is picked, the current view is accepted or the user
    // cancels. False means cancel alone.
    for (;;) {
        double pt[3];
        ads_name ent;
        const int rc =
            gcedEntSel("\nSelezionare apparecchio fotografico o INVIO per elaborare la vista corrente:", ent, pt);
        if (rc == RTCAN) return false;
        if (rc == RTERROR) {
            // ERRNO 7 is a pick that hit nothing, so the question is asked again. Other errors,
            // such as a plain Enter, select the current view.
            if (sysVarInt("ERRNO", 0) == 7) continue;
            cameraChosen = false;
            return true;
        }
        if (rc != RTNORM) {
            cameraChosen = false;
            return true;
        }
        ParametricObjectData data;
        if (readParametricObjectData(ent, data) && data.isDefinition("TMS_PROS")) {
            // ads_name is an array and cannot be assigned whole, so its two parts are copied.
            // writeCamera reads the object again from this name.
            cameraObject[0] = ent[0], cameraObject[1] = ent[1];
            cameraChosen = true;
            return true;
        }
        gcutPrintf("%s", kMsgNotCamera);
    }
}

bool CPovRay::writeRadiosity()
{
    if (!radiosityOn) return true;
    int q = radiosityQuality;
    // The stored number indexes a table of five rows, so a value outside 0 to 4 is reported and
    // the middle row is used.
    if (q < 0 || q > 4) {
        gcutPrintf(kMsgBadRadiosityQuality, q);
        q = 2;
    }
    // A copy, because the block below changes some of its values for a scene lit without lamps.
    // The counts and the low error factor still follow the chosen quality.
    RadiosityRow r = kRadiosity[q];
    if (radiosityNoLights) {
        r.pretraceEnd = 0.005;
        r.errorBound = 1.0;
        r.recursion = 1;
        r.minimumReuse = 0.1;
    }
    // Three decimals are needed here: a minimum reuse of 0.008 or a pretrace end of 0.005 would
    // lose its value with two.
    out_ += "global_settings { radiosity { \npretrace_start 0.08\npretrace_end " + f(r.pretraceEnd, 3) + " \ncount " +
            std::to_string(r.count) + " \nnearest_count " + std::to_string(r.nearest) + " \nerror_bound " +
            f(r.errorBound, 3) + " \nrecursion_limit " + std::to_string(r.recursion) + " \nlow_error_factor " +
            f(r.lowError, 3) + " \ngray_threshold " + f(grayThreshold, 3) + " \nminimum_reuse " + f(r.minimumReuse, 3) +
            " \nbrightness " + f(brightness, 3) + " \nadc_bailout 0.01/2 \n}\n}\n\n";
    return true;
}

bool CPovRay::writeCamera()
{
    if (!cameraChosen) {
        // Bit 0 of VIEWMODE means that the current view is in perspective; otherwise a parallel
        // camera is written.
        if (viewMode & 1) {
            // VIEWDIR points from the target to the eye: the eye is the target plus it.
            const double eye[3] = {target[0] + viewDir[0], target[1] + viewDir[1], target[2] + viewDir[2]};
            const double lens = lensLength > 0.0 ? lensLength : 50.0;
            // The view angle comes from the lens length: 50 gives 2 * atan(17.5 / 50), or 38.58
            // degrees. The negative right vector turns POV-Ray's left-handed axes into the
            // drawing's right-handed ones, here and in the other two cameras.
            out_ += "camera { \nperspective   sky  <0, 0, 1>\nright     <-1.33, 0, 0>\nangle     " +
                    f(2.0 * std::atan(17.5 / lens) * kDeg, 2) + "\nlocation  <" + vec(eye, 2) + ">\nlook_at  <" +
                    vec(target, 2) + ">\n}\n";
            return true;
        }
        double d[3] = {viewDir[0], viewDir[1], viewDir[2]};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The direction is reduced to unit length so that size alone sets the distance below. A
        // zero direction becomes a view from above.
        if (len > 0.0)
            for (double& c : d) c /= len;
        else
            d[0] = 0, d[1] = 0, d[2] = 1;
        // Never 0, since the camera may not stand on the point it looks at.
        const double size = sceneSize > 0.0 ? sceneSize : 1.0;
        const double loc[3] = {viewCtr[0] + size * d[0], viewCtr[1] + size * d[1], viewCtr[2] + size * d[2]};
        // Looking straight down the sky would be the line of sight itself: y is up on screen then.
        const char* sky = std::fabs(d[2]) > 1.0 - 1e-9 ? "<0, 1, 0>" : "<0, 0, 1>";
        // In a parallel view the lengths of right and up set the visible area: a view size of 300
        // shows 399 by 300 units. The distance of the eye does not change the scale.
        out_ += std::string("camera { \northographic   sky  ") + sky + "\nright  <" + f(-1.33 * viewSize, 2) +
                ", 0, 0>\nup     <0, " + f(viewSize, 2) + ", 0>\nlocation  <" + vec(loc, 2) + ">\nlook_at  <" +
                vec(viewCtr, 2) + ">\n}\n";
        return true;
    }
    ParametricObjectData data;
    // The counts must add up to 4 with none of them zero, so each of the four parameters occurs
    // exactly once before it is read. The object is checked again here although chooseCamera has
    // already accepted it.
    if (!readParametricObjectData(cameraObject, data) || !data.isDefinition("TMS_PROS") || data.parameters.empty() ||
        data.count(35) + data.count(36) + data.count(40) + data.count(41) != 4 || !data.count(35) || !data.count(36) ||
        !data.count(40) || !data.count(41)) {
        gcutPrintf("%s", kMsgNotCamera);
        return false;
    }
    // The eye's height is parameter 35, not the z of the insertion point.
    const double L[3] = {data.position[0], data.position[1], data.parameter(35)};
    // The object looks along its own y axis: with rotation 0 the view goes towards +y.
    const double theta = data.rotation + gPi / 2.0;
    double D = data.parameter(36);
    // A sight distance of practically zero would put the target on the eye; one metre in drawing
    // units replaces it.
    if (D < 0.0001) D = 100.0 * unitFactor;
    const double opening = data.parameter(40);
    // The opening is in degrees. One whose half has no tangent to speak of, such as 0, is refused,
    // which ends buildScene without a scene.
    if (std::fabs(std::tan(opening / kDeg / 2.0)) < gTolerance) {
        gcutPrintf("%s", kMsgBadOpening);
        return false;
    }
    const double tau = data.parameter(41) / kDeg;
    double T[3] = {L[0], L[1], L[2] + D * std::sin(tau)};
    // The target is the eye plus D along the tilted direction: D = 100 and a tilt of 30 degrees
    // put it 86.60 away in plan and 50 higher. When the horizontal part vanishes, as in looking
    // straight up, the target keeps the eye's x and y.
    if (D * std::cos(tau) >= gTolerance) {
        double p[3];
        gcutPolar(L, theta, D * std::cos(tau), p);
        T[0] = p[0], T[1] = p[1];
    }
    out_ += "camera { \nperspective   sky  <0, 0, 1>\nright     <-1.33, 0, 0>\nangle     " + f(opening, 2) +
            "\nlocation  <" + vec(L, 2) + ">\nlook_at   <" + vec(T, 2) + ">\n}\n";
    // The photo needs the camera object's position and angles, so it is written here and not for
    // the current view.
    if (photoOn) {
        // The width the camera sees at the photo's distance: an opening of 60 degrees at 3000
        // gives 2 * 3000 * tan(30), or 3464.10. The photo then fills the frame from side to side.
        const double W = std::tan(opening / kDeg / 2.0) * 2.0 * photoDistance;
        const double H = aspect * W;
        double n[3] = {L[0] - T[0], L[1] - T[1], L[2] - T[2]};
        const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& c : n) c /= nl;
        // n points from the target back to the eye and B is the eye's offset along it. Subtracting
        // the distance puts the plane in front of the camera: with the eye at the origin looking
        // along +y, n is (0,-1,0) and the offset -3000 means y = 3000.
        const double B = n[0] * L[0] + n[1] * L[1] + n[2] * L[2];
        const double scale[3] = {W, H, 0}, shift[3] = {-W / 2, -H / 2, 0};
        // The image starts flat in the xy plane, so a level camera facing +y turns it by 90
        // degrees about x to stand it up, and by 0 about z.
        const double rot[3] = {(tau + gPi / 2) * kDeg, 0, (theta - gPi / 2) * kDeg};
        // The order of the transformations matters: the unit image is sized, centred on the
        // origin, turned to the line of sight and only then moved to the eye. A file name that
        // isPovStringSafe refuses is replaced by an empty one.
        out_ += "plane { <" + vec(n, 6, ",") + "> , " + f(B - photoDistance, 6) +
                "\ntexture {\npigment { image_map { " + povImageTypeWord(photoFile) + " \"" +
                (isPovStringSafe(photoFile) ? photoFile : std::string()) + "\" once } }\nscale <" + vec(scale, 6, ",") +
                "> \ntranslate <" + vec(shift, 6, ",") + "> \nrotate <" + vec(rot, 6, ",") + "> \ntranslate <" +
                vec(L, 6, ",") + "> \n}\n}\n";
    }
    return true;
}

void CPovRay::writeLights()
{
    // Narrows the search to block inserts carrying the parametric application's data;
    // parametricLightKind then picks out the lights. The list is released when filter goes out of
    // scope.
    OdRbList filter(odutBuildList(-4, "<and", -3, 1001, kAppParametri, RTDXF0, "INSERT", -4, "and>", RTNONE));
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return;
    bool asked = false;
    forEachInSelectionAndFree(ss, [&](const ads_name ent) {
        // The walk over the selection is not broken off from inside, so after a Yes the remaining
        // entities are passed over here. The question comes up at the first light found, so a
        // drawing without lights does not ask it.
        if (asked) return;
        const int kind = parametricLightKind(ent);
        if (kind < 0) return;
        if (radiosityOn && radiosityNoLights && AfxMessageBox(kMsgIgnoreLights, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            asked = true; // no more lights
            return;
        }
        ParametricObjectData data;
        if (!readParametricObjectData(ent, data)) return;
        const LightSettings s = lightSettingsOf(data, unitFactor);
        const double* pos = s.position;
        const double *rgb = s.rgb, intensity = s.intensity, radius = s.cone, falloff = s.falloff;
        const double tightness = s.tightness, elevation = s.elevation, distance = s.distance;
        // Components of 0 to 255 become 0 to 2 before the intensity is applied: 255 at intensity
        // 0.5 gives 1.00.
        const double colour[3] = {rgb[0] / 255.0 * 2 * intensity, rgb[1] / 255.0 * 2 * intensity,
                                  rgb[2] / 255.0 * 2 * intensity};
        const std::string head = "light_source { <" + vec(pos, 2) + "> color <" + vec(colour, 2) + ">";
        // Kind 1 shines in all directions, so it needs no aim; 2 is a spotlight and 3 a parallel
        // light. Other kinds write nothing.
        if (kind == 1) {
            out_ += head + "}\n";
            return;
        }
        if (kind != 2 && kind != 3) return;
        const double eps = elevation / kDeg;
        double aim[3];
        // The aim lies at the given distance along the object's rotation, without the quarter turn
        // that the camera adds. A negative elevation points down: distance 100 at -30 degrees aims
        // 50 below the lamp. gcutPolar works in plan, so z is set separately.
        gcutPolar(pos, data.rotation, distance * std::cos(eps), aim);
        aim[2] = pos[2] + distance * std::sin(eps);
        if (kind == 2)
            out_ += head + " spotlight radius " + f(radius, 2) + " falloff " + f(falloff, 2) + " tightness " +
                    f(tightness, 2) + " point_at <" + vec(aim, 2) + ">}\n";
        else
            out_ += head + " parallel point_at <" + vec(aim, 2) + ">}\n";
    });
}

std::string CPovRay::faceMaterial(const double plane[4], const std::string& layerBase, PovMaterialTable& table)
{
    const AA_LAYERPOV* row = table.rowOf(layerBase);
    // A material goes into the scene only as an identifier: a table row cannot add scene text.
    if (row && !row->materialName.empty() && row->materialName != " " && isPovIdentifier(row->materialName)) {
        // The row's scale is in metres: 0.5 with 100 units to the metre becomes 50. The pigment
        // mapping does not use it.
        const double S = row->scale * unitsPerMetre;
        switch (row->mappingType) {
        case kLayerPovPigment:
            return "pigment { " + row->materialName + " }\n";
        case kLayerPovScaledTexture:
            return "texture { " + row->materialName + "  scale " + f(S, 2) + " }\n";
        case kLayerPovFaceTexture: {
            double a = plane[0], b = plane[1], c = plane[2];
            // The normal is turned to point upwards, so a face gets the same texture direction
            // whichever way round its vertices run.
            if (c < 0) a = -a, b = -b, c = -c;
            const double len = std::sqrt(a * a + b * b + c * c);
            if (len > 0) a /= len, b /= len, c /= len;
            // The angle between the normal and the vertical: 0 for a floor, 90 degrees for a wall.
            // The clamp keeps a rounding excess such as 1.0000000002 from making acos return NaN.
            const double tilt = std::acos(std::clamp(c, -1.0, 1.0));
            const double s = std::sin(tilt);
            // The turn about z comes from the normal's x part: a wall facing +x has tilt 90 and
            // spin acos(1) - 90 = -90 degrees, and one facing +y has spin 0. A horizontal face has
            // no direction in plan, so it gets 0 instead of a division by zero.
            const double spin = std::fabs(s) < kEps23 ? 0.0 : std::acos(std::clamp(a / s, -1.0, 1.0)) - gPi / 2;
            return "texture { " + row->materialName + "\tscale <" + f(S, 2) + " " + f(S, 2) + " " + f(S, 2) +
                   ">  rotate <" + f(tilt * kDeg, 6) + "," + f(0.0, 6) + "," + f(spin * kDeg, 6) + "> }\n";
        }
        default:
            // An unknown mapping type leaves the face without a material of its own.
            return {};
        }
    }
    // Reached when the layer has no row, or its material name is blank or not an identifier: the
    // face takes the colour of its layer.
    return std::string(" pigment { color ") + table.colourName(layerBase) + " }\n";
}

bool CPovRay::writeGeometry(PovMaterialTable& table)
{
    if (groundOn) {
        out_ += "plane { z, " + f(groundHeight, 2) + "\n";
        const double plane[4] = {0, 0, 1, 0};
        // The ground is looked up under a layer name of its own, so a table row for that name sets
        // its material. It does not count among polygonsWritten.
        out_ += faceMaterial(plane, kGroundLayer, table);
        out_ += "}\n";
    }
    PovFaceSink sink(*this, table, out_);
    render::SceneFaceWalk walk(sink);
    const render::SceneWalkResult r = walk.walkDrawing();
    // Set before the result is tested, so after a cancelled walk it holds the number written up to
    // then.
    polygonsWritten = sink.polygons;
    return !r.cancelled;
}

bool CPovRay::buildScene(std::string& text)
{
    out_.clear();
    // The includes come first because the statements below use names declared in them, such as the
    // colours and the user's materials.
    out_ += "#include \"colors.inc\"\n#include \"textures.inc\"\n#include \"stones.inc\"\n#include \"metals.inc\"\n"
            "#include \"glass.inc\"\n#include \"woods.inc\"\n#include \"edifox.inc\"\n#include \"edifoxUser2.inc\"\n";
    // The caller gets the partial text as well, so the return value must be checked before it is
    // used.
    if (!writeRadiosity() || !writeCamera()) {
        text = std::move(out_);
        return false;
    }
    writeLights();
    const double amb[3] = {ambient[0] * ambientIntensity / 255.0, ambient[1] * ambientIntensity / 255.0,
                           ambient[2] * ambientIntensity / 255.0};
    out_ += "global_settings { ambient_light <" + vec(amb, 2, " ") + "> }\n\n";
    // The photo takes the place of sky and background, but writeCamera writes it for a camera
    // object alone. With the current view the backdrop is therefore still written, even if the
    // photo is switched on.
    if (!(cameraChosen && photoOn)) {
        if (skyOn) {
            const double h[3] = {horizon[0] / 255.0, horizon[1] / 255.0, horizon[2] / 255.0};
            const double z[3] = {zenith[0] / 255.0, zenith[1] / 255.0, zenith[2] / 255.0};
            out_ += "sky_sphere { pigment { gradient z color_map {\n[0 color <" + vec(h, 2, " ") + ">]\n[1 color <" +
                    vec(z, 2, " ") + ">]\n} scale 1 translate -1 } }\n";
        } else {
            const double b[3] = {background[0] / 255.0, background[1] / 255.0, background[2] / 255.0};
            out_ += "background { color rgb < " + vec(b, 2, " ") + "> }\n";
        }
    }
    AAR_LAYERPOV rows;
    if (EDFX_MATPOV* m = openMatPovObject()) {
        // The rows are copied while the object is open, so the table does not depend on it after
        // close. Without the object the table is empty and faces take their layer colours.
        rows = m->rows();
        m->close();
    }
    PovMaterialTable table(std::move(rows));
    const bool complete = writeGeometry(table);
    text = std::move(out_);
    // A moved-from string has no defined content, so it is emptied explicitly.
    out_.clear();
    if (!complete) {
        gcutPrintf("%s", kMsgSceneCancelled);
        return false;
    }
    return true;
}

bool CPovRay::writeScene(const std::string& file)
{
    // Runs before the scene is built because the text relies on include files being found by the
    // renderer.
    setUpPovIncludeFolder(nullptr);
    std::string text;
    // The scene is complete in memory before the file is opened, so a failed or cancelled build
    // leaves an existing file as it was.
    if (!buildScene(text)) return false;
    // One byte per character, CR LF line ends, replaced whole or not at all.
    if (!writeTextFileCrLf(file, text)) {
        gcutPrintf(kMsgSceneNotWritten, file.c_str());
        return false;
    }
    return true;
}
