// The detune editor: the ratio axis fitted around 1 and the oscillators, the amplitude
// axis, hits that never take the reference bar, drags by ratio (Shift snaps, Ctrl at the
// press drags the amplitude only, Ctrl during a sideways drag holds the start ratio),
// typed values held to their limits or refused, the right-click pop-up, its drawing, and
// the arrays of a module that is gone neither shown nor written.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/context/ModuleHandle.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/detune/UIDetuneEditor.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UITextControl.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// The modifier bits as the window and MouseDown take them; held keys can be combined.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

// Shows an editor over arrays that the test owns and plays the mouse for it. MouseDown follows a
// whole drag before it returns, so the later positions have to arrive from inside it, through the
// window's sleep function.
class DetuneEditor : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
        Decibels(false);
    }
    // The display options are global, and a test may flip them, for example by pressing the label
    // strip, so the defaults are put back.
    void TearDown() override {
        WidgetTest::TearDown();
        SetSpectrumDisplayOptions(SpectrumDisplayOptions());
    }
    // Replaces all the display options: everything but the decibel switch returns to its default.
    static void Decibels(bool on) {
        SpectrumDisplayOptions options;
        options.useDecibels = on;
        SetSpectrumDisplayOptions(options);
    }
    // A 400 x 120 editor over the oscillators.
    UIDetuneEditor* Show(std::vector<float> ratios, std::vector<float> amplitudes,
                         bool withAmplitudes = true) {
        // The values are kept in members because the editor reads and writes them through the
        // pointers given to SetData, long after this call has returned.
        ratios_ = std::move(ratios);
        amplitudes_ = std::move(amplitudes);
        HeadlessWindow& w = Window(420, 200);
        // The editor's drag loop pauses through this function, which is where the script moves the
        // pointer on.
        w.SetSleepFunction([this](bigtime_t us) { Step(us); });
        editor_ = Place(new UIDetuneEditor(nullptr, nullptr, 0), PRect(0, 10, 400, 130));
        // A null amplitude pointer stands for oscillators without amplitudes. amplitudes_ is still
        // filled then, as Top and Body read it.
        editor_->SetData(ratios_.data(), withAmplitudes ? amplitudes_.data() : nullptr,
                         static_cast<int32_t>(ratios_.size()));
        return editor_;
    }
    HeadlessWindow& Win() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    float Bottom() const { return editor_->Frame().bottom; }
    // The bar's top and a point half way up its body.
    PPoint Top(int32_t i) {
        // y grows downwards, so the height is taken off the bottom edge, floored to whole pixels.
        return PPoint(editor_->RatioToX(ratios_[i]),
                      Bottom() - std::floor(editor_->AmplitudeToHeight(amplitudes_[i])));
    }
    // Half the height keeps clear of the top, which is a hit part of its own.
    PPoint Body(int32_t i) {
        return PPoint(editor_->RatioToX(ratios_[i]),
                      Bottom() - std::floor(editor_->AmplitudeToHeight(amplitudes_[i]) / 2));
    }
    struct Move {
        PPoint where;
        int modifiers;
    };
    // Each pause of the window's loops takes the next position (and held keys); when they
    // run out the button is let go.
    void Step(bigtime_t us) {
        Advance(us);
        // Letting the button go is what ends the loop inside MouseDown; without it a press would
        // never return.
        if (script_.empty()) {
            Win().SetButtons(0);
            return;
        }
        Win().SetPointer(script_.front().where);
        Win().SetModifiers(script_.front().modifiers);
        script_.pop_front();
    }
    // The whole gesture runs inside the MouseDown call, so the script has to be in place before
    // it. With no moves the button is let go at the first pause, which makes a plain click.
    void Press(PPoint where, int buttons = 1, int modifiers = 0, std::deque<Move> moves = {}) {
        script_ = std::move(moves);
        Win().SetPointer(where);
        Win().SetButtons(buttons);
        Win().SetModifiers(modifiers);
        // MouseDown runs with the window locked, as it does when the window calls it.
        ASSERT_TRUE(Win().LockWindow());
        editor_->MouseDown(where, buttons, 1, modifiers);
        Win().UnlockWindow();
        // Clears what the gesture left behind, so that unused moves or held keys don't leak into
        // the next one.
        Win().SetButtons(0);
        Win().SetModifiers(0);
        script_.clear();
    }
    // A press that becomes a drag through the points, the keys held throughout.
    void Drag(PPoint press, std::vector<PPoint> path, int modifiers = 0) {
        // The first pause still finds the pointer where it was pressed. The path must hold at
        // least one point, since its last one is read below.
        std::deque<Move> moves{{press, modifiers}};
        for (PPoint p : path) moves.push_back({p, modifiers});
        // The end position is given twice, so the loop sees it with the button still down before
        // the release comes.
        moves.push_back({path.back(), modifiers});
        Press(press, 1, modifiers, std::move(moves));
    }
    UIElement* TopLayerElement() {
        return Win().GetLayer(Win().TopLayerID(), nullptr, nullptr, nullptr);
    }
    static std::vector<UITextControl*> Entries(UIElement* e) {
        std::vector<UITextControl*> out;
        Collect(e, out);
        return out;
    }
    static void Collect(UIElement* e, std::vector<UITextControl*>& out) {
        // An element is taken before its children, so in the pop-up the ratio entry comes first
        // and the amplitude entry second.
        if (auto* t = dynamic_cast<UITextControl*>(e)) out.push_back(t);
        for (UIElement* child : e->Children()) Collect(child, out);
    }

    // The arrays under edit. The editor holds pointers into them, so they must not be resized
    // while it is attached.
    std::vector<float> ratios_, amplitudes_;
    UIDetuneEditor* editor_ = nullptr;
    // The positions still to come, with their keys; Step takes one from the front at each pause.
    std::deque<Move> script_;
};

