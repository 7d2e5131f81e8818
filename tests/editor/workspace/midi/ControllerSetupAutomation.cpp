// "Controller Setup" for an automation: its name line, its own editor, the ranges (a dB
// parameter of -60..0 adding: the maximum -60..0, the minimum -60..60), the trigger only
// for a controller that runs with time, the mode switch and its preview; the rename,
// which names an emptied entry "(empty)" and starts from the controller's own name; an
// automation that is gone.

#include <gtest/gtest.h>

#include "base/threads/ScopedPLock.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/model/ParameterDescription.h"
#include "tests/editor/workspace/midi/ControllerSetupKit.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/UIURLString.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

// Drives the setup page of an automation assignment in a headless window and checks both what the
// page shows and what the assignment and the controller hold afterwards. Most tests take a
// parameter from Gain(), add an assignment, and hand its key to Open, which fills container_ and
// preview_; the helpers then search those for controls. Gain() has to run first in them, because
// it creates the rig that Roster() dereferences. Edits go in through ChooseValue or the rename's
// entry and are read back with Assignment or from the controller's instance.
constexpr uint32_t kPlusColour = 0xFFFF8080;

class ControllerSetupAutomation : public ControllerSetupTest {
protected:
    // Valid only after Gain() has built the rig; the test with a loose parameter must therefore
    // stay away from it.
    VirtualControllerRoster& Roster() { return *Rig().sound.manager.GetVirtualControllerRoster(); }
    // A controller of the type, assigned after a MIDI controller, so that it adds.
    uint32_t AssignAutomation(MIDIParameter& parameter, int32_t type,
                              VirtualControllerInstance** instance = nullptr) {
        parameter.AddController(80, static_cast<uint32_t>(-1));
        const int32_t id = Roster().CreateVirtualController(type, instance);
        // The roster's id becomes the assignment's controllerId, which later leads back to the
        // instance. The key returned identifies the assignment within the parameter and is what
        // Open and Assignment take.
        return parameter.AddController(kSourceAutomation, static_cast<uint32_t>(id))->key;
    }
    // Copies the entry while the parameter's lock is held, so the result stays usable after the
    // lock is gone. It is a snapshot: call it again after each change. An unknown key gives a
    // default-constructed entry instead of failing.
    static MIDIControllerInfo Assignment(MIDIParameter& parameter, uint32_t key) {
        ScopedPLock hold(parameter.Lock());
        const MIDIControllerInfo* info = parameter.FindController(key);
        return info != nullptr ? *info : MIDIControllerInfo();
    }
    UIURLString* Link() { return FindIn<UIURLString>(container_); }
    // A click on the name: the rename's entry in the layer it opens.
    UITextControl* OpenRename() {
        UIURLString* link = Link();
        if (link == nullptr) return nullptr;
        HeadlessWindow& window = *static_cast<HeadlessWindow*>(link->Window());
        // Counted before the click, so that a test can compare with it after Enter and see that
        // the rename's layer is gone.
        layers_ = window.CountLayers();
        if (!window.LockWindow()) return nullptr;
        link->MouseDown(link->Frame().Center(), 1, 1, 0);
        window.UnlockWindow();
        // Exactly one more layer must be open. Without this check the search below would look for
        // an entry in whatever layer was already on top.
        if (window.CountLayers() != layers_ + 1) return nullptr;
        return FindIn<UITextControl>(
            window.GetLayer(window.TopLayerID(), nullptr, nullptr, nullptr));
    }
    // Enter with the text in the entry.
    void Enter(UITextControl* entry, const char* text) {
        // Taken from the entry up front, since the entry no longer exists once its handler has run
        // and the window must still be unlocked. A failed lock leaves only this helper, not the
        // calling test.
        UIWindowBase* window = entry->Window();
        ASSERT_TRUE(window->LockWindow());
        entry->SetText(text);
        entry->RunEnterHandler();  // closes the layer and deletes the entry
        window->UnlockWindow();
    }
    // Reads pixel (7, 3) of the 24 by 24 preview. The result depends on where the page draws the
    // sign, so a test that expects false needs a true case beside it to show that the spot is
    // right.
    bool PlusSignShown() { return PreviewPixel(2 + 5, 2 + 1) == kPlusColour; }
    int layers_ = 0;
};

