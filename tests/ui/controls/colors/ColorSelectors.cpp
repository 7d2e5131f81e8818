// The colour control's selector bubbles: the sliders each variant shows with their ranges and
// starting values, where the bubble lands, its colour, that opening reports nothing, and
// what a slider movement does to a token, a custom colour and the control's menus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/pixels/ColorConversions.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/colors/UIColorControl.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

// Token codes that the tests pass to the colour manager. Their low 16 bits are zero, which leaves
// room to OR a transform into a link, as the linked token test does.
constexpr uint32_t kButtonBackground = 0xb00000;
constexpr uint32_t kWindowBackground = 0xf00000;

// Each test opens a bubble from a control, fetches it with Bubble(), then reads its sliders with
// Slider() or moves them with Press(). Handlers often capture test locals by reference, so layers
// are closed before a new set of locals or another bubble takes over.
class ColorSelectorsTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
        win_ = &Window(600, 300);
    }
    static UIColorManager* Manager() { return UIColorManager::Current(); }
    // A null m means the current manager. The control goes under the root, so tests use the
    // returned pointer without deleting it.
    UIColorControl* Control(bool withMenus, bool allowAlpha = false, UIColorManager* m = nullptr) {
        auto* control = new UIColorControl(m != nullptr ? m : Manager(), 30, 20, allowAlpha,
                                           withMenus, true, "Color", 40);
        Root()->AddChild(control);
        return control;
    }
    // The 1 x 1 frame only fixes the top left corner. ComputeLimits() has to run before the
    // preferred sizes are read, and tests that click the swatch call this first so that
    // SwatchRect() has a real place.
    void LayOut(UIColorControl* control) {
        control->SetFrame(PRect(10, 40, 11, 41));
        control->ComputeLimits();
        control->Relayout(control->PrefW(), control->PrefH());
    }
    // The bubble of the top layer and where the layer is.
    UIBubbleLayer* Bubble(PPoint* where = nullptr) {
        // Takes whatever layer is on top, and the cast is unchecked, so call it only while a
        // bubble is the newest layer. When given, where receives the layer's position, to which
        // points inside the bubble are added.
        const layer_id id = win_->TopLayerID();
        return static_cast<UIBubbleLayer*>(win_->GetLayer(id, where, nullptr, nullptr));
    }
    // Index 0 is hue. With all components shown, 1 and 2 are the other two and transparency is 3;
    // with hue only, transparency is 1.
    static UISliderControl* Slider(UIBubbleLayer* bubble, int i) {
        return static_cast<UISliderControl*>(bubble->ChildAt(i));
    }
    // A press on the slider where it shows the value; the button is let go at once.
    void Press(UISliderControl* slider, float value) {
        const PRect f = slider->Frame();
        // The empty script has to be in place before MouseDown(), so that the press finds no
        // pointer movement to follow.
        ScriptPointer({});
        // Linear position of the value in the slider's range: 0x80 on 0..255 gives 128 / 255 =
        // 0.502, just past the middle of the frame. Min() and Max() must differ, and the slider
        // must already have its laid out width.
        const float p = (value - slider->Min()) / (slider->Max() - slider->Min());
        slider->MouseDown(PPoint(f.left + 1 + p * f.Width() + 0.25f, f.top + 4), 1, 1, 0);
    }

    HeadlessWindow* win_ = nullptr;
};

