// Drawing resolves colour tokens through the installed resolver: values pass unchanged
// without one, and the functions that take tokens use it.
#include "ui/core/draw/ColorResolution.h"

#include <gtest/gtest.h>

#include "ui/core/draw/ColorFunctions.h"

namespace {

constexpr uint32_t kDarkToken = 0x00F10000, kLightToken = 0x00F20000;

// Values that are not tokens must come back unchanged, because ordinary colours pass through the
// resolver too.
uint32_t TwoTokens(uint32_t value) {
    if (value == kDarkToken) return 0xFF101010;
    if (value == kLightToken) return 0xFFF0F0F0;
    return value;
}

struct Resolution : ::testing::Test {
    // The resolver is global, so it is removed after each test, even one that ends early, to keep
    // it out of later tests.
    void TearDown() override { SetColorResolver(nullptr); }
};

TEST_F(Resolution, TokensPassThroughTheInstalledResolver) {
    EXPECT_EQ(ResolveColor(kDarkToken), kDarkToken) << "no resolver: the value as it is";
    SetColorResolver(&TwoTokens);
    struct Case {
        uint32_t value, resolved, textOn;
    } cases[] = {
        {kDarkToken, 0xFF101010, 0xFFFFFFFF},
        {kLightToken, 0xFFF0F0F0, 0xFF000000},
        {0xFF202020, 0xFF202020, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveColor(c.value), c.resolved) << std::hex << c.value;
        // The raw token is passed in: the text colour is right only if the function resolves it
        // first, dark to white text and light to black.
        EXPECT_EQ(ContrastingTextColor(c.value), c.textOn) << std::hex << c.value;
    }
    SetColorResolver(nullptr);
    EXPECT_EQ(ResolveColor(kLightToken), kLightToken);
}

}  // namespace
