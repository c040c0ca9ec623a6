// Edits of one property over many objects through the console host: progressive labels
// renumbered, the lighting deductions of the example house's windows, the dimension-text height
// of its openings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "house_run.h"
#include "object_edits_reader.h"
#include "parobj/kind_edits.h"

namespace {

using objedits::Object;

// With `numbers` set the counter is written in digits, negative ones included. Otherwise it is a
// character code, 65 giving "A" and 0xE0 giving "à", and a code with no printable character, such
// as 0, 7 or 127, falls back to its digits.
TEST(ProgressiveLabels, TheTextOfACounterIsAlwaysPrintable)
{
    struct Case {
        int counter;
        bool numbers;
        const char* text;
    };
    for (const Case& k : {Case{7, true, "7"}, Case{65, false, "A"}, Case{90, false, "Z"}, Case{91, false, "["},
                          Case{7, false, "7"}, Case{0, false, "0"}, Case{127, false, "127"}, Case{0xE0, false, "à"},
                          Case{-3, true, "-3"}})
        EXPECT_EQ(progressiveLabelText(k.counter, k.numbers), k.text) << k.counter;
}

// Two labels that hold a number and one that holds a letter, and a LINE that is no label.
struct Labels {
    std::string drawing;
    // Handles as text, ready to be typed as a pick after "#". The three label handles are filled
    // together or stay empty together, so testing `number1` covers `number2` as well.
    std::string number1, number2, letter, line;
};

// Writes two definitions, inserts them in one host run and reads the handles back from the saved
// drawing. Folder and drawing carry the process id, so tests running at once do not overwrite each
// other; the renumbering test builds the same folder path again for its own run.
Labels drawLabels()
{
    const std::string folder = cadhost_test::scratchDir() + "/etichette_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    // Both definitions draw parameter 11034 as their text, so the text in a block shows whether
    // the block was made again after the parameter changed.
    const char* dis = "DIS\nOGGETTI\nTEXT\n2DTESTI\n(0 0 0 1) (STANDARD) (10) (0) (0) ($11034)\nEND\n";
    cadhost_test::writeFile(folder + "/numero.txt", std::string("VAR\n$3 = 26\n$11034 = \"Numero\"1I0\nEND_VAR\n") + dis);
    cadhost_test::writeFile(folder + "/lettera.txt",
                            std::string("VAR\n$3 = 26\n$11034 = \"Lettera\"1S\"A\"\nEND_VAR\n") + dis);
    Labels l;
    l.drawing = cadhost_test::scratchDir() + "/etichette_" + std::to_string(::getpid()) + ".dxf";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "etichette_" + std::to_string(::getpid()),
        "OGGETTO\nnumero\n10,20\nOGGETTO\nnumero\n60,20\nOGGETTO\nlettera\n110,20\nLINE\n0,100\n50,100\n\n",
        {"--support", folder, "--save", l.drawing});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<Object> objects = objedits::readObjects(l.drawing);
    const Object* n1 = objedits::byDefinition(objects, "numero", 0);
    const Object* n2 = objedits::byDefinition(objects, "numero", 1);
    const Object* a = objedits::byDefinition(objects, "lettera");
    // The handles are copied out because the objects they come from go away with this function.
    if (n1 && n2 && a) {
        l.number1 = n1->handle;
        l.number2 = n2->handle;
        l.letter = a->handle;
    }
    const dxfcheck::Run lines = dxfcheck::python(
        {"-c", "import sys, ezdxf; print(ezdxf.readfile(sys.argv[1]).modelspace().query('LINE')[0].dxf.handle)",
         l.drawing});
    // Drops the line end that print adds, which would otherwise put an empty line into the pick
    // script.
    l.line = lines.out.substr(0, lines.out.find('\n'));
    return l;
}

