// Binary and group-coded layouts of the settings objects, and how their readers take older,
// shorter, longer and damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/projectdata/settings_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// The lookup goes by item index, not by type. The tests use it to tell which real defaults a
// reader must leave alone when it converts missing items to the drawing's unit.
bool keptUnscaled(int i)
{
    // Held in a local so that begin() and end() below belong to the same container.
    auto kept = setupItemsKeptUnscaled();
    return std::find(kept.begin(), kept.end(), i) != kept.end();
}

// Writes items 0..count-1 of a default table, with item 5 set to `unit`.
void writeSetupItems(OdDbDwgFiler& f, int count, double unit)
{
    // Starting from the default table means a test can compare what comes back with
    // setupItemTable() and need not list its own values.
    std::array<SetupItem, kSetupItemCount> items;
    fillSetupDefaults(items);
    // Item 5 holds the drawing unit. A binary reader multiplies the length defaults it has to add
    // by this value, so `unit` decides what the items missing from the data become.
    items[5].setReal(unit);
    // A leading number comes first, then the item count, then the items. The reader takes both as
    // 16-bit integers, so the order and width here must match dwgInFields.
    f.wrInt16(8);
    f.wrInt16(static_cast<int16_t>(count));
    for (int i = 0; i < count; ++i) {
        // The modulo lets `count` go past the table: index kSetupItemCount takes item 0 again, the
        // next one item 1. Surplus items are therefore well formed, with a known type code and a
        // matching value.
        const SetupItem& it = items[i % kSetupItemCount];
        f.wrInt16(it.typeCode());
        // No length is filed with an item. The type code alone tells the reader how much to take,
        // so a value written in another form would shift everything behind it.
        switch (it.typeCode()) {
        case kSetupText:
            f.wrString(it.text());
            break;
        case kSetupPoint:
            f.wrPoint3d({it.point().x, it.point().y, it.point().z});
            break;
        case kSetupReal:
            f.wrDouble(it.real());
            break;
        // Whatever is not text, point or real goes out as one 16-bit value.
        default:
            f.wrInt16(it.shortValue());
            break;
        }
    }
}

class SettingsFormats : public SettingsDrawing {};

// ---- EDFX_SETUP -------------------------------------------------------------------------------

TEST_F(SettingsFormats, SetupRoundTripsEveryItemInBothLayouts)
{
    OdSmartPtr<EDFX_SETUP> setup = EDFX_SETUP::createObject();
    // Between them the changed items cover the four kinds: real, text, point and short. The empty
    // text in item 124 must come back empty and not turn into a default.
    setup->itemForWrite(0)->setReal(300.5);
    setup->itemForWrite(10)->setText(std::string(1000, 'x') + "é"); // longer than any buffer
    setup->itemForWrite(267)->setPoint({1, -2, 3.25});
    setup->itemForWrite(95)->setShort(-7);
    setup->itemForWrite(124)->setText("");

    for (bool dxf : {false, true}) {
        SCOPED_TRACE(dxf ? "dxf" : "dwg");
        OdResult status = eOk;
        // dxfRoundTrip reports no status, so `status` keeps its eOk on that pass and the check
        // below speaks for the binary filer.
        OdSmartPtr<EDFX_SETUP> back = dxf ? dxfRoundTrip(db.get(), setup.get()) : dwgRoundTrip(setup.get(), &status);
        EXPECT_EQ(status, eOk);
        for (int i = 0; i < kSetupItemCount; ++i) {
            const SetupItem& a = *setup->item(i);
            const SetupItem& b = *back->item(i);
            // An assertion, because once the types differ the value comparisons below mean
            // nothing. All four values are then compared whatever the type, so the ones an item
            // does not use must agree as well.
            ASSERT_EQ(a.typeCode(), b.typeCode()) << i;
            EXPECT_EQ(a.text(), b.text()) << i;
            EXPECT_EQ(a.point(), b.point()) << i;
            EXPECT_EQ(a.real(), b.real()) << i;
            EXPECT_EQ(a.shortValue(), b.shortValue()) << i;
        }
    }
}

