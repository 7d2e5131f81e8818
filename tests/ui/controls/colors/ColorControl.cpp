// Colour controls: the percentage encoding of link amounts, the captions a bound token's
// link gives the two fields, the swatch's shape, rim and press area in either layout, and
// the value a control reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "base/pixels/ColorBlend.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/colors/ColorLinkCodes.h"
#include "ui/controls/colors/UIColorControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/widgets/fields/UIMenuField.h"

// gtest finds this overload by argument-dependent lookup, which is why it stands outside the
// unnamed namespace below. Moved in there it would no longer be found when a rectangle comparison
// fails.
void PrintTo(const PRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// A token code leaves its low 16 bits zero. A link is the followed token's code with the kind in
// bits 8 to 15 and the amount in bits 0 to 7: window background lightened by 5 % is 0xf00000 | 1
// << 8 | 13 = 0xf0010d.
constexpr uint32_t kButtonBackground = 0xb00000;
constexpr uint32_t kWindowBackground = 0xf00000;

// Tests build controls through Control(), which hangs them in the root's tree. A control removed
// from that tree must not be used again.
class ColorControlTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
        win_ = &Window(400, 200);
    }
    static UIColorManager* Manager() { return UIColorManager::Current(); }
    // A control bound to the token (when not 0) and laid out at its preferred size at (x, y),
    // as a layout would place it.
    UIColorControl* Control(float swatchWidth, float swatchHeight, bool withMenus, bool horizontal,
                            uint32_t token = 0, float x = 10, float y = 10) {
        // The false between swatch height and withMenus is the same in every control built here;
        // the tests vary only the arguments around it.
        auto* control = new UIColorControl(Manager(), swatchWidth, swatchHeight, false, withMenus,
                                           horizontal, "Color", 40);
        Root()->AddChild(control);
        // Token 0 means no binding at all, so the control stays in custom mode and SetCustomColor
        // or SetCustomHCL decides what it shows.
        if (token != 0) control->SetColorToken(token);
        // The 1 by 1 frame only fixes the top left corner. The preferred size is read after
        // ComputeLimits, and Relayout then grows the frame to it: a 30 by 20 swatch without menus
        // at (10, 10) ends as (10, 10, 40, 30).
        control->SetFrame(PRect(x, y, x + 1, y + 1));
        control->ComputeLimits();
        control->Relayout(control->PrefW(), control->PrefH());
        return control;
    }
    HeadlessWindow* win_ = nullptr;
};

