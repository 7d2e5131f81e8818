// "Controller Setup" for a MIDI controller: an edited curve, a moved range and a switched
// mode are heard at once (the engine plays the published assignments); the mode switch's
// ranges, values and curves; the controller's range under the editor (0 and 16383 for
// pitch bend); the value label ("64 ▸ ..." at x 0.5 of 0..127); the preview with its plus
// sign; a parameter without a sound; an assignment removed while the page is open.

#include <gtest/gtest.h>

#include <cmath>

#include "base/threads/ScopedPLock.h"
#include "editor/workspace/midi/AssignmentPreview.h"
#include "editor/workspace/midi/TransferCurveDrawing.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/model/ParameterDescription.h"
#include "tests/editor/workspace/midi/ControllerSetupKit.h"

namespace {

// A seven-bit controller: its range is 0..127.
constexpr uint8_t kController = 80;
// Fully opaque, since the top byte is the alpha that the pixel checks below read; the plus sign is
// recognised by an exact match.
constexpr uint32_t kPlusColour = 0xFFFF8080;

// Adds to the base fixture what the curve tests need: a locked copy of an assignment, a check of
// two-point curves, and pointer positions and drags worked out from the editor's current frame.
class ControllerSetupMIDI : public ControllerSetupTest {
protected:
    // The assignment's fields as they are now.
    static MIDIControllerInfo Assignment(MIDIParameter& parameter, uint32_t key) {
        // The found pointer is read only while the lock is held, and the fields go out as a copy
        // that callers can compare without it. An unknown key gives a default-constructed info,
        // not a failure.
        ScopedPLock hold(parameter.Lock());
        const MIDIControllerInfo* info = parameter.FindController(key);
        return info != nullptr ? *info : MIDIControllerInfo();
    }
    static void ExpectCurve(const MultiSegmentCurve& curve, float from, float to) {
        // Guards the access to point 1 below. A failure leaves only this helper; the calling test
        // goes on.
        ASSERT_EQ(curve.CountPoints(), 2);
        EXPECT_EQ(curve.GetPoint(0)->x, 0.0f);
        EXPECT_EQ(curve.GetPoint(0)->value, from);
        EXPECT_EQ(curve.GetPoint(1)->x, 1.0f);
        EXPECT_EQ(curve.GetPoint(1)->value, to);
        for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(curve.GetPoint(i)->shape, 1.0f);
    }
    // A press on the editor whose drag follows the path (TransferFunctionKit's pointer).
    void DragOnEditor(PPoint start, std::deque<PPoint> path) {
        // MouseDown follows the whole drag before it returns, so the pointer is moved from the
        // window's sleep function: each sleep supplies one position, and the first sleep after the
        // path has run out lets the button go.
        auto* window = static_cast<HeadlessWindow*>(container_->Window());
        // The pointer first goes 8 pixels down from the press, then along the given path.
        path.push_front(PPoint(start.x, start.y + 8));
        window->SetSleepFunction([window, &path](int64_t) {
            if (path.empty()) {
                window->SetButtons(0);
                return;
            }
            window->SetPointer(path.front());
            path.pop_front();
        });
        window->SetPointer(start);
        window->SetButtons(1);
        ASSERT_TRUE(window->LockWindow());
        Editor()->MouseDown(start, 1, 1, 0);
        window->UnlockWindow();
        // The function holds a reference to path, which ends with this method, so it must not stay
        // installed.
        window->SetSleepFunction({});
    }
    PPoint EditorPixel(float x, float value) {
        // Both arguments are fractions from 0 to 1. Pixels count downwards, so the value is taken
        // off the bottom edge: in an editor 160 pixels high, value 0.5 lies 80 pixels above it.
        const PRect f = Editor()->Frame();
        return PPoint(f.left + f.Width() * x, f.bottom - f.Height() * value);
    }
    PPoint HandleOf(int32_t i) {
        // Takes the square from the drawing code's own geometry, so the press lands on the handle
        // wherever the point is now. The index must be one the curve has.
        return TransferHandleSquare(Editor()->Frame(), *Editor()->Curve()->GetPoint(i),
                                    Editor()->HandleRadius())
            .Center();
    }
    bool PlusSignShown() { return PreviewPixel(2 + 5, 2 + 1) == kPlusColour; }
};

TEST_F(ControllerSetupMIDI, AControllerMovesTheParameterThroughTheEditedCurve) {
    MIDIParameter& gain = Gain();
    // The key is kept rather than the pointer, because the page and the later look-ups find the
    // assignment by it.
    const uint32_t key = gain.AddController(kController, static_cast<uint32_t>(-1))->key;
    Open(gain, key);
    ASSERT_NE(Editor(), nullptr);
    SendController(kController, 127);
    EXPECT_NEAR(Heard(gain), 36, 1e-4) << "replace, straight: the top of the range";

    // The last point dragged down to half: the controller's top now gives the middle.
    DragOnEditor(HandleOf(1), {EditorPixel(1, 0.5f)});
    // The value has been through pixels and back, hence a tolerance instead of equality.
    EXPECT_NEAR(Editor()->Curve()->GetPoint(1)->value, 0.5f, 1e-5);
    // No message was sent since the 127 above: the new curve alone changes what is heard.
    EXPECT_NEAR(Heard(gain), -12, 1e-3) << "-60 + 96 x 0.5, heard at once";
    SendController(kController, 0);
    // The first point was not dragged, so the controller's bottom still gives the bottom of the
    // range.
    EXPECT_NEAR(Heard(gain), -60, 1e-4);

    // The range's top written through the selector, by the assignment's key.
    SendController(kController, 127);
    Selector("Max:")->SetValue(0);
    EXPECT_EQ(Assignment(gain, key).max, 0.0f);
    EXPECT_NEAR(Heard(gain), -30, 1e-3) << "-60 + 60 x 0.5";
    Selector("Min:")->SetValue(-40);
    EXPECT_NEAR(Heard(gain), -20, 1e-3) << "-40 + 40 x 0.5";
}

TEST_F(ControllerSetupMIDI, TheModeSwitchSetsRangesValuesAndCurves) {
    MIDIParameter& gain = Gain();
    // The base value that the adding mode builds on; while the assignment replaces, it is not
    // heard.
    gain.SetValue(-6);
    const uint32_t key = gain.AddController(kController, static_cast<uint32_t>(-1))->key;
    Open(gain, key);
    UIUniversalController* mode = Switch("Mode:");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetValue(), MIDIControllerInfo::kReplace);
    EXPECT_FALSE(Editor()->MiddleLine());
    EXPECT_FALSE(PlusSignShown());