// The axis reaches from 0.95 times the lowest to 1.05 times the highest ratio, with 1 counted
// among them. For 1.2 and 1.5 the low end is 1 * 0.95 and the high end 1.5 * 1.05 = 1.575.
TEST_F(DetuneEditor, TheAxisSpansTheOscillatorsAndOne) {
    const struct {
        const char* what;
        std::vector<float> ratios;
        float low, high;
    } cases[] = {
        {"close around 1", {0.99f, 1.01f}, 0.9405f, 1.0605f},
        {"all above 1", {1.2f, 1.5f}, 0.95f, 1.575f},
        {"all below 1", {0.5f, 0.8f}, 0.475f, 1.05f},
        {"none", {}, 0.95f, 1.05f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.ratios, std::vector<float>(c.ratios.size(), 1.0f));
        // The visible range is kept as fractions of the highest ratio, so each end has to be
        // multiplied by it to get a ratio.
        EXPECT_FLOAT_EQ(editor_->GetMaxRatio() * editor_->visibleLow, c.low);
        EXPECT_FLOAT_EQ(editor_->GetMaxRatio() * editor_->visibleHigh, c.high);
        // The full ratio equals the visible high end, so a freshly shown editor is not zoomed in
        // at the right.
        EXPECT_FLOAT_EQ(editor_->GetMaxRatio(), c.high);
    }
    Show({1.1f, 0.9f}, {0.5f, 2});
    EXPECT_FLOAT_EQ(editor_->AmplitudeScale().reference, 2.4f) << "1.2 x the loudest";
    // 118 of the editor's 120 pixels of height span the reference of 2.4.
    EXPECT_FLOAT_EQ(editor_->AmplitudeScale().pixelsPerAmplitude, 118 / 2.4f);
    // The amplitudes of 0.5 and 0.25 are not passed on here, so the scale has to come from bars of
    // 1: 1.2 * 1.
    Show({1.1f, 0.9f}, {0.5f, 0.25f}, false);
    EXPECT_FLOAT_EQ(editor_->AmplitudeScale().reference, 1.2f)
        << "without amplitudes every bar is 1";
}

