// The modifier keys' stand-ins: each environment variable, set to anything but "" or "0",
// counts as its key held, and StandInModifierKeys tells those bits apart from keys that
// are down. Without SDL video no key is read.

#include "platform/KeyboardState.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr const char* kNames[] = {"VORL_START_SAFE", "VORL_START_NO_AUDIO",
                                  "VORL_START_SOFTWARE_RENDERER"};

class StandInKeys : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) unsetenv(name);
    }
    void TearDown() override {
        for (const char* name : kNames) unsetenv(name);
    }
};

TEST_F(StandInKeys, EachVariableSetHoldsItsKeyAndOnlyThatOne) {
    struct Case {
        const char* name;
        const char* value;
        uint32_t keys;
    };
    const Case cases[] = {
        {"VORL_START_SAFE", "1", platform::kModifierCtrl},
        {"VORL_START_SAFE", "yes", platform::kModifierCtrl},
        {"VORL_START_SAFE", "0", 0},
        {"VORL_START_SAFE", "", 0},
        {"VORL_START_NO_AUDIO", "1", platform::kModifierAlt},
        {"VORL_START_SOFTWARE_RENDERER", "1", platform::kModifierLeftShift},
    };
    for (const Case& c : cases) {
        setenv(c.name, c.value, 1);
        EXPECT_EQ(platform::StandInModifierKeys(), c.keys) << c.name << "=" << c.value;
        EXPECT_EQ(platform::GetModifierKeys(), c.keys) << c.name << "=" << c.value;
        unsetenv(c.name);
    }
    EXPECT_EQ(platform::StandInModifierKeys(), 0u);
    EXPECT_EQ(platform::GetModifierKeys(), 0u);
}

}  // namespace
