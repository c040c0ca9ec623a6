// Module load and unload: classes, command group, reactors, context menu, host-version flag,
// menu file, and the module glue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/hostutil.h"
#include "common/service_registry.h"
#include "db/OdDbEntities.h"
#include "frame/command_table.h"
#include "frame/context_menu.h"
#include "frame/module_classes.h"
#include "frame/preview_entities.h"
#include "interchange/ifc/ifc_setup.h"
#include "frame/reactors.h"
#include "frame_fixture.h"
#include "host/commands.h"
#include "host/docman.h"
#include "parobj/services/dimension_text_service.h"
#include "parobj/services/lighting_deductions_dialog_service.h"
#include "projectdata/services/floor_facades3d_service.h"
#include "projectdata/services/help_service.h"
#include "projectdata/services/internal_dimension_service.h"
#include "projectdata/services/opening_schedule_service.h"
#include "projectdata/services/parobj_regeneration_service.h"
#include "projectdata/services/room_label_service.h"
#include "projectdata/services/wall_strata_service.h"
#include "roofs/services/handrail_band_service.h"
#include "rx/OdRxObject.h"
#include "ui/uidriver.h"
#include "walls/services/anonymous_block_purge_service.h"
#include "walls/services/covering_planes_service.h"
#include "walls/services/facade3d_service.h"
#include "walls/services/layer_generation_filter_service.h"
#include "walls/services/parobj_insertion_service.h"

namespace {

// Loads and unloads the module against a fresh host and compares the host's registries before,
// during and after. The helpers pick out entries marked EDFX7, so what the host registers itself
// does not disturb the numbers. Expected values come from the module's own command and class
// tables, with fixed counts beside them that catch a lost row. The other tests follow the context
// menu, the host-version flag, the menu file and the module object, which leads to the same entry
// point as the fixture's load().
std::vector<std::string> moduleClassNamesRegistered()
{
    std::vector<std::string> names;
    for (OdRxClass* c : odrxAllClasses())
        if (c->appName() == "EDFX7") names.push_back(c->name());
    return names;
}

// Adds each comparison as 0 or 1, so the result is the number of commands registered under that
// group name.
int commandsOfGroup(const char* group)
{
    int n = 0;
    for (const OdEdCommandEntry& e : odedRegCmds()->commands()) n += e.group == group;
    return n;
}

// Records every variable the host is asked to change.
struct VarWatch : OdEditorReactor {
    // Names are kept in the order the host announces them; an empty list means that no change was
    // announced while the reactor was attached.
    std::vector<std::string> changed;
    void sysVarWillChange(const char* name) override { changed.push_back(name); }
};

short shortVar(const char* name) { return static_cast<short>(gch::sysVarInt(name)); }

} // namespace

TEST_F(FrameTest, LoadRegistersTheCommandTableAndUnloadRemovesEveryName)
{
    // The names must be free beforehand, or the look-ups after load could be finding somebody
    // else's command.
    for (const EdfxCommand& c : edfxCommandTable()) ASSERT_EQ(odedRegCmds()->lookupCmd(c.globalName), nullptr);
    load();
    // A fixed number on purpose: a change in the table's size has to be made here and in the
    // module object test as well.
    EXPECT_EQ(commandsOfGroup("EDFX7"), 207);
    for (const EdfxCommand& c : edfxCommandTable()) {
        const OdEdCommandEntry* byGlobal = odedRegCmds()->lookupCmd(c.globalName, true);
        ASSERT_NE(byGlobal, nullptr) << c.globalName;
        EXPECT_EQ(byGlobal->group, "EDFX7");
        EXPECT_EQ(byGlobal->localName, c.localName);
        EXPECT_EQ(byGlobal->flags, c.flags) << c.localName;
        EXPECT_EQ(byGlobal->handler, c.handler);
        // Compares entry pointers, so the local name must lead to the very same entry as the
        // global one and not to a copy.
        EXPECT_EQ(odedRegCmds()->lookupCmd(c.localName), byGlobal) << c.localName;
    }
    EXPECT_TRUE(isApplicationUnlockable(&appId));
    EXPECT_TRUE(isApplicationMDIAware(&appId));

    unload();
    EXPECT_EQ(commandsOfGroup("EDFX7"), 0);
    // The table itself outlives the unload, so it can still supply the names that must be gone.
    for (const EdfxCommand& c : edfxCommandTable()) {
        EXPECT_EQ(odedRegCmds()->lookupCmd(c.globalName), nullptr) << c.globalName;
        EXPECT_EQ(odedRegCmds()->lookupCmd(c.localName), nullptr) << c.localName;
    }
}

