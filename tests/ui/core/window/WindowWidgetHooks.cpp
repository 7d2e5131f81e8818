// The window's widget hooks: the widgets' own are installed before the hooks are first
// read or replaced, so a replacement made first survives and no window meets an empty hook.
// This program names nothing of the widgets: their hooks arrive only through the window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/core/window/UIWindowWidgetHooks.h"

namespace {

// Must stay the first use of the hooks in this program.
TEST(WindowWidgetHooksDeathTest, InstalledBeforeTheirFirstUse) {
    // In a child process the first use is a replacement: installing the widgets' hooks
    // afterwards would overwrite it.
    EXPECT_EXIT(
        {
            UIWindowWidgetHooks mine;
            mine.setStatusText = [](UIString*, const char*) { std::_Exit(3); };
            UIWindowWidgetHooks::Replace(mine);
            const UIWindowWidgetHooks now = UIWindowWidgetHooks::Current();
            if (now.openHelpBubble || !now.setStatusText) std::_Exit(1);
            now.setStatusText(nullptr, "");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(3), "");

    // Here the first use is a read, which finds every hook filled.
    const UIWindowWidgetHooks hooks = UIWindowWidgetHooks::Current();
    const struct {
        const char* name;
        bool set;
    } cases[] = {
        {"openHelpBubble", static_cast<bool>(hooks.openHelpBubble)},
        {"closeHelpBubble", static_cast<bool>(hooks.closeHelpBubble)},
        {"setStatusText", static_cast<bool>(hooks.setStatusText)},
        {"buildFeedback", static_cast<bool>(hooks.buildFeedback)},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.set) << c.name;
}

}  // namespace
