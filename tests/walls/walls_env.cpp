#include <gtest/gtest.h>

#include "projectdata/settings_objects.h"
#include "walls/faces/wall_segment.h"
#include "walls/strata/wall_types_assign.h"

namespace {

// The module registers these classes at load; the tests once per process.
class WallClasses : public ::testing::Environment {
public:
    void SetUp() override
    {
        registerSettingsClasses();
        EDFX_MUROJ::rxInit();
        EDFX_MUROESTERNO::rxInit();
    }
    void TearDown() override
    {
        EDFX_MUROESTERNO::rxUninit();
        EDFX_MUROJ::rxUninit();
        unregisterSettingsClasses();
    }
};

const ::testing::Environment* const kWallClasses = ::testing::AddGlobalTestEnvironment(new WallClasses);

} // namespace
