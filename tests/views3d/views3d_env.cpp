#include <gtest/gtest.h>

#include "projectdata/settings_objects.h"
#include "walls/faces/wall_segment.h"

namespace {

// The module registers these classes at load; the tests once per process.
class Views3dClasses : public ::testing::Environment {
public:
    void SetUp() override
    {
        registerSettingsClasses();
        EDFX_MUROJ::rxInit();
    }
    void TearDown() override
    {
        EDFX_MUROJ::rxUninit();
        unregisterSettingsClasses();
    }
};

const ::testing::Environment* const kViews3dClasses = ::testing::AddGlobalTestEnvironment(new Views3dClasses);

} // namespace
