// PRT, PRTOFF, PROSP and SEZIONI through the console host on a drawing with camera objects and a
// section symbol; the view they set read back from the saved drawing's active viewport record by
// ezdxf. In a layout the floating viewport takes the view.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/geom.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "projectdata/view_setup.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/projectdata/pd_test_drawings.h"
#include "tests/projectdata/host_script_drawing.h"
#include "tests/tools/dxf_check.h"

namespace {

using pdtest::Groups;

const char* const kActiveView =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "v = doc.viewports.get('*Active')[0]\n"
    "g = lambda k: v.dxf.get(k)\n"
    "r = lambda p: tuple(round(c, 4) + 0.0 for c in p)\n"
    "print('dir %.4f %.4f %.4f' % r(g('direction')))\n"
    "print('target %.4f %.4f %.4f' % r(g('target')))\n"
    "print('mode %d' % g('view_mode'))\n"
    "print('front %.4f' % g('front_clipping'))\n"
    "print('back %.4f' % g('back_clipping'))\n"
    "print('lens %.4f' % g('focal_length'))\n"
    "print('height %.4f' % g('height'))\n"
    "print('center %.4f %.4f' % r(g('center'))[:2])\n"
    "print('layer %d' % doc.layers.get('PROSP_SEZ').is_on())\n";

std::string handleOf(const ads_name e)
{
    resbuf* l = gcdbEntGet(e);
    std::string h;
    for (resbuf* r = l; r; r = r->rbnext)
        if (r->restype == 5) h = r->resval.rstring;
    odutRelRb(l);
    return h;
}

std::string lastHandle()
{
    ads_name e;
    gcdbEntLast(e);
    return handleOf(e);
}

class ViewSetup : public HostScriptDrawing {
protected:
    void SetUp() override
    {
        HostScriptDrawing::SetUp();
        SetUpScratch("viste_");
        if (IsSkipped()) return;
        pdtest::makeLayers("PROSP_SEZ,MURI");
        pdtest::makeEmptyBlock("OGGETTO");
        // A camera without target distance, one looking up 30 degrees to a target 500 away.
        pdtest::makeParametricInsert("TMS_PROS", "PROSP_SEZ", 100, 200, 0, 0, {{35, 160}, {36, 0}, {40, 60}, {41, 0}});
        camera1 = lastHandle();
        pdtest::makeParametricInsert("TMS_PROS", "PROSP_SEZ", 0, 0, 0, 0, {{35, 160}, {36, 0}, {40, 0}, {41, 0}});
        flatCamera = lastHandle();
        pdtest::makeParametricInsert("tms_pros", "PROSP_SEZ", 100, 200, 0, 0,
                                     {{35, 160}, {36, 500}, {40, 60}, {41, 30}});
        camera2 = lastHandle();
        pdtest::makeParametricInsert("TMS_SEZ", "PROSP_SEZ", 0, 500, 0, 0, {});
        symbol = lastHandle();
        // The last entity of the drawing is no camera.
        Groups line;
        line.text(0, "LINE").text(8, "MURI").point(10, 0, 0, 0).point(11, 10, 0, 0);
        line.make();
        wall = lastHandle();
        gcedCommand(RTSTR, "_-LAYER", RTSTR, "_OFF", RTSTR, "PROSP_SEZ", RTSTR, "", RTNONE);
        drawing = dir + "/viste.dxf";
        ASSERT_EQ(odDxfWriteFile(db.get(), drawing), eOk);
    }
    // The active view of the drawing saved after the script.
    std::map<std::string, std::string> run(const std::string& script, std::string* out = nullptr)
    {
        std::map<std::string, std::string> m;
        std::istringstream in(runScript(drawing, script, kActiveView, out));
        for (std::string line; std::getline(in, line);) {
            auto sp = line.find(' ');
            m[line.substr(0, sp)] = line.substr(sp + 1);
        }
        return m;
    }
    std::string drawing, camera1, camera2, flatCamera, symbol, wall;
};

TEST_F(ViewSetup, ClippingPlanesFromTheOriginAlongTheViewDirection)
{
    for (const char* answers : {"\n150\n0\n", "\n0\n150\n"}) {
        auto v = run(std::string("PRT\n") + answers);
        EXPECT_EQ(v["dir"], "0.0000 0.0000 150.0000") << answers;
        EXPECT_EQ(v["target"], "0.0000 0.0000 0.0000");
        EXPECT_EQ(v["mode"], "6");
        EXPECT_EQ(v["front"], "150.0000");
        EXPECT_EQ(v["back"], "0.0000");
    }
    // A new origin is stored and used; PRTOFF then removes both planes.
    auto v = run("PRT\n10,20,30\n-50\n100\nPRTOFF\n");
    EXPECT_EQ(v["mode"], "0");
    v = run("PRT\n10,20,30\n-50\n100\n");
    EXPECT_EQ(v["target"], "10.0000 20.0000 -20.0000");
    EXPECT_EQ(v["dir"], "0.0000 0.0000 150.0000");
}

TEST_F(ViewSetup, PerspectiveFromACamera)
{
    std::string out;
    auto v = run("PROSP\n#" + camera1 + "\n", &out);
    EXPECT_EQ(v["target"], "100.0000 300.0000 160.0000") << out;
    EXPECT_EQ(v["dir"], "0.0000 -100.0000 0.0000");
    EXPECT_EQ(v["mode"], "1"); // perspective, no clipping
    EXPECT_EQ(v["lens"], "31.1769");
    EXPECT_EQ(v["layer"], "0");

    v = run("PROSP\n#" + camera2 + "\n");
    EXPECT_EQ(v["target"], "100.0000 633.0127 410.0000");
    EXPECT_EQ(v["mode"], "19"); // perspective, front plane through the target
    EXPECT_EQ(v["front"], "0.0000");

    // Perspective off and both planes gone.
    v = run("PROSP\n#" + camera2 + "\nPRTOFF\n");
    EXPECT_EQ(v["mode"], "0");

    // Enter takes the last camera, not the line drawn after it.
    v = run("PROSP\n\n");
    EXPECT_EQ(v["target"], "100.0000 633.0127 410.0000");
}

// A drawing opens in the view it was saved in: PRTOFF on the reopened drawing keeps the centre
// and height the file holds, whoever saved it; a record no view can be made of opens in the
// host's default view.
TEST_F(ViewSetup, AReopenedDrawingKeepsItsSavedView)
{
    // Saved by the host after PRT and ZOOM E.
    auto clipped = run("PRT\n\n\n\nZOOM\nE\n");
    const std::string saved = dir + "/out" + std::to_string(runs) + ".dxf";
    ASSERT_NE(clipped["center"], "0.0000 0.0000");
    ASSERT_NE(clipped["height"], "297.0000");
    struct Case {
        const char* name;
        std::string drawing, center, height;
    };
    std::vector<Case> cases = {{"the host's own", saved, clipped["center"], clipped["height"]}};
    // Saved by another program: ezdxf sets the view of the active record.
    const char* const kSetView = "import sys, ezdxf\n"
                                 "doc = ezdxf.readfile(sys.argv[1])\n"
                                 "v = doc.viewports.get('*Active')[0]\n"
                                 "v.dxf.center = (float(sys.argv[3]), float(sys.argv[4]))\n"
                                 "v.dxf.height = float(sys.argv[5])\n"
                                 "doc.saveas(sys.argv[2])\n";
    const std::vector<std::vector<std::string>> foreign = {
        {"500", "250", "1000"}, {"40", "30", "0"}, {"40", "30", "-5"}};
    for (const auto& f : foreign) {
        const std::string path = dir + "/altro_" + std::to_string(cases.size()) + ".dxf";
        dxfcheck::Run w = dxfcheck::python({"-c", kSetView, drawing, path, f[0], f[1], f[2]});
        ASSERT_TRUE(w.ok()) << w.err;
        const bool usable = std::stod(f[2]) > 0;
        cases.push_back({"ezdxf's", path, usable ? f[0] + ".0000 " + f[1] + ".0000" : "0.0000 0.0000",
                         usable ? f[2] + ".0000" : "297.0000"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.drawing);
        const std::string script = dir + "/prtoff.scr";
        cadhost_test::writeFile(script, "PRTOFF\n");
        const std::string out = dir + "/riaperto.dxf";
        cadhost_test::HostRun r =
            cadhost_test::runCadhost({"--module", EDFX_MODULE, c.drawing, "--script", script, "--save", out});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        dxfcheck::Run v = dxfcheck::python({"-c", kActiveView, out});
        ASSERT_TRUE(v.ok()) << v.err;
        EXPECT_NE(v.out.find("center " + c.center + "\n"), std::string::npos) << v.out;
        EXPECT_NE(v.out.find("height " + c.height + "\n"), std::string::npos) << v.out;
        EXPECT_NE(v.out.find("mode 0\n"), std::string::npos) << v.out;
    }
}

TEST_F(ViewSetup, RefusalsAndCancelLeaveTheViewAndTheCameraLayer)
{
    std::string out;
    auto v = run("PROSP\n#" + wall + "\n", &out);
    EXPECT_NE(out.find("Oggetto non è un apparecchio fotografico"), std::string::npos) << out;
    EXPECT_EQ(v["mode"], "0");
    EXPECT_EQ(v["layer"], "0") << "the camera layer was off before";
    v = run("PROSP\n#" + flatCamera + "\n", &out);
    EXPECT_NE(out.find("Valore angolo apertura non valido"), std::string::npos) << out;
    EXPECT_EQ(v["mode"], "0");
    v = run("PROSP\n*cancel*\n", &out);
    EXPECT_EQ(v["layer"], "0");
    EXPECT_EQ(v["mode"], "0");
}

// Enter at the camera prompt of a drawing without a camera: the message for what the last
// entity is (no camera), or the one for a drawing without entities.
TEST_F(ViewSetup, EnterWithoutACameraSaysWhy)
{
    struct Case {
        const char* name;
        const char* lines; // drawn before PROSP
        const char* message;
        const char* notThis;
    };
    const Case cases[] = {
        {"a line only", "LINE\n0,0\n10,0\n\n", "Oggetto non è un apparecchio fotografico", "Non è stato modificato"},
        {"nothing", "", "Non è stato modificato l'apparecchio attuale", "Oggetto non è"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = dir + "/prosp_invio.scr";
        cadhost_test::writeFile(script, std::string(c.lines) + "PROSP\n\n");
        cadhost_test::HostRun r = cadhost_test::runCadhost({"--module", EDFX_MODULE, "--quiet", "--script", script});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(c.notThis), std::string::npos) << r.out;
    }
}

TEST_F(ViewSetup, SectionFromALineAndFromASymbol)
{
    std::string out;
    auto v = run("SEZIONI\n0,0\n100,0\n200,0\n50,-100\n", &out);
    EXPECT_NE(out.find("Punto non valido, è sulla retta di sezione"), std::string::npos) << out;
    EXPECT_EQ(v["target"], "50.0000 1.0000 0.0000");
    EXPECT_EQ(v["dir"], "0.0000 -1.0000 0.0000");
    EXPECT_EQ(v["mode"], "2");

    v = run("SEZIONI\nSelezione\n#" + wall + "\n#" + symbol + "\n300\n", &out);
    EXPECT_NE(out.find("Oggetto non è un simbolo sezione"), std::string::npos) << out;
    EXPECT_EQ(v["target"], "0.0000 800.0000 0.0000");
    EXPECT_EQ(v["dir"], "0.0000 -300.0000 0.0000");
    EXPECT_EQ(v["mode"], "6");
    EXPECT_EQ(v["back"], "0.0000");

    v = run("SEZIONI\n\n#" + symbol + "\n\n");
    EXPECT_EQ(v["target"], "0.0000 501.0000 0.0000");
    EXPECT_EQ(v["mode"], "2");
}

TEST_F(ViewSetup, LayoutViewportTakesTheViewAndPaperSpaceIsRefused)
{
    OdSmartPtr<OdDbViewport> vp = OdDbViewport::createObject();
    vp->setNumber(2);
    vp->setWidth(200);
    vp->setHeight(100);
    OdDbObjectId id;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ps(db->getPaperSpaceId(), OdDb::kForWrite);
        id = ps->appendOdDbEntity(vp.get());
    }
    vp->close();
    gch::setSysVarInt("TILEMODE", 0);
    gch::setSysVarInt("CVPORT", 1);
    session->feed({"#" + camera1});
    cmdPROSP();
    EXPECT_NE(session->output().find("Il comando non può essere usato nello spazio carta"), std::string::npos);
    session->clearOutput();
    cmdPRT();
    EXPECT_NE(session->output().find("Non è possibile utilizzare questo comando nello spazio carta"),
              std::string::npos);

    gch::setSysVarInt("CVPORT", 2);
    cmdPROSP();
    {
        OdDbObjectPointer<OdDbViewport> v(id, OdDb::kForRead);
        EXPECT_NEAR(v->viewTarget().y, 300.0, 1e-9);
        EXPECT_NEAR(v->viewDirection().y, -100.0, 1e-9);
        EXPECT_TRUE(v->isPerspectiveOn());
        EXPECT_FALSE(v->isFrontClipOn());
        // Width 18 / lens x 100 = 57.735, height half of it in a viewport twice as wide.
        EXPECT_NEAR(v->viewHeight(), 18.0 / (18.0 / std::tan(gPi / 6)) * 100.0 * 0.5, 1e-9);
    }
    const double o[3] = {0, 0, 0};
    EXPECT_TRUE(setViewFromPoints(-1, o, o, 0));
    OdDbObjectPointer<OdDbViewport> v(id, OdDb::kForRead);
    EXPECT_FALSE(v->isPerspectiveOn());
    EXPECT_FALSE(v->isFrontClipOn());
    EXPECT_FALSE(v->isBackClipOn());
    OdGePoint3d origin;
    OdGeVector3d x, y;
    v->getUcs(origin, x, y);
    EXPECT_EQ(x, OdGeVector3d(1, 0, 0));
}

} // namespace
