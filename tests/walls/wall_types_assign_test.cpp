// The wall-type and external-side writers on single faces, the preview entity of DEFMURI and
// ATTMURI, and the rows of the assignment dialog.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/walls_fixture.h"
#include "ui/uidriver.h"
#include "resources/walls_dialogs.h"
#include "walls/facade/facciate.h"
#include "walls/model/wall_model.h"
#include "walls/strata/wall_types_assign.h"

namespace {

using wallgraph_test::P;

// The items of one application as "code:value" words; empty when the face lacks it.
std::string appItems(const ads_name e, const char* app)
{
    // A result buffer of type RTSTR holding the application name makes gcdbEntGetX add that
    // application's extended data to the list. Without it the list would carry the ordinary groups
    // alone.
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>(app);
    OdRbList l(gcdbEntGetX(e, &apps));
    std::string out;
    bool in = false;
    // A 1001 group opens the items of one application and they run to the next 1001, so the flag
    // is set afresh at each one. Whatever comes before the first 1001, such as the layer and the
    // points, is skipped.
    for (const resbuf* p = l.get(); p; p = p->rbnext) {
        if (p->restype == 1001) {
            in = std::string(p->resval.rstring) == app;
            continue;
        }
        if (!in) continue;
        out += (out.empty() ? "" : " ") + std::to_string(p->restype) + ":";
        // Reals are cut to whole numbers, so 5.0 reads as "1040:5". A case that needs a fraction
        // could not be told apart here.
        if (p->restype == 1000)
            out += p->resval.rstring;
        else if (p->restype == 1070)
            out += std::to_string(p->resval.rint);
        else if (p->restype == 1040)
            out += std::to_string(static_cast<int>(p->resval.rreal));
    }
    return out;
}

class WallTypeXdata : public WallsDrawing {};

// Each row gives a starting state and the exact items expected after one write. The flag goes
// directly behind the name, ahead of later items: name and real 5 become name, 1070:1, 1040:5. A
// new type replaces the name and keeps an existing flag. It adds none to a lone name, while a face
// without the data gets name and 1070:0.
TEST_F(WallTypeXdata, FlagAndTypeWritersOnEveryStartingState)
{
    // Extended data can be attached only under registered application names, so both are
    // registered before the first entity is made.
    gcdbRegApp("EDFX5$_$DATITIPOMURO-");
    gcdbRegApp("ALTRA");
    struct Case {
        const char* name;
        // Values are kept as text whatever their group code, and the loop below converts them when
        // it builds the entity.
        std::vector<std::pair<int, std::string>> before; // items of the wall-type application
        bool otherApp;
        const char* type; // null: the flag is written
        int flag;
        const char* after;
    } cases[] = {
        {"no xdata, external", {}, false, nullptr, 1, "1000:Muro Generico 1070:1"},
        {"no xdata, cleared", {}, false, nullptr, 0, ""},
        {"other xdata, external", {}, true, nullptr, 1, "1000:Muro Generico 1070:1"},
        {"other xdata, cleared", {}, true, nullptr, 0, ""},
        {"name alone, external", {{1000, "Muro A"}}, false, nullptr, 1, "1000:Muro A 1070:1"},
        {"external, cleared", {{1000, "Muro A"}, {1070, "1"}}, false, nullptr, 0, "1000:Muro A 1070:0"},
        {"name and a real, external", {{1000, "Muro A"}, {1040, "5"}}, false, nullptr, 1, "1000:Muro A 1070:1 1040:5"},
        {"external, assigned", {{1000, "Vecchio"}, {1070, "1"}}, false, "Nuovo", -1, "1000:Nuovo 1070:1"},
        {"name alone, assigned", {{1000, "Vecchio"}}, false, "Nuovo", -1, "1000:Nuovo"},
        {"no xdata, assigned", {}, false, "Nuovo", -1, "1000:Nuovo 1070:0"},
        {"other xdata, assigned", {}, true, "Nuovo", -1, "1000:Nuovo 1070:0"},
        {"later items kept",
         {{1000, "Vecchio"}, {1070, "0"}, {1000, "altro"}},
         false,
         "Nuovo",
         -1,
         "1000:Nuovo 1070:0 1000:altro"},
    };
    // Every case gets its own LINE, 10 higher than the last, so no two test faces coincide.
    double y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wallgraph_test::Chain l;
        l.s(RTDXF0, "LINE").s(8, "EDFX2DMURI$0").p(10, P{0, y}).p(11, P{100, y});
        // The -3 group starts the extended data section. It must come once, ahead of the first
        // 1001, whichever of the two applications supplies it, and is left out when the case has
        // neither.
        if (!c.before.empty() || c.otherApp) l.add(odutNewRb(-3));
        if (!c.before.empty()) l.s(1001, "EDFX5$_$DATITIPOMURO-");
        for (const auto& [code, v] : c.before) {
            if (code == 1000) l.s(code, v.c_str());
            if (code == 1070) l.i(code, std::stoi(v));
            if (code == 1040) l.r(code, std::stod(v));
        }
        if (c.otherApp) l.s(1001, "ALTRA").s(1000, "resta");
        ads_name e;
        ASSERT_TRUE(wallgraph_test::makeEntity(l.head, e));
        // The last argument tells whether the data may be created on a face that lacks them. It is
        // false when the flag is cleared, so a bare face stays bare, yet a face with 1070:1 still
        // goes to 1070:0.
        EXPECT_TRUE(writeWallTypeXdata(e, c.type, c.flag, c.type != nullptr || c.flag == 1));
        EXPECT_EQ(appItems(e, "EDFX5$_$DATITIPOMURO-"), c.after);
        // Rewriting one application must leave the items of the other in place, and must not give
        // that application to a face that had none.
        EXPECT_EQ(appItems(e, "ALTRA"), c.otherApp ? "1000:resta" : "");
        y += 10;
    }
}

