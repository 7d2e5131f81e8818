/*
 * Keeps the list of sound channels with the settings their sounds share, builds ready-made sounds
 * and measures rendering time. The channel list and each channel's sound change under one mutex,
 * while volume, tempo, sample rate and peak holds are atomics that can be read without it.
 * Ready-made sounds follow one path: PrepareSound clears the channels, the caller fills the queue,
 * and FinishPreparedSound hands the queue to the sound and the sound to a new channel. Sounds and
 * channels that are replaced get deleted after the mutex is released, so rendering does not wait
 * for them. A text message passes between threads through a small state flag instead of the mutex.
 */
#include "engine/sound/SoundManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

#include "base/messaging/PLooper.h"
#include "base/system/CPUFeatures.h"
#include "base/threads/AtomicDecay.h"
#include "base/threads/SystemTime.h"
#include "engine/control/MIDIInputState.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "engine/render/RenderWorkers.h"
#include "engine/sound/Sound.h"
#include "synth/bank/SharedTables.h"

namespace {

constexpr int32_t kPreparedVoiceCount = 32;
// These numbers go to PartialProcessor::CreateByType and must agree with the types it knows.
constexpr int32_t kTypeADSREnvelope = 4;
constexpr int32_t kTypeDetune = 19;
constexpr int32_t kTypeSimpleWaveforms = 21;

// Appends a processor of the type to the queue; types that cannot be created are left
// out, so a prepared sound still comes into being.
PartialProcessor* AppendProcessor(ProcessorQueue* queue, int32_t type) {
    PartialProcessor* processor = PartialProcessor::CreateByType(type);
    if (processor != nullptr) queue->InsertProcessor(processor, queue->Tail());
    return processor;
}

}  // namespace

SoundManager::SoundManager(int32_t renderThreads)
    : pending_(std::make_unique<MIDIEvent[]>(kPendingCapacity)) {
    for (auto& peak : peakHolds) peak.store(0.0f, std::memory_order_relaxed);
    hooks_.SetGrowStep(16);
    BuildSharedTables();
    // The oscillator bank picks its kernel from the processor features; probing them here
    // keeps the probe (and its allocation) off the audio thread's first block.
    EnsureCPUInfo();
    controllerRoster_ = new VirtualControllerRoster(this);
    // The callback has no captures and gets the manager back as its owner argument. The roster's
    // clock therefore follows the sample position, not the system time.
    controllerRoster_->SetClock(
        [](const void* owner) {
            return static_cast<const SoundManager*>(owner)->GetTimeMicroseconds();
        },
        this);
    // Built on the controller roster, so it has to be created after it and deleted before it.
    parameterRoster_ = new MIDIParameterRoster(controllerRoster_);
    inputState_ = new MIDIInputState();
    split_ = std::make_unique<SplitSubBlock>();
    splitInputs_ = std::make_unique<MIDIInputState[]>(SplitSubBlock::kMaxMessages + 1);
    SetRenderThreadFloatMode();
    renderWorkers_ =
        std::make_unique<RenderWorkers>(renderThreads > 0 ? renderThreads : DefaultRenderThreads());
}

// The environment variable counts only if its whole text is a positive number: "8" is used, while
// "8x", "0" and an empty text fall through to the hardware count. The limit is applied while the
// value is still a long, so a huge number is not cut off by the cast. hardware_concurrency may
// return 0 when the count is unknown, which the clamp turns into 1.
int32_t SoundManager::DefaultRenderThreads() {
    if (const char* text = std::getenv("VORL_RENDER_THREADS")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value > 0) {
            return static_cast<int32_t>(std::min<long>(value, RenderWorkers::kMaxThreads));
        }
    }
    const auto hardware = static_cast<int32_t>(std::thread::hardware_concurrency());
    return std::clamp(hardware, 1, RenderWorkers::kMaxThreads);
}

// Zero or a negative number asks for all the threads the workers were created with.
void SoundManager::SetRenderThreads(int32_t threads) {
    renderWorkers_->SetActiveThreads(threads > 0 ? threads : renderWorkers_->Capacity());
}

int32_t SoundManager::GetRenderThreads() const {
    return renderWorkers_->ActiveThreads();
}

SoundManager::~SoundManager() {
    RemoveAllChannels();
    delete parameterRoster_;
    delete controllerRoster_;
    delete inputState_;
}

float SoundManager::GetVolume() const {
    return volume.load(std::memory_order_relaxed);
}

void SoundManager::SetVolume(float value) {
    volume.store(value, std::memory_order_relaxed);
}

float SoundManager::GetTempo() const {
    return tempo.load(std::memory_order_relaxed);
}

void SoundManager::SetTempo(float value) {
    tempo.store(value, std::memory_order_relaxed);
}

// Both callers hold the mutex and pass a sound that is not null. The rate goes by value and must
// be given again when it changes, which SetSampleRate does; the tempo goes by address, so SetTempo
// only stores the new value.
void SoundManager::GiveSoundSettings(Sound* sound) {
    sound->SetSampleRate(sampleRate.load());
    sound->SetTuning(&tuning);
    sound->SetTempoPointer(&tempo);
}

