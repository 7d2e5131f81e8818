// The preset generator: a new sound from a random layout of the allowed ones, filled with
// random allowed modules, each set up by its option word, and given the preset volume
// that brings a test chord to a fixed peak.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "base/containers/TList.h"
#include "base/system/Random.h"
#include "editor/context/EditorSettings.h"
#include "editor/context/presets/GenerationOptions.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "editor/context/presets/SynthPreset.h"
#include "editor/main/EditingContext.h"
#include "editor/main/GenerationPanel.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/control/MIDIInputState.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/routing/Adder.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

constexpr int32_t kVoiceCount = 32;
constexpr int32_t kBlockFrames = 100;
constexpr int32_t kMeasuredSeconds = 5;
constexpr int32_t kTailSeconds = 3;
constexpr uint8_t kChord[] = {60, 64, 67};
// Only the layouts the generator knows count; stored masks may carry other bits.
constexpr uint32_t kKnownLayouts = (1u << generation::kLayoutCount) - 1;

// An index in [0, n): a draw over [0, n) cut to a whole number and kept in range (the
// draw may be n itself).
int32_t RandomIndex(int32_t n) {
    const auto index = static_cast<int32_t>(RandomFloatInRange(0.0f, static_cast<float>(n)));
    return std::clamp(index, 0, n - 1);
}

struct NewProcessor {
    PartialProcessor* processor;
    uint32_t word;
};

// Picks one of the candidates' types for each slot and makes its processor; a type that
// cannot be made leaves its slot empty.
void PickProcessors(const std::vector<uint32_t>& candidates, int32_t count,
                    std::vector<NewProcessor>& out) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t word =
            candidates[static_cast<size_t>(RandomIndex(static_cast<int32_t>(candidates.size())))];
        out.push_back({PartialProcessor::CreateByType(generation::TypeOf(word)), word});
    }
}

// The chord's notes as the MIDI input state holds them for channel 0: parameters that
// follow the velocity read it there, not from the note handed to the sound. Set to full
// velocity for the measurement, then put back as the player left them.
class ChordVelocities {
public:
    explicit ChordVelocities(MIDIInputState* state) : state_(state) {
        if (state_ == nullptr) return;
        for (size_t i = 0; i < std::size(kChord); ++i) {
            saved_[i] = state_->Channel(0).noteOnVelocities[kChord[i]].load();
            state_->SetNoteOnVelocity(0, kChord[i], kFullVelocity);
        }
    }
    ~ChordVelocities() {
        if (state_ == nullptr) return;
        // A key the player struck meanwhile keeps the velocity it was struck with.
        for (size_t i = 0; i < std::size(kChord); ++i) {
            uint8_t measured = kFullVelocity;
            state_->Channel(0).noteOnVelocities[kChord[i]].compare_exchange_strong(measured,
                                                                                   saved_[i]);
        }
    }
    ChordVelocities(const ChordVelocities&) = delete;
    ChordVelocities& operator=(const ChordVelocities&) = delete;

private:
    static constexpr uint8_t kFullVelocity = 127;
    MIDIInputState* state_;
    uint8_t saved_[std::size(kChord)] = {};
};

// The loudest sample of a C major triad from middle C at full velocity held for five
// seconds (released in the last block), the silence before it counted; then three seconds
// more let the release tails finish unheard. The caller keeps the audio thread off the
// sound.
float MeasureChordPeak(Sound& sound, int32_t rate, MIDIInputState* input) {
    const ChordVelocities velocities(input);
    const int64_t measured = static_cast<int64_t>(kMeasuredSeconds) * rate;
    // One block at a time: the sound adds into the buffer, so each block starts from zero.
    std::vector<float> buffer(static_cast<size_t>(kBlockFrames), 0.0f);
    auto render = [&](int64_t at, int32_t frames) {
        std::fill(buffer.begin(), buffer.begin() + frames, 0.0f);
        sound.Render(static_cast<uint64_t>(at), frames, buffer.data());
    };
    for (uint8_t note : kChord) sound.NoteOn(0, note, 1.0f, 0);
    float peak = 0.0f;
    for (int64_t at = 0; at < measured; at += kBlockFrames) {
        const auto frames = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, measured - at));
        if (measured - at <= kBlockFrames) {
            for (uint8_t note : kChord) sound.NoteOff(static_cast<uint64_t>(at), note, 1.0f, 0);
        }
        render(at, frames);
        for (int32_t i = 0; i < frames; ++i)
            peak = std::max(peak, std::fabs(buffer[static_cast<size_t>(i)]));
    }

    const int64_t end = measured + static_cast<int64_t>(kTailSeconds) * rate;
    for (int64_t at = measured; at < end; at += kBlockFrames)
        render(at, static_cast<int32_t>(std::min<int64_t>(kBlockFrames, end - at)));
    // Whatever still sounds would go on at the engine's clock, far from this one.
    sound.StopAllVoices();
    return peak;
}

}  // namespace

void GenerationPanel::UpdateGenerationOptions() {
    generation::MergeDefaults(Settings().generationOptions);
}