TEST_F(DetuneEditor, HitsFindTheNearestBarButNeverTheReference) {
    Show({0.5f, 1.5f, 2.0f}, {0.5f, 1.0f, 0.25f});
    int32_t part = -1;
    EXPECT_EQ(editor_->FindOscillatorAt(Top(1), &part), 1);
    EXPECT_EQ(part, UIDetuneEditor::kHitTop);
    EXPECT_EQ(editor_->FindOscillatorAt(Body(1), &part), 1);
    EXPECT_EQ(part, UIDetuneEditor::kHitBar);
    // Three pixels beside the bar still hit it, six no longer do. The miss also has to reset the
    // part left by the hit before.
    PPoint beside = Body(2);
    beside.x += 3;
    EXPECT_EQ(editor_->FindOscillatorAt(beside, &part), 2);
    beside.x += 3;
    EXPECT_EQ(editor_->FindOscillatorAt(beside, &part), -1);
    EXPECT_EQ(part, UIDetuneEditor::kHitNone);
    // The module's oscillators come in no order; zoomed in, a bar right of the visible
    // part stands before visible ones.
    Show({1.0199122f, 0.98047644f, 1.0621654f, 0.93711561f}, {1, 1, 1, 1});
    // Puts the right edge at a ratio of 1.04, which hides bar 2 at 1.062. Bar 3 comes after it in
    // the array and is visible, so a search that stopped at the first bar beyond the edge would
    // miss it.
    editor_->SetVisibleRange(editor_->visibleLow, 1.04f / editor_->GetMaxRatio(), false);
    EXPECT_EQ(editor_->FindOscillatorAt(Body(3), &part), 3);
    EXPECT_EQ(editor_->FindOscillatorAt(Body(1), &part), 1);
    // Just inside the right edge there is no bar near, and the hidden one beyond it must not be
    // offered.
    EXPECT_EQ(editor_->FindOscillatorAt(PPoint(399, Bottom() - 20), &part), -1);

    // The reference bar stands at ratio 1 and is 1 tall, so 20 pixels above the bottom is well
    // inside it.
    const PPoint reference(editor_->RatioToX(1), Bottom() - 20);
    EXPECT_EQ(editor_->FindOscillatorAt(reference, &part), -1);
    Press(reference);
    EXPECT_EQ(editor_->Selected(), -1) << "a press on the reference selects nothing";
}

