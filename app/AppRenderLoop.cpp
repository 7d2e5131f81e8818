// The "AudioRenderer" thread's loop and the MIDI input hook: the two paths between the
// engine and the devices.

#include <algorithm>
#include <memory>

#include "app/AppEditorHooks.h"
#include "app/AudioDeviceManager.h"
#include "app/EngineIdleWatch.h"
#include "app/OrvexApp.h"
#include "app/TestTone.h"
#include "engine/sound/SoundManager.h"

int OrvexApp::RenderThreadLoop(void* argument) {
    // Runs on the device manager's render thread, which has set its floating-point mode.
    auto* app = static_cast<OrvexApp*>(argument);
    AudioDeviceManager* audio = app->audio_;
    SoundManager* engine = app->engine_;
    constexpr int kBufferFrames = AudioDeviceManager::kMaxBlockFrames;
    std::unique_ptr<float[]> buffer(new float[2 * kBufferFrames]);
    TestToneState& tone = ProcessTestToneState();

    uint64_t position = 0;
    int frames = 0;
    // The last stretch of frames left out as late, one block after another.
    uint64_t skippedFrom = 0;
    uint64_t skippedTo = 0;
    while (audio->WaitForBlock(&position, &frames)) {
        // Frames the device has played silence for are not rendered: the notes this block
        // starts begin at the first frame that is heard.
        const uint64_t asked = position;
        frames = audio->SkipLateFrames(&position, frames);
        if (position > asked) {
            if (skippedTo != asked) {
                engine->MoveMessagesPastSkippedFrames(skippedFrom, skippedTo);
                skippedFrom = asked;
            }
            skippedTo = position;
        }
        if (frames > 0 && skippedTo > skippedFrom) {
            // What was played in the stretch still sounds, from its first heard frame on,
            // a note that began and ended there included: moved once for all of it, so
            // that its messages keep their distances.
            engine->MoveMessagesPastSkippedFrames(skippedFrom, skippedTo);
            skippedFrom = skippedTo;
        }
        // Read before the block takes the messages in: what comes later wakes an idle
        // output.
        const uint64_t activity = engine->CountActivity();
        bool silent = true;
        // A device block larger than the buffer is rendered in pieces.
        for (int done = 0; done < frames;) {
            int n = std::min(frames - done, kBufferFrames);
            if (!engine->RenderBlock(position + static_cast<uint64_t>(done), n, buffer.get())) {
                silent = false;
            }
            const bool on = app->testTone.load();
            // The tone fades out over the block after it was switched off.
            if (on || tone.was) silent = false;
            // The level meter shows the tone that replaced the rendered block.
            if (ApplyTestTone(tone, on, buffer.get(), n, audio->GetSampleRate()))
                engine->RaisePeakHolds(buffer.get(), n);
            // Over its limit the FIFO refuses the block; it is lost.
            audio->GetFIFO().Write(buffer.get(), n);
            done += n;
        }
        audio->NoteBlockWritten(frames, silent, activity);
    }
    return 0;
}

bool OrvexApp::IdleWatch(void* context, uint64_t quietActivity, uint64_t nextPosition) {
    auto* app = static_cast<OrvexApp*>(context);
    return app->testTone.load() || WatchEngineWhileIdle(app->engine_, quietActivity, nextPosition);
}

void OrvexApp::MIDIInputHook(void* context, uint32_t word, uint64_t time) {
    static_cast<SoundManager*>(context)->HandleMIDIMessage(word, time);
    // The editor's live mode counts the voices the message leaves.
    if (void (*editor)(uint32_t) = CurrentAppEditorHooks().midi) editor(word);
}

bool OrvexApp::MIDISoundHook(void* context, uint32_t word, uint64_t time) {
    return static_cast<SoundManager*>(context)->QueueMIDIMessage(word, time);
}

void OrvexApp::MIDIFollowHook(void* context, uint32_t word, uint64_t time) {
    static_cast<SoundManager*>(context)->FollowMIDIMessage(word, time);
    if (void (*editor)(uint32_t) = CurrentAppEditorHooks().midi) editor(word);
}