TEST_F(WallTypeXdata, ExternalFlagOfAFacadeLeavesItsArcFacesAlone)
{
    // Two lines and an arc stand for the facade. The second line is reached only through the next
    // link of the first, so its flag shows that the whole chain is walked.
    ads_name a, b, arc;
    ASSERT_TRUE(wallgraph_test::line(P{0, 0}, P{100, 0}, a));
    ASSERT_TRUE(wallgraph_test::line(P{100, 0}, P{200, 0}, b));
    ASSERT_TRUE(wallgraph_test::arc(P{0, 0}, 50, 0, 90, arc));
    Facciata f;
    FacciataSegment s1, s2;
    FacciataArc fa;
    // An entity name is a two-element array and cannot be assigned whole, hence the copy element
    // by element.
    s1.entity[0] = a[0], s1.entity[1] = a[1];
    s2.entity[0] = b[0], s2.entity[1] = b[1];
    s1.next = &s2;
    fa.entity[0] = arc[0], fa.entity[1] = arc[1];
    f.faces = &s1;
    f.arcs = &fa;
    setExternalFlagOfFacade(&f, 1);
    f.faces = nullptr; // not owned here
    f.arcs = nullptr;
    // The link between the two segments is cut for the same reason, as both live on the stack.
    s1.next = nullptr;
    EXPECT_EQ(appItems(a, "EDFX5$_$DATITIPOMURO-"), "1000:Muro Generico 1070:1");
    EXPECT_EQ(appItems(b, "EDFX5$_$DATITIPOMURO-"), "1000:Muro Generico 1070:1");
    EXPECT_EQ(appItems(arc, "EDFX5$_$DATITIPOMURO-"), "");
}

