// Sound: rendering of voices. Per sub-block every active voice runs its processor graph
// and the oscillator bank adds the resulting partials into the buffer. Nothing here
// allocates in the steady state: the junction lists live in the call and are small, and
// every list and set the graph hands on belongs to a processor that sized it in advance.
// A voice's passes write only the voice's own records and the call's state; faults they
// find are reported by the sound once the voice is done.

#include <algorithm>
#include <chrono>
#include <mutex>

#include "base/threads/SnapshotReaders.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/routing/Adder.h"
#include "engine/processors/routing/Splitter.h"
#include "engine/render/RenderWorkers.h"
#include "engine/render/VoiceBatches.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundVoicePass.h"
#include "synth/audiofiles/AudioFormat.h"
#include "synth/audiofiles/SampleFunctions.h"
#include "synth/audiofiles/WavFile.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

constexpr uint8_t kNoNote = 255;
constexpr const char* kSourceNotFound = "Wrong connections, source not found for '%s'";

int32_t CountListPartials(const PartialList* list) {
    int32_t n = 0;
    if (list == nullptr) return n;
    for (const Partials* set : list->sets) {
        if (set != nullptr) n += set->GetCount();
    }
    return n;
}
constexpr int32_t kFileBlockFrames = 200;

void AddBlock(const float* from, float* to, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) to[i] += from[i];
}

ProcessorVoiceState* StateOf(PartialProcessor* processor, int32_t voice) {
    if (processor == nullptr || processor->voiceStates.Count() == 0) return nullptr;
    return &processor->voiceStates[voice];
}

bool IsDone(PartialProcessor* processor, int32_t voice) {
    ProcessorVoiceState* state = StateOf(processor, voice);
    return state != nullptr && state->done != 0;
}

void MarkDone(PartialProcessor* processor, int32_t voice) {
    if (ProcessorVoiceState* state = StateOf(processor, voice)) state->done = 1;
}

// True once when the processor finished for the voice and the finish is not yet counted.
bool TakeFinish(PartialProcessor* processor, int32_t voice) {
    ProcessorVoiceState* state = StateOf(processor, voice);
    if (state == nullptr || state->finished == 0 || state->finishCounted != 0) return false;
    state->finishCounted = 1;
    return true;
}

template <typename T>
void AddOnce(TList<T*>& list, T* item) {
    if (list.IndexOf(item) < 0) list.AddItem(item);
}

template <typename T>
void RemoveDone(TList<T*>& list, int32_t voice) {
    for (int32_t i = list.CountItems() - 1; i >= 0; --i) {
        if (IsDone(list.ItemAt(i), voice)) list.RemoveItemAt(i);
    }
}

}  // namespace

void Sound::Render(uint64_t time, int32_t frames, float* buffer) {
    if (buffer == nullptr || frames <= 0) return;
    // Nothing active adds nothing. A voice started meanwhile under the lock renders from
    // the next sub-block, as it would had this pass taken the lock first.
    if (!NeedsRendering()) return;
    std::lock_guard<std::mutex> lock(mutex);
    RenderPartLocked(time, frames, frames, buffer);
}

void Sound::RenderPartLocked(uint64_t time, int32_t frames, int32_t now, float* buffer) {
    if (buffer == nullptr || frames <= 0 || !NeedsRendering()) return;
    now = std::clamp(now, 0, frames);
    // The voices read published snapshots (controller assignments, virtual controllers)
    // without a lock: one read scope for the pass covers them, on the workers too. Taken
    // after the sound's mutex: an editor that holds it never needs this pass to end.
    snapshots::ReadScope reading;
    if (!RenderVoices(time, frames, now, buffer, false)) {
        for (int32_t i = 0; i < voices.Count(); ++i) {
            if (voices[i].active != 0) RenderVoicePart(i, time, frames, now, buffer);
        }
    }
    FinishRenderedPart(time + static_cast<uint64_t>(frames));
}

