// Exact values of a transfer curve's point: the entry shows the controller value and the
// assigned value in the owner's ranges (0..1 without them), a right click on a point opens
// it, a typed controller value stays between the point's neighbours (the curve keeps its
// x order; 200 of 0..127 before the last point is x 1), text without a number reads as 0,
// and an empty range changes nothing. The editor draws its largest square.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "editor/workspace/WorkspaceTheme.h"
#include "tests/editor/workspace/midi/TransferFunctionKit.h"
#include "tests/support/ui/ElementsOfType.h"
#include "ui/controls/UITextControl.h"
#include "ui/core/draw/ColorResolution.h"

namespace {

// Drives a transfer curve editor through its value pop-up, its commit calls and the mouse, then
// reads back the curve, the change count or the drawn pixels. Points store x and value as shares
// from 0 to 1, and the range provider turns these into the numbers a user sees and types. Build
// comes first in each test because Ranges and the commits work on the editor it sets up. Ranges
// may then be called again on the same curve to read it in other units.
class TransferFunctionValues : public TransferFunctionTest {
protected:
    // The lambda copies the four limits, since the editor calls it long after this method has
    // returned.
    void Ranges(float ccMin, float ccMax, float valueMin, float valueMax) {
        editor_->rangeProvider = [=](float& a, float& b, float& c, float& d) {
            a = ccMin;
            b = ccMax;
            c = valueMin;
            d = valueMax;
        };
    }
    // The entries of a point's value pop-up, which the test owns.
    std::vector<UITextControl*> Entries(int32_t index) {
        // The reset destroys the previous pop-up, so entry pointers from an earlier call dangle as
        // soon as this runs again.
        popup_.reset(editor_->GenerateCurveValueEditor(index));
        return ElementsOfType<UITextControl>(popup_.get());
    }
    std::unique_ptr<UIElement> popup_;
};

TEST_F(TransferFunctionValues, TheEntriesShowTheControllerAndTheAssignedValue) {
    Build(Curve({{0, 0.1f}, {0.5f, 0.5f}, {1, 0.9f}}));
    // The assigned range spans 200 from -50, so a value of 0.5 shows as -50 + 0.5 x 200 = 50 and
    // 0.9 shows as 130.
    Ranges(0, 127, -50, 150);
    const std::vector<UITextControl*> entries = Entries(1);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0]->GetLabelText(), "CC Value:");
    EXPECT_STREQ(entries[0]->Text(), "64.0000") << "floor(127 x 0.5 + 0.5)";
    EXPECT_TRUE(entries[0]->IsEnabled());
    EXPECT_STREQ(entries[1]->GetLabelText(), "Assigned Value:");
    EXPECT_STREQ(entries[1]->Text(), "50.0000");
    EXPECT_FALSE(Entries(0)[0]->IsEnabled()) << "the first point keeps x 0";
    EXPECT_FALSE(Entries(7)[0]->IsEnabled()) << "an index past the end is the last point";
    EXPECT_STREQ(Entries(7)[1]->Text(), "130.0000");

    // An empty provider makes the editor fall back to 0..1 for both entries.
    editor_->rangeProvider = nullptr;
    EXPECT_STREQ(Entries(1)[0]->Text(), "1.0000") << "0..1 without ranges: floor(0.5 + 0.5)";
    EXPECT_STREQ(Entries(1)[1]->Text(), "0.5000");
}

TEST_F(TransferFunctionValues, ARightClickOnAPointOpensItsEntries) {
    Build(Curve({{0, 0}, {0.5f, 0.5f}, {1, 1}}));
    // Counted before the click, so the test holds however many layers are open already.
    const int layers = W().CountLayers();
    Click(At(1), 0, 1, 2);
    ASSERT_EQ(W().CountLayers(), layers + 1);
    UIElement* top = W().GetLayer(W().TopLayerID(), nullptr, nullptr, nullptr);
    const std::vector<UITextControl*> entries = ElementsOfType<UITextControl>(top);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0]->GetLabelText(), "CC Value:");
    EXPECT_EQ(C().GetPoint(1)->type, kCurvePower) << "the segment's type stays";
}

