// The slider drawn: every style at the start, the middle and the end, enabled and
// disabled, with the pixels where a rule fixes them (the cut at the knob, the style's
// colours, the knob indicator), the colours of the texts and the range texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/pixels/ColorBlend.h"
#include "base/pixels/ColorConversions.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/draw/ColorSpaces.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// The slider lies at (L, T) in the window and is W wide, so column x of its track is read at
// window pixel L + x: column 100 is pixel 110.
constexpr float L = 10, T = 10, W = 200;
// An opaque background of known colour, so that the tests can compute what a translucent track
// looks like once it is blended.
constexpr uint32_t kBackground = 0xff000000;

uint32_t Token(uint32_t token) {
    return UIColorManager::Instance()->GetColor(token);
}

// Colours equal within the rounding of a blend (opaque fills keep 1/256 of what is below).
::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 2) {
    // Shifts 0, 8 and 16 visit blue, green and red. The alpha byte is not compared, so a wanted
    // colour may be passed with whatever alpha it carries.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((got >> shift) & 0xff);
        const int b = static_cast<int>((want >> shift) & 0xff);
        if (std::abs(a - b) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof(text), "0x%08x is not 0x%08x", got, want);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// The result is forced opaque so that it can be the colour below in a further blend, as for a fill
// over a track that already lies on the background.
uint32_t Over(uint32_t below, uint32_t colour) {
    return BlendColor(below, colour) | 0xff000000u;
}

// The hue strips add a step per column, in float.
float Accumulated(int columns, float step) {
    float sum = 0;
    // Repeated addition rounds at each step, so the sum can differ in its last bits from columns *
    // step, and a hue cut to an integer could then land one off. A count of zero or less gives 0.
    for (int i = 0; i < columns; ++i) sum += step;
    return sum;
}

// The hue is narrowed to a byte, so callers have to stay within 0 to 255. The strips do: column
// 191 is the furthest sampled, and 190 steps of 1.275 make about 242.
uint32_t Hsv(int hue, uint8_t s, uint8_t v) {
    uint8_t r, g, b;
    HSVToRGB(static_cast<uint8_t>(hue), s, v, r, g, b);
    return 0xff000000u | r << 16 | g << 8 | b;
}

// Fixture for tests that build a slider in a headless window, redraw it and read pixels back. A
// test sets the style, position and flags first, calls Redraw, and then compares Pixel values with
// colours it computes itself from the theme's tokens, so the theme is chosen in SetUp before a
// token is read.
class SliderDrawing : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
    }
    // A slider 200 wide at (10, 10) without its value text, so that the track shows.
    UISliderControl* Make(uint8_t style, float position, uint32_t a = 0, uint32_t b = 0,
                          uint32_t flags = UISliderControl::kNoValueText) {
        // The window comes first, because the slider is placed into it. A new slider for each call
        // means that a loop over cases carries no style, range or enabled state from one case to
        // the next.
        Window(240, 48);
        slider_ = new UISliderControl(W, "Level", "%.0f", 0, 100, nullptr, nullptr, nullptr, flags);
        // The slider reports its own height and the rectangle is built from it, which keeps Mid
        // and Bottom in step with what is drawn.
        Place(slider_, PRect(L, T, L + W, T + slider_->Height()));
        slider_->SetStyle(style, a, b);
        slider_->SetPosition(position);
        return slider_;
    }
    // The floor keeps the sample on a whole pixel row when the height is odd: a height of 25 gives
    // row 10 + 12 = 22.
    float Mid() const { return T + std::floor(slider_->Height() / 2); }
    // Measures the value text as it stands at the moment of the call, so the tests ask for it
    // after Redraw.
    float ValueTextWidth() const {
        PTextLayout measured(slider_->ValueText()->Text(), slider_->ValueText()->Font(), 0);
        return static_cast<float>(measured.Width());
    }
    float Bottom() const { return T + slider_->Height(); }
    // The track column where the knob cuts. Adding 0.4 before the floor moves a fraction of .6 or
    // more up to the next column and also lifts a product that lands a hair below a whole number.
    // Position 0.25 gives floor(50.4) = 50.
    static int32_t Knob(float position) {
        return static_cast<int32_t>(std::floor(W * position + 0.4f));
    }

    // The slider made last, and null until a test makes one. Mid, Bottom and ValueTextWidth
    // dereference it without a check, so they may be called only after that.
    UISliderControl* slider_ = nullptr;
};

