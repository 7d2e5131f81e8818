// The floating read-out: where each placement puts it, how re-texting keeps or replaces
// its colours and resizes its layer, what it looks like, and that it goes quiet once the
// window has closed its layer.
#include "ui/widgets/FloatingValueLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/UIRoundedBackground.h"
#include "ui/widgets/UIString.h"

namespace {

// Opens a FloatingValueLabel in a 300 by 200 headless window and checks it from two sides: the
// label's own Frame and IsOpen, and the panel and text held by the window's layer. Open makes the
// window and the label, and Panel finds the layer's element by the label's layer id. Open has to
// run first, since Window() without sizes hands back the window it made.
constexpr uint32_t kYellow = 0xffffff00;
constexpr uint32_t kEdge = 0x80ffffff;

class FloatingLabelTest : public WidgetTest {
protected:
    std::unique_ptr<FloatingValueLabel> Open(PPoint at, const char* text, int32_t placement,
                                             uint32_t textColour = 0) {
        // Radius 4, edge style 2 and margin 4 are the same for each label opened here, and the
        // look test reads them back from the panel.
        return std::make_unique<FloatingValueLabel>(&Window(300, 200), at, text, kYellow, nullptr,
                                                    textColour, placement, 4, kEdge, 2, 4);
    }
    // The label's panel and text, as the window holds them.
    UIRoundedBackground* Panel(const FloatingValueLabel& label) {
        // The cast relies on the layer's element being the label's rounded panel. A null element
        // stays null through it, which the look test asserts against.
        return static_cast<UIRoundedBackground*>(
            Window().GetLayer(label.Layer(), nullptr, nullptr, nullptr));
    }
    // Hides the base class's Window, so a call without sizes gives the current window. window_ is
    // null until Open has set it, and this class does not delete it.
    HeadlessWindow& Window() { return *window_; }
    HeadlessWindow& Window(int32_t w, int32_t h) {
        window_ = &WidgetTest::Window(w, h);
        return *window_;
    }
    HeadlessWindow* window_ = nullptr;
};

TEST_F(FloatingLabelTest, PlacementPutsThePanelAroundThePoint) {
    struct Case {
        int32_t placement;
        // The expected left-top for a panel of w x h opened at (100, 50).
        float (*left)(float w);
        float (*top)(float h);
    };
    // Centring takes half the width rounded down: a panel 51 wide opened at x = 100 starts at 100
    // - 25 = 75. The panel's size depends on its text, so the expected corner is computed from the
    // measured frame.
    const Case cases[] = {
        {FloatingValueLabel::kTopLeftAtPoint, [](float) { return 100.0f; },
         [](float) { return 50.0f; }},
        {FloatingValueLabel::kCentredBelow, [](float w) { return 100 - std::floor(w / 2); },
         [](float) { return 50.0f; }},
        {FloatingValueLabel::kCentredAbove, [](float w) { return 100 - std::floor(w / 2); },
         [](float h) { return 50 - h; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        auto label = Open(PPoint(100, 50), "440 Hz", c.placement);
        ASSERT_TRUE(label->IsOpen());
        const PRect f = label->Frame();
        ASSERT_GT(f.Width(), 20) << "the panel has the size of its text and margins";
        EXPECT_FLOAT_EQ(f.left, c.left(f.Width()));
        EXPECT_FLOAT_EQ(f.top, c.top(f.Height()));

        label->MoveTo(PPoint(150, 120));
        const PRect moved = label->Frame();
        // From (100, 50) to (150, 120) the point moves by 50 and 70. Comparing the shift instead
        // of the corner holds for each placement, as the panel's size does not change.
        EXPECT_FLOAT_EQ(moved.left - f.left, 50) << "moving applies the same placement";
        EXPECT_FLOAT_EQ(moved.top - f.top, 70);
        label->Close();
        EXPECT_FALSE(label->IsOpen());
    }
}

TEST_F(FloatingLabelTest, PanelHoldsTheTextWithItsMarginsAndLook) {
    auto label = Open(PPoint(10, 10), "0.500", FloatingValueLabel::kTopLeftAtPoint);
    UIRoundedBackground* panel = Panel(*label);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->CountChildren(), 1);
    auto* text = static_cast<UIString*>(panel->ChildAt(0));
    EXPECT_STREQ(text->Text(), "0.500");
    EXPECT_EQ(text->Color(), 0xff000000u) << "text colour 0 is black";
    EXPECT_EQ(panel->cornerRadius, 4);
    EXPECT_EQ(panel->edgeColour, kEdge);
    EXPECT_EQ(panel->edgeStyle, 2);
    float l, t, r, b;
    panel->GetMargins(&l, &t, &r, &b);
    EXPECT_EQ(l, 4);
    EXPECT_EQ(t, 4);
    EXPECT_EQ(r, 6) << "two more on the right";
    EXPECT_EQ(b, 4);
    EXPECT_FLOAT_EQ(label->Frame().Width(), text->Frame().Width() + 10);
    EXPECT_EQ(Window().GetLayerFlags(label->Layer()), 0x818u)
        << "the layer leaves the pointer to the drag under it";

    Redraw();
    SavePicture(*Window().Bitmap(), "FloatingValueLabel");
    const PRect f = label->Frame();
    // Three pixels in lies inside the left margin of 4, clear of the text, and half the height
    // keeps away from the rounded corners.
    const uint32_t margin = Pixel(f.left + 3, f.top + f.Height() / 2);
    EXPECT_TRUE((margin >> 16 & 0xff) > 0xf0 && (margin >> 8 & 0xff) > 0xf0 &&
                (margin & 0xff) < 0x20)
        << std::hex << margin << ": the margin shows the yellow panel";
    int dark = 0;
    for (float x = text->Frame().left; x < text->Frame().right; ++x)
        for (float y = text->Frame().top; y < text->Frame().bottom; ++y)
            if ((Pixel(x, y) & 0xff) < 0x60) ++dark;
    EXPECT_GT(dark, 10) << "the text is drawn in black on the panel";
    label->Close();
}

TEST_F(FloatingLabelTest, SetTextKeepsOrReplacesColoursAndResizesTheLayer) {
    auto label = Open(PPoint(10, 10), "1", FloatingValueLabel::kTopLeftAtPoint, 0xff112233);
    UIRoundedBackground* panel = Panel(*label);
    // Both pointers are kept across the calls below, so SetText must change these elements and not
    // replace them.
    auto* text = static_cast<UIString*>(panel->ChildAt(0));
    const float narrow = label->Frame().Width();

    label->SetText("1000.000 Hz", 0, 0);
    EXPECT_STREQ(text->Text(), "1000.000 Hz");
    EXPECT_EQ(panel->colour, kYellow) << "colour 0 keeps the background";
    EXPECT_EQ(text->Color(), 0xff112233u) << "colour 0 keeps the text colour";
    EXPECT_GT(label->Frame().Width(), narrow + 20) << "the layer grows with the text";
    EXPECT_FLOAT_EQ(label->Frame().left, 10);

    label->SetText("2", 0xffff0000, 0xff00ff00);
    EXPECT_EQ(panel->colour, 0xffff0000u);
    EXPECT_EQ(text->Color(), 0xff00ff00u);
    // This needs "1" and "2" to measure the same width in the font used.
    EXPECT_FLOAT_EQ(label->Frame().Width(), narrow) << "and shrinks back";

    // Here 0 means keep, while in the constructor it means black.
    label->SetTextColor(0);
    EXPECT_EQ(text->Color(), 0xff00ff00u) << "SetTextColor ignores 0";
    label->SetTextColor(0xff0000ff);
    EXPECT_EQ(text->Color(), 0xff0000ffu);
    label->Close();
}

TEST_F(FloatingLabelTest, DoesNothingOnceTheWindowClosedItsLayer) {
    auto label = Open(PPoint(40, 40), "5", FloatingValueLabel::kTopLeftAtPoint);
    ASSERT_TRUE(label->IsOpen());
    Window().CloseAllLayers();
    EXPECT_FALSE(label->IsOpen());
    // Counted after the window closed the layers, so a later call on the label that opened or
    // closed one would show.
    const int layers = Window().CountLayers();
    label->SetText("6", 0xffff0000, 0xff00ff00);
    label->MoveTo(PPoint(80, 80));
    label->SetTextColor(0xff0000ff);
    label->Close();
    EXPECT_EQ(Window().CountLayers(), layers);
    EXPECT_TRUE(label->Frame().Width() <= 0);

    // Without a window no layer opens, and the calls below must get by without one.
    FloatingValueLabel noWindow(nullptr, PPoint(0, 0), "x", kYellow, nullptr, 0, 0, 4, kEdge, 2, 4);
    EXPECT_FALSE(noWindow.IsOpen());
    noWindow.SetText("y", 0, 0);
    noWindow.MoveTo(PPoint(3, 3));
    noWindow.Close();
}

}  // namespace
