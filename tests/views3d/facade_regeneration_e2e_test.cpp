// The facade faces an edit regenerates from the walls around the edited face are those the
// whole storey's graph gives: the example house (examples/casa.scr with its doors, windows,
// corner window, pillar and arched opening), a grid of rows of walls running end to end with
// pillars at joints and across walls, and one long row with doors at its middle and its ends, all
// drawn through the console host. Every wall face is edited in turn, once down each path from the
// same drawing, and the drawing's 3DFACEs compared entity by entity after each edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/parobj/house_run.h"
#include "tests/walls/saved_lines_helpers.h"
#include "common/rbutil.h"
#include "views3d/walls3d/facade_faces.h"
#include "views3d/walls3d/model3d.h"
#include "db/OdDbSymbolTable.h"
#include "walls/facade/facciate.h"
#include "walls/faces/wall_faces.h"

namespace {

using walls3d::EditGraph;

// A 3DFACE as text: layer, flags, colour and corners to a millionth.
std::vector<std::string> drawingFaces()
{
    std::vector<std::string> v;
    ads_name ss;
    if (!selectAllOfType("3DFACE", false, ss)) return v;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        std::string s;
        OdRbList l(gcdbEntGet(e));
        for (const resbuf* p = l.get(); p; p = p->rbnext) {
            char buf[128];
            if (p->restype == 8) s += std::string(p->resval.rstring) + " ";
            if (p->restype == 62 || p->restype == 70)
                s += std::to_string(p->restype) + "=" + std::to_string(p->resval.rint) + " ";
            if (p->restype >= 10 && p->restype <= 13) {
                std::snprintf(buf, sizeof buf, "(%.6f %.6f %.6f) ", p->resval.rpoint[0], p->resval.rpoint[1],
                              p->resval.rpoint[2]);
                s += buf;
            }
        }
        v.push_back(s);
    });
    std::sort(v.begin(), v.end());
    return v;
}

std::string handleOf(const ads_name e)
{
    OdRbList l(gcdbEntGet(e));
    for (const resbuf* p = l.get(); p; p = p->rbnext)
        if (p->restype == 5) return p->resval.rstring;
    return "";
}

// The wall faces of the storey that have a facade, by handle (names last only as long as the
// drawing is open).
std::vector<std::string> wallFaces()
{
    CFACCIATE whole;
    whole.buildFromWallLines(false, true);
    std::vector<std::string> v;
    for (const Facciata* f = whole.facades; f; f = f->next) {
        for (const FacciataSegment* s = f->faces; s; s = s->next) v.push_back(handleOf(s->entity));
        for (const FacciataArc* a = f->arcs; a; a = a->next) v.push_back(handleOf(a->entity));
    }
    std::sort(v.begin(), v.end());
    return v;
}

bool entityOf(const std::string& handle, ads_name e) { return gcdbHandEnt(handle.c_str(), e) == RTNORM; }

// The automatic 3-D type each wall face carries, by handle.
std::string faceMarks(const std::vector<std::string>& faces)
{
    std::string s;
    for (const std::string& h : faces) {
        ads_name e;
        int type = 0;
        if (entityOf(h, e)) {
            OdRbList x(getEntityXdata(e, walls3d::kAuto3dTypeApp));
            const resbuf* app = x ? findXdataApp(x.get(), walls3d::kAuto3dTypeApp) : nullptr;
            for (const resbuf* p = app ? app->rbnext : nullptr; p && p->restype != 1001; p = p->rbnext)
                if (p->restype == 1070) {
                    type = p->resval.rint;
                    break;
                }
        }
        s += h + ":" + std::to_string(type) + " ";
    }
    return s;
}

