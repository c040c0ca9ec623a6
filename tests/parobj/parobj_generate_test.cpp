// The insertion driver and the generator on definitions of their own: what is inserted, where,
// with which layer and values, what each failing section says, and that nothing is half made.
#include <cmath>
#include <numbers>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "dis_fixture.h"
#include "parobj/dis_aux.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_insert.h"
#include "parobj/varsection.h"

namespace {

struct InsertData {
    std::string layer, block;
    double point[3]{};
    double rotation = 0.0;
    ads_name name{0, 0};
};

// The object at the origin: class 25 asks for nothing once its parameters are taken.
const std::string kOrigin = "VAR\n$3 = 25\n$10=\"Lato\"1D50\n$31 = $10*2\nEND_VAR\n"
                            "PFISSI\n(0 0 0 0)\n($10 0 0 1)\nEND_PFISSI\n"
                            "DIS\nOGGETTI\nLINE\n2DOGGETTI\n(0 0 0) ($31 0 0)\nEND\n";

class GenerateTest : public DisTest {
protected:
    void SetUp() override
    {
        DisTest::SetUp();
        setSetupShort(9, 0); // the parameters from the command line
    }

    static std::vector<InsertData> inserts()
    {
        std::vector<InsertData> v;
        ads_name e{0, 0}, n;
        bool first = true;
        while (gcdbEntNext(first ? nullptr : e, n) == RTNORM) {
            first = false;
            e[0] = n[0];
            e[1] = n[1];
            OdRbList l(gcdbEntGet(e));
            const resbuf* type = findResbufByCode(l.get(), 0);
            if (!type || std::string(type->resval.rstring) != "INSERT") continue;
            InsertData d;
            d.name[0] = e[0];
            d.name[1] = e[1];
            for (const resbuf* r = l.get(); r; r = r->rbnext) {
                if (r->restype == 8) d.layer = r->resval.rstring;
                if (r->restype == 2) d.block = r->resval.rstring;
                if (r->restype == 10) std::copy(r->resval.rpoint, r->resval.rpoint + 3, d.point);
                if (r->restype == 50) d.rotation = r->resval.rreal;
            }
            v.push_back(d);
        }
        return v;
    }
    // Insertion through the driver with Enter at the typology question and at the side.
    int insert(const std::string& name, const std::string& definition)
    {
        writeFile(name + ".txt", definition);
        session->feed({"", ""});
        return insertParObjByName(name);
    }
    // A context read as the driver reads it, for the generator alone.
    std::unique_ptr<ParObjContext> prepared(const std::string& name, const std::string& definition)
    {
        writeFile(name + ".txt", definition);
        auto c = createParObjContext(name);
        fillSystemVariables(*c);
        EXPECT_EQ(loadDefinitionFile(*c, name), 1);
        EXPECT_EQ(readVarSection(true, *c), 0) << output();
        deriveObjectClass(*c);
        EXPECT_EQ(readTipoSection(*c), 1);
        return c;
    }
    int blocks() const { return blockCount(); }
};

TEST_F(GenerateTest, ObjectAtTheOriginIsInsertedOnTheLayerOfItsDrawingSection)
{
    EXPECT_EQ(insert("origine", kOrigin), 0) << output();
    const auto v = inserts();
    ASSERT_EQ(v.size(), 1u) << output();
    EXPECT_EQ(v[0].layer, "OGGETTI");
    EXPECT_NEAR(v[0].point[0], 0.0, 1e-12);
    EXPECT_NEAR(v[0].point[1], 0.0, 1e-12);
    EXPECT_NEAR(v[0].rotation, 0.0, 1e-12);
    ASSERT_TRUE(blockExists(v[0].block));
    OdRbList x(getEntityXdata(v[0].name, kAppParametri));
    ASSERT_TRUE(x) << "the object carries its parameters";
    ctx = nullptr;
    EXPECT_EQ(output().find("Errore"), std::string::npos) << output();
}

TEST_F(GenerateTest, RepetitionOfAnObjectThatAsksForNothingMakesOneObject)
{
    // $29 asks for repeated insertion; without a question the loop would never end.
    std::string def = kOrigin;
    def.replace(def.find("$3 = 25\n"), 8, "$3 = 25\n$29 = 1\n");
    EXPECT_EQ(insert("ripeti", def), 0) << output();
    EXPECT_EQ(inserts().size(), 1u);

    // Nor does a kept placement repeat (a replacement or a change of an object asks for no
    // position), even of a definition that asks for repetition.
    std::string free = def;
    free.replace(free.find("$3 = 25"), 7, "$3 = 10");
    for (int mode : {0, 1, 7}) {
        auto c = prepared("fermo", free);
        ASSERT_TRUE(c->repeatInsertion);
        c->mode = mode;
        c->keepPlacement = 1;
        AAR_LAYERC none;
        EXPECT_EQ(generateParObj(*c, none, nullptr), 1) << output();
        freeParObjContext(c);
    }
    EXPECT_EQ(inserts().size(), 4u);
}

TEST_F(GenerateTest, BlockOnlyClassesMakeTheirBlockAndReportSuccess)
{
    // Classes 13 and 21 make the block for other code to insert, no INSERT of their own; the
    // point of a class 21 object is taken without a prompt when it has none.
    for (const char* cls : {"$3 = 13", "$3 = 21"}) {
        std::string def = kOrigin;
        def.replace(def.find("$3 = 25"), 7, cls);
        auto c = prepared("blocco", def);
        const int before = blocks();
        AAR_LAYERC none;
        EXPECT_EQ(generateParObj(*c, none, nullptr), 1) << cls << output();
        EXPECT_EQ(blocks(), before + 1) << cls;
        EXPECT_TRUE(blockExists(c->blockName)) << cls;
        EXPECT_TRUE(inserts().empty()) << cls;
        freeParObjContext(c);
    }
}

// A free object (class 10) with repeated insertion: a point and an angle per object.
TEST_F(GenerateTest, RepeatedFreeInsertionEndsWithTheObjectsPlacedSoFar)
{
    std::string def = kOrigin;
    def.replace(def.find("$3 = 25\n"), 8, "$3 = 10\n$29 = 1\n");
    writeFile("libero.txt", def);
    session->feed({"", "", "100,200", "", "300,200", "90", "", ""});
    EXPECT_EQ(insertParObjByName("libero"), 0) << output();
    const auto v = inserts();
    ASSERT_EQ(v.size(), 2u) << output();
    EXPECT_NEAR(v[0].point[0], 100.0, 1e-9);
    EXPECT_NEAR(v[0].point[1], 200.0, 1e-9);
    EXPECT_NEAR(v[0].rotation, 0.0, 1e-12);
    EXPECT_NEAR(v[1].point[0], 300.0, 1e-9);
    EXPECT_NEAR(v[1].rotation, std::numbers::pi / 2, 1e-9);
    // Enter is how the user ends the repetition: nothing to report.
    EXPECT_EQ(output().find("Inserimento ripetuto interrotto"), std::string::npos) << output();
}

TEST_F(GenerateTest, FailingLaterRepetitionSaysSoAndKeepsTheObjectsAskedFor)
{
    // The second object's drawing section fails: its layer is given a name no layer can have.
    std::string def = "VAR\n$3 = 10\n$29 = 1\n$20=\"Strato\"1S\"OGGETTI\"\nEND_VAR\n"
                      "DIS\nOGGETTI\nLINE\n-$20\n(0 0 0) (10 0 0)\nEND\n";
    auto c = prepared("ripetuto", def);
    session->feed({"100,200", "", "P", "@set 115 a<b", "@ok", "300,200", ""});
    AAR_LAYERC none;
    EXPECT_EQ(generateParObj(*c, none, nullptr), -1);
    EXPECT_EQ(inserts().size(), 1u) << output();
    EXPECT_NE(output().find("\nInserimento ripetuto interrotto: restano nel disegno gli oggetti inseriti (1)"),
              std::string::npos)
        << output();
    freeParObjContext(c);
}

TEST_F(GenerateTest, SostituisciAtThePlacementReturnsWithoutInserting)
{
    std::string def = kOrigin;
    def.replace(def.find("$3 = 25"), 7, "$3 = 10");
    writeFile("sost.txt", def);
    auto c = createParObjContext("sost");
    fillSystemVariables(*c);
    c->askParametersAtPlacement = 1;
    session->feed({"Sost"});
    EXPECT_EQ(insertParObj(*c, nullptr, nullptr, true), kParObjReplaceChosen) << output();
    EXPECT_TRUE(inserts().empty());
    freeParObjContext(c);
}

TEST_F(GenerateTest, LabelObjectsTakeTheirPointAndCounter)
{
    // A schedule (class 22) at its own prompt; a number label (class 26) starts from the
    // stored counter, which is written back before the generation.
    std::string schedule = kOrigin;
    schedule.replace(schedule.find("$3 = 25"), 7, "$3 = 22");
    setSetupShort(297, 0);
    writeFile("abaco.txt", schedule);
    session->feed({"", "", "40,50"});
    EXPECT_EQ(insertParObjByName("abaco"), 0) << output();
    EXPECT_NE(output().find("Punto di inserimento dell'abaco infissi:"), std::string::npos) << output();

    std::string label = "VAR\n$3 = 26\n$11034 = \"Numero\"1I0\nEND_VAR\nDIS\nOGGETTI\n"
                        "TEXT\n2DTESTI\n(0 0 0 1) (STANDARD) (10) (0) (0) ($11034)\nEND\n";
    setSetupShort(201, 7);
    writeFile("numero.txt", label);
    auto c = createParObjContext("numero");
    fillSystemVariables(*c);
    c->askParametersAtPlacement = 1;
    session->feed({"10,20"});
    EXPECT_EQ(insertParObj(*c, nullptr, nullptr, true), 0) << output();
    EXPECT_NE(output().find("Punto di inserimento etichetta numerica:"), std::string::npos) << output();
    // The label took 7; the counter moved on for the next one.
    EXPECT_DOUBLE_EQ(findVariable(11034, c->variables)->value, 8.0);
    int counter = 0;
    EXPECT_TRUE(getSetupShort(201, counter));
    EXPECT_EQ(counter, 8);
    ctx = std::move(c);
    const auto texts = ofType("TEXT");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text(1), "7");
    freeParObjContext(ctx);
    const auto v = inserts();
    ASSERT_EQ(v.size(), 2u) << output();
    EXPECT_NEAR(v[1].point[0], 10.0, 1e-9);
    EXPECT_NEAR(v[1].point[1], 20.0, 1e-9);
}

