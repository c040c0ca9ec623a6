// The four stairs of the fixture generated into one drawing, saved, opened and saved again by
// the console host (which also plots it), then read by ezdxf: the stair INSERT with its xdata,
// the nested blocks, treads at the heights of the riser rule worked out by hand, planar faces,
// tread areas against the tread polygons widened by the nosing, plan lines on their layers;
// and read back by the platform into the same model. The host's script is
// tests/stairs/fixtures/stairs_list.scr; to look at the stairs after a run:
//   ./dev run build/tests/scratch/test_stairs/stairs_made.dxf --script tests/stairs/fixtures/stairs_list.scr --svg
//   s.svg
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "db/OdDbBlocks.h"
#include "dxf/OdDxf.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/stairs/stair_fixture.h"
#include "tests/tools/dxf_check.h"

using namespace stairtest;

namespace {

// For each stair INSERT: its data, then what its blocks hold, one fact a line.
//   STAIR handle layer x y z rotation apps...
//   INNER layer block x y z          (the outer block's INSERTs)
//   FACES total nonplanar            (3DFACEs of the main block)
//   TREAD z area                     (tread-layer faces whose corners share one height)
//   PLAN block layer type count      (plan entities of the inner blocks by layer)
//   ISOLTRATT n / POLIGFALDA n / INFO groups
const char* kStairFacts = R"PY(
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
aud = doc.audit()
print("AUDIT", len(aud.errors), len(aud.fixes))
def area(c):
    pts = [c[0], c[1], c[2]] if (c[3] - c[2]).magnitude < 1e-9 or (c[3] - c[0]).magnitude < 1e-9 else list(c)
    s = 0.0
    for i in range(len(pts)):
        a, b = pts[i], pts[(i + 1) % len(pts)]
        s += a.x * b.y - b.x * a.y
    return abs(s) / 2
def planar(c):
    n = (c[1] - c[0]).cross(c[2] - c[0])
    if n.magnitude < 1e-12:
        n = (c[2] - c[0]).cross(c[3] - c[0])
    if n.magnitude < 1e-12:
        return True
    return abs(n.normalize().dot(c[3] - c[0])) < 1e-6
for ins in doc.modelspace().query("INSERT"):
    if not ins.has_xdata("EDFX6$_$MODE_SCALE-"):
        continue
    apps = [a for a in ("EDFX6$_$MODE_SCALE-", "EDFX5$_$ISOLTRATT-", "EDFX7$_$DETCOMPSCALE-", "EDFX5$_$POLIGFALDA-",
                        "EDFX7$_$INFOSCALEST3D-", "EDFX19IFC$_$PROPERTYSET-") if ins.has_xdata(a)]
    p = ins.dxf.insert
    print("STAIR", ins.dxf.handle, ins.dxf.layer, repr(p.x), repr(p.y), repr(p.z), repr(ins.dxf.rotation), *apps)
    for a in ("EDFX5$_$ISOLTRATT-", "EDFX5$_$POLIGFALDA-"):
        if ins.has_xdata(a):
            print(a.split("$")[-1][:-1], sum(1 for t in ins.get_xdata(a) if t.code == 1011))
    if ins.has_xdata("EDFX7$_$INFOSCALEST3D-"):
        print("INFO", sum(1 for t in ins.get_xdata("EDFX7$_$INFOSCALEST3D-") if t.code == 1002 and t.value == "{"))
    outer = doc.blocks.get(ins.dxf.name)
    for e in outer:
        if e.dxftype() != "INSERT":
            print("OUTERFOREIGN", e.dxftype())
            continue
        q = e.dxf.insert
        print("INNER", e.dxf.layer, e.dxf.name, repr(q.x), repr(q.y), repr(q.z))
        block = doc.blocks.get(e.dxf.name)
        faces = nonplanar = 0
        treads = {}
        plan = {}
        for f in block:
            t = f.dxftype()
            if t == "3DFACE":
                faces += 1
                c = [f.dxf.vtx0, f.dxf.vtx1, f.dxf.vtx2, f.dxf.vtx3]
                if not planar(c):
                    nonplanar += 1
                zs = [v.z for v in c]
                if f.dxf.layer == "3DSCALE_PE" and max(zs) - min(zs) < 1e-9:
                    k = round(zs[0], 6)
                    treads[k] = treads.get(k, 0.0) + area(c)
            else:
                plan[(f.dxf.layer, t)] = plan.get((f.dxf.layer, t), 0) + 1
        if faces:
            print("FACES", e.dxf.name, faces, nonplanar)
        for z in sorted(treads):
            print("TREAD", e.dxf.name, repr(z), repr(treads[z]))
        for (layer, t), n in sorted(plan.items()):
            print("PLAN", e.dxf.name, layer, t, n)
)PY";

