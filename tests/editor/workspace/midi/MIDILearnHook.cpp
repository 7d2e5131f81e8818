// The learn hook of a parameter's row on the MIDI input thread: it allocates nothing, and
// it takes no lock but its semaphore's, so that it runs while other threads hold the
// window, the parameter and the controller roster.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "base/threads/ScopedPLock.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "tests/editor/workspace/PanelRig.h"
#include "tests/editor/workspace/midi/PressLearnButton.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ui/WidgetTestKit.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

using namespace std::chrono_literals;

uint32_t CC(uint32_t n, uint32_t value) {
    return 0xB0u | n << 8 | value << 16;
}

class LearnHookTest : public WidgetTest {
protected:
    void TearDown() override {
        delete row_;
        WidgetTest::TearDown();
    }

    // Gain's row learning: its pop-up content in a window, the learn button clicked.
    void StartLearning() {
        rig_ = std::make_unique<PanelRig>(20);
        Window(800, 600);
        row_ = new UIMIDIParameter(*rig_->module->Parameter(0), -1);
        UIElement* content =
            Place(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0), PRect(0, 0, 400, 300));
        UIWindowBase* window = Root()->Window();
        ASSERT_TRUE(window->LockWindow());
        row_->CreateAssignMIDIControllersDialog(content, nullptr);
        content->Relayout(400, 300);
        ASSERT_TRUE(PressLearnButton(content));
        window->UnlockWindow();
        ASSERT_TRUE(row_->IsLearning());
    }

    std::unique_ptr<PanelRig> rig_;
    UIMIDIParameter* row_ = nullptr;
};

TEST_F(LearnHookTest, TheHookAllocatesNothing) {
    StartLearning();
    std::vector<uint32_t> words = {0xE0u | 64u << 16, 0xA0u | 1u << 8 | 2u << 16, 0xD0u | 3u << 8,
                                   CC(40, 1), 0x80u | 60u << 8};
    for (uint32_t v = 0; v < 10; ++v) words.push_back(CC(1, v));
    words.push_back(CC(1, 10));  // heard once learned: passes on
    AllocationCounter counter;
    int32_t consumed = 0;
    for (uint32_t word : words) consumed += UIMIDIParameter::LearnHook(row_, word);
    EXPECT_EQ(counter.Count(), 0) << "counting, deciding and waking the waiting job";
    EXPECT_EQ(consumed, static_cast<int32_t>(words.size()) - 1);
}

TEST_F(LearnHookTest, TheHookRunsWhileTheWindowTheParameterAndTheRosterAreHeld) {
    StartLearning();
    MIDIParameter& gain = *rig_->module->Parameter(0);
    VirtualControllerRoster* roster = gain.GetVirtualControllerRoster();
    ASSERT_NE(roster, nullptr);
    UIWindowBase* window = Root()->Window();
    ASSERT_TRUE(window->LockWindow());
    int32_t consumed = 0;
    {
        ScopedPLock parameter(gain.Lock());
        std::lock_guard<std::mutex> controllers(roster->Mutex());
        // On a thread of its own, as the sequencer's input runs it.
        auto hook = std::async(std::launch::async, [this] {
            int32_t n = 0;
            for (uint32_t v = 0; v < 10; ++v) n += UIMIDIParameter::LearnHook(row_, CC(7, v));
            return n;
        });
        ASSERT_EQ(hook.wait_for(60s), std::future_status::ready)
            << "the hook waited for a lock another thread holds";
        consumed = hook.get();
    }
    window->UnlockWindow();
    EXPECT_EQ(consumed, 10);
}

}  // namespace
