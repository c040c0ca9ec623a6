// Fixed points and opening dimensions on the example house through the console host: the marks
// drawn into every object's block and taken away again, the active fixed point changed with its
// marker and handed to other objects of the same definition, the dimension text and line of
// windows moved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "house_run.h"
#include "object_edits_reader.h"

namespace {

using objedits::Object;

std::vector<Object> houseObjects()
{
    int audit = -1;
    std::vector<Object> objects = objedits::readObjects(houserun::houseDrawing(), &audit);
    EXPECT_EQ(audit, 0);
    return objects;
}

TEST(FixedPointMarks, OnAndOffOverEveryObjectOfTheHouse)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::vector<Object> before = houseObjects();
    ASSERT_EQ(before.size(), 6u);
    // The house was drawn with the marks on: each object got its own when it was made.
    for (const Object& o : before) ASSERT_EQ(o.marks, 6) << o.definition;
    struct Case {
        const char* name;
        const char* script;
        int marks; // LINEs on the mark layer in each block afterwards
    };
    // Shown twice draws two sets: the command does not look for marks already there. Hidden,
    // every set goes, those the objects were made with too.
    for (const Case& k : {Case{"pfissi_on", "PFISSION\n", 12}, Case{"pfissi_on_twice", "PFISSION\nPFISSION\n", 18},
                          Case{"pfissi_off", "PFISSIOFF\n", 0}, Case{"pfissi_on_off", "PFISSION\nPFISSIOFF\n", 0},
                          Case{"pfissi_off_on", "PFISSIOFF\nPFISSION\n", 6}}) {
        SCOPED_TRACE(k.name);
        cadhost_test::HostRun run;
        const std::string dxf = houserun::runOn(k.name, k.script, houserun::houseDrawing(), &run);
        EXPECT_EQ(run.out.find("non disponibile"), std::string::npos) << run.out;
        int audit = -1;
        const std::vector<Object> after = objedits::readObjects(dxf, &audit);
        EXPECT_EQ(audit, 0);
        ASSERT_EQ(after.size(), before.size());
        for (const Object& o : before) {
            const Object* a = objedits::byHandle(after, o.handle);
            ASSERT_NE(a, nullptr) << o.handle;
            EXPECT_EQ(a->marks, k.marks) << o.definition;
            EXPECT_EQ(a->entities, o.entities - o.marks + k.marks) << o.definition;
            EXPECT_EQ(a->block, o.block) << o.definition; // the same block, only its marks change
        }
    }
}

TEST(FixedPointChange, CambiaMovesToTheNextPointAndOnlyObjectsOfTheSameNameFollow)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::vector<Object> before = houseObjects();
    const Object* door = objedits::byDefinition(before, "PORTA1A");
    const Object* w1 = objedits::byDefinition(before, "FINESTRA1", 0);
    const Object* w2 = objedits::byDefinition(before, "FINESTRA1", 1);
    ASSERT_TRUE(door && w1 && w2);
    // The door stands on its far jamb (the second point); the next of its group is its middle.
    ASSERT_EQ(door->index, 2);
    ASSERT_NEAR(door->fixed[0], 80.0, 1e-9);

    struct Case {
        const char* name;
        std::string script;
        bool changed;
        const char* message; // expected in the output, or null
    };
    const std::string pickDoor = "SETPFISSO\n#" + door->handle + "\n";
    const std::string others = "#" + w1->handle + "\n#" + w2->handle + "\n\n";
    const Case cases[] = {
        // Two windows of another definition keep their own point and are counted.
        {"pfisso_cambia", pickDoor + "Cambia\n\n" + others, true,
         "Numero 2 oggetti non avevano lo stesso nome (PORTA1A) dell'oggetto inizialmente selezionato."},
        // Escape at the marker writes nothing.
        {"pfisso_esc", pickDoor + "Cambia\n*cancel*\n", false, nullptr},
        // A typed point is no answer: the marker is dragged again; Enter keeps the same point.
        {"pfisso_punto", pickDoor + "10,10\n\n\n", false, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        cadhost_test::HostRun run;
        const std::string dxf = houserun::runOn(k.name, k.script, houserun::houseDrawing(), &run);
        if (k.message) EXPECT_NE(run.out.find(k.message), std::string::npos) << run.out;
        const std::vector<Object> after = objedits::readObjects(dxf);
        const Object* d = objedits::byHandle(after, door->handle);
        ASSERT_NE(d, nullptr);
        if (k.changed) {
            EXPECT_EQ(d->index, 3);
            EXPECT_NEAR(d->fixed[0], 40.0, 1e-9);
        } else {
            EXPECT_EQ(d->index, door->index);
            EXPECT_DOUBLE_EQ(d->fixed[0], door->fixed[0]);
        }
        // The INSERT and its block are not changed, nor are the windows.
        EXPECT_EQ(d->block, door->block);
        for (const Object* w : {w1, w2}) EXPECT_EQ(objedits::byHandle(after, w->handle)->index, w->index);
    }
}

