// VPLAYER through the console host: the layers it freezes belong to the viewports themselves, as
// the drawing format keeps them, so they are saved, read back by the platform and by ezdxf.
#include <gtest/gtest.h>

#include "cadhost_helpers.h"
#include "db/OdDb.h"
#include "dxf/OdDxf.h"
#include "tests/tools/dxf_check.h"

using namespace cadhost_test;

namespace {

// A layout with the floating viewports 2 and 3, layers MURI and TESTI, the layout current.
std::string layoutDrawing(const std::string& name)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    {
        OdDbObjectPointer<OdDbLayerTable> lt(db->getLayerTableId(), OdDb::kForWrite);
        for (const char* n : {"MURI", "TESTI"}) {
            OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
            l->setName(n);
            lt->add(l);
            l->close();
        }
    }
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ps(db->getPaperSpaceId(), OdDb::kForWrite);
        for (int16_t n : {2, 3}) {
            OdSmartPtr<OdDbViewport> vp = OdDbViewport::createObject();
            vp->setNumber(n);
            vp->setCenterPoint({100.0 * n, 100, 0});
            ps->appendOdDbEntity(vp.get());
            vp->close();
        }
    }
    db->setTILEMODE(false);
    db->setHeaderInt("CVPORT", 2);
    std::string path = scratchDir() + "/" + name;
    EXPECT_EQ(odDxfWriteFile(db.get(), path), eOk);
    return path;
}

// "number:LAYER,LAYER" of each floating viewport of the drawing, in number order.
std::vector<std::string> frozenByViewport(const std::string& dxf)
{
    std::vector<std::string> out;
    OdDbDatabasePtr db;
    if (odDxfReadFile(dxf, db) != eOk) return {"unreadable"};
    OdDbObjectPointer<OdDbBlockTableRecord> ps(db->getPaperSpaceId(), OdDb::kForRead);
    for (const OdDbObjectId& id : ps->entityIds()) {
        OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForRead);
        if (!vp.object() || vp->number() == 1) continue;
        std::string s = std::to_string(vp->number()) + ":";
        std::vector<std::string> names;
        for (const OdDbObjectId& l : vp->frozenLayers()) {
            OdDbObjectPointer<OdDbLayerTableRecord> r(l, OdDb::kForRead);
            names.push_back(r->getName());
        }
        std::sort(names.begin(), names.end());
        for (std::size_t i = 0; i < names.size(); ++i) s += (i ? "," : "") + names[i];
        out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(Vplayer, FrozenLayersAreKeptOnTheViewportsCurrentAllAndSelected)
{
    const std::string in = layoutDrawing("layout.dxf"), out = scratchDir() + "/layout_vplayer.dxf";
    // Current (viewport 2), then All, then the last object selected (viewport 3).
    HostRun r = runCadhost({"--no-module", "--quiet", in, "--save", out, "-c",
                            "VPLAYER\nF\nMURI\n\nF\nTESTI\nA\nT\nTESTI\nS\nL\n\n\n"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(frozenByViewport(out), (std::vector<std::string>{"2:MURI,TESTI", "3:"}));
    // The same drawing opened again starts from what its viewports hold, nothing else.
    HostRun again = runCadhost({"--no-module", "--quiet", in, "--save", out, "-c", "VPLAYER\nT\nMURI\n\n\n"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(frozenByViewport(out), (std::vector<std::string>{"2:", "3:"}));

    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    HostRun first = runCadhost({"--no-module", "--quiet", in, "--save", out, "-c", "VPLAYER\nF\nMURI\nA\n\n"});
    ASSERT_EQ(first.status, 0) << first.err;
    const dxfcheck::Run ez = dxfcheck::python(
        {"-c",
         "import sys, ezdxf\n"
         "d = ezdxf.readfile(sys.argv[1])\n"
         "print(sorted((v.dxf.id, list(v.frozen_layers)) for v in d.entitydb.values()\n"
         "             if v.dxftype() == \"VIEWPORT\" and v.dxf.id > 1))\n",
         out});
    EXPECT_EQ(ez.exitCode, 0) << ez.out << ez.err;
    EXPECT_NE(ez.out.find("[(2, ['MURI']), (3, ['MURI'])]"), std::string::npos) << ez.out;
}
