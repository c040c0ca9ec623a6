// Bad definitions: every reader ends with an error code or a message, never a crash or a hang.
#include "parobj_fixture.h"

#include <random>

#include "parobj/expr.h"
#include "parobj/fields.h"
#include "parobj/varsection.h"

namespace {

// Feeds broken definitions to the whole chain of readers and checks that each one returns, with a
// known code. This well-formed definition is the base: it passes as it stands, and the last test
// cuts it at every length and mutates it at random. Every definition goes through run, which
// writes it to a file, loads it, reads the VAR and TIPO sections, evaluates the expressions and
// parses the fields of DIS, all on one context. The codes come back in an Outcome for the tests to
// compare.
const std::string kGood = "; porta di prova\n"
                          "VAR\n"
                          "$3=11;\n"
                          "$5=\"Larghezza\"1D80\n"
                          "$6=\"Materiale\"2S\"legno\"\n"
                          "$8=\"Ante\"3I2\n"
                          "#31=$5/2;\n"
                          "$32=i($5*q2)+e(0 2 $5);\n"
                          "$33=(<$5 $31)*10;\n"
                          "END_VAR\n"
                          "TIPO\n"
                          "BEGIN\n"
                          "Stretta\n"
                          "$5 = 60\n"
                          "$6 = \"pvc\"\n"
                          "END_TIPO\n"
                          "DIS\n"
                          "0\n"
                          "LINEA (0 0 0) ($5 0 0)\n"
                          "TESTO (1 2 3 201) (\"STANDARD\") ($31) (0)\n";

// Runs every reader over the definition; true when each answered within its codes.
struct Outcome {
    // A failed load leaves the other three at 0. For var, 0 also means the section was read to its
    // end, so load has to be looked at first.
    int load = 0, var = 0, tipo = 0, eval = 0;
};

class HostileInputTest : public ParObjTest {
protected:
    // A failing VAR section does not stop the run: var is only recorded, and the later readers
    // must cope with whatever variables were set. That is why many cases expect an error in var
    // together with 1 in eval.
    Outcome run(const std::string& bytes)
    {
        writeFile("ostile.txt", bytes);
        Outcome o;
        auto c = createParObjContext("ostile");
        o.load = loadDefinitionFile(*c, "ostile");
        EXPECT_TRUE(o.load == 1 || o.load == -1) << o.load;
        if (o.load == 1) {
            fillSystemVariables(*c);
            o.var = readVarSection(true, *c);
            deriveObjectClass(*c);
            o.tipo = readTipoSection(*c);
            EXPECT_TRUE(o.tipo == 1 || o.tipo == -1);
            // The guard is needed because front() on an empty vector is undefined, and most broken
            // definitions yield no typology.
            if (!c->typologies.empty()) applyNamedTypology(*c, c->typologies.front().name);
            // The bool is mapped to 1 or -1 so that 0 keeps meaning that evaluation never ran.
            o.eval = evaluateCalculatedVariables(c->variables, 1.0) ? 1 : -1;
            // The fields of the drawing section, until they run out.
            if (findDefinitionSection("DIS", *c->definitionFile, true)) {
                std::string field;
                double p[3];
                int code = 0;
                // The count bounds the loop even if a damaged text kept the cursor from moving on.
                for (int guard = 0; guard < 100000 && readDefinitionField(field, *c->definitionFile) == RTNORM; ++guard) {
                    // Every field goes through both parsers whatever its shape, and their results
                    // are ignored: what matters is that they return.
                    parsePointWithCodeField(field, p, code, *c);
                    std::string text;
                    parseTextField(field, 2, text, *c);
                }
            }
        }
        // Reached after a failed load as well, so each context is released and the release itself
        // is checked.
        EXPECT_TRUE(freeParObjContext(c));
        return o;
    }
};

TEST_F(HostileInputTest, NamedCases)
{
    struct Case {
        const char* what;
        std::string definition;
        // A positive var is the number of the variable whose line failed, as 31 for the line with
        // 250 nested parentheses; -1 is a failure tied to no variable, such as a missing end line.
        // With 120 parentheses the line has 246 characters and is read, with 250 it has 506 and is
        // refused.
        int var, eval;
        const char* message;
    };
    // The row with binary bytes passes its length, 26, because a string built from a plain literal
    // would stop at the first NUL. The last row cuts the base text before "$5 = 60", which occurs
    // only in TIPO since the VAR line has no blanks around its equals sign.
    const Case cases[] = {
        {"good", kGood, 0, 1, ""},
        {"division by zero", "VAR\n$31=1/0;\n$32=5/(2-2);\nEND_VAR\n", 0, 1, ""},
        {"unknown function", "VAR\n$31=k(2);\nEND_VAR\n", 0, -1, "Errore di sintassi: k(2)"},
        {"deep nesting", "VAR\n$31=" + std::string(120, '(') + "1" + std::string(120, ')') + ";\nEND_VAR\n", 0, 1, ""},
        {"nesting beyond a line", "VAR\n$31=" + std::string(250, '(') + "1" + std::string(250, ')') + ";\nEND_VAR\n", 31,
         1, ""},
        {"unbalanced", "VAR\n$31=((1+2);\nEND_VAR\n", 0, -1, "Errore: parentesi dell'espressione non bilanciate"},
        {"unterminated description", "VAR\n$5=\"Larghezza\nEND_VAR\n", 5, 1, ""},
        {"unterminated text default", "VAR\n$6=\"Nome\"1S\"abc\nEND_VAR\n", 6, 1, ""},
        {"unterminated e text", "VAR\n$31=e(0 0 \"abc;\nEND_VAR\n", 0, 1, ""},
        {"huge numbers", "VAR\n#5=\"L\"1D" + std::string(400, '9') + "\n$31=" + std::string(45, '9') + "*" +
                             std::string(45, '9') + ";\nEND_VAR\n",
         0, 1, ""},
        {"huge variable number", "VAR\n$99999999999999999999=1;\nEND_VAR\n", -1, 1, ""},
        {"no end line", "VAR\n$5=\"L\"1D1\n", -1, 1, ""},
        {"empty file", "", -1, 1, ""},
        {"only a header", "VAR", -1, 1, ""},
        {"binary bytes", std::string("VAR\n$5=\"\x01\x00\xff\"1D\x80\n\0\0END_VAR\n", 26), -1, 1, ""}, // a NUL begins the end line
        {"a long line", "VAR\n$31=" + std::string(100000, '1') + ";\nEND_VAR\n", 31, 1, ""},
        {"a long text expression", "VAR\n$31=" + std::string(200, 'h') + ";\nEND_VAR\n", 0, -1, "Errore"},
        {"self reference", "VAR\n$31=$31+1;\nEND_VAR\n", 0, 1, ""},
        {"tipo without values", kGood.substr(0, kGood.find("$5 = 60")), 0, 1, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clearOutput();
        const Outcome o = run(k.definition);
        EXPECT_EQ(o.load, 1);
        EXPECT_EQ(o.var, k.var);
        EXPECT_EQ(o.eval, k.eval);
        // An empty message means that the output is not checked, not that nothing was printed.
        if (*k.message) {
            EXPECT_NE(output().find(k.message), std::string::npos) << output();
        }
    }
}

// Every prefix of a good definition, and mutations of it, keep the readers within their codes.
TEST_F(HostileInputTest, TruncatedAndMutated)
{
    // The bound is inclusive, so both the empty text and the complete definition are tried.
    for (size_t n = 0; n <= kGood.size(); ++n) {
        SCOPED_TRACE(n);
        const Outcome o = run(kGood.substr(0, n));
        // Any variable number is allowed here; only codes below -1 fail.
        EXPECT_TRUE(o.var == 0 || o.var == -1 || o.var > 0);
    }
    // The fixed seed, with remainders in place of library distributions, gives the same mutations
    // on every platform, so a failing round can be repeated.
    std::mt19937 rng(20260427);
    // Mostly characters with a meaning in the syntax, so that edits damage its structure, plus two
    // bytes outside ASCII.
    const std::string alphabet = "$#-=\"();%+*/<>()eEdhjN0123456789. \n\t\x80\xff";
    for (int round = 0; round < 300; ++round) {
        std::string s = kGood;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size, which lets an insertion append; replacing and
            // erasing skip that value because no character stands there.
            const size_t at = rng() % (s.size() + 1);
            const char c = alphabet[rng() % alphabet.size()];
            switch (rng() % 3) {
            case 0:
                if (at < s.size()) s[at] = c;
                break;
            case 1:
                s.insert(s.begin() + static_cast<long>(at), c);
                break;
            default:
                if (at < s.size()) s.erase(at, 1);
            }
        }
        // Prints the mutated definition when a check fails, since the round number alone would not
        // show it.
        SCOPED_TRACE(s);
        clearOutput();
        const Outcome o = run(s);
        // An expression that failed said why.
        if (o.eval < 0) {
            // The output was cleared before this round, so the message cannot be left over from an
            // earlier one.
            EXPECT_NE(output().find("Errore"), std::string::npos);
        }
    }
}

} // namespace