// The saved drawing, its storey modelled once (which marks its faces for regeneration) and
// those 3DFACEs erased again: each edit then writes its facade into an empty model.
void openMarkedDrawing(const std::string& dxf)
{
    savedlines::openSavedDrawing(dxf);
    gchSetSupportPath(houserun::source("support"));
    walls3d::Model3dContext ctx;
    ctx.load();
    double level = 0.0;
    if (!getSetupReal(kSetupSQPAV, level)) level = 0.0;
    walls3d::generateStorey(ctx, level);
    ads_name ss;
    if (selectAllOfType("3DFACE", false, ss)) forEachInSelectionAndFree(ss, [](const ads_name e) { gcdbEntDel(e); });
}

double floorLevel()
{
    double v = 0.0;
    return getSetupReal(kSetupSQPAV, v) ? v : 0.0;
}

// The facade of a face as the storey's build steps give it and as its neighbourhood gives it:
// ends, faces, openings, lean, frame and the ends of its neighbours.
std::string facadeText(const Facciata* f)
{
    if (!f) return "none";
    char buf[512];
    auto count = [](const auto* head) {
        int n = 0;
        for (; head; head = head->next) ++n;
        return n;
    };
    auto ends = [](const Facciata* n) {
        if (!n) return std::string("-");
        char b[128];
        std::snprintf(b, sizeof b, "%.6f,%.6f-%.6f,%.6f", n->first[0], n->first[1], n->second[0], n->second[1]);
        return std::string(b);
    };
    std::snprintf(buf, sizeof buf, "%s faces %d arcs %d openings %d lean %.9f n %.9f,%.9f,%.9f d %.9f,%.9f auto %d",
                  ends(f).c_str(), count(f->faces), count(f->arcs), count(f->openings), f->lean, f->normal[0],
                  f->normal[1], f->normal[2], f->direction[0], f->direction[1], f->auto3dType);
    return std::string(buf) + " start " + ends(f->neighbourStart) + " end " + ends(f->neighbourEnd);
}

struct Drawn {
    const char* name;
    std::string script;
    size_t minFaces; // wall faces with a facade, at least
};
// ctest lists a drawing by its name, not its script.
void PrintTo(const Drawn& d, std::ostream* os) { *os << d.name; }

std::string wall(int x0, int y0, int x1, int y1)
{
    char b[200];
    std::snprintf(
        b, sizeof b,
        "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n@click 1072\n%d,%d\n%d,%d\n\n",
        x0, y0, x1, y1);
    return b;
}

// Three rows of three walls end to end (their faces one facade along the row), a cross wall,
// pillars at a joint of two walls, across a wall and at a row's end, doors and a window.
std::string gridScript()
{
    std::string s;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) s += wall(c * 400, row * 300, (c + 1) * 400, row * 300);
    s += wall(1400, -100, 1400, 700);
    for (const char* p : {"400,285", "200,585", "1200,-15"}) s += std::string("OGGETTO\nPILASTRO_R\n") + p + "\n\n";
    for (const char* p : {"100,0", "500,300", "900,600"}) s += std::string("OGGETTO\nPORTA1A\n") + p + "\n50\n";
    s += "OGGETTO\nFINESTRA1\n1400,300\n100\n";
    return s;
}

// Six walls end to end: each face of the row one facade 2400 long, doors in its middle, at
// both its ends (measured from the facade's ends) and one put from the other face (the two
// inside the row make its 12 faces 16).
std::string rowScript()
{
    std::string s;
    for (int c = 0; c < 6; ++c) s += wall(c * 400, 0, (c + 1) * 400, 0);
    for (const char* door : {"1300,0\n150", "30,0\nFacciata\n0", "2370,0\nFacciata\n0", "1900,-30\n100"})
        s += std::string("OGGETTO\nPORTA1A\n") + door + "\n";
    return s;
}

class FacadeRegeneration : public ::testing::TestWithParam<Drawn> {};