struct InnerInsert {
    std::string layer, block;
    double z = 0;
};
struct StairFacts {
    std::string handle, layer;
    double x = 0, y = 0, z = 0, rotation = 0;
    std::set<std::string> apps;
    std::vector<InnerInsert> inner;
    int faces = 0, nonplanar = 0, isoltratt = 0, poligfalda = 0, infoGroups = 0;
    std::map<double, double> treads;                        // height -> area
    std::map<std::string, std::map<std::string, int>> plan; // block -> "layer type" -> count
};

std::vector<StairFacts> stairFacts(const std::string& dxf, std::string& audit)
{
    std::vector<StairFacts> out;
    audit = dxfcheck::ezdxfFacts(kStairFacts, {dxf}, [&](const std::string& tag, std::istream& w) {
        if (tag == "STAIR") {
            out.emplace_back();
            StairFacts& s = out.back();
            w >> s.handle >> s.layer >> s.x >> s.y >> s.z >> s.rotation;
            for (std::string a; w >> a;) s.apps.insert(a);
        }
        if (out.empty()) return;
        StairFacts& s = out.back();
        if (tag == "INNER") {
            InnerInsert i;
            double x, y;
            w >> i.layer >> i.block >> x >> y >> i.z;
            s.inner.push_back(i);
        } else if (tag == "FACES") {
            std::string b;
            w >> b >> s.faces >> s.nonplanar;
        } else if (tag == "TREAD") {
            std::string b;
            double z, a;
            w >> b >> z >> a;
            s.treads[z] = a;
        } else if (tag == "PLAN") {
            std::string b, layer, type;
            int n;
            w >> b >> layer >> type >> n;
            s.plan[b][layer + " " + type] = n;
        } else if (tag == "ISOLTRATT") {
            w >> s.isoltratt;
        } else if (tag == "POLIGFALDA") {
            w >> s.poligfalda;
        } else if (tag == "INFO") {
            w >> s.infoGroups;
        }
    });
    return out;
}

double shoelace(const StairVertexRing& ring)
{
    double s = 0;
    std::vector<OdGePoint3d> p;
    for (const StairVertex& v : ring)
        if (!v.skip) p.push_back(v.p);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const OdGePoint3d& a = p[i];
        const OdGePoint3d& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) / 2;
}

// The stair record of an INSERT of a database read from a file, as the reader takes it.
OdRbList recordOfInsert(OdDbDatabase* db, const std::string& handle, OdGePoint3d& at, double& rotation)
{
    OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(handle));
    OdDbObjectPointer<OdDbBlockReference> ref(id, OdDb::kForRead);
    if (!ref.object()) return OdRbList();
    at = ref->position();
    rotation = ref->rotation();
    return OdRbList(ref->xData(kAppModeScaleRecord));
}

class StairsSaved : public StairDrawing {};

