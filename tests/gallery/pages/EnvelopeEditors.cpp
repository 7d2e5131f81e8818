// The envelope editors and the line view: an ADSR editor idle, with a hovered handle and
// the read-out a drag of it shows, and live; a natural envelope with its sustain line; a line
// segment view with a waveform and one with a spectrum whose phase-inverted partials show in their
// own colour.

#include <cmath>
#include <memory>

#include "editor/curves/envelopes/UIADSREnvelopeEditor.h"
#include "editor/curves/envelopes/UINaturalEnvelopeEditor.h"
#include "editor/curves/lines/UILineSegmentView.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "synth/partials/Partials.h"
#include "tests/engine/SoundRig.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/widgets/FloatingValueLabel.h"

namespace {

// The processor the ADSR editors edit: it outlives every window of the gallery.
ADSREnvelopeProcessor& Envelope() {
    static ADSREnvelopeProcessor* envelope = [] {
        auto* p = new ADSREnvelopeProcessor();
        p->attackTime.SetValue(120);
        p->decayTime.SetValue(250);
        p->sustainLevel.SetValue(0.55f);
        p->releaseTime.SetValue(400);
        return p;
    }();
    return *envelope;
}

// The live editor's envelope, with the same settings, plays in a sound: the live view draws the
// parameters' current values for the last note, which come from the sound manager's MIDI state
// (a processor outside a sound has none, and its live curve is flat at 0). A note struck at
// velocity 100 sets its attack level.
ADSREnvelopeProcessor& LiveEnvelope() {
    static SoundRig* rig = [] {
        auto* r = new SoundRig();
        r->envelope = new ADSREnvelopeProcessor();
        r->envelope->attackTime.SetValue(120);
        r->envelope->decayTime.SetValue(250);
        r->envelope->sustainLevel.SetValue(0.55f);
        r->envelope->releaseTime.SetValue(400);
        r->Chain({r->envelope});
        r->Strike(60, 100);
        return r;
    }();
    return *rig->envelope;
}

// The read-out outlives the page's build; a rebuilt page replaces it.
std::unique_ptr<FloatingValueLabel> readout;

void BuildEnvelopeEditorsPage(UIElement* root) {
    readout.reset();
    const char* adsrCaptions[] = {"ADSR", "ADSR, dragged handle and read-out", "ADSR, live"};
    for (int i = 0; i < 3; ++i) {
        const float x = 16 + 330.0f * static_cast<float>(i);
        GalleryCaption(root, adsrCaptions[i], x, 16);
        auto* editor =
            GalleryPlace(root, new UIADSREnvelopeEditor(i == 2 ? &LiveEnvelope() : &Envelope()), x,
                         40, 310, 150);
        if (i == 1) {
            editor->RebuildValues(310);
            const PPoint decay = editor->HandlePosition(UIADSREnvelopeEditor::kDecayPoint);
            editor->MouseMoved(decay, UI_TRANSIT_INSIDE, nullptr);
            // As the editor opens it while the handle is dragged.
            if (root->Window())
                readout = std::make_unique<FloatingValueLabel>(
                    root->Window(), PPoint(decay.x + 8, decay.y - 4),
                    editor->ReadoutText(UIADSREnvelopeEditor::kDecayPoint).String(), 0xffffff00,
                    nullptr, 0, 0, 4, 0x80ffffff, 2, 4);
        }
        if (i == 2) editor->SetPowerState(true, true);
    }

    GalleryCaption(root, "Natural envelope, sustain line", 16, 216);
    static float sustain = 420;  // ms
    float values[200];
    for (int i = 0; i < 200; ++i) {
        const float t = static_cast<float>(i);
        values[i] = i < 10 ? t / 10 : 0.35f + 0.65f * std::exp(-(t - 10) / 25);
        values[i] *= 1 - t / 260;
    }
    auto* natural = GalleryPlace(root, new UINaturalEnvelopeEditor, 16, 240, 480, 150);
    natural->SetEnvelope(values, 200);
    natural->SetSustain(&sustain, 5);

    GalleryCaption(root, "Line segment view, one period", 16, 416);
    auto* wave = GalleryPlace(root, new UILineSegmentView, 16, 440, 480, 150);
    TArray<float> samples;
    for (int i = 0; i < 256; ++i) {
        const float phase = 2 * 3.14159265f * static_cast<float>(i) / 256;
        samples.AddItem(0.6f * std::sin(phase) + 0.25f * std::sin(3 * phase));
    }
    wave->SetWaveform(samples, 0, 256, -1, 1, false);

    GalleryCaption(root, "Line segment view, spectrum", 520, 416);
    auto* spectrum = GalleryPlace(root, new UILineSegmentView, 520, 440, 480, 150);
    Partials partials;
    partials.SetPartialCount(40);
    for (int i = 0; i < 40; ++i) {
        partials.FieldOf(i, Partials::kFrequency) = static_cast<float>(i + 1);
        partials.FieldOf(i, Partials::kAmplitude) = 1.0f / static_cast<float>(i + 1);
        partials.FieldOf(i, Partials::kPhase) = i % 3 == 1 ? 0.5f : 0.0f;
    }
    spectrum->SetFromPartials(&partials, true, 0);
}

const GalleryPageRegistration kEnvelopeEditors("envelope-editors", 220, BuildEnvelopeEditorsPage);

}  // namespace