// Each case drags bar 1 from ratio 1.5 and amplitude 1, then checks the result and that the values
// of other bars stay as they were.
TEST_F(DetuneEditor, Drags) {
    struct Case {
        const char* what;
        bool top;
        int modifiers;
        float dx, dy;
        float ratio, amplitude;  // < 0: as the pointer says
    };
    // The axis runs from 0.475 to 2.1 over 400 pixels, 0.0040625 each. 40 pixels therefore lead to
    // 1.5 + 0.1625 = 1.6625, which Shift rounds to 2. The move by -1000 pixels would end far below
    // 0 and is stopped there.
    const Case cases[] = {
        {"the body moves the ratio", false, 0, 40, -30, -1, 1.0f},
        {"the top moves both", true, 0, 40, -30, -1, -1},
        {"Shift snaps to whole ratios", false, kShift, 40, 0, 2.0f, 1.0f},
        {"Ctrl at the press drags the amplitude only", false, kCtrl, 40, -30, 1.5f, -1},
        {"never below 0", false, 0, -1000, 0, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show({0.5f, 1.5f, 2.0f}, {0.5f, 1.0f, 0.25f});
        const PPoint press = c.top ? Top(1) : Body(1);
        // A sideways move of dx pixels adds dx pixels' worth of ratio; the amplitude is
        // the one at the bar's height moved by dy.
        const float perPixel = editor_->GetMaxRatio() * (1 - editor_->visibleLow) / 400;
        // The expected values are worked out before the drag, because the release refits the axis
        // and changes what a pixel is worth.
        const float wantRatio = c.ratio >= 0 ? c.ratio : 1.5f + c.dx * perPixel;
        const float wantAmplitude =
            c.amplitude >= 0 ? c.amplitude
                             : editor_->HeightToAmplitude(editor_->AmplitudeToHeight(1) - c.dy);
        const PPoint to(press.x + c.dx, press.y + c.dy);
        // The half-way point keeps the height of the press, so even the drags that change only the
        // amplitude begin sideways.
        Drag(press, {PPoint(press.x + c.dx / 2, press.y), to}, c.modifiers);
        EXPECT_NEAR(ratios_[1], wantRatio, 1e-4f);
        EXPECT_NEAR(amplitudes_[1], wantAmplitude, 1e-4f);
        EXPECT_EQ(editor_->Selected(), 1);
        EXPECT_EQ(ratios_[0], 0.5f);
        EXPECT_EQ(amplitudes_[2], 0.25f);
    }
    // After the release the axis is fitted to the new ratios.
    Show({0.5f, 1.5f, 2.0f}, {0.5f, 1.0f, 0.25f});
    // 60 pixels add 60 * 0.0040625 = 0.24375, so the ratio ends near 2.244 and the axis at 1.05
    // times that.
    Drag(Body(2), {PPoint(Body(2).x + 20, Body(2).y), PPoint(Body(2).x + 60, Body(2).y)});
    EXPECT_FLOAT_EQ(editor_->GetMaxRatio(), 1.05f * ratios_[2]);
}

TEST_F(DetuneEditor, CtrlDuringASidewaysDragHoldsTheStartRatio) {
    Show({0.5f, 1.5f, 2.0f}, {0.5f, 1.0f, 0.25f});
    const PPoint press = Body(1);
    const auto at = [&](float dx) { return PPoint(press.x + dx, press.y); };
    // The first moves start the drag; Ctrl comes and goes while it runs.
    script_ = {{press, 0},      {at(10), 0},     {at(20), 0}, {at(30), 0},
               {at(40), kCtrl}, {at(50), kCtrl}, {at(60), 0}, {at(60), 0}};
    std::vector<float> seen;
    // Takes the place of the sleep function set by Show. It notes the ratio before moving on, so
    // each entry is the result of the position set at the pause before.
    Win().SetSleepFunction([this, &seen](bigtime_t us) {
        seen.push_back(ratios_[1]);
        Step(us);
    });
    // Worked out on the axis as it is before the release: 1.5 + 60 * 0.0040625 = 1.74375.
    const float at60 = 1.5f + 60 * editor_->GetMaxRatio() * (1 - editor_->visibleLow) / 400;
    Win().SetPointer(press);
    Win().SetButtons(1);
    ASSERT_TRUE(Win().LockWindow());
    // MouseDown is called directly, with the script already filled, and returns only after the
    // button has been let go.
    editor_->MouseDown(press, 1, 1, 0);
    Win().UnlockWindow();
    Win().SetButtons(0);
    Win().SetModifiers(0);
    // The ratio leaves 1.5, comes back to it under Ctrl, and follows the pointer after.
    size_t moved = 0;
    while (moved < seen.size() && seen[moved] == 1.5f) ++moved;
    // Has to stop the test here: if the ratio never moved, the index is past the end and the next
    // line would read beyond the vector.
    ASSERT_LT(moved, seen.size());
    EXPECT_GT(seen[moved], 1.5f);
    // Searches on from the first change for an exact 1.5. Ctrl has to give back the start ratio
    // itself, not one near it.
    size_t back = moved;
    while (back < seen.size() && seen[back] != 1.5f) ++back;
    EXPECT_LT(back, seen.size()) << "Ctrl returns the start ratio";
    EXPECT_NEAR(ratios_[1], at60, 1e-4f) << "released, the ratio follows the pointer again";
}

TEST_F(DetuneEditor, HoverCursorsAndTheLabelStrip) {
    Show({0.5f, 1.5f, 2.0f}, {0.5f, 1.0f, 0.25f});
    // 1.25 lies between the reference at 1 and the bar at 1.5, too far from both for a hit.
    const PPoint empty(editor_->RatioToX(1.25f), Bottom() - 30);
    // Cursor kinds as the rows expect them: 0 over empty space, 1 for sideways, 2 for vertical and
    // 3 for moving both ways.
    const struct {
        const char* what;
        PPoint where;
        int modifiers;
        int32_t hovered;
        int32_t cursor;
    } cases[] = {
        {"a body resizes sideways", Body(1), 0, 1, 1},
        {"a top moves", Top(2), 0, 2, 3},
        {"Ctrl resizes vertically", Body(1), kCtrl, 1, 2},
        {"empty space", empty, 0, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // MouseMoved gets no modifiers passed, so the held keys are set on the window.
        Win().SetModifiers(c.modifiers);
        editor_->MouseMoved(c.where, UI_TRANSIT_INSIDE, nullptr);
        EXPECT_EQ(editor_->HoverIndex(), c.hovered);
        EXPECT_EQ(editor_->CursorKind(), c.cursor);
    }
    Win().SetModifiers(0);
    // The labels stand at the left edge, so x = 3 lies in their strip.
    editor_->MouseMoved(PPoint(3, Bottom() - 30), UI_TRANSIT_INSIDE, nullptr);
    EXPECT_TRUE(editor_->LabelStripHovered());
    editor_->MouseMoved(empty, UI_TRANSIT_EXITED, nullptr);
    EXPECT_FALSE(editor_->LabelStripHovered());

    // Bar 1 is used because its amplitude of 1 is also the height a bar gets without amplitudes,
    // so Body and the top worked out here fit what the editor shows.
    Show({0.5f, 1.5f}, {0.5f, 1.0f}, false);
    editor_->MouseMoved(Body(1), UI_TRANSIT_INSIDE, nullptr);
    // With amplitudes a top gives cursor 3. Here the cursor set by the body just before has to
    // stay, as there is no amplitude to drag.
    editor_->MouseMoved(PPoint(Body(1).x, Bottom() - std::floor(editor_->AmplitudeToHeight(1))),
                        UI_TRANSIT_INSIDE, nullptr);
    EXPECT_EQ(editor_->CursorKind(), 1) << "without amplitudes a top keeps the cursor";

    Press(PPoint(3, Bottom() - 30));
    EXPECT_TRUE(GetSpectrumDisplayOptions().useDecibels) << "the label strip flips dB";
}

TEST_F(DetuneEditor, TypedValues) {
    // For a refused text, stored is the value from before: 1.5 for the ratio and 1 for the
    // amplitude.
    struct Case {
        const char* what;
        bool ratio, decibels;
        const char* text;
        bool applied;
        float stored;
    };
    // The loudest amplitude is 1, so the top of the axis is 1.2.
    const Case cases[] = {
        {"a ratio", true, false, "2.5", true, 2.5f},
        {"ratios stop at 4", true, false, "7", true, 4.0f},
        {"ratios stop at 0", true, false, "-2", true, 0.0f},
        {"no number is 0", true, false, "abc", true, 0.0f},
        {"an infinite ratio", true, false, "inf", false, 1.5f},
        {"a NaN ratio", true, false, "nan", false, 1.5f},
        {"a ratio beyond a float", true, false, "1e999", false, 1.5f},
        {"a linear amplitude", false, false, "0.3", true, 0.3f},
        {"no negative amplitude", false, false, "-0.3", true, 0.0f},
        {"-6 dB below the top", false, true, "-6", true, 1.2f * 0.50118723f},
        {"dB above the top stop there", false, true, "3", true, 1.2f},
        {"an infinite amplitude", false, true, "-inf", false, 1.0f},
    };
    // The arrays are shown anew for each row, so the axis top that the dB values refer to is 1.2
    // every time. -6 dB then gives 1.2 * 10^(-6 / 20) = 0.6014.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show({0.5f, 1.5f}, {0.5f, 1.0f});
        // The display unit decides how a typed amplitude is read; ratios are typed the same way in
        // both.
        Decibels(c.decibels);
        const bool applied = c.ratio ? editor_->CommitRatioEntry(1, c.text)
                                     : editor_->CommitAmplitudeEntry(1, c.text);
        EXPECT_EQ(applied, c.applied);
        EXPECT_NEAR(c.ratio ? ratios_[1] : amplitudes_[1], c.stored, 1e-5f);
        Decibels(false);
    }
    Show({0.5f, 1.5f}, {0.5f, 1.0f}, false);
    EXPECT_FALSE(editor_->CommitAmplitudeEntry(1, "0.5")) << "no amplitudes to write";
    // Index 2 is one past the last of the two oscillators. It has to be refused, as nothing lies
    // behind it in the arrays.
    EXPECT_FALSE(editor_->CommitRatioEntry(2, "1")) << "no such oscillator";
    EXPECT_EQ(editor_->GeneratePartialEditor(2), nullptr);
}

TEST_F(DetuneEditor, ARightClickReplacesTheOpenPopUp) {
    Show({0.5f, 1.5f, 2.0f}, {0.5f, 1.0f, 0.25f});
    const int layers = Win().CountLayers();
    // Button 2 opens the pop-up as a new layer and selects the bar as well.
    Press(Body(1), 2);
    ASSERT_EQ(Win().CountLayers(), layers + 1);
    EXPECT_EQ(editor_->Selected(), 1);
    Redraw();
    SavePicture(*Win().Bitmap(), "DetuneEditorPopUp");
    std::vector<UITextControl*> entries = Entries(TopLayerElement());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0]->GetLabelText(), "Frequency:");
    EXPECT_EQ(std::string(entries[0]->Text()), "1.500000");
    EXPECT_STREQ(entries[1]->GetLabelText(), "Amplitude:");
    entries[0]->SetText("1.75");
    entries[0]->RunEnterHandler();
    EXPECT_FLOAT_EQ(ratios_[1], 1.75f) << "Enter applies the entry";
    // A refused entry must not stay in the field, or it would show a value that the oscillator
    // does not have.
    entries[0]->SetText("nan");
    entries[0]->RunEnterHandler();
    EXPECT_EQ(std::string(entries[0]->Text()), "1.750000") << "refused: the stored value";

    Press(Body(2), 2);
    // One layer more than at the start, not two: opening the second pop-up closes the first. The
    // entries collected from the first are gone with it, so they are searched again.
    EXPECT_EQ(Win().CountLayers(), layers + 1) << "the first pop-up went";
    entries = Entries(TopLayerElement());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(std::string(entries[0]->Text()), "2.000000");

    // The bar now stands at 1.75, and Body finds it there. The Alt-click opens the same pop-up as
    // the right button and replaces the one for bar 2.
    Press(Body(1), 1, kAlt);  // Alt-click without a drag
    EXPECT_EQ(Win().CountLayers(), layers + 1);
    EXPECT_EQ(std::string(Entries(TopLayerElement())[0]->Text()), "1.750000");
}