// In the text layout an item's type code doubles as its group code. The items carry neither index
// nor count there, so position alone identifies them, and this test pins both the codes and the
// order.
TEST_F(SettingsFormats, SetupGroupsAreTheItemTypeCodes)
{
    OdSmartPtr<EDFX_SETUP> setup = EDFX_SETUP::createObject();
    OdDbResbufDxfFiler w(db.get());
    setup->dxfOutFields(&w);
    // The platform's common groups come first, so the search runs to the subclass marker. resval
    // is a union: the group code must be known to be 100 before rstring may be read.
    const resbuf* rb = w.list();
    while (rb && !(rb->restype == 100 && std::string(rb->resval.rstring) == "EDFX_SETUP")) rb = rb->rbnext;
    ASSERT_NE(rb, nullptr);
    int n = 0;
    // Starts one group past the marker. One group stands for one item, a point included, so n is
    // both the group count and the item index.
    for (rb = rb->rbnext; rb; rb = rb->rbnext, ++n) {
        // Keeps n inside setupItemTable() if the writer puts out more groups than there are items.
        ASSERT_LT(n, kSetupItemCount);
        EXPECT_EQ(rb->restype, setupItemTable()[n].typeCode) << n;
    }
    // The loop catches a surplus group but would end quietly on a short list; this catches the
    // missing ones.
    EXPECT_EQ(n, kSetupItemCount);
}

// Data with 300 items and unit 10 leaves the items from 300 on to the reader. It adds them from
// the table, with real defaults multiplied by 10 unless the item is on the unscaled list.
TEST_F(SettingsFormats, OlderBinarySetupGetsNewerItemsInItsOwnUnit)
{
    OdDbMemDwgFiler f;
    makeDwgData<EDFX_SETUP>(f, [](OdDbDwgFiler& w) { writeSetupItems(w, 300, 10.0); });
    OdSmartPtr<EDFX_SETUP> setup = EDFX_SETUP::createObject();
    ASSERT_EQ(setup->dwgInFields(&f), eOk);
    EXPECT_EQ(setup->item(5)->real(), 10.0);
    int scaled = 0;
    for (int i = 300; i < kSetupItemCount; ++i) {
        const SetupItemDef& d = setupItemTable()[i];
        const SetupItem& it = *setup->item(i);
        ASSERT_EQ(it.typeCode(), d.typeCode) << i;
        if (d.typeCode != kSetupReal) continue;
        // With unit 10, a real default of 2.5 is expected as 25, or still as 2.5 when the item is
        // kept unscaled.
        const double expected = keptUnscaled(i) ? d.realDefault : d.realDefault * 10.0;
        EXPECT_DOUBLE_EQ(it.real(), expected) << i;
        // A default of 0 stays 0 under any unit and proves nothing, so it is not counted.
        scaled += !keptUnscaled(i) && d.realDefault != 0.0;
    }
    // Makes sure the loop met at least one item whose value really had to change; otherwise it
    // could pass without testing the scaling.
    EXPECT_GT(scaled, 0);
    // Items the file held are as written.
    EXPECT_EQ(setup->item(4)->real(), 60.0);
}

// Names one item of the unscaled list outright, so the test does not lean on
// setupItemsKeptUnscaled() as the one above does. Only 200 items are written, hence item 290 comes
// from the table: 0.5, not 0.5 * 10 = 5.
TEST_F(SettingsFormats, SetupItem290KeepsItsDefaultInAMillimetreDrawing)
{
    OdDbMemDwgFiler f;
    makeDwgData<EDFX_SETUP>(f, [](OdDbDwgFiler& w) { writeSetupItems(w, 200, 10.0); });
    OdSmartPtr<EDFX_SETUP> setup = EDFX_SETUP::createObject();
    ASSERT_EQ(setup->dwgInFields(&f), eOk);
    EXPECT_EQ(setup->item(290)->real(), 0.5);
}

TEST_F(SettingsFormats, LongerBinarySetupSkipsTheSurplus)
{
    OdDbMemDwgFiler f;
    makeDwgData<EDFX_SETUP>(f, [](OdDbDwgFiler& w) {
        // 400 items are more than the reader has places for. It must still read the surplus items
        // with their values, or the filer would be left standing in the middle of them.
        writeSetupItems(w, 400, 1.0);
        w.wrInt16(0x5A5A); // what follows the object
    });
    OdSmartPtr<EDFX_SETUP> setup = EDFX_SETUP::createObject();
    ASSERT_EQ(setup->dwgInFields(&f), eOk);
    // Reads on from where dwgInFields stopped. The marker value fits a positive 16-bit integer, so
    // it compares equal without a sign change.
    EXPECT_EQ(f.rdInt16(), 0x5A5A);
    EXPECT_EQ(setup->item(10)->text(), "BART");
}