// Each broken section stops the object with its line, and leaves neither an INSERT nor a block.
struct BrokenCase {
    const char* label;
    std::string definition;
    std::string message;
};

std::string withSection(const std::string& extra) { return kOrigin + extra; }

const BrokenCase kBroken[] = {
    {"VarLine", "VAR\n$3 = 25\n$10=\"Lato\"1Q50\nEND_VAR\nDIS\n0\nEND\n",
     "Errore di sintassi nella sezione: VAR(10)"},
    {"Tipo", withSection("TIPO\nBEGIN\nLargo\n$77 = 3\nEND_TIPO\n"), "\nErrore di sintassi nella sezione: TIPO"},
    {"NoDrawingSection", "VAR\n$3 = 25\nEND_VAR\n", "\nErrore di sintassi nella sezione: DIS"},
    {"DrawingRecord", "VAR\n$3 = 25\nEND_VAR\nDIS\n0\nLINE\n2DOGGETTI\n(0 0 0) ($99 0 0)\nEND\n",
     "\nErrore di sintassi nella sezione, "},
    {"Drag", "VAR\n$3 = 25\nEND_VAR\nDRAG\n2 1\n(0 0 0) (1 0 0)\n(1 7)\nDIS\n0\nEND\n",
     "\nErrore di sintassi nella sezione: DRAG"},
    {"Quantities", "VAR\n$3 = 25\nEND_VAR\nCOM\nP.01\nPorta $99\n1\nEND_COM\nDIS\n0\nEND\n",
     "\nErrore di sintassi nella sezione: COMP"},
};

