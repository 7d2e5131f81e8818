// Sound: a sub-block that timed bends and controllers cut into parts, rendered in one batch
// of the manager's workers. Rendered part by part, every part is a batch of its own, each
// too small to pay for handing it out and joining it on every core; here a voice runs
// through all of its parts on one thread. What the messages change for a voice is the
// voice's own (its records, its re-target mark) or the MIDI input state, which the plan
// holds as each message left it: so a voice's part reads what it read part by part, and
// the voices need not wait for each other between parts.

#include <algorithm>

#include "base/threads/SnapshotReaders.h"
#include "engine/render/RenderWorkers.h"
#include "engine/render/VoiceBatches.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundVoicePass.h"

struct Sound::SplitBatch {
    Sound* sound;
    const SplitSubBlock* split;
};

bool Sound::CanRenderSplitLocked(uint64_t time, uint64_t end) {
    if (end <= time || end - time > static_cast<uint64_t>(kParallelFrames)) return false;
    const int32_t slots = voices.Count();
    if (parallelVoices_.Count() < slots || voiceBuffers_.Count() < slots * kParallelFrames ||
        voiceCosts_.Count() < slots || jobStarts_.Count() < slots + 1 ||
        passRecords_.Count() < slots || splitRecords_.Count() < slots * SplitSubBlock::kMaxParts ||
        splitFrames_.Count() < slots || splitParts_.Count() < slots) {
        return false;
    }
    SoundManager* manager = GetSoundManager();
    RenderWorkers* workers = manager != nullptr ? manager->GetRenderWorkers() : nullptr;
    if (workers == nullptr || workers->ActiveThreads() < 2) return false;
    // A glide moves on after every part, and the voices read it.
    if (IsMonoGliding() || !CanRenderVoicesInParallel()) return false;
    int32_t active = 0;
    for (const SoundVoice& voice : voices) {
        if (voice.active != 0) ++active;
    }
    return active >= 2;
}

void Sound::RenderSplitLocked(SplitSubBlock& split, float* buffer) {
    if (buffer == nullptr || !NeedsRendering()) return;
    snapshots::ReadScope reading;
    // Here, once: the workers only read what the sound's graph reads.
    for (int32_t m = 0; m < split.messageCount; ++m) {
        SplitMessage& message = split.messages[m];
        if (message.controller == SplitMessage::kPitchBend) {
            message.reaches = ReadsSource(kSourcePitchBend);
        } else if (message.controller >= 0) {
            message.reaches = ReadsSource(message.controller);
        }
    }
    const auto frames = static_cast<int32_t>(split.end - split.time);
    const uint64_t firstCut = split.partCount > 1 ? split.parts[1].at : split.end;
    int32_t count = 0;
    int64_t total = 0;
    for (int32_t i = 0; i < voices.Count(); ++i) {
        const SoundVoice& voice = voices[i];
        if (voice.active == 0) continue;
        // A voice waiting for a later part renders from there, as a fresh one.
        const bool fresh = voice.firstBlockPending != 0 && voice.startTime < firstCut;
        voiceCosts_[count] = voicebatches::VoiceCost(voice.partialCount, frames, fresh) +
                             voicebatches::kVoiceFixedCost * (split.partCount - 1);
        total += voiceCosts_[count];
        parallelVoices_[count++] = i;
    }
    SplitBatch batch{this, &split};
    RunVoiceJobs(*GetSoundManager()->GetRenderWorkers(), splitTuner_, count, total,
                 &Sound::RenderSplitJob, &batch);
    // In voice order over the frames each voice rendered: every sample takes the voices
    // that sounded in its part in the order that the parts one by one add them.
    for (int32_t k = 0; k < count; ++k) {
        const int32_t v = parallelVoices_[k];
        const float* own = voiceBuffers_.Data() + static_cast<ptrdiff_t>(v) * kParallelFrames;
        for (int32_t i = 0; i < splitFrames_[v]; ++i) buffer[i] += own[i];
    }
    // And the faults in the order the parts found them.
    const int32_t slots = voices.Count();
    for (int32_t p = 0; p < split.partCount; ++p) {
        for (int32_t k = 0; k < count; ++k) {
            const int32_t v = parallelVoices_[k];
            if (p < splitParts_[v]) ReportVoiceFault(splitRecords_[p * slots + v]);
        }
    }
    FinishRenderedPart(split.end);
}

void Sound::RenderSplitJob(void* context, int32_t index) {
    auto& batch = *static_cast<SplitBatch*>(context);
    // RenderSplitLocked holds the read scope until every job has returned.
    snapshots::CoveredScope reading;
    Sound& sound = *batch.sound;
    const int32_t end = sound.jobStarts_[index + 1];
    for (int32_t k = sound.jobStarts_[index]; k < end; ++k) {
        sound.RenderSplitVoice(sound.parallelVoices_[k], *batch.split);
    }
}

void Sound::RenderSplitVoice(int32_t v, const SplitSubBlock& split) {
    float* own = voiceBuffers_.Data() + static_cast<ptrdiff_t>(v) * kParallelFrames;
    const auto frames = static_cast<int32_t>(split.end - split.time);
    const int32_t slots = voices.Count();
    int32_t rendered = 0;
    int32_t parts = 0;
    for (int32_t p = 0; p < split.partCount; ++p) {
        const SplitPart& part = split.parts[p];
        const uint64_t partEnd = p + 1 < split.partCount ? split.parts[p + 1].at : split.end;
        if (p > 0) {
            // A voice that ended in its last part is left out of the later ones, and so are
            // their messages.
            if (voices[v].active == 0) break;
            for (int32_t m = 0; m < part.messages; ++m) {
                ApplySplitMessage(v, split.messages[part.firstMessage + m]);
            }
        }
        const auto offset = static_cast<int32_t>(part.at - split.time);
        const auto now = static_cast<int32_t>(partEnd - part.at);
        std::fill(own + offset, own + offset + now, 0.0f);
        VoicePass pass(v);
        pass.input = part.input;
        if (p == 0) {
            RenderVoicePasses(pass, split.time, frames, now, own);
        } else {
            ContinueVoicePasses(pass, part.at, split.end, now, own + offset);
        }
        splitRecords_[p * slots + v] = pass;
        rendered = offset + now;
        parts = p + 1;
    }
    splitFrames_[v] = rendered;
    splitParts_[v] = parts;
}

void Sound::ApplySplitMessage(int32_t v, const SplitMessage& message) {
    if (message.controller == SplitMessage::kPitchBend) {
        PitchBendVoice(v, message.time, message.value, message.channel, message.input,
                       message.reaches);
    } else if (message.controller >= 0) {
        ControllerVoice(v, message.time, static_cast<uint8_t>(message.controller), message.value,
                        message.channel, message.input, message.reaches);
    }
}
