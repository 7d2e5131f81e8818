// The MIDI-parameter row: its button follows the parameter's assignments and never a click,
// disabling reaches its three parts, its label lines up in a column, and rows come and go
// under the window lock while another thread floods the roster with controllers, and the
// roster's refresh never reads a row's shown state while another thread owns the window.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/sound/SoundManager.h"
#include "tests/editor/workspace/PanelRig.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

class MIDIParameterRow : public WidgetTest {
protected:
    // Outlives the window (the fixture's members go after TearDown): rows leave the
    // sound's roster before the sound goes.
    PanelRig& Rig() {
        rig_ = std::make_unique<PanelRig>(20);  // Gain
        return *rig_;
    }
    std::unique_ptr<PanelRig> rig_;

    // Gain's row alone in a window, over a sound whose roster it registers with.
    UIMIDIParameter* Show(PanelRig& rig, float labelWidth = -1) {
        Window(400, 60);
        return Place(new UIMIDIParameter(*rig.module->Parameter(0), labelWidth),
                     PRect(0, 0, 400, 24));
    }
    static void Click(UIButton* button) {
        ASSERT_TRUE(button->Window()->LockWindow());
        const PPoint at = button->Frame().Center();
        button->MouseDown(at, 1, 1, 0);
        button->MouseUp(at);
        button->Window()->UnlockWindow();
    }
};

TEST_F(MIDIParameterRow, TheButtonFollowsTheAssignmentsAndNeverAClick) {
    PanelRig& rig = Rig();
    UIMIDIParameter* row = Show(rig);
    MIDIParameter& gain = row->Parameter();
    EXPECT_EQ(row->AssignButton()->GetState(), 0);
    Click(row->AssignButton());
    Click(row->AssignButton());
    EXPECT_EQ(row->AssignButton()->GetState(), 0) << "two clicks change nothing";
    gain.AddController(1, 0);
    row->Refresh();
    EXPECT_EQ(row->AssignButton()->GetState(), 1);
    Click(row->AssignButton());
    EXPECT_EQ(row->AssignButton()->GetState(), 1);
    gain.RemoveAllControllers();
    row->Refresh();
    EXPECT_EQ(row->AssignButton()->GetState(), 0);
}

TEST_F(MIDIParameterRow, DisablingTheRowDisablesItsThreeParts) {
    PanelRig& rig = Rig();
    UIMIDIParameter* row = Show(rig);
    row->SetEnabled(false);
    EXPECT_FALSE(row->Label()->IsEnabled());
    EXPECT_FALSE(row->AssignButton()->IsEnabled());
    EXPECT_FALSE(row->Slider()->IsEnabled());
    row->SetEnabled(true);
    EXPECT_TRUE(row->Label()->IsEnabled());
    EXPECT_TRUE(row->AssignButton()->IsEnabled());
    EXPECT_TRUE(row->Slider()->IsEnabled());
}

TEST_F(MIDIParameterRow, ALabelWidthLinesTheSlidersUpAndNoneSizesTheLabelToItsText) {
    PanelRig& rig = Rig();
    UIMIDIParameter* wide = Show(rig, 120);
    auto* narrow = Place(new UIMIDIParameter(*rig.module->Parameter(0), -1), PRect(0, 30, 400, 54));
    ASSERT_TRUE(wide->Window()->LockWindow());
    wide->Relayout(400, 24);
    narrow->Relayout(400, 24);
    wide->Window()->UnlockWindow();
    EXPECT_FLOAT_EQ(wide->Slider()->Frame().left - wide->Frame().left,
                    120 + wide->AssignButton()->Frame().Width() + wide->Spacing());
    EXPECT_LT(narrow->Slider()->Frame().left, wide->Slider()->Frame().left);
}