TEST_F(ControllerSetupAutomation, ThePageShowsTheNameTheEditorTheRangesTheTriggerAndTheMode) {
    MIDIParameter& gain = Gain();
    const uint32_t key = AssignAutomation(gain, kVirtualControllerLFO);
    Open(gain, key);
    ASSERT_EQ(container_->CountChildren(), 6);
    UIElement* nameLine = container_->ChildAt(0);
    ASSERT_EQ(nameLine->CountChildren(), 3);
    EXPECT_STREQ(static_cast<UIString*>(nameLine->ChildAt(0))->Text(), "Effect of '");
    EXPECT_STREQ(Link()->Text(), "LFO #1");
    EXPECT_STREQ(static_cast<UIString*>(nameLine->ChildAt(2))->Text(), "' on 'Gain'");
    EXPECT_NE(Selector("LFO Rate:"), nullptr) << "the LFO's own editor";
    UIValueSelector<float>* maximum = Selector("Maximum value corresponds to:");
    UIValueSelector<float>* minimum = Selector("Minimum value corresponds to:");
    ASSERT_NE(maximum, nullptr);
    ASSERT_NE(minimum, nullptr);
    // The selector is the direct first child here, so child 2 is the maximum's own label group.
    EXPECT_EQ(container_->ChildAt(2)->ChildAt(0), maximum) << "the maximum first";
    EXPECT_EQ(maximum->GetValue(), 0.0f) << "a dB parameter's maximum stays at or below 0";
    // Gain runs from -60 to 36 dB, and -60 - 36 = -96: added to the top of the range, the minimum
    // just reaches the bottom.
    EXPECT_EQ(minimum->GetValue(), -96.0f);
    EXPECT_STREQ(maximum->HelpText(),
                 "The connection between the automation and the parameter values.");
    UIUniversalController* trigger = Switch("Trigger:");
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetValue(), kTriggerKeyPress);
    EXPECT_EQ(Switch("Mode:")->GetValue(), MIDIControllerInfo::kAdd);
    EXPECT_EQ(container_->ChildAt(5), Switch("Mode:"));

    // A new trigger reaches the controller.
    VirtualControllerInstance* lfo = Roster().FindInstance(Assignment(gain, key).controllerId);
    trigger->ChooseValue(kTriggerFreeRunning);
    EXPECT_EQ(lfo->trigger, kTriggerFreeRunning);
    lfo->Release();
}

TEST_F(ControllerSetupAutomation, AControllerThatDoesNotRunWithTimeHasNoTrigger) {
    MIDIParameter& gain = Gain();
    Open(gain, AssignAutomation(gain, kVirtualControllerUnspecified));
    EXPECT_EQ(Switch("Trigger:"), nullptr);
    EXPECT_NE(Switch("Mode:"), nullptr);
    // One fewer than the six of the LFO's page: the trigger's row is left out, not left empty.
    EXPECT_EQ(container_->CountChildren(), 5);
}

TEST_F(ControllerSetupAutomation, ADecibelParametersMaximumStaysAtOrBelowZero) {
    MIDIParameter& gain = Gain();
    // Set before the assignment and the page are made, so that both work from the changed range.
    gain.max = 0;  // -60 .. 0 dB
    const uint32_t key = AssignAutomation(gain, kVirtualControllerLFO);
    Open(gain, key);
    UIValueSelector<float>* maximum = Selector("Maximum value corresponds to:");
    UIValueSelector<float>* minimum = Selector("Minimum value corresponds to:");
    EXPECT_EQ(maximum->Minimum(), -60.0f);
    EXPECT_EQ(maximum->Maximum(), 0.0f);
    EXPECT_EQ(minimum->Minimum(), -60.0f);
    // An added amount can span the range's width either way, 0 - -60 = 60, hence -60 to 60. The
    // maximum has the same lower bound but is cut at 0.
    EXPECT_EQ(minimum->Maximum(), 60.0f);
    EXPECT_EQ(Assignment(gain, key).max, 0.0f) << "the shown value is the one played";

    UIUniversalController* mode = Switch("Mode:");
    // When replacing, the two values are positions in the parameter's own -60 to 0 range, so the
    // minimum loses its upper half. The selectors fetched above are read again afterwards: the
    // switch has to change their bounds in place, not build new ones.
    mode->ChooseValue(MIDIControllerInfo::kReplace);
    EXPECT_EQ(maximum->Maximum(), 0.0f);
    EXPECT_EQ(minimum->Minimum(), -60.0f);
    EXPECT_EQ(minimum->Maximum(), 0.0f);
    MIDIControllerInfo info = Assignment(gain, key);
    EXPECT_EQ(info.mode, MIDIControllerInfo::kReplace);
    EXPECT_EQ(info.max, 0.0f);
    EXPECT_EQ(info.min, -60.0f);

    mode->ChooseValue(MIDIControllerInfo::kAdd);
    EXPECT_EQ(maximum->Maximum(), 0.0f) << "the same bound after a switch";
    EXPECT_EQ(minimum->Maximum(), 60.0f);
    info = Assignment(gain, key);
    EXPECT_EQ(info.max, 0.0f);
    EXPECT_EQ(info.min, -60.0f);
}

