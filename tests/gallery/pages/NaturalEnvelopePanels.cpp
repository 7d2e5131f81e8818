// The Natural Envelope's panel: new (no envelope yet), with an imported envelope and its
// sustain point, and downscaled; its import dialog for a mono and a four-channel file; and
// the messages it shows for a file it cannot use and for a refused downscale.

#include <cmath>
#include <memory>

#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/panels/EnvelopeImportDialog.h"
#include "editor/workspace/panels/UIInstrumentEnvelope.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "synth/analysis/AudioSample.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIRoundedBackground.h"

namespace {

// Panel casts the panel made for this type to UIInstrumentEnvelope without a check, so the number
// and the cast must change together.
constexpr int32_t kNaturalEnvelope = 27;
// Pluck both stores this rate in the sample and derives its times from it, which keeps the two in
// step.
constexpr float kRate = 48000;

// A plucked string's swing: a fast rise, then a long decay with a slow beat.
std::shared_ptr<AudioSample> Pluck(int32_t channels) {
    auto sample = std::make_shared<AudioSample>();
    sample->sampleRate = kRate;
    sample->channels.SetCount(channels);
    // Each channel gets the same values, so the four-channel sample differs from the mono one in
    // its channel count alone. At 48000 a second, 1.5 seconds make 72000 values per channel.
    for (int32_t c = 0; c < channels; ++c) {
        TArray<float>& x = sample->channels[c];
        x.SetCount(0);
        for (int32_t i = 0; i < static_cast<int32_t>(kRate * 1.5f); ++i) {
            const double t = i / static_cast<double>(kRate);
            // Three factors multiply: a linear rise that reaches 1 after 0.02 s (960 values), the
            // decay, and a 3 Hz beat between 0.6 and 1. At 0.02 s this gives about 1 * 0.951 *
            // 0.986 = 0.94. No factor exceeds 1, so the sine below stays within -1 to 1.
            const double level = std::fmin(1.0, t / 0.02) * std::exp(-t * 2.5) *
                                 (0.8 + 0.2 * std::cos(2 * 3.14159265 * 3 * t));
            x.AddItem(static_cast<float>(level * std::sin(2 * 3.14159265 * 220 * t)));
        }
    }
    return sample;
}

UIInstrumentEnvelope* Panel(UIElement* root, const char* caption, float x, float y) {
    PartialProcessor* p = GalleryModules::Shared().Add(kNaturalEnvelope);
    auto* panel = static_cast<UIInstrumentEnvelope*>(CreateModulePanel(p, nullptr));
    GalleryCaption(root, caption, x, y);
    GalleryPlace(root, panel, x, y + 22, 480, 270);
    return panel;
}

// The import comes first and the sustain choice is then made on the panel's control. Passing
// kNoSustain leaves that control untouched.
void Imported(UIInstrumentEnvelope* panel, int32_t resolution, int32_t sustain) {
    EnvelopeImportChoice choice;
    choice.resolution = resolution;
    panel->Import(*Pluck(1), choice);
    if (sustain != kNoSustain) panel->sustainControl->ChooseValue(sustain);
}

// The page passes in the panel's own message constants instead of provoking the failures, so it
// needs neither a bad file nor an envelope that refuses to shrink.
UIElement* Message(const char* text) {
    return UIWindowBase::BuildMessagePanel(0xffed4b4b, 8, 10, text, 0, 0xff000000, nullptr, 0, 0,
                                           nullptr);
}

void BuildNaturalEnvelopePanelsPage(UIElement* root) {
    Panel(root, "Natural Envelope, new", 16, 16);
    UIInstrumentEnvelope* loaded =
        Panel(root, "imported at 10 ms, sustain and continue with release", 520, 16);
    Imported(loaded, 10, kSustainContinueRelease);
    UIInstrumentEnvelope* downscaled = Panel(root, "imported at 10 ms, downscaled twice", 16, 326);
    Imported(downscaled, 10, kSustainContinueEnvelope);
    downscaled->Downscale();
    downscaled->Downscale();

    // Both dialogs get a pointer to this number and stay on the page after the function returns,
    // so it must not be a local on the stack. They share the one value.
    static int32_t resolution = 20;
    GalleryCaption(root, "import dialog, mono file", 520, 326);
    GalleryPlace(root, new EnvelopeImportDialog(Pluck(1), &resolution, nullptr), 520, 348);
    GalleryCaption(root, "import dialog, four channels", 520, 466);
    auto* four = new EnvelopeImportDialog(Pluck(4), &resolution, nullptr);
    // The controls are set before the dialog is placed, so it is laid out with these values.
    four->channelControl->SetValue(3);
    four->startControl->SetValue(1);
    GalleryPlace(root, four, 520, 488);

    GalleryCaption(root, "a file it cannot use", 16, 640);
    GalleryPlace(root, Message(kEnvelopeLoadError), 16, 662);
    GalleryCaption(root, "refused downscales", 520, 640);
    GalleryPlace(root, Message(kTooFewPointsError), 520, 662);
    GalleryPlace(root, Message(kTooLongPointsError), 744, 662);
}

const GalleryPageRegistration kNaturalEnvelopePanels("natural-envelope-panels", 246,
                                                     BuildNaturalEnvelopePanelsPage);

}  // namespace