TEST(ColorLinkCodes, PercentagesEncodeIntoAmountsAndBack) {
    struct Case {
        int32_t percent;
        uint8_t amount;
    };
    // Every 5 % is a step of 13, so 20 % is 4 * 13 = 52. Negative values count down from 255: -20
    // % is 255 - 52 = 203. At 100 % the product 260 no longer fits the byte and ends at 255; -100
    // % ends at 1, because 0 already stands for no change.
    const Case cases[] = {{0, 0},     {5, 13},    {20, 52},   {50, 130}, {95, 247}, {100, 255},
                          {-10, 229}, {-20, 203}, {-50, 125}, {-95, 8},  {-100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(EncodeLinkPercentage(c.percent), c.amount);
        EXPECT_EQ(DecodeLinkPercentage(c.amount), c.percent);
    }
    EXPECT_EQ(EncodeLinkPercentage(150), 255) << "beyond 100 % the byte's end";
    EXPECT_EQ(EncodeLinkPercentage(-150), 1);
    // 255 - 140 = 115 holds eight whole steps of 13, and 8 * 5 gives 40. Rounding to the nearest
    // step would give nine and -45.
    EXPECT_EQ(DecodeLinkPercentage(140), -40) << "no multiple of 13: counted down from 255";
}

TEST_F(ColorControlTest, BindingATokenCaptionsItsLink) {
    struct Case {
        const char* what;
        uint32_t kind;
        uint8_t amount;
        const char* transformation;
    };
    // Amounts follow the 13-per-5 % encoding, so 65 reads as 25 %. Only hue is listed with a
    // negative percentage: 125 is 255 - 130, thus -50 %. Black or white shows no percentage,
    // whatever its amount.
    const Case cases[] = {
        {"plain link", 0, 0, "+"},
        {"lighten all the way", 1, 255, "Lighten By 100%"},
        {"darken", 2, 52, "Darken By 20%"},
        {"opacity", 3, 255, "Set Opacity To 100%"},
        {"saturate", 4, 26, "Saturate By 10%"},
        {"desaturate", 5, 65, "Desaturate By 25%"},
        {"black or white", 8, 140, "Auto Black Or White"},
        {"hue up", 11, 130, "Change Hue By 50%"},
        {"hue down", 11, 125, "Change Hue By -50%"},
        {"a kind the menus do not offer keeps the caption", 6, 13, "Lighten By 5%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new control, so the only earlier caption that can show through is the
        // "Lighten By 5%" set up just below, not one from the previous case.
        UIColorControl* control = Control(0, 20, true, true);
        // The caption a former binding left.
        Manager()->SetColor(kButtonBackground, kWindowBackground | 1 << 8 | 13);
        control->SetColorToken(kButtonBackground);
        Manager()->SetColor(kButtonBackground, kWindowBackground | c.kind << 8 | c.amount);
        // This binds the token the control already has. The link must be read again all the same,
        // since only its value has changed; skipping an unchanged token would leave the old
        // caption standing.
        control->SetColorToken(kButtonBackground);
        EXPECT_STREQ(control->TokenField()->GetSecondText(), "Button background");
        EXPECT_STREQ(control->TokenField()->GetCaption(), "Same As 'Window background'");
        EXPECT_STREQ(control->TransformField()->GetCaption(), c.transformation);
        EXPECT_TRUE(control->TransformField()->IsEnabled());
        EXPECT_EQ(control->GetValue(), kButtonBackground) << "a token control's value is its code";
        Root()->RemoveChild(control, false);  // and deletes it
    }

    UIColorControl* own = Control(0, 20, true, true);
    // A value with a non-zero top byte is the token's own colour, not a link, so there is no
    // followed token whose colour could be transformed.
    Manager()->SetColor(kButtonBackground, 0xff123456);
    own->SetColorToken(kButtonBackground);
    EXPECT_STREQ(own->TokenField()->GetCaption(), "Custom");
    EXPECT_STREQ(own->TransformField()->GetCaption(), "+");
    EXPECT_FALSE(own->TransformField()->IsEnabled())
        << "no transformation can be stored on a token with its own colour";
}

TEST_F(ColorControlTest, SquareSwatchIsDrawnOpaqueWithAContrastingRim) {
    struct Case {
        const char* what;
        uint32_t colour;
        uint32_t rimOverlay;
    };
    // The overlays are white or black at alpha 0x40, about a quarter. The grey 0x8c8c8c has all
    // channels at 140, so its luminance is 140 however the channels are weighted, which pins the
    // dark side of the threshold.
    const Case cases[] = {
        {"dark colour, light rim", 0xff202040, 0x40ffffff},
        {"light colour, dark rim", 0xffe0e0c0, 0x40000000},
        {"luminance 140 still counts as dark", 0xff8c8c8c, 0x40ffffff},
        {"translucent colour drawn opaque", 0x80ff0000, 0x40ffffff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manager()->SetColor(kButtonBackground, c.colour);
        UIColorControl* control = Control(30, 20, false, true, kButtonBackground);
        // The green backdrop occurs in none of the cases, so a pixel the control left alone can be
        // told from one it painted.
        Redraw(0xff00ff00);
        const PRect s = control->SwatchRect();
        EXPECT_EQ(s, PRect(10, 10, 40, 30));
        // Both expectations start from the colour with its alpha forced to 255: 0x80ff0000 must
        // give 0xffff0000 inside, and the rim is blended over that, not over the translucent
        // value.
        const uint32_t fill = c.colour | 0xff000000;
        EXPECT_EQ(Pixel(s.left + 15, s.top + 10), fill);
        const uint32_t rim = BlendColor(fill, c.rimOverlay);
        // One point on each of the four edges. Right and bottom are exclusive, so the last painted
        // column is right - 1 and the last row bottom - 1.
        for (PPoint p : {PPoint(s.left, s.top + 5), PPoint(s.right - 1, s.top + 5),
                         PPoint(s.left + 5, s.top), PPoint(s.left + 5, s.bottom - 1)})
            EXPECT_EQ(Pixel(p.x, p.y), rim) << p.x << "," << p.y;
        EXPECT_EQ(Pixel(s.right, s.top + 5), 0xff00ff00u) << "nothing right of the swatch";
        SavePicture(*win_->Bitmap(), "color-control-square");
        // All cases place their control at the same spot, so one left in the tree would lie under
        // or over the next.
        Root()->RemoveChild(control, false);  // and deletes it
    }
}

TEST_F(ColorControlTest, SwatchLiesBesideOrBelowTheFieldsAndTakesThePresses) {
    struct Case {
        const char* what;
        float swatchWidth;
        bool horizontal;
    };
    // A swatch width of 0 selects the round swatch, whose width then equals the height passed in.
    const Case cases[] = {
        {"round, horizontal", 0, true},
        {"square, horizontal", 30, true},
        {"round, vertical", 0, false},
        {"square, vertical", 30, false},
    };
    constexpr float h = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // win_ is pointed at this case's window, so nothing after this line may rely on the one
        // from SetUp.
        win_ = &Window(400, 200);
        HeadlessWindow& window = *win_;
        window.ShowWindow();
        Manager()->SetColor(kButtonBackground, 0xff3060c0);
        UIColorControl* control = Control(c.swatchWidth, h, true, c.horizontal, kButtonBackground);
        const PRect f = control->Frame(), token = control->TokenField()->Frame(),
                    transform = control->TransformField()->Frame();
        const float s = control->Spacing();
        const float width = c.swatchWidth != 0 ? c.swatchWidth : h;
        // Two spacings are counted, one between the fields and one before the swatch. Laid out
        // horizontally, the swatch takes the full height of the frame; vertically, it keeps the
        // height h and starts at the left edge.
        PRect expected;
        if (c.horizontal)
            expected = PRect(f.left + token.Width() + transform.Width() + 2 * s, f.top,
                             f.left + token.Width() + transform.Width() + 2 * s + width, f.bottom);
        else
            expected =
                PRect(f.left, f.top + token.Height() + transform.Height() + 2 * s, f.left + width,
                      f.top + token.Height() + transform.Height() + 2 * s + h);
        const PRect swatch = control->SwatchRect();
        EXPECT_EQ(swatch, expected);
        EXPECT_LE(c.horizontal ? transform.right : transform.bottom,
                  c.horizontal ? swatch.left : swatch.top)
            << "the swatch never covers the transformation field";

        Redraw(0xff00ff00);
        SavePicture(*window.Bitmap(), (std::string("color-control-") + c.what).c_str());
        // Rounded down to a whole pixel row, because the swatch can have an odd height.
        const float midY = swatch.top + std::floor(swatch.Height() / 2);
        if (c.swatchWidth == 0) {
            EXPECT_EQ(Pixel(swatch.left, swatch.top), 0xff00ff00u) << "round corners stay clear";
            EXPECT_EQ(Pixel(swatch.left, midY) & 0xffffff, 0u) << "a black rim";
        }
        // Only the blue channel is compared, and loosely: 0xc0 give or take 0x30. The green
        // backdrop has no blue, so a swatch that was not drawn still fails.
        const uint32_t centre = Pixel(swatch.left + width / 2, midY);
        EXPECT_NEAR(static_cast<int>(centre & 0xff), 0xc0, 0x30) << std::hex << centre;

        // The window's press search brings a press on the swatch to the control and one on
        // a field to the field.
        EXPECT_EQ(window.FindElementAt(PPoint(swatch.left + 1, midY), false, true), control);
        EXPECT_EQ(window.FindElementAt(PPoint(token.right - 4, token.top + 4), false, true),
                  control->TokenField());
        // Presses: only the swatch opens a selector.
        const int before = window.CountLayers();
        // These presses go straight to the control, past the window's search, so the control
        // itself has to reject them. The last two lie on the exclusive right and bottom edges, one
        // pixel outside.
        for (PPoint p :
             {PPoint(token.left + 2, token.top + 2), PPoint(transform.left + 2, transform.top + 2),
              PPoint(swatch.right, swatch.top + 1), PPoint(swatch.left, swatch.bottom)})
            control->MouseDown(p, 1, 1, 0);
        EXPECT_EQ(window.CountLayers(), before) << "presses outside the swatch open nothing";
        // The press area is the whole rectangle, even for the round swatch whose corners are not
        // painted. Each press adds a layer of its own, hence two more in the end.
        control->MouseDown(PPoint(swatch.left, swatch.top), 1, 1, 0);
        control->MouseDown(PPoint(swatch.right - 1, swatch.bottom - 1), 1, 1, 0);
        EXPECT_EQ(window.CountLayers(), before + 2) << "both corners of the swatch open one";
    }
}

TEST_F(ColorControlTest, WithoutMenusTheControlIsAFixedSwatch) {
    // Without menus there are no field children and TokenField() is null, so callers must check it
    // before use. The round swatch is 24 by 24 and cannot stretch, as minimum and maximum agree.
    UIColorControl* round = Control(0, 24, false, true);
    EXPECT_EQ(round->CountChildren(), 0);
    EXPECT_EQ(round->Frame(), PRect(10, 10, 34, 34));
    EXPECT_FLOAT_EQ(round->MinW(), 24);
    EXPECT_FLOAT_EQ(round->MaxW(), 24);
    EXPECT_EQ(round->SwatchRect(), round->Frame());
    EXPECT_EQ(round->TokenField(), nullptr);

    // Placed at x = 60, clear of the round swatch, which ends at 34.
    UIColorControl* square = Control(40, 16, false, false, 0, 60, 10);
    EXPECT_EQ(square->Frame(), PRect(60, 10, 100, 26));
    // The alpha of 0x80 survives in the reported value, while the swatch paints the same colour
    // opaque.
    square->SetCustomColor(0x80336699, true);
    EXPECT_EQ(square->GetValue(), 0x80336699u) << "a custom control's value is the colour";
    EXPECT_FALSE(square->IsTokenMode());
    Redraw();
    EXPECT_EQ(Pixel(80, 18), 0xff336699u);
}

TEST_F(ColorControlTest, HCLModeShowsAndReportsTheCustomHCL) {
    UIColorControl* control = Control(30, 20, false, true);
    control->hclMode = true;
    control->SetCustomColor(0xff2080c0, false);
    // Kept for the end of the test, where the selector's state is compared with it.
    const ui_hcl_color stored = control->GetCustomHCL();
    uint32_t back = 0;
    HCLToARGB(&back, &stored);
    // Goes through the four channels, alpha included. The way through floating-point HCL may cost
    // one step per channel, so GetValue() is compared with the colour converted back, not with the
    // original.
    for (int shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR((back >> shift) & 0xff, (0xff2080c0u >> shift) & 0xff, 1)
            << "the colour converted to HCL";
    EXPECT_EQ(control->GetValue(), back);

    const ui_hcl_color grey{0, 0, 0.6f, 1};
    control->SetCustomHCL(grey, true);
    uint32_t expected = 0;
    HCLToARGB(&expected, &grey);
    EXPECT_EQ(control->GetValue(), expected);
    Redraw();
    EXPECT_EQ(Pixel(25, 20), expected | 0xff000000) << "the swatch shows the HCL colour set";

    // Bound to a token, the value is the token's code and the selector starts from the
    // token's colour.
    Manager()->SetColor(kButtonBackground, 0xff2080c0);
    // The token holds the same colour that gave the stored HCL, while the control still carries
    // the grey set above. A selector starting from that grey would show a hue of 0 and fail below.
    control->SetColorToken(kButtonBackground);
    EXPECT_EQ(control->GetValue(), kButtonBackground);
    // The press at the swatch's centre has to come first: opening the selector is what fills
    // HCLState() from the token.
    control->MouseDown(PPoint(25, 20), 1, 1, 0);
    EXPECT_NEAR(control->HCLState().hue, stored.hue, 0.01f);
    EXPECT_NEAR(control->HCLState().lightness, stored.lightness, 0.001f);
}

}  // namespace