void GenerationPanel::ApplyGenerationOptions(PartialProcessor* processor, uint32_t word) {
    if (processor == nullptr) return;
    TList<ProcessorPreset*> presets;
    if (editor_.ProcessorPresets() != nullptr)
        editor_.ProcessorPresets()->GetProcessorPresets(
            PartialProcessor::GetTypeName(processor->typeId), presets);
    Sound* sound = processor->GetSound();
    // Randomising moves settings and ranges that the render thread reads, and may raise a
    // count, for which the sound sizes what its graph keeps of every set in the same step.
    auto randomize = [processor, sound] {
        if (sound == nullptr) return processor->Randomize();
        std::lock_guard<std::mutex> hold(sound->Mutex());
        const bool randomized = processor->Randomize();
        sound->PrepareInputPartials();
        return randomized;
    };
    const bool usePreset = (word & generation::kUsePreset) != 0;
    const bool randomise = (word & generation::kRandomize) != 0;
    if (usePreset && randomise) {
        if (RandomUnitFloat() >= 0.5f) {
            if (randomize()) return;
        } else if (presets.CountItems() == 0) {
            randomize();
            return;
        }
    } else if (!usePreset) {
        // Also the envelope's word when it allows neither.
        if (randomize()) return;
    }
    const int32_t count = presets.CountItems();
    const float unit = RandomUnitFloat();
    const int32_t index =
        unit > 0.999f ? count - 1 : static_cast<int32_t>(static_cast<float>(count) * unit);
    if (index < 0 || index >= count || sound == nullptr) return;
    presets.ItemAt(index)->ApplyTo(*sound, processor);
}

void GenerationPanel::GenerateRandomPreset() {
    UpdateGenerationOptions();
    const uint32_t mask = static_cast<uint32_t>(Settings().generationLayout) & kKnownLayouts;
    if (mask == 0) {
        UIWindowBase::ShowErrorMessage(Window(), "No valid configurations?");
        return;
    }
    const int32_t bit = generation::NthSetBit(mask, RandomIndex(generation::CountSetBits(mask)));
    const generation::Layout& layout = *generation::LayoutOfBit(bit);

    std::vector<uint32_t> sources, effects;
    uint32_t envelopeWord = 0;
    for (int32_t stored : Settings().generationOptions) {
        const auto word = static_cast<uint32_t>(stored);
        const int32_t type = generation::TypeOf(word);
        if (type == generation::kEnvelopeType) {
            envelopeWord = word;
            continue;
        }
        const bool candidate = generation::IsOfferedType(type) &&
                               (word & generation::kAllowed) != 0 &&
                               (word & (generation::kUsePreset | generation::kRandomize)) != 0;
        if (!candidate) continue;
        (generation::IsSourceType(type) ? sources : effects).push_back(word);
    }
    if (sources.empty()) {
        UIWindowBase::ShowErrorMessage(Window(), "No sources to choose from?");
        return;
    }
    if (effects.empty()) {
        UIWindowBase::ShowErrorMessage(Window(), "No modules to choose from?");
        return;
    }
    if (Engine() == nullptr) return;

    std::vector<NewProcessor> madeSources, madeEnvelopes, madeEffects;
    PickProcessors(sources, layout.sources, madeSources);
    for (int32_t i = 0; i < layout.envelopes; ++i)
        madeEnvelopes.push_back(
            {PartialProcessor::CreateByType(generation::kEnvelopeType), envelopeWord});
    PickProcessors(effects, layout.effects, madeEffects);

    // The audio thread stays off the new sound until it is set up and measured.
    // A pause of its own: a measurement that pauses meanwhile does not end this one.
    const RenderingPause pause(Engine());
    // The workspace, the current record and the status line change below: the window's
    // lock for callers that do not hold it (a click does).
    const UIWindowScopedLock hold(Window());
    editing_.ClearWorkspace();
    if (VirtualControllerRoster* roster = Engine()->GetVirtualControllerRoster())
        roster->RemoveAllInstances();
    Engine()->RemoveAllChannels();
    auto* sound = new Sound();
    sound->SetVoiceCount(kVoiceCount);

    // The graph is complete before the sound joins the engine.
    size_t nextSource = 0, nextEnvelope = 0, nextEffect = 0;
    std::vector<PartialProcessor*> queueTails;
    for (const char* spelling : layout.queues) {
        if (spelling == nullptr) break;
        auto* queue = new ProcessorQueue();
        Adder* adder = nullptr;
        for (const char* slot = spelling; *slot != '\0'; ++slot) {
            PartialProcessor* processor = nullptr;
            switch (*slot) {
                case 's':
                    processor = madeSources[nextSource++].processor;
                    break;
                case 'a':
                    processor = madeEnvelopes[nextEnvelope++].processor;
                    break;
                case 'e':
                    processor = madeEffects[nextEffect++].processor;
                    break;
                default:
                    processor = adder = new Adder();
                    break;
            }
            if (processor != nullptr) queue->InsertProcessor(processor, queue->Tail());
        }
        sound->AddQueue(queue);
        if (adder != nullptr) {
            for (PartialProcessor* tail : queueTails) sound->Connect(adder, tail);
        }
        queueTails.push_back(queue->Tail());
    }
    Engine()->AddChannel(new SoundChannel(0, sound));

    for (const auto* made : {&madeSources, &madeEnvelopes, &madeEffects}) {
        for (const NewProcessor& entry : *made) ApplyGenerationOptions(entry.processor, entry.word);
    }

    editing_.BeginNewRecord();
    editing_.EditedPreset().name = "Generated";
    if (UIWorkspace* workspace = editing_.Workspace(); workspace != nullptr) {
        workspace->SetSound(sound);
        // The new graph centred at the zoom the user chose.
        workspace->RecenterLayout();
    }

    const int32_t rate = Engine()->sampleRate.load();
    if (rate > 0) {
        const float volume = generation::VolumeForPeak(
            MeasureChordPeak(*sound, rate, Engine()->GetMIDIInputState()));
        sound->SetPresetVolume(volume);
        Engine()->SetVolume(volume);
    }
    editing_.RefreshStatus();
    editing_.UpdateControllerList();
}