void Sound::ContinueRenderLocked(uint64_t at, uint64_t end, int32_t now, float* buffer) {
    if (buffer == nullptr || now <= 0 || at >= end || !NeedsRendering()) return;
    const auto frames = static_cast<int32_t>(end - at);
    now = std::min(now, frames);
    snapshots::ReadScope reading;
    // On the workers as the sub-block's first part: a message costs the passes of the
    // voices it reached, spread over the threads, not the other threads' share.
    if (!RenderVoices(at, frames, now, buffer, true)) {
        for (int32_t v = 0; v < voices.Count(); ++v) {
            if (voices[v].active == 0) continue;
            VoicePass pass(v);
            ContinueVoicePasses(pass, at, end, now, buffer);
            ReportVoiceFault(pass);
        }
    }
    FinishRenderedPart(end);
}

void Sound::ContinueVoicePasses(VoicePass& pass, uint64_t at, uint64_t end, int32_t now,
                                float* buffer) {
    const int32_t v = pass.voice;
    SoundVoice& voice = voices[v];
    const auto frames = static_cast<int32_t>(end - at);
    if (voice.firstBlockPending != 0 || voice.rampEnd != end) {
        // Started since the part before, or not rendered in it: from here.
        RenderVoicePasses(pass, at, frames, now, buffer);
        return;
    }
    if (voice.retarget == 0) {
        // Nothing reached it: its ramps go on as they were.
        if (voice.stopped == 0 && voice.output != nullptr) {
            for (Partials* set : voice.output->sets) {
                if (set != nullptr) set->Render(now, buffer);
            }
        }
        return;
    }
    // A pass of no frames at the sub-block's end: the processors take what reached the
    // voice and give its targets there, without moving on in time, and the ramps run from
    // where they stand to them.
    RenderPartials(pass, end, 0, PassKind::kRetarget);
    voice.retarget = 0;
    if (voice.stopped == 0 && pass.Failed()) {
        EnvelopeFinished(v, false, pass.faulty);
    } else if (voice.stopped == 0 && voice.output != nullptr) {
        RenderSets(v, frames, now, buffer, true);
    }
    pass.finished = true;
}

uint64_t Sound::NextVoiceStartLocked(uint64_t after, uint64_t before) const {
    uint64_t first = before;
    for (const SoundVoice& voice : voices) {
        if (voice.active == 0 || voice.firstBlockPending == 0 || voice.note == kNoNote) continue;
        if (voice.startTime > after && voice.startTime < first) first = voice.startTime;
    }
    return first;
}

void Sound::FinishRenderedPart(uint64_t end) {
    // The voices read the glide; it moves on once all of them have rendered.
    if (IsMonoGliding()) GetGlideFrequency(end);
    // A glide still moving must be moved on by the next blocks too: a note that comes
    // while it moves starts from where it stands.
    needsRendering_.store(FindFirstActiveVoice() >= 0 || IsMonoGliding(),
                          std::memory_order_release);
}

void Sound::RenderSets(int32_t v, int32_t frames, int32_t now, float* buffer, bool startNew) {
    int32_t count = 0;
    for (Partials* set : voices[v].output->sets) {
        if (set == nullptr) continue;
        if (startNew && (set->births > 0 || set->deaths > 0)) set->PrepareNewPartials();
        set->ComputeSteps(frames);
        if (startNew) set->births = set->deaths = 0;
        if (now > 0) set->Render(now, buffer);
        count += set->GetCount();
    }
    voices[v].partialCount = count;
}

void Sound::RenderVoice(int32_t v, uint64_t t, int32_t n, float* b) {
    RenderVoicePart(v, t, n, n, b);
}

void Sound::RenderVoicePart(int32_t v, uint64_t t, int32_t n, int32_t now, float* b) {
    if (v < 0 || v >= voices.Count() || n <= 0 || b == nullptr) return;
    VoicePass pass(v);
    RenderVoicePasses(pass, t, n, now, b);
    ReportVoiceFault(pass);
}

