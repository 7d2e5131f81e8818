// The element hider: its square's size, the triangle it draws in each state, the press
// that toggles (not near the edge), the variable it writes only on a change, and the
// layout that closes the hidden element's room.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/fields/UIElementHider.h"
#include "ui/widgets/lists/UIList.h"

namespace {

// Checks a hider together with the element it shows and hides. Column stacks a hider, a controlled
// element and a neighbour in the window's root; tests then press the hider or call SetShown and
// read the visibility, the bound variable, the neighbour's place or the drawn pixels. A change of
// visibility moves the neighbour only at the next Draw, so layout checks draw first. Box makes the
// plain elements for this, 100 wide and of a fixed height h.
UIElement* Box(float h) {
    return new UIElement(PRect(0, 0, 100, h), "box", 0, 100, 100, h, h, 0, 0);
}

// Holds the column's parts for the tests that call Column. The pointers stay null until then, so
// Headless and PressAt can be used only after a window, or a column, exists.
class ElementHider : public WidgetTest {
protected:
    // A vertical column: a hider, the element it controls, and one below it.
    void Column(bool shown) {
        Window(200, 200);
        // The root is the column, so that the window's layout pass reaches it.
        column_ = Root();
        column_->SetGroupType(UI_VERTICAL);
        element_ = Box(40);
        below_ = Box(30);
        hider_ = new UIElementHider(element_, shown, &variable_, nullptr);
        column_->AddChild(hider_);
        column_->AddChild(element_);
        column_->AddChild(below_);
        // Constructing the hider does not change its element's visibility, so a column that starts
        // closed has to hide it here to agree with the hider.
        if (!shown) element_->Hide();
        // Limits come before Relayout, which shares out the space by them. The Draw after it
        // settles the frames that the tests start from.
        column_->ComputeLimits();
        column_->Relayout(200, 200);
        Headless().Draw();
    }
    HeadlessWindow& Headless() { return *static_cast<HeadlessWindow*>(Root()->Window()); }
    void PressAt(float dx, float dy) {
        // The offsets are measured from the hider's own corner, so a test need not know where the
        // column put it.
        const PRect f = hider_->Frame();
        hider_->MouseDown(PPoint(f.left + dx, f.top + dy), 1, 1, 0);
    }

