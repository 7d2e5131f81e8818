// The standard panel with one text field: every way of closing it delivers the field's
// text once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ui/HeadlessWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/TypingTest.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/widgets/UIBackground.h"

namespace {

// Brings a window to the point where the panel's field is being edited, so that a test only has to
// type and close. Deliveries are collected in a vector, and comparing the whole vector checks the
// text and that it came exactly once.
class TextEditingPanel : public TypingTest {
protected:
    // The callback keeps a reference to delivered, so the vector must be declared before the
    // window and outlive it.
    void Open(HeadlessWindow& w, std::vector<std::string>& delivered) {
        w.SetRoot(new UIBackground(0xFF505050, 0));
        w.ShowWindow();
        panel = w.OpenStandardModalTextEditingLayer2(
            "Rename", "old name", 160, PRect(40, 40, 140, 60), UI_SIDE_BELOW,
            [&delivered](PString text) { delivered.emplace_back(text.String()); });
        ASSERT_NE(panel, 0);
        // Marks the whole window for drawing, as the next step needs Draw() to really draw.
        w.Invalidate(w.Bounds(), 0, nullptr);
        ASSERT_TRUE(w.Draw());  // the field starts editing at its first drawing
        ASSERT_TRUE(w.IsTextEditing());
    }

    layer_id panel = 0;
};

TEST_F(TextEditingPanel, EveryWayOfClosingDeliversTheText) {
    struct Case {
        const char* what;
        std::function<void(HeadlessWindow&)> close;
        std::string delivered;
    };
    const std::vector<Case> cases = {
        {"Enter", [](HeadlessWindow& w) { w.PressKey(UI_KEY_RETURN); }, "new name"},
        {"Escape keeps the old text", [](HeadlessWindow& w) { w.PressKey(UI_KEY_ESCAPE); },
         "old name"},
        {"a press outside",
         [](HeadlessWindow& w) {
             // The point lies 10 pixels in from the bottom right corner of the 400 x 200 window,
             // far from the anchor at the top left.
             w.HandleMouseButton({390, 190, 1, 1, 0});
             w.HandleMouseButton({390, 190, -1, 1, 0});
         },
         "new name"},
        {"closing the top modal layer", [](HeadlessWindow& w) { w.CloseTopModalLayer(); },
         "new name"},
    };
    // Each case gets a new window and vector, so nothing delivered by one way of closing can count
    // for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> delivered;  // outlives the window, which may deliver as it goes
        HeadlessWindow w(400, 200);
        Open(w, delivered);
        // Typing replaces the initial text instead of adding to it: the result is "new name", not
        // "old namenew name".
        w.TypeText("new name");
        c.close(w);
        EXPECT_EQ(delivered, std::vector<std::string>{c.delivered});
        EXPECT_FALSE(w.HasLayer(panel));
        EXPECT_FALSE(w.IsTextEditing());
    }
}

TEST_F(TextEditingPanel, ClosingThePanelLeavesAModalLayerBelowOpen) {
    std::vector<std::string> delivered;
    HeadlessWindow w(400, 200);
    w.SetRoot(new UIBackground(0xFF505050, 0));
    // Opened before the text panel so that it lies beneath it; Enter must then close the upper
    // layer alone.
    const layer_id below = w.OpenStandardModalLayer2(
        UIElement::UIElementLimits(0, 50, 50, 20, 20, 0, 0), "Below", UIWindowBase::kModalNoButtons,
        0, nullptr, false, false, false, false, -1, -1, nullptr, nullptr);
    ASSERT_NE(below, 0);
    Open(w, delivered);
    w.TypeText("x");
    w.PressKey(UI_KEY_RETURN);
    EXPECT_EQ(delivered, std::vector<std::string>{"x"});
    EXPECT_TRUE(w.HasLayer(below));
}

TEST_F(TextEditingPanel, Picture) {
    std::vector<std::string> delivered;
    HeadlessWindow w(400, 200);
    Open(w, delivered);
    w.TypeText("Warm strings");
    // The drawing in Open() came before the typing, so the window is drawn again to get the new
    // text into the picture.
    w.Invalidate(w.Bounds(), 0, nullptr);
    ASSERT_TRUE(w.Draw());
    SavePicture(*w.Bitmap(), "text_editing_panel");
    // Read while the field is still being edited, hence before the editing is aborted below.
    const PRect field = w.TextEditingRect();
    EXPECT_GT(field.Width(), 150);
    EXPECT_GE(field.top, 60);  // below the anchor
    w.AbortTextEditing();
}

}  // namespace