TEST_F(FrameTest, HelpCommandAnswersToBothSpellingsAndSetvarToOne)
{
    load();
    // One entry with two names: EDFXHELP is its global name and EDFHELP its local one.
    EXPECT_EQ(odedRegCmds()->lookupCmd("EDFXHELP"), odedRegCmds()->lookupCmd("EDFHELP"));
    EXPECT_EQ(odedRegCmds()->lookupCmd("EDFXHELP")->globalName, "EDFXHELP");
    const OdEdCommandEntry* setvar = odedRegCmds()->lookupCmd("EDFXSETVAR");
    ASSERT_NE(setvar, nullptr);
    // Here both names are equal, so there is just one spelling, and the one with a doubled X must
    // not be found.
    EXPECT_EQ(setvar->globalName, setvar->localName);
    EXPECT_EQ(odedRegCmds()->lookupCmd("EDFXXSETVAR"), nullptr);
    // A transparent command of the table starts inside another prompt.
    EXPECT_EQ(setvar->flags, kCmdTransparent);
}

TEST_F(FrameTest, ClassesRegisterInTableOrderUnderTheirOwnNamesAndAllGoAtUnload)
{
    EXPECT_TRUE(moduleClassNamesRegistered().empty());
    load();
    // Built from the table in its own order. The vectors are compared element by element, so a
    // class registered out of turn fails even if the set of names is right.
    std::vector<std::string> expected;
    for (const EdfxModuleClass& c : edfxModuleClasses())
        if (c.rxInit) expected.push_back(c.name);
    EXPECT_EQ(moduleClassNamesRegistered(), expected);
    EXPECT_EQ(expected.size(), 21u);
    for (const std::string& name : expected) {
        OdRxClass* c = odrxClassByName(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->dxfName(), name);
        EXPECT_EQ(odrxClassByDxfName(name), c);
    }
    // Classes drawn as entities derive from OdDbEntity, while a settings class such as
    // EDFX_IFC_SETUP sits directly under OdDbObject.
    EXPECT_EQ(EDFX_MUROJ::desc()->myParent(), OdDbEntity::desc());
    EXPECT_EQ(EDFX_IFC_SETUP::desc()->myParent(), OdDbObject::desc());
    OdRxObjectPtr wall = EDFX_MUROJ::desc()->create();
    ASSERT_FALSE(wall.isNull());
    EXPECT_TRUE(wall->isKindOf(OdDbEntity::desc()));
    // A cast to the object's own class gives back the same object; a cast to an unrelated module
    // class gives null.
    EXPECT_TRUE(EDFX_MUROJ::cast(wall.get()).get() == wall.get());
    EXPECT_TRUE(EDFX_COPJ::cast(wall.get()).isNull());
    // The object has to be let go before unload, because its class description is removed there.
    wall = nullptr;

    unload();
    EXPECT_TRUE(moduleClassNamesRegistered().empty());
    for (const EdfxModuleClass& c : edfxModuleClasses()) EXPECT_EQ(odrxClassByName(c.name), nullptr) << c.name;
    // The static description pointer is cleared as well, so code that runs after unload can test
    // it for null.
    EXPECT_EQ(EDFX_MUROJ::desc(), nullptr);
}