// The counter moves on only at a label. From "7" the picks give 7, nothing for the LINE, 8 and 9.
// From "B", code 66, the number labels store 66 and 67, and the letter label gets code 68 as "D".
TEST(ProgressiveLabels, NumbersAndLettersGoOnFromTheFirstAnswer)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const Labels l = drawLabels();
    // An empty handle would turn a pick into a bare "#", so the test stops before any script is
    // built from it.
    ASSERT_FALSE(l.number1.empty() || l.letter.empty() || l.line.empty());
    struct Case {
        const char* name;
        const char* start;
        const char* number1; // 11034 and the block's text afterwards
        const char* number2;
        const char* letter;
    };
    // The line is no label: the counter waits for the next pick. A letter label asked for a
    // number gets the number's digits, never the character of that code.
    const Case cases[] = {
        {"rineti_numeri", "7", "7.0000", "8.0000", "9"},
        {"rineti_lettere", "B", "66.0000", "67.0000", "D"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string dxf = cadhost_test::scratchDir() + "/" + k.name + ".dxf";
        // The LINE is picked between the two number labels, so a counter that moved on at it would
        // show in `number2` and in the letter label. The empty line at the end closes the picking.
        const std::string script = std::string("RINETI\n") + k.start + "\n#" + l.number1 + "\n#" + l.line + "\n#" +
                                   l.number2 + "\n#" + l.letter + "\n\n";
        const cadhost_test::HostRun r =
            cadhost_test::runModuleScript(k.name, script, {"--support", cadhost_test::scratchDir() + "/etichette_" +
                                                                            std::to_string(::getpid()),
                                                           "--save", dxf, l.drawing});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // Exactly one refusal: the LINE is turned down, and none of the three labels is.
        EXPECT_EQ(houserun::occurrences(r.out, "L'oggetto selezionato non è un'etichetta"), 1) << r.out;
        // Starts at -1 so that the check for 0 fails if the reader never sets it.
        int audit = -1;
        const std::vector<Object> after = objedits::readObjects(dxf, &audit);
        EXPECT_EQ(audit, 0);
        const Object* n1 = objedits::byHandle(after, l.number1);
        const Object* n2 = objedits::byHandle(after, l.number2);
        const Object* a = objedits::byHandle(after, l.letter);
        ASSERT_TRUE(n1 && n2 && a);
        EXPECT_EQ(n1->parameters.at(11034), k.number1);
        EXPECT_EQ(n2->parameters.at(11034), k.number2);
        EXPECT_EQ(a->parameters.at(11034), k.letter);
        EXPECT_EQ(a->firstText, k.letter); // made again with it
    }
}

// The start of 5 differs from the 0 in the number definition, so a label written in spite of the
// Escape would show.
TEST(ProgressiveLabels, EscapeAtTheFirstPickChangesNothing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const Labels l = drawLabels();
    const std::string dxf = cadhost_test::scratchDir() + "/rineti_esc.dxf";
    const cadhost_test::HostRun r =
        cadhost_test::runModuleScript("rineti_esc", "RINETI\n5\n*cancel*\n", {"--save", dxf, l.drawing});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The expected value is read from the untouched drawing in the same way, not written out here.
    // Both temporary lists last until the comparison is done, so the objects found in them can
    // still be read.
    EXPECT_EQ(objedits::byHandle(objedits::readObjects(dxf), l.number1)->parameters.at(11034),
              objedits::byHandle(objedits::readObjects(l.drawing), l.number1)->parameters.at(11034));
}