TEST_F(ColorSelectorsTest, EachVariantShowsItsSlidersWithRangesAndValues) {
    struct SliderWanted {
        const char* name;
        float max;
        float value;
        uint8_t style;
        const char* help;
    };
    struct Case {
        const char* what;
        bool hcl;
        // False leaves only hue of the colour components; alpha is independent and adds its slider
        // in either case.
        bool all;
        bool alpha;
        // In child order, since the loop compares entry i with child i.
        std::vector<SliderWanted> sliders;
    };
    const uint32_t hsv = 0x80402010;  // A 0x80, H 0x40, S 0x20, V 0x10
    // Hue is in degrees and the other three are fractions, while the sliders show percent: 0.25
    // here is expected as 25 on the chroma slider.
    const ui_hcl_color hcl{200, 0.25f, 0.5f, 0.75f};
    const Case cases[] = {
        {"HSV, all, no alpha",
         false,
         true,
         false,
         {{"Hue", 255, 0x40, 1, "Set hue"},
          {"Saturation", 255, 0x20, 0, "Set saturation"},
          {"Brightness", 255, 0x10, 2, "Set brightness"}}},
        {"HSV, hue only", false, false, false, {{"Hue", 255, 0x40, 1, "Set hue"}}},
        {"HSV, hue and alpha",
         false,
         false,
         true,
         {{"Hue", 255, 0x40, 1, "Set hue"}, {"Transparency", 255, 0x80, 0, "Set transparency"}}},
        {"HCL, all, alpha",
         true,
         true,
         true,
         {{"Hue", 360, 200, 10, "Set hue"},
          {"Chroma", 100, 25, 0, "Set chroma"},
          {"Lightness", 100, 50, 2, "Set luminosity"},
          {"Transparency", 100, 75, 0, "Set transparency"}}},
        {"HCL, hue only", true, false, false, {{"Hue", 360, 200, 10, "Set hue"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIColorControl* control = Control(false);
        int calls = 0;
        if (c.hcl)
            control->OpenHCLColorSelectorLayer(hcl, win_, PPoint(100, 100), c.all, c.alpha,
                                               [&](UIColorControl*, ui_hcl_color) { ++calls; });
        else
            control->OpenHSVColorSelectorLayer(hsv, win_, PPoint(100, 100), c.all, c.alpha,
                                               [&](UIColorControl*, unsigned) { ++calls; });
        UIBubbleLayer* bubble = Bubble();
        ASSERT_NE(bubble, nullptr);
        // Fatal on a mismatch, because the loop below fetches a child for every wanted slider.
        ASSERT_EQ(bubble->CountChildren(), static_cast<int>(c.sliders.size()));
        for (size_t i = 0; i < c.sliders.size(); ++i) {
            const SliderWanted& want = c.sliders[i];
            SCOPED_TRACE(want.name);
            UISliderControl* slider = Slider(bubble, static_cast<int>(i));
            EXPECT_FLOAT_EQ(slider->Min(), 0);
            EXPECT_FLOAT_EQ(slider->Max(), want.max);
            EXPECT_FLOAT_EQ(slider->GetValue(), want.value);
            EXPECT_EQ(slider->style, want.style);
            EXPECT_STREQ(slider->HelpText(), want.help);
            // The label is a format that holds more than the name, so only the name's presence is
            // checked.
            EXPECT_NE(std::string(slider->LabelFormat().String()).find(want.name),
                      std::string::npos);
        }
        EXPECT_EQ(calls, 0) << "opening reports nothing";
        if (c.hcl) {
            // The state keeps the fraction it was given, not the 25 that the slider shows.
            EXPECT_FLOAT_EQ(control->HCLState().chroma, 0.25f);
        } else {
            EXPECT_EQ(control->HSVState(), hsv) << "the alpha byte is kept, shown or not";
            EXPECT_EQ(Slider(bubble, 0)->styleColourA, 128u);
            EXPECT_EQ(Slider(bubble, 0)->styleColourB, 206u);
        }
        // Drawn before the layers close, so that the saved picture contains the bubble.
        Redraw();
        SavePicture(*win_->Bitmap(), (std::string("color-selector-") + c.what).c_str());
        win_->CloseAllLayers();
    }
}

TEST_F(ColorSelectorsTest, SlidersStoreTheirComponentAndCallTheHandler) {
    UIColorControl* control = Control(false);
    std::vector<unsigned> heard;
    control->OpenHSVColorSelectorLayer(0xff102030, win_, PPoint(100, 100), true, true,
                                       [&](UIColorControl*, unsigned v) { heard.push_back(v); });
    UIBubbleLayer* bubble = Bubble();
    // The bytes are alpha, hue, saturation, brightness: 0xff102030 with saturation 0x80 becomes
    // 0xff108030.
    Press(Slider(bubble, 1), 0x80);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), 0xff108030u) << "only the saturation byte changed";
    // The second press builds on the first: alpha becomes 0x40 and the saturation of 0x80 stays.
    Press(Slider(bubble, 3), 0x40);
    EXPECT_EQ(heard.back(), 0x40108030u);
    win_->CloseAllLayers();

    std::vector<ui_hcl_color> hcl;
    control->OpenHCLColorSelectorLayer({10, 0.1f, 0.2f, 1}, win_, PPoint(100, 100), true, true,
                                       [&](UIColorControl*, ui_hcl_color v) { hcl.push_back(v); });
    bubble = Bubble();
    Press(Slider(bubble, 0), 300);
    ASSERT_FALSE(hcl.empty());
    EXPECT_FLOAT_EQ(hcl.back().hue, 300) << "degrees as shown";
    Press(Slider(bubble, 1), 40);
    EXPECT_FLOAT_EQ(hcl.back().chroma, 0.4f) << "percent stored as 0..1";
    Press(Slider(bubble, 2), 70);
    EXPECT_FLOAT_EQ(hcl.back().lightness, 0.7f);
    Press(Slider(bubble, 3), 50);
    EXPECT_FLOAT_EQ(hcl.back().alpha, 0.5f);
    // Hue was set three presses earlier, so this shows that the later sliders did not reset it.
    EXPECT_FLOAT_EQ(hcl.back().hue, 300) << "each slider changes its own component";
}

TEST_F(ColorSelectorsTest, BubbleIsPlacedWithItsTipOnThePointInsideTheWindowHeight) {
    struct Case {
        const char* what;
        PPoint point;
        bool bottom;
    };
    const Case cases[] = {
        {"inside", PPoint(100, 120), false},
        {"above the window", PPoint(100, -40), false},
        {"past the bottom", PPoint(100, 290), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIColorControl* control = Control(false);
        // No handler is given; the test only opens the bubble and never moves a slider.
        control->OpenHSVColorSelectorLayer(0xff102030, win_, c.point, true, false, nullptr);
        PPoint where;
        UIBubbleLayer* bubble = Bubble(&where);
        ASSERT_NE(bubble, nullptr);
        // The tip is relative to the bubble, so where + tip is its place in the window.
        const PPoint tip = bubble->GetArrowPoint();
        const float h = bubble->Frame().Height();
        EXPECT_FLOAT_EQ(where.x + tip.x, c.point.x);
        if (c.bottom) {
            // With a bubble 80 high and its tip 20 below its top, the tip lands at 300 - 80 = 220,
            // so the bubble spans 200 to 280 and stays inside.
            EXPECT_FLOAT_EQ(where.y + tip.y, 300 - h)
                << "the tip at bounds height less the bubble's";
        } else if (c.point.y < 0) {
            EXPECT_FLOAT_EQ(where.y, 0) << "moved down into the window";
        } else {
            EXPECT_FLOAT_EQ(where.y + tip.y, c.point.y);
        }
        EXPECT_EQ(bubble->ArrowSideValue(), UIBubbleLayer::kLeft);
        EXPECT_EQ(win_->GetLayerFlags(win_->TopLayerID()), 0x584u);
        win_->CloseAllLayers();
    }
}

TEST_F(ColorSelectorsTest, BubbleTakesTheWindowBackgroundOrGrey) {
    UIColorControl* themed = Control(false);
    themed->OpenHSVColorSelectorLayer(0, win_, PPoint(50, 50), true, false, nullptr);
    EXPECT_EQ(Bubble()->colour, Manager()->GetColor(kWindowBackground));
    EXPECT_EQ(Bubble()->edgeColour, Manager()->GetColor(0x3b0000));
    win_->CloseAllLayers();

    // A separate manager, handed to the control while the themed one stays current. Grey therefore
    // shows that the bubble asks its control's manager.
    UIColorManager bare(nullptr, "Dark");
    bare.RemoveToken(kWindowBackground);
    bare.RemoveToken(0x3d0000);
    UIColorControl* control = Control(false, false, &bare);
    control->OpenHSVColorSelectorLayer(0, win_, PPoint(50, 50), true, false, nullptr);
    EXPECT_EQ(Bubble()->colour, 0xff888888u);
    // Taken as a plain number, 0x3d0000 is 3997696, so a code used as a radius would far exceed
    // this limit.
    EXPECT_LE(Bubble()->cornerRadius, 64) << "an unresolved code is no radius";
    Redraw();
    SavePicture(*win_->Bitmap(), "color-selector-grey");
    win_->CloseAllLayers();
}

TEST_F(ColorSelectorsTest, PickingInALinkedTokenMakesItsOwnOpaqueColour) {
    // A link packs the target token with a transform: 0xf00000 | 0x100 | 52 is 0xf00134. The
    // captions checked below show it as a lightening by 20%, as 52 / 255 is 0.204.
    Manager()->SetColor(kButtonBackground, kWindowBackground | 1 << 8 | 52);
    UIColorControl* control = Control(true);
    control->SetColorToken(kButtonBackground);
    LayOut(control);
    int changes = 0;
    control->changeHandler = [&](UIColorControl* c) {
        ++changes;
        EXPECT_EQ(c, control);
    };
    ASSERT_STREQ(control->TokenField()->GetCaption(), "Same As 'Window background'");
    ASSERT_STREQ(control->TransformField()->GetCaption(), "Lighten By 20%");
    const PRect s = control->SwatchRect();
    control->MouseDown(PPoint(s.left + 2, s.top + 2), 1, 1, 0);
    UIBubbleLayer* bubble = Bubble();
    ASSERT_NE(bubble, nullptr);
    // Three sliders and no transparency, since the control was made without alpha.
    EXPECT_EQ(bubble->CountChildren(), 3);
    EXPECT_EQ(changes, 0);
    EXPECT_STREQ(control->TokenField()->GetCaption(), "Same As 'Window background'")
        << "opening changes nothing";

    // Forgets what opening the bubble marked dirty, so the rectangles checked later come from the
    // press.
    win_->ClearDirtyRects();
    Press(Slider(bubble, 2), 200);
    // Not an exact count, because one press may report more than once.
    EXPECT_GT(changes, 0);
    EXPECT_EQ(Manager()->GetTokenLink(kButtonBackground), 0u) << "the link is replaced";
    const uint32_t stored = Manager()->GetColor(kButtonBackground);
    EXPECT_EQ(stored >> 24, 0xffu);
    // Only brightness is compared. It equals the largest colour channel, so 200 survives the trip
    // through RGB, while hue and saturation may be rounded.
    EXPECT_EQ(ARGBToPackedHSV(stored) & 0xff, 200u);
    EXPECT_STREQ(control->TokenField()->GetCaption(), "Custom:");
    EXPECT_STREQ(control->TransformField()->GetCaption(), "+");
    EXPECT_FALSE(control->TransformField()->IsEnabled());
    ASSERT_FALSE(win_->DirtyRects().empty());
    EXPECT_EQ(win_->DirtyRects().front(), win_->Bounds()) << "the whole window redraws";

    // A translucent token without alpha: picked colours are stored opaque.
    Manager()->SetColor(kButtonBackground, 0x40808080);
    // Selects the token again so that the control takes up the colour just set behind its back.
    control->SetColorToken(kButtonBackground);
    const PRect moved = control->SwatchRect();  // the fields took their new captions' widths
    control->MouseDown(PPoint(moved.left + 2, moved.top + 2), 1, 1, 0);
    EXPECT_EQ(control->HSVState() >> 24, 0x40u) << "the selector starts from the real alpha";
    Press(Slider(Bubble(), 0), 100);
    EXPECT_EQ(Manager()->GetColor(kButtonBackground) >> 24, 0xffu);
}

TEST_F(ColorSelectorsTest, CustomColoursAndAControlGoneBeforeItsBubble) {
    UIColorControl* control = Control(false);
    LayOut(control);
    control->SetCustomColor(0x20ff0000, false);
    control->MouseDown(PPoint(control->SwatchRect().left + 1, control->SwatchRect().top + 1), 1, 1,
                       0);
    Press(Slider(Bubble(), 0), 85);
    // The expected value is built from the selector's own state with the alpha forced to 0xff, so
    // the state may still carry the 0x20 it started with.
    EXPECT_EQ(control->GetValue(), PackedHSVToARGB(control->HSVState()) | 0xff000000)
        << "without alpha a custom colour is opaque";
    EXPECT_FALSE(control->IsTokenMode());

    // These fields are set directly and take effect when the next click opens a selector.
    control->hclMode = true;
    control->hueOnly = true;
    control->fixedChroma = 0.1f;
    control->fixedLightness = 0.6f;
    control->MouseDown(PPoint(control->SwatchRect().left + 1, control->SwatchRect().top + 1), 1, 1,
                       0);
    UIBubbleLayer* bubble = Bubble();
    // Hue only, and no alpha slider because the control does not allow it.
    ASSERT_EQ(bubble->CountChildren(), 1);
    Press(Slider(bubble, 0), 120);
    EXPECT_FLOAT_EQ(control->GetCustomHCL().hue, 120);
    EXPECT_FLOAT_EQ(control->GetCustomHCL().chroma, 0.1f) << "hue only: the fixed chroma";
    EXPECT_FLOAT_EQ(control->GetCustomHCL().lightness, 0.6f);

    // The bubble outlives its control: its sliders then change nothing.
    UISliderControl* hue = Slider(bubble, 0);
    Root()->RemoveChild(control, false);
    Press(hue, 200);
    // There is no result to compare: the test passes if the press returns without reaching the
    // removed control.
    SUCCEED();
}

}  // namespace
