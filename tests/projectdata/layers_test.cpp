// Layer creation through the host.
#include <gtest/gtest.h>

#include "db/OdDbSymbolTable.h"
#include "host/sysvars.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/storey_fixture.h"

namespace {

class LayerCreation : public StoreyDrawing {
protected:
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        table.parseLayercDef("**Muri,\r\n2DMURI,2DMURI,1, ,Continuous,25\r\n"
                             "3DMURI,3DMURI,3, ,Continuous,-3\r\n");
    }
    OdDbObjectPointer<OdDbLayerTableRecord> layer(const std::string& name)
    {
        return OdDbObjectPointer<OdDbLayerTableRecord>(db->getLayerId(name), OdDb::kForRead);
    }
    AAR_LAYERC table;
};

TEST_F(LayerCreation, UndefinedNameIsCreatedWithDefaults)
{
    std::string name = "PIPPO";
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
    std::string name = "2dmuri";
    EXPECT_TRUE(ensureLayerExists(name, table, true, 300.0, false, nullptr));
    EXPECT_EQ(name, "EDFX2DMURI$300");
    auto r = layer("EDFX2DMURI$300");
    ASSERT_TRUE(r.object());
    EXPECT_EQ(r->colorIndex(), 1);
    EXPECT_EQ(static_cast<int>(r->lineWeight()), 25);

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
    const Case cases[] = {{50, 1, true}, {69, 1, false}, {51, 1, false}, {50, 0, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(setSetupShort(kSetupVXDSTATE, static_cast<int16_t>(c.vxd)));
        gch::setSysVarInt("TILEMODE", c.tilemode);
        std::string name = "3DMURI";
        ASSERT_TRUE(ensureLayerExists(name, table, true, 100.0 * ++n, true, nullptr));
        auto r = layer(name);
        ASSERT_TRUE(r.object());
        EXPECT_EQ(r->isOff(), c.off);
    }
    gch::setSysVarInt("TILEMODE", 1);
}

TEST_F(LayerCreation, SpecIsFilledAndAppliedInOnePass)
{
    std::string name = "2DMURI";
    LayerSpec spec;
    ASSERT_TRUE(ensureLayerExists(name, table, true, 0.0, false, &spec));
    EXPECT_TRUE(spec.needsCreating);
    EXPECT_TRUE(db->getLayerId("EDFX2DMURI$0").isNull()); // not created here
    db->getOrCreateLayer(spec.name);
    spec.off = true;
    applyLayerSpecs({spec});
    auto r = layer("EDFX2DMURI$0");
    ASSERT_TRUE(r.object());
    EXPECT_EQ(r->colorIndex(), 1);
    EXPECT_TRUE(r->isOff());
    r.close();
    // An existing layer only clears the byte.
    LayerSpec again = spec;
    name = "2DMURI";
    ASSERT_TRUE(ensureLayerExists(name, table, true, 0.0, false, &again));
    EXPECT_FALSE(again.needsCreating);
}

TEST_F(LayerCreation, InvalidNameIsRefusedWithItsMessage)
{
    std::string name = "A<B";
    EXPECT_FALSE(ensureLayerExists(name, table, false, 0.0, false, nullptr));
    EXPECT_NE(out().find("Nome del layer non valido:A<B"), std::string::npos);
    EXPECT_TRUE(db->getLayerId("A<B").isNull());
}

} // namespace