void SoundManager::SetSampleRate(int32_t rate) {
    std::lock_guard<std::mutex> lock(mutex);
    // Stored before the loop, because GiveSoundSettings reads the rate from here.
    sampleRate.store(rate);
    for (SoundChannel* channel : channels) {
        if (channel->sound != nullptr) GiveSoundSettings(channel->sound);
    }
}

uint64_t SoundManager::GetTimeMicroseconds() const {
    return MicrosecondsAt(samplePosition.load());
}

// Multiplying before dividing keeps the fraction of a second: position 24000 at a rate of 48000
// gives 500000, and position 1 gives 20, rounded down. The product fits 64 bits for about twelve
// years of samples at that rate. A rate of zero or less yields 0 instead of a division by zero.
uint64_t SoundManager::MicrosecondsAt(uint64_t position) const {
    const int32_t rate = sampleRate.load();
    if (rate <= 0) return 0;
    return position * 1000000ull / static_cast<uint64_t>(rate);
}

void SoundManager::SetNotificationLooper(PLooper* looper) {
    notificationLooper.store(looper);
    inputState_->SetNotificationLooper(looper);
}

void SoundManager::RemoveAllChannels() {
    TObjectList<SoundChannel*> removed;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Swapping the lists keeps the locked part short, however many channels there are. The
        // index is reset under the same lock, so it does not point into a list that is now empty.
        channels.Swap(removed);
        currentChannelIndex.store(0);
    }
    // Deleted after the lock, so a block never waits for a graph's destruction.
}

void SoundManager::AddChannel(SoundChannel* channel) {
    // Declared ahead of the lock on purpose: locals are destroyed in reverse order, so this one's
    // destructor runs when the mutex is free again. SetChannelSound relies on the same order.
    const ActivityAfter activity{*this};
    if (channel == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex);
    AddChannelLocked(channel);
}

// The caller must hold the mutex. The list owns the channel from here on and deletes it when the
// channels are removed.
void SoundManager::AddChannelLocked(SoundChannel* channel) {
    channel->manager = this;
    if (channel->sound != nullptr) channel->SetupSoundAfterUnflatten();
    channels.AddItem(channel);
}

// Returns the first channel with the number. The lock ends with the call, so the pointer is good
// only until the channels are removed.
SoundChannel* SoundManager::FindChannel(uint8_t number) {
    std::lock_guard<std::mutex> lock(mutex);
    for (SoundChannel* channel : channels) {
        if (channel->channelNumber == number) return channel;
    }
    return nullptr;
}

void SoundManager::SetChannelSound(SoundChannel* channel, Sound* sound) {
    const ActivityAfter activity{*this};
    Sound* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (sound != nullptr) GiveSoundSettings(sound);
        if (channel == nullptr) return;
        old = channel->sound;
        channel->sound = sound;
        if (sound != nullptr) channel->SetupSoundAfterUnflatten();
    }
    // Setting the sound a channel already has must not delete it. A different old sound is
    // destroyed here, outside the lock.
    if (old != sound) delete old;
}

int32_t SoundManager::CountActiveVoices() {
    std::lock_guard<std::mutex> lock(mutex);
    int32_t count = 0;
    for (SoundChannel* channel : channels) {
        if (channel->sound != nullptr) count += channel->sound->CountActiveVoices();
    }
    return count;
}

int32_t SoundManager::CountSoundingVoices() {
    std::lock_guard<std::mutex> lock(mutex);
    int32_t count = 0;
    for (SoundChannel* channel : channels) {
        if (channel->sound != nullptr) count += channel->sound->CountSoundingVoices();
    }
    return count;
}

void SoundManager::CountPartials(int32_t* generator, int32_t* rendered) {
    int32_t held = 0;
    int32_t played = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (SoundChannel* channel : channels) {
            Sound* sound = channel->sound;
            if (sound == nullptr) continue;
            held += sound->CountPartials();
            // The manager's mutex is taken first and the sound's second. Code that needs both must
            // keep this order, or two threads could block each other for good.
            std::lock_guard<std::mutex> soundLock(sound->Mutex());
            played += sound->CountRenderedPartials();
        }
    }
    if (generator != nullptr) *generator = held;
    if (rendered != nullptr) *rendered = played;
}

// Removes all channels, so pointers to earlier sounds become invalid. The sound and the queue
// belong to nobody until FinishPreparedSound is called, which each caller must do.
Sound* SoundManager::PrepareSound(ProcessorQueue** queue) {
    RemoveAllChannels();
    auto* sound = new Sound();
    sound->SetVoiceCount(kPreparedVoiceCount);
    *queue = new ProcessorQueue();
    return sound;
}

void SoundManager::FinishPreparedSound(Sound* sound, ProcessorQueue* queue) {
    sound->AddQueue(queue);
    AddChannel(new SoundChannel(0, sound));
}