TEST_F(FrameTest, ClassTableHoldsTheTwentyOneClassesAndUnloadOrderNamesEachOnce)
{
    // Fixes the size and some positions of the table, because registration follows its order.
    auto classes = edfxModuleClasses();
    ASSERT_EQ(classes.size(), 21u);
    EXPECT_STREQ(classes[0].name, "EDFX_SETUP");
    EXPECT_STREQ(classes[9].name, "EDFX_IFC_SETUP");
    EXPECT_STREQ(classes[10].name, "EDFX_IFCPROPERTYSET");
    EXPECT_STREQ(classes[18].name, "EDFX_MUROJ");
    EXPECT_STREQ(classes[20].name, "EDFX_EMUROENT");
    std::set<std::string> inTable, inUnload;
    for (const EdfxModuleClass& c : classes) {
        inTable.insert(c.name);
        // Both functions are present or both are missing; a class with only one of them could be
        // registered and never removed, or the reverse.
        EXPECT_EQ(c.rxInit == nullptr, c.rxUninit == nullptr) << c.name;
    }
    for (const char* name : edfxClassUnloadOrder()) inUnload.insert(name);
    EXPECT_EQ(inTable.size(), 21u);
    EXPECT_EQ(inUnload, inTable);
    // The unload order is a list of its own, not the table reversed: EDFX_IFC_SETUP moves from
    // position 9 to 1, and EDFX_IFCPROPERTYSET from 10 to the end.
    EXPECT_STREQ(edfxClassUnloadOrder()[1], "EDFX_IFC_SETUP");
    EXPECT_STREQ(edfxClassUnloadOrder()[20], "EDFX_IFCPROPERTYSET");
}

TEST_F(FrameTest, SecondRegistrationRaisesError313)
{
    load();
    try {
        // The class is registered already, so the call must throw; reaching the next line is the
        // failure.
        EDFX_MUROJ::rxInit();
        ADD_FAILURE() << "no error";
    } catch (const OdError& e) {
        EXPECT_EQ(e.code(), eDuplicateKey);
        EXPECT_EQ(static_cast<int>(e.code()), 313);
    }
    // The description registered first stays in place.
    EXPECT_EQ(odrxClassByName("EDFX_MUROJ"), EDFX_MUROJ::desc());
    try {
        // A whole second load runs into the same duplicate, and the exception passes through the
        // entry point to the caller.
        gcrxEntryPoint(kEdfxInitAppMsg, &appId);
        ADD_FAILURE() << "no error";
    } catch (const OdError& e) {
        EXPECT_EQ(e.code(), eDuplicateKey);
    }
    // A single unload has to clear everything, even after the second load was broken off by the
    // exception.
    unload();
    EXPECT_TRUE(moduleClassNamesRegistered().empty());
    EXPECT_EQ(commandsOfGroup("EDFX7"), 0);
}

// What each layer provides to those below it is there while the module is loaded, and only
// then; the services whose owners are not built yet are never there.
TEST_F(FrameTest, ServicesComeAndGoWithTheModule)
{
    // Each row pairs a label with a pointer to a check function, so the same list can be asked
    // three times: before load, while loaded and after unload.
    const std::vector<std::pair<const char*, bool (*)()>> provided = {
        {"help", &serviceAvailable<HelpService>},
        {"wall strata", &serviceAvailable<WallStrataService>},
        {"object regeneration", &serviceAvailable<ParObjRegenerationService>},
        {"object insertion", &serviceAvailable<ParObjInsertionService>},
        {"layer generation filter", &serviceAvailable<LayerGenerationFilterService>},
        {"anonymous block purge", &serviceAvailable<AnonymousBlockPurgeService>},
        {"covering planes", &serviceAvailable<CoveringPlanesService>},
        {"3-D facades", &serviceAvailable<Facade3dService>},
        {"3-D floors", &serviceAvailable<FloorFacades3dService>},
        {"room labels", &serviceAvailable<RoomLabelService>},
        {"lighting deductions dialog", &serviceAvailable<LightingDeductionsDialogService>},
        {"opening schedules", &serviceAvailable<OpeningScheduleService>},
        {"handrail bands", &serviceAvailable<HandrailBandService>},
        {"internal dimensions", &serviceAvailable<InternalDimensionService>},
        {"dimension texts", &serviceAvailable<DimensionTextService>},
    };
    // Empty at present, so its loop checks nothing until a row is added.
    const std::vector<std::pair<const char*, bool (*)()>> notYet = {};
    for (const auto& [name, available] : provided) EXPECT_FALSE(available()) << name;
    load();
    for (const auto& [name, available] : provided) EXPECT_TRUE(available()) << name;
    for (const auto& [name, available] : notYet) EXPECT_FALSE(available()) << name;
    unload();
    for (const auto& [name, available] : provided) EXPECT_FALSE(available()) << name;
}