void Sound::RenderVoicePasses(VoicePass& pass, uint64_t t, int32_t n, int32_t now, float* b) {
    const int32_t v = pass.voice;
    SoundVoice& voice = voices[v];
    const uint64_t s = voice.startTime;
    const uint64_t end = t + static_cast<uint64_t>(n);
    // What renders now; the rest of the ramps renders in the parts that follow.
    const uint64_t stop = t + static_cast<uint64_t>(now);
    if (voice.note != kNoNote && voice.firstBlockPending != 0) {
        // A new voice has nothing to play before its note: it waits for the part of its
        // start and begins at its own frame. (Evaluated earlier, its envelope would find
        // no note yet and end the voice.)
        if (s >= stop) return;
        if (s > t) {
            auto d = static_cast<int32_t>(s - t);
            t = s;
            b += d;
            n -= d;
            now -= d;
        }
    } else if (voice.note != kNoNote && t < s && s < stop) {
        // The part before a restarted note plays the voice's previous state.
        auto d = static_cast<int32_t>(s - t);
        RenderPartials(pass, s, static_cast<uint64_t>(d), PassKind::kTime);
        if (voice.stopped != 0) return;
        if (!pass.Failed() && voice.output != nullptr) RenderSets(v, d, d, b, false);
        t = s;
        b += d;
        n -= d;
        now -= d;
    }

    if (voice.firstBlockPending != 0) {
        RenderPartials(pass, t, 0, PassKind::kPriming);
        if (voice.stopped != 0) return;
        if (pass.Failed()) {
            EnvelopeFinished(v, false, pass.faulty);
            return;
        }
        if (voice.output != nullptr) {
            for (Partials* set : voice.output->sets) {
                if (set == nullptr) continue;
                set->ApplyTargets();
                ClearPhases(*set);
            }
        }
        voice.firstBlockPending = 0;
    }

    RenderPartials(pass, t + static_cast<uint64_t>(n), static_cast<uint64_t>(n), PassKind::kTime);
    voice.rampEnd = end;
    voice.retarget = 0;
    if (voice.stopped == 0 && pass.Failed()) {
        EnvelopeFinished(v, false, pass.faulty);
    } else if (voice.stopped == 0 && voice.output != nullptr) {
        RenderSets(v, n, now, b, true);
    }
    pass.finished = true;
}

bool Sound::CanRenderVoicesInParallel() const {
    bool shared = false;
    ForEachProcessorPrivate([&shared](PartialProcessor* p) {
        if (p->SharesStateAcrossVoices()) shared = true;
    });
    return !shared;
}

// What the jobs of one sub-block's part need.
struct Sound::ParallelBatch {
    Sound* sound;
    uint64_t time;
    int32_t frames;
    int32_t now;
    bool continued;  // a part after messages (ContinueVoicePasses), else the first
};

// A job renders a run of neighbouring voices (voicebatches::PlanJobs), each into its own
// buffer; the sum is taken in voice order afterwards, so the samples are the same however
// the voices were grouped and whichever thread rendered them, one thread included.

bool Sound::RenderVoices(uint64_t time, int32_t frames, int32_t now, float* buffer,
                         bool continued) {
    if (frames > kParallelFrames) return false;
    const int32_t slots = std::min(voices.Count(), parallelVoices_.Count());
    if (voiceBuffers_.Count() < slots * kParallelFrames || passRecords_.Count() < slots) {
        return false;
    }
    if (voiceCosts_.Count() < slots || jobStarts_.Count() < slots + 1) return false;
    const uint64_t end = time + static_cast<uint64_t>(frames);
    int32_t count = 0;
    int64_t total = 0;
    for (int32_t i = 0; i < slots; ++i) {
        const SoundVoice& voice = voices[i];
        if (voice.active == 0) continue;
        const bool fresh = voice.firstBlockPending != 0 || (continued && voice.rampEnd != end);
        // What renders now: a part after messages renders `now` frames of ramps.
        voiceCosts_[count] =
            voicebatches::VoiceCost(voice.partialCount, continued ? now : frames, fresh);
        total += voiceCosts_[count];
        parallelVoices_[count++] = i;
    }
    ParallelBatch batch{this, time, frames, now, continued};
    SoundManager* manager = GetSoundManager();
    RenderWorkers* workers = manager != nullptr ? manager->GetRenderWorkers() : nullptr;
    if (workers != nullptr && workers->ActiveThreads() >= 2 && count >= 2 &&
        CanRenderVoicesInParallel()) {
        // The parts after messages have a tuner of their own: their work is a fraction of
        // a whole sub-block's, and one tuner for both would start afresh at every part.
        RunVoiceJobs(*workers, continued ? partTuner_ : threadTuner_, count, total,
                     &Sound::RenderVoiceJob, &batch);
    } else {
        // One job of every voice, in voice order, on this thread.
        jobStarts_[0] = 0;
        jobStarts_[1] = count;
        if (count > 0) RenderVoiceJob(&batch, 0);
    }
    // In voice order, like the voices that render one after another: the same sum on
    // every run, whichever thread rendered which voice.
    for (int32_t k = 0; k < count; ++k) {
        const int32_t v = parallelVoices_[k];
        const float* own = voiceBuffers_.Data() + static_cast<ptrdiff_t>(v) * kParallelFrames;
        AddBlock(own, buffer, now);
        ReportVoiceFault(passRecords_[v]);
    }
    return true;
}

