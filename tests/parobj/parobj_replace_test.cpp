// The replace driver on hand-made drawings: an opening INSERT carrying the engine's xdata in a
// wall whose faces are cut at it. The class check, selections without objects, the placement
// handed from the old object to the new context, and a host that cannot be found again or a
// generation that fails leaving the drawing exactly as it was.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_replace.h"
#include "parobj/varsection.h"
#include "host/userbreak.h"
#include "parobj_fixture.h"
#include "tests/walls/wall_graph_helpers.h"
#include "ui/uidriver.h"
#include "walls/cuts/wall_cuts.h"

using namespace wallgraph_test;

namespace {

// Class 11 definitions sharing "Larghezza" and "Altezza"; "arco" is class 12.
const std::string kWindowDef = "VAR\n$3 = 11\n$38 = \"Larghezza\"1D90\n$37 = \"Altezza\"2D140\n"
                               "$40 = \"Colore %\"3S\"bianco\"\nEND_VAR\n"
                               "DIS\n0\nLINE\n0\n(0 0 0) ($38 0 0)\nEND\n";
// The width is spelled "larghezza" here and "Larghezza" in the window. Its default of 80 differs
// from the window's 90, so an inherited width can be told from the door's own.
const std::string kDoorDef = "VAR\n$3 = 11\n$11008 = \"PORTE\"C\n$38 = \"larghezza\"1D80\n$37 = \"Altezza\"2D210\n"
                             "END_VAR\n"
                             "DIS\n0\nLINE\n0\n(0 0 0) ($38 0 0)\nEND\n";
// Free objects (class 10): the old one stores its width; the new one has a depth of its own
// (the file is Windows-1252).
const std::string kCupboardDef = "VAR\n$3 = 10\n$38 = \"Larghezza\"1D90\n$37 = \"Altezza\"2D140\nEND_VAR\n"
                                 "DIS\n0\nLINE\n0\n(0 0 0) ($38 0 0)\nEND\n";
// The three names cover the three ways a value can arrive: "LARGHEZZA" differs from the cupboard's
// name only in case, "Profondità" has no counterpart there, and "Alto" has to be paired by hand
// with "Altezza". The byte \xe0 is "à" in the file's encoding.
const std::string kShelfDef = "VAR\n$3 = 10\n$38 = \"LARGHEZZA\"1D60\n$39 = \"Profondit\xe0\"2D40\n$37 = \"Alto\"3D50\n"
                              "END_VAR\nDIS\n0\nLINE\n0\n(0 0 0) ($38 $39 0)\nEND\n";
// The drawing section is empty because the arch is used only for the class check, which ends
// before anything is generated.
const std::string kArchDef = "VAR\n$3 = 12\n$38 = \"Larghezza\"1D90\nEND_VAR\nDIS\n0\nEND\n";

using Seg = std::vector<long>; // x1 y1 x2 y2, the smaller end first

// Drops Z, rounds to whole units and puts the smaller end first, so a face compares equal
// whichever way it was drawn: (600,0) to (0,0) and (0,0) to (600,0) both give {0, 0, 600, 0}. The
// rounding also hides small floating-point differences left by cutting and joining.
Seg seg(const double* a, const double* b)
{
    Seg p = {std::lround(a[0]), std::lround(a[1])}, q = {std::lround(b[0]), std::lround(b[1])};
    if (q < p) std::swap(p, q);
    return {p[0], p[1], q[0], q[1]};
}

// Collects the LINE entities of the whole drawing on whatever layer; anything readLineEntity
// rejects, such as an INSERT, is skipped. A multiset is used so that a face drawn twice counts as
// a difference. When the selection finds nothing the result is empty.
std::multiset<Seg> wallLines()
{
    std::multiset<Seg> out;
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, nullptr, ss) != RTNORM) return out;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        double a[3], b[3];
        if (readLineEntity(e, a, b)) out.insert(seg(a, b));
    });
    return out;
}

// An erased entity gives no entity list, so the name kept from before the replacement is enough to
// ask whether the object still stands.
bool alive(const ads_name e)
{
    OdRbList l(gcdbEntGet(e));
    return static_cast<bool>(l);
}

// Group 5 holds the handle, by which the driver's messages name an object. For an erased entity
// the result is empty, so read it while the object stands.
std::string handleOf(const ads_name e)
{
    OdRbList l(gcdbEntGet(e));
    for (const resbuf* r = l.get(); r; r = r->rbnext)
        if (r->restype == 5) return r->resval.rstring;
    return {};
}

