// 3DSOLIDs written by ezdxf, an independent writer, in every form of their modeler data, read
// back through the DXF reader and exploded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/OdDbAcis.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbLines.h"
#include "db/OdDbModeler.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "tests/platform/db/acis_explode.h"
#include "tests/tools/dxf_check.h"

using namespace acistest;

// A Python script writes the same cube in four drawing versions; each file is read, its solid
// exploded into faces and the faces into edges. R2000 and R2010 carry SAT text, R2013 and R2018
// binary SAB, so equal results show that both readers agree.
TEST(AcisExplode, CubesWrittenByEzdxfReadThroughTheDxfReaderInBothForms)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const std::string dir = EDFX_TEST_SCRATCH;
    // The unit cube is centred on the origin: scaled by 100 and raised by 50 it spans -50 to 50 in
    // x and y, and 0 to 100 in z. With -c, sys.argv[1] is the scratch directory.
    const std::string script =
        "import sys, ezdxf\n"
        "from ezdxf.render import forms\n"
        "from ezdxf.acis import api as acis\n"
        "for ver in ('R2000', 'R2010', 'R2013', 'R2018'):\n"
        "    d = ezdxf.new(ver)\n"
        "    s = d.modelspace().add_3dsolid()\n"
        "    acis.export_dxf(s, [acis.body_from_mesh(forms.cube().scale_uniform(100).translate(0, 0, 50))])\n"
        "    d.saveas(sys.argv[1] + '/ezdxf_cube_' + ver + '.dxf')\n";
    const dxfcheck::Run made = dxfcheck::python({"-c", script, dir});
    ASSERT_TRUE(made.ok()) << made.err;
    for (const char* ver : {"R2000", "R2010", "R2013", "R2018"}) {
        SCOPED_TRACE(ver);
        OdDbDatabasePtr db;
        ASSERT_EQ(odDxfReadFile(dir + "/ezdxf_cube_" + ver + ".dxf", db), eOk);
        OdDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(odOpenObject(ms, db->getModelSpaceId(), OdDb::kForRead), eOk);
        // The ids are held in a local array, so the record can be closed before the solid is
        // opened.
        const OdDbObjectIdArray ids = ms->entityIds();
        ms->close();
        ASSERT_EQ(ids.size(), 1u);
        OdDbObjectPointer<OdDb3dSolid> solid(ids[0], OdDb::kForRead);
        ASSERT_NE(solid.object(), nullptr);
        const Explode x = explodeOf(*solid.object());
        ASSERT_EQ(x.status, eOk);
        ASSERT_EQ(x.pieces.size(), 6u);
        // Gathers the edge ends of all six faces, afresh for each version.
        OdGeExtents3d box;
        for (const OdDbEntityPtr& face : x.pieces) {
            ASSERT_EQ(face->isA()->dxfName(), "REGION");
            const Explode edges = explodeOf(*face);
            // Four LINEs per face also guarantee that the casts below succeed.
            ASSERT_EQ(typesOf(edges.pieces), (std::vector<std::string>(4, "LINE")));
            for (const OdDbEntityPtr& e : edges.pieces) {
                box.addPoint(OdDbLine::cast(e.get())->startPoint());
                box.addPoint(OdDbLine::cast(e.get())->endPoint());
            }
        }
        EXPECT_NEAR(box.minPoint().distanceTo(OdGePoint3d(-50, -50, 0)), 0.0, 1e-9);
        EXPECT_NEAR(box.maxPoint().distanceTo(OdGePoint3d(50, 50, 100)), 0.0, 1e-9);
    }
}
