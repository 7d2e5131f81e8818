#pragma once
// AudioTab: the Audio settings tab of the standalone program: the output's API, device,
// JACK channels, rate and buffer menus, the actual buffer, and the test tone's button. It
// shows what the device manager reports and writes the choices into the application's
// settings; it reaches the editor only through its context.

#include <atomic>
#include <cstdint>

#include "editor/main/EditorScreen.h"

class AudioDeviceManager;
class Context;
class UIButton;
class UIElement;
class UIMenuField;
class UIMenuItem;
class UIString;

// The tab's controls that it updates after it is built, and the program's output it shows.
struct AudioPanelControls {
    // The standalone program's output and its test-tone switch; null where the program
    // has none (a plug-in, or tests without devices).
    AudioDeviceManager* audio = nullptr;
    std::atomic<bool>* testTone = nullptr;

    UIMenuField* api = nullptr;
    UIMenuField* device = nullptr;
    UIMenuField* channels = nullptr;
    UIMenuField* sampleRate = nullptr;
    UIMenuField* bufferSize = nullptr;
    UIString* actualBuffer = nullptr;
    UIButton* testButton = nullptr;
    // Counts the tone's switch-ons (under the window lock): the timer of an earlier tone
    // leaves a tone switched on again after it alone.
    uint32_t toneRun = 0;
};

// How long the test tone plays once switched on (microseconds).
constexpr int64_t kTestToneMicroseconds = 5000000;

class AudioTab : public EditorScreen {
public:
    // app: the Context whose settings hold the device choices.
    AudioTab(EditorContext& editor, Context* app, AudioDeviceManager* audio,
             std::atomic<bool>* testTone)
        : EditorScreen(editor), app_(app) {
        controls_.audio = audio;
        controls_.testTone = testTone;
    }

    // The tab's panel.
    UIElement* Build();
    // The menus' choices (their entries' messages); an entry without one does nothing.
    // modifiers: the press's (Ctrl keeps the requested rate and buffer for JACK).
    void OnAudioAPIChosen(UIMenuItem* item, int32_t modifiers);
    void OnAudioDeviceChosen(UIMenuItem* item);
    void OnASIOChannelsChosen(UIMenuItem* item);
    void OnSampleRateChosen(UIMenuItem* item);
    void OnBufferSizeChosen(UIMenuItem* item);
    // The test button: the tone while it is on, off again after kTestToneMicroseconds.
    void TestToneClicked(UIButton* button);
    // Opens the output the settings name and rebuilds the menus that depend on it; with
    // reportFailure a failure shows "Audio Error".
    void SwitchAudioOutput(bool reportFailure);
    const AudioPanelControls& Controls() const { return controls_; }

private:
    Context* app_;
    AudioPanelControls controls_;
};
