// OPZAPER in-process: the option pairs of openings made in the test, rewritten by the sheet's
// pages and the apply loop; the regeneration is a recording function in place of the engine.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/rbutil.h"
#include "common/service_registry.h"
#include "db/OdDbEntities.h"
#include "host/userbreak.h"
#include "projectdata/opening_options.h"
#include "projectdata/services/parobj_regeneration_service.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/opening_options_fixture.h"
#include "tests/projectdata/storey_fixture.h"

// Tests the opening options at three levels: the classification and the option list by themselves,
// applyOpeningOptions called with a page, seven values and entity ids, and the whole command fed
// with scripted answers. A recording service takes the place of the regeneration engine, so the
// handles it collects show which openings were rewritten, in what order and how many times.
// Results are read back from the entities' xdata and mostly compared as whole maps, so an unwanted
// change fails as well as a missing one. State that outlives a test is reset by the fixture.
void cmdOPZAPER();

namespace {

using namespace opening_test;

// Handles in call order with repeats kept; tests clear it before the step they measure.
std::vector<std::string> gRegenerated;

// Records the call and leaves the drawing alone, so a change found in the xdata comes from the
// apply code. A family name that is not empty counts as a failure.
struct RecordingEngine final : ParObjRegenerationService {
    void regenerateParObjInsert(const ads_name entity, const AAR_LAYERC&, std::string_view family) override
    {
        EXPECT_TRUE(family.empty()) << family;
        gRegenerated.push_back(handleOf(entity));
    }
};

// Holds the handles of six openings and keeps the recording engine registered while a test runs.
class OpeningOptions : public StoreyDrawing {
protected:
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        gRegenerated.clear();
        engine_.emplace(&recorder_);
        // The last page is kept between runs of the command. SheetButtons relies on 0 here, since
        // its first script works on "Comuni" without an @page line.
        lastOpeningOptionsPage() = 0;
        // Zero cancels a break that an earlier test scheduled and did not reach.
        gch::scheduleUserBreak(0);
    }
    void TearDown() override
    {
        // The registration refers to recorder_, so it is dropped while that member is still alive
        // and before the base fixture is taken down.
        engine_.reset();
        gch::scheduleUserBreak(0);
        StoreyDrawing::TearDown();
    }
    RecordingEngine recorder_;
    std::optional<ScopedService<ParObjRegenerationService>> engine_;
    // The kinds of the tests' drawing, and a class-30 object and an opening without special
    // parameters that every page passes over.
    void makeDrawing()
    {
        door = makeOpening(Opening::Door);
        window = makeOpening(Opening::Window);
        french = makeOpening(Opening::FrenchWindow);
        generic = makeOpening(Opening::Generic);
        furniture = makeOpening(Opening::Furniture);
        bare = makeOpening(Opening::NoSpecial);
    }
    // The order matters: regeneration follows the order of the ids, and the tests compare the
    // recorded handles as a sequence.
    std::vector<OdDbObjectId> everything() const
    {
        std::vector<OdDbObjectId> ids;
        for (const std::string& h : {door, window, french, generic, furniture, bare}) ids.push_back(idOf(h));
        return ids;
    }
    const std::string& handleFor(Opening o) const
    {
        switch (o) {
        case Opening::Door:
            return door;
        case Opening::Window:
            return window;
        case Opening::FrenchWindow:
            return french;
        case Opening::Generic:
            return generic;
        case Opening::Furniture:
            return furniture;
        default:
            return bare;
        }
    }
    // Lets each case of a loop start from a drawing that holds only its own openings.
    void eraseAll()
    {
        // Handles are gathered first and erased afterwards, so the walk does not have to continue
        // from an entity already erased.
        std::vector<std::string> all;
        ads_name e, next;
        for (int st = gcdbEntNext(nullptr, e); st == RTNORM; st = gcdbEntNext(e, next), e[0] = next[0], e[1] = next[1])
            all.push_back(handleOf(e));
        for (const std::string& h : all)
            if (nameOf(h, e)) gcdbEntDel(e);
    }
    std::string door, window, french, generic, furniture, bare;
};

// The French window differs from the window only in its outline, which starts at height 0 instead
// of 90. The generic opening has the family APERTURE and the furniture no family record, and both
// are Other. The last one has the family FINESTRE but no outline to measure, and counts as a
// window.
TEST_F(OpeningOptions, KindsOfOpenings)
{
    makeDrawing();
    const std::pair<const std::string*, OpeningKind> cases[] = {
        {&door, OpeningKind::Door},     {&window, OpeningKind::Window},   {&french, OpeningKind::FrenchWindow},
        {&generic, OpeningKind::Other}, {&furniture, OpeningKind::Other}, {&bare, OpeningKind::Window},
    };
    for (const auto& [h, kind] : cases) {
        ads_name e;
        ASSERT_TRUE(nameOf(*h, e));
        EXPECT_EQ(openingKindOf(e), kind) << *h;
    }
}