// The returned sound belongs to its channel: the caller must not delete it, and the next
// ready-made sound destroys it.
Sound* SoundManager::CreateDefaultSound() {
    ProcessorQueue* queue = nullptr;
    Sound* sound = PrepareSound(&queue);
    AppendProcessor(queue, kTypeSimpleWaveforms);
    FinishPreparedSound(sound, queue);
    return sound;
}

Sound* SoundManager::CreateBasicSound() {
    ProcessorQueue* queue = nullptr;
    Sound* sound = PrepareSound(&queue);
    AppendProcessor(queue, kTypeSimpleWaveforms);
    AppendProcessor(queue, kTypeDetune);
    // The cast gives null both when nothing was created and when the class is another one; the
    // sound then goes without these settings.
    if (auto* envelope =
            dynamic_cast<ADSREnvelopeProcessor*>(AppendProcessor(queue, kTypeADSREnvelope))) {
        envelope->attackTime.SetValue(10.0f);
        envelope->decayTime.SetValue(2000.0f);
        envelope->sustainLevel.SetValue(0.8f);
        envelope->releaseTime.SetValue(1000.0f);
    }
    FinishPreparedSound(sound, queue);
    return sound;
}

// Start types 0 to 3 choose the spectrum. With any other value the queue stays empty, but the
// sound is still installed.
Sound* SoundManager::CreateTestSound(int32_t startType, int32_t harmonics) {
    ProcessorQueue* queue = nullptr;
    Sound* sound = PrepareSound(&queue);
    if (startType >= 0 && startType <= 3) {
        auto* source = new SourcePartials();
        Partials& spectrum = source->ownPartials;
        switch (startType) {
            case 0:
                spectrum.MakeAlternatingTriangle(harmonics);
                break;
            case 1:
                spectrum.MakeSine(harmonics);
                break;
            case 2:
                spectrum.MakeSquare(harmonics);
                break;
            default:
                spectrum.MakeSawUp(harmonics);
                break;
        }
        source->ReanalyzeBreakpoints(true);
        queue->InsertProcessor(source, queue->Tail());
    }
    FinishPreparedSound(sound, queue);
    // This is the tuning shared by the whole manager, so a tuning set earlier is lost.
    tuning.ResetToEqualTemperament();
    return sound;
}

// Replaces all channels with a test sound and changes the sample rate; neither is restored
// afterwards. Unusable arguments return 0 before anything is touched.
int64_t SoundManager::MeasureRenderTime(int32_t partials, int32_t rate, int32_t frames,
                                        int32_t blocks) {
    // The upper limit keeps 2 * frames within 32 bits: 1073741823 frames give 2147483646 samples.
    if (frames <= 0 || frames > INT32_MAX / 2 || blocks <= 0 || rate <= 0) return 0;
    // One stereo block's room, reused by every block.
    TArray<float> buffer(2 * frames);
    Sound* sound = CreateTestSound(0, partials);
    SetSampleRate(rate);
    controllerRoster_->OnNoteOn(4);
    {
        std::lock_guard<std::mutex> lock(mutex);
        sound->NoteOn(samplePosition.load(), 4, 100.0f, 0);
    }
    // Read after the set-up, so only the rendering is timed.
    int64_t start = SystemTimeMicroseconds();
    for (int32_t i = 0; i < blocks; ++i) {
        // Widened before multiplying, so long runs do not overflow. With 256 frames the blocks
        // start at 0, 256, 512 and so on.
        RenderBlock(static_cast<uint64_t>(i) * static_cast<uint64_t>(frames), frames,
                    buffer.Data());
    }
    return SystemTimeMicroseconds() - start;
}

float SoundManager::GetPeakHold(int32_t index) const {
    if (index < 0 || index >= kPeakHoldCount) return 0.0f;
    return peakHolds[index].load(std::memory_order_relaxed);
}

void SoundManager::ResetPeakHolds() {
    for (auto& peak : peakHolds) peak.store(0.0f, std::memory_order_relaxed);
}

bool SoundManager::DecayPeakHold(int32_t index, float seen, float factor) {
    if (index < 0 || index >= kPeakHoldCount) return false;
    // For float, min() is the smallest positive normal number, not the most negative one.
    return DecayAtomicFrom(peakHolds[index], seen, factor, std::numeric_limits<float>::min());
}

// The state is 0 for empty, 1 while being written and 2 when ready. Only a writer that moves it
// from 0 to 1 may touch the text; if an earlier message has not been taken yet, the new one is
// dropped and the caller does not wait.
void SoundManager::SetMessageText(const char* text) {
    int32_t expected = 0;
    if (!messageState_.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return;
    std::strncpy(messageText_, text != nullptr ? text : "", kMessageTextSize - 1);
    // strncpy writes no terminator when the text fills the space, so longer texts are cut here.
    messageText_[kMessageTextSize - 1] = 0;
    messageState_.store(2, std::memory_order_release);
}

bool SoundManager::TakeMessageText(PString* text) {
    if (messageState_.load(std::memory_order_acquire) != 2) return false;
    if (text != nullptr) *text = messageText_;
    // Set back to 0 only after the copy, so a writer cannot change the text while it is read.
    // Passing null discards the message.
    messageState_.store(0, std::memory_order_release);
    return true;
}
