/*
 * Turns the records of a drawing section into entities of the block being defined, or into calls
 * on an export target. A record is handled in a fixed order: the frame is read, then the remaining
 * fields go into local values, then the layer is claimed, and only then is anything made, so a
 * record that fails while being read leaves no layer and no entity behind. The readers share one
 * cursor in the definition file, so the order of the read calls is the format of the record.
 * DisRun carries that cursor, the variables, the text style cache and the target. The makers for
 * lines, circles, arcs and text choose between target and drawing themselves, while the polyline
 * record does so in its reader.
 */
#include "parobj/dis_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/faces3d.h"
#include "common/geom.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "common/triangulate.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/expr.h"
#include "parobj/fields.h"

namespace {

// A number field: 1 read, 0 missing, -1 unreadable.
int readNumber(DisRun& run, bool integerMode, int& outInt, double& outReal)
{
    std::string field;
    if (readDefinitionField(field, run.file()) < 0) return 0;
    return parseNumberField(field, integerMode, outInt, outReal, run.context.variables) < 0 ? -1 : 1;
}

// Same results as readNumber. The number of decimals comes from the caller, usually from the field
// just before the text; tags and prompts pass 0.
int readText(DisRun& run, int decimals, std::string& out)
{
    std::string field;
    if (readDefinitionField(field, run.file()) < 0) return 0;
    return parseTextField(field, decimals, out, run.context) < 0 ? -1 : 1;
}

// Two vertex numbers "(i j)".
bool parseTwoIntegers(const std::string& field, int& a, int& b)
{
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    // scanCInt moves i past the number it reads, so the second scan goes on where the first
    // stopped. What follows the second number is ignored: "1 2 9" gives 1 and 2.
    if (!scanCInt(field, i, a)) return false;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    return scanCInt(field, i, b);
}

} // namespace

// 1 read, 0 missing, -1 unreadable. Callers mostly test for less than 1; readMeshValues tells the
// two failures apart to choose its code. It also serves for triples that are no points, such as
// widths with a bulge.
int readPointField(DisRun& run, double* point)
{
    std::string field;
    if (readDefinitionField(field, run.file()) < 0) return 0;
    return parsePointField(field, point, run.context) < 0 ? -1 : 1;
}

// Exactly four integers: "1 2 3 4" passes, "1 2 3" and "1 2 3 4 5" do not. After a failure `out`
// may already hold the first numbers, so callers must not use it.
bool parseFourIntegers(const std::string& field, int* out)
{
    std::size_t i = 0;
    for (int k = 0; k < 4; ++k) {
        while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
        if (!scanCInt(field, i, out[k])) return false;
    }
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\n' || field[i] == '\r')) ++i;
    return i == field.size();
}

// Two counts on one line, such as "8 6" for eight vertices and six faces. Negative counts are
// refused here so that the loops over them need no check; zero is accepted and gives an empty
// figure.
bool readCountPair(DefinitionFileLines& file, int& n, int& m)
{
    std::string line;
    if (!readDefinitionLine(line, kDefinitionLineChars, file, true)) return false;
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (!scanCInt(line, i, n)) return false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return scanCInt(line, i, m) && n >= 0 && m >= 0;
}

// A minus sign on a vertex number hides the edge that starts at that corner. The signs are removed
// in place and become the bits of group 70 of a 3DFACE: {1, -2, 3, -4} becomes {1, 2, 3, 4} with
// flags 2 + 8 = 10. A zero has no sign and passes through, to be refused by the caller's range
// check.
int faceEdgeFlagsFromSigns(int* v)
{
    int flags = 0;
    for (int k = 0; k < 4; ++k)
        if (v[k] < 0) {
            v[k] = -v[k];
            flags |= 1 << k;
        }
    return flags;
}

// Takes the name as written in the definition, so replacing the layer by the object's layer
// changes does not alter what counts towards the lighting area.
bool isLightingLayer(const std::string& writtenLayer) { return equalsNoCase(writtenLayer, "3DFINESTRE_V"); }

// Tests the resolved layer, not the written one, so a layer change can turn a circle into a
// faceted cylinder or back.
bool isCylinderLayer(const std::string& layer)
{
    return startsWithNoCase(layer, "EDFX3D") || startsWithNoCase(layer, "3D");
}

void toObjectSystem(const double* point, const double* normal, double* out)
{
    // Code 1 names the current user coordinate system as the source; a 3D point as the target
    // names the object coordinate system with that extrusion direction. The 0 in the call says
    // that a point, not a displacement, is converted.
    resbuf from{nullptr, RTSHORT, {}};
    from.resval.rint = 1;
    resbuf to{nullptr, RT3DPOINT, {}};
    for (int k = 0; k < 3; ++k) to.resval.rpoint[k] = normal[k];
    // When the host cannot convert, the point is passed on unchanged, so callers have coordinates
    // in either case.
    if (gcedTrans(point, &from, &to, 0, out) != RTNORM) copyPoint(out, GeomPoint::at(point));
}