    UIElement* column_ = nullptr;
    UIElement* element_ = nullptr;
    UIElement* below_ = nullptr;
    UIElementHider* hider_ = nullptr;
    // Starts at -7, a value that is neither 0 nor 1, so any write by the hider can be seen.
    int32_t variable_ = -7;
};

TEST_F(ElementHider, TheSquareIsOneTextHigh) {
    UIElementHider system(nullptr, true, nullptr, nullptr);
    system.ComputeOwnSize();
    const float textHeight = PFontEngine::Instance()->TextHeight(nullptr);
    EXPECT_EQ(system.Side(), textHeight) << "the sample text's height plus 1";
    EXPECT_EQ(system.PrefW(), textHeight);
    EXPECT_EQ(system.PrefH(), textHeight);

    PFont* font = PFontEngine::Instance()->GetFont("Roboto", 0, 30);
    ASSERT_NE(font, nullptr);
    int32_t a = 0, d = 0, l = 0;
    font->GetHeight(&a, &d, &l);
    UIElementHider sized(nullptr, true, nullptr, font);
    // Read without ComputeOwnSize, so the side must be set by the constructor. It comes from the
    // first two heights; l plays no part.
    EXPECT_EQ(sized.Side(), static_cast<float>(a - d));
    // Gives back the font obtained from GetFont above.
    font->Release();

    UIElement element(PRect(0, 0, 10, 10), "e", 0, 10, 10, 10, 10, 0, 0);
    UIElementHider hider(&element, true, nullptr, nullptr);
    // This flag is what lets the layout close the room of a hidden element.
    EXPECT_TRUE(element.Flags() & UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
    EXPECT_EQ(element.HideCount(), 0) << "the constructor leaves the element as it is";
}

TEST_F(ElementHider, APressTogglesUnlessItGrazesTheEdge) {
    Column(true);
    const float s = hider_->Side();
    struct Case {
        float dx, dy;
        bool toggles;
    };
    // With s the side, offsets 2 and s - 3 toggle while 1 and s - 2 do not. One coordinate too
    // near an edge is enough to refuse the press, even when the other is in the middle.
    const Case cases[] = {
        {s / 2, s / 2, true}, {2, 2, true},          {s - 3, s - 3, true},  {1, s / 2, false},
        {s / 2, 1, false},    {s - 2, s / 2, false}, {s / 2, s - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // The state carries over from case to case, so the expectation is relative to what it was
        // just before this press.
        const bool before = hider_->IsShown();
        PressAt(c.dx, c.dy);
        EXPECT_EQ(hider_->IsShown(), c.toggles ? !before : before);
        EXPECT_EQ(element_->IsHidden(), !hider_->IsShown());
    }
}

TEST_F(ElementHider, TheVariableIsWrittenOnlyOnAChange) {
    Column(true);
    hider_->SetShown(true);
    EXPECT_EQ(variable_, -7) << "the same state writes nothing";
    hider_->SetShown(false);
    EXPECT_EQ(variable_, 0);
    // Put back to -7, so the repeated call below would be caught if it wrote another 0.
    variable_ = -7;
    hider_->SetShown(false);
    EXPECT_EQ(variable_, -7);
    hider_->SetShown(true);
    EXPECT_EQ(variable_, 1);
}

TEST_F(ElementHider, TheNeighboursTakeTheHiddenElementsRoom) {
    Column(true);
    const float shownTop = below_->Frame().top;
    // Without this the neighbour might not stand below the element at all, and moving up would
    // prove nothing.
    ASSERT_GE(shownTop, element_->Frame().bottom);
    hider_->SetShown(false);
    Headless().Draw();
    // 40 is the element's height. The neighbour may rise further, for instance by spacing that
    // goes with the element.
    EXPECT_LE(below_->Frame().top, shownTop - 40) << "moved up into its room";
    hider_->SetShown(true);
    Headless().Draw();
    EXPECT_EQ(below_->Frame().top, shownTop);
    EXPECT_FALSE(element_->IsHidden());
}

TEST_F(ElementHider, DrawsTheTriangleOfItsState) {
    UseTheme();
    const PBufferWindow* expanded = nullptr;
    const PBufferWindow* collapsed = nullptr;
    Column(true);
    // Made at the hider's own side, so the pictures and the drawn square can be compared pixel by
    // pixel.
    UIList::MakeExpanderIcons(&expanded, &collapsed, static_cast<int32_t>(hider_->Side()));
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        hider_->SetShown(shown);
        Redraw(0xff000000);
        SavePicture(*Root()->Window()->Bitmap(), shown ? "hider-open" : "hider-closed");
        // The drawn square against each triangle blended onto black: the state's one fits.
        auto distance = [&](const PBufferWindow* triangle) {
            int64_t sum = 0;
            const PRect f = hider_->Frame();
            for (int y = 0; y < triangle->height; ++y)
                for (int x = 0; x < triangle->width; ++x) {
                    const uint32_t p = triangle->GetPixelAt(x, y);
                    const uint32_t a = p >> 24;
                    const uint32_t drawn =
                        Pixel(f.left + static_cast<float>(x), f.top + static_cast<float>(y));
                    for (int shift = 0; shift < 24; shift += 8) {
                        // On black, blending reduces to colour times alpha over 255: a channel of
                        // 200 at alpha 128 should be drawn as 100. The absolute differences of the
                        // three channels are added up.
                        const int64_t want = ((p >> shift) & 0xff) * a / 255;
                        const int64_t got = (drawn >> shift) & 0xff;
                        sum += want > got ? want - got : got - want;
                    }
                }
            return sum;
        };
        const int64_t own = distance(shown ? expanded : collapsed);
        const int64_t other = distance(shown ? collapsed : expanded);
        // An exact match is not required, as rounding may differ. The right triangle has to be
        // more than four times closer than the wrong one.
        EXPECT_LT(own * 4, other);
    }
}

TEST_F(ElementHider, WithoutAnElementOnlyItsStateChanges) {
    Window(100, 100);
    auto* hider = Place(new UIElementHider(nullptr, false, nullptr, nullptr), PRect(0, 0, 20, 20));
    // The middle of the 20 x 20 square, clear of the edge. With no element set, the press must
    // still flip the state.
    hider->MouseDown(PPoint(10, 10), 1, 1, 0);
    EXPECT_TRUE(hider->IsShown());
    UIElement* element = Place(Box(10), PRect(0, 30, 100, 40));
    element->Hide();
    // Passing false sets the hider's state back from the true that the press left, so the
    // SetShown(true) below is a change and reaches the element.
    hider->SetElement(element, false, nullptr);
    EXPECT_TRUE(element->IsHidden()) << "SetElement changes no visibility";
    hider->SetShown(true);
    EXPECT_FALSE(element->IsHidden());
}

}  // namespace