void Sound::RunVoiceJobs(RenderWorkers& workers, ThreadTuner& tuner, int32_t count, int64_t total,
                         void (*job)(void*, int32_t), void* batch) {
    // The cost model's count to start from; never a thread for less than a job's work.
    const int32_t active = workers.ActiveThreads();
    const int32_t cautious =
        std::min(voicebatches::PaidThreads(total, voicebatches::kWorkPerThread), active);
    const int32_t most = std::min(voicebatches::PaidThreads(total, voicebatches::kMinJobCost),
                                  std::min(active, count));
    const voicebatches::Plan plan = voicebatches::PlanJobsOn(
        voiceCosts_.Data(), count, tuner.Choose(cautious, most), jobStarts_.Data());
    // A plan for one thread renders the jobs right here, the same way.
    const auto start = std::chrono::steady_clock::now();
    const int32_t used = workers.Run(plan.jobs, job, batch, plan.threads);
    const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - start);
    tuner.Record(used, total, took.count());
}

void Sound::RenderVoiceJob(void* context, int32_t index) {
    auto& batch = *static_cast<ParallelBatch*>(context);
    // Render holds the pass's read scope until every job has returned.
    snapshots::CoveredScope reading;
    Sound& sound = *batch.sound;
    const int32_t end = sound.jobStarts_[index + 1];
    for (int32_t k = sound.jobStarts_[index]; k < end; ++k) {
        const int32_t v = sound.parallelVoices_[k];
        float* own = sound.voiceBuffers_.Data() + static_cast<ptrdiff_t>(v) * kParallelFrames;
        std::fill(own, own + batch.now, 0.0f);
        VoicePass pass(v);
        if (batch.continued) {
            sound.ContinueVoicePasses(
                pass, batch.time, batch.time + static_cast<uint64_t>(batch.frames), batch.now, own);
        } else {
            sound.RenderVoicePasses(pass, batch.time, batch.frames, batch.now, own);
        }
        sound.passRecords_[v] = pass;
    }
}

void Sound::ReportVoiceFault(const PassRecord& pass) {
    if (!pass.ran) return;
    PartialProcessor* processor = pass.faulty;
    PassFault fault = pass.fault;
    if (fault == PassFault::kNone && pass.finished && pass.stalled != nullptr) {
        fault = PassFault::kSourceNotFound;
        processor = pass.stalled;
    }
    switch (fault) {
        case PassFault::kNone:
            if (!errorMessage.IsEmpty()) errorMessage = "";
            errorProcessor = nullptr;
            return;
        case PassFault::kNotAnAdder:
            SetError("Fatal error #1", processor);
            return;
        case PassFault::kNotASplitter:
            SetError("Fatal error #2", processor);
            return;
        case PassFault::kSourceNotFound:
            break;
    }
    PString label = GetProcessorLabel(processor);
    SetError(PString::Format(kSourceNotFound, label.String()).String(), processor);
    // The editor shows it.
    if (SoundManager* manager = GetSoundManager()) manager->SetMessageText(errorMessage.String());
}

