// The example house: its walls drawn with MURO, then library doors, windows, a corner window,
// a pillar and an arched opening inserted into them through the insertion driver, answered at
// its prompts as a user would; the saved drawing read back by ezdxf.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "db/OdDbDatabase.h"
#include "db/resbuf.h"
#include "common/entutil.h"
#include "common/service_registry.h"
#include "common/sysvars.h"
#include "dxf/OdDxf.h"
#include "host/gcdb.h"
#include "host/commands.h"
#include "parobj/parobj_generate.h"
#include "house_expected.h"
#include "house_fixture.h"
#include "projectdata/settings_objects.h"
#include "tests/tools/dxf_check.h"
#include "walls/facade/facciate.h"
#include "walls/faces/wall_drawing.h"
#include "walls/services/facade3d_service.h"

namespace {

class HouseTest : public HouseDrawing {
protected:
    // Calls fn(entity) for every entity of the drawing.
    template <class Fn>
    static void forEachEntity(Fn&& fn)
    {
        ads_name e{0, 0}, n;
        for (bool first = true; gcdbEntNext(first ? nullptr : e, n) == RTNORM; first = false) {
            e[0] = n[0];
            e[1] = n[1];
            fn(e);
        }
    }
    // The parametric objects of a class (0: of any class).
    static int objects(int cls)
    {
        int count = 0;
        forEachEntity([&](const ads_name e) {
            const int k = getParametricObjectClassCode(e);
            count += cls == 0 ? k > 0 : k == cls;
        });
        return count;
    }
};

TEST_F(HouseTest, DoorsWindowsPillarAndArchedOpeningCutTheWallsAtTheirJambs)
{
    drawWalls();
    run({"INSOGGETTO", "PORTA1A", "200,0", "100",      // bottom wall, jamb 100 from the corner
         "INSOGGETTO", "FINESTRA1", "700,800", "100",  // top wall, 100 from the partition
         "INSOGGETTO", "FINESTRA1", "1000,300", "150", // right wall, 150 from the bottom corner
         "INSOGGETTO", "FINANGOLO", "990,0",           // at the bottom right corner
         "INSOGGETTO", "PILASTRO_R", "500,600", "",    // across the long partition
         "INSOGGETTO", "VANOARCO", "1485,400", "0"});  // in the curved wall, at angle 0
    EXPECT_EQ(output().find("Errore"), std::string::npos) << output();

    // The wall-face graph chains each facade across its openings: the two pieces of a cut face
    // are one facade holding the opening.
    {
        CFACCIATE g;
        g.buildFromWallLines(false, false);
        g.insertPilastroOutlines();
        struct Piece {
            double a[3], b[3];
            std::size_t faces, openings;
        };
        // A face piece of each cut facade: the facade holds the pieces on both sides of its
        // openings; the faces that end at the corner window hold it too.
        for (const Piece& k : {Piece{{0, 0, 0}, {100, 0, 0}, 2, 1}, Piece{{-30, -30, 0}, {100, -30, 0}, 2, 2},
                               Piece{{505, 800, 0}, {605, 800, 0}, 2, 1}, Piece{{1000, 250, 0}, {1000, 800, 0}, 2, 2},
                               Piece{{1030, 250, 0}, {1030, 830, 0}, 2, 2}}) {
            SCOPED_TRACE(k.a[0]);
            Facciata* f = nullptr;
            for (Facciata* h = g.facades; h && !f; h = h->next)
                for (FacciataSegment* s = h->faces; s && !f; s = s->next)
                    if ((arePointsCoincident(s->start, k.a, 0) && arePointsCoincident(s->end, k.b, 0)) ||
                        (arePointsCoincident(s->start, k.b, 0) && arePointsCoincident(s->end, k.a, 0)))
                        f = h;
            ASSERT_NE(f, nullptr);
            std::size_t faces = 0, openings = 0;
            for (FacciataSegment* s = f->faces; s; s = s->next) ++faces;
            for (AperturaLink* l = f->openings; l; l = l->next) ++openings;
            EXPECT_EQ(faces, k.faces);
            EXPECT_EQ(openings, k.openings);
        }
    }

    const std::string dxf = (dir / "casa.dxf").string();
    ASSERT_EQ(odDxfWriteFile(gcdbHostApplicationServices()->workingDatabase(), dxf), eOk);
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    std::string error;
    EXPECT_EQ(house::readBack(dxf, dir, error), house::expected()) << error;
}

// With its openings in, every wall LINE of the house chains alone into the facade the whole
// storey's graph gives it: the same ends, faces and openings.
TEST_F(HouseTest, EachFaceAloneGivesTheFacadeOfTheWholeStorey)
{
    drawWalls();
    run({"INSOGGETTO", "PORTA1A", "200,0", "100", "INSOGGETTO", "FINESTRA1", "700,800", "100", "INSOGGETTO",
         "FINESTRA1", "1000,300", "150", "INSOGGETTO", "FINANGOLO", "990,0"});
    EXPECT_EQ(output().find("Errore"), std::string::npos) << output();
    CFACCIATE whole;
    whole.buildFromWallLines(true, false);
    auto ends = [](const Facciata* f) {
        const auto key = [](const GeomPoint& p) { return std::make_tuple(std::round(p[0] * 1e6), std::round(p[1] * 1e6)); };
        // By value: minmax of temporaries would hand back references to them.
        const auto a = key(f->first), b = key(f->second);
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    };
    auto count = [](const auto* head) {
        std::size_t n = 0;
        for (; head; head = head->next) ++n;
        return n;
    };
    int lines = 0;
    forEachEntity([&](const ads_name e) {
        OdRbList l(gcdbEntGet(e));
        bool line = false;
        for (const resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype == 0 && r->resval.rstring) line = std::string(r->resval.rstring) == "LINE";
        const Facciata* expected = line ? whole.findFacadeOfEntity(e) : nullptr;
        if (!expected) return;
        ++lines;
        SCOPED_TRACE(e[1]);
        CFACCIATE single;
        Facciata* f = single.buildFacadeOfLine(e);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ends(f), ends(expected));
        EXPECT_EQ(count(f->faces), count(expected->faces));
        EXPECT_EQ(count(f->openings), count(expected->openings));
        freeFacciataList(f);
    });
    EXPECT_GT(lines, 20);
}

