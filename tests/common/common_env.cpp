#include <gtest/gtest.h>

#include "projectdata/settings_objects.h"

namespace {

// The settings objects' classes, for the tests that read the drawing's own settings.
class SettingsClasses : public ::testing::Environment {
public:
    void SetUp() override { registerSettingsClasses(); }
    void TearDown() override { unregisterSettingsClasses(); }
};
const ::testing::Environment* const kSettingsClasses = ::testing::AddGlobalTestEnvironment(new SettingsClasses);

} // namespace