TEST_F(SliderDrawing, EveryStyleAtTheStartTheMiddleAndTheEnd) {
    const uint32_t fill = Token(0xe50000), track = Token(0xe40000);
    // The track is blended onto the background first, since the fill is then drawn over that
    // result and not over the bare token colour.
    const uint32_t trackOnBackground = Over(kBackground, track);
    struct Case {
        uint8_t style;
        uint32_t a, b;
        // The colour of column x (0-based from the track's left) left and right of the knob.
        std::function<uint32_t(int x, float position)> left, right;
    };
    // Used for style 6, which has a second part at its right end with a colour of its own.
    const uint32_t rightPart = Token(0xe50be6);
    ui_hcl_color hcl;
    // Along the strip of style 10 only the hue changes. Chroma and luminance stay as this one HSV
    // colour gives them, so the lambdas copy hcl and replace its hue.
    HSVToHCL(&hcl, 0, 80, 206);
    const Case cases[] = {
        {0, 0, 0, [&](int, float) { return Over(trackOnBackground, fill); },
         [&](int, float) { return trackOnBackground; }},
        {1, 200, 220,
         [](int x, float) {
             // The strip starts one column in, hence x - 1. Column 8 has taken 7 steps of 255 /
             // 200 = 1.275, which makes 8.925 and is cut to hue 8.
             return Hsv(static_cast<int>(Accumulated(x - 1, 255.0f / W)), 200, 220);
         },
         [](int x, float) {
             return Hsv(static_cast<int>(Accumulated(x - 1, 255.0f / W)), 200, 220);
         }},
        {3, 0, 0, [&](int, float) { return track; }, [&](int, float) { return track; }},
        {4, 0xff2050a0, 0xff404040, [](int, float) { return 0xff2050a0u; },
         [](int, float) { return 0xff404040u; }},
        {5, 0, 0xff404040,
         [](int, float p) {
             // The level colour is red with yellow laid over it up to the middle, then yellow with
             // green over it. The factor 511 stretches half the range to an alpha of 0 to 255:
             // 0.25 gives 127, and 1.0 gives 0.5 * 511 = 255. At exactly 0.5 the second branch
             // adds green with alpha 0, which leaves yellow.
             return p < 0.5f
                        ? BlendColor(0xffff0000u,
                                     (static_cast<uint32_t>(p * 511) << 24) | 0xffe800u)
                        : BlendColor(0xffffe800u,
                                     (static_cast<uint32_t>((p - 0.5f) * 511) << 24) | 0x5bef71u);
         },
         [](int, float) { return 0xff404040u; }},
        {6, 0, 0, [&](int, float) { return Over(trackOnBackground, fill); },
         [&](int, float) { return Over(trackOnBackground, rightPart); }},
        {10, 0, 0,
         [&](int x, float) {
             ui_hcl_color c = hcl;
             // Each column adds 360 / 200 = 1.8 degrees, so column 8 has hue 7 * 1.8 = 12.6. The
             // fmod keeps a sum that reaches 360 inside the circle.
             c.hue = std::fmod(Accumulated(x - 1, 360.0f / W), 360.0f);
             uint32_t out = 0;
             HCLToARGB(&out, &c);
             return out;
         },
         [&](int x, float) {
             ui_hcl_color c = hcl;
             c.hue = std::fmod(Accumulated(x - 1, 360.0f / W), 360.0f);
             uint32_t out = 0;
             HCLToARGB(&out, &c);
             return out;
         }},
    };
    for (const Case& c : cases) {
        for (float p : {0.0f, 0.25f, 0.5f, 1.0f}) {
            SCOPED_TRACE("style " + std::to_string(c.style) + " at " + std::to_string(p));
            Make(c.style, p, c.a, c.b);
            // Style 6 needs its second value as well. That value counts from the right end, so 25
            // of 100 puts the second knob at 1 - 0.25 = 0.75.
            if (c.style == 6) {
                slider_->twoSided = true;
                slider_->SetValue2(25, 1);  // its knob at 0.75
            }
            Redraw(kBackground);
            const int u = Knob(p);
            const int h = c.style == 6 ? Knob(0.75f) : u;
            // Columns clear of the rounded ends and of the knob indicator.
            for (int x = 8; x < W - 8; x += 3) {
                // The indicator covers columns u to u + 2. One more column on each side is left
                // out, so that a rounding of the knob position does not fail the test.
                if (x >= u - 1 && x <= u + 3) continue;
                if (c.style == 6 && x >= h - 6 && x <= h + 6) continue;
                // For style 6 the right part wins where the two overlap: at position 1 the first
                // knob is at column 200 and the second at 150, and columns from 150 on still have
                // to show the right colour.
                const bool right = c.style == 6 ? x >= h : x >= u;
                const bool left = !right && x < u;
                // Between the two knobs of style 6 neither colour applies. At position 0.25 that
                // is columns 50 to 149, which are passed over.
                if (!left && !right) continue;
                const uint32_t want = left ? c.left(x, p) : c.right(x, p);
                // An assertion rather than an expectation: the first wrong column ends the test,
                // instead of one message for every third column of the track.
                ASSERT_TRUE(Near(Pixel(L + x, Mid()), want)) << "column " << x;
            }
        }
    }
}