// An item with an unknown code takes up just its code. If the reader took a value for it, it would
// swallow the type code of item 2 and misread the rest.
TEST_F(SettingsFormats, UnknownTypeCodeCarriesNoValue)
{
    OdDbMemDwgFiler f;
    makeDwgData<EDFX_SETUP>(f, [](OdDbDwgFiler& w) {
        w.wrInt16(8);
        w.wrInt16(3);
        w.wrInt16(kSetupReal);
        w.wrDouble(12.5);
        w.wrInt16(1234); // no value follows
        w.wrInt16(kSetupShort);
        w.wrInt16(1);
    });
    OdSmartPtr<EDFX_SETUP> setup = EDFX_SETUP::createObject();
    ASSERT_EQ(setup->dwgInFields(&f), eOk);
    EXPECT_EQ(setup->item(0)->real(), 12.5);
    // The binary reader keeps the odd code as found and does not correct it; the replacement
    // happens when the object is written as text.
    EXPECT_EQ(setup->item(1)->typeCode(), 1234);
    EXPECT_EQ(setup->item(2)->typeCode(), kSetupShort);
    EXPECT_EQ(setup->item(2)->shortValue(), 1);

    // Saved as text, the damaged item takes its default so that later items keep their place.
    OdSmartPtr<EDFX_SETUP> back = dxfRoundTrip(db.get(), setup.get());
    EXPECT_EQ(back->item(1)->typeCode(), kSetupShort);
    EXPECT_EQ(back->item(2)->shortValue(), 1);
    // The data ended after three items, so item 10 was added as a default and then went through
    // the text layout too.
    EXPECT_EQ(back->item(10)->text(), "BART");
}

// After a read error the object is still usable: items before the break hold the file's values,
// the rest are filled in. Callers get the error status as well.
TEST_F(SettingsFormats, DamagedBinarySetupKeepsWhatWasRead)
{
    OdDbMemDwgFiler f;
    makeDwgData<EDFX_SETUP>(f, [](OdDbDwgFiler& w) { writeSetupItems(w, 373, 10.0); });
    // Cut inside item 11.
    size_t cut = 0;
    {
        OdDbMemDwgFiler probe;
        makeDwgData<EDFX_SETUP>(probe, [](OdDbDwgFiler& w) { writeSetupItems(w, 11, 10.0); });
        // The probe holds the same data up to and including item 10. The count has the same width
        // whether it says 11 or 373, so the probe's length is the offset in f at which item 11
        // starts.
        cut = probe.length() + 3;
    }
    // The buffer is shortened after makeDwgData has rewound the filer, so the count still promises
    // 373 items.
    f.buffer().resize(cut);
    OdSmartPtr<EDFX_SETUP> setup = EDFX_SETUP::createObject();
    EXPECT_NE(setup->dwgInFields(&f), eOk);
    EXPECT_EQ(setup->item(5)->real(), 10.0);
    EXPECT_EQ(setup->item(10)->text(), "BART");
    // The rest are defaults, in the unit that was read.
    EXPECT_EQ(setup->item(21)->real(), 700.0);
    EXPECT_EQ(setup->item(11)->typeCode(), kSetupShort);
}

// A count of zero and a negative one are treated alike: no items follow, the read succeeds and the
// whole table is filled with defaults.
TEST_F(SettingsFormats, BinarySetupWithoutItemsHasAllDefaults)
{
    for (int count : {0, -5}) {
        OdDbMemDwgFiler f;
        makeDwgData<EDFX_SETUP>(f, [count](OdDbDwgFiler& w) {
            w.wrInt16(8);
            w.wrInt16(static_cast<int16_t>(count));
        });
        OdSmartPtr<EDFX_SETUP> setup = EDFX_SETUP::createObject();
        // Gives the object a value of its own first, to show that reading replaces old contents
        // even when the data brings no items.
        setup->itemForWrite(10)->setText("OLD");
        ASSERT_EQ(setup->dwgInFields(&f), eOk);
        EXPECT_EQ(setup->item(10)->text(), "BART");
        EXPECT_EQ(setup->item(4)->real(), 60.0);
    }
}

// The text reader differs from the binary one: item 5 says 10 here too, yet the items from 300 on
// keep their plain table values. Scaling them would change what such a drawing has been reading.
TEST_F(SettingsFormats, ShorterTextSetupKeepsUnscaledDefaults)
{
    resbuf* list = makeDxfData<EDFX_SETUP>(db.get(), [](OdDbResbufDxfFiler& w) {
        w.wrSubclassMarker("EDFX_SETUP");
        for (int i = 0; i < 300; ++i) {
            const SetupItemDef& d = setupItemTable()[i];
            switch (d.typeCode) {
            case kSetupText:
                w.wrString(1000, d.textDefault);
                break;
            case kSetupPoint:
                w.wrPoint3d(1010, {d.pointDefault.x, d.pointDefault.y, d.pointDefault.z});
                break;
            case kSetupReal:
                w.wrDouble(1040, i == 5 ? 10.0 : d.realDefault);
                break;
            default:
                w.wrInt16(1070, d.shortDefault);
                break;
            }
        }
        // Group 102 is not among the four item codes written above, so it marks the end of the
        // items and is no error.
        w.wrString(102, "{NEXT"); // not an item: reading stops before it
    });
    // Preset to an error so that the eOk checked below can only come from the reader.
    OdResult status = eFilerError;
    OdSmartPtr<EDFX_SETUP> setup = readDxf<EDFX_SETUP>(db.get(), list, &status);
    // readDxf borrows the list and does not free it; the release is up to the test, here and in
    // the tests below.
    odutRelRb(list);
    EXPECT_EQ(status, eOk);
    EXPECT_EQ(setup->item(5)->real(), 10.0);
    for (int i = 300; i < kSetupItemCount; ++i) {
        if (setupItemTable()[i].typeCode == kSetupReal) {
            // Compared exactly, since an unscaled default is a plain copy of the table's value.
            EXPECT_EQ(setup->item(i)->real(), setupItemTable()[i].realDefault) << i;
        }
    }
}