TEST_F(DetuneEditor, PopUpLabelsFollowTheDisplayAndTheArrays) {
    Show({0.5f, 1.5f}, {0.5f, 1.0f}, false);
    // Set before the pop-up is made, because the label and the shown amplitude follow the display
    // unit.
    Decibels(true);
    std::unique_ptr<UIElement> popup(editor_->GeneratePartialEditor(0));
    std::vector<UITextControl*> entries = Entries(popup.get());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[1]->GetLabelText(), "Amplitude (dB):");
    // The entry is still there and shows the amplitude of 1 that every bar gets, but it can't be
    // edited.
    EXPECT_FALSE(entries[1]->IsEnabled()) << "no amplitudes to edit";
    // 1 of a top of 1.2 is 1.58 dB below it.
    EXPECT_EQ(std::string(entries[1]->Text()), "-1.583625");
}

// One picture holds the states side by side: bar 0 is selected, bar 1 hovered and bar 2 plain.
// Colours are compared with each other, not with fixed values, so the test does not depend on the
// theme's colours.
TEST_F(DetuneEditor, Drawing) {
    Show({0.5f, 1.5f, 2.0f}, {0.5f, 1.0f, 0.0001f});
    editor_->Select(0);
    editor_->MouseMoved(Body(1), UI_TRANSIT_INSIDE, nullptr);
    ASSERT_EQ(editor_->HoverIndex(), 1);
    Redraw();
    SavePicture(*Win().Bitmap(), "DetuneEditor");
    const float b = Bottom();
    // No bar stands at 1.2, so this is the bare background at the same height as the other
    // samples.
    const uint32_t background = Pixel(editor_->RatioToX(1.2f), b - 5);
    const uint32_t reference = Pixel(editor_->RatioToX(1), b - 5);
    const uint32_t chosen = Pixel(Body(0).x, b - 5);
    // Sampled on the lowest pixel row, the only one this bar has: its amplitude of 0.0001 comes to
    // far less than a pixel but is still drawn as one.
    const uint32_t plain = Pixel(Body(2).x, b - 1);
    EXPECT_NE(reference, background);
    EXPECT_NE(chosen, plain) << "the selected bar has its own colour";
    EXPECT_NE(reference, plain) << "the reference is lighter";
    EXPECT_EQ(Pixel(Body(2).x, b - 2), background) << "a near-silent bar is one pixel tall";
    // One pixel to the left of the hovered bar, where a bar without a halo would show the
    // background.
    EXPECT_NE(Pixel(Body(1).x - 1, b - 5), background) << "the hovered bar has a halo";
    // Three pixels above the height of amplitude 1, so a reference drawn any taller than that
    // would be caught.
    EXPECT_EQ(Pixel(editor_->RatioToX(1),
                    editor_->Frame().bottom - 1 - std::floor(editor_->AmplitudeToHeight(1)) - 3),
              background)
        << "the reference is 1 tall";
}

