#include <gtest/gtest.h>

#include "interchange/ifc/ifc_setup.h"
#include "projectdata/settings_objects.h"

namespace {

// The module registers its classes at load; the tests once per process.
class ModuleClasses : public ::testing::Environment {
public:
    void SetUp() override
    {
        registerSettingsClasses();
        EDFX_IFC_SETUP::rxInit();
    }
    void TearDown() override
    {
        EDFX_IFC_SETUP::rxUninit();
        unregisterSettingsClasses();
    }
};

const ::testing::Environment* const kModuleClasses = ::testing::AddGlobalTestEnvironment(new ModuleClasses);

} // namespace
