#pragma once
// UIAudioPeakView: a compact stereo peak meter. Two rows of 3-pixel segments over a 30 dB
// range, each with a held-peak marker, "L" and "R" at the left and a dB scale underneath.
// The owner feeds it linear peak levels (typically read from atomics the audio side
// publishes) and invalidates it; every redraw shows the levels and lets them fall. The
// levels are atomics themselves, so feeding and drawing never wait for each other.
// DrawLevelBar and AttenuationDb are the continuous two-row bar of the same family.

#include <atomic>
#include <cstdint>
#include <memory>

#include "ui/core/element/UIElement.h"

class PFont;
class PTextLayout;

class UIAudioPeakView : public UIElement {
public:
    // Sizes of 0 or less mean the defaults 200 x 18.
    UIAudioPeakView(float preferredWidth, float preferredHeight);
    ~UIAudioPeakView() override;
    UIAudioPeakView(const UIAudioPeakView&) = delete;
    UIAudioPeakView& operator=(const UIAudioPeakView&) = delete;

    // Raises each level (and its held peak) to the new value when that is higher. Does not
    // redraw; any thread may call it.
    void SetPeaks(float left, float right);
    float LeftPeak() const { return levels_[0].load(std::memory_order_relaxed); }
    float LeftHold() const { return levels_[1].load(std::memory_order_relaxed); }
    float RightPeak() const { return levels_[2].load(std::memory_order_relaxed); }
    float RightHold() const { return levels_[3].load(std::memory_order_relaxed); }

    // The segment area: the frame less the label column (left) and the scale strip
    // (bottom); a frame too short for the strip under two legible rows has no strip.
    PRect MeterRect() const;
    // Segments per row for the current frame.
    int32_t SegmentCount() const;
    // Lit segments of a level in a row of n segments: 1..n.
    static int32_t SegmentsFor(float level, int32_t n);

    uint32_t frameColour = 0xff000000;
    uint32_t barColour = 0xff00b200;
    uint32_t holdColour = 0x8032ff00;

    void ComputeOwnSize() override;
    void ScaleChanged() override;
    void Render(PBufferWindow* buffer) override;

private:
    void DrawRow(PBufferWindow* buffer, float left, float top, int32_t n, int32_t rowHeight,
                 float peak, float hold) const;
    void Decay();

    // Left peak, left hold, right peak, right hold; linear, 1.0 = 0 dB.
    std::atomic<float> levels_[4];
    // "L", "R", "dB", then the scale "0" .. "-27" and minus infinity.
    std::unique_ptr<PTextLayout> labels_[3];
    std::unique_ptr<PTextLayout> scale_[11];
    float labelWidth_ = 0, labelHeight_ = 0;
    float preferredWidth_, preferredHeight_;
    PFont* font_ = nullptr;
};

// A two-row level bar over [minimumDb, maximumDb]: black, each row lit from the left in a
// ramp from green (below -12 dB) through yellow (-6 dB) to red (0 dB and up); with clip a
// red 2-pixel strip at the right edge.
void DrawLevelBar(PBufferWindow* buffer, PRect r, float minimumDb, float maximumDb, float left,
                  float right, bool clip);
// 20 log10(1 / level) for levels of at least 0.0001, else 1000.
float AttenuationDb(float level);
