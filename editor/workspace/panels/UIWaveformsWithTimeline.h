#pragma once
// UIWaveformsWithTimeline: the wave morpher's panel. It shows and edits the waveform
// settings of the selected keyframe, with the keyframe strip under the picture: a click
// selects a keyframe, Ctrl-click or a double-click adds one (with Shift, its values
// interpolated between its neighbours; else, or after the last keyframe, copied from the
// one before) or removes one, a drag moves one and holding the mouse on the strip previews
// the mix at that place.
//
// The processor plays its snapshots under the sound's lock, so the panel builds every new
// snapshot outside it, with a generator of its own, and puts the results in place in one
// short edit step; what an edit takes out (a removed keyframe) is freed after the step.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor/workspace/panels/UIWaveformMixPanel.h"
#include "engine/processors/sources/WaveMorpher.h"
#include "synth/partials/Partials.h"

class GenericTimeline;
template <typename T>
class UIValueSelector;

class UIWaveformsWithTimeline : public UIWaveformMixPanel {
public:
    UIWaveformsWithTimeline(WaveformsWithTimeline* processor, UIWorkspace* workspace);
    ~UIWaveformsWithTimeline() override;

    void UpdateFromProcessor() override;

    // The selected keyframe's twelve value selectors in the settings' order (sine ... odd
    // damping) and its three switches; the morpher's harmonic count and octave offset are
    // the generated controls of its table.
    std::array<UIValueSelector<float>*, WaveformOptions::kValueCount> valueSelectors{};
    UIUniversalControllerT<int32_t>* evenFlipControl = nullptr;
    UIUniversalControllerT<int32_t>* oddFlipControl = nullptr;
    UIUniversalControllerT<int32_t>* wipeControl = nullptr;
    GenericTimeline* timeline = nullptr;

    // The timeline's work, also reached by the tests and the benchmarks: select keyframe k;
    // add one at the position (0..1), interpolated or copied, answering its index (0 when
    // none was added); remove keyframe k; follow a re-sorting drag; every snapshot made
    // anew from its settings.
    void SelectKeyframe(int32_t k);
    int32_t AddKeyframe(float position, bool interpolate);
    void RemoveKeyframe(int32_t k);
    void KeyframesMoved();
    void Regenerate();

private:
    WaveformsWithTimeline* Processor() const;
    void Build() override;
    void AutoAdjust() override;
    void GenerateRandom() override;
    // Changes the selected keyframe's settings in an edit step, then makes its snapshot
    // anew and shows it.
    void EditCurrent(const std::function<void(WaveformOptions&)>& change);
    UIValueSelector<float>* MakeValueSelector(int32_t value);
    // Builds a snapshot of each of the settings, in their order, and analyses them as one
    // timeline, outside the lock; answers the sets (the panel's, valid until the next
    // call) and sets the id count.
    std::vector<Partials*> BuildAnalysed(const std::vector<WaveformOptions>& options,
                                         const std::vector<float>& positions, int32_t harmonics,
                                         int32_t* ids);
    void ShowPreview(float position, UIElement* preview);

    WaveformSnapshotBuilder builder_;
    // Snapshots built outside the lock, kept for the next regeneration; a step leaves them
    // what the keyframes had, which the next build reuses.
    std::vector<std::unique_ptr<Partials>> staged_;
    // The mix a preview shows.
    Partials scratch_;
    // The harmonic count the snapshots were last built with, as far as the panel knows: a
    // count changed by its control (or another window) has them built anew.
    int32_t shownHarmonics_ = -1;
    // The snapshots in the order of their settings, as last shown: a drag re-sorts the
    // snapshots, and their settings follow them.
    std::vector<const Partials*> order_;
};