// Returns the first 1000 string, which is the definition name because addParametri writes it ahead
// of the typology. Changing that order would make this return the typology instead.
std::string definitionName(const ads_name e)
{
    OdRbList l(getEntityXdata(e, kAppParametri));
    for (const resbuf* r = l.get(); r; r = r->rbnext)
        if (r->restype == 1000) return r->resval.rstring;
    return {};
}

// The engine's parameter xdata on an entity: definition, typology, class, fixed point index and
// point, alignment, class point, flag point and the value pairs.
void addParametri(const ads_name e, const char* definition, int objectClass, const std::map<int, double>& values,
                  const P& classPoint = {0, 0, 0})
{
    // Extended data can only be attached under a registered application name, so this has to come
    // before gcdbEntMod.
    gcdbRegApp(kAppParametri);
    Chain c;
    c.add(odutBuildList(-3, 1001, kAppParametri, RTNONE));
    const P origin{0, 0, 0};
    c.s(1000, definition).s(1000, kLastInsertionTypology).i(1070, objectClass).i(1070, 1).p(1010, origin);
    c.i(1070, 2).p(1010, classPoint).p(1010, origin);
    // Each value becomes a pair, its number as 1070 followed by the value as 1040, in ascending
    // order of number: for the window 37, 140, 38, 90.
    for (const auto& [n, v] : values) c.i(1070, n).r(1040, v);
    resbuf* l = gcdbEntGet(e);
    // The extended data must follow the entity's own groups, so the chain is linked after the last
    // node. From then on it belongs to the list l, and the single odutRelRb releases both.
    resbuf* t = l;
    while (t->rbnext) t = t->rbnext;
    t->rbnext = c.head;
    EXPECT_EQ(gcdbEntMod(l), RTNORM);
    odutRelRb(l);
}

// The definition files are written again before each test, so a test may overwrite one of them, as
// the failing generation does with porta.txt, without affecting the others.
class ReplaceTest : public ParObjTest {
protected:
    void SetUp() override
    {
        ParObjTest::SetUp();
        writeFile("finestra.txt", kWindowDef);
        writeFile("porta.txt", kDoorDef);
        writeFile("arco.txt", kArchDef);
        setGeometricTolerance(1.0);
    }
    // A wall along x (inner face y 0, outer y -30) with the window from 260 to 350 cut into it.
    void windowInWall(ads_name window, int objectClass = 11)
    {
        // Both faces are drawn whole and the opening is placed and given its data before the cut
        // is made at it. The last assertion fixes the starting state the tests compare against. A
        // failed ASSERT here leaves only this helper, not the calling test.
        ads_name inner, outer;
        ASSERT_TRUE(line({0, 0, 0}, {600, 0, 0}, inner));
        ASSERT_TRUE(line({0, -30, 0}, {600, -30, 0}, outer));
        OpeningData d = straightOpening(260, 350, 0, -30);
        ASSERT_TRUE(opening(d, window));
        addParametri(window, "finestra", objectClass, {{38, 90}, {37, 140}});
        cutWallsAtObject(window, 0.0, false);
        ASSERT_EQ(wallLines(), cutWall());
    }
    static std::multiset<Seg> cutWall()
    {
        // Each face from 0 to 600 loses the stretch from 260 to 350, which leaves two pieces on y
        // 0 and two on y -30.
        return {{0, -30, 260, -30}, {350, -30, 600, -30}, {0, 0, 260, 0}, {350, 0, 600, 0}};
    }
    // Prepares a context for a direct call of the driver. The caller owns it and hands it to
    // freeParObjContext at the end of the test.
    std::unique_ptr<ParObjContext> newContext(const char* name)
    {
        auto c = createParObjContext(name);
        fillSystemVariables(*c);
        c->mode = 2;
        return c;
    }
};

TEST_F(ReplaceTest, AnotherClassEndsBeforeTheDialogAndChangesNothing)
{
    ads_name window;
    windowInWall(window);
    auto arch = newContext("arco");
    std::string shown;
    // The sink collects what the dialog would show, so an empty string proves that none was
    // opened. It refers to a local variable and is therefore removed right after the run.
    uiSetOutputSink([&shown](const std::string& t) { shown += t; });
    // "ALL" selects and the empty answer closes the selection. There is no "@ok", because the
    // class check must end the run before a dialog could take it.
    session->feed({"ALL", ""});
    replaceParObjs(*arch);
    uiSetOutputSink(nullptr);
    EXPECT_NE(output().find("Selezionare oggetti da sostituire"), std::string::npos) << output();
    EXPECT_NE(output().find("\nGli oggetti devono appartenere alla stessa classe"), std::string::npos) << output();
    EXPECT_EQ(shown, ""); // no dialog
    EXPECT_TRUE(alive(window));
    EXPECT_EQ(wallLines(), cutWall());
    freeParObjContext(arch);
}