int makeDisFace(DisRun& run, const std::string& layer, const std::string& writtenLayer, const double c[4][3], int flags,
                bool checkCollinear, bool countLighting)
{
    // A face without area is reported as made: the record goes on, no entity appears and nothing
    // is added to the lighting area.
    if (checkCollinear && areFourPointsCollinear(c[0], c[1], c[2], c[3], gTolerance)) return RTNORM;
    // Colour 256 is BYLAYER, here and in the other entities, so the look follows the layer the
    // frame resolved.
    const int made = makeDisEntity(odutBuildList(RTDXF0, "3DFACE", 8, layer.c_str(), 62, 256, 10, c[0], 11, c[1], 12,
                                                 c[2], 13, c[3], 70, flags, RTNONE));
    if (made == RTNORM && countLighting && isLightingLayer(writtenLayer))
        run.context.lightingArea += getFaceLightingArea(run.context, c);
    return made;
}

// Approximates a cylinder by a prism of 3DFACEs: one side face, one bottom triangle and one top
// triangle for each segment, so 6 segments make 18 faces. The thickness runs along the normal from
// the centre.
int makeCylinderFaces(const std::string& layer, const double* centre, const double* normal, double radius,
                      double thickness, int segments)
{
    if (segments < 3) return RTERROR;
    std::vector<std::array<double, 3>> bottom(segments), top(segments);
    auto place = [&](double x, double y, double z, double* out) {
        const double local[3] = {x, y, z};
        // Only the offset from the centre is turned by the normal; the centre is added afterwards
        // in world coordinates. Callers must therefore pass the centre as read, not the one
        // converted by toObjectSystem.
        copyPoint(out, ecsToWcs(GeomPoint::at(normal), local));
        for (int k = 0; k < 3; ++k) out[k] += centre[k];
    };
    for (int i = 0; i < segments; ++i) {
        const double a = 2.0 * gPi * i / segments;
        place(radius * std::cos(a), radius * std::sin(a), 0.0, bottom[i].data());
        place(radius * std::cos(a), radius * std::sin(a), thickness, top[i].data());
    }
    double bc[3], tc[3];
    place(0, 0, 0, bc);
    place(0, 0, thickness, tc);
    int status = RTNORM;
    auto face = [&](const double* a, const double* b, const double* c, const double* d, int flags) {
        const int made = makeDisEntity(
            odutBuildList(RTDXF0, "3DFACE", 8, layer.c_str(), 62, 256, 10, a, 11, b, 12, c, 13, d, 70, flags, RTNONE));
        // The first failure is kept as the result, but the remaining faces are still attempted.
        if (made != RTNORM && status == RTNORM) status = made;
    };
    for (int i = 0; i < segments; ++i) {
        // The modulo joins the last segment to the first: with 6 segments, segment 5 runs from
        // point 5 to point 0.
        const int j = (i + 1) % segments;
        face(bottom[i].data(), bottom[j].data(), top[j].data(), top[i].data(), 0);
        // The cap triangle repeats the centre as its fourth corner. Flags 13 = 1 + 4 + 8 hide the
        // two spokes and the zero-length edge, which leaves the rim edge visible.
        face(bc, bottom[i].data(), bottom[j].data(), bc, 13);
        face(tc, top[i].data(), top[j].data(), tc, 13);
    }
    return status;
}

// The area of the part of a face that lies in a height band given by the object's variables. The
// face is flattened to two coordinates, distance along its plan direction and height, and its
// lower and upper corners are then clamped to the band. A rectangle 2 wide from height 0 to 3 in a
// band from 1 to 2.5 gives 2 * 1.5 = 3.
double getFaceLightingArea(const ParObjContext& context, const double corners[4][3])
{
    int low = 0;
    for (int k = 1; k < 4; ++k)
        if (corners[k][2] < corners[low][2]) low = k;
    // The plan direction runs from the lowest corner to the first corner that differs from it; a
    // face whose corners all coincide has no area.
    int other = -1;
    for (int k = 0; k < 4 && other < 0; ++k)
        if (k != low && !arePointsCoincident(corners[k], corners[low], 0)) other = k;
    if (other < 0) return 0.0;
    double dir[2] = {corners[other][0] - corners[low][0], corners[other][1] - corners[low][1]};
    const double len = std::hypot(dir[0], dir[1]);
    dir[0] /= len;
    dir[1] /= len;
    double f[4][3];
    for (int k = 0; k < 4; ++k) {
        f[k][0] = corners[k][0] * dir[0] + corners[k][1] * dir[1];
        f[k][1] = corners[k][2];
        f[k][2] = 0.0;
    }
    // Two neighbouring corners that coincide make the face a triangle. It counts with its full
    // area and the height band is not applied.
    for (int k = 0; k < 4; ++k)
        if (arePointsCoincident(f[k], f[(k + 1) % 4], 0)) return getQuadrilateralArea(f[0], f[1], f[2], f[3]);
    double q[4][3];
    // The ring is turned so that the lowest corner comes first, and the swap below at most
    // reverses its direction. Neighbours stay neighbours, so q[0] and q[1] form the lower edge and
    // q[2] and q[3] the upper one, as the clamping needs.
    for (int k = 0; k < 4; ++k) copyPoint(q[k], f[(low + k) % 4]);
    // The lower edge runs from the lowest corner to its lower neighbour.
    if (q[3][1] < q[1][1]) {
        std::swap(q[1], q[3]);
    }
    // A variable the object does not have counts as 0.
    auto value = [&](int n) {
        const ParObjVariable* v = context.variables.find(n);
        return v ? v->value : 0.0;
    };
    const double lower = value(11011), upper = value(36) + value(37) - value(11010);
    double minZ = q[0][1], maxZ = q[0][1];
    for (auto& p : q) {
        minZ = std::min(minZ, p[1]);
        maxZ = std::max(maxZ, p[1]);
    }
    // A face wholly outside the band, or an empty band, ends here. The clamping raises only the
    // lower corners and lowers only the upper ones, so it needs a band that overlaps the face.
    if (maxZ <= lower || minZ >= upper || lower >= upper) return 0.0;
    for (int k : {0, 1})
        if (q[k][1] < lower) q[k][1] = lower;
    for (int k : {2, 3})
        if (q[k][1] > upper) q[k][1] = upper;
    return getQuadrilateralArea(q[0], q[1], q[2], q[3]);
}