TEST_F(SliderDrawing, TheGradientRunsFromBlackToWhite) {
    Make(2, 0.5f);
    Redraw();
    // The samples lie one column inside the ends. A ramp of 255 over 200 columns moves about 1.3
    // per column, so the tolerance is a little wider than the usual 2.
    EXPECT_TRUE(Near(Pixel(L + 1, Mid()), 0xff000000, 3));
    EXPECT_TRUE(Near(Pixel(L + W - 2, Mid()), 0xffffffff, 3));
    uint32_t before = 0;
    for (int x = 1; x < W - 1; x += 10) {
        // The samples are columns 1, 11, 21 and so on. Column 101 is the black middle of the knob
        // indicator at position 0.5 and would break the rising order.
        if (x >= Knob(0.5f) - 1 && x <= Knob(0.5f) + 3) continue;
        // In a grey the three channels are equal, so the lowest byte alone is enough to compare.
        const uint32_t grey = Pixel(L + x, Mid()) & 0xff;
        EXPECT_GE(grey, before) << x;
        before = grey;
    }
}

TEST_F(SliderDrawing, TheKnobIndicator) {
    struct Case {
        uint8_t style;
        uint32_t flags;
        bool knob;
    };
    const Case cases[] = {
        {0, UISliderControl::kNoValueText, false},
        {1, UISliderControl::kNoValueText, true},
        {3, UISliderControl::kNoValueText, true},
        {4, UISliderControl::kNoValueText, true},
        {10, UISliderControl::kNoValueText, true},
        {4, UISliderControl::kNoValueText | UISliderControl::kNoKnob, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        Make(c.style, 0.5f, 0xff2050a0, 0xff404040, c.flags);
        Redraw();
        const float u = static_cast<float>(Knob(0.5f));
        // Comparing the outcome with c.knob checks both directions: the mark has to be there when
        // it is wanted and absent when it is not. The indicator is a black column at u + 1 between
        // grey ones at u and u + 2.
        EXPECT_EQ(Pixel(L + 1 + u, T + 1) == 0xff000000, c.knob);
        EXPECT_EQ(Pixel(L + 1 + u, Bottom() - 2) == 0xff000000, c.knob);
        EXPECT_EQ(Pixel(L + u, Mid()) == 0xff666666, c.knob);
        EXPECT_EQ(Pixel(L + u + 2, Mid()) == 0xff666666, c.knob);
        if (c.knob) {
            EXPECT_NE(Pixel(L + u, T + 1), 0xff666666u) << "the grey columns are a pixel shorter";
            EXPECT_NE(Pixel(L + 1 + u, Bottom() - 1), 0xff000000u) << "the black one ends at B-1";
        }
    }
    // A range has a second black column, and the right grey one moves beside it.
    Make(4, 0.25f, 0xff2050a0, 0xff404040);
    // Values 25 and 75 of 100 put the knobs at columns 50 and 150. Black is then expected at 51
    // and 151, grey at 50 and 152, and no grey at 52, where a single knob would have it.
    slider_->SetRangeMode(true);
    slider_->SetValues(25, 75);
    Redraw();
    const float u = static_cast<float>(Knob(0.25f)), h = static_cast<float>(Knob(0.75f));
    EXPECT_EQ(Pixel(L + 1 + u, Mid()), 0xff000000u);
    EXPECT_EQ(Pixel(L + 1 + h, Mid()), 0xff000000u);
    EXPECT_EQ(Pixel(L + u, Mid()), 0xff666666u);
    EXPECT_EQ(Pixel(L + h + 2, Mid()), 0xff666666u);
    EXPECT_NE(Pixel(L + u + 2, Mid()), 0xff666666u);
}

TEST_F(SliderDrawing, RangeFillsAndGrooves) {
    const uint32_t fill = Token(0xe50000), track = Token(0xe40000);
    const uint32_t trackOnBackground = Over(kBackground, track);
    for (uint8_t style : {0, 3}) {
        SCOPED_TRACE(static_cast<int>(style));
        Make(style, 0);
        slider_->SetRangeMode(true);
        slider_->SetValues(25, 75);
        Redraw();
        // Style 0 blends a translucent fill over the track, while style 3 shows the token colours
        // themselves. Column 100 lies between the knobs at 50 and 150, and column 190 lies outside
        // them.
        const uint32_t between = style == 0 ? Over(trackOnBackground, fill) : fill;
        const uint32_t outside = style == 0 ? trackOnBackground : track;
        EXPECT_TRUE(Near(Pixel(L + 100, Mid()), between));
        EXPECT_TRUE(Near(Pixel(L + 190, Mid()), outside));
        if (style == 3) {
            EXPECT_TRUE(Near(Pixel(L + 20, Mid()), track)) << "the groove left of the low knob";
            // Style 3 has a sunken look: a faint black line on the first inner row and a faint
            // white one on the last, both blended over the fill.
            EXPECT_TRUE(Near(Pixel(L + 100, T + 1), Over(fill, 0x22000000)));
            EXPECT_TRUE(Near(Pixel(L + 100, Bottom() - 2), Over(fill, 0x44ffffff)));
        }
    }
}

TEST_F(SliderDrawing, ALevelColourFollowsThePosition) {
    struct Case {
        float position;
        uint32_t colour;
    };
    // The last colour is written as a blend because an opaque fill keeps 1/256 of what is below,
    // so it may miss 0xff5bef71 by a step, and the comparison below has no tolerance.
    const Case cases[] = {
        {0, 0xffff0000},
        {0.5f, 0xffffe800},
        {1, BlendColor(0xffffe800, 0xff5bef71)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Colour A is passed as 0, so the colour read back after drawing has to come from the
        // slider's own position.
        Make(5, c.position);
        Redraw();
        EXPECT_EQ(slider_->styleColourA, c.colour) << "kept as the style's colour A";
    }
}

TEST_F(SliderDrawing, TextOnTheLevelColoursIsBlackOrWhiteByTheirLightness) {
    // The darkest and the lightest pixel of the track's inside between two columns.
    auto extremes = [&](float from, float to) {
        // The start values are reversed, white for the darkest and black for the lightest, so that
        // the first pixels replace them. An empty span returns them unchanged, and then both the
        // black and the white check fail instead of passing unnoticed.
        uint32_t dark = 0xffffffff, light = 0xff000000;
        auto sum = [](uint32_t c) { return ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff); };
        for (float x = from; x < to; ++x)
            for (float y = T + 2; y < Bottom() - 2; ++y) {
                const uint32_t p = Pixel(x, y);
                if (sum(p) < sum(dark)) dark = p;
                if (sum(p) > sum(light)) light = p;
            }
        return std::make_pair(dark, light);
    };
    // A channel limit tells text from the level colours themselves: red, yellow and green each
    // have a channel above 0x50, and none has all three above 0xb0, so the bare fill passes
    // neither as black nor as white.
    auto black = [](uint32_t c) {
        return ((c >> 16) & 0xff) < 0x50 && ((c >> 8) & 0xff) < 0x50 && (c & 0xff) < 0x50;
    };
    auto white = [](uint32_t c) {
        return ((c >> 16) & 0xff) > 0xb0 && ((c >> 8) & 0xff) > 0xb0 && (c & 0xff) > 0xb0;
    };
    struct Case {
        float position;
        // The rule turns between 0.2 and 0.3. There yellow lies over red with alpha 102 and 153,
        // which brings green to about 92 and 139, and the text changes from white to black.
        bool blackOnLeft;  // the level colour left of the knob is light
    };
    // 0.2: orange-red; 0.3: orange; 0.5: yellow; 0.75 and 1: greens. Right of the knob
    // the dark colour B carries white text.
    const Case cases[] = {{0.2f, false}, {0.3f, true}, {0.5f, true}, {0.75f, true}, {1, true}};
    for (bool enabled : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.position) + (enabled ? " enabled" : " disabled"));
            Window(240, 48);
            // Built here and not with Make, because flags of 0 keep the value text that this test
            // looks at.
            slider_ = new UISliderControl(W, "Output level", "%.1f", 0, 100, nullptr, nullptr,
                                          nullptr, 0);
            Place(slider_, PRect(L, T, L + W, T + slider_->Height()));
            slider_->SetStyle(5, 0, 0xff3a3a3a);
            slider_->SetPosition(c.position);
            slider_->SetEnabled(enabled);
            Redraw();
            const float cut = L + 1 + static_cast<float>(Knob(c.position));
            const float textEnd = L + 4 + ValueTextWidth();
            // The text starts 4 pixels in. Stopping before the cut keeps the indicator and the
            // colour on its right out of the sample, and stopping at the text's end leaves out
            // bare track.
            const auto [dark, light] = extremes(L + 4, std::min(cut - 1, textEnd));
            if (!enabled) {
                // Faint, but on the side of the lightness rule.
                const uint32_t level = slider_->styleColourA;
                // Disabled text is too faint for the fixed limits. Black text still pulls the
                // darkest pixel below the level colour and white text cannot, so the comparison
                // has to come out as blackOnLeft says.
                EXPECT_EQ(c.blackOnLeft, ColorLuminance(dark) < ColorLuminance(level));
                continue;
            }
            EXPECT_TRUE(c.blackOnLeft ? black(dark) : white(light));
            // Text right of the knob is judged only if it passes the cut by more than 4 pixels.
            // The sample starts at cut + 3, past the indicator, and so holds at least one column.
            if (textEnd > cut + 4) {
                const auto right = extremes(cut + 3, textEnd);
                EXPECT_TRUE(white(right.second)) << "on colour B";
            }
        }
    }
}

