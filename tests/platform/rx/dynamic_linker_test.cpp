// The dynamic linker: the platform's built-in object enablers load by the names hosts give
// them (any case); other modules are not found.
#include <gtest/gtest.h>

#include "rx/OdRxDynamicLinker.h"

TEST(DynamicLinker, BuiltInEnablersLoadAndOthersAreNotFound)
{
    const OdRxModulePtr raster = odrxDynamicLinker()->loadModule("acismobj19.dbx");
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->moduleName(), "acismobj19.dbx");
    EXPECT_TRUE(odrxDynamicLinker()->loadModule("AcIsmObj17.DBX"));
    for (const char* missing : {"", "acismobj19", "nessuno.dbx", "acismobj19.dbx.exe", "../acismobj19.dbx"})
        EXPECT_FALSE(odrxDynamicLinker()->loadModule(missing)) << missing;
}