// The marker written differs from the class name in its last letter. The reader must refuse it and
// leave the thickness 1.0 untouched, so the object keeps the values it was created with.
TEST_F(SettingsFormats, TextReadersWithoutTheirSubclassMarkerReadNothing)
{
    resbuf* list = makeDxfData<EDFX_SPESSMURI>(db.get(), [](OdDbResbufDxfFiler& w) {
        w.wrSubclassMarker("EDFX_SPESSMURO");
        w.wrDouble(140, 1.0);
    });
    OdSmartPtr<EDFX_SPESSMURI> sp = readDxf<EDFX_SPESSMURI>(db.get(), list);
    odutRelRb(list);
    EXPECT_EQ(sp->thicknesses(), (std::array<double, 5>{30, 10, 15, 20, 40}));
}

// ---- the other objects --------------------------------------------------------------------------

TEST_F(SettingsFormats, ListsAndTablesRoundTripInBothLayouts)
{
    OdSmartPtr<EDFX_FSCALA> fs = EDFX_FSCALA::createObject();
    fs->setDefaults();
    // A row is a scale and ten factors. setDefaults() has already put in two rows, so this one is
    // the third.
    fs->tableForWrite().push_back({200, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10.5}});
    OdSmartPtr<EDFX_GENGRUPPO> gg = EDFX_GENGRUPPO::createObject();
    gg->generateForWrite() = {"A*", "B?"};
    // An empty second list has to come back empty, not as the default exclusion.
    gg->excludeForWrite() = {};
    OdSmartPtr<EDFX_LAYEROMBRA> lo = EDFX_LAYEROMBRA::createObject();
    // The repeated "x" must survive: this list is filed as it stands, unlike the wall layers,
    // which drop duplicates.
    lo->listForWrite() = {"x", "x", "Ombra è"};
    OdSmartPtr<EDFX_LIBOBJOPT> lib = EDFX_LIBOBJOPT::createObject();
    lib->listForWrite() = {"C:\\lib\\uno", ""};
    OdSmartPtr<EDFX_PIANI> piani = EDFX_PIANI::createObject();
    // The fields are level, height, on, marcapiano and layers. The last storey lies below the
    // others, which shows that storeys keep their order and are not sorted by level.
    piani->storeysForWrite().assign({{0, 300, 1, 3, {"A", "B"}}, {300, 280, 0, 1, {}}, {-50.5, 10, 1, 0, {"C"}}});
    OdSmartPtr<EDFX_SPESSMURI> sp = EDFX_SPESSMURI::createObject();
    sp->thicknessesForWrite() = {1, 2, 3, 4, 5.5};

    for (bool dxf : {false, true}) {
        SCOPED_TRACE(dxf ? "dxf" : "dwg");
        auto trip = [&](const auto* obj) { return dxf ? dxfRoundTrip(db.get(), obj) : dwgRoundTrip(obj); };
        // trip() returns a temporary, which lives until the whole comparison is done, so the
        // reference from table() stays valid. The group lists below need a named copy because two
        // checks share it.
        EXPECT_EQ(trip(fs.get())->table(), fs->table());
        auto g = trip(gg.get());
        EXPECT_EQ(g->generate(), gg->generate());
        EXPECT_EQ(g->exclude(), gg->exclude());
        EXPECT_EQ(trip(lo.get())->list(), lo->list());
        EXPECT_EQ(trip(lib.get())->list(), lib->list());
        // The cast to the base vector has the storeys compared element by element.
        EXPECT_EQ(static_cast<const std::vector<AA_PIANO>&>(trip(piani.get())->storeys()),
                  static_cast<const std::vector<AA_PIANO>&>(piani->storeys()));
        EXPECT_EQ(trip(sp.get())->thicknesses(), sp->thicknesses());
    }
}