void Sound::RenderPartials(VoicePass& pass, uint64_t e, uint64_t f, PassKind kind) {
    const int32_t v = pass.voice;
    pass.ran = true;
    pass.fault = PassFault::kNone;
    pass.faulty = nullptr;
    pass.end = e;
    pass.frames = f;
    pass.adders.MakeEmpty();
    pass.splitters.MakeEmpty();
    pass.context = MakeVoiceContext(v, e, false, pass.input);
    pass.context.pass = kind;
    const VoiceContext& context = pass.context;
    SoundVoice& voice = voices[v];
    // A pass that stops early leaves no output: sets of another voice must not be
    // rendered or primed in this voice's name.
    voice.output = nullptr;
    ForEachProcessorPrivate([v](PartialProcessor* p) { p->BeginBlock(v); });

    PartialList* list = nullptr;
    voice.sourcePartials = 0;

    for (ProcessorQueue* queue : queues) {
        PartialProcessor* head = queue->Head();
        if (head == nullptr || head->inputQueues.CountItems() > 0 || IsDone(head, v)) continue;
        if (head->processorClass != kProcessorSource) {
            pass.Fail(PassFault::kSourceNotFound, head);
            return;
        }
        head->Process(context, v, e, f, nullptr, &list);
        voice.sourcePartials += CountListPartials(list);
        MarkDone(head, v);
        if (TakeFinish(head, v) && EnvelopeFinished(v, false, head)) return;
        ProcessorQueue* last = queue;
        list = RunQueue(pass, queue, 1, list, &last);
        if (voice.stopped != 0) return;
        while (list != nullptr) {
            PartialProcessor* tail = last->Tail();
            ProcessorQueue* next = tail != nullptr ? tail->outputQueues.FirstItem() : nullptr;
            if (next == nullptr || next->Head() == nullptr || IsDone(next->Head(), v)) break;
            list = RunQueue(pass, next, 0, list, &last);
            if (voice.stopped != 0) return;
        }
    }

    if (!RunJunctions(pass, list)) return;

    if (list != nullptr && useInternalEnvelope && internalEnvelope != nullptr) {
        internalEnvelope->Process(context, v, e, f, list, &list);
        if (TakeFinish(internalEnvelope, v)) EnvelopeFinished(v, false, internalEnvelope);
    }
    if (voice.stopped == 0) voice.output = list;
}

bool Sound::RunJunctions(VoicePass& pass, PartialList*& list) {
    const int32_t v = pass.voice;
    SoundVoice& voice = voices[v];
    TList<Adder*>& adders = pass.adders;
    TList<Splitter*>& splitters = pass.splitters;
    auto serveAdder = [&](Adder* adder) {
        PartialList* sum = nullptr;
        adder->Process(pass.context, v, pass.end, pass.frames, nullptr, &sum);
        MarkDone(adder, v);
        list = sum;
        ProcessorQueue* queue = adder->queue;
        ProcessorQueue* last = nullptr;
        if (queue == nullptr) return;
        if (queue->Tail() == adder) {
            for (ProcessorQueue* out : adder->outputQueues) {
                list = RunQueue(pass, out, 0, sum, &last);
                if (voice.stopped != 0) return;
            }
        } else {
            int32_t at = queue->processors.IndexOf(adder);
            list = RunQueue(pass, queue, at + 1, sum, &last);
        }
    };

    while (adders.CountItems() > 0 || splitters.CountItems() > 0) {
        bool progressed = false;
        for (int32_t i = 0; i < splitters.CountItems(); ++i) {
            Splitter* splitter = splitters.ItemAt(i);
            if (IsDone(splitter, v)) continue;
            int32_t branches = splitter->outputQueues.CountItems();
            if (branches == 0) {
                SplitterVoice* record = splitter->VoiceRecord(v);
                list = record != nullptr ? record->input : nullptr;
            }
            for (int32_t k = 0; k < branches; ++k) {
                ProcessorQueue* last = nullptr;
                list = RunQueue(pass, splitter->outputQueues.ItemAt(k), 0,
                                splitter->GetBranchList(v, k), &last);
                if (voice.stopped != 0) break;
            }
            MarkDone(splitter, v);
            progressed = true;
            if (voice.stopped != 0) return false;
        }
        RemoveDone(splitters, v);

        for (int32_t i = 0; i < adders.CountItems(); ++i) {
            Adder* adder = adders.ItemAt(i);
            if (IsDone(adder, v) || adder->CountCollected(v) != adder->inputQueues.CountItems()) {
                continue;
            }
            serveAdder(adder);
            progressed = true;
            if (voice.stopped != 0) return false;
        }
        RemoveDone(adders, v);

        if (!progressed) {
            // Every pending Adder waits for an input that can no longer arrive: each plays
            // what it collected, and the broken connection is reported after the voice.
            for (int32_t i = 0; i < adders.CountItems(); ++i) {
                Adder* adder = adders.ItemAt(i);
                if (IsDone(adder, v)) continue;
                if (pass.stalled == nullptr) pass.stalled = adder;
                serveAdder(adder);
                if (voice.stopped != 0) return false;
            }
            RemoveDone(adders, v);
        }
    }
    return voice.stopped == 0;
}

