// Partial lists and wavetable frames turned into sets and keyframes, and their one locked
// step into the module.

#include "editor/workspace/PartialImports.h"

#include <cmath>

#include "editor/context/ModuleHandle.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/analysis/AudioSample.h"
#include "synth/analysis/AudioSpectrum.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"

namespace {

std::unique_ptr<Partials> SetFromFrame(const time_frame& frame, float fundamental) {
    auto set = std::make_unique<Partials>();
    set->SetFromList(frame.peaks, fundamental);
    return set;
}

}  // namespace

bool KeyframesFromFrames(const TArray<time_frame>& frames, ImportedKeyframes& out, PString& error) {
    out = ImportedKeyframes();
    const int32_t count = frames.Count();
    if (count == 0) {
        error = kTextFormatError;
        return false;
    }
    if (count > kMaxImportedKeyframes) {
        error = PString::Format("The file has %d time frames: at most %d are imported as keyframes",
                                count, kMaxImportedKeyframes);
        return false;
    }
    if (count == 1) {
        out.sets.push_back(SetFromFrame(frames[0], 1.0f));
        out.positions.push_back(0.0f);
        return true;
    }
    // Positions are time(i) / time(last): they must run from 0 up to exactly 1.
    const float last = frames[count - 1].time;
    float previous = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float t = frames[i].time;
        if (!std::isfinite(t) || t < previous || !(last > 0.0f)) {
            error = kTextFormatError;
            return false;
        }
        previous = t;
    }
    for (int32_t i = 0; i < count; ++i) {
        out.sets.push_back(SetFromFrame(frames[i], kFrameFileFundamental));
        out.positions.push_back(i == 0 ? 0.0f : frames[i].time / last);
    }
    return true;
}

int32_t MaxAnalysedCycle() {
    return AudioSpectrum::kMaxTransformSize;
}

void AnalyzeWaveFrame(AudioSample& sample, int32_t start, int32_t cycle, int32_t harmonics,
                      Partials& out) {
    sample.sampleRate = static_cast<float>(cycle);
    AudioSpectrum spectrum;
    spectrum.AnalyzeWindow(sample, 0, start, cycle, cycle, nullptr);
    spectrum.TruncatePeaks(harmonics);
    spectrum.ToPartials(&out, 1.0f);
}

void KeyframesFromWaveTable(AudioSample& sample, int32_t cycle, int32_t harmonics,
                            ImportedKeyframes& out) {
    out = ImportedKeyframes();
    const int32_t count = cycle > 0 ? sample.FrameCount() / cycle : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto set = std::make_unique<Partials>();
        AnalyzeWaveFrame(sample, i * cycle, cycle, harmonics, *set);
        out.sets.push_back(std::move(set));
        out.positions.push_back(i == 0 ? 0.0f : static_cast<float>(i) / (count - 1));
    }
}

namespace {

// The interpolation data of a whole new timeline, worked out on the sets where they lie,
// before any lock: the sets in order as the keyframes they become.
int32_t AnalyzeAside(ImportedKeyframes& keyframes) {
    std::vector<Partials*> sets;
    for (size_t i = 0; i < keyframes.sets.size(); ++i) {
        Partials* set = keyframes.sets[i].get();
        set->timelinePosition = keyframes.positions[i];
        set->isBreakpoint = true;
        sets.push_back(set);
    }
    const PartialBreakpointArray defaults;
    return PartialBreakpointArray::AnalyzeSets(sets, defaults.interpolationType,
                                               defaults.matchDistance);
}

// The first keyframe takes the analysed first set's partials and its interpolation data.
void TakeAnalysedFirst(Partials& set, Partials& target) {
    const bool isBreakpoint = target.isBreakpoint;
    set.CopyTo(target, 0, 0.0f, false);
    target.isBreakpoint = isBreakpoint;
    target.timelinePosition = 0.0f;
    target.interpolationData = std::move(set.interpolationData);
    target.interpolationPhases = std::move(set.interpolationPhases);
    target.segmentIdCount = set.segmentIdCount;
    target.births = set.births;
    target.deaths = set.deaths;
}

}  // namespace

bool InstallKeyframes(const ModuleHandle& handle, ImportedKeyframes& keyframes, bool wholeTimeline,
                      bool fromFirst) {
    if (keyframes.sets.empty()) return false;
    // A whole timeline is analysed here, so that the step only moves pointers and copies
    // the first set: hundreds of wavetable frames analysed under the sound's lock would
    // hold the renderer up for several blocks.
    const int32_t ids = wholeTimeline ? AnalyzeAside(keyframes) : 0;
    std::vector<Partials*> replaced;
    {
        auto step = handle.Edit();
        auto* module = handle.Module<SourcePartials>();
        if (!step || module == nullptr) return false;
        PartialBreakpointArray& timeline = module->Timeline();
        Partials* target =
            wholeTimeline ? timeline.breakpoints.ItemAt(0) : module->GetEditedPartials();
        if (target == nullptr) return false;
        if (fromFirst) module->currentBreakpoint = 0;
        if (wholeTimeline) {
            TakeAnalysedFirst(*keyframes.sets[0], *target);
            while (timeline.breakpoints.CountItems() > 1)
                replaced.push_back(
                    timeline.breakpoints.RemoveItemAt(timeline.breakpoints.CountItems() - 1));
            for (size_t i = 1; i < keyframes.sets.size(); ++i) {
                Partials* set = keyframes.sets[i].release();
                set->creationFlag = 1;
                timeline.breakpoints.AddItem(set);
            }
            timeline.idCount = ids;
            if (module->currentBreakpoint >= timeline.breakpoints.CountItems())
                module->currentBreakpoint = 0;
        } else {
            // The keyframe keeps its place and its flag; only its partials change.
            const bool isBreakpoint = target->isBreakpoint;
            keyframes.sets[0]->CopyTo(*target, 0, 0.0f, false);
            target->isBreakpoint = isBreakpoint;
            module->ReanalyzeBreakpoints(false);
        }
    }
    for (Partials* set : replaced) delete set;
    keyframes = ImportedKeyframes();
    return true;
}
