// Perspectives of the example house through the console host: the house of examples/casa.scr
// with its 3-D walls and a camera object placed south-west of it, EDFXGENPROSP; the saved
// drawing read back by ezdxf (audited). The edges that run away from the camera meet in one
// vanishing point, on the horizon at the eye's height; and the division itself is checked
// against its closed form on a table of points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/rbutil.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/projectdata/pd_test_drawings.h"
#include "tests/tools/dxf_check.h"
#include "tests/views3d/saved_views.h"
#include "tests/walls/saved_lines_helpers.h"
#include "views3d/sections/sezione.h"
#include "views3d/sections/view_perspective.h"
#include "views3d/sections/view_stages.h"

using namespace sections;

namespace {

const std::string kSource = EDFX_SOURCE_DIR;

struct Pt {
    double x, y;
};

// Where the lines through a-b and c-d cross; false when they are parallel.
bool crossing(const SavedLine& l, const SavedLine& m, Pt& p)
{
    const double ux = l.b.x - l.a.x, uy = l.b.y - l.a.y, vx = m.b.x - m.a.x, vy = m.b.y - m.a.y;
    const double d = ux * vy - uy * vx;
    if (std::fabs(d) < 1e-12 * std::hypot(ux, uy) * std::hypot(vx, vy)) return false;
    const double s = ((m.a.x - l.a.x) * vy - (m.a.y - l.a.y) * vx) / d;
    p = {l.a.x + s * ux, l.a.y + s * uy};
    return true;
}

// Distance of p from the line through l, relative to the line's length.
double offLine(const SavedLine& l, const Pt& p)
{
    const double ux = l.b.x - l.a.x, uy = l.b.y - l.a.y, len = std::hypot(ux, uy);
    return std::fabs(ux * (p.y - l.a.y) - uy * (p.x - l.a.x)) / len;
}

class PerspectiveDivision : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
    }
    void TearDown() override { session.reset(); }
    std::unique_ptr<gch::ScriptedSession> session;
};

} // namespace

TEST_F(PerspectiveDivision, ProjectedPointsEqualTheClosedForm)
{
    CSezione e(makeViewStages());
    e.pictureDistance = 100;
    e.fieldOfView = 60 * gPi / 180;
    // View coordinates: the picture plane at z = 0, the eye 100 behind it.
    const std::vector<OdGePoint3d> points = {{0, 0, 0},        {50, -20, 0},   {-300, 120, 400}, {1e3, 1e3, 5e3},
                                             {-0.5, 0.25, 1e-3}, {70, 70, 2500}};
    for (size_t i = 0; i < points.size(); i += 3) {
        ScanFace f;
        f.triangle = true;
        for (size_t k = 0; k < 3; ++k) f.corners[k] = points[i + k];
        e.lists.scanFaces.push_back(f);
    }
    ViewSegment extra;
    extra.start = OdGePoint3d(10, 10, 50);
    extra.end = OdGePoint3d(-10, 40, 900);
    e.lists.extra.push_back(extra);
    applyPerspective(e);
    std::vector<OdGePoint3d> all = points, got;
    all.push_back(extra.start);
    all.push_back(extra.end);
    for (const ScanFace& f : e.lists.scanFaces)
        for (int k = 0; k < 3; ++k) got.push_back(f.corners[k]);
    got.push_back(e.lists.extra[0].start);
    got.push_back(e.lists.extra[0].end);
    double zmin = 1e300, zmax = -1e300;
    for (const OdGePoint3d& p : all) {
        zmin = std::min(zmin, p.z + 100);
        zmax = std::max(zmax, p.z + 100);
    }
    const double N = zmin - 1000 * gTolerance, F = zmax + 1000 * gTolerance, f = 1 / std::tan(30 * gPi / 180);
    ASSERT_EQ(got.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        const double z = all[i].z + 100;
        EXPECT_NEAR(got[i].x, f * all[i].x / z, 1e-12 * std::max(1.0, std::fabs(got[i].x)));
        EXPECT_NEAR(got[i].y, f * all[i].y / z, 1e-12 * std::max(1.0, std::fabs(got[i].y)));
        EXPECT_NEAR(got[i].z, F * (z - N) / ((F - N) * z), 1e-12);
        // Nearer stays nearer, within the depth range 0 to 1.
        EXPECT_GT(got[i].z, 0.0);
        EXPECT_LT(got[i].z, 1.0);
    }
}

TEST_F(PerspectiveDivision, APointAtTheEyesDepthIsNotLeftInViewUnits)
{
    CSezione e(makeViewStages());
    e.pictureDistance = 100;
    e.fieldOfView = 60 * gPi / 180;
    ScanFace f;
    f.corners = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d()};
    e.lists.scanFaces.push_back(f);
    applyPerspective(e);
    // At the eye's own depth the division is taken at the least depth the engine tells apart:
    // the point lands far out in the direction it lies, never back among the picture's points.
    OdGePoint3d p(30, -40, 0); // depth from the eye, as the division takes it
    projectPerspectivePoint(e, p);
    EXPECT_GT(p.x, 1e3);
    EXPECT_LT(p.y, -1e3);
    EXPECT_NEAR(p.x / p.y, 30.0 / -40.0, 1e-9);
}

