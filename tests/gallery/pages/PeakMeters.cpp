// Stereo peak meters fed as their owner feeds them at every frame (full scale, -6 dB,
// -20 dB, silence, left and right apart, one falling under its held peak, sizes) and
// two-row level bars over -24..+6 dB at several levels, with and without the clip mark.

#include "base/chunks/PBufferWindow.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/widgets/meters/UIAudioPeakView.h"

namespace {

// A meter whose owner feeds the same levels before every redraw.
class FedMeter : public UIAudioPeakView {
public:
    FedMeter(float w, float h, float left, float right)
        : UIAudioPeakView(w, h), left_(left), right_(right) {}
    void Render(PBufferWindow* buffer) override {
        SetPeaks(left_, right_);
        UIAudioPeakView::Render(buffer);
    }

private:
    float left_, right_;
};

// A level bar with fixed levels.
class LevelBar : public UIElement {
public:
    LevelBar(float left, float right, bool clip)
        : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW, 240, 240, 9, 9, 0, 0),
          left_(left),
          right_(right),
          clip_(clip) {}
    void ComputeOwnSize() override {
        SetPreferredSize(240, 9);
        ApplyLayoutRules();
    }
    void Render(PBufferWindow* buffer) override {
        DrawLevelBar(buffer, Frame(), -24, 6, left_, right_, clip_);
    }

private:
    float left_, right_;
    bool clip_;
};

void BuildPeakMetersPage(UIElement* root) {
    struct Meter {
        const char* caption;
        float left, right, w, h;
    };
    const Meter meters[] = {
        {"0 dB", 1.0f, 1.0f, 0, 40},
        {"-6 dB", 0.5f, 0.5f, 0, 40},
        {"-20 dB", 0.1f, 0.1f, 0, 40},
        {"silence", 0, 0, 0, 40},
        {"left -3, right -12", 0.708f, 0.251f, 0, 40},
        {"default size", 0.5f, 0.3f, 0, 0},
        {"320 x 56", 0.8f, 0.6f, 320, 56},
    };
    float y = 16;
    for (const Meter& m : meters) {
        GalleryCaption(root, m.caption, 16, y + 4);
        GalleryPlace(root, new FedMeter(m.w, m.h, m.left, m.right), 200, y);
        y += (m.h > 0 ? m.h : 18) + 14;
    }
    GalleryCaption(root, "falling under its hold", 16, y + 4);
    auto* falling = GalleryPlace(root, new FedMeter(0, 40, 0.1f, 0.05f), 200, y);
    falling->SetPeaks(1.0f, 0.7f);
    y += 60;

    struct Bar {
        const char* caption;
        float left, right;
        bool clip;
    };
    const Bar bars[] = {
        {"bar: -18 / -30 dB", 0.126f, 0.0316f, false},
        {"bar: -9 / -12 dB", 0.355f, 0.251f, false},
        {"bar: -3 / -6 dB", 0.708f, 0.5f, false},
        {"bar: +3 dB, clipped", 1.41f, 1.0f, true},
        {"bar: silence", 0, 0, false},
    };
    for (const Bar& b : bars) {
        GalleryCaption(root, b.caption, 16, y);
        GalleryPlace(root, new LevelBar(b.left, b.right, b.clip), 200, y + 4);
        y += 26;
    }
}

const GalleryPageRegistration kPeakMeters("peak-meters", 145, BuildPeakMetersPage);

}  // namespace