// The outer perimeter of a building whose front is interrupted by a door: ATTMURI "Perimetro"
// marks every outer LINE, both pieces beside the door included, and no inner one.
TEST_F(WallTypeXdata, PerimeterMarksTheOuterOutlineAcrossADoor)
{
    setGeometricTolerance(1.0);
    setSetupReal(kSetupDISCMURO, 60.0);
    // The outline is 1000 by 800 with walls 30 thick. The front side at y 0 stops at x 400 and
    // goes on at 490, which leaves a gap of 90 for the door.
    std::vector<std::pair<P, P>> outer = {{{0, 0, 0}, {400, 0, 0}},
                                          {{490, 0, 0}, {1000, 0, 0}},
                                          {{1000, 0, 0}, {1000, 800, 0}},
                                          {{1000, 800, 0}, {0, 800, 0}},
                                          {{0, 800, 0}, {0, 0, 0}}};
    std::vector<std::pair<P, P>> inner = {{{30, 30, 0}, {400, 30, 0}},
                                          {{490, 30, 0}, {970, 30, 0}},
                                          {{970, 30, 0}, {970, 770, 0}},
                                          {{970, 770, 0}, {30, 770, 0}},
                                          {{30, 770, 0}, {30, 30, 0}}};
    // The names are stored as std::array because ads_name is a plain array, which a vector cannot
    // hold.
    std::vector<std::array<int64_t, 2>> outerIds, innerIds;
    for (auto* side : {&outer, &inner})
        for (const auto& [a, b] : *side) {
            ads_name e;
            ASSERT_TRUE(wallgraph_test::line(a, b, e));
            (side == &outer ? outerIds : innerIds).push_back({e[0], e[1]});
        }
    ads_name door;
    // The opening spans x 400 to 490 and y 0 to 30, so it fills the gap between the four cut face
    // ends exactly.
    ASSERT_TRUE(wallgraph_test::opening(wallgraph_test::straightOpening(400, 490, 0, 30), door));
    // The answers are queued before the command starts, since it reads them as it runs. The point
    // 0,400 is the middle of the left outer side, far from the door, so the front pieces have to
    // be found by following the outline.
    session->feed({"Perimetro", "0,400"});
    cmdATTMURI();
    for (const auto& id : outerIds) {
        ads_name e = {id[0], id[1]};
        EXPECT_EQ(appItems(e, "EDFX5$_$DATITIPOMURO-"), "1000:Muro Generico 1070:1") << session->output();
    }
    for (const auto& id : innerIds) {
        ads_name e = {id[0], id[1]};
        EXPECT_EQ(appItems(e, "EDFX5$_$DATITIPOMURO-"), "");
    }
    // Nothing of the preview is left.
    for (const EntityData& d : all()) EXPECT_NE(d.type, "EDFX_MUROESTERNO");
}

// ---- the preview ----------------------------------------------------------------------------

class MuroEsternoEntity : public WallsDrawing {
protected:
    static OdDbObjectId idOf(const ads_name e)
    {
        OdDbObjectId id;
        gcdbGetObjectId(id, e);
        return id;
    }
};

// The facades, the loose face and the wall are linked by hand to cover the three lists the preview
// draws. The expected strings also fix the order: facades, then single faces, then the two faces
// of each wall.
TEST_F(MuroEsternoEntity, DrawsExternalFacadesGreyAndModelFacesInTheirColours)
{
    Facciata inner, outer;
    FacciataSegment s1, s2, s3;
    // The mark sits on the second segment, so looking at the first alone would miss that this
    // facade is external.
    s2.externalSide = 1;
    s1.next = &s2;
    outer.faces = &s1; // one of its LINEs is external
    inner.faces = &s3;
    outer.first[0] = 0, outer.second[0] = 100;
    inner.first[1] = 10, inner.second[0] = 100, inner.second[1] = 10;
    // The facade that is not external comes first in the list. It must be passed over without
    // ending the walk; if it were drawn, a line at y 10 would show up in the result.
    inner.next = &outer;
    WallModelFace loose, fa, fb;
    loose.colour = 5;
    // Coordinates not set here count as zero, which gives the expected "5: 0,50 40,50".
    loose.start[1] = 50, loose.end[0] = 40, loose.end[1] = 50;
    fa.colour = 2, fa.end[0] = 7;
    fb.colour = 3, fb.start[1] = 30, fb.end[0] = 7, fb.end[1] = 30;
    MuroRec wall;
    wall.faceA = &fa;
    wall.faceB = &fb;

    OdSmartPtr<EDFX_MUROESTERNO> e = EDFX_MUROESTERNO::createObject();
    EXPECT_FALSE(e->facades || e->faces || e->walls);
    e->facades = &inner;
    e->faces = &loose;
    e->walls = &wall;
    OdGiRecordingWorldDraw wd;
    wd.drawEntity(e.get());
    std::vector<std::string> drawn;
    for (const OdGiPrimitive& p : wd.primitives()) {
        // Checked before the points are read, because the formatting below takes exactly two of
        // them.
        ASSERT_EQ(p.kind, OdGiPrimitive::kPolyline);
        ASSERT_EQ(p.points.size(), 2u);
        char b[96];
        std::snprintf(b, sizeof b, "%d: %g,%g %g,%g", p.color, p.points[0].x, p.points[0].y, p.points[1].x,
                      p.points[1].y);
        drawn.push_back(b);
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"8: 0,0 100,0", "5: 0,50 40,50", "2: 0,0 7,0", "3: 0,30 7,30"}));
    // The linked objects are all on the stack, so the pointers between them are cleared before
    // their destructors run.
    wall.faceA = wall.faceB = nullptr;
    s1.next = nullptr;
    outer.faces = inner.faces = nullptr;
    inner.next = nullptr;
}

