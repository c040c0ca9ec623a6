// Registration, placement and open-or-create rules of the drawing's settings objects.
#include <gtest/gtest.h>

#include "rx/OdError.h"
#include "tests/projectdata/settings_fixture.h"

namespace {

using Strings = std::vector<std::string>;

TEST(SettingsClasses, RegisteredAsModuleClassesOfTheDatabase)
{
    // Collected inside the test because the descriptors exist only after
    // registerSettingsClasses(), which the global environment runs before the first test but after
    // static initialisation.
    const std::vector<OdRxClass*> classes = {
        EDFX_SETUP::desc(),     EDFX_FSCALA::desc(),     EDFX_GENGRUPPO::desc(), EDFX_IFCPROPERTYSET::desc(),
        EDFX_LAYERMURI::desc(), EDFX_LAYEROMBRA::desc(), EDFX_LIBOBJOPT::desc(), EDFX_MATPOV::desc(),
        EDFX_PIANI::desc(),     EDFX_SPESSMURI::desc()};
    // Runs parallel to `classes`; index i must name the same class in both, so a new class goes
    // into the two lists at the same place.
    const Strings names = {"EDFX_SETUP",     "EDFX_FSCALA",     "EDFX_GENGRUPPO", "EDFX_IFCPROPERTYSET",
                           "EDFX_LAYERMURI", "EDFX_LAYEROMBRA", "EDFX_LIBOBJOPT", "EDFX_MATPOV",
                           "EDFX_PIANI",     "EDFX_SPESSMURI"};
    for (size_t i = 0; i < classes.size(); ++i) {
        OdRxClass* c = classes[i];
        ASSERT_NE(c, nullptr) << names[i];
        EXPECT_EQ(c->name(), names[i]);
        EXPECT_EQ(c->dxfName(), names[i]);
        EXPECT_EQ(c->appName(), "EDFX7");
        EXPECT_EQ(c->myParent(), OdDbObject::desc());
        EXPECT_EQ(c->dwgVersion(), 1);
        // The lookup by name must give the very same descriptor, not an equal one, since classes
        // are compared by address.
        EXPECT_EQ(odrxClassByName(names[i]), c);
        // The platform makes the objects it reads through the pseudo-constructor.
        OdRxObjectPtr made = c->create();
        ASSERT_TRUE(made);
        // isA() gives the exact class of the new object, so a constructor registered under the
        // wrong descriptor would show here.
        EXPECT_EQ(made->isA(), c);
        EXPECT_TRUE(made->isKindOf(OdDbObject::desc()));
    }
}

// Registering twice is an error, raised as an OdError with code 313. The first registration has to
// stay intact, as the remaining tests of the process use the same descriptors.
TEST(SettingsClasses, SecondRegistrationRaises313AndKeepsTheClass)
{
    OdRxClass* before = EDFX_SETUP::desc();
    try {
        registerSettingsClasses();
        // FAIL leaves the test function at once, so the checks behind the catch run only if the
        // error was raised.
        FAIL() << "no error";
    } catch (const OdError& e) {
        EXPECT_EQ(e.code(), 313);
    }
    EXPECT_EQ(EDFX_SETUP::desc(), before);
    EXPECT_EQ(odrxClassByName("EDFX_SETUP"), before);
}

TEST(SettingsClasses, QueryXAnswersItsOwnClassAndItsBases)
{
    OdSmartPtr<EDFX_SETUP> setup = EDFX_SETUP::createObject();
    EXPECT_TRUE(EDFX_SETUP::cast(setup.get()));
    EXPECT_FALSE(EDFX_FSCALA::cast(setup.get()));
    EXPECT_TRUE(OdDbObject::cast(setup.get()));
    // A reference is added for the answer.
    const long refs = setup->numRefs();
    OdRxObject* q = setup->queryX(EDFX_SETUP::desc());
    EXPECT_EQ(q, setup.get());
    EXPECT_EQ(setup->numRefs(), refs + 1);
    // Gives back the reference added by queryX; without it the object would outlive its smart
    // pointer.
    q->release();
    // A class that is neither its own nor a base gives null, and there is nothing to release.
    EXPECT_EQ(setup->queryX(EDFX_PIANI::desc()), nullptr);
}

using SettingsAccessors = SettingsDrawing;

// The argument true asks for reading, yet an object that had to be created comes back open for
// write, with its defaults set. The dictionary is created along with it.
TEST_F(SettingsAccessors, FirstReadCreatesDictionaryAndDefaultsOpenForWrite)
{
    EXPECT_TRUE(nodEntry("EDIFEX_6").isNull());
    EDFX_SETUP* setup = openSetupObject(true);
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->isWriteEnabled());
    EXPECT_EQ(setup->item(5)->real(), 1.0);
    EXPECT_EQ(setup->item(10)->text(), "BART");
    // The id is taken while the object is open and outlives the close, so the second opening can
    // be checked against it.
    const OdDbObjectId id = setup->objectId();
    setup->close();
    EXPECT_EQ(subKeys("EDIFEX_6"), Strings{"EDFX_SETUP"});

