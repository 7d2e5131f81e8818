// The output level meter over -60..+12 dB, 432 x 13 as in the volume panel, at several
// levels (silence, -40, -20, -9, -3 and 0 dB, left and right apart), clipping at +6 dB and
// after it, over -50..+12 dB at the height of a status line, and in its own narrow and wide
// sizes.

#include <atomic>

#include "tests/gallery/GalleryPage.h"
#include "ui/controls/meters/UIAudioLevelDisplay.h"

namespace {

// A meter over fields of its own that hold the same levels at every drawing, as a
// renderer playing a steady tone would.
class SteadyMeter : public UIAudioLevelDisplay {
public:
    SteadyMeter(float minimumDB, float maximumDB, float left, float right, bool clipped)
        : UIAudioLevelDisplay(minimumDB, maximumDB), left_(left), right_(right) {
        leftPeak = &fields_[0];
        rightPeak = &fields_[1];
        leftMaximum = &fields_[2];
        rightMaximum = &fields_[3];
        clipFlag = &clipped_;
        fields_[2] = left;
        fields_[3] = right;
        clipped_ = clipped;
    }
    void Render(PBufferWindow* buffer) override {
        fields_[0] = left_;
        fields_[1] = right_;
        UIAudioLevelDisplay::Render(buffer);
    }

private:
    float left_, right_;
    std::atomic<float> fields_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::atomic<bool> clipped_{false};
};

// As the owners size it: fixed by layout rules over the meter's own size.
UIAudioLevelDisplay* Fixed(UIAudioLevelDisplay* meter, float width, float height) {
    meter->SetFixedWidth(width);
    if (height > 0) meter->SetFixedHeight(height);
    return meter;
}

void BuildLevelMetersPage(UIElement* root) {
    struct Meter {
        const char* caption;
        float left, right;
        bool clipped;
    };
    const Meter meters[] = {
        {"silence", 0, 0, false},
        {"-40 dB", 0.01f, 0.01f, false},
        {"-20 dB", 0.1f, 0.1f, false},
        {"-9 dB", 0.355f, 0.355f, false},
        {"-3 dB", 0.708f, 0.708f, false},
        {"0 dB", 1.0f, 1.0f, false},
        {"left -3, right -12", 0.708f, 0.251f, false},
        {"+6 dB, clipping", 2.0f, 1.8f, true},
        {"-6 dB, clipped before", 0.5f, 0.5f, true},
    };
    float y = 16;
    for (const Meter& m : meters) {
        GalleryCaption(root, m.caption, 16, y);
        GalleryPlace(root, Fixed(new SteadyMeter(-60, 12, m.left, m.right, m.clipped), 432, 13),
                     220, y + 3);
        y += 30;
    }
    GalleryCaption(root, "-50..+12, a status line high", 16, y);
    GalleryPlace(root, Fixed(new SteadyMeter(-50, 12, 0.5f, 0.35f, false), 300, 0), 220, y);
    y += 36;
    GalleryCaption(root, "own size", 16, y);
    GalleryPlace(root, new SteadyMeter(-60, 12, 0.708f, 0.5f, false), 220, y);
    auto* wide = new SteadyMeter(-60, 12, 0.708f, 0.5f, true);
    wide->MouseDown(PPoint(0, 0), 2, 1, 0);
    GalleryPlace(root, wide, 300, y);
}

const GalleryPageRegistration kLevelMeters("level-meters", 146, BuildLevelMetersPage);

}  // namespace
