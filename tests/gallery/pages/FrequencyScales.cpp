// The frequency ruler in each of its axis kinds, zoomed where it zooms, beside strips of
// the value-axis labels that the spectrum editors draw (decibels, plain values, phases).

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/axes/ValueLabels.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// A strip of value labels on the editors' background.
class ValueLabelStrip : public UIElement {
public:
    // The page casts a loop index to this enum, so the order here must match that of the strip
    // captions there: 0 is decibels, 1 linear, 2 phase.
    enum Kind { kDecibels, kLinear, kPhase };
    explicit ValueLabelStrip(Kind kind)
        : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0,
                    0),
          kind_(kind) {}
    // Fills the frame first, since the labels are drawn over it. Both colours are looked up by
    // token on each draw, not kept from construction.
    void Render(PBufferWindow* buffer) override {
        const PRect frame = Frame();
        buffer->FillRect(frame, 0, ResolveColor(kPartialEditorBackgroundToken));
        const uint32_t colour = ResolveColor(kVerticalScaleLabelToken);
        switch (kind_) {
            case kDecibels:
                DrawDecibelLabels(buffer, frame, colour, 0, 1, &text_);
                break;
            case kLinear:
                DrawLinearValueLabels(buffer, frame, colour, 0, 100, " %", &text_);
                break;
            case kPhase:
                DrawPhaseLabels(buffer, frame, colour, true, &text_);
                break;
        }
    }

private:
    Kind kind_;
    // One layout lent to whichever label routine runs, so a redraw needs no new one.
    PTextLayout text_{"", nullptr, 0};
};

void BuildFrequencyScalesPage(UIElement* root) {
    // The strips look their colours up by token when they draw, so the tokens are registered
    // before any strip is placed.
    RegisterEditorColorTokens();
    // The maximum is in the axis's own unit: hertz, a harmonic number, an octave's ratio of 2 or
    // seconds. Low and high are fractions of the axis, with 0 to 1 showing all of it.
    const struct {
        const char* caption;
        FrequencyScaleKind kind;
        float maximum;
        float low, high;
    } rulers[] = {
        {"linear, zoomed", FS_LINEAR, 22050, 0.1f, 0.45f},
        {"linear", FS_LINEAR, 22050, 0, 1},
        {"log10", FS_LOG10, 22050, 0, 1},
        {"log2 (Hz)", FS_LOG2_HZ, 22050, 0, 1},
        {"log2 (A+octave)", FS_LOG2_A_OCTAVE, 22050, 0, 1},
        {"log2 (C+octave)", FS_LOG2_C_OCTAVE, 22050, 0, 1},
        {"harmonics, zoomed", FS_PARTIAL_FREQUENCY, 64, 0.25f, 0.5f},
        {"octave in sixteenths", FS_OCTAVE_FRACTIONS, 2, 0, 1},
        {"octave in semitones", FS_OCTAVE_SEMITONES, 2, 0, 1},
        {"time (2 s)", FS_TIME_MSEC, 2, 0, 1},
    };
    float y = 16;
    for (const auto& r : rulers) {
        GalleryCaption(root, r.caption, 16, y);
        auto* scale =
            GalleryPlace(root, new FrequencyScale(r.maximum, r.kind, nullptr), 160, y, 560);
        // The logarithmic rows in the table all ask for 0 to 1, so none needs the zoom that is
        // switched off here.
        scale->zoomable = !IsLogScaleKind(r.kind);
        scale->SetVisibleRange(r.low, r.high, false);
        y += 36;
    }
    const char* strips[] = {"dB", "linear", "phase"};
    for (int i = 0; i < 3; ++i) {
        // A step of 84 leaves 8 pixels between strips 76 wide: they start at 760, 844 and 928,
        // clear of the rulers, which end at 720.
        const float x = 760 + 84.0f * static_cast<float>(i);
        GalleryCaption(root, strips[i], x, 16);
        GalleryPlace(root, new ValueLabelStrip(static_cast<ValueLabelStrip::Kind>(i)), x, 40, 76,
                     320);
    }
    GalleryCaption(root, "phase, 120 px", 760, 376);
    // The same phase labels in 120 pixels instead of 320, to show how they cope with little
    // height.
    GalleryPlace(root, new ValueLabelStrip(ValueLabelStrip::kPhase), 760, 400, 76, 120);
}

const GalleryPageRegistration kFrequencyScales("frequency-scales", 200, BuildFrequencyScalesPage);

}  // namespace