// The matrix from world coordinates to a plane's own frame: its rows are the unit axes, and the
// last column brings `o` to zero. With o = (10, 0, 3), x = (0, 2, 0) and y = (0, 0, 5), the point
// (10, 4, 5) becomes (4, 2, 0). x and y are directions, not points, and should be perpendicular,
// since they are normalised but not squared up.
bool planeFrameMatrix(const double* o, const double* x, const double* y, Matrix4x4* M)
{
    const double lx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    const double ly = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
    // Written as a negated "greater than" so that a length that is not a number is refused along
    // with one near zero.
    if (!(lx > kGeomEpsilon) || !(ly > kGeomEpsilon)) return false;
    const double ux[3] = {x[0] / lx, x[1] / lx, x[2] / lx}, uy[3] = {y[0] / ly, y[1] / ly, y[2] / ly};
    const double uz[3] = {ux[1] * uy[2] - ux[2] * uy[1], ux[2] * uy[0] - ux[0] * uy[2], ux[0] * uy[1] - ux[1] * uy[0]};
    const double* rows[3] = {ux, uy, uz};
    setIdentityMatrix(M);
    for (int r = 0; r < 3; ++r) {
        double t = 0.0;
        for (int c = 0; c < 3; ++c) {
            M->m[r][c] = rows[r][c];
            t -= rows[r][c] * o[c];
        }
        M->m[r][3] = t;
    }
    return true;
}

int makeDisLine(DisRun& run, const std::string& layer, const double* a, const double* b)
{
    if (run.target) {
        run.target->addLine(layer, run.context, a, b);
        return RTNORM;
    }
    return makeDisEntity(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 62, 256, 10, a, 11, b, 39, 0.0, RTNONE));
}

// On a 3D layer the circle becomes a faceted cylinder. An export target takes plan geometry only,
// so there it gets nothing and the record still succeeds.
int makeDisCircle(DisRun& run, const std::string& layer, const double* centre, const double* normal, double radius,
                  double thickness)
{
    if (isCylinderLayer(layer)) {
        if (run.target) return RTNORM;
        const ParObjVariable* unit = run.context.variables.find(7);
        // More facets for larger radii: with variable 7 at 1, a radius of 5 gives 6 segments and
        // 5.1 gives 9. Without that variable it stays at 6.
        const int segments = unit && radius > 5.0 * unit->value ? 9 : 6;
        return makeCylinderFaces(layer, centre, normal, radius, thickness, segments);
    }
    double c[3];
    // CIRCLE stores its centre in the object coordinate system of its normal, so the point is
    // converted first. The target receives the converted centre too.
    toObjectSystem(centre, normal, c);
    if (run.target) {
        run.target->addCircle(layer, run.context, c, radius);
        return RTNORM;
    }
    return makeDisEntity(odutBuildList(RTDXF0, "CIRCLE", 8, layer.c_str(), 62, 256, 10, c, 40, radius, 39, thickness,
                                       210, normal, RTNONE));
}

// The angles go on unchanged to the target or the entity. Unlike a circle, an arc stays an arc on
// 3D layers, and the target gets neither its thickness nor its normal.
int makeDisArc(DisRun& run, const std::string& layer, const double* centre, const double* normal, double radius,
               double thickness, double startAngle, double endAngle)
{
    double c[3];
    toObjectSystem(centre, normal, c);
    if (run.target) {
        run.target->addArc(layer, run.context, c, radius, startAngle, endAngle);
        return RTNORM;
    }
    return makeDisEntity(odutBuildList(RTDXF0, "ARC", 8, layer.c_str(), 62, 256, 10, c, 40, radius, 39, thickness, 50,
                                       startAngle, 51, endAngle, 210, normal, RTNONE));
}