    // Found again, open as asked.
    setup = openSetupObject(true);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->objectId(), id);
    EXPECT_FALSE(setup->isWriteEnabled());
    // Closed before it is asked for again with write access; the object must not be open twice.
    setup->close();
    setup = openSetupObject(false);
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->isWriteEnabled());
    setup->close();
}

// Dictionary keys are matched without regard to case. If the accessor compared them exactly, it
// would add a second, default object and the user's settings would seem lost.
TEST_F(SettingsAccessors, KeyInOtherLetterCaseIsFoundAndNoSecondObjectMade)
{
    OdDbObjectId subId;
    {
        // The inner block closes the named-objects dictionary at its end, and the two objects are
        // closed by hand, so the accessor can open all three.
        OdDbObjectPointer<OdDbDictionary> nod(db->getNamedObjectsDictionaryId(), OdDb::kForWrite);
        OdDbDictionaryPtr sub = OdDbDictionary::createObject();
        subId = nod->setAt("EDIFEX_6", sub.get());
        OdSmartPtr<EDFX_SETUP> setup = EDFX_SETUP::createObject();
        setup->itemForWrite(10)->setText("MIO");
        sub->setAt("edfx_Setup", setup.get());
        setup->close();
        sub->close();
    }
    EDFX_SETUP* setup = openSetupObject(true);
    ASSERT_NE(setup, nullptr);
    // MIO instead of the default BART proves that the stored object was found.
    EXPECT_EQ(setup->item(10)->text(), "MIO");
    setup->close();
    EXPECT_EQ(subKeys("EDIFEX_6"), Strings{"edfx_Setup"});
}

// When the key holds an object of another class, the accessor gives null and leaves the entry
// alone, so foreign data under that name are not lost.
TEST_F(SettingsAccessors, KeyHoldingAnotherClassIsNeverReplaced)
{
    {
        OdDbObjectPointer<OdDbDictionary> nod(db->getNamedObjectsDictionaryId(), OdDb::kForWrite);
        OdDbDictionaryPtr sub = OdDbDictionary::createObject();
        nod->setAt("EDIFEX_6", sub.get());
        OdDbDictionaryPtr stranger = OdDbDictionary::createObject();
        sub->setAt("EDFX_SPESSMURI", stranger.get());
        stranger->close();
        sub->close();
    }
    EXPECT_EQ(openSpessMuriObject(), nullptr);
    EXPECT_EQ(subKeys("EDIFEX_6"), Strings{"EDFX_SPESSMURI"});
    OdDbObjectPointer<OdDbDictionary> sub(nodEntry("EDIFEX_6"), OdDb::kForRead);
    // Opened without naming a class, so that the cast below can tell what the entry really is.
    OdDbObjectPointer<> still(sub->getAt("EDFX_SPESSMURI"), OdDb::kForRead);
    EXPECT_TRUE(OdDbDictionary::cast(still.object()));
}

// Unlike the setup object, the storeys are created only for a writer. A reader gets null and
// leaves no trace, not even the dictionary, so callers must expect null from
// openPianiObject(true).
TEST_F(SettingsAccessors, StoreysAreNotCreatedByAReader)
{
    EXPECT_EQ(openPianiObject(true), nullptr);
    EXPECT_TRUE(nodEntry("EDIFEX_6").isNull());

    EDFX_PIANI* piani = openPianiObject(false);
    ASSERT_NE(piani, nullptr);
    ASSERT_EQ(piani->storeys().size(), 1u);
    const AA_PIANO& s = piani->storeys()[0];
    EXPECT_EQ(s.level, 0.0);
    EXPECT_EQ(s.height, 275.0); // SFTMTCM 1: a storey of 275 cm
    EXPECT_EQ(s.on, 1);
    EXPECT_EQ(s.marcapiano, 0);
    EXPECT_TRUE(s.layers.empty());
    piani->close();

    piani = openPianiObject(true);
    ASSERT_NE(piani, nullptr);
    // Once the object exists, a reader gets it open for read.
    EXPECT_FALSE(piani->isWriteEnabled());
    piani->close();
}

TEST_F(SettingsAccessors, PropertySetsLiveInTheirOwnDictionary)
{
    EDFX_IFCPROPERTYSET* sets = openIfcPropertySetObject();
    ASSERT_NE(sets, nullptr);
    EXPECT_TRUE(sets->sets().empty());
    sets->close();
    EXPECT_EQ(subKeys("EDIFEX_IFC2019"), Strings{"EDFX_IFCPROPERTYSET"});
    // Opening the property sets must not create the general settings dictionary on the side.
    EXPECT_TRUE(nodEntry("EDIFEX_6").isNull());
}