TEST_F(ReplaceTest, ASelectionWithoutObjectsEndsWithoutAMessage)
{
    ads_name l;
    ASSERT_TRUE(line({0, 0, 0}, {600, 0, 0}, l));
    auto door = newContext("porta");
    std::string shown;
    uiSetOutputSink([&shown](const std::string& t) { shown += t; });
    session->feed({"ALL", ""});
    replaceParObjs(*door);
    uiSetOutputSink(nullptr);
    const std::string out = output();
    ASSERT_NE(out.find("Selezionare oggetti da sostituire"), std::string::npos) << out;
    // These fragments occur in the class message, the per-object report and the not-found
    // messages, so their absence covers several wordings at once.
    for (const char* word : {"classe", "sostituito", "Non "}) EXPECT_EQ(out.find(word), std::string::npos) << out;
    EXPECT_EQ(shown, "");
    EXPECT_EQ(wallLines(), (std::multiset<Seg>{{0, 0, 600, 0}}));
    // With nothing left over, the driver did take both answers and ended on the empty result, not
    // before the selection.
    EXPECT_EQ(session->input().remaining(), 0u);
    freeParObjContext(door);
}

TEST_F(ReplaceTest, TheDialogMapsEachNewParameterToAnOldValueOrItsOwn)
{
    writeFile("armadio.txt", kCupboardDef);
    writeFile("scaffale.txt", kShelfDef);
    ads_name cupboard;
    // An INSERT refers to its block by name, so the block has to exist before the entity is made.
    ensureBlock("EDFXPORTA");
    ASSERT_TRUE(
        makeEntity(odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "EDFXPORTA", 10, P{5, 5, 0}.data(), RTNONE), cupboard));
    // 120 and 180 differ from the defaults of both definitions (90 and 140, then 60, 40 and 50),
    // so the values checked below can only have come from this object.
    addParametri(cupboard, "armadio", 10, {{38, 120}, {37, 180}});
    auto shelf = newContext("scaffale");
    // "Larghezza" inherits by itself; the depth is typed; the height is paired by hand with "Altezza".
    session->feed({"ALL", "", "@select 1071 Profondità", "@set 1068 55", "@select 1071 Alto", "@select 1067 Altezza",
                   "@click 3", "@ok"});
    replaceParObjs(*shelf);
    EXPECT_DOUBLE_EQ(shelf->variables.find(38)->value, 120) << output();
    EXPECT_DOUBLE_EQ(shelf->variables.find(39)->value, 55);
    EXPECT_DOUBLE_EQ(shelf->variables.find(37)->value, 180);
    EXPECT_EQ(session->input().remaining(), 0u);
    freeParObjContext(shelf);
}

TEST_F(ReplaceTest, AnObjectOfAnotherClassInTheSelectionIsReportedAndLeftAlone)
{
    writeFile("armadio.txt", kCupboardDef);
    writeFile("scaffale.txt", kShelfDef);
    ensureBlock("EDFXPORTA");
    ads_name cupboard, stranger;
    ASSERT_TRUE(
        makeEntity(odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "EDFXPORTA", 10, P{5, 5, 0}.data(), RTNONE), cupboard));
    addParametri(cupboard, "armadio", 10, {{38, 120}});
    ASSERT_TRUE(
        makeEntity(odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "EDFXPORTA", 10, P{50, 5, 0}.data(), RTNONE), stranger));
    // The definition is the cupboard's, whose file says class 10, but the data on the entity says
    // 11. The object is expected to be refused, so the class stored on the entity is the one that
    // counts.
    addParametri(stranger, "armadio", 11, {{38, 130}});
    auto shelf = newContext("scaffale");
    session->feed({"ALL", "", "@ok"});
    replaceParObjs(*shelf);
    EXPECT_NE(output().find("\nOggetto " + handleOf(stranger) + " non sostituito: di un'altra classe o con dati illeggibili"),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("\nOggetti sostituiti: 1, non sostituiti: 1"), std::string::npos) << output();
    EXPECT_TRUE(alive(stranger));
    EXPECT_EQ(getParametricObjectClassCode(stranger), 11);
    freeParObjContext(shelf);
}