TEST_F(SliderDrawing, ASmallValueTextStaysLegible) {
    Window(240, 48);
    slider_ = Place(new UISliderControl(W, "Small", "%.0f", 0, 10, nullptr, nullptr, nullptr,
                                        UISliderControl::kSmallValueText),
                    PRect(L, T, L + W, T + 20));
    slider_->SetValue(4, 1);
    Redraw();
    ASSERT_NE(slider_->ValueText()->Font(), nullptr);
    EXPECT_GE(slider_->ValueText()->Font()->Size(), PFontEngine::kSmallestLegibleSize);
    // Its capitals stand at least 6 pixels high (at size 6 they stood 4).
    int32_t top = 100, bottom = -1;
    // Finds the first and last row with bright pixels in the text's columns. If nothing is bright,
    // the start values give -1 - 100 + 1 = -100, and the check for 6 rows fails.
    for (int32_t y = 0; y < 48; ++y)
        for (float x = L + 4; x < L + 4 + ValueTextWidth(); ++x)
            if (ColorLuminance(Pixel(x, static_cast<float>(y))) > 0xa0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(bottom - top + 1, 6);
}

TEST_F(SliderDrawing, DisabledHalvesTheAlphaOfTrackAndFill) {
    const uint32_t fill = Token(0xe50000), track = Token(0xe40000);
    // The shift halves the alpha, 0xff to 0x7f, but also moves its lowest bit into the red byte.
    // The mask drops that bit, and the colour bytes are taken from the unshifted value.
    auto half = [](uint32_t c) { return ((c >> 1) & 0x7f000000u) | (c & 0xffffffu); };
    Make(0, 0.5f);
    slider_->SetEnabled(false);
    Redraw(kBackground);
    // Track and fill are halved separately and blended in drawing order, so the fill lies over the
    // already faint track. Columns 50 and 150 are on either side of the knob at 100.
    const uint32_t trackDrawn = Over(kBackground, half(track));
    EXPECT_TRUE(Near(Pixel(L + 150, Mid()), trackDrawn));
    EXPECT_TRUE(Near(Pixel(L + 50, Mid()), Over(trackDrawn, half(fill))));
}

TEST_F(SliderDrawing, TextColoursAndTexts) {
    struct Case {
        uint8_t style;
        bool enabled;
        uint32_t text;
        uint32_t label;
    };
    const uint32_t themed = Token(0xe60000), labels = Token(0xe70000);
    // The hue styles 1 and 10 draw black text in place of the theme's colour. Disabling keeps the
    // lower 24 bits and sets the alpha to 0x60.
    const Case cases[] = {
        {0, true, themed, labels},
        {1, true, 0xff000000, 0xff000000},
        {10, true, 0xff000000, 0xff000000},
        {4, true, themed, labels},
        {0, false, (themed & 0xffffff) | 0x60000000, (labels & 0xffffff) | 0x60000000},
        {1, false, 0x60000000, 0x60000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + (c.enabled ? " enabled" : " disabled"));
        Window(240, 48);
        slider_ = Place(new UISliderControl(W, "Velocity", "%.0f", 0, 127, "0", "127", nullptr, 0),
                        PRect(L, T, L + W, T + 20));
        slider_->SetStyle(c.style, 255, 255);
        slider_->SetValue(64, 1);
        slider_->SetFormats("Velocity: %.0f", "%.0f left");
        slider_->SetEnabled(c.enabled);
        Redraw();
        EXPECT_EQ(slider_->ValueText()->Color(), c.text);
        // A disabled slider shows its name without the value. The right text, 127 - 64 = 63 when
        // enabled, is therefore checked only in that state.
        EXPECT_STREQ(slider_->ValueText()->Text(), c.enabled ? "Velocity: 64" : "Velocity");
        if (c.enabled) {
            EXPECT_EQ(slider_->RightText()->Color(), c.text);
            EXPECT_STREQ(slider_->RightText()->Text(), "63 left") << "(1 - position) x range";
        }
    }
}

// The generation panel's "1%" ... "100%": where the fill reaches over an end label, the fill
// is drawn, not the label over it; the unfilled track still shows the labels.
TEST_F(SliderDrawing, AFillReachingOverAnEndLabelHidesIt) {
    for (float position : {0.02f, 0.1f, 0.5f, 1.0f}) {
        SCOPED_TRACE(position);
        // The same slider is drawn without end labels and then with them, and the two pixel lists
        // have to match exactly, so a single pixel of label ink is enough to fail.
        std::vector<uint32_t> shown[2];
        for (int labelled = 0; labelled < 2; ++labelled) {
            Window(240, 48);
            slider_ =
                Place(new UISliderControl(W, nullptr, "[b]%0F%%[/b]", 1, 100,
                                          labelled ? "1%" : nullptr, labelled ? "100%" : nullptr,
                                          nullptr, UISliderControl::kNoValueText),
                      PRect(L, T, L + W, T + 20));
            slider_->SetPosition(position);
            Redraw();
            // The filled part and the first 30 pixels beyond: no part of a label the fill
            // reaches into is left standing.
            const int end = static_cast<int>(L) + Knob(position) + 30;
            // The compared span is clipped to the slider. At position 0.02 it ends at 10 + 4 + 30
            // = 44, while at 1.0 it would reach 240 and is cut to 210.
            for (int y = static_cast<int>(T); y < static_cast<int>(Bottom()); ++y)
                for (int x = static_cast<int>(L); x < std::min(end, static_cast<int>(L + W)); ++x)
                    shown[labelled].push_back(Pixel(static_cast<float>(x), static_cast<float>(y)));
        }
        EXPECT_TRUE(shown[0] == shown[1]) << "an end label drawn over the fill";
    }
    // Unfilled, the track shows both labels.
    Window(240, 48);
    slider_ = Place(new UISliderControl(W, nullptr, "%.0f", 1, 100, "1%", "100%", nullptr,
                                        UISliderControl::kNoValueText),
                    PRect(L, T, L + W, T + 20));
    slider_->SetPosition(0);
    Redraw();
    int inked = 0;
    // The reference is read from the middle of the empty track, far from both labels, so no token
    // or blend has to be known here.
    const uint32_t track = Pixel(L + W / 2, Mid());
    for (int x = static_cast<int>(L) + 2; x < static_cast<int>(L) + 30; ++x)
        for (int y = static_cast<int>(T) + 2; y < static_cast<int>(Bottom()) - 2; ++y)
            inked += Pixel(static_cast<float>(x), static_cast<float>(y)) != track;
    EXPECT_GT(inked, 5) << "the \"1%\" label";
}

TEST_F(SliderDrawing, RangeAndRightTexts) {
    struct Case {
        const char* what;
        bool range, twoSided;
        float low, high;
        const char* label;
        const char* right;
        const char* text;
        const char* rightText;
    };
    // The right text mirrors the range, which swaps its ends: 20 to 60 of 100 becomes 100 - 60 =
    // 40 and 100 - 20 = 80, so the smaller number still comes first. Equal ends print one value.
    // In two-sided mode the right text shows the second value itself, not a mirrored one.
    const Case cases[] = {
        {"a range", true, false, 20, 60, "Keys: %.0f", "%.0f", "Keys: 20-60", "40-80"},
        {"an empty range: one value", true, false, 40, 40, "Keys: %.0f", "%.0f", "Keys: 40", "60"},
        {"a range of notes", true, false, 60, 72, "Notes: %s", "", "Notes: C4-C5", ""},
        {"a doubled percent is skipped", true, false, 20, 60, "100%% %.0f", "", "100% 20-60", ""},
        {"no conversion", true, false, 20, 60, "Fixed", "", "Fixed", ""},
        {"two-sided: the second value at the right", false, true, 30, 25, "Left %.0f", "%.0f right",
         "Left 30", "25 right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window(240, 48);
        slider_ = Place(new UISliderControl(W, "X", "%.0f", 0, 100, nullptr, nullptr, nullptr, 0),
                        PRect(L, T, L + W, T + 20));
        slider_->SetFormats(c.label, c.right);
        if (c.range) {
            slider_->SetRangeMode(true);
            slider_->SetValues(c.low, c.high);
        } else {
            slider_->twoSided = true;
            slider_->SetValue(c.low, 1);
            slider_->SetValue2(c.high, 1);
        }
        Redraw();
        EXPECT_STREQ(slider_->ValueText()->Text(), c.text);
        // An empty right format means that the case says nothing about the right text.
        if (*c.right) {
            EXPECT_STREQ(slider_->RightText()->Text(), c.rightText);
        }
    }
}

TEST_F(SliderDrawing, TheRightTextShowsNoNegativeZero) {
    // Counted from the right end of a range of -1 to 0, these positions give 0, -0.1 and -0.15. A
    // plain %.0f prints the last two as "-0", which must not reach the text.
    for (float position : {0.0f, 0.1f, 0.15f}) {
        Window(240, 48);
        slider_ = Place(new UISliderControl(W, "X", "%.0f", -1, 0, nullptr, nullptr, nullptr, 0),
                        PRect(L, T, L + W, T + 20));
        slider_->SetFormats("X", "%.0f dB");
        slider_->SetPosition(position);
        Redraw();
        EXPECT_STREQ(slider_->RightText()->Text(), "0 dB") << position;
    }
}

TEST_F(SliderDrawing, Pictures) {
    HeadlessWindow& window = Window(480, 300);
    float y = 4;
    // Makes a sheet for the eye: one row per style and two columns, at 0.3 and 0.7. The left
    // column is enabled throughout, while in the right one the odd styles are disabled. The test
    // itself checks only that the picture was saved.
    for (uint8_t style : {0, 1, 2, 3, 4, 5, 6, 10}) {
        for (int column = 0; column < 2; ++column) {
            auto* s =
                Place(new UISliderControl(220, "Style", "%.0f", 0, 100, "0", "100", nullptr, 0),
                      PRect(4 + 236.0f * column, y, 224 + 236.0f * column, y + 20));
            s->SetStyle(style, 200, 0xff404040);
            s->SetPosition(0.3f + 0.4f * column);
            s->SetEnabled(column == 0 || style % 2 == 0);
        }
        y += 26;
    }
    Redraw(0xff202020);
    EXPECT_TRUE(SavePicture(*window.Bitmap(), "sliders"));
}

}  // namespace