TEST_F(OpeningOptions, DefaultOptionListFollowsTheSettings)
{
    // The 21 numbers in the order the list must keep; the common variables 10001, 10002, 10003 and
    // 10005 are not among them.
    const int order[] = {11659, 11658, 11657, 11656, 11655, 10006, 11813, 11812, 11811, 11648, 11647,
                         11646, 11645, 10004, 11802, 11801, 11638, 11637, 11636, 11635, 11634};
    // 0x7fef has bit 4 clear and the other fourteen low bits set, so 10004 must come out as 0, 1
    // and 0 over the three rounds. This shows that it follows bit 4 alone.
    for (const int bits : {0, 16, 0x7fef}) {
        ASSERT_TRUE(setSetupShort(3, static_cast<int16_t>(bits)));
        OdRbList list(buildOpeningOptionList());
        ASSERT_TRUE(list);
        std::vector<std::pair<int, double>> pairs;
        // Each step skips a whole pair. The assertions in the body stop the test before a list of
        // odd length could make the step follow a null pointer.
        for (const resbuf* r = list.get(); r; r = r->rbnext->rbnext) {
            ASSERT_EQ(r->restype, 1070);
            ASSERT_TRUE(r->rbnext);
            ASSERT_EQ(r->rbnext->restype, 1040);
            pairs.emplace_back(r->resval.rint, r->rbnext->resval.rreal);
        }
        ASSERT_EQ(pairs.size(), std::size(order));
        for (size_t k = 0; k < pairs.size(); ++k) EXPECT_EQ(pairs[k].first, order[k]);
        const std::map<int, double> m(pairs.begin(), pairs.end());
        EXPECT_EQ(m.at(10004), (bits & 16) ? 1.0 : 0.0) << bits;
        EXPECT_EQ(m.at(10006), 90.0);
        EXPECT_EQ(m.at(11634), 1.0);
        EXPECT_EQ(m.at(11638), 0.7);
        EXPECT_EQ(m.at(11813), 8.0);
    }
    // From a variable list: its values, 0 for what it lacks.
    OdRbList given(buildOpeningOptionList([](int v) { return v == 11655 ? 3.5 : 0.0; }));
    const std::map<int, double> m = pairsOf(given.get());
    EXPECT_EQ(m.size(), 21u);
    EXPECT_EQ(m.at(11655), 3.5);
    // The list does not fall back on the setting's 90 for a variable the caller's function answers
    // with 0.
    EXPECT_EQ(m.at(10006), 0.0);
}

