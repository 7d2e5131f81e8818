// Live mode as the program meets it: the editor in a window whose looper runs, the engine
// playing on a thread of its own, and the note hooks of the MIDI path posting 'live' and
// 'liv0', which the window's looper hands to the editor's message handler. Once in a
// window without a display, once in an SDL window on the test X server (scripts/test
// starts Xvfb; without DISPLAY that test skips).
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "editor/main/OrvexEditor.h"
#include "engine/sound/SoundManager.h"
#include "platform/SdlVideo.h"
#include "tests/support/ui/SDLEventPump.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/platform/SDLMainThread.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIWindowSDL.h"

namespace {

uint32_t NoteOn(uint32_t note) {
    return 0x90 | (note << 8) | (100 << 16);
}
uint32_t NoteOff(uint32_t note) {
    return 0x80 | (note << 8);
}

class LiveModeInWindow : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        engine_.SetSampleRate(44100);
        engine_.CreateDefaultSound();
        // Blocks of 256 frames at about the pace an output takes them.
        renderer_ = std::thread([this] {
            std::vector<float> block(2 * 256);
            for (uint64_t position = 0; playing_.load(); position += 256) {
                engine_.RenderBlock(position, 256, block.data());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    void TearDown() override {
        playing_ = false;
        renderer_.join();
        WidgetTest::TearDown();
    }

    // Builds the editor in the window and runs the window, as the program does, then plays
    // notes from this thread as the MIDI thread would; the editor goes, then the window
    // (a running window is ended by Quit, which deletes it). pump stands in for the main
    // thread's loop while the test waits for the window.
    void PlayThrough(UIWindowBase* window, const std::function<void()>& pump = nullptr) {
        PMessage file;
        Context owner(&file, "app", false);
        EditorServices services;
        services.engine = &engine_;
        services.machineIdentifier = 0xABC;
        auto* editor = new OrvexEditor(&owner, services, window);
        editor->Settings().autoEnableLiveMode = 1;
        editor->BuildEditorWindow(800, 600);
        window->Run();
        // Read on the window's thread, after what was posted before.
        auto panelsLive = [&] {
            std::promise<bool> live;
            std::future<bool> answer = live.get_future();
            window->PostLambda([&] { live.set_value(editor->PanelsLive()); });
            while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
                if (pump) pump();
            return answer.get();
        };
        const std::shared_ptr<EditorHandle<OrvexEditor>> handle = editor->Handle();
        auto play = [&](uint32_t word) {
            engine_.HandleMIDIMessage(word);
            OrvexEditor::NoteHook(handle.get(), word);
        };

        EXPECT_FALSE(panelsLive());
        for (int round = 0; round < 3; ++round) {
            play(NoteOn(60));
            EXPECT_TRUE(panelsLive()) << "round " << round;
            play(NoteOff(60));
            EXPECT_FALSE(panelsLive()) << "round " << round;
        }
        // Legato: live until the last note ends.
        play(NoteOn(60));
        play(NoteOn(64));
        play(NoteOff(60));
        EXPECT_TRUE(panelsLive());
        play(NoteOff(64));
        EXPECT_FALSE(panelsLive());

        delete editor;
        window->Quit();
    }

    SoundManager engine_{1};
    std::atomic<bool> playing_{true};
    std::thread renderer_;
};

TEST_F(LiveModeInWindow, TheRunningWindowHandsTheNotesPostsToTheEditor) {
    PlayThrough(new HeadlessWindow(800, 600));
}

TEST_F(LiveModeInWindow, AnSDLWindowOnTheDisplayHandsTheNotesPostsToTheEditor) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
        GTEST_SKIP() << "DISPLAY is not set: no X server for window tests";
    ASSERT_EQ(platform::InitVideo(), 0) << SDL_GetError();
    platform::SetSoftwareRenderer(true);
    SetSDLMainThread();
    auto* window = new UIWindowSDL(PRect(40, 40, 840, 640), "editorwindow", "Live mode",
                                   kLookDocument, 0, nullptr, nullptr);
    if (!window->HasSDLWindow()) {
        delete window;  // never ran
        platform::QuitVideo();
        FAIL() << "no SDL window: " << SDL_GetError();
    }
    PlayThrough(window, [] { DispatchPendingSDLEvents(); });
    platform::QuitVideo();
}

}  // namespace
