#pragma once
// The rig of the drawn sources' panels (partial editor, noise editor): a workspace over a
// sound whose channel joins the engine, so that the engine renders it beside the quick
// preview's channel 16; presses on the panel's buttons; the engine's level rendered here;
// blocks rendered by the engine on a thread of its own, as a device would; and a note
// chosen on the preview options' keyboard.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/Partials.h"
#include "tests/editor/workspace/WorkspaceRig.h"
#include "tests/support/ui/ElementsOfType.h"
#include "ui/controls/selectors/UIKeyboard.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/widgets/UIButton.h"

// A press on the key of the note in the options' keyboard.
inline void ChooseNote(HeadlessWindow& window, UIKeyboard& keys, uint8_t note) {
    const PRect f = keys.Frame();
    for (float x = 0; x < f.Width(); x += 1) {
        if (keys.NoteAt(x, f.Height() - 2) != note) continue;
        ASSERT_TRUE(window.LockWindow());
        keys.MouseDown(PPoint(f.left + x, f.bottom - 2), 1, 1, 0);
        window.UnlockWindow();
        return;
    }
    FAIL() << "no key for note " << int(note);
}

// A band of noise over harmonics 3 to 5 in the set, as the noise editor would draw it.
inline void AddNoiseBand(Partials& set) {
    auto* band = new NoiseSegment();
    band->MakeFlat(2, 3.0f, 5.0f, 0.5f);
    band->partialCount = 20;
    set.AddNoiseSegment(band, false);
}

class PreviewPanelTest : public WorkspaceTest {
protected:
    static constexpr uint8_t kPreview = 16;
    static constexpr int kBlock = 256;

    void SetUp() override {
        WorkspaceTest::SetUp();
        rig.manager.AddChannel(rig.channel.release());
        rig.manager.SetSampleRate(SoundRig::kRate);
        Show();
    }
    void TearDown() override {
        StopRendering();
        WorkspaceTest::TearDown();
    }

    // A new module of the type as a source of the workspace's sound, and its panel.
    template <typename Panel, typename Module>
    Panel* AddSource(int32_t type, Module** module) {
        *module = static_cast<Module*>(Make(type));
        workspace->AddSource(*module, nullptr);
        return dynamic_cast<Panel*>(Box(*module));
    }

    // A click on the button as the window delivers it, the button the opener of what the
    // click opens; a click outside the open pop-ups leaves them open.
    void Press(UIButton* button, int buttons = 1) {
        ASSERT_TRUE(headless->LockWindow());
        {
            const UILayerOpener opening(button);
            button->MouseDown(button->Frame().Center(), buttons, 1, 0);
            button->MouseUp(button->Frame().Center());
        }
        headless->UnlockWindow();
    }
    // What the element opens in the call, as if a press on it had opened it.
    template <typename Open>
    void OpenFrom(UIElement* opener, Open open) {
        ASSERT_TRUE(headless->LockWindow());
        {
            const UILayerOpener opening(opener);
            open();
        }
        headless->UnlockWindow();
    }
    Sound* PreviewSound() {
        SoundChannel* channel = rig.manager.FindChannel(kPreview);
        return channel != nullptr ? channel->sound : nullptr;
    }
    // The engine's output level over a few blocks, rendered here.
    float Level(int blocks = 8) {
        std::vector<float> out(kBlock);
        double sum = 0;
        for (int b = 0; b < blocks; ++b) {
            rig.manager.RenderMono(position_, kBlock, out.data());
            position_ += kBlock;
            for (float x : out) sum += static_cast<double>(x) * x;
        }
        return static_cast<float>(std::sqrt(sum / (blocks * kBlock)));
    }
    void StartRendering() {
        stop_ = false;
        render_ = std::thread([this] {
            std::vector<float> out(kBlock);
            uint64_t t = 0;
            while (!stop_.load()) {
                rig.manager.RenderMono(t, kBlock, out.data());
                t += kBlock;
                rendered_.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }
    void WaitForBlocks(int n) {
        const int until = rendered_.load() + n;
        while (rendered_.load() < until) std::this_thread::yield();
    }
    void StopRendering() {
        if (!render_.joinable()) return;
        stop_ = true;
        render_.join();
    }
    // The box's module removed as the workspace does it; the box is gone with it.
    void RemoveModule(UIPartialProcessor* box) {
        ASSERT_TRUE(headless->LockWindow());
        workspace->RemoveModule(box);
        headless->UnlockWindow();
    }
    // A pop-up's content placed for a test taken out again (and deleted).
    void Unplace(UIElement* content) {
        ASSERT_TRUE(headless->LockWindow());
        content->Parent()->RemoveChild(content, false);
        headless->UnlockWindow();
    }

private:
    uint64_t position_ = 0;
    std::thread render_;
    std::atomic<bool> stop_{false};
    std::atomic<int> rendered_{0};
};