int makeDisText(DisRun& run, const std::string& layer, const DisTextFields& t, int generation)
{
    // One number holds both alignments, the vertical one in the hundreds: 201 is vertical 2 and
    // horizontal 1.
    const int horizontal = t.justification % 100, vertical = t.justification / 100;
    const DisTextStyle& style = run.cache->textStyle(t.style);
    const double widthFactor = style.widthFactor, oblique = style.oblique;
    if (run.target) {
        DisExportTarget::Text x;
        x.text = t.text;
        x.style = t.style;
        x.widthFactor = widthFactor;
        x.oblique = oblique;
        copyPoint(x.point, t.point);
        // The same point serves as insertion and alignment point, because which of the two
        // positions a text depends on its justification.
        copyPoint(x.alignment, t.point);
        x.height = t.height;
        x.rotation = t.rotation;
        x.generation = generation;
        x.horizontal = horizontal;
        x.vertical = vertical;
        run.target->addText(layer, run.context, x);
        return RTNORM;
    }
    if (t.text.empty()) return RTNORM; // nothing to show
    return makeDisEntity(odutBuildList(RTDXF0, "TEXT", 8, layer.c_str(), 41, widthFactor, 51, oblique, 62, 256, 10,
                                       t.point, 11, t.point, 1, t.text.c_str(), 7, t.style.c_str(), 40, t.height, 50,
                                       t.rotation, 71, generation, 72, horizontal, 73, vertical, RTNONE));
}

int makeDisAttdef(DisRun& run, const DisAttributeRecord& a, bool withRotation)
{
    // The record is kept in the context before the entity is made, so it stays there even if the
    // host refuses the ATTDEF.
    run.context.attributeRecords.push_back(a);
    const int horizontal = a.justification % 100, vertical = a.justification / 100;
    // `list` owns the chain and releases it. That is why gcdbEntMake is called directly below:
    // makeDisEntity would release it as well. An ATTDEF takes its vertical alignment in group 74,
    // where TEXT uses 73.
    OdRbList list(odutBuildList(RTDXF0, "ATTDEF", 8, a.layer.c_str(), 62, 256, 1, a.value.c_str(), 2, a.tag.c_str(), 3,
                                a.prompt.c_str(), 7, a.style.c_str(), 10, a.point, 11, a.point, 40, a.height, 41,
                                run.cache->textStyle(a.style).widthFactor, 51, run.cache->textStyle(a.style).oblique,
                                70, a.flags,
                                72, horizontal, 74, vertical, RTNONE));
    if (withRotation) list.append(odutBuildList(50, a.rotation, RTNONE));
    return gcdbEntMake(list.get());
}

// Lets the host's dimension command build the picture, then borrows it: the command leaves a
// temporary dimension in the drawing, its picture block is named in a DIMENSION made for the block
// being defined, and the temporary one is erased. The current dimension style is changed for this
// and restored at the end, so an early return must not be put in between.
int makeDisDimension(const std::string& layer, const std::string& style, bool aligned, const double p[4][3],
                     const std::string& text)
{
    const std::string saved = sysVarString("DIMSTYLE");
    gcedCommand(RTSTR, "_DIMSTYLE", RTSTR, "", RTSTR, style.c_str(), RTNONE);
    ads_name before{0, 0};
    // The last entity is noted before the command, because the command's own result is not
    // checked. A different last entity afterwards is the proof that a dimension was made; in an
    // empty drawing any last entity is.
    const bool hadLast = gcdbEntLast(before) == RTNORM;
    if (aligned)
        gcedCommand(RTSTR, "_DIM1", RTSTR, "_ALIGNED", RT3DPOINT, p[0], RT3DPOINT, p[1], RT3DPOINT, p[2], RTSTR,
                    text.c_str(), RTNONE);
    else
        gcedCommand(RTSTR, "_DIM1", RTSTR, "_ANGULAR", RTSTR, "", RT3DPOINT, p[0], RT3DPOINT, p[1], RT3DPOINT, p[2],
                    RT3DPOINT, p[3], RTSTR, text.c_str(), RTSTR, "", RTNONE);
    ads_name last{0, 0};
    const bool made = gcdbEntLast(last) == RTNORM && !(hadLast && last[0] == before[0] && last[1] == before[1]);
    // The status stays RTNORM when the command made nothing or the dimension names no block; the
    // record then succeeds without a dimension.
    int status = RTNORM;
    if (made) {
        OdRbList temp(gcdbEntGet(last));
        std::string block;
        for (const resbuf* r = temp.get(); r; r = r->rbnext)
            if (r->restype == 2 && r->resval.rstring) block = r->resval.rstring;
        if (!block.empty()) {
            // Group 70 gives the kind of dimension: 1 aligned, 2 angular with three points. Group
            // 2 ties the entity to the picture block found above.
            status = aligned ? makeDisEntity(odutBuildList(RTDXF0, "DIMENSION", 2, block.c_str(), 3, style.c_str(), 8,
                                                           layer.c_str(), 10, p[0], 11, p[2], 13, p[0], 14, p[1], 15,
                                                           p[2], 70, 1, RTNONE))
                             : makeDisEntity(odutBuildList(RTDXF0, "DIMENSION", 2, block.c_str(), 3, style.c_str(), 8,
                                                           layer.c_str(), 10, p[2], 11, p[1], 13, p[0], 14, p[1], 16,
                                                           p[3], 70, 2, RTNONE));
        }
    }
    gcedCommand(RTSTR, "_DIMSTYLE", RTSTR, "", RTSTR, saved.c_str(), RTNONE);
    if (made) gcdbEntDel(last);
    return status;
}