TEST_F(SettingsFormats, PropertySetsRoundTripInBothLayouts)
{
    OdSmartPtr<EDFX_IFCPROPERTYSET> ps = EDFX_IFCPROPERTYSET::createObject();
    IfcPropertySetNode set;
    initIfcPropertySetNode(set, "0123456789abcdefghijkl", "Pset_Muro", "descr");
    IfcPropertyNode p;
    // The last three arguments are the integer, real and text value; a property here fills just
    // the one its type uses. The type is no argument and has to be set afterwards.
    initIfcPropertyNode(p, "ID1", "Spessore", "", 0, 0.25, "");
    p.type = kIfcReal;
    // push_back stored a copy, so p can be filled again for the next property.
    set.properties.push_back(p);
    initIfcPropertyNode(p, "ID2", "Portante", "", 1, 0, "");
    p.type = kIfcLogical;
    set.properties.push_back(p);
    initIfcPropertyNode(p, "ID3", "Nota", "d", 0, 0, "testo {con} graffe");
    p.type = kIfcText;
    set.properties.push_back(p);
    ps->setsForWrite().push_back(set);
    initIfcPropertySetNode(set, "ID4", "Vuoto", "");
    ps->setsForWrite().push_back(set);

    EXPECT_EQ(dwgRoundTrip(ps.get())->sets(), ps->sets());
    EXPECT_EQ(dxfRoundTrip(db.get(), ps.get())->sets(), ps->sets());

    // Integers are filed in 16 bits.
    ps->setsForWrite()[0].properties[1].intValue = 70000;
    // 70000 does not fit 16 bits and loses 65536 on the way, which leaves 4464. Both layouts wrap
    // in the same way.
    EXPECT_EQ(dwgRoundTrip(ps.get())->sets()[0].properties[1].intValue, 4464);
    EXPECT_EQ(dxfRoundTrip(db.get(), ps.get())->sets()[0].properties[1].intValue, 4464);
}

// Texts are accepted under any group code, and a number where a text value is due is turned into
// text. A set is added to the object only once it is complete.
TEST_F(SettingsFormats, TextPropertyValueIsTakenFromAnyGroup)
{
    resbuf* list = makeDxfData<EDFX_IFCPROPERTYSET>(db.get(), [](OdDbResbufDxfFiler& w) {
        w.wrSubclassMarker("EDFX_IFCPROPERTYSET");
        w.wrInt16(170, 2020);
        // The number of sets. Two are announced, but the list ends within the second.
        w.wrInt16(170, 2);
        w.wrString(300, "S1");
        w.wrString(1, "Nome"); // texts whatever their group codes
        w.wrString(300, "");
        w.wrInt16(170, 1);
        w.wrString(300, "P1");
        w.wrString(300, "Piano");
        w.wrString(300, "");
        // The property's type code, which the check below shows to be kIfcText; the value follows
        // directly.
        w.wrInt16(170, 2);
        w.wrInt16(170, 42); // the value of a text property, as a number group
        // The second set breaks off: it is dropped.
        w.wrString(300, "S2");
        w.wrString(300, "Rotto");
    });
    OdSmartPtr<EDFX_IFCPROPERTYSET> ps = readDxf<EDFX_IFCPROPERTYSET>(db.get(), list);
    odutRelRb(list);
    // S2 has an id and a name but neither description nor property count, so it does not appear at
    // all.
    ASSERT_EQ(ps->sets().size(), 1u);
    EXPECT_EQ(ps->sets()[0].name, "Nome");
    ASSERT_EQ(ps->sets()[0].properties.size(), 1u);
    EXPECT_EQ(ps->sets()[0].properties[0].type, kIfcText);
    EXPECT_EQ(ps->sets()[0].properties[0].textValue, "42");
}

TEST_F(SettingsFormats, WallLayersAlwaysBeginWith2DMURI)
{
    struct Case {
        Strings saved;
        Strings read;
    };
    // In the list read back "2DMURI" stands first, and later entries that repeat an earlier one in
    // any letter case are gone. For B, A, b the result is 2DMURI, B, A: the first spelling wins
    // and the order stays.
    const Case cases[] = {
        {{"MURI_X"}, {"2DMURI", "MURI_X"}},
        {{"2dmuri", "2DMURI"}, {"2DMURI"}},
        {{}, {"2DMURI"}},
        {{"B", "A", "b"}, {"2DMURI", "B", "A"}},
    };
    for (const Case& c : cases) {
        OdSmartPtr<EDFX_LAYERMURI> lm = EDFX_LAYERMURI::createObject();
        lm->listForWrite() = c.saved;
        EXPECT_EQ(dwgRoundTrip(lm.get())->list(), c.read);
        EXPECT_EQ(dxfRoundTrip(db.get(), lm.get())->list(), c.read);
    }
}

