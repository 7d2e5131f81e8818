// MIDI learning in the plug-in's editor from the host's events: a parameter row of the
// editor learns while the host's audio thread runs blocks with controller events at
// frames inside them, and the learning layer closes with the assignment added, in the
// editor's idle calls; run allocates nothing meanwhile. The instance is made here in the
// test's process, as the host's library would make it, so that the test reaches the
// editor's rows.
#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/OrvexPluginUnit.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIControllerInfo.h"
#include "engine/control/MIDIParameter.h"
#include "engine/sound/SoundManager.h"
#include "plugin/PluginEditor.h"
#include "plugin/lv2/OrvexPlugin.h"
#include "tests/editor/workspace/midi/PressLearnButton.h"
#include "tests/plugin/HostWindowTest.h"
#include "tests/plugin/Lv2TestHost.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ui/ElementsOfType.h"
#include "ui/core/platform/UIWindowSDL.h"
#include "ui/core/window/UIWindowBase.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

constexpr uint32_t kFrames = 256;

// The host's side of one instance: its ports, and the event sequence of the next block.
class InProcessHost {
public:
    InProcessHost() : plugin(48000, Lv2TestURIs::Shared().MapFeature()) {
        float* controls = controls_;
        controls[0] = 100.0f;
        for (uint32_t port = OrvexPlugin::kPortGain; port < OrvexPlugin::kPortCount; ++port)
            plugin.Connect(port, &controls[port - OrvexPlugin::kPortGain]);
        plugin.Connect(OrvexPlugin::kPortLeft, left_.data());
        plugin.Connect(OrvexPlugin::kPortRight, right_.data());
        plugin.Connect(OrvexPlugin::kPortEvents, sequence_.data());
        lv2_atom_forge_init(&forge_, Lv2TestURIs::Shared().MapFeature());
        midiEvent_ = Lv2TestURIs::Shared().Map(LV2_MIDI__MidiEvent);
        plugin.Activate();
        Begin();
    }
    // One block with these messages at these frames (allocates nothing).
    void Run(const uint32_t* words, const int64_t* frames, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const uint8_t bytes[3] = {static_cast<uint8_t>(words[i]),
                                      static_cast<uint8_t>(words[i] >> 8),
                                      static_cast<uint8_t>(words[i] >> 16)};
            lv2_atom_forge_frame_time(&forge_, frames[i]);
            lv2_atom_forge_atom(&forge_, 3, midiEvent_);
            lv2_atom_forge_write(&forge_, bytes, 3);
        }
        lv2_atom_forge_pop(&forge_, &frame_);
        plugin.Run(kFrames);
        Begin();
    }

    OrvexPlugin plugin;

private:
    void Begin() {
        lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(sequence_.data()),
                                  sequence_.size() * sizeof(uint64_t));
        lv2_atom_forge_sequence_head(&forge_, &frame_, 0);
    }
    float controls_[OrvexPlugin::kPortCount - OrvexPlugin::kPortGain] = {};
    std::vector<float> left_ = std::vector<float>(kFrames);
    std::vector<float> right_ = std::vector<float>(kFrames);
    std::vector<uint64_t> sequence_ = std::vector<uint64_t>(1024);
    LV2_Atom_Forge forge_{};
    LV2_Atom_Forge_Frame frame_{};
    LV2_URID midiEvent_ = 0;
};

using PluginLearnInHost = HostWindowTest;

TEST_F(PluginLearnInHost, TheHostsControllersEndLearning) {
    InProcessHost host;
    ASSERT_NE(host.plugin.Unit(), nullptr);
    PluginEditor editor(&host.plugin, reinterpret_cast<void*>(parent), nullptr);
    ASSERT_TRUE(editor.IsOpen());
    for (int32_t i = 0; i < 10; ++i) editor.Idle();
    UIWindowBase* window = editor.Window();
    ASSERT_TRUE(window->LockWindow());
    const std::vector<UIMIDIParameter*> rows = ElementsOfType<UIMIDIParameter>(window->Root());
    ASSERT_FALSE(rows.empty()) << "the workspace shows the sound's modules";
    UIMIDIParameter* row = rows.front();
    MIDIParameter& parameter = row->Parameter();
    const int32_t before = parameter.CountControllers();
    // The assignments' content beside the row, its learn button pressed.
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    row->AddChild(content);
    row->CreateAssignMIDIControllersDialog(content, row->AssignButton());
    ASSERT_TRUE(PressLearnButton(content));
    window->UnlockWindow();
    ASSERT_TRUE(row->IsLearning());

    // The host's audio thread: CC 74 at frames inside its blocks, as a knob turns.
    std::atomic<bool> playing{true};
    std::atomic<int64_t> allocations{0};
    std::thread audio([&host, &playing, &allocations] {
        for (uint32_t block = 0; playing.load(); ++block) {
            const uint32_t words[2] = {0xB0u | 74u << 8 | (block * 7 % 128) << 16,
                                       0xB0u | 74u << 8 | (block * 11 % 128) << 16};
            const int64_t frames[2] = {block % 200, 220};
            const AllocationCounter counter;
            host.Run(words, frames, 2);
            // The first block sets up what the engine keeps (as in every host).
            if (block > 0) allocations.fetch_add(counter.Count());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    bool learned = false;
    for (int32_t call = 0; call < 300 && !learned; ++call) {
        editor.Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        learned = !row->IsLearning();
    }
    playing.store(false);
    audio.join();
    EXPECT_TRUE(learned) << "the learning layer closed";
    EXPECT_EQ(allocations.load(), 0) << "run, with the learning hook deciding and waking";
    for (int32_t i = 0; i < 10; ++i) editor.Idle();
    ASSERT_EQ(parameter.CountControllers(), before + 1);
    EXPECT_EQ(parameter.ControllerAt(before)->source, 74);
}

}  // namespace