TEST_F(SettingsAccessors, EachAccessorGivesTheDefaultsOfANewDrawing)
{
    EDFX_FSCALA* fs = openFscalaObject(true);
    ASSERT_NE(fs, nullptr);
    // Between the rows for 50 and 100 the first five factors are the same and the last five are
    // doubled, such as 40 and 80.
    const AAR_FSCALA expectedScales = {{50, {15, 3, 15, 20, 3.5, 40, 2, 5, 2, 50}},
                                       {100, {15, 3, 15, 20, 3.5, 80, 4, 10, 4, 100}}};
    EXPECT_EQ(fs->table(), expectedScales);
    fs->close();

    EDFX_GENGRUPPO* gg = openGenGruppoObject();
    ASSERT_NE(gg, nullptr);
    EXPECT_EQ(gg->generate(), Strings{"*"});
    EXPECT_EQ(gg->exclude(), Strings{"X3D*"});
    gg->close();

    EDFX_LAYERMURI* lm = openLayerMuriObject();
    ASSERT_NE(lm, nullptr);
    EXPECT_EQ(lm->list(), Strings{"2DMURI"});
    lm->close();

    EDFX_LAYEROMBRA* lo = openLayerOmbraObject();
    ASSERT_NE(lo, nullptr);
    EXPECT_EQ(lo->list(), (Strings{"3dfinestre_s*", "3dring_*", "3dbalconi_*", "3d*_ma*"}));
    lo->close();

    EDFX_LIBOBJOPT* lib = openLibObjOptObject();
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(lib->list().empty());
    lib->close();

    EDFX_SPESSMURI* sp = openSpessMuriObject();
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->thicknesses(), (std::array<double, 5>{30, 10, 15, 20, 40}));
    sp->close();

    // No LAYERPOV.DEF on the support path: no rows.
    EDFX_MATPOV* mp = openMatPovObject();
    ASSERT_NE(mp, nullptr);
    EXPECT_TRUE(mp->rows().empty());
    mp->close();

    // The keys stand in the order in which the accessors were called, not in alphabetical order:
    // EDFX_MATPOV was opened last. Moving a block above means moving its key here.
    EXPECT_EQ(subKeys("EDIFEX_6"), (Strings{"EDFX_FSCALA", "EDFX_GENGRUPPO", "EDFX_LAYERMURI", "EDFX_LAYEROMBRA",
                                            "EDFX_LIBOBJOPT", "EDFX_SPESSMURI", "EDFX_MATPOV"}));
}

TEST_F(SettingsAccessors, MaterialsOfANewDrawingComeFromTheSupportFile)
{
    // The file is read when the object is created, so the path has to be set before the accessor
    // is called.
    gchSetSupportPath(kProjectFixtures);
    EDFX_MATPOV* mp = openMatPovObject();
    ASSERT_NE(mp, nullptr);
    AAR_LAYERPOV expected;
    ASSERT_TRUE(expected.readLayerPovDefFile(kProjectFixtures + "/LAYERPOV.DEF"));
    // Without this the comparison below would also pass with two empty lists.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(static_cast<const std::vector<AA_LAYERPOV>&>(mp->rows()),
              static_cast<const std::vector<AA_LAYERPOV>&>(expected));
    mp->close();
}

TEST_F(SettingsAccessors, WriteAccessorsMarkTheObjectModifiedAtOnce)
{
    EDFX_LAYERMURI* lm = openLayerMuriObject();
    ASSERT_NE(lm, nullptr);
    // Closes the newly created object, so that the second opening meets an existing one and the
    // modified flag cannot stem from its creation.
    lm->close();
    // An existing object, opened for write again without any change by the caller.
    lm = openLayerMuriObject();
    ASSERT_NE(lm, nullptr);
    EXPECT_TRUE(lm->isWriteEnabled());
    EXPECT_TRUE(lm->isModified());
    lm->close();
}

TEST_F(SettingsAccessors, NoDrawingGivesNull)
{
    // The drawing itself still exists in `db`; it is just no longer bound to the current document,
    // which is where the accessors look for it.
    gcDocManager->curDocument()->setDatabase(nullptr);
    EXPECT_EQ(openSetupObject(true), nullptr);
    EXPECT_EQ(openLayerMuriObject(), nullptr);
}

TEST_F(SettingsAccessors, ObjectOpenForWriteElsewhereIsNotOpenedTwice)
{
    EDFX_SETUP* first = openSetupObject(false);
    ASSERT_NE(first, nullptr);
    // The object is there but cannot be opened, and the accessor must answer null. Treating that
    // like a missing entry would put a new default object in its place.
    EXPECT_EQ(openSetupObject(false), nullptr);
    first->close();
    EXPECT_EQ(subKeys("EDIFEX_6"), Strings{"EDFX_SETUP"});
}

TEST_F(SettingsAccessors, ObjectsSurviveACopyOfTheDrawingObject)
{
    EDFX_PIANI* piani = openPianiObject(false);
    ASSERT_NE(piani, nullptr);
    // The created object already holds the default storey, so this one gets index 1.
    piani->storeysForWrite().push_back({300.0, 280.0, 0, 2, {"ARREDI", "TETTO"}});
    // The clone is taken from the open object, before its changes are closed, and has to carry the
    // new storey with its layer names.
    OdDbObjectPtr copy = piani->clone();
    piani->close();
    OdSmartPtr<EDFX_PIANI> back = EDFX_PIANI::cast(copy.get());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->storeys().size(), 2u);
    EXPECT_EQ(back->storeys()[1], (AA_PIANO{300.0, 280.0, 0, 2, {"ARREDI", "TETTO"}}));
}

} // namespace
