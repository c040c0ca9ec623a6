#include <gtest/gtest.h>

#include "projectdata/settings_objects.h"

namespace {

// The module registers the settings classes at load; the tests once per process.
class RenderClasses : public ::testing::Environment {
public:
    void SetUp() override { registerSettingsClasses(); }
    void TearDown() override { unregisterSettingsClasses(); }
};

const ::testing::Environment* const kRenderClasses = ::testing::AddGlobalTestEnvironment(new RenderClasses);

} // namespace
