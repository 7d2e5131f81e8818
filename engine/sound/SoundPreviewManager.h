#pragma once
// SoundPreviewManager: plays a chosen set of notes through the engine, all at once (chord)
// or one after the other (arpeggio), so that a sound can be heard without a keyboard. The
// notes enter as ordinary MIDI words from a job queue of its own, so the waits between
// arpeggio notes never block a window thread. The editor owns the mode and selection
// storage and hands their addresses over once.
//
// Job words: 0 plays the selection as a chord, -1 as an arpeggio; 0x80 or 0x90 in bits
// 16-23 is a note off or on (bits 8-15 the note, bits 0-7 the velocity); 0xFF in bits
// 16-23 waits bits 0-15 milliseconds; anything else is ignored.

#include <cstdint>
#include <functional>

#include "base/threads/JobQueue.h"

class SoundManager;

class SoundPreviewManager {
public:
    static constexpr int32_t kChordJob = 0;
    static constexpr int32_t kArpeggioJob = -1;
    static constexpr uint8_t kVelocity = 100;
    static constexpr int32_t kArpeggioStepMs = 256;
    static constexpr int32_t kSelectionSize = 128;

    enum Mode : uint8_t { kChord = 0, kArpeggio = 1 };

    // Sleeps the given microseconds on the preview worker; tests give their own.
    using Sleeper = std::function<void(int64_t microseconds)>;

    explicit SoundPreviewManager(SoundManager* manager, Sleeper sleeper = nullptr);
    SoundPreviewManager(const SoundPreviewManager&) = delete;
    SoundPreviewManager& operator=(const SoundPreviewManager&) = delete;
    // Stops the worker, waiting for a running job up to the queue's time-out.
    ~SoundPreviewManager();

    // mode: one byte, 0 chord, 1 arpeggio; selection: 128 bytes, byte n >= 1 selects note n.
    void SetSelection(uint8_t* mode, uint8_t* selection);
    // Nothing without mode storage.
    void Play();
    // Drops the pending jobs (a wait already running finishes) and releases the notes of
    // every channel.
    void Stop();

    int32_t CountPendingJobs() { return queue_.CountJobs(); }
    // Everything queued has been sent (and waited for).
    bool IsIdle() { return queue_.IsIdle(); }

private:
    bool ProcessPreviewJob(int32_t word);
    void QueueSelection(bool arpeggio);

    SoundManager* manager_;
    uint8_t* mode_ = nullptr;
    uint8_t* selection_ = nullptr;
    Sleeper sleeper_;
    JobQueue<int32_t> queue_;
};
