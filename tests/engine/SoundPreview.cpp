/*
 * Runs the preview's worker thread against a real SoundManager and compares what it sends as text.
 * The MIDI input hook and the injected sleep write to one log under one mutex, so notes and pauses
 * keep their relative order. After Play, a test calls Drain, which waits for the worker and
 * applies the queued events, before it counts voices. To stop in mid-arpeggio, a test sets
 * holdSleep, waits until the worker sleeps, calls Stop and only then releases it.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPreviewManager.h"

namespace {

// The engine with its default sound, a log of the MIDI words and waits the preview sends,
// and a fake sleep that the test can hold.
struct PreviewRig {
    PreviewRig()
        : preview(&manager, [this](int64_t us) {
              std::unique_lock<std::mutex> lock(mutex);
              log.push_back("wait " + std::to_string(us));
              sleeping = true;
              changed.notify_all();
              // The wait gives up the mutex while the worker is held, so the test can still read
              // the log and release it. With holdSleep false it returns at once and no real time
              // passes.
              changed.wait(lock, [this] { return !holdSleep; });
              sleeping = false;
          }) {
        manager.SetSampleRate(48000);
        manager.CreateDefaultSound();
        manager.AddMIDIInputHook(&Record, this);
        // The preview gets the addresses of both members, so a test changes what the next Play
        // does by writing to them.
        preview.SetSelection(&mode, selection);
    }
    ~PreviewRig() { manager.RemoveMIDIInputHook(&Record, this); }

    static int32_t Record(void* context, uint32_t word) {
        auto* rig = static_cast<PreviewRig*>(context);
        std::lock_guard<std::mutex> lock(rig->mutex);
        char text[32];
        // The status is printed in hex and the two data bytes in decimal: 0x643C90 becomes "90 60
        // 100".
        std::snprintf(text, sizeof text, "%02x %d %d", word & 0xFF, (word >> 8) & 0x7F,
                      (word >> 16) & 0x7F);
        rig->log.push_back(text);
        return 0;
    }
    // Until the worker has nothing left to do.
    void Drain() {
        while (!preview.IsIdle()) std::this_thread::yield();
        manager.ApplyQueuedEvents();
    }
    // Needs holdSleep set before Play. Otherwise sleeping turns true and false again under a
    // single hold of the mutex, and this wait would not see it.
    void WaitUntilSleeping() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return sleeping; });
    }
    void ReleaseSleep() {
        std::lock_guard<std::mutex> lock(mutex);
        holdSleep = false;
        changed.notify_all();
    }
    // Renders until every voice has ended, at most 20 s; the seconds it took, or -1.
    double SecondsUntilSilent() {
        std::vector<float> block(2 * 480);
        for (int32_t i = 0; i < 2000; ++i) {
            // Each block is 480 frames at 48000 Hz, so 10 ms. A result of 0.0 means that no voice
            // was active to begin with, which is why the callers check the voice count first.
            if (manager.CountActiveVoices() == 0) return i * 0.01;
            manager.RenderBlock(static_cast<uint64_t>(i) * 480, 480, block.data());
        }
        return -1.0;
    }
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }

    SoundManager manager;
    uint8_t mode = SoundPreviewManager::kChord;
    uint8_t selection[128] = {};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> log;
    bool holdSleep = false;
    bool sleeping = false;
    SoundPreviewManager preview;  // last: its worker stops before the rest goes
};

using Log = std::vector<std::string>;

TEST(SoundPreview, ChordAndArpeggioSendTheSelectedNotesInOrder) {
    struct Case {
        uint8_t mode;
        Log expected;
    };
    const Case cases[] = {
        {SoundPreviewManager::kChord, {"90 60 100", "90 64 100", "90 67 100"}},
        {SoundPreviewManager::kArpeggio,
         {"90 60 100", "wait 256000", "90 64 100", "wait 256000", "90 67 100", "wait 256000"}},
    };
    for (const Case& c : cases) {
        PreviewRig rig;
        rig.mode = c.mode;
        // Selected out of order, yet the log expects ascending notes; the arpeggio also waits
        // after its last note.
        for (int n : {67, 60, 64, 127}) rig.selection[n] = 1;  // 127 is never played
        rig.preview.Play();
        rig.Drain();
        EXPECT_EQ(rig.Log(), c.expected) << int(c.mode);
        EXPECT_EQ(rig.manager.CountSoundingVoices(), 3);
        rig.preview.Stop();
        EXPECT_GE(rig.SecondsUntilSilent(), 0.0);
    }
}

TEST(SoundPreview, NothingPlaysWithoutStorageOrSelection) {
    PreviewRig rig;
    rig.preview.Play();  // empty selection
    rig.Drain();
    SoundPreviewManager unset(&rig.manager);
    unset.Play();
    unset.SetSelection(&rig.mode, nullptr);
    unset.Play();
    while (!unset.IsIdle()) std::this_thread::yield();
    // Both previews drive the same manager, so this one log covers them both.
    EXPECT_TRUE(rig.Log().empty());
    EXPECT_EQ(rig.manager.CountActiveVoices(), 0);
}

TEST(SoundPreview, StopDuringAnArpeggioDropsTheRestAndReleasesTheNotes) {
    PreviewRig rig;
    rig.mode = SoundPreviewManager::kArpeggio;
    for (int n : {48, 52, 55, 60}) rig.selection[n] = 1;
    rig.holdSleep = true;
    rig.preview.Play();
    rig.WaitUntilSleeping();  // the first note sounds, the worker waits before the next
    // Stop has to come before ReleaseSleep, or the worker could go on to note 52.
    rig.preview.Stop();
    rig.ReleaseSleep();
    rig.Drain();
    EXPECT_EQ(rig.Log(), (Log{"90 48 100", "wait 256000"}));
    // The stopped note still holds its voice here; it ends only as the following blocks are
    // rendered.
    EXPECT_EQ(rig.manager.CountActiveVoices(), 1);
    EXPECT_GE(rig.SecondsUntilSilent(), 0.0);

    // Playing again starts over.
    rig.mode = SoundPreviewManager::kChord;
    rig.preview.Play();
    rig.Drain();
    EXPECT_EQ(rig.manager.CountSoundingVoices(), 4);
}

TEST(SoundPreview, WithoutStopTheNotesSoundOn) {
    PreviewRig rig;
    rig.selection[60] = 1;
    rig.preview.Play();
    rig.Drain();
    // The held note outlasts all 2000 blocks, hence -1.
    EXPECT_EQ(rig.SecondsUntilSilent(), -1.0);
}

}  // namespace