// The panel detaches the handle before the module and its arrays go: from then on the
// editor draws no oscillator, and no drag, press, hover or typed value reads or writes them.
TEST_F(DetuneEditor, TheArraysOfAModuleThatIsGoneAreNeitherShownNorWritten) {
    Show({0.5f, 1.5f, 2.0f}, {0.5f, 1.0f, 0.25f});
    ModuleHandle module(nullptr, nullptr);
    int notices = 0;
    // Counts the change notices; a refused edit must not report a change to the panel.
    module.SetChangeNotice([&] { ++notices; });
    editor_->SetModule(module);
    // Made while the module is still there. Its entries outlive the detaching, and their handlers
    // must not write through what they hold.
    std::unique_ptr<UIElement> popup(editor_->GeneratePartialEditor(1));
    ASSERT_NE(popup, nullptr);
    // The positions are taken now because Top and Body read the arrays, which are empty in the
    // second round.
    const PPoint body = Body(1), top = Top(2);
    // Every way into the arrays in one go: drags of both kinds, both ways to open the pop-up,
    // hovering, typed values, an old pop-up and drawing. It runs once with the arrays intact and
    // once with them freed.
    const auto drive = [&] {
        Drag(body, {PPoint(body.x + 40, body.y)});
        Drag(top, {PPoint(top.x, top.y - 30)}, kCtrl);
        Press(body, 2);
        Press(body, 1, kAlt);
        editor_->MouseMoved(body, UI_TRANSIT_INSIDE, nullptr);
        EXPECT_EQ(editor_->HoverIndex(), -1);
        EXPECT_FALSE(editor_->CommitRatioEntry(1, "1.25"));
        EXPECT_FALSE(editor_->CommitAmplitudeEntry(1, "0.5"));
        // The old pop-up is used as if it were still open: Enter in either entry has to be
        // ignored.
        for (UITextControl* entry : Entries(popup.get())) {
            entry->SetText("0.75");
            entry->RunEnterHandler();
        }
        EXPECT_EQ(editor_->GeneratePartialEditor(1), nullptr);
        EXPECT_EQ(Win().CountLayers(), 0) << "nothing opened";
        // Drawing also goes through the arrays, so it has to run after the detaching too.
        Redraw();
    };

    // Detaching this handle has to reach the editor, which got it through SetModule.
    module.Detach();
    drive();
    // The arrays still exist in this round, so any write would show up as a changed value.
    EXPECT_EQ(ratios_, (std::vector<float>{0.5f, 1.5f, 2.0f})) << "nothing was written";
    EXPECT_EQ(amplitudes_, (std::vector<float>{0.5f, 1.0f, 0.25f}));
    EXPECT_EQ(notices, 0);

    // The arrays go with the module.
    std::vector<float>().swap(ratios_);
    // Swapping with an empty vector gives the memory back, while clear() would keep it allocated.
    // The editor's pointers then lead to freed memory, which the second round must not touch.
    std::vector<float>().swap(amplitudes_);
    drive();
}

}  // namespace