// ---- records -------------------------------------------------------------------------------

namespace {

// The answer of a record whose frame did not say generate.
int frameResult(const DisRecordFrame& frame, int code) { return frame.outcome == DisFrame::Skip ? kDisDone : code; }

} // namespace

int readDisLineRecord(DisRun& run)
{
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome != DisFrame::Generate) return frameResult(frame, kDisLineError);
    double a[3], b[3];
    if (readPointField(run, a) < 1 || readPointField(run, b) < 1) return kDisLineError;
    claimRecordLayer(run, frame);
    // A line without length is no error. The layer has been claimed by then, since the record was
    // read to its end.
    if (arePointsCoincident(a, b, 1)) return kDisDone;
    return makeDisLine(run, frame.layer, a, b) == RTNORM ? kDisDone : kDisLineError;
}

int readDisArcRecord(DisRun& run)
{
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome != DisFrame::Generate) return frameResult(frame, kDisArcError);
    double centre[3], normal[3], v[4];
    // The four values are radius, thickness, start angle and end angle, in that order.
    if (readPointPairAndValues(centre, normal, v, run.context) < 0) return kDisArcError;
    claimRecordLayer(run, frame);
    return makeDisArc(run, frame.layer, centre, normal, v[0], v[1], v[2], v[3]) == RTNORM ? kDisDone : kDisArcError;
}

int readDisCircleRecord(DisRun& run)
{
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome != DisFrame::Generate) return frameResult(frame, kDisCircleError);
    // `v` is read as a point but holds the radius and the thickness; its third number is not used.
    double centre[3], normal[3], v[3];
    if (readPointField(run, centre) < 1 || readPointField(run, normal) < 1 || readPointField(run, v) < 1)
        return kDisCircleError;
    claimRecordLayer(run, frame);
    return makeDisCircle(run, frame.layer, centre, normal, v[0], v[1]) == RTNORM ? kDisDone : kDisCircleError;
}

// The number after the placement has two meanings. Without parts it is the decimals of the single
// text that follows; with parts it counts the pairs of decimals and text, which are joined: "L="
// and "1.50" give "L=1.50".
int readDisTextFields(DisRun& run, DisTextFields& t, bool parts)
{
    if (readTextPlacementFields(t.point, t.justification, t.style, t.height, t.rotation, run.context) < 0) return -1;
    int n = 0;
    double real = 0.0;
    if (readNumber(run, true, n, real) < 1) return -1;
    if (!parts) return readText(run, n, t.text) < 1 ? -1 : 1;
    t.text.clear();
    for (int k = 0; k < n; ++k) {
        int decimals = 0;
        std::string part;
        if (readNumber(run, true, decimals, real) < 1 || readText(run, decimals, part) < 1) return -1;
        t.text += part;
        // The text is cut to 259 characters after each part, not at the end, so it cannot grow
        // with the count. Later parts are still read, which keeps the cursor in step with the
        // record.
        t.text = std::string(firstChars(t.text, 259));
    }
    return 1;
}

namespace {

int readTextRecord(DisRun& run, bool parts, int code)
{
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome != DisFrame::Generate) return frameResult(frame, code);
    DisTextFields t;
    if (readDisTextFields(run, t, parts) < 0) return code;
    claimRecordLayer(run, frame);
    // Generation flag 2 is text written backwards, used when the object is mirrored.
    return makeDisText(run, frame.layer, t, run.context.mirrored ? 2 : 0) == RTNORM ? kDisDone : code;
}

// A wire figure as its fields give it: the vertices and the pairs of vertex numbers (from 1)
// that make its lines.
struct PlineValues {
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::pair<int, int>> edges;
};

bool readPlineValues(DisRun& run, PlineValues& v)
{
    int n = 0, m = 0;
    if (!readCountPair(run.file(), n, m)) return false;
    for (int k = 0; k < n; ++k) {
        std::array<double, 3> p;
        if (readPointField(run, p.data()) < 1) return false;
        v.vertices.push_back(p);
    }
    for (int k = 0; k < m; ++k) {
        std::string field;
        int a = 0, b = 0;
        if (readDefinitionField(field, run.file()) < 0 || !parseTwoIntegers(field, a, b)) return false;
        // Vertex numbers are checked here against the count, which lets readDisPlineRecord index
        // the vertices without another check. With no vertices any edge is refused.
        if (a < 1 || b < 1 || a > n || b > n) return false;
        v.edges.emplace_back(a, b);
    }
    return true;
}

// A mesh as its fields give it: its vertices (placed) and its faces of four vertex numbers
// (from 1) with their edge flags.
struct MeshFace {
    // After reading these are positive and within the vertex count; the signs have moved to
    // `flags`.
    int vertices[4];
    int flags;
};
struct MeshValues {
    std::vector<std::array<double, 3>> vertices;
    std::vector<MeshFace> faces;
};