TEST_F(ReplaceTest, EscStopsAfterTheCurrentObjectAndTheReplacedOnesStay)
{
    writeFile("armadio.txt", kCupboardDef);
    writeFile("scaffale.txt", kShelfDef);
    ensureBlock("EDFXPORTA");
    // ads_name is an array type and cannot be a vector element, so its two halves are stored and
    // put together again for the check.
    std::vector<std::array<int64_t, 2>> cupboards;
    for (int k = 0; k < 3; ++k) {
        ads_name e;
        ASSERT_TRUE(makeEntity(
            odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "EDFXPORTA", 10, P{100.0 * k, 0, 0}.data(), RTNONE), e));
        addParametri(e, "armadio", 10, {{38, 120}, {37, 180}});
        cupboards.push_back({e[0], e[1]});
    }
    auto shelf = newContext("scaffale");
    session->feed({"ALL", "", "@ok"});
    // The break is set for the first check, so one of the three cupboards is finished and two are
    // left untouched. Setting it back to 0 after the run keeps it from reaching later code.
    gch::scheduleUserBreak(1);
    replaceParObjs(*shelf);
    gch::scheduleUserBreak(0);
    int standing = 0;
    for (const auto& n : cupboards) {
        const ads_name e{n[0], n[1]};
        standing += alive(e) ? 1 : 0;
    }
    EXPECT_EQ(standing, 2) << output();
    std::vector<std::string> names;
    ads_name ss;
    // The filter admits only entities that carry the parameter data, so the selection holds the
    // two remaining cupboards and the new shelf, whose entity name the test does not know.
    OdRbList filter(odutBuildList(-3, 1001, kAppParametri, RTNONE));
    ASSERT_EQ(gcedSSGet("X", nullptr, nullptr, filter.get(), ss), RTNORM);
    forEachInSelectionAndFree(ss, [&](const ads_name e) { names.push_back(definitionName(e)); });
    // The order of a selection is no part of what is checked, so the names are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"armadio", "armadio", "scaffale"}));
    freeParObjContext(shelf);
}

TEST_F(ReplaceTest, AMissingNewDefinitionIsReported)
{
    auto none = newContext("nessuna");
    replaceParObjs(*none);
    EXPECT_NE(output().find("nessuna(.txt) !Non trovo il file di definizione dell'oggetto"), std::string::npos)
        << output();
    freeParObjContext(none);
}

TEST_F(ReplaceTest, AnObjectNotReplacedIsReportedAndTheDrawingStaysAsItWas)
{
    ads_name window;
    windowInWall(window);
    // The door's drawing section cannot be interpreted: the generation fails.
    writeFile("porta.txt", "VAR\n$3 = 11\n$38 = \"larghezza\"1D80\nEND_VAR\nPFISSI\n(0 0\nEND_PFISSI\n");
    // The context is created after porta.txt has been overwritten, so the definition that cannot
    // be interpreted is the one in use.
    auto door = newContext("porta");
    session->feed({"ALL", "", "@ok"});
    replaceParObjs(*door);
    // Reading the handle after the run is deliberate: had the window been lost, the handle would
    // be empty and the expected message would not match.
    const std::string h = handleOf(window);
    EXPECT_NE(output().find("\nOggetto " + h + " non sostituito"), std::string::npos) << output();
    EXPECT_NE(output().find("\nOggetti sostituiti: 0, non sostituiti: 1"), std::string::npos) << output();
    EXPECT_TRUE(alive(window));
    EXPECT_EQ(getParametricObjectClassCode(window), 11);
    // Finding the host again erases the window and joins its faces, so a failed generation has to
    // bring back both the object and the four cut pieces.
    EXPECT_EQ(wallLines(), cutWall());
    freeParObjContext(door);
}