// While the DEFMURI dialog is open the preview shows each face in its wall type's colour (7
// for a type the library lacks); Fine erases it.
TEST_F(MuroEsternoEntity, DefmuriShowsEveryFaceInItsTypesColourWhileTheDialogIsOpen)
{
    gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
    gcdbRegApp("EDFX5$_$DATITIPOMURO-");
    // The two known types come in pairs of faces, and the null type makes a LINE without extended
    // data, which is expected in colour 7.
    struct Face {
        double y;
        const char* type;
    } faces[] = {
        {0, "Tramezzo 10"}, {10, "Tramezzo 10"}, {200, "Muro in c.a. 30"}, {230, "Muro in c.a. 30"}, {400, nullptr}};
    for (const Face& f : faces) {
        wallgraph_test::Chain l;
        l.s(RTDXF0, "LINE").s(8, "EDFX2DMURI$0").p(10, P{0, f.y}).p(11, P{100, f.y});
        if (f.type) l.add(odutBuildList(-3, 1001, "EDFX5$_$DATITIPOMURO-", 1000, f.type, RTNONE));
        ads_name e;
        ASSERT_TRUE(wallgraph_test::makeEntity(l.head, e));
    }
    // Collects the preview entities by class: the cast gives null for anything else in model
    // space, such as the five LINEs.
    auto previews = [this] {
        std::vector<OdDbObjectId> found;
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
        for (const OdDbObjectId& id : ms->entityIds()) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            if (EDFX_MUROESTERNO::cast(e.object())) found.push_back(id);
        }
        return found;
    };
    std::vector<std::string> shown;
    // The drawing is sampled from the hook because the preview exists only while the dialog is
    // open. A failed ASSERT leaves just the lambda; shown then stays empty and the comparison
    // after the command fails too.
    uiSetDialogHook([&](CWnd*) {
        std::vector<OdDbObjectId> ids = previews();
        ASSERT_EQ(ids.size(), 1u);
        OdDbObjectPointer<OdDbEntity> e(ids[0], OdDb::kForRead);
        OdGiRecordingWorldDraw wd;
        wd.drawEntity(e.object());
        for (const OdGiPrimitive& p : wd.primitives())
            shown.push_back(std::to_string(p.color) + "@" + std::to_string(std::lround(p.points[0].y)));
    });
    session->feed({"@click 2"});
    cmdDEFMURI();
    // The hook captures locals of this test by reference, so it is taken away as soon as the
    // command has returned.
    uiSetDialogHook(nullptr);
    gchSetSupportPath("");
    // The order in which faces are drawn is not part of this test, so the words are sorted. The
    // sort is by text: "3@10" comes before "7@400".
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"3@0", "3@10", "7@400", "8@200", "8@230"})) << session->output();
    EXPECT_TRUE(previews().empty());
}