TEST_F(SettingsFormats, StoredMaterialRowsMergeWithTheSupportFile)
{
    // Must come before any reading: the rows stored in a drawing are merged with the LAYERPOV.DEF
    // found on the support path at that moment.
    gchSetSupportPath(kProjectFixtures);
    AAR_LAYERPOV builtIn;
    ASSERT_TRUE(builtIn.readLayerPovDefFile());
    auto it =
        std::find_if(builtIn.begin(), builtIn.end(), [](const AA_LAYERPOV& r) { return r.layerName == "MURO_INT"; });
    ASSERT_NE(it, builtIn.end());
    const size_t replaced = static_cast<size_t>(it - builtIn.begin());

    OdSmartPtr<EDFX_MATPOV> mp = EDFX_MATPOV::createObject();
    // Matches MURO_INT without regard to case and takes over its place in the list, bringing its
    // own spelling along.
    mp->rowsForWrite().push_back({"Muri", "muro_int", "Legno", 2.5, 1});
    mp->rowsForWrite().push_back({"", "NUOVO", "Vetro", 1.0, 0});
    mp->rowsForWrite().push_back({"", "nuovo", "Vetro2", 3.0, 2});
    for (bool dxf : {false, true}) {
        SCOPED_TRACE(dxf ? "dxf" : "dwg");
        OdSmartPtr<EDFX_MATPOV> back = dxf ? dxfRoundTrip(db.get(), mp.get()) : dwgRoundTrip(mp.get());
        const AAR_LAYERPOV& rows = back->rows();
        // Of the three stored rows one replaces a built-in row, one is appended, and the third
        // overwrites the appended one, so the list grows by a single row.
        ASSERT_EQ(rows.size(), builtIn.size() + 1);
        EXPECT_EQ(rows[replaced], (AA_LAYERPOV{"Muri", "muro_int", "Legno", 2.5, 1}));
        // The second stored row of the same layer replaces the appended one.
        EXPECT_EQ(rows.back(), (AA_LAYERPOV{"", "nuovo", "Vetro2", 3.0, 2}));
        EXPECT_EQ(rows[0], builtIn[0]);
    }
}

TEST_F(SettingsFormats, StoreysOfVersion7HaveNoMarcapiano)
{
    OdDbMemDwgFiler f;
    makeDwgData<EDFX_PIANI>(f, [](OdDbDwgFiler& w) {
        // The leading version number decides the storey layout. With 7 the layer names follow the
        // layer count at once, and marcapiano is set to 0.
        w.wrInt16(7);
        w.wrInt16(2);
        for (double level : {0.0, 300.0}) {
            w.wrDouble(level);
            w.wrDouble(280.0);
            w.wrInt16(5); // any non-zero is on
            w.wrInt16(1);
            w.wrString("L" + std::to_string(static_cast<int>(level)));
        }
    });
    OdSmartPtr<EDFX_PIANI> p = EDFX_PIANI::createObject();
    ASSERT_EQ(p->dwgInFields(&f), eOk);
    ASSERT_EQ(p->storeys().size(), 2u);
    // The 5 written for the on flag is read as 1.
    EXPECT_EQ(p->storeys()[0], (AA_PIANO{0.0, 280.0, 1, 0, {"L0"}}));
    EXPECT_EQ(p->storeys()[1], (AA_PIANO{300.0, 280.0, 1, 0, {"L300"}}));
}

// These text data have no version number; the next group decides. After the layer count, a 170
// group would be the marcapiano, while a name, a level or the end of the data means there is none
// and it becomes 0.
TEST_F(SettingsFormats, StoreysOfAnEarlierTextReleaseLackTheMarcapiano)
{
    resbuf* list = makeDxfData<EDFX_PIANI>(db.get(), [](OdDbResbufDxfFiler& w) {
        w.wrSubclassMarker("EDFX_PIANI");
        w.wrInt16(170, 3);
        // First storey: two layers, no marcapiano group.
        w.wrDouble(140, 0.0);
        w.wrDouble(140, 300.0);
        w.wrInt16(170, 1);
        w.wrInt16(170, 2);
        w.wrString(300, "A");
        w.wrString(300, "B");
        // Second: no layers; the next group is the third storey's level.
        w.wrDouble(140, 300.0);
        w.wrDouble(140, 280.0);
        // On flag 0, then layer count 0. The 140 group that follows must be left for the next
        // storey, or its level would be lost.
        w.wrInt16(170, 0);
        w.wrInt16(170, 0);
        // Third: no layers, then the end of the data.
        w.wrDouble(140, 580.0);
        w.wrDouble(140, 250.0);
        w.wrInt16(170, 1);
        w.wrInt16(170, 0);
    });
    OdSmartPtr<EDFX_PIANI> p = readDxf<EDFX_PIANI>(db.get(), list);
    odutRelRb(list);
    ASSERT_EQ(p->storeys().size(), 3u);
    EXPECT_EQ(p->storeys()[0], (AA_PIANO{0.0, 300.0, 1, 0, {"A", "B"}}));
    EXPECT_EQ(p->storeys()[1], (AA_PIANO{300.0, 280.0, 0, 0, {}}));
    EXPECT_EQ(p->storeys()[2], (AA_PIANO{580.0, 250.0, 1, 0, {}}));
}