    mode->ChooseValue(MIDIControllerInfo::kAdd);
    MIDIControllerInfo info = Assignment(gain, key);
    EXPECT_EQ(info.mode, MIDIControllerInfo::kAdd);
    EXPECT_EQ(info.max, 96.0f) << "the span";
    EXPECT_EQ(info.min, -96.0f);
    // Over the range -96..96 these ends mean -96 + 192 x 0.25 = -48 and -96 + 192 x 0.75 = 48, so
    // a full sweep moves the value 48 either way and its centre adds nothing.
    ExpectCurve(info.curve, 0.25f, 0.75f);
    // The open editor must show the new curve too, not only the stored assignment.
    ExpectCurve(*Editor()->Curve(), 0.25f, 0.75f);
    EXPECT_TRUE(Editor()->MiddleLine());
    for (const char* label : {"Max:", "Min:"}) {
        EXPECT_EQ(Selector(label)->Minimum(), -96.0f) << label;
        EXPECT_EQ(Selector(label)->Maximum(), 96.0f) << label;
    }
    EXPECT_EQ(Selector("Max:")->GetValue(), 96.0f);
    EXPECT_EQ(Selector("Min:")->GetValue(), -96.0f);
    EXPECT_TRUE(PlusSignShown());
    // The controller's middle adds (almost) nothing: 64 of 127 is just above it.
    SendController(kController, 64);
    // 0.25 + 0.5 x 64 / 127 is about 0.502, which gives 0.378 on -96..96, so about -5.62 is heard.
    EXPECT_NEAR(Heard(gain), -6 + 192 * (0.25f + 0.5f * 64 / 127) - 96, 1e-3);
    EXPECT_NEAR(Heard(gain), -6, 0.5f);