// The opener answers 21 for a null id, 63 for an entity of another class and 0 on success; after
// the first two the pointer is still null.
TEST_F(MuroEsternoEntity, OpenedForWriteOnlyAsItsOwnClassAndErasedByItsGuard)
{
    EDFX_MUROESTERNO* p = nullptr;
    EXPECT_EQ(openMuroEsternoForWrite(OdDbObjectId(), p), 21);
    ads_name line;
    ASSERT_TRUE(wallgraph_test::line(P{0, 0}, P{100, 0}, line));
    EXPECT_EQ(openMuroEsternoForWrite(idOf(line), p), 63);
    EXPECT_EQ(p, nullptr);
    OdDbObjectId shown;
    {
        MuroEsternoPreview preview;
        // Even with nothing to show, the preview adds its entity to the drawing, where it is then
        // the last one.
        ASSERT_TRUE(preview.show(nullptr, nullptr, nullptr));
        ads_name last;
        ASSERT_EQ(gcdbEntLast(last), RTNORM);
        shown = idOf(last);
        ASSERT_EQ(openMuroEsternoForWrite(shown, p), 0);
        ASSERT_NE(p, nullptr);
        // Closed before the block ends, since an object open for write cannot be opened again and
        // the guard has still to erase it.
        p->close();
    }
    // Also when the command leaves by an error.
    OdDbObjectId thrown;
    // The throw unwinds the stack, which runs the destructor of the preview before the handler is
    // entered.
    try {
        MuroEsternoPreview preview;
        ASSERT_TRUE(preview.show(nullptr, nullptr, nullptr));
        ads_name last;
        ASSERT_EQ(gcdbEntLast(last), RTNORM);
        thrown = idOf(last);
        throw OdError(eInvalidInput);
    } catch (const OdError&) {
    }
    for (const OdDbObjectId& id : {shown, thrown}) {
        OdDbObject* o = nullptr;
        // The last argument allows erased objects to be opened; without it the open would fail and
        // the erased state could not be read.
        ASSERT_EQ(odOpenObject(o, id, OdDb::kForRead, true), eOk);
        EXPECT_TRUE(o->isErased());
        o->close();
    }
}

// ---- the dialog -------------------------------------------------------------------------------

class DefMuriDialog : public WallsDrawing {
protected:
    // The hooks refer to locals of the test body, and a failed ASSERT can leave that body early,
    // so the hook is removed here in every case.
    void TearDown() override
    {
        uiSetDialogHook(nullptr);
        WallsDrawing::TearDown();
    }
    static CMuro type(const char* name, int colour, int priority, const char* picture)
    {
        CMuro t;
        t.name = name;
        t.colour = colour;
        t.priority = priority;
        t.storedFileName = picture;
        return t;
    }
};

