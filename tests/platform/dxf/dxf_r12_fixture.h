// The sample drawing with the kinds only the R12 writer turns into older ones, written once
// per test process in R12.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "db/OdDbEntities.h"
#include "dxf/OdDxf.h"
#include "host/gcdb.h"
#include "sample_drawing.h"
#include "tests/tools/test_files.h"

namespace r12test {

// Tests run in parallel processes: each folder is one test's own.
inline std::string scratch(const std::string& name, const char* folder = "r12writer")
{
    std::filesystem::path dir = std::filesystem::path(EDFX_TEST_SCRATCH) / folder;
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// The sample drawing with the kinds it lacks: MTEXT, HATCH, 3DFACE, SOLID.
inline OdDbDatabasePtr drawing()
{
    // The base sample: the kinds this test adds are those whose R12 forms it checks.
    OdDbDatabasePtr db = sample::build(false);
    const OdDbObjectId ms = db->getModelSpaceId();
    {
        OdDbMTextPtr mt = OdDbMText::createObject();
        mt->setLocation(OdGePoint3d(10, 20, 0));
        mt->setTextHeight(2);
        mt->setContents("Perché più\\Pcittà é");
        mt->setLayer(db->getLayerId("Testi àè"));
        sample::add(db, ms, mt.get());
    }
    {
        OdDbHatchPtr h = OdDbHatch::createObject();
        h->setPattern(OdDbHatch::kUserDefined, "_USER");
        h->setPatternSpace(1.0);
        h->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline,
                      {OdGePoint2d(0, 0), OdGePoint2d(5, 0), OdGePoint2d(5, 5), OdGePoint2d(0, 5)}, {0, 0, 0, 0});
        h->setLayer(db->getLayerId("MURI"));
        sample::add(db, ms, h.get());
    }
    {
        OdDbFacePtr f = OdDbFace::createObject();
        f->setVertexAt(1, OdGePoint3d(1, 0, 0));
        f->setVertexAt(2, OdGePoint3d(1, 1, 1));
        f->setVertexAt(3, OdGePoint3d(0, 1, 0));
        f->makeEdgeInvisibleAt(0);
        f->makeEdgeInvisibleAt(2);
        sample::add(db, ms, f.get());
    }
    {
        OdDbSolidPtr s = OdDbSolid::createObject();
        s->setPointAt(1, OdGePoint3d(2, 0, 0));
        s->setPointAt(2, OdGePoint3d(0, 2, 0));
        s->setPointAt(3, OdGePoint3d(2, 2, 0));
        sample::add(db, ms, s.get());
    }
    {
        OdDbViewportPtr vp = OdDbViewport::createObject();
        vp->setCenterPoint(OdGePoint3d(100, 80, 0));
        vp->setViewCenter(OdGePoint2d(5, 5));
        vp->setViewHeight(50);
        sample::add(db, db->getPaperSpaceId(), vp.get());
    }
    {
        OdDbLeaderPtr ld = OdDbLeader::createObject();
        for (const OdGePoint3d& p : {OdGePoint3d(30, 0, 0), OdGePoint3d(35, 5, 0), OdGePoint3d(40, 5, 0)})
            ld->appendVertex(p);
        ld->setLayer(db->getLayerId("Testi àè"));
        sample::setXData(db, sample::add(db, ms, ld.get()), odutBuildList(1001, "EDFX", 1000, "richiamo", 0));
    }
    {
        // A dimension and the anonymous block that draws it.
        OdDbObjectId blk;
        sample::addBlock(db, "*D1", &blk);
        OdDbLinePtr l = OdDbLine::createObject();
        l->setEndPoint(OdGePoint3d(10, 0, 0));
        sample::add(db, blk, l.get());
        OdDbDimensionPtr d = OdDbDimension::createObject();
        d->setDimBlockId(blk);
        d->setDimensionText("<> cm");
        sample::add(db, ms, d.get());
    }
    return db;
}

class DxfR12 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = drawing();
        // One file per process: ctest runs the cases side by side.
        path = scratch("disegno_r12_" + std::to_string(getpid()) + ".dxf");
        OdDxfError err;
        ASSERT_EQ(odDxfWriteFileR12(db, path, &err), eOk) << err.message;
        text = testfiles::readFile(path);
    }
    static void TearDownTestSuite() { db = nullptr; }
    static inline OdDbDatabasePtr db;
    static inline std::string path, text;
};

} // namespace r12test