// Three runs: one window alone, then both windows on the drawing that first run saved, then the
// pillar alone on the base house. Each saves under a name of its own, so the base house keeps the
// values read into `before`.
TEST(LightingDeductions, TheWindowsTakeTheNewValuesAndDiversiLeavesEachItsOwn)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::vector<Object> before = objedits::readObjects(houserun::houseDrawing());
    const Object* w1 = objedits::byDefinition(before, "FINESTRA1", 0);
    const Object* w2 = objedits::byDefinition(before, "FINESTRA1", 1);
    const Object* pillar = objedits::byDefinition(before, "PILASTRO_R");
    ASSERT_TRUE(w1 && w2 && pillar);
    // The windows must start with equal values, so that the difference in the second run can only
    // come from the first.
    ASSERT_EQ(w1->flag[0], w2->flag[0]);

    // First one window gets a lower deduction of its own; the pillar is no window and leaves
    // the selection.
    cadhost_test::HostRun run;
    // The picks come first and an empty line ends them; only then does the dialog take its values.
    // The fields are crossed against the stored order: 1025 ends up in `flag[1]` (20) and 1026 in
    // `flag[0]` (90).
    const std::string one = houserun::runOn(
        "detluce_una", "DETLUCE\n#" + w1->handle + "\n#" + pillar->handle + "\n\n@set 1025 20\n@set 1026 90\n@click 1106\n",
        houserun::houseDrawing(), &run);
    std::vector<Object> after = objedits::readObjects(one);
    EXPECT_DOUBLE_EQ(objedits::byHandle(after, w1->handle)->flag[0], 90.0);
    EXPECT_DOUBLE_EQ(objedits::byHandle(after, w1->handle)->flag[1], 20.0);
    EXPECT_EQ(objedits::byHandle(after, w1->handle)->block, w1->block); // the block is not made again

    // Then both: the lower ones differ, the dialog says so, and left so each keeps its own.
    const std::string both = houserun::runOn(
        "detluce_diversi", "DETLUCE\n#" + w1->handle + "\n#" + w2->handle + "\n\n@show\n@set 1025 15\n@click 1106\n",
        one, &run);
    // The script's "@show" is there for this check, which looks for the dialog's text in the run's
    // output.
    EXPECT_NE(run.out.find("DIVERSI"), std::string::npos) << run.out;
    int audit = -1;
    after = objedits::readObjects(both, &audit);
    EXPECT_EQ(audit, 0);
    EXPECT_DOUBLE_EQ(objedits::byHandle(after, w1->handle)->flag[0], 90.0);
    // Only 1025 was typed in this run. The untouched 1026 leaves 90 on the first window and the
    // original value on the second, while 15 replaces the 20 of the first and the original of the
    // second.
    EXPECT_DOUBLE_EQ(objedits::byHandle(after, w2->handle)->flag[0], w2->flag[0]);
    for (const Object* w : {w1, w2}) EXPECT_DOUBLE_EQ(objedits::byHandle(after, w->handle)->flag[1], 15.0);

    // Without a window in the selection no dialog comes and nothing changes.
    const std::string none =
        houserun::runOn("detluce_nessuna", "DETLUCE\n#" + pillar->handle + "\n\n", houserun::houseDrawing(), &run);
    // The script ends after the selection and holds no dialog lines, and `runOn` still expects the
    // host to end well.
    EXPECT_DOUBLE_EQ(objedits::byHandle(objedits::readObjects(none), w1->handle)->flag[0], w1->flag[0]);
}

// Here the dialog comes before the selection, the other way round from DETLUCE. The second run
// works on the drawing saved by the first, so there is a height to take away.
TEST(DimensionTextHeight, SetOnOpeningsThenTakenAwayAgain)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::vector<Object> before = objedits::readObjects(houserun::houseDrawing());
    const Object* w1 = objedits::byDefinition(before, "FINESTRA1", 0);
    const Object* door = objedits::byDefinition(before, "PORTA1A");
    const Object* pillar = objedits::byDefinition(before, "PILASTRO_R");
    ASSERT_TRUE(w1 && door && pillar);
    // "-" is how the reader shows an object without a height of its own; the test needs that state
    // at the start and expects it again at the end.
    ASSERT_EQ(w1->textHeight, "-");
    // Used in both runs, which relies on the objects keeping their handles when their blocks are
    // made again.
    const std::string pick = "#" + w1->handle + "\n#" + door->handle + "\n#" + pillar->handle + "\n\n";
    cadhost_test::HostRun run;
    const std::string set =
        houserun::runOn("atestoq_imposta", "ATESTOQ\n@set 1050 2.5\n@ok\n" + pick, houserun::houseDrawing(), &run);
    std::vector<Object> after = objedits::readObjects(set);
    // The stored number is not compared with the typed 2.5. It has to be positive, and the door
    // must hold the same text as the window.
    const std::string height = objedits::byHandle(after, w1->handle)->textHeight;
    EXPECT_NE(height, "-");
    EXPECT_GT(std::stod(height), 0.0);
    EXPECT_EQ(objedits::byHandle(after, door->handle)->textHeight, height);
    EXPECT_EQ(objedits::byHandle(after, pillar->handle)->textHeight, "-"); // no opening
    // Unlike the lighting deductions, this edit gives the window another block.
    EXPECT_NE(objedits::byHandle(after, w1->handle)->block, w1->block);

    const std::string removed =
        houserun::runOn("atestoq_rimuovi", "ATESTOQ\n@check 1474 1\n@ok\n" + pick, set, &run);
    int audit = -1;
    after = objedits::readObjects(removed, &audit);
    EXPECT_EQ(audit, 0);
    // Checking 1474 takes the height away from both openings.
    for (const Object* o : {w1, door}) EXPECT_EQ(objedits::byHandle(after, o->handle)->textHeight, "-");
}

} // namespace