TEST_F(HouseTest, OpeningAtAGivenPointAsksForNoFaceAndNoDistance)
{
    drawWalls();
    clearOutput();
    const double at[3] = {300, 0, 0};
    session->feed({"@ok"}); // the parameter dialog
    EXPECT_EQ(insertParObjByName("PORTA1A", at), 0) << output();
    EXPECT_EQ(output().find("Selezionare"), std::string::npos) << output();
    EXPECT_EQ(output().find("Distanza"), std::string::npos) << output();
    // The door's first fixed point (its near jamb) at the point, the door turned into the wall:
    // jambs at x = 300 and 220.
    std::multiset<std::string> pieces;
    forEachEntity([&](const ads_name e) {
        double a[3], b[3];
        if (readLineEntity(e, a, b) == 1 && std::fabs(a[1]) < 1e-9 && std::fabs(b[1]) < 1e-9)
            pieces.insert(std::to_string(std::lround(a[0])) + "-" + std::to_string(std::lround(b[0])));
    });
    EXPECT_EQ(pieces, (std::multiset<std::string>{"220-0", "300-495", "505-1000"}));

    // A point on no face places nothing.
    const double inside[3] = {300, 300, 0};
    session->feed({"@ok"});
    EXPECT_EQ(insertParObjByName("PORTA1A", inside), 0);
    EXPECT_NE(output().find("Nessuna faccia di muro passa per il punto dato"), std::string::npos) << output();
    EXPECT_EQ(objects(11), 1);
}

// The answers at the wall-face prompt of a door.
struct FacePromptCase {
    const char* label;
    bool freeOpenings, askAtPlacement;
    std::vector<std::string> answers;
    int result;
    int doors, freeObjects;
    std::vector<std::string> texts; // in the output
};

const FacePromptCase kFacePrompt[] = {
    {"enter_ends", false, false, {""}, 0, 0, 0, {"Invio per terminare:"}},
    {"not_a_wall_then_a_face",
     false,
     false,
     {"1485,400", "200,0", "100"}, // an arc of the curved wall first
     0,
     1,
     0,
     {"Oggetto selezionato non è una linea di muro sulla quota pavimento corrente", "Invio per terminare:",
      "Distanza"}},
    {"enter_places_a_free_object",
     true,
     false,
     {"", "2000,2000", ""},
     0,
     0,
     1,
     {"Selezionare faccia interna parete oppure Invio per inserimento libero:", "Punto di inserimento"}},
    {"sostituisci", false, true, {"Sost"}, kParObjReplaceChosen, 0, 0,
     {"Selezionare faccia interna parete oppure Invio per terminare o [Parametri/Sostituisci]:"}},
    {"cancel", false, false, {"*cancel*"}, 0, 0, 0, {"Invio per terminare:"}},
    {"parametri_then_a_face", false, true, {"Par", "@set 115 90", "@ok", "200,0", "100"}, 0, 1, 0,
     {"[Parametri/Sostituisci]:Par", "[Parametri/Sostituisci]:200,0"}},
};

class FacePrompt : public HouseTest, public ::testing::WithParamInterface<FacePromptCase> {};