TEST(PerspectiveOfTheHouse, EdgesRunningAwayFromTheCameraMeetOnTheHorizon)
{
    ASSERT_TRUE(dxfcheck::haveEzdxf());
    gch::resetHost();
    const std::string base = cadhost_test::scratchDir() + "/prosp_house_base.dxf";
    const std::string make =
        "PREFPIANI\n@set 1306 300\n@ok\n" + cadhost_test::readFile(kSource + "/examples/casa.scr") + "M3D\n\n";
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), {"--save", base});
    const cadhost_test::HostRun b = cadhost_test::runModuleScript("prosp_house_base", make, args);
    ASSERT_EQ(b.status, 0) << b.out << b.err;
    // The camera south-west of the house, the eye at 160, looking north, level; picture plane
    // at 100, a field of 60 degrees.
    savedlines::openSavedDrawing(base);
    if (OdRbList found(gcdbTblSearch("BLOCK", "OGGETTO", 0)); !found.get()) pdtest::makeEmptyBlock("OGGETTO");
    pdtest::makeParametricInsert("TMS_PROS", "0", -400, -1500, 0, 0.0, {{35, 160}, {36, 100}, {40, 60}, {41, 0}});
    ads_name last;
    ASSERT_EQ(gcdbEntLast(last), RTNORM);
    OdRbList camera(gcdbEntGet(last));
    const resbuf* handle = findResbufByCode(camera.get(), 5);
    ASSERT_NE(handle, nullptr);
    const std::string cam = std::string("#") + handle->resval.rstring;
    const std::string withCamera = cadhost_test::scratchDir() + "/prosp_house_camera.dxf";
    savedlines::saveCurrentDrawing(withCamera);

    const std::string out = cadhost_test::scratchDir() + "/prosp_house.dxf";
    const std::string svg = cadhost_test::scratchDir() + "/prosp_house.svg";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "prosp_house", "EDFXGENPROSP\n" + cam + "\n0,-3000\n\n", {withCamera, "--save", out, "--svg", svg});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const SavedViews v = readSavedViews(out);
    const SavedInsert* view = nullptr;
    for (const SavedInsert& i : v.inserts)
        if (i.xdata.count("EDFXP$_$VISTASEZ-")) view = &i;
    ASSERT_NE(view, nullptr) << r.out;
    const std::vector<SavedLine> lines = v.linesOf(view->block);
    ASSERT_GT(lines.size(), 20u);

    // The horizon: the nearest corner of the house is the tallest upright line, from the ground
    // to 300, and the eye's height of 160 divides it.
    const SavedLine* corner = nullptr;
    double width = 0;
    double x0 = 1e300, x1 = -1e300;
    for (const SavedLine& l : lines) {
        x0 = std::min({x0, l.a.x, l.b.x});
        x1 = std::max({x1, l.a.x, l.b.x});
        if (std::fabs(l.a.x - l.b.x) < 1e-9 && (!corner || std::fabs(l.b.y - l.a.y) > std::fabs(corner->b.y - corner->a.y)))
            corner = &l;
    }
    width = x1 - x0;
    ASSERT_NE(corner, nullptr);
    const double bottom = std::min(corner->a.y, corner->b.y), top = std::max(corner->a.y, corner->b.y);
    const double horizon = bottom + (top - bottom) * 160.0 / 300.0;

    // The edges along y (the west wall's top and foot, the reveals of the openings) are
    // slanted in the picture; every pair of them crosses at one point.
    std::vector<SavedLine> slanted;
    for (const SavedLine& l : lines)
        if (std::fabs(l.a.x - l.b.x) > 1e-6 * width && std::fabs(l.a.y - l.b.y) > 1e-6 * width) slanted.push_back(l);
    ASSERT_GE(slanted.size(), 4u);
    // The vanishing point: the crossing that the most lines pass through.
    Pt best{0, 0};
    size_t through = 0;
    for (size_t i = 0; i < slanted.size(); ++i)
        for (size_t j = i + 1; j < slanted.size(); ++j) {
            Pt p;
            if (!crossing(slanted[i], slanted[j], p)) continue;
            const size_t n = static_cast<size_t>(std::count_if(slanted.begin(), slanted.end(), [&](const SavedLine& l) {
                return offLine(l, p) < 1e-6 * width;
            }));
            if (n > through) {
                through = n;
                best = p;
            }
        }
    EXPECT_GE(through, 4u) << slanted.size();
    EXPECT_NEAR(best.y, horizon, 1e-6 * width);
    // The camera looks north from west of the house: the point lies left of the house's corner.
    EXPECT_LT(best.x, corner->a.x);
}
