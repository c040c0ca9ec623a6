// A perspective view made by the whole view engine from a camera object, saved and read back
// by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/rbutil.h"
#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "tests/projectdata/pd_test_drawings.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/test_files.h"
#include "tests/views3d/face_scenes.h"
#include "tests/views3d/saved_views.h"
#include "views3d/sections/section_view.h"

using namespace sections;
using namespace face_scenes;

namespace {

class PerspectiveView : public ::testing::Test {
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

TEST_F(PerspectiveView, PerspectiveFromACameraObjectShowsTheNearFaceOverTheFarOne)
{
    ASSERT_TRUE(dxfcheck::haveEzdxf());
    for (const Quad& q : box(0, 0, 0, 100, 100, 100)) addFace(q);
    // A camera 300 in front of the box at half its height, looking north, the picture plane at
    // 100, a field of 60 degrees, no tilt.
    pdtest::makeEmptyBlock("OGGETTO");
    pdtest::makeParametricInsert("TMS_PROS", "0", 50, -300, 0, 0.0, {{35, 50}, {36, 100}, {40, 60}, {41, 0}});
    ads_name last;
    ASSERT_EQ(gcdbEntLast(last), RTNORM);
    OdRbList camera(gcdbEntGet(last));
    const resbuf* handle = findResbufByCode(camera.get(), 5);
    ASSERT_NE(handle, nullptr);
    session->feed({std::string("#") + handle->resval.rstring, "0,0", ""});
    generatePerspectiveView();
    EXPECT_EQ(session->input().remaining(), 0u);
    const std::string dxf = testfiles::scratchDir() + "/perspective.dxf";
    ASSERT_EQ(odDxfWriteFile(gchDocumentDatabase(gcDocManager->curDocument()), dxf), eOk);
    const SavedViews v = readSavedViews(dxf);
    const SavedInsert* view = nullptr;
    for (const SavedInsert& i : v.inserts)
        if (i.xdata.count("EDFXP$_$VISTASEZ-")) view = &i;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->xdata.at("EDFXP$_$VISTASEZ-")[0].second[0], 4.0); // the perspective flag
    // The far faces and the sides lie behind the near one: only its square is drawn.
    const std::vector<SavedLine> lines = v.linesOf(view->block);
    ASSERT_EQ(lines.size(), 4u);
    double lo = 1e300, hi = -1e300;
    for (const SavedLine& l : lines) {
        EXPECT_TRUE(std::fabs(l.a.x - l.b.x) < 1e-6 || std::fabs(l.a.y - l.b.y) < 1e-6);
        lo = std::min({lo, l.a.x, l.b.x, l.a.y, l.b.y});
        hi = std::max({hi, l.a.x, l.b.x, l.a.y, l.b.y});
    }
    EXPECT_NEAR(lo, 0.0, 1e-6);
    EXPECT_GT(hi, 0.0);
}