class BrokenSection : public GenerateTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSection, SaysWhereAndInsertsNothing)
{
    const BrokenCase& k = GetParam();
    const int before = blocks();
    EXPECT_EQ(insert("rotto", k.definition), 0);
    EXPECT_NE(output().find(k.message), std::string::npos) << output();
    EXPECT_TRUE(inserts().empty());
    EXPECT_EQ(blocks(), before) << "no block is left behind";
}

INSTANTIATE_TEST_SUITE_P(Sections, BrokenSection, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GenerateTest, UniqueCodeIsRefusedTheSecondTimeExceptInModeFive)
{
    // A schedule row object with its unique code in $14.
    const std::string def = "VAR\n$3 = 25\n$11097 = \"Arredi\"C\n$14=\"Codice\"1S\"T1\"\nEND_VAR\n"
                            "DIS\nOGGETTI\nLINE\n2DOGGETTI\n(0 0 0) (10 0 0)\nEND\n";
    writeFile("codice.txt", def);
    struct Case {
        int mode;
        std::size_t objects;
        bool refused;
    };
    for (const Case k : {Case{0, 1, false}, Case{0, 1, true}, Case{5, 2, false}}) {
        auto c = createParObjContext("codice");
        fillSystemVariables(*c);
        c->mode = k.mode;
        c->askParametersAtPlacement = 1;
        clearOutput();
        const int before = blocks();
        EXPECT_EQ(insertParObj(*c, nullptr, nullptr, true), 0) << output();
        freeParObjContext(c);
        EXPECT_EQ(inserts().size(), k.objects) << k.mode;
        EXPECT_EQ(output().find("Un oggetto con codice unico >T1< esiste già") != std::string::npos, k.refused)
            << output();
        if (k.refused) {
            EXPECT_EQ(blocks(), before) << "refused before its block is made";
        }
    }
}