    // Switching back restores the parameter's own range and the full straight curve; nothing of
    // the adding mode's -96..96 remains.
    mode->ChooseValue(MIDIControllerInfo::kReplace);
    info = Assignment(gain, key);
    EXPECT_EQ(info.mode, MIDIControllerInfo::kReplace);
    EXPECT_EQ(info.max, 36.0f);
    EXPECT_EQ(info.min, -60.0f);
    ExpectCurve(info.curve, 0, 1);
    ExpectCurve(*Editor()->Curve(), 0, 1);
    EXPECT_FALSE(Editor()->MiddleLine());
    EXPECT_EQ(Selector("Max:")->Minimum(), -60.0f);
    EXPECT_EQ(Selector("Max:")->Maximum(), 36.0f);
    EXPECT_FALSE(PlusSignShown());
    SendController(kController, 127);
    // At the top of the curve the result is 36 whatever the base of -6 is.
    EXPECT_NEAR(Heard(gain), 36, 1e-4);
}

TEST_F(ControllerSetupMIDI, TheControllersRangeStandsUnderTheEditorsEdges) {
    struct Case {
        uint8_t source;
        const char* low;
        const char* high;
        const char* title;
    };
    // Pitch bend carries 14 bits, so its top is 16383; a plain controller's seven bits end at 127.
    for (const Case& c : {Case{kSourcePitchBend, "0", "16383", "Effect of 'Pitch Bend' on 'Gain'"},
                          Case{kController, "0", "127",
                               "Effect of 'CC 80: General Purpose Controller #5' on 'Gain'"}}) {
        SCOPED_TRACE(c.high);
        MIDIParameter& gain = Gain();
        Open(gain, gain.AddController(c.source, static_cast<uint32_t>(-1))->key);
        EXPECT_NE(Text(c.title), nullptr);
        UIString* low = Text(c.low);
        UIString* high = Text(c.high);
        ASSERT_NE(low, nullptr);
        ASSERT_NE(high, nullptr);
        const PRect editor = Editor()->Frame();
        EXPECT_EQ(editor.Width(), 160.0f);
        EXPECT_EQ(editor.Height(), 160.0f);
        EXPECT_NEAR(low->Frame().left, editor.left, 1);
        EXPECT_NEAR(high->Frame().right, editor.right, 1);
        // Pixels count downwards, so a larger top is lower on the page.
        EXPECT_GE(low->Frame().top, editor.bottom) << "under the editor";
        // Max beside the editor's top, Min beside its bottom.
        EXPECT_LT(Selector("Max:")->Frame().top, editor.top + 20);
        EXPECT_GT(Selector("Min:")->Frame().bottom, editor.bottom - 20);
    }
}

TEST_F(ControllerSetupMIDI, TheValueLabelShowsTheControllerValueAndTheAssignedValue) {
    MIDIParameter& gain = Gain();
    Open(gain, gain.AddController(kController, static_cast<uint32_t>(-1))->key);
    PString text;
    // Half of 0..127 is 63.5, shown as 64; the value is -60 + 96 x 0.5 = -12.
    Editor()->valueFormatter(0.5f, text);
    EXPECT_STREQ(text.String(), "64 ▸ -12.00 dB");
    Editor()->valueFormatter(0, text);
    EXPECT_STREQ(text.String(), "0 ▸ -60.00 dB");
    float ccMin, ccMax, valueMin, valueMax;
    Editor()->rangeProvider(ccMin, ccMax, valueMin, valueMax);
    EXPECT_EQ(ccMax, 127.0f);
    EXPECT_EQ(valueMin, -60.0f);
    EXPECT_EQ(valueMax, 36.0f);
    // An exact value typed in the editor reaches the assignment.
    Editor()->CommitAssignedValue(1, "-12");
    SendController(kController, 127);
    EXPECT_NEAR(Heard(gain), -12, 1e-3);
}