TEST_F(ControllerSetupAutomation, TheModeSwitchRedrawsThePreviewAndKeepsTheCurve) {
    MIDIParameter& gain = Gain();
    const uint32_t key = AssignAutomation(gain, kVirtualControllerLFO);
    Open(gain, key);
    // Held by value from before the first switch, to compare with after three of them.
    const MultiSegmentCurve before = Assignment(gain, key).curve;
    Switch("Mode:")->ChooseValue(MIDIControllerInfo::kReplace);
    EXPECT_FALSE(PlusSignShown());
    MIDIControllerInfo info = Assignment(gain, key);
    EXPECT_EQ(info.max, 0.0f) << "36 dB, held at 0";
    EXPECT_EQ(info.min, -60.0f);
    Switch("Mode:")->ChooseValue(MIDIControllerInfo::kAdd);
    // This true case proves that the pixel tested is where the sign appears, which gives the two
    // false cases their meaning.
    EXPECT_TRUE(PlusSignShown());
    Switch("Mode:")->ChooseValue(MIDIControllerInfo::kReplace);
    EXPECT_FALSE(PlusSignShown()) << "the earlier sign is cleared";
    info = Assignment(gain, key);
    // An ASSERT, because the loop indexes the new curve by the old one's count.
    ASSERT_EQ(info.curve.CountPoints(), before.CountPoints());
    for (int32_t i = 0; i < before.CountPoints(); ++i)
        EXPECT_EQ(info.curve.GetPoint(i)->value, before.GetPoint(i)->value) << i;
}

TEST_F(ControllerSetupAutomation, ARenameNamesAnEmptyEntryEmptyAndShowsTheNewName) {
    MIDIParameter& gain = Gain();
    VirtualControllerInstance* lfo = nullptr;
    const uint32_t key = AssignAutomation(gain, kVirtualControllerLFO, &lfo);
    auto* menu = new UIMenuField("", "LFO #1", -1, new UIPopUp(), 0, nullptr);
    Open(gain, key, menu);
    // Placed only now because Open creates the window; the page was given the pointer before that
    // and uses it at the rename.
    Place(menu, PRect(400, 560, 600, 580));

    UITextControl* entry = OpenRename();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->Text(), "LFO #1");
    Enter(entry, "");
    // The name stored in the controller changes, not just its display, and both the link and the
    // source menu's caption follow it.
    EXPECT_EQ(lfo->name, "(empty)");
    EXPECT_STREQ(Link()->Text(), "(empty)");
    EXPECT_STREQ(menu->GetCaption(), "(empty)");
    EXPECT_EQ(Link()->Window()->CountLayers(), layers_) << "the entry closes";

    entry = OpenRename();
    ASSERT_NE(entry, nullptr);
    Enter(entry, "Wobble");
    EXPECT_EQ(lfo->name, "Wobble");
    EXPECT_STREQ(Link()->Text(), "Wobble");

    // A controller of the parameter's own shows it after its name; the entry holds the
    // name alone, so that a rename never takes the addition into the name.
    lfo->owner = &gain;
    entry = OpenRename();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->Text(), "Wobble");
    Enter(entry, "Sway");
    EXPECT_EQ(lfo->name, "Sway");
    // The link puts the owner's name after the controller's, while the stored name stays "Sway".
    EXPECT_STREQ(Link()->Text(), "Sway (in Gain)");
    lfo->owner = nullptr;
}

TEST_F(ControllerSetupAutomation, AGoneAutomationIsNotFoundAndItsRenameOnlyCloses) {
    MIDIParameter& gain = Gain();
    gain.AddController(80, static_cast<uint32_t>(-1));
    // No controller was created under 999, yet the assignment is still accepted and has a key to
    // open.
    Open(gain, gain.AddController(kSourceAutomation, 999)->key);
    EXPECT_STREQ(Link()->Text(), "Not found");
    EXPECT_EQ(Switch("Trigger:"), nullptr);
    UITextControl* entry = OpenRename();
    ASSERT_NE(entry, nullptr);
    Enter(entry, "Anything");
    EXPECT_STREQ(Link()->Text(), "Not found");
    EXPECT_EQ(Link()->Window()->CountLayers(), layers_);
    // The rename must not have created a roster entry under the missing id.
    EXPECT_EQ(Roster().GetControllerName(999), "Not found");
}

TEST_F(ControllerSetupAutomation, WithoutARosterThePageIsEmpty) {
    // Belongs to no sound, and Gain() is not called, so there is no rig in this test. Not even the
    // name line is built.
    MIDIParameter loose(ParameterDescription{.name = "Loose", .max = 1});
    const uint32_t key = loose.AddController(kSourceAutomation, 1)->key;
    Open(loose, key);
    EXPECT_EQ(container_->CountChildren(), 0);
}

}  // namespace