TEST_F(GenerateTest, MissingDefinitionAndUnknownTypologyAreRefused)
{
    EXPECT_EQ(insertParObjByName("mancante"), 0);
    EXPECT_NE(output().find("mancante(.txt) !Non trovo il file di definizione dell'oggetto"), std::string::npos)
        << output();

    writeFile("tipi.txt", withSection("TIPO\nBEGIN\nLargo\n$10 = 90\nEND_TIPO\n"));
    auto c = createParObjContext("tipi");
    fillSystemVariables(*c);
    c->typologyName = "Stretto";
    clearOutput();
    EXPECT_EQ(insertParObj(*c, nullptr, nullptr, true), 0);
    EXPECT_NE(output().find("Stretto"), std::string::npos) << output();
    EXPECT_TRUE(inserts().empty());
    freeParObjContext(c);

    // A named typology that exists gives its values.
    c = createParObjContext("tipi");
    fillSystemVariables(*c);
    c->typologyName = "Largo";
    session->feed({"", ""});
    EXPECT_EQ(insertParObj(*c, nullptr, nullptr, true), 0) << output();
    EXPECT_DOUBLE_EQ(findVariable(31, c->variables)->value, 180.0);
    EXPECT_EQ(inserts().size(), 1u);
    freeParObjContext(c);
}

TEST_F(GenerateTest, ParameterValuesComeFromTheSourceObject)
{
    auto a = createParObjContext("origine");
    writeFile("origine.txt", kOrigin);
    fillSystemVariables(*a);
    session->feed({"", "35"}); // Enter at the typology, then the side
    ASSERT_EQ(insertParObj(*a, nullptr, nullptr, true), 0) << output();
    freeParObjContext(a);
    const auto v = inserts();
    ASSERT_EQ(v.size(), 1u) << output();

    auto b = createParObjContext("origine");
    fillSystemVariables(*b);
    b->askParametersAtPlacement = 1; // nothing asked: the copied values stand
    const int64_t source[2] = {v[0].name[0], v[0].name[1]};
    ASSERT_EQ(insertParObj(*b, nullptr, source, true), 0) << output();
    EXPECT_DOUBLE_EQ(findVariable(10, b->variables)->value, 35.0);
    EXPECT_DOUBLE_EQ(findVariable(31, b->variables)->value, 70.0);
    freeParObjContext(b);
    EXPECT_EQ(inserts().size(), 2u);
}

TEST_F(GenerateTest, KeptPlacementPutsTheActiveFixedPointWhereTheObjectWas)
{
    // As a replacement does: the held point is where the fixed point of the old object was.
    std::string def = kOrigin;
    def.replace(def.find("$3 = 25"), 7, "$3 = 10");
    auto c = prepared("fermo", def);
    c->mode = 7;
    c->keepPlacement = 1;
    c->activeFixedPoint = 2; // ($10 0 0) = (50, 0)
    c->insertionPoint[0] = 500;
    c->insertionPoint[1] = 300;
    c->rotation = std::numbers::pi / 2;
    AAR_LAYERC none;
    ASSERT_EQ(generateParObj(*c, none, nullptr), 1) << output();
    const auto v = inserts();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].point[0], 500.0, 1e-9);
    EXPECT_NEAR(v[0].point[1], 250.0, 1e-9);
    EXPECT_NEAR(v[0].rotation, std::numbers::pi / 2, 1e-12);
    // The placement variables the definition may read.
    EXPECT_NEAR(findVariable(10025, c->variables)->value, 500.0, 1e-9);
    EXPECT_NEAR(findVariable(10026, c->variables)->value, 250.0, 1e-9);
    EXPECT_DOUBLE_EQ(findVariable(10007, c->variables)->value, 50.0);
    EXPECT_DOUBLE_EQ(findVariable(10008, c->variables)->value, 0.0);
    EXPECT_NEAR(findVariable(30, c->variables)->value, std::numbers::pi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(findVariable(5001, c->variables)->value, 0.0);
    freeParObjContext(c);
}