// 1, or the rule's code of the part that failed.
int readMeshValues(DisRun& run, const PfaceRules& rules, MeshValues& v)
{
    int n = 0, m = 0;
    if (!readCountPair(run.file(), n, m)) return rules.countLine;
    // A maximum of 0 means no limit. The counts are tested before the first vertex is read, so an
    // oversized mesh costs nothing.
    if ((rules.maxVertices && n > rules.maxVertices) || (rules.maxFaces && m > rules.maxFaces)) {
        gcutPrintf("\nErrore: PFACE con troppi vertici o facce (%d %d, al massimo %d %d)", n, m, rules.maxVertices,
                   rules.maxFaces);
        return rules.countLine;
    }
    for (int k = 0; k < n; ++k) {
        std::array<double, 3> p, q;
        const int r = readPointField(run, p.data());
        if (r < 1) return r == 0 ? rules.vertexMissing : rules.vertexBad;
        // Vertices are placed as they are read, if the rules give a placement; otherwise they are
        // taken as they are.
        rules.place ? rules.place(p.data(), q.data()) : (void)(q = p);
        v.vertices.push_back(q);
    }
    for (int k = 0; k < m; ++k) {
        std::string field;
        if (readDefinitionField(field, run.file()) < 0) return rules.faceMissing;
        MeshFace f;
        if (!parseFourIntegers(field, f.vertices)) return rules.faceBad;
        // The signs must go before the range check below, which would otherwise refuse the numbers
        // of hidden edges.
        f.flags = faceEdgeFlagsFromSigns(f.vertices);
        for (int i : f.vertices)
            if (i < 1 || i > n) return rules.faceBad;
        v.faces.push_back(f);
    }
    return 1;
}

} // namespace

int readDisTextRecord(DisRun& run) { return readTextRecord(run, false, kDisTextError); }

int readDisTextnsRecord(DisRun& run) { return readTextRecord(run, true, kDisTextnsError); }

int readDisPlineRecord(DisRun& run)
{
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome != DisFrame::Generate) return frameResult(frame, kDisPlineError);
    PlineValues v;
    if (!readPlineValues(run, v)) return kDisPlineError;
    claimRecordLayer(run, frame);
    for (const auto& [a, b] : v.edges) {
        const double* from = v.vertices[a - 1].data();
        const double* to = v.vertices[b - 1].data();
        // An edge between coinciding vertices is passed over, and the rest of the figure is still
        // drawn.
        if (arePointsCoincident(GeomPoint::at(from), GeomPoint::at(to), 1)) continue;
        if (makeDisLine(run, frame.layer, from, to) != RTNORM) return kDisPlineError;
    }
    return kDisDone;
}

int readDisLwplineRecord(DisRun& run)
{
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome != DisFrame::Generate) return frameResult(frame, kDisLwplineError);
    double head[3];
    int k = 0;
    double real = 0.0;
    // `head` holds the elevation, the thickness and the flags of the polyline; `k` is the number
    // of vertices, each given as a point followed by start width, end width and bulge.
    if (readPointField(run, head) < 1 || readNumber(run, true, k, real) < 1 || k < 0) return kDisLwplineError;
    std::vector<DisExportTarget::PolylineVertex> vertices;
    for (int i = 0; i < k; ++i) {
        DisExportTarget::PolylineVertex v;
        double w[3];
        if (readPointField(run, v.point) < 1 || readPointField(run, w) < 1) return kDisLwplineError;
        v.startWidth = w[0];
        v.endWidth = w[1];
        v.bulge = w[2];
        vertices.push_back(v);
    }
    claimRecordLayer(run, frame);
    const std::string& layer = frame.layer;
    // The target gets the vertices alone, without elevation, thickness or flags, and also when
    // there are fewer than two; the drawing needs at least two.
    if (run.target) {
        run.target->addPolyline(layer, run.context, vertices);
        return kDisDone;
    }
    if (vertices.size() < 2) return kDisDone;
    const double base[3] = {0.0, 0.0, head[0]};
    // The flags are read as a real and go into a 16-bit group, so the range is tested before the
    // cast, which is undefined for values an int cannot hold. 1.9 becomes 1, and 40000 or a value
    // that is not finite becomes 0.
    const double flags = std::isfinite(head[2]) && std::fabs(head[2]) < 32768 ? std::trunc(head[2]) : 0;
    if (makeDisEntity(odutBuildList(RTDXF0, "POLYLINE", 8, layer.c_str(), 10, base, 62, 256, 39, head[1], 66, 1, 70,
                                    static_cast<int>(flags), RTNONE)) != RTNORM)
        return kDisLwplineError;
    for (const auto& v : vertices)
        if (makeDisEntity(odutBuildList(RTDXF0, "VERTEX", 10, v.point, 40, v.startWidth, 41, v.endWidth, 42, v.bulge,
                                        70, 0, RTNONE)) != RTNORM) {
            // The POLYLINE is already open, so the sequence is ended even after a failed vertex;
            // otherwise the entities of later records would fall into it.
            makeDisEntity(odutBuildList(RTDXF0, "SEQEND", RTNONE));
            return kDisLwplineError;
        }
    return makeDisEntity(odutBuildList(RTDXF0, "SEQEND", RTNONE)) == RTNORM ? kDisDone : kDisLwplineError;
}