TEST(FixedPointChange, TheMarkerSitsOnTheFixedPointAndTheBlockMarksComeBack)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::vector<Object> before = houseObjects();
    const Object* door = objedits::byDefinition(before, "PORTA1A");
    ASSERT_TRUE(door);
    cadhost_test::HostRun run;
    const std::string dxf =
        houserun::runOn("pfisso_segni", "PFISSION\nSETPFISSO\n#" + door->handle + "\nCambia\n\n\n",
                        houserun::houseDrawing(), &run);
    const std::vector<Object> after = objedits::readObjects(dxf);
    for (const Object& o : after) EXPECT_EQ(o.marks, 6) << o.definition; // off for the marker, on again after
    EXPECT_EQ(objedits::byHandle(after, door->handle)->index, 3);
}

TEST(OpeningDimensions, TextAndLineMovedOnWindowsAndHandedToOthers)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::vector<Object> before = houseObjects();
    const Object* w1 = objedits::byDefinition(before, "FINESTRA1", 0);
    const Object* w2 = objedits::byDefinition(before, "FINESTRA1", 1);
    ASSERT_TRUE(w1 && w2);
    struct Case {
        const char* name;
        const char* keyword;
        const char* answers;
        double x, y; // the class point afterwards (NAN: as before)
    };
    const double same = NAN;
    const Case cases[] = {
        {"squota_testo", "", "50\n", 50.0, same},
        {"squota_linea", "Linea", "Interno\n40\n", same, -40.0},
        {"squota_tutto", "TUtto", "Interno\nEsterno\n25\n", 25.0, 25.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        cadhost_test::HostRun run;
        const std::string script = std::string("SQUOTA\n") + k.keyword + "\n#" + w1->handle + "\n" + k.answers + "#" +
                                   w2->handle + "\n\n";
        const std::string dxf = houserun::runOn(k.name, script, houserun::houseDrawing(), &run);
        EXPECT_EQ(run.out.find("non rigenerato"), std::string::npos) << run.out;
        int audit = -1;
        const std::vector<Object> after = objedits::readObjects(dxf, &audit);
        EXPECT_EQ(audit, 0);
        for (const Object* w : {w1, w2}) {
            const Object* a = objedits::byHandle(after, w->handle);
            ASSERT_NE(a, nullptr);
            EXPECT_NEAR(a->classPoint[0], std::isnan(k.x) ? w->classPoint[0] : k.x, 1e-6);
            EXPECT_NEAR(a->classPoint[1], std::isnan(k.y) ? w->classPoint[1] : k.y, 1e-6);
            EXPECT_NE(a->block, w->block); // made again
        }
    }
}

TEST(OpeningDimensions, ObjectsThatAreNoWindowOrDoorAreRefused)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::vector<Object> before = houseObjects();
    const Object* corner = objedits::byDefinition(before, "FINANGOLO");
    const Object* pillar = objedits::byDefinition(before, "PILASTRO_R");
    ASSERT_TRUE(corner && pillar);
    cadhost_test::HostRun run;
    houserun::runOn("squota_rifiuti", "SQUOTA\n\n#" + corner->handle + "\n#" + pillar->handle + "\n*cancel*\n",
                    houserun::houseDrawing(), &run);
    EXPECT_EQ(houserun::occurrences(run.out, "Tipo apertura selezionata non è valido"), 2) << run.out;
}

} // namespace