// Here the marcapiano is present: in the first storey the last 170 group, after the layer count 0,
// gives 2. The second storey promises three names and has one, so it is dropped whole.
TEST_F(SettingsFormats, StoreyCutShortIsDroppedAndTheOnesBeforeStay)
{
    resbuf* list = makeDxfData<EDFX_PIANI>(db.get(), [](OdDbResbufDxfFiler& w) {
        w.wrSubclassMarker("EDFX_PIANI");
        w.wrInt16(170, 2);
        w.wrDouble(140, 0.0);
        w.wrDouble(140, 300.0);
        w.wrInt16(170, 1);
        w.wrInt16(170, 0);
        w.wrInt16(170, 2);
        w.wrDouble(140, 300.0);
        w.wrDouble(140, 300.0);
        w.wrInt16(170, 1);
        w.wrInt16(170, 3);
        w.wrInt16(170, 1);
        w.wrString(300, "SOLO"); // two names missing
    });
    OdSmartPtr<EDFX_PIANI> p = readDxf<EDFX_PIANI>(db.get(), list);
    odutRelRb(list);
    ASSERT_EQ(p->storeys().size(), 1u);
    EXPECT_EQ(p->storeys()[0].marcapiano, 2);
}

// A row counts only with all ten factors. Row 25 has nine, and the 170 group comes where the tenth
// is due, so that row is dropped and reading ends; row 20 stays.
TEST_F(SettingsFormats, PrintScaleRowMissingAFactorIsDropped)
{
    resbuf* list = makeDxfData<EDFX_FSCALA>(db.get(), [](OdDbResbufDxfFiler& w) {
        w.wrSubclassMarker("EDFX_FSCALA");
        w.wrInt16(170, 3);
        w.wrInt16(170, 20);
        for (int i = 0; i < 10; ++i) w.wrDouble(140, i);
        w.wrInt16(170, 25);
        for (int i = 0; i < 9; ++i) w.wrDouble(140, i);
        w.wrInt16(170, 30);
    });
    OdSmartPtr<EDFX_FSCALA> fs = readDxf<EDFX_FSCALA>(db.get(), list);
    odutRelRb(list);
    ASSERT_EQ(fs->table().size(), 1u);
    EXPECT_EQ(fs->table()[0].scale, 20);
    EXPECT_EQ(fs->table()[0].factors[9], 9.0);

    // Without its count nothing is read and the table stays as it was.
    list = makeDxfData<EDFX_FSCALA>(db.get(), [](OdDbResbufDxfFiler& w) {
        w.wrSubclassMarker("EDFX_FSCALA");
        w.wrDouble(140, 1.0);
    });
    // readDxf makes its own object, but this case needs the two default rows in place before
    // reading, so the filer is set up by hand.
    OdSmartPtr<EDFX_FSCALA> kept = EDFX_FSCALA::createObject();
    kept->setDefaults();
    OdDbResbufDxfFiler r(db.get());
    r.setReadList(list);
    kept->dxfInFields(&r);
    odutRelRb(list);
    // The table is replaced only after a count has been found; a factor in its place leaves the
    // two default rows.
    EXPECT_EQ(kept->table().size(), 2u);
}

TEST_F(SettingsFormats, GroupListsStopWhereTheirDataBreaks)
{
    auto read = [&](auto fields) {
        resbuf* list = makeDxfData<EDFX_GENGRUPPO>(db.get(), fields);
        OdSmartPtr<EDFX_GENGRUPPO> g = EDFX_GENGRUPPO::createObject();
        // The defaults go in first so that a list the reader did not reach can be recognised by
        // its old contents.
        g->setDefaults();
        OdDbResbufDxfFiler r(db.get());
        r.setReadList(list);
        g->dxfInFields(&r);
        odutRelRb(list);
        return g;
    };
    // A foreign group in the first list ends the whole reading; the second list stays.
    auto g = read([](OdDbResbufDxfFiler& w) {
        // The count says two names, but after P* comes a 170 group. The first list keeps P*, and
        // the complete second list behind it is not read.
        w.wrSubclassMarker("EDFX_GENGRUPPO");
        w.wrInt16(170, 2);
        w.wrString(300, "P*");
        w.wrInt16(170, 1);
        w.wrString(300, "Q*");
    });
    EXPECT_EQ(g->generate(), Strings{"P*"});
    EXPECT_EQ(g->exclude(), Strings{"X3D*"});
    // A missing second count leaves the second list as it was.
    g = read([](OdDbResbufDxfFiler& w) {
        w.wrSubclassMarker("EDFX_GENGRUPPO");
        w.wrInt16(170, 1);
        w.wrString(300, "P*");
    });
    EXPECT_EQ(g->generate(), Strings{"P*"});
    EXPECT_EQ(g->exclude(), Strings{"X3D*"});
}