TEST_F(StairsSaved, FourStairsThroughTheHostReadByEzdxfAndBackIntoTheirModels)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::vector<StairModel> models = fourStairs();
    std::vector<std::unique_ptr<CSCALA>> generated;
    for (const StairModel& m : models) {
        generated.push_back(std::make_unique<CSCALA>());
        ASSERT_TRUE(buildStairFromModel(m, *generated.back())) << m.name << output();
    }
    const std::string made = cadhost_test::scratchDir() + "/stairs_made.dxf";
    const std::string saved = cadhost_test::scratchDir() + "/stairs_host.dxf";
    const std::string svg = cadhost_test::scratchDir() + "/stairs_host.svg";
    ASSERT_EQ(odDxfWriteFile(db(), made), eOk);

    // The host opens the drawing, lists the stairs and saves and plots it.
    const cadhost_test::HostRun host = cadhost_test::runCadhost(
        {"--module", EDFX_MODULE, "--quiet", made, "--script",
         std::string(EDFX_SOURCE_DIR) + "/tests/stairs/fixtures/stairs_list.scr", "--save", saved, "--svg", svg});
    ASSERT_EQ(host.status, 0) << host.out << host.err;
    EXPECT_NE(host.out.find("EDFX6$_$MODE_SCALE-"), std::string::npos) << host.out;

    std::string audit;
    const std::vector<StairFacts> facts = stairFacts(saved, audit);
    EXPECT_EQ(audit, "");
    ASSERT_EQ(facts.size(), models.size());

    OdDbDatabasePtr reread;
    ASSERT_EQ(odDxfReadFile(saved, reread), eOk);

    for (std::size_t k = 0; k < models.size(); ++k) {
        const StairModel& m = models[k];
        const StairFacts& f = facts[k];
        SCOPED_TRACE(m.name);
        // The INSERT: at the first step's first point, on the base layer, with its companions.
        EXPECT_EQ(f.layer, "SCALE");
        EXPECT_DOUBLE_EQ(f.x, m.insertion.x + m.steps[0].p1.x);
        EXPECT_DOUBLE_EQ(f.y, m.insertion.y + m.steps[0].p1.y);
        EXPECT_DOUBLE_EQ(f.z, m.startLevel);
        for (const char* a : {"EDFX6$_$MODE_SCALE-", "EDFX5$_$ISOLTRATT-", "EDFX7$_$DETCOMPSCALE-",
                              "EDFX19IFC$_$PROPERTYSET-", "EDFX5$_$POLIGFALDA-"})
            EXPECT_TRUE(f.apps.count(a)) << a;
        EXPECT_GE(f.isoltratt, 4);
        EXPECT_GE(f.poligfalda, 3);
        // A solid stair has no underside rings; the others one or two groups a ring.
        EXPECT_EQ(f.apps.count("EDFX7$_$INFOSCALEST3D-"), m.structureKind == 0 ? 0u : 1u);
        if (m.structureKind != 0) EXPECT_GE(f.infoGroups, 1);

        // Nested blocks: the main block on the start storey, the arrival block raised.
        const bool arrival = m.arrivalLevel - m.startLevel > 1e-9;
        ASSERT_EQ(f.inner.size(), arrival ? 2u : 1u);
        EXPECT_EQ(f.inner[0].layer, "EDFXSCALE$0");
        EXPECT_EQ(f.inner[0].z, 0.0);
        if (arrival) {
            EXPECT_EQ(f.inner[1].layer, "EDFXSCALE$288");
            EXPECT_DOUBLE_EQ(f.inner[1].z, m.arrivalLevel - m.startLevel);
            EXPECT_GT(f.plan.at(f.inner[1].block).size(), 0u);
        }

        // Riser rule by hand: one riser per step line, less one with the last tread at the floor.
        const int risers = static_cast<int>(m.steps.size()) - (m.lastTreadAtFloor ? 1 : 0);
        const double rise = m.floorToFloor / risers;
        EXPECT_GT(f.faces, 0);
        EXPECT_EQ(f.nonplanar, 0);
        // Flat tread-layer faces: the treads, and under a rectangular nosing its underside.
        std::vector<double> treadAreas;
        for (int i = 1; i < static_cast<int>(m.steps.size()); ++i) {
            const double z = m.startHeight + i * rise;
            auto t = f.treads.lower_bound(z - 1e-6);
            ASSERT_TRUE(t != f.treads.end() && std::fabs(t->first - z) < 1e-6) << "tread " << i << " at " << z;
            treadAreas.push_back(t->second);
            if (m.noseType == 1) EXPECT_EQ(f.treads.count(std::round((z - m.noseThickness) * 1e6) / 1e6), 1u) << i;
        }
        EXPECT_EQ(f.treads.size(), treadAreas.size() * (m.noseType == 1 ? 2 : 1));

        // The plan: steps, sides, walking line and section on the four plan layers.
        const auto& plan = f.plan.at(f.inner[0].block);
        EXPECT_GT(plan.count("2DSCALE LINE"), 0u);
        EXPECT_GT(plan.count("2DSCALE_F LINE"), 0u);
        EXPECT_GT(plan.count("2DSCALE_SEZ LINE") + plan.count("2DSCALE_SEZ ARC"), 0u);

        // Read back from the host's file: the same model for every stored field.
        OdGePoint3d at;
        double rotation = 0;
        OdRbList record = recordOfInsert(reread.get(), f.handle, at, rotation);
        ASSERT_TRUE(record);
        CSCALA back;
        ASSERT_TRUE(back.readModeScaleXdata(record.get(), at, rotation, -100)) << output();
        // Layer names come back resolved; riser count, riser height and base layer are not stored.
        expectSameStoredFields(*generated[k], back, at.asVector());
        EXPECT_EQ(back.layerPlan1, "2DSCALE");
        EXPECT_EQ(back.riserCount, static_cast<int>(m.steps.size()));
        EXPECT_EQ(back.riserHeight, 0.0);

        // Tread faces cover the tread polygons widened by the nosing projection.
        back.riserHeight = rise;
        const StairRingList rings = back.buildTreadPolygons(back.steps, back.noseType, 0.0);
        ASSERT_EQ(rings.size(), treadAreas.size());
        for (std::size_t r = 0; r < rings.size(); ++r) EXPECT_NEAR(treadAreas[r], shoelace(rings[r].v), 1e-6) << r;
        // The straight flight by hand: 100 wide, 30 deep plus the nosing's 2.
        if (k == 0)
            for (double a : treadAreas) EXPECT_NEAR(a, 100.0 * 32.0, 1e-6);
    }

    // The plot shows the plan layers.
    const std::vector<cadhost_test::SvgElement> plot = cadhost_test::parseSvg(cadhost_test::readFile(svg));
    for (const char* layer : {"2DSCALE", "2DSCALE_F", "2DSCALE_SEZ"})
        EXPECT_FALSE(cadhost_test::svgElements(plot, "polyline", layer).empty()) << layer;
}

} // namespace