TEST_P(FacadeRegeneration, AroundTheFaceEqualsTheWholeStoreyFaceByFace)
{
    const Drawn& d = GetParam();
    const std::string dxf =
        houserun::runOn(std::string("facade_regen_") + d.name + "_" + std::to_string(::getpid()), d.script, "");
    openMarkedDrawing(dxf);
    const double level = floorLevel();
    const auto faces = wallFaces();
    ASSERT_GE(faces.size(), d.minFaces);

    // The facade each face gets.
    {
        CFACCIATE whole;
        whole.buildFromWallLines(false, true);
        whole.insertPilastroOutlines();
        whole.orientFacades();
        for (const std::string& h : faces) {
            SCOPED_TRACE(h);
            ads_name e;
            ASSERT_TRUE(entityOf(h, e));
            CFACCIATE around;
            around.floorLevel = whole.floorLevel;
            ASSERT_TRUE(around.buildAroundFace(e));
            EXPECT_EQ(facadeText(around.findFacadeOfEntity(e)), facadeText(whole.findFacadeOfEntity(e)));
        }
    }

    // The same edits down each path, each from the saved drawing, every other wall face marked
    // for the roof first (the regeneration marks it for the storey again).
    std::vector<std::vector<std::string>> after[2];
    for (const EditGraph from : {EditGraph::kWholeStorey, EditGraph::kAroundFaces}) {
        openMarkedDrawing(dxf);
        for (size_t i = 0; i < faces.size(); i += 2) {
            ads_name e;
            ASSERT_TRUE(entityOf(faces[i], e));
            OdRbList l(gcdbEntGet(e));
            resbuf* last = l.get();
            while (last->rbnext) last = last->rbnext;
            last->rbnext = odutBuildList(-3, 1001, walls3d::kAuto3dTypeApp, 1070, 2, RTNONE);
            ASSERT_EQ(gcdbEntMod(l.get()), RTNORM);
        }
        for (const std::string& h : faces) {
            ads_name e;
            ASSERT_TRUE(entityOf(h, e));
            walls3d::regenerateFacadeFacesAfterEdit(e, nullptr, level, nullptr, nullptr, from);
            std::vector<std::string> state = drawingFaces();
            state.push_back(faceMarks(faces));
            after[from == EditGraph::kAroundFaces].push_back(state);
        }
        // Every face regenerated is marked for the storey, the roof's marks gone.
        EXPECT_EQ(after[from == EditGraph::kAroundFaces].back().back().find(":2"), std::string::npos);
    }
    ASSERT_EQ(after[0].size(), after[1].size());
    for (size_t i = 0; i < after[0].size(); ++i) {
        SCOPED_TRACE(faces[i]);
        EXPECT_EQ(after[1][i], after[0][i]);
    }
    // The edits did make faces, and each facade of the storey got some.
    EXPECT_GT(after[0].back().size(), faces.size());
}

