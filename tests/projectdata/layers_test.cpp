// Layer creation through the host.
#include <gtest/gtest.h>

#include "db/OdDbSymbolTable.h"
#include "common/textline.h"
#include "host/gced.h"
#include "host/sysvars.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/storey_fixture.h"

namespace {

// Gives each test a drawing and a small definition table with one 2D and one 3D layer. The tests
// pass that table to ensureLayerExists and then read the result back from the drawing's layer
// records.
class LayerCreation : public StoreyDrawing {
protected:
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        table.parseLayercDef("**Muri,\r\n2DMURI,2DMURI,1, ,Continuous,25\r\n"
                             "3DMURI,3DMURI,3, ,Continuous,-3\r\n");
    }
    // Opens the layer for reading; object() is null when it could not be opened, so tests check
    // that before using the record.
    OdDbObjectPointer<OdDbLayerTableRecord> layer(const std::string& name)
    {
        return OdDbObjectPointer<OdDbLayerTableRecord>(db->getLayerId(name), OdDb::kForRead);
    }
    AAR_LAYERC table;
};

TEST_F(LayerCreation, UndefinedNameIsCreatedWithDefaults)
{
    std::string name = "PIPPO";
    // PIPPO has no row in the table, so it gets colour 7 and the default lineweight. The name is
    // passed by reference and can come back changed; without a storey it stays as given.
    EXPECT_TRUE(ensureLayerExists(name, table, false, 0.0, false, nullptr));
    EXPECT_EQ(name, "PIPPO");
    auto r = layer("PIPPO");
    ASSERT_TRUE(r.object());
    EXPECT_EQ(r->colorIndex(), 7);
    EXPECT_EQ(r->lineWeight(), OdDb::kLnWtByLwDefault);
    EXPECT_FALSE(r->isOff());
}

TEST_F(LayerCreation, StoreySuffixColourAndLineweightFromTheDefinition)
{
    // The lower-case name still finds the definition. The layer name is then built from the prefix
    // EDFX, the name in the definition's capitals and the elevation: 300.0 gives "EDFX2DMURI$300".
    std::string name = "2dmuri";
    EXPECT_TRUE(ensureLayerExists(name, table, true, 300.0, false, nullptr));
    EXPECT_EQ(name, "EDFX2DMURI$300");
    auto r = layer("EDFX2DMURI$300");
    ASSERT_TRUE(r.object());
    EXPECT_EQ(r->colorIndex(), 1);
    EXPECT_EQ(static_cast<int>(r->lineWeight()), 25);

    // With this setup value at 1 the same storey request leaves the name plain.
    ASSERT_TRUE(setSetupShort(kSetupEDFXLAYERQP, 1));
    name = "2DMURI";
    EXPECT_TRUE(ensureLayerExists(name, table, true, 300.0, false, nullptr));
    EXPECT_EQ(name, "2DMURI");
}

