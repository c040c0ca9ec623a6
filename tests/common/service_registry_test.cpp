/*
 * Checks a registry that keeps one object per interface type, with the template argument as the
 * key. One case walks through registering, finding, removing and clearing; the other stacks scoped
 * replacements and watches each put back what it found. Both cases work on the same shared
 * registry, so each leaves it empty at its end, as the first expects null before it registers
 * anything.
 */
#include "common/service_registry.h"

#include <gtest/gtest.h>

namespace {

class GreetingService {
public:
    virtual ~GreetingService() = default;
    virtual int greet() = 0;
};

class OtherService {
public:
    virtual ~OtherService() = default;
    virtual int other() = 0;
};

struct Greeter final : GreetingService {
    int value;
    explicit Greeter(int v) : value(v) {}
    int greet() override { return value; }
};

struct Other final : OtherService {
    int other() override { return 7; }
};

TEST(ServiceRegistry, RegisteredServicesAreFoundByTheirInterfaceAndClearedAtOnce)
{
    EXPECT_EQ(findService<GreetingService>(), nullptr);
    EXPECT_FALSE(serviceAvailable<GreetingService>());

    Greeter greeter(1);
    Other other;
    registerService<GreetingService>(greeter);
    registerService<OtherService>(other);
    ASSERT_NE(findService<GreetingService>(), nullptr);
    EXPECT_EQ(findService<GreetingService>()->greet(), 1);
    EXPECT_EQ(findService<OtherService>()->other(), 7);

    unregisterService<OtherService>();
    EXPECT_EQ(findService<OtherService>(), nullptr);
    EXPECT_TRUE(serviceAvailable<GreetingService>());

    clearServices();
    EXPECT_EQ(findService<GreetingService>(), nullptr);
}

TEST(ServiceRegistry, ScopedReplacementsNestAndRestoreWhatWasThere)
{
    Greeter registered(1), fake(2), inner(3);
    registerService<GreetingService>(registered);
    {
        ScopedService<GreetingService> outer(&fake);
        EXPECT_EQ(findService<GreetingService>()->greet(), 2);
        {
            // A null replacement hides the outer one instead of falling through to it. Destruction
            // runs in reverse order, so third first restores this null, and then none restores
            // fake.
            ScopedService<GreetingService> none(nullptr);
            EXPECT_EQ(findService<GreetingService>(), nullptr);
            ScopedService<GreetingService> third(&inner);
            EXPECT_EQ(findService<GreetingService>()->greet(), 3);
        }
        EXPECT_EQ(findService<GreetingService>()->greet(), 2);
    }
    EXPECT_EQ(findService<GreetingService>()->greet(), 1);
    // Nothing is registered now, so the scope below must restore "nothing", not the last object
    // known.
    clearServices();
    {
        ScopedService<GreetingService> temporary(&fake);
        EXPECT_EQ(findService<GreetingService>()->greet(), 2);
    }
    EXPECT_EQ(findService<GreetingService>(), nullptr);
}

} // namespace
