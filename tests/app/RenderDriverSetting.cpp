// The renderer the program starts with: the user's choice in the settings over the driver
// used at the last quit, and Left Shift forcing the software renderer.
#include "app/RenderDriverSetting.h"

#include <gtest/gtest.h>

#include <string>

#include "base/messaging/PMessage.h"
#include "platform/KeyboardState.h"
#include "platform/SdlVideo.h"

namespace {

// Each row builds its own settings. The last used driver is "opengl" both in the stored field and
// in the argument, so any other result can only come from the "Editor" message.
TEST(RenderDriverSetting, TheChoiceInTheSettingsWinsOverTheLastUsedDriver) {
    struct Case {
        const char* what;
        bool settings, editor;
        const char* chosen;  // null: no "sdl_render_driver"
        const char* expected;
    };
    const Case cases[] = {
        {"no settings", false, false, nullptr, "opengl"},
        {"settings without the editor's part", true, false, nullptr, "opengl"},
        {"the editor's part without a choice", true, true, nullptr, "opengl"},
        {"a chosen driver", true, true, "software", "software"},
        {"SDL's default chosen", true, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PMessage settings;
        settings.AddString("stored_sdl_render_driver", "opengl");
        if (c.editor) {
            PMessage editor;
            if (c.chosen != nullptr) editor.AddString("sdl_render_driver", c.chosen);
            settings.AddMessage("Editor", &editor);
        }
        // The first row passes a null pointer rather than an empty message, so the call must cope
        // with having no settings at all.
        EXPECT_STREQ(StartRenderDriver(c.settings ? &settings : nullptr, "opengl").String(),
                     c.expected);
    }
}

TEST(RenderDriverSetting, AppliedToTheSDLLayerWithLeftShiftForcingSoftware) {
    PMessage settings, editor;
    editor.AddString("sdl_render_driver", "opengles2");
    settings.AddMessage("Editor", &editor);
    // The renderer flag outlives a test, so it is cleared here to keep the check below independent
    // of earlier ones.
    platform::SetSoftwareRenderer(false);
    // The choice "opengles2" differs from the last used "opengl", so the resulting name shows
    // which one won.
    ApplyStartRenderer(&settings, "opengl", platform::kModifierCtrl);
    EXPECT_EQ(platform::RenderDriverName(), "opengles2");
    EXPECT_FALSE(platform::IsSoftwareRenderer()) << "only Left Shift asks for it";
    // Without settings the last used driver replaces "opengles2" from the call before. Left Shift
    // sets only the software flag; the driver name stays "opengl".
    ApplyStartRenderer(nullptr, "opengl", platform::kModifierLeftShift);
    EXPECT_EQ(platform::RenderDriverName(), "opengl");
    EXPECT_TRUE(platform::IsSoftwareRenderer());
    // Both values live in the platform layer, not in this test, so they are reset for whatever
    // runs next in the process.
    platform::SetSoftwareRenderer(false);
    platform::SetRenderDriverName("");
}

}  // namespace