TEST_F(MIDIParameterRow, TheRowIsListedWithTheRosterWhileItLives) {
    PanelRig& rig = Rig();
    MIDIParameterRoster* roster = rig.sound.manager.GetParameterRoster();
    ASSERT_NE(roster, nullptr);
    const int32_t subscriptions = roster->CountSubscriptions();
    const int32_t rows = roster->rows.CountItems();  // the rig's panel has one
    UIMIDIParameter* row = Show(rig);
    EXPECT_EQ(roster->rows.CountItems(), rows + 1);
    EXPECT_EQ(roster->CountSubscriptions(), subscriptions + 1);
    EXPECT_EQ(row->GetRowWindow(), row->Window());
    ASSERT_TRUE(row->Window()->LockWindow());
    Root()->RemoveChild(row, true);  // and deletes it
    Root()->Window()->UnlockWindow();
    EXPECT_EQ(roster->rows.CountItems(), rows);
    EXPECT_EQ(roster->CountSubscriptions(), subscriptions);
}

TEST_F(MIDIParameterRow, RowsComeAndGoUnderTheWindowLockWhileControllersFlood) {
    PanelRig& rig = Rig();
    MIDIParameter& gain = *rig.module->Parameter(0);
    gain.AddController(1, 0);
    Window(400, 300);
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        for (uint32_t i = 0; !stop.load(); ++i)
            rig.sound.Input().ProcessMessage(0xB0u | (1u << 8) | ((i & 127u) << 16), nullptr,
                                             nullptr);
    });
    MIDIParameterRoster* roster = rig.sound.manager.GetParameterRoster();
    const int32_t rowsBefore = roster->rows.CountItems();
    // The roster's timer work, as its thread does it: it only tries the window lock.
    std::thread timer([&] {
        while (!stop.load()) roster->RefreshTimer();
    });
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(Root()->Window()->LockWindow());
        std::vector<UIMIDIParameter*> rows;
        for (int i = 0; i < 4; ++i)
            rows.push_back(
                Place(new UIMIDIParameter(gain, -1), PRect(0, 24.0f * i, 400, 24.0f * i + 22)));
        Root()->Window()->UnlockWindow();
        Redraw();
        ASSERT_TRUE(Root()->Window()->LockWindow());
        for (UIMIDIParameter* row : rows) {
            Root()->RemoveChild(row, false);  // and deletes it
        }
        Root()->Window()->UnlockWindow();
    }
    stop.store(true);
    flood.join();
    timer.join();
    EXPECT_EQ(roster->rows.CountItems(), rowsBefore);
}

TEST_F(MIDIParameterRow, TheRefreshLeavesTheShownStateToTheThreadThatOwnsTheWindow) {
    PanelRig& rig = Rig();
    MIDIParameter& gain = *rig.module->Parameter(0);
    gain.AddController(kSourceAutomation, 1);
    Window(400, 120);
    std::vector<UIMIDIParameter*> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(
            Place(new UIMIDIParameter(gain, -1), PRect(0, 24.0f * i, 400, 24.0f * i + 22)));
    UIWindowBase* window = Root()->Window();
    MIDIParameterRoster* roster = rig.sound.manager.GetParameterRoster();
    std::atomic<bool> owning{false}, stop{false};
    std::atomic<int32_t> refreshes{0};
    // The window's own thread: the lock is reserved for it while it hides and shows rows, a
    // thousand times at least and until the refresh has run beside it (on a loaded machine
    // this thread could otherwise be done before the refresh loop starts).
    std::thread owner([&] {
        window->SetOwnerThread(std::this_thread::get_id());
        owning.store(true);
        auto step = [&](UIMIDIParameter* row, bool hide) {
            if (!window->LockWindow()) return false;
            if (hide)
                row->Hide();
            else
                row->Show();
            window->UnlockWindow();
            return true;
        };
        for (int pair = 0; pair < 1000 || refreshes.load() < 50; ++pair) {
            UIMIDIParameter* row = rows[static_cast<size_t>(pair) % rows.size()];
            if (!step(row, true) || !step(row, false)) break;
        }
        stop.store(true);
    });
    // The roster's timer work, as its thread does it.
    while (!owning.load()) std::this_thread::yield();
    while (!stop.load()) {
        roster->RefreshTimer();
        refreshes.fetch_add(1);
    }
    owner.join();
    window->SetOwnerThread(std::thread::id());
    EXPECT_GE(refreshes.load(), 50);
    for (UIMIDIParameter* row : rows) EXPECT_FALSE(row->IsHidden());
}

}  // namespace