int readDis3dFaceRecord(DisRun& run)
{
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome != DisFrame::Generate) return frameResult(frame, kDis3dFaceError);
    double c[4][3];
    for (auto& p : c)
        if (readPointField(run, p) < 1) return kDis3dFaceError;
    int flags = 0;
    double real = 0.0;
    // Here the edge flags are a field of their own and go to group 70 as read, unlike a mesh,
    // where they come from the signs of the vertex numbers.
    if (readNumber(run, true, flags, real) < 1) return kDis3dFaceError;
    claimRecordLayer(run, frame);
    return makeDisFace(run, frame.layer, frame.writtenLayer, c, flags, true, true) == RTNORM ? kDisDone
                                                                                             : kDis3dFaceError;
}

// The frame is read by the caller and the rules hold the error codes, limits and checks, so one
// body can serve records that differ only in these. A failure returns the code of the rule, not a
// common one.
int readDisPfaceBody(DisRun& run, const DisRecordFrame& frame, const PfaceRules& rules)
{
    MeshValues v;
    if (const int r = readMeshValues(run, rules, v); r != 1) return r;
    claimRecordLayer(run, frame);
    // Each face becomes a 3DFACE of its own. Vertex numbers start at 1, hence the subtraction. A
    // refused face ends the record, but the faces before it remain.
    for (const MeshFace& f : v.faces) {
        double c[4][3];
        for (int i = 0; i < 4; ++i) copyPoint(c[i], v.vertices[f.vertices[i] - 1]);
        if (makeDisFace(run, frame.layer, frame.writtenLayer, c, f.flags, rules.checkCollinear, rules.countLighting) !=
            RTNORM)
            return rules.faceBad;
    }
    return kDisDone;
}

int readDisPfaceRecord(DisRun& run)
{
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome != DisFrame::Generate) return frameResult(frame, kDisPfaceError);
    PfaceRules rules;
    // This record reports the same code whatever part of the mesh fails.
    rules.countLine = rules.vertexMissing = rules.vertexBad = rules.faceMissing = rules.faceBad = kDisPfaceError;
    return readDisPfaceBody(run, frame, rules);
}

// A flat polygon in space, given by a plane (origin and two directions) and its outline. The
// outline is brought into the plane's frame, triangulated there and drawn as 3D faces.
int readDisSpoligRecord(DisRun& run)
{
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome != DisFrame::Generate) return frameResult(frame, kDisSpoligError);
    double o[3], x[3], y[3];
    if (readPointField(run, o) < 1 || readPointField(run, x) < 1 || readPointField(run, y) < 1) return kDisSpoligError;
    // Fields can end in the middle of a line, but the count is read as a whole line, so the cursor
    // has to leave the line of the plane first.
    moveToNextLine(run.file());
    int n = 0;
    if (!readCountLine(run.file(), n) || n < 0) return kDisSpoligError;
    std::vector<std::array<double, 3>> pts;
    for (int k = 0; k < n; ++k) {
        std::array<double, 3> p;
        if (readPointField(run, p.data()) < 1) return kDisSpoligError;
        // Repeated points are dropped on reading, and the loop below removes a last point that
        // closes the outline: A A B C A becomes A B C.
        if (!pts.empty() && arePointsCoincident(pts.back(), p, 1)) continue;
        pts.push_back(p);
    }
    while (pts.size() > 1 && arePointsCoincident(pts.back(), pts.front(), 1)) pts.pop_back();
    // An outline with fewer than three different points encloses nothing. The record is complete,
    // so its layer is claimed and it succeeds.
    if (pts.size() < 3) {
        claimRecordLayer(run, frame);
        return kDisDone;
    }
    Matrix4x4 toFrame, toWorld;
    // Both matrices are made before the layer is claimed, so a plane that cannot be used fails
    // without registering anything.
    if (!planeFrameMatrix(o, x, y, &toFrame) || !invertMatrix4(&toFrame, &toWorld)) return kDisSpoligError;
    claimRecordLayer(run, frame);
    VertexNode* list = nullptr;
    for (const auto& p : pts) {
        double q[3];
        transformPoint(&toFrame, p.data(), q);
        appendVertex(&list, q, 1, nullptr, 0);
    }
    list = forcePolygonWinding(0, list, nullptr);
    int order = 0;
    // The vertices are numbered from 0 only once the winding is settled, because the numbers must
    // follow the final order. Four vertices get 0 to 3, and 3 is the last index handed to the
    // triangulation.
    for (VertexNode* v = list; v; v = v->next) v->data = reinterpret_cast<void*>(static_cast<intptr_t>(order++));
    // Counted again on the list itself after the winding step. The list has not been handed on
    // yet, so it is released here.
    if (order < 3) {
        freeVertexList(list);
        return kDisDone;
    }
    PolygonNode* faces = triangulateVertexListToFaceList(list, order - 1, &toWorld);
    return make3dFacesFromList(frame.layer.c_str(), faces, 0) == RTNORM ? kDisDone : kDisSpoligError;
}