TEST_F(FrameTest, ReactorsAndContextMenuComeAndGoWithTheModule)
{
    // The host may have reactors of its own, so the test looks at the difference: exactly one more
    // while the module is loaded.
    int editorReactors = odedEditor()->reactorCount();
    EXPECT_EQ(gchObjectContextMenu(OdDbBlockReference::desc()), nullptr);
    load();
    EXPECT_EQ(odedEditor()->reactorCount(), editorReactors + 1);
    ASSERT_NE(gDocReactor, nullptr);
    ASSERT_NE(gModObjContextMenu, nullptr);
    // The menu is attached to block references; the next line shows that a plain line gets none.
    EXPECT_EQ(gchObjectContextMenu(OdDbBlockReference::desc()), gModObjContextMenu);
    EXPECT_EQ(gchObjectContextMenu(OdDbLine::desc()), nullptr);
    // A switch to no document changes nothing.
    setGeometricTolerance(5.0);
    // The factor 5 set above gives 0.005. Finding that value afterwards proves that the null
    // document did not trigger a new calculation.
    gDocReactor->documentBecameCurrent(nullptr);
    EXPECT_DOUBLE_EQ(gGeTol[0], 0.005);
    // This fixture does not reset the global tolerance itself, so the test puts the default back
    // for those that follow.
    setGeometricTolerance(kDefaultUnitFactor);
    unload();
    EXPECT_EQ(odedEditor()->reactorCount(), editorReactors);
    EXPECT_EQ(gDocReactor, nullptr);
    EXPECT_EQ(gModObjContextMenu, nullptr);
    EXPECT_EQ(gchObjectContextMenu(OdDbBlockReference::desc()), nullptr);
}

TEST_F(FrameTest, ContextMenuHoldsItsFiveItemsBetweenSeparators)
{
    load();
    OdEdUIContext* ctx = gchObjectContextMenu(OdDbBlockReference::desc());
    ASSERT_NE(ctx, nullptr);
    void* handle = ctx->getMenuContext(OdDbLine::desc(), {});
    ASSERT_NE(handle, nullptr);
    // The class asked for makes no difference; the same handle comes back each time.
    EXPECT_EQ(handle, ctx->getMenuContext(OdDbBlockReference::desc(), {}));
    // The handle points to a menu pointer, not to the menu itself, which is why it is dereferenced
    // once after the cast.
    const EdfxPopupMenu* menu = *static_cast<EdfxPopupMenu**>(handle);
    ASSERT_EQ(menu, gModObjContextMenu->menu());
    std::vector<std::pair<unsigned, std::string>> items;
    for (const EdfxMenuItem& i : menu->items) items.emplace_back(i.id, i.text);
    // Id 0 with an empty text is a separator, one at each end. The ids 1 to 5 are the numbers
    // onCommand receives.
    EXPECT_EQ(items, (std::vector<std::pair<unsigned, std::string>>{{0, ""},
                                                                    {1, "Modifica oggetto parametrico"},
                                                                    {2, "Copia oggetto parametrico"},
                                                                    {3, "Modifica copertura"},
                                                                    {4, "Modifica vertici falda"},
                                                                    {5, "Modifica scala"},
                                                                    {0, ""}}));
}

TEST_F(FrameTest, ContextMenuItemRunsItsHandlerOnceThenOneRedraw)
{
    struct Case {
        unsigned item;
        const char* printed;
    } cases[] = {
        {1, "\nSelezionare oggetto da modificare:"},
        {2, "\nSelezionare l'oggetto da copiare:"},
        {3, "\nSelezionare elemento copertura:"},
        {4, "\nSelezionare elemento copertura o profilo al quale modificare i vertici:"},
        {5, "\nSelezionare la scala da modificare:"},
        {0, ""},
        {6, ""},
    };
    load();
    GcApDocument* doc = gcDocManager->curDocument();
    for (const Case& c : cases) {
        out.clear();
        // Emptied for each case, so the single entry expected below can only come from the item
        // just run.
        doc->pendingInput().clear();
        doc->pendingEcho().clear();
        gModObjContextMenu->onCommand(c.item);
        EXPECT_EQ(out, c.printed) << c.item;
        ASSERT_EQ(doc->pendingInput().size(), 1u) << c.item;
        EXPECT_EQ(doc->pendingInput().front(), "_REDRAW\n");
        // The redraw is queued with echo off, and the next check shows that the drawing's lock has
        // been given back.
        EXPECT_FALSE(doc->pendingEcho().front());
        EXPECT_EQ(doc->lockCount(), 0);
        EXPECT_EQ(gcDocManager->curDocument(), doc);
    }
}