TEST_P(FacePrompt, Answers)
{
    const FacePromptCase& k = GetParam();
    drawWalls();
    clearOutput();
    auto c = createParObjContext("PORTA1A");
    fillSystemVariables(*c);
    c->freeOpenings = k.freeOpenings;
    c->askParametersAtPlacement = k.askAtPlacement;
    if (!k.askAtPlacement) session->feed({"@ok"}); // the parameter dialog
    for (const auto& a : k.answers) session->input().push(a);
    EXPECT_EQ(insertParObj(*c, nullptr, nullptr, true), k.result) << output();
    freeParObjContext(c);
    EXPECT_EQ(objects(11), k.doors) << output();
    EXPECT_EQ(objects(10), k.freeObjects) << output();
    for (const auto& t : k.texts) EXPECT_NE(output().find(t), std::string::npos) << t << "\n" << output();
}

INSTANTIATE_TEST_SUITE_P(Door, FacePrompt, ::testing::ValuesIn(kFacePrompt),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(HouseTest, CancelledWallJigsLeaveSnapModeAndElevationAsTheyWere)
{
    drawWalls();
    setSysVarInt("OSMODE", 33);
    setSysVarReal("ELEVATION", 12.5);
    struct Case {
        const char* object;
        std::vector<std::string> answers;
    };
    for (const Case& k : {Case{"VANOARCO", {"1485,400", "*cancel*"}}, Case{"PORTA1A", {"200,0", "*cancel*"}}}) {
        for (const auto& a : k.answers) session->input().push(a);
        EXPECT_EQ(insertParObjByName(k.object), 0);
        EXPECT_EQ(sysVarInt("OSMODE"), 33) << k.object;
        EXPECT_DOUBLE_EQ(sysVarReal("ELEVATION"), 12.5) << k.object;
    }
    EXPECT_EQ(objects(0), 0);
}

// Records the faces whose facades the 3-D model is asked to rebuild, with their ends.
struct RecordingFacades : Facade3dService {
    std::multiset<std::string> faces;
    void eraseFacadeFaces(const Facciata&, double) override {}
    void regenerateFacadeFacesAfterEdit(const ads_name face, double level) override
    {
        double a[3], b[3];
        if (readLineEntity(face, a, b) != 1) return;
        char t[96];
        std::snprintf(t, sizeof t, "%g,%g-%g,%g@%g", a[0], a[1], b[0], b[1], level);
        faces.insert(t);
    }
};

TEST_F(HouseTest, OpeningsAskForTheirHostFacadesToBeRebuiltIn3d)
{
    drawWalls();
    RecordingFacades service;
    ScopedService<Facade3dService> model3d(&service);
    run({"INSOGGETTO", "PORTA1A", "200,0", "100"});
    // The picked inner face and the outer face across the wall, as they were before the cut.
    EXPECT_EQ(service.faces, (std::multiset<std::string>{"0,0-495,0@0", "-30,-30-1030,-30@0"}));
    service.faces.clear();
    run({"INSOGGETTO", "FINANGOLO", "990,0"});
    // Both faces of both walls at the corner.
    EXPECT_EQ(service.faces, (std::multiset<std::string>{"505,0-1000,0@0", "180,-30-1030,-30@0", "1000,0-1000,800@0",
                                                         "1030,-30-1030,830@0"}));
}

TEST_F(HouseTest, RepeatedWindowsEndWithEnterAtTheWallPrompt)
{
    // The library window asking for repetition.
    const std::filesystem::path folder = dir / "LIBRERIA" / "APERTURE";
    std::string def;
    {
        std::ifstream in(folder / "FINESTRA1.txt", std::ios::binary);
        def.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t cls = def.find("$3 = 11");
    ASSERT_NE(cls, std::string::npos);
    def.insert(cls, "$29 = 1\n");
    std::ofstream(folder / "FINESTRE.txt", std::ios::binary) << def;
    drawWalls();
    clearOutput();
    run({"INSOGGETTO", "FINESTRE", "700,800", "100", "300,800", "50", ""});
    EXPECT_EQ(objects(11), 2) << output();
    // The later prompts offer Enter to end, and Enter ends quietly.
    EXPECT_NE(output().find("Selezionare faccia interna parete oppure Invio per terminare:"), std::string::npos);
    EXPECT_EQ(output().find("Inserimento ripetuto interrotto"), std::string::npos) << output();
}

TEST_F(HouseTest, WithoutAutomaticCutsTheWallFacesStayWhole)
{
    drawWalls();
    setSetupShort(7, 0); // SAPRI_AUTO
    run({"INSOGGETTO", "PORTA1A", "200,0", "100"});
    bool whole = false;
    forEachEntity([&](const ads_name e) {
        double a[3], b[3];
        if (readLineEntity(e, a, b) == 1)
            whole = whole || (std::fabs(a[0]) < 1e-9 && std::fabs(a[1]) < 1e-9 && std::fabs(b[0] - 495) < 1e-9 &&
                              std::fabs(b[1]) < 1e-9);
    });
    EXPECT_EQ(objects(11), 1) << output();
    EXPECT_TRUE(whole) << "the inner face (0,0)-(495,0) is not cut";
}

} // namespace