// Draws nothing: the hatch is read and put at the front of the deferred ones, so the newest comes
// first.
int readDisHatchRecord(DisRun& run)
{
    // The layer line is read, and checked as a name, even when the record is skipped.
    const int flag = readGenerationFlag(run.context);
    DisRecordFrame frame;
    if (!readRecordLayerLine(run, frame)) return kDisHatchError;
    resolveRecordLayer(run, frame, flag != 0);
    if (frame.outcome == DisFrame::Fail) return kDisHatchError;
    std::string pattern;
    if (!readDefinitionLine(pattern, kSectionHeaderChars, run.file(), false)) return kDisHatchError;
    pattern = withoutLineEnd(pattern);
    // A pattern such as "$12" stands for the text of variable 12. The rest of the line must be the
    // number alone and the text must not be empty; otherwise, as with "$12A" or an unknown
    // variable, the pattern stays as written.
    if (pattern.size() > 1 && pattern[0] == '$') {
        std::size_t i = 1;
        int number = 0;
        if (scanCInt(pattern, i, number) && i == pattern.size())
            if (const ParObjVariable* v = run.context.variables.find(number); v && !v->text.empty()) pattern = v->text;
    }
    int n = 0;
    if (!readCountLine(run.file(), n) || n < 0) return kDisHatchError;
    // Decided only now, so the pattern and count lines are read and checked for a skipped hatch
    // too; its scale, angle and boundary stay unread.
    if (frame.outcome != DisFrame::Generate) return kDisDone;
    double sa[3];
    if (readPointField(run, sa) < 1) return kDisHatchError;
    DisDeferredHatch h;
    h.layer = frame.layer;
    h.pattern = pattern;
    h.scale = sa[0];
    h.angle = sa[1];
    for (int k = 0; k < n; ++k) {
        std::array<double, 3> p;
        if (readPointField(run, p.data()) < 1) return kDisHatchError;
        h.boundary.push_back(p);
    }
    claimRecordLayer(run, frame);
    run.context.deferredHatches.push_front(std::move(h));
    return kDisDone;
}

int readDisDimRecord(DisRun& run)
{
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome != DisFrame::Generate) return frameResult(frame, kDisDimError);
    std::string style, kind, text;
    if (!readDefinitionLine(style, kSectionHeaderChars, run.file(), false)) return kDisDimError;
    style = withoutLineEnd(style);
    if (style.empty()) return kDisDimError;
    // The style must exist before the host's command is asked for it. Only its presence matters,
    // so the list found is released at once.
    if (resbuf* rec = gcdbTblSearch("DIMSTYLE", style.c_str(), 0))
        odutRelRb(rec);
    else
        return kDisDimError;
    if (!readDefinitionLine(kind, kSectionHeaderChars, run.file(), false)) return kDisDimError;
    kind = withoutLineEnd(kind);
    const bool aligned = equalsNoCase(kind, "ALIGNED");
    if (!aligned && !equalsNoCase(kind, "ANGULAR")) return kDisDimError;
    if (readDimensionTextField(text, run.context) < 0) return kDisDimError;
    double p[4][3];
    // An aligned dimension has three points, an angular one four. p[3] stays unset for an aligned
    // one, and makeDisDimension does not touch it in that case.
    for (int k = 0; k < (aligned ? 3 : 4); ++k)
        if (readPointField(run, p[k]) < 1) return kDisDimError;
    claimRecordLayer(run, frame);
    return makeDisDimension(frame.layer, style, aligned, p, text) == RTNORM ? kDisDone : kDisDimError;
}

int readDisAttdefRecord(DisRun& run)
{
    const DisRecordFrame frame = readRecordFrame(run);
    if (frame.outcome != DisFrame::Generate) return frameResult(frame, kDisAttdefError);
    DisAttributeRecord a;
    if (readDisAttdefFields(run, a) < 0) return kDisAttdefError;
    // The layer is not among the fields readDisAttdefFields fills, so it comes from the frame and
    // must be set before the record is stored and drawn.
    a.layer = frame.layer;
    claimRecordLayer(run, frame);
    return makeDisAttdef(run, a, false) == RTNORM ? kDisDone : kDisAttdefError;
}

// Reads the placement, the decimals, the value, the flags, the tag and the prompt, in that order.
// The caller supplies the layer. After -1 the record may be partly filled.
int readDisAttdefFields(DisRun& run, DisAttributeRecord& a)
{
    int j = 0;
    if (readTextPlacementFields(a.point, j, a.style, a.height, a.rotation, run.context) < 0) return -1;
    // The justification is kept in 16 bits, so it is clamped instead of wrapping round: 40000
    // becomes 32767, not a negative number.
    a.justification = static_cast<int16_t>(std::clamp(j, -32768, 32767));
    int n = 0;
    double real = 0.0;
    if (readNumber(run, true, n, real) < 1 || readText(run, n, a.value) < 1) return -1;
    if (readNumber(run, true, a.flags, real) < 1) return -1;
    if (readText(run, 0, a.tag) < 1 || readText(run, 0, a.prompt) < 1) return -1;
    return 1;
}
