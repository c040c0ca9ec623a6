// An object written as its INSERT with attributes and xdata; the command-line parameter
// questions and the parameter dialog driven by "@" lines, changing values and typologies and
// taking them from the drawing and from another object.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "parobj_insert_fixture.h"
#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "parobj/parobj_dialog.h"
#include "parobj/parobj_input.h"
#include "parobj/parobj_insert.h"
#include "parobj/dis_aux.h"
#include "parobj/expr.h"
#include "parobj/varsection.h"
#include "roofs/falda_openings.h"
#include "ui/uidriver.h"
#include "win/wingdi.h"

namespace {

// A definition without ATTDEF gives an INSERT with nothing after it. The contents of the context
// decide which applications are attached: the roof opening points bring in kAppPoligFalda and the
// dimension text height brings in kAppHTestoQuote.
TEST_F(ParObjInsertTest, ObjectWithoutAttributesHasNoSeqendAndAppsFollowTheirConditions)
{
    writeFile("pilastro.txt", "VAR\n$5=\"Lato\"0D30\nEND_VAR\nDIS\nLINE\n2DMURI\n(0 0 0) ($5 0 0)\nEND\n");
    auto c = load("pilastro");
    ASSERT_EQ(readVarSection(true, *c), 0);
    c->objectClass = 17;
    c->insertLayer = "0";
    ParObjPoint p;
    p.point[0] = 10;
    c->tag2D.push_front(p);
    c->dimensionTextHeight = 2.5;
    // A ring read as A, B, C (the section builds its list at the head) is stored C, B, A, so
    // the roofs' reader, which puts each vertex at the head, gives back A, B, C.
    for (double x : {1.0, 2.0, 3.0}) {
        ParObjPoint q;
        q.point[0] = x;
        q.flag = 1;
        c->roofOpening.push_front(q);
    }
    ASSERT_EQ(findDefinitionSection("DIS", *c->definitionFile, true), 1);
    interpretDisSection(*c, layers, nullptr);
    ASSERT_EQ(writeParObjInsert(*c), 1);
    ads_name ins{};
    ASSERT_TRUE(firstInsert(ins));
    ads_name next{};
    EXPECT_NE(gcdbEntNext(ins, next), RTNORM); // no ATTRIB, no SEQEND
    OdRbList apps(odutBuildList(RTSTR, "*", RTNONE));
    OdRbList list(gcdbEntGetX(ins, apps.get()));
    std::vector<std::string> names;
    int attribFlag = -1;
    for (const resbuf* r = list.get(); r; r = r->rbnext) {
        if (r->restype == 1001) names.push_back(r->resval.rstring);
        if (r->restype == 66) attribFlag = r->resval.rint;
    }
    EXPECT_NE(attribFlag, 1); // the host leaves out a 66 of 0
    std::vector<double> ring;
    bool inRing = false;
    for (const resbuf* r = list.get(); r; r = r->rbnext) {
        // Each 1001 opens the data of another application, so the flag falls back to false at the
        // next one and only the ring's own 1011 points are collected.
        if (r->restype == 1001) inRing = std::string(r->resval.rstring) == kAppPoligFalda;
        if (inRing && r->restype == 1011) ring.push_back(r->resval.rpoint[0]);
    }
    EXPECT_EQ(ring, (std::vector<double>{3, 2, 1}));
    for (const resbuf* r = list.get(); r; r = r->rbnext)
        if (r->restype == 1001 && std::string(r->resval.rstring) == kAppPoligFalda) {
            bool edge = true;
            // The reader is handed the 1001 node itself and walks on from there. The returned
            // nodes belong to the caller and go back through freeVertexList once their x values
            // are copied.
            VertexNode* back = readPoligFaldaRing(r, &edge);
            std::vector<double> read;
            for (const VertexNode* v = back; v; v = v->next) read.push_back(v->x);
            freeVertexList(back);
            EXPECT_EQ(read, (std::vector<double>{1, 2, 3})); // the roofs see the polygon's order
            EXPECT_FALSE(edge);
        }
    EXPECT_EQ(names, (std::vector<std::string>{kAppPoligFalda, kAppParametri, kAppParaspec, kAppPilastroStr,
                                               kAppHTestoQuote, kAppPropertySet}));
    // The dimension text height comes back as $17.
    auto back = load("pilastro");
    ASSERT_EQ(readVarSection(true, *back), 0);
    ParObjRecord record;
    ASSERT_EQ(loadContextFromParObjInsert(*back, ins, record, true), 1);
    EXPECT_DOUBLE_EQ(back->dimensionTextHeight, 2.5);
    // The definition declares only $5, so 2.5 in $17 can come only from the INSERT.
    EXPECT_DOUBLE_EQ(back->variables.find(17)->value, 2.5);
}

// Values stored as 16-bit integers (as older drawings hold them) are read as numbers, not as 0.
TEST_F(ParObjInsertTest, SixteenBitValuesReadBackAsNumbers)
{
    auto c = window();
    insertWindow(*c);
    // An application name has to be registered before xdata under it can be attached. The result
    // is ignored, as the name may be registered already.
    gcdbRegApp(kAppParametri);
    gcdbRegApp(kAppParaspec);
    const double zero[3] = {0, 0, 0}, at[3] = {10, 20, 0};
    // After the header the values come in pairs led by the variable number: 1070 7, 1070 4 means
    // $7 = 4, and 1070 5, 1040 33.5 means $5 = 33.5. The second 1070 of a pair is a value, not the
    // next number. Under PARASPEC, 19 takes 2 in the same way.
    OdRbList list(odutBuildList(RTDXF0, "INSERT", 2, c->blockName.c_str(), 8, "0", 10, at, -3, 1001, kAppParametri,
                                1000, "finestra", 1000, "", 1070, 11, 1070, 1, 1010, zero, 1070, 0, 1010, zero, 1010,
                                zero, 1070, 7, 1070, 4, 1070, 5, 1040, 33.5, 1001, kAppParaspec, 1070, 19, 1070, 2,
                                RTNONE));
    ASSERT_EQ(gcdbEntMake(list.get()), RTNORM);
    ads_name e{};
    // The drawing now holds two INSERTs and firstInsert would return the one from insertWindow, so
    // the last entity is taken.
    gcdbEntLast(e);
    auto back = window();
    ParObjRecord record;
    ASSERT_EQ(loadContextFromParObjInsert(*back, e, record, true), 1);
    EXPECT_DOUBLE_EQ(back->variables.find(7)->value, 4);
    EXPECT_DOUBLE_EQ(back->variables.find(5)->value, 33.5);
    EXPECT_DOUBLE_EQ(back->variables.find(19)->value, 2);
    EXPECT_EQ(back->wallAlignment, 0);
    EXPECT_DOUBLE_EQ(back->insertionPoint[1], 20);
}

// A half such as 2.5 goes up to 3, values beyond 16 bits stop at 32767 or -32768, and NaN gives 0.
// Truncation would turn 0.9999999 into 0 and -1.6 into -1.
TEST(ParObjXdata, SixteenBitValuesAreRoundedNotTruncated)
{
    const struct {
        double in;
        int out;
    } cases[] = {{0.9999999, 1}, {2.4, 2}, {2.5, 3}, {-1.6, -2}, {1e6, 32767}, {-1e6, -32768}, {NAN, 0}};
    for (const auto& k : cases) EXPECT_EQ(xdataShort(k.in), k.out) << k.in;
    // This is no general upper-casing: porte becomes PORTE while Lucernari keeps its small
    // letters.
    EXPECT_EQ(normaliseOpeningKindName("porte"), "PORTE");
    EXPECT_EQ(normaliseOpeningKindName("Lucernari"), "Lucernari");
}

// ---- the command line ---------------------------------------------------------------------------

TEST_F(ParObjInsertTest, ParameterQuestionsByType)
{
    auto c = window();
    c->baseElevation = 300;
    struct Case {
        int number;
        std::vector<std::string> answers;
        // 1 goes on with the next parameter, 2 ends the questions, and a negative number is a
        // cancel whose value depends on the type: -5 for S, -3 for R, -2 for B.
        int result;
        double value;
        const char* text;
        const char* printed; // must appear in the output
        const char* written; // in the definition once the context is freed
    };
    // A point answer is reduced to one number: dx from 0,0 to 30,40 gives 30, and .Z at height 390
    // gives 90 above the base elevation of 300. Refused answers such as abc, or 0.5 for a Boolean,
    // are asked again. A lone full stop keeps the default, but its result differs: 2 for $5 and
    // $9, 1 for $10 and $6.
    const Case cases[] = {
        // The colon of a description is not shown, and the definition keeps it.
        {5, {"120"}, 1, 120, "", "Larghezza<80>:", "$5=\"Larghezza:\"0D80\n"},
        {5, {""}, 1, 80, "", "", ""},
        {5, {"dx", "0,0", "30,40"}, 2, 30, "", "Dal punto:", ""},
        {5, {"."}, 2, 80, "", "", ""},
        {10, {".Z", "0,0,390"}, 1, 90, "", "Punto dal quale filtrare la coordinata Z:", ""},
        {10, {"abc", "?", "0.75"}, 1, 0.75, "", "Valore immesso non valido", ""},
        {10, {"."}, 1, 0.5, "", "", ""},
        {9, {"0.5", "2", "0"}, 1, 0, "", "I valori per i parametri Booleani possono essere solo 0 o 1", ""},
        {9, {"."}, 2, 1, "", "", ""},
        {7, {"4"}, 1, 4, "", "Ante<2>:", ""},
        {6, {""}, 1, 0, "", "Materiale<pvc>:", ""},
        {6, {"."}, 1, 0, "pvc", "", ""},
        {6, {"legno chiaro"}, 1, 0, "legno chiaro", "", "\"legno chiaro\""},
        {6, {"*cancel*"}, -5, 0, "pvc", "", "S\"pvc\""},
        {10, {"*cancel*"}, -3, 0.5, "", "", ""},
        {9, {"*cancel*"}, -2, 1, "", "", ""},
        // ">" and then Escape at the pick asks the same parameter again.
        {7, {">", "*cancel*", "5"}, 1, 5, "", "Selezionare oggetto dal quale copiare", ""},
    };
    for (const Case& k : cases) {
        // A new window() rewrites finestra.txt, so a default changed by one case does not reach
        // the next.
        auto ctx = window();
        ctx->baseElevation = 300;
        clearOutput();
        for (const std::string& a : k.answers) session->input().push(a);
        ParObjVariable* v = ctx->variables.find(k.number);
        EXPECT_EQ(promptParameterValue(v, *ctx), k.result) << k.number << " " << k.answers[0] << output();
        if (v->type == 'S') {
            EXPECT_EQ(v->text, k.text) << k.answers[0];
        } else {
            EXPECT_DOUBLE_EQ(v->value, k.value) << k.number << " " << k.answers[0];
        }
        EXPECT_NE(output().find(k.printed), std::string::npos) << output();
        EXPECT_EQ(session->input().remaining(), 0u) << k.number << " " << k.answers[0];
        EXPECT_EQ(ctx->variables.find(5)->description, "Larghezza:");
        // The definition is written when the context is freed, so the file is read after this. The
        // pointer v goes with the context and must not be used from here on.
        freeParObjContext(ctx);
        EXPECT_NE(readFile("finestra.txt").find(k.written), std::string::npos) << readFile("finestra.txt");
    }
    EXPECT_EQ(promptParameterValue(nullptr, *c), 1);
}

TEST_F(ParObjInsertTest, TypologyNameOrEveryParameter)
{
    auto c = window();
    session->feed({"Stretta"});
    EXPECT_EQ(promptTypologyName(*c), 1);
    EXPECT_EQ(c->typologyName, "Stretta");
    // The name also applies the typology's assignments from TIPO, $5 = 60 and $6 = legno, over the
    // defaults 80 and pvc.
    EXPECT_DOUBLE_EQ(c->variables.find(5)->value, 60);
    EXPECT_EQ(c->variables.find(6)->text, "legno");

    session->feed({"Larghissima"});
    EXPECT_EQ(promptTypologyName(*c), -1);
    EXPECT_NE(output().find("\nTipologia indicata non è definita dall'oggetto"), std::string::npos);

    // Enter: every user parameter in turn, until one says stop.
    session->feed({"", "70", "vetro", "1", "."});
    // $5, $6 and $7 take 70, vetro and 1; the full stop at $9 ends the questions, so $10 is never
    // asked. Values typed one by one belong to no typology of the definition, hence the name
    // checked next.
    EXPECT_EQ(promptTypologyName(*c), 1);
    EXPECT_EQ(c->typologyName, kLastInsertionTypology);
    EXPECT_DOUBLE_EQ(c->variables.find(5)->value, 70);
    EXPECT_EQ(c->variables.find(6)->text, "vetro");
    EXPECT_DOUBLE_EQ(c->variables.find(7)->value, 1);
    EXPECT_EQ(session->input().remaining(), 0u);

    session->feed({"", "*cancel*"});
    EXPECT_EQ(promptTypologyName(*c), -1);
}

TEST_F(ParObjInsertTest, ValuesCopiedFromAnotherObject)
{
    auto c = window();
    c->variables.find(5)->value = 111;
    c->variables.find(6)->text = "ottone";
    c->typologyName = "Stretta";
    insertWindow(*c);
    ads_name ins{};
    ASSERT_TRUE(firstInsert(ins));
    // The input driver resolves # plus a handle as the pick of that entity.
    const std::string pick = "#" + handleOf(ins);
    // A line is not an object; then the window.
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    ASSERT_EQ(makeDisEntity(odutBuildList(RTDXF0, "LINE", 8, "0", 10, a, 11, b, RTNONE)), RTNORM);
    ads_name line{};
    gcdbEntLast(line);
    auto d = window();
    // Both picks are queued first: the line is refused with the message and the question comes
    // again, and the window answers it.
    session->feed({"#" + handleOf(line), pick});
    EXPECT_TRUE(copyParametersFromObject(*d));
    EXPECT_NE(output().find("\nL'oggetto selezionato non è un oggetto parametrico"), std::string::npos);
    EXPECT_DOUBLE_EQ(d->variables.find(5)->value, 111);
    EXPECT_EQ(d->variables.find(6)->text, "ottone");
    EXPECT_EQ(d->typologyName, "Stretta");
    // Another definition is refused and asked again; Escape gives up.
    writeFile("porta.txt", "VAR\n$5=\"Larghezza\"0D80\nEND_VAR\n");
    auto door = load("porta");
    ASSERT_EQ(readVarSection(true, *door), 0);
    // The door also has a $5, so without the comparison of definitions 111 would replace its 80.
    session->feed({pick, "*cancel*"});
    EXPECT_FALSE(copyParametersFromObject(*door));
    EXPECT_NE(output().find("\nL'oggetto selezionato non è lo stesso che si sta inserendo o modificando"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(door->variables.find(5)->value, 80);
    // ">" at a question copies and stops asking.
    auto e = window();
    session->feed({">", pick});
    // The question was about $10, yet $5 changes too: the copy takes over the picked object's
    // parameters, and 2 tells the caller to ask nothing more.
    EXPECT_EQ(promptParameterValue(e->variables.find(10), *e), 2);
    EXPECT_DOUBLE_EQ(e->variables.find(5)->value, 111);
}

// ---- the dialog ----------------------------------------------------------------------------------

TEST_F(ParObjInsertTest, SortingOfRowsForDisplay)
{
    CTipologia t;
    for (auto [n, pos] : {std::pair{101, 2}, {102, 0}, {103, -1}}) {
        CInfoParametri r;
        r.variableNumber = n;
        r.position = pos;
        t.rows.push_back(r);
    }
    // Positions 0 and 2 end in slots 0 and 2, and the row with -1 fills slot 1 between them.
    t.sortParameters(true, false, 0);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].variableNumber, 102);
    EXPECT_EQ(t.rows[1].variableNumber, 103);
    EXPECT_EQ(t.rows[2].variableNumber, 101);
    CInfoParametri one;
    one.variableNumber = 1;
    t.rows.push_back(one);
    // With 0 as the last argument the four rows come back as three; further down, 3 leaves four as
    // four. Only the sizes are checked, not which row goes.
    t.sortParameters(false, false, 0);
    EXPECT_EQ(t.rows.size(), 3u);
    t.rows.push_back(one);
    t.sortParameters(false, false, 3);
    EXPECT_EQ(t.rows.size(), 4u);
}

// What the parameter, replace and typology dialogs make of a typed value.
TEST(ParObjRowText, TypedTextReadByTheRowsType)
{
    const struct {
        char type;
        const char* typed;
        double value;
    } cases[] = {{'R', "95.5", 95.5}, {'D', "12,5", 12.0}, {'R', "abc", 0.0}, {'I', "7.9", 7.0},
                 {'I', "-3", -3.0},   {'I', "", 0.0},      {'B', "Si", 1.0},  {'B', "sI", 1.0},
                 {'B', "Sì", 0.0},    {'B', "No", 0.0},    {'B', "1", 0.0}};
    for (const auto& k : cases) {
        double value = -99.0;
        std::string text = "prima";
        parseParameterText(k.type, k.typed, value, text);
        EXPECT_DOUBLE_EQ(value, k.value) << k.type << " " << k.typed;
        EXPECT_EQ(text, "prima") << "only type S takes the text";
    }
    double value = -99.0;
    std::string text;
    parseParameterText('S', "ottone", value, text);
    EXPECT_EQ(text, "ottone");
    EXPECT_DOUBLE_EQ(value, -99.0);
}
TEST_F(ParObjInsertTest, DialogChangesParametersAndTypologies)
{
    struct Case {
        std::vector<std::string> lines;
        int result;
        double width; // $5
        const char* material;
        const char* typology;
        const char* written; // in the definition once the context is freed
    };
    // Field 115 is the new value of the first visible row, 116 of the second and so on, so 115
    // edits $5 and 116 edits $6. Control 1025 chooses the typology. A cancelled dialog leaves
    // context and definition at 80.
    const Case cases[] = {
        {{"@set 115 120", "@set 116 rovere", "@ok"}, 0, 120, "rovere", kLastInsertionTypology, "S\"rovere\""},
        // A typology kept writes no default.
        {{"@select 1025 Stretta", "@ok"}, 0, 60, "legno", "Stretta", "S\"pvc\""},
        // A "~" row of the typology edited: the typology becomes the last insertion's.
        {{"@select 1025 Stretta", "@set 115 65", "@ok"}, 0, 65, "legno", kLastInsertionTypology, "S\"legno\""},
        {{"@set 115 120", "@cancel"}, -1, 80, "pvc", kLastInsertionTypology, "0D80\n"},
        // "Da disegno": the focused row asked on the command line, then the dialog again.
        {{"@focus 115", "@click 3", "150", "@ok"}, 0, 150, "pvc", kLastInsertionTypology, "S\"pvc\""},
    };
    for (const Case& k : cases) {
        auto c = window();
        for (const std::string& l : k.lines) session->input().push(l);
        EXPECT_EQ(runParObjDialog(0, *c), k.result) << k.lines[0] << output();
        EXPECT_DOUBLE_EQ(c->variables.find(5)->value, k.width) << k.lines[0];
        EXPECT_EQ(c->variables.find(6)->text, k.material) << k.lines[0];
        EXPECT_EQ(c->typologyName, k.typology) << k.lines[0];
        EXPECT_EQ(session->input().remaining(), 0u) << k.lines[0] << output();
        freeParObjContext(c);
        EXPECT_NE(readFile("finestra.txt").find(k.written), std::string::npos) << readFile("finestra.txt");
    }
}

TEST_F(ParObjInsertTest, DialogTakesValuesFromAnotherObjectAndTheSettingChoosesTheForm)
{
    auto c = window();
    c->variables.find(5)->value = 111;
    insertWindow(*c);
    ads_name ins{};
    ASSERT_TRUE(firstInsert(ins));
    auto d = window();
    // Button 4 leaves for a pick on the command line, then the dialog is back with the copied
    // values and @ok closes it.
    session->feed({"@click 4", "#" + handleOf(ins), "@ok"});
    EXPECT_EQ(runParObjDialog(0, *d), 0) << output();
    EXPECT_DOUBLE_EQ(d->variables.find(5)->value, 111);

    // DLGOGGETTO 0: the command line.
    ASSERT_TRUE(setSetupShort(9, 0));
    auto e = window();
    session->feed({"Stretta"});
    EXPECT_EQ(askParObjParameters(*e), 1);
    EXPECT_DOUBLE_EQ(e->variables.find(5)->value, 60);
    ASSERT_TRUE(setSetupShort(9, 1));
    session->feed({"@set 117 6", "@ok"});
    EXPECT_EQ(askParObjParameters(*e), 1);
    EXPECT_DOUBLE_EQ(e->variables.find(7)->value, 6);
}

TEST_F(ParObjInsertTest, DialogRowsScrollAndTitle)
{
    std::string var = "VAR\n";
    // The first two parameters have type R and the other eight r; the insertion form offers only
    // the first two at the start, and all ten once 1024 is unchecked.
    for (int n = 0; n < 10; ++n)
        var += "$" + std::to_string(20 + n) + "=\"P" + std::to_string(n) + "\"" + std::to_string(n) +
               (n < 2 ? "R" : "r") + std::to_string(n) + "\n";
    writeFile("lungo.txt", var + "END_VAR\n");
    auto c = load("lungo");
    ASSERT_EQ(readVarSection(true, *c), 0);
    CDlgParObj dlg;
    dlg.setInsertMode(1);
    // This 115 is the number of a setting, not the field 115. Unchecking 1024 stores 0 in it,
    // which the end of the test reads.
    setSetupShort(115, 1);
    dlg.fillFromContext(*c, 0);
    EXPECT_EQ(dlg.title(), "Inserimento oggetto:lungo");
    std::string shown;
    uiSetOutputSink([&shown](const std::string& t) { shown += t; });
    // @show comes first so that it prints the short form. With ten rows in seven fields the bottom
    // is first row 3, so field 121, the seventh, holds row 9, which is $29.
    session->feed({"@show", "@check 1024 0", "@scroll 136 bottom", "@set 121 99", "@ok"});
    ASSERT_EQ(dlg.DoModal(), IDOK) << output();
    uiSetOutputSink(nullptr);
    // The insertion form: the title, two rows offered, no scroll bar, the modify buttons hidden.
    EXPECT_EQ(shown.find("dialog \"Inserimento oggetto:lungo\" (150)"), 0u) << shown;
    for (const char* line :
         {"  5 button \"T&utti\" hidden\n", "  6 button \"&Seleziona\" hidden\n", "  7 button \"A&pplica\" hidden\n",
          "  102 edit \"P1\"\n", "  103 edit \"\" hidden\n", "  136 scrollbar 0 (0..100) hidden\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
    EXPECT_EQ(dlg.offeredRows(), 10);
    EXPECT_EQ(dlg.firstVisibleRow(), 3);
    dlg.applyToContext(*c);
    EXPECT_DOUBLE_EQ(c->variables.find(29)->value, 99);
    int flag = -1;
    getSetupShort(115, flag);
    EXPECT_EQ(flag, 0);
}

TEST_F(ParObjInsertTest, DownInTheLastSlotScrollsOneRowUntilTheEnd)
{
    auto c = mainRows(10);
    ASSERT_TRUE(c);
    CDlgParObj dlg;
    dlg.fillFromContext(*c, 0);
    // Down from slot 0 six times reaches slot 6, four more scroll to the end, one more stays.
    session->input().push("@focus 115");
    for (int k = 0; k < 11; ++k) session->input().push("@key DOWN");
    // Field 121 now shows the last row, $29. UP moves the focus within the visible rows, so the
    // first row stays at 3.
    session->feed({"@set 121 77", "@key UP", "@ok"});
    ASSERT_EQ(dlg.DoModal(), IDOK) << output();
    EXPECT_EQ(dlg.firstVisibleRow(), 3);
    dlg.applyToContext(*c);
    EXPECT_DOUBLE_EQ(c->variables.find(29)->value, 77);
    EXPECT_EQ(session->input().remaining(), 0u);
}

TEST_F(ParObjInsertTest, WheelScrollsOneRowWithinTheRangeAndNotAShortList)
{
    struct Case {
        int rows;
        std::vector<int> deltas;
        std::vector<int> firstRows; // after each turn
    };
    // The size of a turn does not matter, only its direction: -1 and 1 ask for a whole row like
    // -120 and 120. The first row runs from 0 to the row count minus 7, so ten rows stop at 3 and
    // lists of seven or three do not move.
    const Case cases[] = {
        {10, {120, -120, -120, -240, -120, -1, 1, 120}, {0, 1, 2, 3, 3, 3, 2, 1}},
        {7, {-120, 120}, {0, 0}},
        {3, {-120}, {0}},
    };
    for (const Case& k : cases) {
        auto c = mainRows(k.rows);
        ASSERT_TRUE(c);
        CDlgParObj dlg;
        dlg.fillFromContext(*c, 0);
        std::vector<int> seen;
        // The hook drives the open dialog in place of queued lines. It has to press OK itself to
        // let DoModal return, and it is removed afterwards because it holds references to locals.
        uiSetDialogHook([&](CWnd* d) {
            UiDialogDriver drv(d);
            if (k.rows > 7) EXPECT_TRUE(drv.set(115, "42")); // typed in slot 0, read back before scrolling
            for (int delta : k.deltas) {
                EXPECT_TRUE(drv.wheel(115, delta)) << drv.lastError;
                seen.push_back(dlg.firstVisibleRow());
            }
            drv.ok();
        });
        ASSERT_EQ(dlg.DoModal(), IDOK) << output();
        uiSetDialogHook(nullptr);
        EXPECT_EQ(seen, k.firstRows) << k.rows << " rows";
        dlg.applyToContext(*c);
        // The wheel ends on first row 1, with $20 out of sight, so 42 must have been kept when its
        // field was reused for another row.
        if (k.rows > 7) EXPECT_DOUBLE_EQ(c->variables.find(20)->value, 42);
    }
}

TEST_F(ParObjInsertTest, DraggingAHeaderColumnSizesItsFieldsAndMovesTheOnesToItsRight)
{
    auto c = window();
    CDlgParObj dlg;
    dlg.fillFromContext(*c, 0);
    // The fields under each header column: description; current value and box; new value and box.
    const std::vector<std::vector<int>> columns = {{101}, {108, 122}, {115, 129}};
    struct Step {
        int column, width;
        std::vector<int> headerWidths;
        // Per column, from the opening layout: left offset, width (-1 unchanged), height (-1 unchanged).
        std::vector<std::array<int, 3>> fields;
    };
    // Widths at the opening are 182, 66 and 58. Offsets add up against that layout: the last
    // column first moves by 14, then stands at 14 - 32 = -18. A field follows its column with a
    // margin, 80 giving 72 and 150 giving 146, and a drag leaves the other header widths alone.
    const Step steps[] = {
        // 66 -> 80: g = 14.
        {1, 80, {182, 80, 58}, {{0, -1, -1}, {0, 72, 14}, {14, 68, -1}}},
        // 182 -> 150: g = -32.
        {0, 150, {150, 80, 58}, {{0, 146, 14}, {-32, 40, 14}, {-18, 22, -1}}},
    };
    std::vector<std::string> faults;
    uiSetDialogHook([&](CWnd* d) {
        UiDialogDriver drv(d);
        auto rect = [&](int id) {
            CRect r;
            d->GetDlgItem(id)->GetWindowRect(&r);
            return r;
        };
        // The layout is recorded before the first drag; each id stands for seven fields, one per
        // visible row.
        std::map<int, CRect> start;
        for (const auto& col : columns)
            for (int id : col)
                for (int s = 0; s < 7; ++s) start[id + s] = rect(id + s);
        auto* header = static_cast<CHeaderCtrl*>(d->GetDlgItem(137));
        for (const Step& st : steps) {
            EXPECT_TRUE(drv.track(137, st.column, st.width)) << drv.lastError;
            for (int i = 0; i < 3; ++i) {
                HDITEM it{};
                it.mask = HDI_WIDTH;
                header->GetItem(i, &it);
                if (it.cxy != st.headerWidths[i])
                    faults.push_back("header " + std::to_string(i) + " " + std::to_string(it.cxy));
            }
            for (size_t k = 0; k < columns.size(); ++k)
                for (int id : columns[k])
                    for (int s = 0; s < 7; ++s) {
                        const CRect was = start[id + s], now = rect(id + s);
                        const auto& want = st.fields[k];
                        // A -1 means the size at the opening, not the one after the previous step.
                        const int w = want[1] < 0 ? was.Width() : want[1], h = want[2] < 0 ? was.Height() : want[2];
                        if (now.left != was.left + want[0] || now.top != was.top || now.Width() != w ||
                            now.Height() != h)
                            faults.push_back("step " + std::to_string(st.column) + " field " +
                                             std::to_string(id + s) + " at " + std::to_string(now.left - was.left) +
                                             " " + std::to_string(now.Width()) + "x" +
                                             std::to_string(now.Height()));
                    }
        }
        drv.ok();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK) << output();
    uiSetDialogHook(nullptr);
    // The message part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(faults.empty()) << faults.front() << " (" << faults.size() << " faults)";
}

TEST_F(ParObjInsertTest, PreviewKeepsItsCaptionWithoutTitle)
{
    std::string out;
    uiSetOutputSink([&out](const std::string& t) { out += t; });
    CDlgSlide slide;
    // No picture is found under this name, so the dialog shows none, and with no title set it
    // keeps its own caption, Anteprima.
    slide.setBitmapName("nessuna");
    session->feed({"@show", "@ok"});
    EXPECT_EQ(slide.DoModal(), IDOK);
    // A picture found only as a file of its name on the support path.
    Bitmap b;
    b.width = 3;
    b.height = 2;
    b.pixels.assign(6, 0xFF00FF00u);
    // The file goes to the test's directory under the upper-case extension; the dialog is given
    // only the bare name and still finds it.
    ASSERT_TRUE(writeBmp24((dir / "finestra.BMP").string(), b));
    CDlgSlide titled;
    titled.setBitmapName("finestra");
    std::snprintf(titled.title, sizeof titled.title, "Anteprima di: %s", "FINESTRA");
    session->feed({"@show", "@ok"});
    EXPECT_EQ(titled.DoModal(), IDOK);
    uiSetOutputSink(nullptr);
    EXPECT_NE(out.find("dialog \"Anteprima\" (148)\n  1374 picture (none)"), std::string::npos) << out;
    EXPECT_NE(out.find("dialog \"Anteprima di: FINESTRA\" (148)\n  1374 picture \"finestra.BMP\" 3x2"),
              std::string::npos)
        << out;
}

} // namespace
