#pragma once
// LiveModeRule: switches the workspace's module panels into live mode while notes sound,
// when "auto_enable_live_mode" is on. The owner runs the note hooks on the MIDI thread
// after each note-on or note-off has been handed to the engine; they count the voices the
// note leaves and post 'live' or 'liv0' to the window, whose looper switches the panels.
//
// A 'liv0' still on its way when the next note starts must not switch the panels off: the
// note-on then takes the pending leave back (TakeLeavePending answers false for it), and
// the window switches off only for a leave that is still pending.

#include <atomic>
#include <cstdint>
#include <functional>

#include "base/chunks/FourCC.h"

class SoundManager;

class LiveModeRule {
public:
    static constexpr uint32_t kWhatLive = FourCC("live");
    static constexpr uint32_t kWhatLiveOff = FourCC("liv0");

    // enabled: the setting, read at every note; post: hands a what code to the window.
    LiveModeRule(SoundManager* engine, const int32_t* enabled, std::function<void(uint32_t)> post);

    // A MIDI word: status in bits 0-7, data bytes in 8-15 and 16-23. A note-on of velocity 0
    // is a note-off.
    void NoteOn(uint32_t word);
    void NoteOff(uint32_t word);

    // For the window's 'liv0': true (and cleared) when the leave is still pending.
    bool TakeLeavePending() { return leavePending_.exchange(false); }
    bool IsLive() const { return live_.load(); }

private:
    // Voices sounding once the engine has applied what it was handed.
    int32_t CountAppliedVoices();

    SoundManager* engine_;
    const int32_t* enabled_;
    std::function<void(uint32_t)> post_;
    std::atomic<bool> live_{false};
    std::atomic<bool> leavePending_{false};
};
