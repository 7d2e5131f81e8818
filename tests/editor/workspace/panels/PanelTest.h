#pragma once
// A panel of its own on the panel rig, shown in a headless window, and presses on its
// buttons as a user makes them (a press and release at the button's centre).

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/editor/workspace/PanelRig.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/widgets/UIButton.h"

class PanelTest : public WidgetTest {
protected:
    // The panel's control of its table's row of that name as the kind of control it is
    // (null: none, or another kind), as the panels of the registry's entries are reached.
    template <typename Control>
    static Control* ControlOf(const UIPartialProcessor& panel, const char* row) {
        return dynamic_cast<Control*>(panel.ControlOf(row));
    }
    void Show(PanelRig& rig, float width = 640, float height = 480) {
        Window(static_cast<int32_t>(width), static_cast<int32_t>(height));
        Place(rig.panel, PRect(0, 0, width, height));
        rig.panel->Relayout(width, height);
    }
    void Press(UIButton* button) {
        ASSERT_NE(button, nullptr);
        auto* window = static_cast<HeadlessWindow*>(button->Window());
        ASSERT_NE(window, nullptr) << "the button is shown";
        window->SetPointer(button->Frame().Center());
        window->SetButtons(0);
        ASSERT_TRUE(window->LockWindow());
        {
            // As the window delivers it: what the click opens is the button's.
            const UILayerOpener opening(button);
            // A push button acts on its release, a toggle on its press.
            const PPoint at = button->Frame().Center();
            const UIElementWatcher pressed(button);
            button->MouseDown(at, 1, 1, 0);
            if (pressed.Alive()) button->MouseUp(at);
        }
        window->UnlockWindow();
    }
    // With the time-mode block open from the button (one layer above `before`): the block
    // reads its module's timeline parameter, so it closes when a preset replaces the module
    // and, opened again, when the panel goes (the rig is reset); nothing freed is drawn.
    void ExpectTimeModeBlockClosesWithItsModule(std::unique_ptr<PanelRig>& rig,
                                                const std::function<UIButton*()>& button,
                                                int32_t before) {
        ASSERT_TRUE(rig->LoadPreset());
        EXPECT_EQ(Layers(), before) << "the replaced module's block";
        Redraw();
        Press(button());
        EXPECT_EQ(Layers(), before + 1);
        rig.reset();
        EXPECT_EQ(Layers(), before);
        Redraw();
    }
    int32_t Layers() {
        auto* window = static_cast<HeadlessWindow*>(Root()->Window());
        EXPECT_TRUE(window->LockWindow());
        const int32_t count = window->CountLayers();
        window->UnlockWindow();
        return count;
    }
};