TEST_F(TransferFunctionValues, ATypedControllerValueStaysBetweenTheNeighbours) {
    struct Case {
        const char* text;
        float x;
    };
    // The share is the number over 127: 63.5 gives 0.5, and 95.25 gives 0.75, exactly the right
    // neighbour's x. 200 and -10 fall outside and stop at the neighbours.
    const Case cases[] = {
        {"63.5", 0.5f},   {"200", 0.75f},
        {"-10", 0.25f},   {"abc", 0.25f},  // no number: 0, held at the neighbour
        {"95.25", 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Built anew for each case, so point 2 starts at 0.4 every time and the change count
        // covers one commit.
        Build(Curve({{0, 0}, {0.25f, 0.2f}, {0.4f, 0.5f}, {0.75f, 0.7f}, {1, 1}}));
        Ranges(0, 127, 0, 1);
        EXPECT_TRUE(editor_->CommitControllerValue(2, c.text));
        EXPECT_NEAR(C().GetPoint(2)->x, c.x, 1e-5);
        // Equal x values pass, because a held point lands exactly on its neighbour.
        for (int32_t i = 1; i < C().CountPoints(); ++i)
            EXPECT_LE(C().GetPoint(i - 1)->x, C().GetPoint(i)->x) << i;
        EXPECT_EQ(changes_, 1);
    }
    Build(Curve({{0, 0}, {0.5f, 0.5f}, {1, 1}}));
    Ranges(0, 127, 0, 1);
    EXPECT_TRUE(editor_->CommitControllerValue(1, "200"));
    EXPECT_EQ(C().GetPoint(1)->x, 1.0f) << "200 of 0..127 is the top";
    // 64 lies inside the range, so the refusal comes from the point being an end point, not from
    // the number.
    EXPECT_FALSE(editor_->CommitControllerValue(0, "64"));
    EXPECT_FALSE(editor_->CommitControllerValue(2, "64"));
    EXPECT_EQ(C().GetPoint(0)->x, 0.0f);
    EXPECT_EQ(C().GetPoint(2)->x, 1.0f);
}

TEST_F(TransferFunctionValues, ATypedAssignedValueIsItsShareOfTheRange) {
    Build(Curve({{0, 0}, {0.5f, 0.5f}, {1, 1}}));
    Ranges(0, 127, 10, 20);
    const struct {
        const char* text;
        // The share is (number - 10) / 10: 15 gives 0.5, and 100 gives 9, held at 1. Text after
        // the number is ignored, so "12.5 dB" gives 0.25.
        float value;
    } cases[] = {{"15", 0.5f}, {"100", 1}, {"-3", 0}, {"12.5 dB", 0.25f}, {"nan", 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(editor_->CommitAssignedValue(1, c.text)) << c.text;
        EXPECT_NEAR(C().GetPoint(1)->value, c.value, 1e-5) << c.text;
    }
    EXPECT_TRUE(editor_->CommitAssignedValue(0, "20"));
    EXPECT_EQ(C().GetPoint(0)->value, 1.0f) << "an end point's value may change";
    // With the limits swapped the same formula still works: (12 - 20) / (10 - 20) = 0.8.
    Ranges(0, 127, 20, 10);
    EXPECT_TRUE(editor_->CommitAssignedValue(1, "12"));
    EXPECT_NEAR(C().GetPoint(1)->value, 0.8f, 1e-5) << "a falling range";
    const int changes = changes_;
    // Equal limits leave a span of zero to divide by, so the commit must return false and keep
    // both the value and the change count.
    Ranges(0, 127, 5, 5);
    EXPECT_FALSE(editor_->CommitAssignedValue(1, "5")) << "an empty range";
    EXPECT_NEAR(C().GetPoint(1)->value, 0.8f, 1e-5);
    EXPECT_EQ(changes_, changes);
}

TEST_F(TransferFunctionValues, AFrameOfAnotherShapeDrawsItsLargestSquare) {
    UseTheme();
    RegisterWorkspaceColors();
    // The frame is 200 wide and 160 high, so the square is 160 px and ends at x 180. The probe at
    // 190 is still inside the frame. The curve is flat at 1, so its fill covers the square's full
    // height.
    Build(Curve({{0, 1}, {1, 1}}), PRect(20, 10, 220, 170));
    Redraw(0xff000000);
    const uint32_t fill = ResolveColor(0x270000);
    EXPECT_EQ(Pixel(30, 100), fill);
    EXPECT_EQ(Pixel(175, 100), fill) << "inside the 160 px square";
    EXPECT_NE(Pixel(190, 100), fill) << "right of the square";
    // Now the height is the longer side: the square ends at y 170, and the probe at 190 lies in
    // the frame's unused strip.
    Build(Curve({{0, 1}, {1, 1}}), PRect(20, 10, 180, 210));
    Redraw(0xff000000);
    EXPECT_EQ(Pixel(100, 160), fill);
    EXPECT_NE(Pixel(100, 190), fill) << "below the square";
}

}  // namespace