TEST_F(DefMuriDialog, RowsPreselectionPicturesAndTheChosenAction)
{
    CListMuri library;
    library.push_back(type("Muratura 30", 1, 3, "MUR30"));
    library.push_back(type("muro generico", 4, 9, "LOWER")); // no row: the built-in row is it
    library.push_back(type("Tramezzo", 3, 1, "TRAM"));
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* preselect;
        // Zero stands for leaving with Fine, the one case here in which DoModal does not return
        // IDOK; 1 is assign and 2 is draw.
        int action;
        const char* chosen;
    } cases[] = {
        {"assign a library type", {"@select 1078 Tramezzo", "@click 4"}, "Muro Generico", 1, "Tramezzo"},
        {"draw the preselected", {"@click 1061"}, "Muratura 30", 2, "Muratura 30"},
        {"unknown preselection: the first row", {"@click 1061"}, "Altro", 2, "Muro Generico"},
        {"Fine", {"@select 1078 Tramezzo", "@click 2"}, "Muro Generico", 0, "Muro Generico"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows, painted;
        std::string selected, picture;
        uiSetDialogHook([&](CWnd* d) {
            auto* dlg = dynamic_cast<CDlgDefMuri*>(d);
            ASSERT_TRUE(dlg);
            for (int i = 0; i < dlg->list.GetItemCount(); ++i)
                rows.push_back(dlg->list.GetItemText(i, 0) + "|" + dlg->list.GetItemText(i, 1) + "|" +
                               dlg->list.GetItemText(i, 2));
            selected = dlg->wallTypeName;
        });
        // Queued before DoModal, which takes its clicks and selections from this input.
        for (const std::string& l : c.lines) session->input().push(l);
        // The scope has to outlive DoModal, so that the dialog is looked up in the resources of
        // the walls module.
        CResourceScope scope(wallsResourceModule());
        CDlgDefMuri dlg(library, c.preselect);
        const bool ok = dlg.DoModal() == IDOK;
        EXPECT_EQ(ok, c.action != 0);
        EXPECT_EQ(dlg.action, c.action);
        if (ok) {
            EXPECT_EQ(dlg.wallTypeName, c.chosen);
        }
        // Each word is name, colour and priority. The built-in row comes first with 245 and 0, and
        // the lower-case library entry neither changes it nor adds a row.
        EXPECT_EQ(rows, (std::vector<std::string>{"Muro Generico|245|0", "Muratura 30|1|3", "Tramezzo|3|1"}));
        EXPECT_EQ(dlg.pictureOfRow(0), "GENMURO");
        // Rows and library positions do not run in step: row 1 is entry 0, while row 2 is entry 2,
        // because entry 1 has no row.
        EXPECT_EQ(dlg.pictureOfRow(2), "TRAM");
        // Drops any line a case left unread, which the next dialog would otherwise take as its
        // own.
        session->input().clear();
    }
}

// With the name spelled exactly alike, the library type supplies the colour and priority of the
// built-in row, 6 and 2 in place of 245 and 0, and there is still a single row.
TEST_F(DefMuriDialog, TheBuiltInRowTakesTheExactLibraryTypeAndRowsDrawTheirSwatch)
{
    CListMuri library;
    library.push_back(type("Muro Generico", 6, 2, "GEN"));
    std::vector<CDC::Op> ops;
    std::string firstRow;
    uiSetDialogHook([&](CWnd* d) {
        auto* dlg = dynamic_cast<CDlgDefMuri*>(d);
        ASSERT_TRUE(dlg);
        ASSERT_EQ(dlg->list.GetItemCount(), 1);
        firstRow = dlg->list.GetItemText(0, 1) + "|" + dlg->list.GetItemText(0, 2);
        // The row is painted by hand into a recording device context. Its operations are copied
        // out at the end because the context dies with the lambda.
        CDC dc;
        DRAWITEMSTRUCT dis;
        dis.itemID = 0;
        dis.itemState = ODS_SELECTED;
        dis.hDC = &dc;
        dlg->list.GetItemRect(0, &dis.rcItem, LVIR_BOUNDS);
        dlg->list.DrawItem(&dis);
        ops = dc.ops;
    });
    session->feed({"@click 2"});
    CResourceScope scope(wallsResourceModule());
    CDlgDefMuri dlg(library, "Muro Generico");
    dlg.DoModal();
    EXPECT_EQ(firstRow, "6|2");
    std::vector<std::string> kinds;
    for (const CDC::Op& o : ops) kinds.push_back(o.kind + (o.kind == "text" ? " " + o.text : ""));
    EXPECT_EQ(kinds, (std::vector<std::string>{"fill", "text Muro Generico", "fill", "fill", "text 2"}));
    // Stops the test before the indexing below if the list is shorter, as the EXPECT above does
    // not.
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0].color, GetSysColor(COLOR_HIGHLIGHT));
    // The border contrasts with colour 7: white when that resolves to black, otherwise black.
    EXPECT_EQ(ops[2].color, gcedGetRGB(7) == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    EXPECT_EQ(ops[3].color, gcedGetRGB(6));
    // The swatch is filled over the border rectangle and inset by 2, so a frame of that width
    // stays visible.
    EXPECT_EQ(ops[3].rect.left, ops[2].rect.left + 2);
    EXPECT_EQ(ops[3].rect.bottom, ops[2].rect.bottom - 2);
}

} // namespace