PartialList* Sound::RunQueue(VoicePass& pass, ProcessorQueue* queue, int32_t start,
                             PartialList* list, ProcessorQueue** last) {
    const int32_t v = pass.voice;
    // A chain of single outputs visits each queue at most once; more hops mean a loop.
    const int32_t maxHops = queues.CountItems() + 1;
    int32_t i = start;
    for (int32_t hop = 0; queue != nullptr; ++hop) {
        if (last != nullptr) *last = queue;
        const int32_t n = queue->processors.CountItems();
        for (; i < n; ++i) {
            PartialProcessor* p = queue->processors.ItemAt(i);
            if (p == nullptr) continue;
            if (p->processorClass == kProcessorAdder) {
                auto* adder = dynamic_cast<Adder*>(p);
                if (adder == nullptr) {
                    pass.Fail(PassFault::kNotAnAdder, p);
                    return nullptr;
                }
                adder->CollectInput(v, list);
                AddOnce(pass.adders, adder);
                return nullptr;
            }
            if (p->processorClass == kProcessorSplitter) {
                auto* splitter = dynamic_cast<Splitter*>(p);
                if (splitter == nullptr) {
                    pass.Fail(PassFault::kNotASplitter, p);
                    return nullptr;
                }
                bool isTail = i == n - 1;
                // Nothing arrived: there is nothing to fork.
                if (list == nullptr) return nullptr;
                splitter->Fork(v, list, isTail);
                AddOnce(pass.splitters, splitter);
                if (isTail) return nullptr;
                continue;
            }
            if (p->muted.load() != 0) continue;
            p->Process(pass.context, v, pass.end, pass.frames, list, &list);
            MarkDone(p, v);
            if (TakeFinish(p, v) && EnvelopeFinished(v, false, p)) return list;
        }
        PartialProcessor* tail = queue->Tail();
        if (tail == nullptr || tail->outputQueues.CountItems() != 1) return list;
        ProcessorQueue* next = tail->outputQueues.FirstItem();
        PartialProcessor* head = next != nullptr ? next->Head() : nullptr;
        bool headRan = head != nullptr && IsDone(head, v) &&
                       head->processorClass != kProcessorAdder &&
                       head->processorClass != kProcessorSplitter;
        if (next == nullptr || headRan || hop >= maxHops) return list;
        queue = next;
        i = 0;
    }
    return list;
}

int32_t Sound::RenderToFile(int32_t frames, const char* path) {
    if (path == nullptr || frames < 0) return -1;
    WavFile file(path, kAudioCreate);
    if (file.Status() != kAudioOk) return -1;
    AudioFormat format;
    format.encoding = kEncodingPCM;
    format.channels = 1;
    format.bitsPerSample = 16;
    format.sampleRate = sampleRate;
    if (file.SetFormat(format) != kAudioOk) return -1;
    float block[kFileBlockFrames];
    int16_t samples[kFileBlockFrames];
    int32_t result = 0;
    for (int32_t done = 0; done < frames; done += kFileBlockFrames) {
        int32_t m = std::min(kFileBlockFrames, frames - done);
        std::fill(block, block + m, 0.0f);
        Render(static_cast<uint64_t>(done), m, block);
        for (int32_t i = 0; i < m; ++i) samples[i] = FloatToSample16(block[i]);
        if (file.WriteFrames(samples, m) != kAudioOk) result = -1;
    }
    if (file.Close() != kAudioOk) result = -1;
    return result;
}
