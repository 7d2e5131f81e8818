// The "AudioRenderer" thread's loop and the MIDI input hook: the two paths between the
// engine and the devices.

#include <algorithm>
#include <memory>

#include "app/AppEditorHooks.h"
#include "app/AudioDeviceManager.h"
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
    while (audio->WaitForBlock(&position, &frames)) {
        // Frames the device has played silence for are not rendered: the notes this block
        // starts begin at the first frame that is heard.
        frames = audio->SkipLateFrames(&position, frames);
        // A device block larger than the buffer is rendered in pieces.
        for (int done = 0; done < frames;) {
            int n = std::min(frames - done, kBufferFrames);
            engine->RenderBlock(position + static_cast<uint64_t>(done), n, buffer.get());
            // The level meter shows the tone that replaced the rendered block.
            if (ApplyTestTone(tone, app->testTone.load(), buffer.get(), n, audio->GetSampleRate()))
                engine->RaisePeakHolds(buffer.get(), n);
            // Over its limit the FIFO refuses the block; it is lost.
            audio->GetFIFO().Write(buffer.get(), n);
            done += n;
        }
    }
    return 0;
}

void OrvexApp::MIDIInputHook(void* context, uint32_t word) {
    static_cast<SoundManager*>(context)->HandleMIDIMessage(word);
    // The editor's live mode counts the voices the message leaves.
    if (void (*editor)(uint32_t) = CurrentAppEditorHooks().midi) editor(word);
}
