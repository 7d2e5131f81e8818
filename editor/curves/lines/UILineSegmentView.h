#pragma once
// UILineSegmentView: a passive picture of one waveform period as a thin polyline and,
// independently, a spectrum as one vertical bar per partial, the partials whose phase is
// exactly half a cycle in a colour of their own. The waveform panels feed it from their own
// update paths, which may run on other threads, so the view keeps its data under a lock of
// its own; it takes no pointer input.

#include <cstdint>
#include <mutex>

#include "base/containers/TArray.h"
#include "ui/core/element/UIElement.h"

class Partials;

class UILineSegmentView : public UIElement {
public:
    struct Bar {
        float frequency;
        float amplitude;  // negative for a phase-inverted partial
    };

    UILineSegmentView();
    ~UILineSegmentView() override;

    // Takes the caller's samples: they are copied under the lock and the caller's array is
    // left empty with its storage freed. The caller redraws. With rawPixels the sample index
    // is the pixel column and the value the pixel height, and the ranges are ignored.
    void SetWaveform(TArray<float>& samples, float xMin, float xMax, float yMin, float yMax,
                     bool rawPixels);
    // One bar per partial in index order. phaseInCycles says whether half a cycle is 0.5 or
    // 8192 (sine-table units). A fixedMaxAmplitude other than 0 replaces the largest
    // amplitude as the height scale. The caller redraws.
    void SetFromPartials(const Partials* partials, bool phaseInCycles, float fixedMaxAmplitude);

    void Render(PBufferWindow* buffer) override;

    // Copies for tests and owners, taken under the lock.
    int32_t SampleCount();
    int32_t BarCount();
    float MaxAmplitude();
    float MaxFrequency();

private:
    void DrawWaveform(PBufferWindow* buffer, PRect inner, uint32_t colour);
    void DrawBars(PBufferWindow* buffer, PRect frame, uint32_t colour, uint32_t negative);

    TArray<float> samples_;
    TArray<Bar> bars_;
    float xMin_ = 0, xMax_ = 100;
    float yMin_ = -1, yMax_ = 1;
    bool rawPixels_ = false;
    float maxAmplitude_ = 0;
    float maxFrequency_ = 0;
    // Recursive so that a nested Render on the drawing thread sees the flag and returns.
    std::recursive_mutex lock_;
    bool rendering_ = false;
};