TEST_F(ReplaceTest, HostsThatCannotBeFoundAgainLeaveTheObjectStanding)
{
    struct Case {
        int objectClass;
        const char* message;
    };
    const Case cases[] = {
        {11, "Non riesco più a trovare le linee delle facciate"},
        {12, "Non riesco più a trovare entrambi gli archi delle facciate"},
        {18, "Non riesco più a trovare le linee delle facciate"},
        {19, "Non riesco più a trovare l'elemento di copertura"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.objectClass);
        clearOutput();
        // An object without walls or roof around it: its own outline lines are all there is.
        OpeningData d = straightOpening(260, 350, 0, -30);
        // Class 19 is drawn with the shape of an ordinary opening; the class under test comes from
        // the entity's data and from the context.
        d.kind = k.objectClass == 19 ? 11 : k.objectClass;
        ads_name object, stray;
        ASSERT_TRUE(opening(d, object));
        addParametri(object, "finestra", k.objectClass, {});
        // A lone line far from the object gives the search something to find that is no host. It
        // must neither be accepted as one nor be changed.
        ASSERT_TRUE(line({1000, 0, 0}, {1100, 0, 0}, stray, "0"));
        auto c = createParObjContext("finestra");
        c->objectClass = k.objectClass;
        EXPECT_EQ(refindHostAfterRemoval(*c, object), 0);
        EXPECT_NE(output().find(k.message), std::string::npos) << output();
        EXPECT_TRUE(alive(object));
        EXPECT_TRUE(alive(stray));
        // Both entities are removed so that the next case starts without them. The output is
        // cleared for each case too, since classes 11 and 18 expect the same message and an old
        // one would satisfy the check.
        gcdbEntDel(object);
        gcdbEntDel(stray);
        freeParObjContext(c);
    }
}

TEST_F(ReplaceTest, AWindowGoneLeavesWholeFacesAndItsHostIsTheFaceItWasMeasuredOn)
{
    struct Case {
        double pickY, hostY, otherY, rotation;
    };
    // The pick point decides the host: on y 0 the inner face is host and the outer one second, on
    // y -30 the reverse. The rotation turns the object's own Y axis into the wall in both cases:
    // half a turn points it from 0 down to -30, no turn points it from -30 up to 0.
    const Case cases[] = {{0, 0, -30, M_PI}, {-30, -30, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pickY);
        // windowInWall requires the drawing to hold exactly the four cut pieces, so each case
        // needs an empty drawing and a new session.
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        ads_name window;
        windowInWall(window);
        auto c = createParObjContext("porta");
        c->objectClass = 11;
        c->pickPoint[0] = 260;
        c->pickPoint[1] = k.pickY;
        EXPECT_EQ(refindHostAfterRemoval(*c, window), 1) << output();
        EXPECT_FALSE(alive(window));
        // The pieces 0 to 260 and 350 to 600 must come back as one line on each face; two abutting
        // lines would fail here.
        EXPECT_EQ(wallLines(), (std::multiset<Seg>{{0, -30, 600, -30}, {0, 0, 600, 0}}));
        EXPECT_EQ(c->hostFacesKnown, 1);
        double a[3], b[3];
        ASSERT_TRUE(readLineEntity(c->hostEntity, a, b));
        EXPECT_EQ(seg(a, b), (Seg{0, std::lround(k.hostY), 600, std::lround(k.hostY)}));
        ASSERT_TRUE(readLineEntity(c->hostEntity2, a, b));
        EXPECT_EQ(seg(a, b), (Seg{0, std::lround(k.otherY), 600, std::lround(k.otherY)}));
        EXPECT_DOUBLE_EQ(c->hostLines[4][1], k.hostY);
        EXPECT_DOUBLE_EQ(c->secondLine[0][1], k.otherY);
        EXPECT_NEAR(c->rotation, k.rotation, 1e-9);
        freeParObjContext(c);
    }
}

TEST_F(ReplaceTest, ObjectsWithoutAHostAreErased)
{
    // For these classes the call succeeds in a drawing without walls and only erases the object,
    // whereas the classes that need a host return 0 there and leave it standing.
    for (int objectClass : {10, 17, 45}) {
        SCOPED_TRACE(objectClass);
        ads_name object;
        ensureBlock("EDFXPORTA");
        ASSERT_TRUE(makeEntity(odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "EDFXPORTA", 10, P{5, 5, 0}.data(), RTNONE),
                               object));
        addParametri(object, "finestra", objectClass, {});
        auto c = createParObjContext("finestra");
        c->objectClass = objectClass;
        EXPECT_EQ(refindHostAfterRemoval(*c, object), 1);
        EXPECT_FALSE(alive(object));
        freeParObjContext(c);
    }
}