// Each page changes its own variables on openings of its kind and nothing else.
TEST_F(OpeningOptions, EachPageChangesOnlyItsOptionsOnItsKind)
{
    struct Case {
        OpeningOptionsPage page;
        std::array<double, 7> values;
        std::vector<Opening> changed;
        std::map<int, double> expected; // the variables that change, with their new values
    };
    // Each page gives the seven values its own meaning. For Porte {45, 1, 2, 3, 4, 5, 0} becomes
    // 10006=45, 11659=1, 11655=2, 11657=3, 11656=4 and 11658=5, with the seventh left over.
    // Outside Comuni the leading values are all different, so two of them swapped would show.
    const Case cases[] = {
        {OpeningOptionsPage::Comuni,
         {1, 1, 0, 0, 1, 0, 0},
         {Opening::Door, Opening::Window, Opening::FrenchWindow, Opening::Generic},
         {{10001, 1}, {10002, 1}, {10003, 0}, {10005, 1}}},
        {OpeningOptionsPage::Finestre,
         {1.5, 2.5, 3.5, 4.5, 5.5, 0, 0},
         {Opening::Window},
         {{11637, 1.5}, {11636, 2.5}, {11635, 3.5}, {11802, 4.5}, {11801, 5.5}, {11634, 0}}},
        {OpeningOptionsPage::PorteFinestre,
         {1, 2, 3, 4, 5, 6, 1},
         {Opening::FrenchWindow},
         {{11647, 1}, {11646, 2}, {11645, 3}, {11812, 4}, {11811, 5}, {11813, 6}, {10004, 1}}},
        {OpeningOptionsPage::Porte,
         {45, 1, 2, 3, 4, 5, 0},
         {Opening::Door},
         {{10006, 45}, {11659, 1}, {11655, 2}, {11657, 3}, {11656, 4}, {11658, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page));
        makeDrawing();
        std::map<std::string, std::map<int, double>> before;
        std::map<std::string, std::string> rest;
        // Both the option pairs and the other applications' data are noted, because rewriting one
        // application's xdata must leave the rest as it was.
        for (const std::string& h : {door, window, french, generic, furniture, bare}) {
            before[h] = specialPairs(h);
            rest[h] = otherXdata(h);
        }
        gRegenerated.clear();
        AAR_LAYERC layers;
        EXPECT_TRUE(applyOpeningOptions(c.page, c.values, everything(), layers));
        std::vector<std::string> expectedRegen;
        for (Opening o : c.changed) expectedRegen.push_back(handleFor(o));
        EXPECT_EQ(gRegenerated, expectedRegen);
        for (const std::string& h : {door, window, french, generic, furniture, bare}) {
            std::map<int, double> want = before[h];
            // Follows the rule of the apply code: Comuni overwrites only pairs that are already
            // there, while the other pages may also add theirs. The openings of this drawing carry
            // every pair, so here the two rules give the same result.
            if (std::find(expectedRegen.begin(), expectedRegen.end(), h) != expectedRegen.end())
                for (const auto& [v, x] : c.expected)
                    if (c.page != OpeningOptionsPage::Comuni || want.count(v)) want[v] = x;
            EXPECT_EQ(specialPairs(h), want) << h;
            EXPECT_EQ(otherXdata(h), rest[h]) << h;
            EXPECT_TRUE(specialTailKept(h)) << h;
        }
        eraseAll();
    }
}

// The door starts with two pairs only. Comuni turns 10001 to 1 and does not bring in 10002, 10003
// or 10005; Porte then changes 11659 from 7 to 1, adds its five other variables and leaves 10001
// alone, which makes seven pairs.
TEST_F(OpeningOptions, ComuniDoesNotAddAMissingPairAndOtherPagesAddTheirOwn)
{
    const std::string lean = makeOpening(Opening::Door, {{10001, 0}, {11659, 7}});
    AAR_LAYERC layers;
    ASSERT_TRUE(applyOpeningOptions(OpeningOptionsPage::Comuni, {1, 1, 1, 0, 1, 0, 0}, {idOf(lean)}, layers));
    EXPECT_EQ(specialPairs(lean), (std::map<int, double>{{10001, 1}, {11659, 7}}));
    ASSERT_TRUE(applyOpeningOptions(OpeningOptionsPage::Porte, {30, 1, 2, 3, 4, 5, 0}, {idOf(lean)}, layers));
    EXPECT_EQ(
        specialPairs(lean),
        (std::map<int, double>{{10001, 1}, {10006, 30}, {11659, 1}, {11655, 2}, {11657, 3}, {11656, 4}, {11658, 5}}));
}

// Escape at the n-th opening gives back every opening changed before it.
TEST_F(OpeningOptions, EscapeInTheLoopUndoesThePartialChange)
{
    makeDrawing();
    const std::string door2 = makeOpening(Opening::Door);
    // The window in the middle is passed over by the page but still counts as a step for the
    // break: at 2 and at 3 only the first door has been changed.
    std::vector<OdDbObjectId> ids = {idOf(door), idOf(window), idOf(door2)};
    const std::map<int, double> original = specialPairs(door);
    AAR_LAYERC layers;
    for (int at : {1, 2, 3}) {
        SCOPED_TRACE(at);
        gRegenerated.clear();
        session->clearOutput();
        gch::scheduleUserBreak(at);
        EXPECT_FALSE(applyOpeningOptions(OpeningOptionsPage::Porte, {45, 1, 2, 3, 4, 5, 0}, ids, layers));
        EXPECT_EQ(specialPairs(door), original);
        // Both doors were made from the same default pairs, so the first door's original map
        // serves for the second too.
        EXPECT_EQ(specialPairs(door2), original);
        // The door changed before the break is regenerated twice: changed, then given back.
        const std::vector<std::string> twice = {door, door};
        EXPECT_EQ(gRegenerated, at == 1 ? std::vector<std::string>() : twice);
        EXPECT_NE(out().find("Modifica delle opzioni interrotta: le aperture restano come erano."), std::string::npos);
    }
    gch::scheduleUserBreak(0);
    // With no break pending the same call goes through, which shows that the interrupted runs left
    // nothing behind that blocks a later one.
    EXPECT_TRUE(applyOpeningOptions(OpeningOptionsPage::Porte, {45, 1, 2, 3, 4, 5, 0}, ids, layers));
    EXPECT_EQ(specialPairs(door2).at(10006), 45.0);
}

// The sheet through the dialog driver: what each page's buttons store and apply.
TEST_F(OpeningOptions, SheetButtons)
{
    makeDrawing();
    ASSERT_TRUE(setSetupShort(3, static_cast<int16_t>(0x7f31))); // bits 0, 4, 5, 8.. set; 1, 2, 3, 6 clear
    // "Salva" on "Comuni": texts off, the other three on.
    session->feed({"@check 1141 0", "@check 1138 0", "@check 1142 1", "@check 1140 1", "@click 6"});
    cmdOPZAPER();
    int16_t bits = 0;
    ASSERT_TRUE(getSetupShort(3, bits));
    // The box 1138 is stored reversed: unticked, it sets bit 1, so 0x7f31 becomes 0x7f33. Bits
    // that the page does not own must keep their values.
    EXPECT_EQ(bits, static_cast<int16_t>(0x7f31 | 2)) << std::hex << bits;
    // Saving alone asks for no apply; the request stays at -1.
    EXPECT_EQ(openingOptionsApplyRequest(), -1.0);
    EXPECT_TRUE(gRegenerated.empty());

    // Ticking the sill ticks the texts; unticking the texts unticks the sill.
    session->feed({"@check 1138 0", "@click 1141", "@click 6"});
    cmdOPZAPER();
    ASSERT_TRUE(getSetupShort(3, bits));
    // Mask 6 takes bits 1 and 2 together. Bit 2 is set when 1141 is ticked and bit 1 when 1138 is
    // unticked, so 4 means that both boxes are ticked.
    EXPECT_EQ(bits & 6, 4);
    session->feed({"@click 1138", "@click 6"});
    cmdOPZAPER();
    ASSERT_TRUE(getSetupShort(3, bits));
    // Now 2: the texts are off and the sill went off with them.
    EXPECT_EQ(bits & 6, 2);

    // "Salva" on "Porte finestre" with the box unticked: bit 4 only.
    ASSERT_TRUE(setSetupShort(3, 0));
    session->feed({"@page 2", "@check 1139 0", "@click 6"});
    cmdOPZAPER();
    ASSERT_TRUE(getSetupShort(3, bits));
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(lastOpeningOptionsPage(), 2);

    // "Applica" on "Porte" (the sheet opens on the last page): doors only, settings unchanged.
    session->feed({"@page 3", "@set 1542 45", "@click 5", "ALL", ""});
    cmdOPZAPER();
    double angle = 0;
    ASSERT_TRUE(getSetupReal(341, angle));
    // The setting keeps 90 while the door's own pair becomes 45, which is what separates "Applica"
    // from "Salva e Applica".
    EXPECT_EQ(angle, 90.0);
    EXPECT_EQ(specialPairs(door).at(10006), 45.0);
    EXPECT_EQ(specialPairs(window).at(10006), 90.0);
    EXPECT_EQ(gRegenerated, std::vector<std::string>{door});
    EXPECT_NE(out().find("Selezionare le aperture alle quali modificare le opzioni di disegno:"), std::string::npos);

    // "Salva e Applica" on "Finestre": both.
    gRegenerated.clear();
    // The outline box is reversed as well: ticked, it stores 0 in setting 367 and in pair 11634.
    // The empty answer after ALL ends the selection.
    session->feed({"@page 1", "@set 1551 7.25", "@check 1139 1", "@click 4", "ALL", ""});
    cmdOPZAPER();
    double fixed = 0;
    ASSERT_TRUE(getSetupReal(349, fixed));
    EXPECT_EQ(fixed, 7.25);
    // Starts at 1 so that the 0 expected below has to come from the stored setting.
    int16_t outline = 1;
    ASSERT_TRUE(getSetupShort(367, outline));
    EXPECT_EQ(outline, 0);
    EXPECT_EQ(specialPairs(window).at(11637), 7.25);
    EXPECT_EQ(specialPairs(window).at(11634), 0.0);
    EXPECT_EQ(specialPairs(french).at(11637), 5.5);
    EXPECT_EQ(gRegenerated, std::vector<std::string>{window});

    // Annulla, and an apply whose selection is empty: nothing changes.
    gRegenerated.clear();
    const auto doorBefore = specialPairs(door);
    session->feed({"@page 3", "@set 1542 10", "@cancel"});
    cmdOPZAPER();
    // Here the empty answer comes first, so the selection ends with nothing in it although
    // "Applica" was pressed.
    session->feed({"@page 3", "@set 1542 10", "@click 5", ""});
    cmdOPZAPER();
    EXPECT_EQ(specialPairs(door), doorBefore);
    EXPECT_TRUE(gRegenerated.empty());
}

} // namespace