// Two thicknesses are read before a group of another kind ends the list. The places are filled in
// order, so the last three keep 15, 20 and 40.
TEST_F(SettingsFormats, ThicknessesNotReadKeepTheirValues)
{
    resbuf* list = makeDxfData<EDFX_SPESSMURI>(db.get(), [](OdDbResbufDxfFiler& w) {
        w.wrSubclassMarker("EDFX_SPESSMURI");
        w.wrDouble(140, 1.0);
        w.wrDouble(140, 2.0);
        w.wrInt16(170, 3);
    });
    OdSmartPtr<EDFX_SPESSMURI> sp = readDxf<EDFX_SPESSMURI>(db.get(), list);
    odutRelRb(list);
    EXPECT_EQ(sp->thicknesses(), (std::array<double, 5>{1, 2, 15, 20, 40}));
}

TEST_F(SettingsFormats, DamagedBinaryListsKeepTheEntriesRead)
{
    OdDbMemDwgFiler f;
    makeDwgData<EDFX_LAYEROMBRA>(f, [](OdDbDwgFiler& w) {
        w.wrInt16(8);
        // The announced count cannot be trusted for the number of entries: the reader has to stop
        // at the end of the data, report the error and keep the two names it has.
        w.wrInt16(32767); // far more than the data holds
        w.wrString("uno");
        w.wrString("due");
    });
    OdSmartPtr<EDFX_LAYEROMBRA> lo = EDFX_LAYEROMBRA::createObject();
    EXPECT_NE(lo->dwgInFields(&f), eOk);
    EXPECT_EQ(lo->list(), (Strings{"uno", "due"}));

    OdDbMemDwgFiler g;
    makeDwgData<EDFX_IFCPROPERTYSET>(g, [](OdDbDwgFiler& w) {
        w.wrInt16(2020);
        w.wrInt16(2);
        w.wrString("S1");
        w.wrString("N1");
        w.wrString("");
        // A set without properties is complete, so S1 stays although the data break off in S2.
        w.wrInt16(0);
        w.wrString("S2"); // cut inside the second set
    });
    OdSmartPtr<EDFX_IFCPROPERTYSET> ps = EDFX_IFCPROPERTYSET::createObject();
    EXPECT_NE(ps->dwgInFields(&g), eOk);
    ASSERT_EQ(ps->sets().size(), 1u);
    EXPECT_EQ(ps->sets()[0].name, "N1");
}

// Counts are 16-bit signed, so 32767 is the most a list can announce. Without the cut, 40000 would
// be filed as -25536, which a reader takes for an empty list.
TEST_F(SettingsFormats, ListsLongerThanACountCanHoldAreSavedCut)
{
    OdSmartPtr<EDFX_LIBOBJOPT> lib = EDFX_LIBOBJOPT::createObject();
    lib->listForWrite().assign(40000, "d");
    // Marks the last entry that fits, index 32766, to show that the beginning of the list is kept.
    lib->listForWrite()[32766] = "last";
    for (bool dxf : {false, true}) {
        OdSmartPtr<EDFX_LIBOBJOPT> back = dxf ? dxfRoundTrip(db.get(), lib.get()) : dwgRoundTrip(lib.get());
        ASSERT_EQ(back->list().size(), 32767u);
        EXPECT_EQ(back->list().back(), "last");
    }
}

TEST_F(SettingsFormats, ZeroOrNegativeCountsReadNothing)
{
    for (int16_t count : {0, -3}) {
        OdDbMemDwgFiler f;
        makeDwgData<EDFX_LIBOBJOPT>(f, [count](OdDbDwgFiler& w) {
            w.wrInt16(8);
            w.wrInt16(count);
            w.wrString("never");
        });
        OdSmartPtr<EDFX_LIBOBJOPT> lib = EDFX_LIBOBJOPT::createObject();
        // The old entry must go: a count of zero or less still empties the list, whereas a text
        // list without its count is left as it was.
        lib->listForWrite() = {"old"};
        ASSERT_EQ(lib->dwgInFields(&f), eOk);
        EXPECT_TRUE(lib->list().empty());
    }
}

} // namespace