TEST_F(ReplaceTest, PlacementGoesFromTheOldObjectToTheNewContext)
{
    ads_name e;
    ensureBlock("EDFXPORTA");
    ASSERT_TRUE(makeEntity(odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "EDFXPORTA", 10, P{5, 5, 0}.data(), RTNONE), e));
    struct Case {
        int objectClass;
        double rotation;
        double height; // dimension text height
        std::map<int, double> old;
        std::map<int, double> copied; // in the new context afterwards
        double newRotation;
    };
    const double pi = M_PI;
    // Variable 16 is 1 for rotations of 0.5 pi and pi and 0 for 0.1, 0.2 pi and 1.3 pi; it does
    // not follow the old 25, which is 1 in the second case too. Variable 17 receives the text
    // height, 2.5, not the old 27, and is left out when the height is 0 or as small as 1e-9. For
    // class 19 the old variable 30 is added to the rotation: 0.1 + 0.25 = 0.35.
    const Case cases[] = {
        // An opening without schedule data is no window: the door's dimension places go over.
        {11, 0.5 * pi, 2.5, {{25, 1}, {27, 2}, {11025, 3}, {11027, 4}, {11101, 7}},
         {{16, 1}, {17, 2.5}, {11025, 3}, {11027, 4}, {11101, 7}}, 0.5 * pi},
        {11, 0.2 * pi, 0, {{25, 1}}, {{16, 0}}, 0.2 * pi},
        {12, 1.3 * pi, 1e-9, {}, {{16, 0}}, 1.3 * pi},
        {14, 1.0 * pi, 0, {{11001, 0}, {11002, 1}, {11003, 0}}, {{16, 1}, {11001, 0}, {11002, 1}, {11003, 0}}, pi},
        {19, 0.1, 0, {{30, 0.25}}, {{16, 0}, {30, 0.25}}, 0.35},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.objectClass);
        auto o = createParObjContext("finestra");
        auto n = createParObjContext("porta");
        o->objectClass = n->objectClass = k.objectClass;
        o->only3D = 1;
        o->mirrored = 1;
        o->baseElevation = 300;
        o->rotation = k.rotation;
        o->dimensionTextHeight = k.height;
        o->activeFixedPoint = 2;
        o->wallAlignment = 1;
        for (int i = 0; i < 3; ++i) {
            // Each component gets a value of its own, so swapped axes or a field copied into
            // another would show.
            o->insertionPoint[i] = 10 + i;
            o->scale[i] = -1 - i;
            o->extrusion[i] = i == 2 ? -1 : 0;
            o->pickPoint[i] = 20 + i;
        }
        o->handrailPieces.emplace_back();
        o->handrailPieces.back().value4 = 42;
        for (const auto& [v, x] : k.old) setVariable(v, kVarReserved, 0, 'R', "", x, "", 0, 0, o->variables);
        copyPlacementToNewContext(*n, *o, e);
        EXPECT_EQ(n->only3D, 1);
        EXPECT_EQ(n->mirrored, 1);
        EXPECT_DOUBLE_EQ(n->baseElevation, 300);
        EXPECT_DOUBLE_EQ(n->rotation, k.newRotation);
        EXPECT_EQ(n->activeFixedPoint, 2);
        EXPECT_EQ(n->wallAlignment, 1);
        EXPECT_DOUBLE_EQ(n->dimensionTextHeight, k.height);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(n->insertionPoint[i], 10 + i);
            EXPECT_DOUBLE_EQ(n->scale[i], -1 - i);
            EXPECT_DOUBLE_EQ(n->extrusion[i], i == 2 ? -1 : 0);
            EXPECT_DOUBLE_EQ(n->pickPoint[i], 20 + i);
        }
        ASSERT_EQ(n->handrailPieces.size(), 1u);
        EXPECT_DOUBLE_EQ(n->handrailPieces.front().value4, 42);
        // The handrail pieces are moved, not copied: the old context must be left without them.
        EXPECT_TRUE(o->handrailPieces.empty());
        std::map<int, double> got;
        // A new context may hold other variables, so only the numbers named in the case are
        // collected. Number 17 is added in each case, so that one written for a zero height is
        // noticed.
        for (const ParObjVariable& v : n->variables)
            if (k.copied.count(v.number) || k.old.count(v.number) || v.number == 17) got[v.number] = v.value;
        // Comparing the whole maps also checks absence: in the first case 25 and 27 would show up
        // here if they were carried over under their own numbers.
        EXPECT_EQ(got, k.copied);
        freeParObjContext(o);
        freeParObjContext(n);
    }
}

} // namespace