TEST_F(GenerateTest, TextsReadBackwardsBetweenThreeQuartersAndSevenQuartersOfPi)
{
    std::string def = kOrigin;
    def.replace(def.find("$3 = 25"), 7, "$3 = 10");
    struct Case {
        double rotation, flag;
    };
    for (const Case k : {Case{0.0, 0}, Case{0.75 * std::numbers::pi, 1}, Case{std::numbers::pi, 1},
                         Case{1.75 * std::numbers::pi, 0}, Case{0.70 * std::numbers::pi, 0}}) {
        auto c = prepared("verso", def);
        c->mode = 7;
        c->keepPlacement = 1;
        c->rotation = k.rotation;
        AAR_LAYERC none;
        ASSERT_EQ(generateParObj(*c, none, nullptr), 1) << output();
        EXPECT_DOUBLE_EQ(findVariable(5001, c->variables)->value, k.flag) << k.rotation;
        freeParObjContext(c);
    }
}

TEST_F(GenerateTest, DrawingSectionLayerLineResolvesAsAnEntityLayerExceptPlaceholder)
{
    struct Case {
        const char* line;
        const char* layer;
    };
    for (const Case k : {Case{"OGGETTI", "OGGETTI"}, Case{"placeholder", "placeholder"},
                         Case{"-$11030 altro", "0"}}) {
        std::string def = kOrigin;
        def.replace(def.find("DIS\nOGGETTI\n"), 12, std::string("DIS\n") + k.line + "\n");
        auto c = prepared("strato", def);
        AAR_LAYERC none;
        ASSERT_EQ(generateParObj(*c, none, nullptr), 1) << output();
        EXPECT_EQ(c->insertLayer, k.layer) << k.line;
        freeParObjContext(c);
    }
}

} // namespace

namespace {

// What a block holds, one line per entity: type, layer, points.
std::vector<std::string> describe(const std::vector<DisEntity>& entities)
{
    std::vector<std::string> out;
    for (const DisEntity& e : entities) {
        std::string line = e.type + " " + e.layer;
        for (const auto& [code, values] : e.numbers)
            if (code == 10 || code == 11)
                for (double v : values) line += " " + RecordingTarget::num(v);
        out.push_back(line);
    }
    return out;
}

TEST_F(DisTest, RepeatedSectionsUnderOneGenerationGiveWhatSeparateRunsGive)
{
    const std::string section = "LINE\n-$20\n(0 0 0) ($21 0 0)\nLINE\n2DOGGETTI\n(0 5 0) ($21 5 0)\n"
                                "HATCH\n2DOGGETTI\nANSI31\n4\n(1 0 0) (0 0 0) ($21 0 0) ($21 20 0) (0 20 0)\nEND\n";
    auto prepare = [&](ParObjContext& c) {
        setVariable(20, kVarUser, 1, 'S', "", 0, "STRATO_A", 0, 0, c.variables);
        setVariable(21, kVarUser, 1, 'R', "", 40, "", 0, 0, c.variables);
    };
    // Each run on its own.
    std::vector<std::vector<std::string>> alone;
    for (const char* layer : {"STRATO_A", "STRATO_B"}) {
        ASSERT_GE(interpret(section, [&](ParObjContext& c) {
                      prepare(c);
                      findVariable(20, c.variables)->text = layer;
                  }),
                  1)
            << output();
        alone.push_back(describe(entities()));
        freeParObjContext(ctx);
    }
    // The same two runs in one generation: the layer variable changes in between, as the
    // parameter dialog of a later repetition may change it.
    const DisGenerationScope generation;
    ASSERT_GE(interpret(section, prepare), 1) << output();
    const auto first = describe(entities());
    findVariable(20, ctx->variables)->text = "STRATO_B";
    ASSERT_EQ(findDefinitionSection("DIS", *ctx->definitionFile, true), 1);
    ASSERT_GE(interpretDisSection(*ctx, layers, nullptr), 1) << output();
    const auto second = describe(entities());
    EXPECT_EQ(first, alone[0]);
    EXPECT_EQ(second, alone[1]);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].substr(0, 13), "LINE STRATO_B");
}

} // namespace