TEST_F(FrameTest, ContextMenuRunsNothingWhenTheDrawingCannotBeLocked)
{
    load();
    GcApDocument* doc = gcDocManager->curDocument();
    // The test holds the lock itself, so the module's own attempt to lock the drawing must fail.
    ASSERT_EQ(gcDocManager->lockDocument(doc, GcAp::kXWrite), 0);
    out.clear();
    gModObjContextMenu->onCommand(1);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(doc->pendingInput().empty());
    // Still the test's own lock: the module has neither added one nor released this one.
    EXPECT_EQ(doc->lockCount(), 1);
    gcDocManager->unlockDocument(doc);
}

TEST(HostVersionFlag, FirstFourCharactersOfAcadverOrElseVersion)
{
    // ACADVER is cut to four characters, so "22.0s (LMS Tech)" counts as 22.0 and gives 1. VERSION
    // is used only when ACADVER is null; a text that is empty or too short gives 0 without looking
    // further. VERSION is cut the same way, so "2015 (x)" counts as 2015.
    struct Case {
        const char* acadver; // null: cannot be read
        const char* version;
        int flag;
    } cases[] = {
        {"22.0s (LMS Tech)", "2018", 1},
        {"24.0s (edfx20)", "2014", 0},
        {"18.1", nullptr, 1},
        {"23.0", nullptr, 1},
        {"23.1", nullptr, 0},
        {"19.1s", nullptr, 1},
        {"22", "2014", 0}, // too short, and VERSION is not looked at
        {"", "2014", 0},
        {nullptr, "2014", 1},
        {nullptr, "2015 (x)", 1},
        {nullptr, "2011", 1},
        {nullptr, "2016", 0},
        {nullptr, "201", 0},
        {nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so a null becomes an empty string
        // here and is passed on as a null pointer in the call.
        std::string a = c.acadver ? c.acadver : "", v = c.version ? c.version : "";
        EXPECT_EQ(hostVersionFlagFor(c.acadver ? &a : nullptr, c.version ? &v : nullptr), c.flag)
            << (c.acadver ? c.acadver : "(none)") << " / " << (c.version ? c.version : "(none)");
    }
}

TEST_F(FrameTest, LoadSetsTheHostVersionFlagFromAcadver)
{
    // Set before load(), because the flag is worked out while the module loads.
    gch::setSysVarString("ACADVER", "22.0xyz");
    load();
    EXPECT_EQ(gHostVersionFlag, 1);
    unload();
    gch::setSysVarString("ACADVER", "24.0s (edfx20)");
    // On its own, 2014 would give 1. The expected 0 therefore shows that a readable ACADVER wins.
    gch::setSysVarString("VERSION", "2014");
    load();
    EXPECT_EQ(gHostVersionFlag, 0);
}

// The layer-definition dialog of an older host has no material column: the command asks the
// host itself.
TEST_F(FrameTest, LayerDefinitionDialogLeavesOutTheMaterialsOnAnOlderHost)
{
    gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
    // The first version stands for an older host and expects no material column, the second
    // expects one. The module is loaded anew for each, as the flag is set at load.
    for (const auto& [acadver, materials] : {std::pair{"22.0xyz", false}, std::pair{"24.0s (edfx20)", true}}) {
        SCOPED_TRACE(acadver);
        gch::setSysVarString("ACADVER", acadver);
        load();
        input.push({"@show", "@cancel"});
        std::string shown;
        // The lambda writes to a local string by reference, so the sink has to be taken away again
        // before this round ends.
        uiSetOutputSink([&shown](const std::string& text) { shown += text; });
        EXPECT_EQ(gch::executeCommandLine("DDLCOLOR"), RTNORM);
        uiSetOutputSink(nullptr);
        const std::size_t head = shown.find("| Nome originario | Layer | Colore |");
        ASSERT_NE(head, std::string::npos) << shown.substr(0, 300);
        // Cuts out the header row alone, so the word looked for cannot be matched elsewhere in the
        // dialog's output.
        const std::string columns = shown.substr(head, shown.find('\n', head) - head);
        EXPECT_EQ(columns.find("Materiale") != std::string::npos, materials) << columns;
        unload();
    }
}

TEST_F(FrameTest, MenuIsLoadedOnceWithFiledialogAndEchoRestored)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "menu";
    fs::create_directories(dir);
    std::ofstream(dir / "EDIFEX.CUIX") << "menu\n";
    gchSetSupportPath(dir.string());
    // Both variables start at 1, so a load that switched them off without restoring them would be
    // caught below.
    gch::setSysVarInt("FILEDIA", 1);
    gch::setSysVarInt("CMDECHO", 1);

    load();
    EXPECT_TRUE(gcedIsMenuGroupLoaded("EDIFEX"));
    EXPECT_NE(out.find("\nMenu loaded"), std::string::npos) << out;
    EXPECT_EQ(shortVar("FILEDIA"), 1);
    EXPECT_EQ(shortVar("CMDECHO"), 1);
    // Unloading the module leaves the menu group in the host, and the second half of the test
    // depends on that.
    unload();

    // With the group there, load prints nothing and leaves both variables alone.
    VarWatch watch;
    // The reactor is a local object, so it is added just before the load and must be removed
    // before it goes out of scope.
    odedEditor()->addReactor(&watch);
    out.clear();
    load();
    odedEditor()->removeReactor(&watch);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(watch.changed.empty());
}