TEST_F(LayerCreation, ViewModeSwitchesThreeDLayersOffOnlyInPlanModelSpace)
{
    struct Case {
        int vxd;
        int tilemode;
        bool off;
    };
    // Only VXDSTATE 50 together with TILEMODE 1 switches the layer off; changing either value
    // leaves it on.
    const Case cases[] = {{50, 1, true}, {69, 1, false}, {51, 1, false}, {50, 0, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(setSetupShort(kSetupVXDSTATE, static_cast<int16_t>(c.vxd)));
        gch::setSysVarInt("TILEMODE", c.tilemode);
        std::string name = "3DMURI";
        // Each case uses its own elevation, 100 to 400, so it creates a fresh layer instead of
        // meeting the one an earlier case left.
        ASSERT_TRUE(ensureLayerExists(name, table, true, 100.0 * ++n, true, nullptr));
        auto r = layer(name);
        ASSERT_TRUE(r.object());
        EXPECT_EQ(r->isOff(), c.off);
    }
    // The last case leaves TILEMODE at 0, so it is put back to 1.
    gch::setSysVarInt("TILEMODE", 1);
}

TEST_F(LayerCreation, SpecIsFilledAndAppliedInOnePass)
{
    std::string name = "2DMURI";
    LayerSpec spec;
    // Given a spec, the call describes the layer instead of creating it. The caller must create it
    // under spec.name before applyLayerSpecs can set its properties.
    ASSERT_TRUE(ensureLayerExists(name, table, true, 0.0, false, &spec));
    EXPECT_TRUE(spec.needsCreating);
    EXPECT_TRUE(db->getLayerId("EDFX2DMURI$0").isNull()); // not created here
    db->getOrCreateLayer(spec.name);
    // Changed after the spec was filled, to show that applying it honours what the caller sets.
    spec.off = true;
    applyLayerSpecs({spec});
    auto r = layer("EDFX2DMURI$0");
    ASSERT_TRUE(r.object());
    EXPECT_EQ(r->colorIndex(), 1);
    EXPECT_TRUE(r->isOff());
    r.close();
    // An existing layer only clears the byte.
    LayerSpec again = spec;
    // The first call turned name into "EDFX2DMURI$0", so the generic name is set again. The copied
    // spec still has needsCreating true, hence the false below comes from this call.
    name = "2DMURI";
    ASSERT_TRUE(ensureLayerExists(name, table, true, 0.0, false, &again));
    EXPECT_FALSE(again.needsCreating);
}

// Linetypes the drawing lacks come from gcad.lin; colour and lineweight are set either way,
// by the host command that creates a layer and by the one-pass application of specs.
TEST_F(LayerCreation, LinetypeNotLoadedYetComesFromTheLinetypeFile)
{
    gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
    table.parseLayercDef("2DCONTORNI,2DCONTORNI,6, ,HIDDEN,18\r\nASSI,ASSI,1, ,CENTER,35\r\n"
                         "STRANO,STRANO,4, ,NONCE,50\r\nPIANI,PIANI,2, ,DASHDOT,-3\r\n");
    struct Case {
        const char* generic;
        bool throughSpec;
        const char* linetype;
        int colour, lineweight;
    };
    // Both ways of creating a layer get two cases. NONCE is not in the linetype file: its layer
    // falls back to Continuous but keeps colour 4 and lineweight 50, and a message names the
    // missing linetype.
    const Case cases[] = {{"2DCONTORNI", false, "HIDDEN", 6, 18},
                          {"ASSI", true, "CENTER", 1, 35},
                          {"STRANO", false, "Continuous", 4, 50},
                          {"PIANI", true, "DASHDOT", 2, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generic);
        std::string name = c.generic;
        if (c.throughSpec) {
            LayerSpec spec;
            ASSERT_TRUE(ensureLayerExists(name, table, false, 0.0, false, &spec));
            db->getOrCreateLayer(spec.name);
            applyLayerSpecs({spec});
        } else {
            ASSERT_TRUE(ensureLayerExists(name, table, false, 0.0, false, nullptr));
        }
        auto r = layer(name);
        ASSERT_TRUE(r.object());
        EXPECT_EQ(r->colorIndex(), c.colour);
        EXPECT_EQ(static_cast<int>(r->lineWeight()), c.lineweight);
        EXPECT_EQ(r->linetypeObjectId(), db->getLinetypeId(c.linetype));
    }
    EXPECT_NE(out().find("Tipo di linea NONCE non trovato in gcad.lin"), std::string::npos) << out();
}

// Every linetype the shipped layer definitions name is in the shipped linetype file.
TEST_F(LayerCreation, TheLinetypeFileHoldsEveryLinetypeOfTheShippedDefinitions)
{
    gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
    AAR_LAYERC shipped;
    ASSERT_TRUE(shipped.readLayercDefFile(std::string(EDFX_SOURCE_DIR) + "/support/LAYERC.DEF"));
    int named = 0;
    for (const AA_LAYERC& r : shipped) {
        // Category lines define no layer, and Continuous does not need to come from the file.
        if (r.isCategoryLine() || equalsNoCase(r.linetype, "Continuous")) continue;
        ++named;
        EXPECT_TRUE(loadLinetypeFromFile(r.linetype)) << r.linetype;
    }
    // Counts rows, not different linetypes, so it changes when LAYERC.DEF gains or loses such a
    // row. It also keeps the loop from passing with nothing checked.
    EXPECT_EQ(named, 17);
}

TEST_F(LayerCreation, InvalidNameIsRefusedWithItsMessage)
{
    std::string name = "A<B";
    // The "<" makes the name invalid: the call returns false, prints the message and leaves no
    // layer behind.
    EXPECT_FALSE(ensureLayerExists(name, table, false, 0.0, false, nullptr));
    EXPECT_NE(out().find("Nome del layer non valido:A<B"), std::string::npos);
    EXPECT_TRUE(db->getLayerId("A<B").isNull());
}

} // namespace