// The faces of one edit regenerated together, down each path from the same drawing: a face
// with the face nearest across it (a door gives both faces of its wall), four faces at a time
// (a corner window's) and every face at once. A graph built around one face serves a later
// face that it settles, and the drawing's 3DFACEs come out as the whole storey's after every
// edit.
TEST_P(FacadeRegeneration, TheFacesOfOneEditTogetherAsTheWholeStorey)
{
    const Drawn& d = GetParam();
    const std::string dxf =
        houserun::runOn(std::string("facade_regen_together_") + d.name + "_" + std::to_string(::getpid()), d.script, "");
    openMarkedDrawing(dxf);
    const double level = floorLevel();
    const auto faces = wallFaces();
    ASSERT_GE(faces.size(), d.minFaces);
    std::vector<std::vector<std::string>> groups;
    {
        std::vector<GeomPoint> middle;
        for (const std::string& h : faces) {
            ads_name e;
            GeomPoint a, b;
            const bool line = entityOf(h, e) && readLineEntity(e, a.data(), b.data());
            // An arc face stands apart: no middle near any other.
            middle.push_back(line ? GeomPoint{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0} : GeomPoint{1e12, 1e12, 0});
        }
        for (size_t i = 0; i < faces.size(); i += 2) {
            size_t nearest = i;
            for (size_t j = 0; j < faces.size(); ++j)
                if (j != i && (nearest == i || getDistance2d(middle[j], middle[i]) < getDistance2d(middle[nearest], middle[i])))
                    nearest = j;
            groups.push_back({faces[i], faces[nearest]});
        }
        for (size_t i = 0; i + 4 <= faces.size(); i += 4) groups.push_back({faces.begin() + i, faces.begin() + i + 4});
        // Every face at once, both ways round: the graph around the first holds facades it cut
        // short at its border, which must not serve their faces.
        groups.push_back(faces);
        groups.push_back({faces.rbegin(), faces.rend()});
    }
    std::vector<std::vector<std::string>> after[2];
    for (const EditGraph from : {EditGraph::kWholeStorey, EditGraph::kAroundFaces}) {
        openMarkedDrawing(dxf);
        for (const auto& group : groups) {
            std::vector<std::array<int64_t, 2>> names(group.size());
            std::vector<const int64_t*> edited;
            for (size_t k = 0; k < group.size(); ++k) {
                ASSERT_TRUE(entityOf(group[k], names[k].data()));
                edited.push_back(names[k].data());
            }
            walls3d::regenerateFacadeFacesAfterEdit(edited, level, from);
            after[from == EditGraph::kAroundFaces].push_back(drawingFaces());
        }
    }
    ASSERT_EQ(after[0].size(), groups.size());
    ASSERT_EQ(after[1].size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(groups[i].front() + " with " + groups[i].back());
        EXPECT_EQ(after[1][i], after[0][i]);
    }
    EXPECT_GT(after[0].back().size(), faces.size() / 2);
}

// The faces of a facade erased from a store that reads the drawing's 3DFACEs only where it
// erases are those erased from one that read them all: each facade of the modelled storey, once
// each way from the same drawing, with a stray face at the facade's end within the drawing
// tolerance of it and one just beyond.
TEST_P(FacadeRegeneration, FacesReadWhereTheyAreErasedAreThoseOfTheWholeDrawing)
{
    const Drawn& d = GetParam();
    const std::string dxf =
        houserun::runOn(std::string("facade_erase_") + d.name + "_" + std::to_string(::getpid()), d.script, "");
    auto open = [&] {
        savedlines::openSavedDrawing(dxf);
        gchSetSupportPath(houserun::source("support"));
        walls3d::Model3dContext ctx;
        ctx.load();
        walls3d::generateStorey(ctx, floorLevel());
    };
    open();
    size_t facades = 0;
    {
        CFACCIATE whole;
        whole.buildFromWallLines(false, true);
        for (const Facciata* f = whole.facades; f; f = f->next) ++facades;
    }
    ASSERT_GT(facades, 0u);
    for (size_t i = 0; i < facades; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::string> left[2];
        for (const bool onDemand : {false, true}) {
            open();
            CFACCIATE whole;
            whole.buildFromWallLines(false, true);
            whole.insertPilastroOutlines();
            whole.orientFacades();
            Facciata* f = whole.facades;
            for (size_t k = 0; k < i && f; ++k) f = f->next;
            ASSERT_TRUE(f);
            if (f->straight()) {
                // Stray faces on the facade's line past its end: within the tolerance, and beyond.
                const double dx = f->second[0] - f->first[0], dy = f->second[1] - f->first[1];
                const double l = std::hypot(dx, dy);
                for (const double past : {gTolerance / 2, 3 * gTolerance}) {
                    const double x = f->second[0] + dx / l * past, y = f->second[1] + dy / l * past, z = f->second[2];
                    const double c[4][3] = {{x, y, z}, {f->second[0], f->second[1], z}, {x, y, z + 10}, {x, y, z + 10}};
                    OdRbList face(
                        odutBuildList(RTDXF0, "3DFACE", 8, "3DMURI", 10, c[0], 11, c[1], 12, c[2], 13, c[3], RTNONE));
                    ASSERT_EQ(gcdbEntMake(face.get()), RTNORM);
                }
            }
            const size_t before = drawingFaces().size();
            walls3d::Model3dContext ctx;
            if (onDemand)
                ctx.store.loadOnDemand();
            else
                ctx.store.load();
            walls3d::eraseFacadeFaces(ctx, f, floorLevel());
            if (!f->straight()) walls3d::eraseArcFacadeFaces(ctx, f->arc(), floorLevel());
            left[onDemand] = drawingFaces();
            // The stray face within the tolerance goes with the facade's own.
            if (f->straight()) EXPECT_LT(left[onDemand].size(), before);
        }
        EXPECT_EQ(left[1], left[0]);
    }
}

