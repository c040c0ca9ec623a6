#include "tests/projectdata/settings_fixture.h"

namespace {

// The module registers its classes once at load; the tests do the same once per process.
class SettingsClasses : public ::testing::Environment {
public:
    void SetUp() override { registerSettingsClasses(); }
    void TearDown() override { unregisterSettingsClasses(); }
};

const ::testing::Environment* const kSettingsClasses = ::testing::AddGlobalTestEnvironment(new SettingsClasses);

} // namespace