TEST_F(ControllerSetupMIDI, ThePreviewShowsTheCurveWithAPlusSignWhileAdding) {
    MIDIParameter& gain = Gain();
    gain.AddController(kController, static_cast<uint32_t>(-1));
    // Both assignments listen to the same controller; the page and the preview are given the
    // second one's key.
    const uint32_t key = gain.AddController(kController, static_cast<uint32_t>(-1))->key;
    Open(gain, key);
    DrawAssignmentPreview(gain, key, preview_, 0);
    EXPECT_TRUE(PlusSignShown()) << "a second assignment adds";
    // The straight curve from 0.25 to 0.75: the left column low, the right one high.
    const auto filled = [this](int32_t column) {
        int32_t rows = 0;
        for (int32_t y = 0; y < kPreviewSize; ++y) rows += (PreviewPixel(column, y) >> 24) == 255;
        return rows;
    };
    // The curve ends at 0.75, so even its highest column leaves rows free at the top.
    EXPECT_LT(filled(kPreviewSize - 1), kPreviewSize);
    EXPECT_GT(filled(kPreviewSize - 1), filled(kPreviewSize / 2 + 6));
    EXPECT_EQ(PreviewPixel(20, 0), 0u) << "transparent above the curve";
    DrawAssignmentPreview(gain, key, preview_, 0xB00000);
    EXPECT_NE(PreviewPixel(20, 0), 0u) << "on the button's background";
    // Gone: the picture stays as it was.
    gain.RemoveAllControllers();
    // With background 0 a fresh drawing would make this pixel 0 again, as it was above; a non-zero
    // pixel shows that nothing was drawn.
    DrawAssignmentPreview(gain, key, preview_, 0);
    EXPECT_NE(PreviewPixel(20, 0), 0u);
}

TEST_F(ControllerSetupMIDI, AnAssignmentRemovedMeanwhileIsLeftAlone) {
    MIDIParameter& gain = Gain();
    const uint32_t key = gain.AddController(kController, static_cast<uint32_t>(-1))->key;
    Open(gain, key);
    gain.RemoveAllControllers();
    // Same controller but a new key: edits that looked the assignment up by controller would land
    // on this one.
    const uint32_t other = gain.AddController(kController, static_cast<uint32_t>(-1))->key;
    // Three edits from the page that still holds the old key. Had one got through, the new
    // assignment would show 0.5 at its last point, a top of 0 or the adding mode.
    Editor()->CommitAssignedValue(1, "-12");
    Selector("Max:")->SetValue(0);
    Switch("Mode:")->ChooseValue(MIDIControllerInfo::kAdd);
    const MIDIControllerInfo info = Assignment(gain, other);
    EXPECT_EQ(info.max, 36.0f) << "the new assignment is not the page's";
    EXPECT_EQ(info.mode, MIDIControllerInfo::kReplace);
    EXPECT_EQ(info.curve.GetPoint(1)->value, 1.0f);

    Open(gain, key);
    EXPECT_EQ(container_->CountChildren(), 0) << "a page for a gone assignment is empty";
}

TEST_F(ControllerSetupMIDI, OnlyTheSettingsAttackLevelIsEditedOutsideASound) {
    // Built on its own, without a module or sound around it, yet its page opens with an editor.
    MIDIParameter attack(ParameterDescription{.name = "Attack Level", .max = 1});
    Open(attack, attack.AddController(kSourceNoteOnVelocity, static_cast<uint32_t>(-1))->key);
    EXPECT_NE(Editor(), nullptr);
    EXPECT_EQ(Switch("Mode:"), nullptr) << "no processor to add to";
    EXPECT_NE(Text("127"), nullptr);

    // Just as alone, but with another name and a plain controller as its source: the page stays
    // empty.
    MIDIParameter loose(ParameterDescription{.name = "Loose", .max = 1});
    Open(loose, loose.AddController(kController, static_cast<uint32_t>(-1))->key);
    EXPECT_EQ(container_->CountChildren(), 0);
}

}  // namespace
