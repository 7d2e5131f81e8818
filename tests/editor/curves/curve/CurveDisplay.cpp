// What the curve editor shows: the filled curve and its handles, the hover highlight, the
// label strip that switches every curve editor's labels, the read-outs by value and axis
// kind, the note-length labels' tempo, and live mode with the voices' curves and its
// repaint animation that ends once live mode is off.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "editor/curves/axes/ValueLabels.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "synth/curves/FreqEnvelopeArray.h"
#include "tests/editor/curves/curve/CurveEditorKit.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/UIString.h"

namespace {

// Draws a curve editor in a headless window and judges it by single pixels, cursor kinds, read-out
// strings and animation counts. The fixture loads the theme before the editor's colour tokens are
// registered, so a test can resolve the same tokens the drawing uses and compare them with what
// Pixel returns. A test builds the editor, changes its public fields or sends it mouse calls, and
// redraws before it reads pixels. The label and unit options are static and shared by the editors,
// so tests that switch them on also switch them off.
class CurveDisplay : public CurveEditorTest {
protected:
    void SetUp() override {
        CurveEditorTest::SetUp();
        UseTheme();
        RegisterEditorColorTokens();
    }
    // The label column's pixels (the leftmost 40 px of the frame).
    std::vector<uint32_t> LabelColumn() {
        // Redrawn on each call, so the pixels reflect the options and frames of that moment. The
        // result is 40 x 200 pixels row by row, and two columns can be compared with a plain
        // vector comparison.
        Redraw();
        std::vector<uint32_t> pixels;
        for (float y = kFrame.top; y < kFrame.bottom; ++y)
            for (float x = kFrame.left; x < kFrame.left + 40; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    }
};

// The help bubble's rows: every action's text starts in one column, clear of the longest
// name ("Create/delete end-points:", the first row's, sets the column) by a gap.
TEST_F(CurveDisplay, TheHelpsActionsStandInAColumnClearOfTheirNames) {
    UICurveEditor* editor = Build();
    editor->UpdateHelpText(PPoint());
    ASSERT_NE(editor->HelpText(), nullptr);
    PFont* font = PFontEngine::Instance()->SystemFont();
    // Gone before the font it holds is released.
    auto layout = std::make_unique<PTextLayout>(editor->HelpText(), font, 0xffffffff);
    layout->Width();
    // Per line: where its bold name ends, and where the text after its tab begins.
    int32_t namesEnd = 0;
    bool afterTab = false, taken = false;
    std::vector<int32_t> columns;
    for (const text_line& run : layout->Runs()) {
        // Both flags belong to one line. Without the reset, the name on the next line would be
        // taken for text after a tab.
        if (run.startsLine) afterTab = taken = false;
        if (run.kind == kRunTab || run.kind == kRunTabStop) {
            afterTab = true;
        } else if (run.kind == kRunText && !afterTab) {
            // Blanks before the tab make the gap; they are not the name.
            std::string text(layout->Text() + run.start, static_cast<size_t>(run.length));
            // A run's own width includes its trailing blanks, so a name followed by blanks has to
            // be measured again without them.
            const bool blanksFollow = text.size() > 1 && text.back() == ' ';
            // For a run of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the whole text is erased and the empty check below skips the run.
            text.erase(text.find_last_not_of(' ') + 1);
            const int32_t width =
                blanksFollow
                    ? static_cast<int32_t>(PFontEngine::Instance()->StringWidth(text.c_str()))
                    : run.width;
            // The furthest end over all lines is kept, because the one shared column has to clear
            // the longest name.
            if (!text.empty()) namesEnd = std::max(namesEnd, run.x + width);
        } else if (run.kind == kRunText && !taken) {
            // Only the first text run after the tab marks the column; later runs of the same line
            // start wherever the text before them ends.
            columns.push_back(run.x);
            taken = true;
        }
    }
    // Guards the loop below against passing on few or no columns, and makes columns[0] valid.
    ASSERT_GE(columns.size(), 4u);
    const int32_t column = columns[0];
    for (int32_t x : columns) EXPECT_EQ(x, column);
    EXPECT_GE(column - namesEnd, 10) << "the names run into the actions";
    layout.reset();
    PFontEngine::Instance()->ReleaseFont(font);
}

TEST_F(CurveDisplay, FillsBelowTheCurveAndDrawsTheHandles) {
    // The default curve runs through (0, 0.2), (200, 0.6), (400, 0.4) and (1000, 0.8), so the two
    // probes 120 px from the left edge, at 300 Hz, lie 0.2 below and 0.2 above it.
    Build();
    Redraw();
    SavePicture(*W().Bitmap(), "CurveEditor");
    const uint32_t background = ResolveColor(0x260000);
    const uint32_t fill = ResolveColor(0x270000);
    // At 300 Hz the straight segment from (200, 0.6) to (400, 0.4) is at 0.5.
    EXPECT_EQ(Pixel(kFrame.left + 120, editor_->ValueToRow(0.3f)), fill) << "under the curve";
    EXPECT_EQ(Pixel(kFrame.left + 120, editor_->ValueToRow(0.7f)), background | 0xff000000)
        << "above it";
    const PPoint handle = At(1);
    EXPECT_EQ(Pixel(handle.x, handle.y), ResolveColor(0x290000));

    // Mouse handlers are called directly here, so the test takes the window lock itself, and lets
    // it go before Redraw.
    ASSERT_TRUE(W().LockWindow());
    editor_->MouseMoved(handle, UI_TRANSIT_INSIDE, nullptr);
    W().UnlockWindow();
    EXPECT_EQ(editor_->HighlightedPoint(), 1);
    EXPECT_EQ(W().CursorKind(), 3) << "an inner point moves both ways";
    Redraw();
    EXPECT_EQ(Pixel(handle.x, handle.y), ResolveColor(0x280000)) << "the hovered handle";

    ASSERT_TRUE(W().LockWindow());
    // The pointer goes straight from one handle to another with no exit between, so the cursor has
    // to change from kind 3 to kind 2 on a plain move.
    editor_->MouseMoved(At(0), UI_TRANSIT_INSIDE, nullptr);
    EXPECT_EQ(W().CursorKind(), 2) << "the first point moves vertically";
    editor_->MouseMoved(At(0), UI_TRANSIT_EXITED, nullptr);
    W().UnlockWindow();
    EXPECT_EQ(editor_->HighlightedPoint(), -1);
    // Hovering must leave no mark behind in the curve's points once the pointer has left.
    for (int32_t i = 0; i < curve_.CountPoints(); ++i) EXPECT_EQ(curve_.GetPoint(i)->flag, 0);
    EXPECT_EQ(W().CursorKind(), 0);
}

TEST_F(CurveDisplay, EndHandlesShowWholeInsideTheFrame) {
    Build();
    // With x and value both 0 the handle's centre falls on the frame's corner, where three
    // quarters of a centred square would be cut off.
    curve_.GetPoint(0)->value = 0;  // the first point in the bottom-left corner
    Redraw();
    SavePicture(*W().Bitmap(), "CurveEditorEndHandles");
    const uint32_t handle = ResolveColor(0x290000);
    const float side = 2 * editor_->handleRadius;
    // Rounded to a whole row, since the square's pixels are then walked in steps of one. Value 0.8
    // lies a fifth of the way down the 200 px frame, at row 50.
    const float lastRow = std::round(editor_->ValueToRow(0.8f));
    // The squares are pushed inwards just as far as needed: the first handle both right and up
    // from its corner, the last one only to the left, staying centred on its row.
    const struct {
        const char* what;
        int32_t point;
        PRect square;
    } ends[] = {
        {"first", 0, PRect(kFrame.left, kFrame.bottom - side, kFrame.left + side, kFrame.bottom)},
        {"last", 3,
         PRect(kFrame.right - side, lastRow - side / 2, kFrame.right, lastRow + side / 2)},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.what);
        for (float y = e.square.top; y < e.square.bottom; ++y)
            for (float x = e.square.left; x < e.square.right; ++x)
                ASSERT_EQ(Pixel(x, y), handle) << x << "," << y;
        // Drawn where it is hit: its far corner takes the point.
        EXPECT_EQ(editor_->HitTestPoint(PPoint(e.square.right - 1, e.square.top)), e.point);
    }
}

// A ruler above the editor keeps it on the same part of the axis: a zoom, a harmonic count
// and a kind chosen on the ruler reach the editor's mapping.
TEST_F(CurveDisplay, AFrequencyScaleDrivesTheEditorsAxis) {
    Build();
    // Taken before the zoom: 400 Hz is 160 px from the left edge then and 240 px afterwards, so
    // the old position has to miss the point.
    const PPoint at = At(2);  // 400 Hz
    FrequencyScale scale(1000, FS_LINEAR, editor_);
    scale.SetVisibleRange(0.25f, 0.5f, false);
    // (400 - 250) / (500 - 250) x 400 px = 240.
    EXPECT_FLOAT_EQ(editor_->XToPixel(400), 240) << "250 .. 500 Hz over 400 px";
    EXPECT_EQ(editor_->HitTestPoint(at), -1) << "the point moved with the zoom";
    // Choosing a harmonic count changes the axis maximum and also undoes the zoom, so the visible
    // part is the whole axis again.
    scale.ApplyHarmonicCount(64);
    EXPECT_FLOAT_EQ(editor_->GetValueMaximum(), 64);
    EXPECT_EQ(editor_->visibleLow, 0);
    EXPECT_EQ(editor_->visibleHigh, 1);
    // The kind is handed directly to the editor through its FrequencyScaleTarget base, and has to
    // arrive as the editor's own axis kind.
    static_cast<FrequencyScaleTarget*>(editor_)->SetScaleKind(FS_PARTIAL_FREQUENCY);
    EXPECT_EQ(editor_->xKind, kAxisHarmonics);
}

TEST_F(CurveDisplay, LabelStripFlipsTheLabelsOfEveryCurveEditor) {
    struct Case {
        int32_t valueKind;
        // A plain function pointer, which the captureless lambdas below convert to. It reads the
        // static option at the time of the call, so one entry serves for the checks before and
        // after a click.
        bool (*option)();
    };
    const Case cases[] = {
        {kCurvePercentage, [] { return CurveDisplayOptions::decibels; }},
        {kCurveFrequency, [] { return CurveDisplayOptions::noteLengths; }},
        {kCurvePhase, [] { return CurveDisplayOptions::Degrees(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueKind);
        Build();
        editor_->valueKind = c.valueKind;
        editor_->SetRangeLimits(0, c.valueKind == kCurveFrequency ? 20 : 1);
        // A second editor of the same kind in another place of the window.
        UICurveEditor* other = Place(new UICurveEditor(&curve_, 0, 1000, 0, 1), kFrame);
        other->valueKind = c.valueKind;
        // Both editors need the same kind and limits, or their label columns would differ for
        // reasons other than the option.
        other->SetRangeLimits(editor_->yMin, editor_->yMax);
        // The editors take turns in kFrame, because LabelColumn always reads that place. The 10 x
        // 10 corner lies outside it, so the parked editor adds no pixels.
        editor_->SetFrame(PRect(0, 0, 10, 10));  // out of the way
        const std::vector<uint32_t> before = LabelColumn();
        editor_->SetFrame(kFrame);
        other->SetFrame(PRect(0, 0, 10, 10));

        // The strip's width is bracketed by two clicks: 12 px from the edge is beside it, 4 px is
        // on it.
        Click(PPoint(kFrame.left + 12, 100));
        EXPECT_FALSE(c.option()) << "a click beside the strip switches nothing";
        Click(PPoint(kFrame.left + 4, 100));
        EXPECT_TRUE(c.option());

        editor_->SetFrame(PRect(0, 0, 10, 10));
        other->SetFrame(kFrame);
        // Only the first editor was clicked, so a change in the second one's pixels shows that the
        // option is shared.
        EXPECT_NE(LabelColumn(), before) << "the other editor's labels changed";
        // A click on the other's strip switches back, for the first one as well.
        UICurveEditor* first = editor_;
        // Click sends its press to editor_, so the second editor has to stand in for it during
        // this click.
        editor_ = other;
        Click(PPoint(kFrame.left + 4, 100));
        editor_ = first;
        EXPECT_EQ(LabelColumn(), before);
        // Ending with the option off also gives the next case a clean start.
        EXPECT_FALSE(c.option());
    }
}

TEST_F(CurveDisplay, ReadoutsByKind) {
    struct Case {
        const char* what;
        int32_t valueKind;
        int32_t xKind;
        const char* format;
        bool degrees;
        float x;
        float value;  // of the flat curve
        std::string text;
    };
    // The expected texts follow from the inputs. A value of 0.5 is 20 x log10(0.5) = -6.02 dB. 435
    // Hz lies 19.79 cents below A4 and shows as -19, so cents are cut towards zero, not rounded.
    // On the octave axis 1.5 is half an octave above a C, six semitones, hence F#, and the value 1
    // counts as 1 %, which is -40 dB. A phase of 0.5 is half a turn: 3.14 rad or 180 degrees.
    const Case cases[] = {
        {"plain", kCurvePlainValue, kAxisLinearHz, "%.0f ▸ %.3f", false, 200, 0.25f, "200 ▸ 0.250"},
        {"percent with its dB", kCurvePercentage, kAxisLinearHz, "%.0f ▸ %.1f %%", false, 200, 0.5f,
         "200 ▸ 50.0 % (-6.02 dB)"},
        {"percent at zero", kCurvePercentage, kAxisLinearHz, "%.0f ▸ %.1f %%", false, 200, 0,
         "200 ▸ 0.0 % (-∞ dB)"},
        {"\" Hz \" adds note and cents", kCurvePlainValue, kAxisLinearHz, "%.0f Hz ▸ %.2f", false,
         440, 1, "440 Hz ▸ 1.00\nA4 +0 cents"},
        {"below the note the cents are negative", kCurvePlainValue, kAxisLinearHz, "%.1f Hz ▸ %.2f",
         false, 435, 1, "435.0 Hz ▸ 1.00\nA4 -19 cents"},
        {"a mapped octave names the note", kCurvePlainValue, kAxisOctaveSemitones, "%.2f %% ▸ %.2f",
         false, 1.5f, 1, "1.50 % ▸ 1.00 (-40.00 dB)\nF# +0 cents"},
        {"time in milliseconds", kCurveFrequency, kAxisTime, "%.0f ms ▸ %.1f Hz", false, 0.25f, 4,
         "250 ms ▸ 4.0 Hz"},
        {"phase in radians", kCurvePhase, kAxisLinearHz, "%.0f ▸ %.2f", false, 100, 0.5f,
         "100 ▸ 3.14"},
        {"phase in degrees replaces the unit", kCurvePhase, kAxisLinearHz, "%.0f ▸ %.0f rad", true,
         100, 0.5f, "100 ▸ 180 °"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        // A flat curve of one point, so the read-out's value is the case's value; the point's x is
        // then set directly to the case's x.
        curve_.ResetToSinglePoint(0, c.value, 1, 0);
        editor_->valueKind = c.valueKind;
        editor_->xKind = c.xKind;
        editor_->readoutFormat = c.format;
        CurveDisplayOptions::SetDegrees(c.degrees);
        curve_.GetPoint(0)->x = c.x;
        PString text;
        editor_->ReadoutText(0, PPoint(), text);
        EXPECT_EQ(std::string(text.String()), c.text);
    }
    // The last case leaves degrees switched on.
    CurveDisplayOptions::SetDegrees(false);
}

TEST_F(CurveDisplay, ReadoutFollowsTheDraggedPoint) {
    Build();
    editor_->readoutFormat = "%.0f Hz ▸ %.2f";
    std::vector<std::string> seen;
    // Replaces the kit's scripted path. MouseDown loops until the button is released, so this
    // callback is the only place where the test can watch the open read-out and steer the drag.
    W().SetSleepFunction([&](int64_t us) {
        Advance(us);
        if (W().CountLayers() > 0) {
            auto* panel = W().GetLayer(W().TopLayerID(), nullptr, nullptr, nullptr);
            seen.push_back(static_cast<UIString*>(panel->ChildAt(0))->Text());
        }
        // Moved after the text has been recorded, so the first entry is the read-out as it opened,
        // still at 200 Hz.
        W().SetPointer(AtValue(300, 0.5f));
        // Three recorded texts are enough for the opening state and the followed drag; releasing
        // the button ends the loop inside MouseDown.
        if (seen.size() > 2) W().SetButtons(0);
    });
    W().SetPointer(At(1));
    W().SetButtons(1);
    ASSERT_TRUE(W().LockWindow());
    editor_->MouseDown(At(1), 1, 1, 0);
    W().UnlockWindow();
    ASSERT_FALSE(seen.empty());
    // 200 Hz is 34.99 cents above G3 and 300 Hz is 36.95 above D4; both are cut to whole cents.
    EXPECT_EQ(seen.front(), "200 Hz ▸ 0.60\nG3 +34 cents") << "opened with the point";
    EXPECT_EQ(seen.back(), "300 Hz ▸ 0.50\nD4 +36 cents") << "following the drag";
    EXPECT_EQ(W().CountLayers(), 0);
}

TEST_F(CurveDisplay, NoteLengthLabelsUseTheTempo) {
    Build();
    editor_->valueKind = kCurveFrequency;
    editor_->SetRangeLimits(0, 20);
    CurveDisplayOptions::noteLengths = true;
    const std::vector<uint32_t> unset = LabelColumn();
    float tempo = 120;
    // The editor keeps the address, so the later assignment of 90 shows at the next redraw with no
    // further call.
    editor_->tempo = &tempo;
    EXPECT_EQ(LabelColumn(), unset) << "no tempo counts as 120 BPM";
    tempo = 90;
    EXPECT_NE(LabelColumn(), unset);
    SavePicture(*W().Bitmap(), "CurveEditorNoteLengths");
    // At 120 BPM and 20 Hz the first labelled line is the 1/32.
    const std::vector<ValueLabel> labels = PlanNoteLengthLabels(kFrame, 20, 120);
    // The plan also holds lines whose text is empty; they are passed over to reach the first
    // labelled one.
    auto first = std::find_if(labels.begin(), labels.end(),
                              [](const ValueLabel& l) { return l.text[0] != 0; });
    ASSERT_NE(first, labels.end());
    EXPECT_STREQ(first->text, "1/32");
    CurveDisplayOptions::noteLengths = false;
}

TEST_F(CurveDisplay, LiveModeDrawsTheVoiceSlotsAndEndsItsAnimation) {
    Build();
    FreqEnvelopeArray array;
    FreqEnvelope low, high;
    // Flat curves at 0.2 and 0.8 split the frame into three bands: below 0.2 both cover it,
    // between them only the higher one, above 0.8 neither.
    low.curve.ResetToSinglePoint(0, 0.2f, 1, 0);
    high.curve.ResetToSinglePoint(0, 0.8f, 1, 0);
    high.position = 1;
    array.InsertEnvelope(low, -1);
    array.InsertEnvelope(high, -1);
    editor_->SetCurve(&curve_, &array);
    array.monitors[0].position = 0;
    // hold is the number of drawings a slot still appears in: slot 0 gets two, slot 10 only one.
    array.monitors[0].hold = 2;
    array.monitors[10].position = 1;
    array.monitors[10].hold = 1;

    editor_->SetLiveMode(true);
    EXPECT_EQ(W().CountAnimations(), 1u);
    Redraw();
    SavePicture(*W().Bitmap(), "CurveEditorLive");
    const uint32_t background = ResolveColor(0x260000) | 0xff000000;
    // 300 px is 750 Hz, well away from the points of the editor's own curve.
    const float x = kFrame.left + 300;
    const uint32_t both = Pixel(x, editor_->ValueToRow(0.1f));
    const uint32_t upper = Pixel(x, editor_->ValueToRow(0.5f));
    EXPECT_NE(both, background) << "slot 0's curve at 0.2";
    EXPECT_NE(upper, background) << "slot 10's curve at 0.8";
    EXPECT_NE(both, upper) << "two voices overlap below 0.2";
    EXPECT_EQ(Pixel(x, editor_->ValueToRow(0.9f)), background);
    EXPECT_NE(Pixel(At(1).x, At(1).y), ResolveColor(0x290000)) << "no handles in live mode";
    EXPECT_EQ(array.monitors[0].hold.load(), 1) << "each drawing counts a slot down";
    EXPECT_EQ(array.monitors[10].hold.load(), 0);
    EXPECT_EQ(CurveVoiceColour(10), CurveVoiceColour(1)) << "slots 9-15 repeat 0-6";

    Redraw();
    EXPECT_EQ(Pixel(x, editor_->ValueToRow(0.5f)), background) << "slot 10 has run out";
    // The third drawing: slot 0 used up its last count in the second one, so no slot is left to
    // draw.
    Redraw();
    EXPECT_NE(Pixel(x, editor_->ValueToRow(0.1f)), background)
        << "with no voice left, the curve at the parameter's value";

    // Cleared first, so that a dirty rectangle found below can only come from the animation's
    // frame.
    W().ClearDirtyRects();
    Advance(20000);
    W().RunAnimations();
    EXPECT_FALSE(W().DirtyRects().empty()) << "each frame repaints the editor";
    // Switching live mode off does not remove the animation; the animation finds out when it next
    // runs and ends itself then.
    editor_->SetLiveMode(false);
    EXPECT_EQ(W().CountAnimations(), 1u) << "until its next frame";
    Advance(20000);
    W().RunAnimations();
    EXPECT_EQ(W().CountAnimations(), 0u);
}

}  // namespace