// The faces around an edited face are read once and kept: a wall layer renamed to another
// wall layer's name, with the 3-D layers following the plan's, gives the row's 3DFACEs their
// new layer down both paths.
TEST(FacadeRegenerationAfterRename, TheThreeDLayerFollowsTheRenamedWallLayer)
{
    constexpr int kLayersFromPlan = 182; // SETM3D_LDIP2D: the 3-D layers named after the plan's
    const std::string dxf = houserun::runOn("facade_rename_" + std::to_string(::getpid()), rowScript(), "");
    ads_name face;
    std::string layer, other;
    std::vector<std::vector<std::string>> after[2];
    for (const EditGraph from : {EditGraph::kWholeStorey, EditGraph::kAroundFaces}) {
        openMarkedDrawing(dxf);
        setSetupShort(kLayersFromPlan, 1);
        const auto faces = wallFaces();
        ASSERT_FALSE(faces.empty());
        ASSERT_TRUE(entityOf(faces.front(), face));
        OdRbList l(gcdbEntGet(face));
        for (const resbuf* p = l.get(); p; p = p->rbnext)
            if (p->restype == 8) layer = p->resval.rstring;
        // Another name of the wall layer list, on the same storey.
        const std::vector<std::string> walls = currentWallLayerList();
        const int index = wallLayerIndexOf(layer, walls);
        ASSERT_GE(index, 0) << layer;
        ASSERT_GE(walls.size(), 2u);
        other = "EDFX" + walls[index == 0 ? 1 : 0] + layer.substr(layer.find('$'));
        walls3d::regenerateFacadeFacesAfterEdit(face, nullptr, floorLevel(), nullptr, nullptr, from);
        {
            OdDbObjectPointer<OdDbLayerTable> table(getWorkingDatabase()->getLayerTableId(), OdDb::kForRead);
            OdDbObjectPointer<OdDbLayerTableRecord> rec(table->getAt(layer), OdDb::kForWrite);
            ASSERT_TRUE(rec.object());
            ASSERT_EQ(rec->setName(other), eOk);
        }
        for (const std::string& h : faces) {
            ads_name e;
            ASSERT_TRUE(entityOf(h, e));
            walls3d::regenerateFacadeFacesAfterEdit(e, nullptr, floorLevel(), nullptr, nullptr, from);
        }
        after[from == EditGraph::kAroundFaces].push_back(drawingFaces());
    }
    EXPECT_EQ(after[1], after[0]);
    const std::string renamed3d =
        walls3d::getWall3dLayerName(wallLayerIndexOf(other, currentWallLayerList()), currentWallLayerList());
    std::set<std::string> layers;
    for (const std::string& f : after[1].back()) layers.insert(f.substr(0, f.find(' ')));
    EXPECT_EQ(layers, std::set<std::string>{"EDFX" + renamed3d + layer.substr(layer.find('$'))});
}

INSTANTIATE_TEST_SUITE_P(Drawings, FacadeRegeneration,
                         ::testing::Values(Drawn{"casa", houserun::exampleScript(), 20},
                                           Drawn{"grid", gridScript(), 25}, Drawn{"row", rowScript(), 16}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