TEST_F(FrameTest, MissingMenuFileIsNotReportedAsLoaded)
{
    gchSetSupportPath((std::filesystem::path(EDFX_TEST_SCRATCH) / "nowhere").string());
    gch::setSysVarInt("FILEDIA", 1);
    load();
    EXPECT_FALSE(gcedIsMenuGroupLoaded("EDIFEX"));
    EXPECT_EQ(out.find("Menu loaded"), std::string::npos) << out;
    // The variables must have their values back on this path too, where no menu was loaded.
    EXPECT_EQ(shortVar("FILEDIA"), 1);
    EXPECT_EQ(shortVar("CMDECHO"), 1);
}

TEST_F(FrameTest, UnknownMessagesDoNothingAndEveryMessageAnswersZero)
{
    // Nothing has been loaded at this point, so an unknown message that started the module would
    // show up in the command count.
    EXPECT_EQ(gcrxEntryPoint(0, &appId), 0);
    EXPECT_EQ(gcrxEntryPoint(6, &appId), 0);
    EXPECT_EQ(gcrxEntryPoint(-1, &appId), 0);
    EXPECT_EQ(commandsOfGroup("EDFX7"), 0);
    EXPECT_EQ(gcrxEntryPoint(kEdfxInvkSubrMsg, &appId), 0); // outside a LISP call
    EXPECT_EQ(gch::undoGroupDepth(), 0);
}

TEST_F(FrameTest, ModuleObjectForwardsToTheEntryPointAndReportsApi350)
{
    // Filled with -1 so that a part the function does not write cannot pass for a valid 0.
    int v[4] = {-1, -1, -1, -1};
    odrxGetAPIVersion(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{3, 5, 0, 0}));
    OdRxObject* module = odrxCreateModuleObject();
    ASSERT_NE(module, nullptr);
    // Goes through the module object instead of load(), so the fixture's loaded flag stays false
    // and the test has to undo the load itself.
    edfxModuleInitApp(module);
    EXPECT_EQ(commandsOfGroup("EDFX7"), 207);
    edfxModuleUninitApp(module);
    EXPECT_EQ(commandsOfGroup("EDFX7"), 0);
    EXPECT_TRUE(moduleClassNamesRegistered().empty());
    // The test holds the reference it got on creation and gives it up here, after the module has
    // been unloaded.
    module->release();
}
