// The Partial Editor panel's set-up pop-up and its import dialogs: the pop-up with the
// asymmetric square's duty row and with the asymmetric triangle's row; the frame dialog
// over a wavetable of eight frames; the complete dialog over the same wavetable; and, on a
// page of their own, both dialogs over a file of no whole frames.

#include <cmath>
#include <memory>
#include <numbers>

#include "base/chunks/FourCC.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UISourcePartials.h"
#include "editor/workspace/WaveTableImporter.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/analysis/AudioSample.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "tests/support/ui/ElementsOfType.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIString.h"

namespace {

// Frame f of a 2048-sample cycle: harmonics 1 .. 2f + 1 at 1 / h, a saw growing brighter.
std::shared_ptr<AudioSample> WaveTable(int32_t frames, int32_t cycle) {
    auto sample = std::make_shared<AudioSample>();
    sample->sampleRate = 44100;
    sample->channels.SetCount(1);
    TArray<float>& samples = sample->channels[0];
    samples.SetCount(0);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t i = 0; i < cycle; ++i) {
            double v = 0;
            for (int32_t h = 1; h <= 2 * f + 1; ++h)
                v += std::sin(2 * std::numbers::pi * h * i / cycle) / h * 0.5;
            samples.AddItem(static_cast<float>(v));
        }
    return sample;
}

// The panel the pop-ups belong to, not shown; it lives as long as the gallery.
UISourcePartials* HiddenPanel() {
    static auto* panel =
        static_cast<UISourcePartials*>(CreateModulePanel(GalleryModules::Shared().Add(1), nullptr));
    return panel;
}

UIElement* SetUpMenu(uint32_t preset) {
    UIElement* menu = HiddenPanel()->BuildAddWaveformMenu();
    if (auto* choice = FindIn<UIUniversalControllerT<int>>(menu))
        choice->SetValueAndNotify(static_cast<int>(preset));
    return menu;
}

// A dialog in the right column under its caption, with the cycle size and shown frame
// chosen (0: as built) before placing: the gallery lays a page out once.
void Dialog(UIElement* root, const char* caption, UIElement* content, float y, int32_t cycle,
            int32_t shown) {
    auto* dialog = static_cast<WaveTableImporter*>(content);
    if (cycle > 0) {
        dialog->cycle->SetValue(cycle);
        dialog->ChooseCycleSize(cycle);
    }
    if (shown > 0) {
        dialog->frame->SetValue(shown);
        dialog->ChooseFrame(shown);
    }
    GalleryCaption(root, caption, 400, y);
    GalleryPlace(root, dialog, 400, y + 22);
}

void BuildPartialSourceImportsPage(UIElement* root) {
    RegisterEditorColorTokens();
    UISourcePartials* panel = HiddenPanel();
    GalleryCaption(root, "set up partials: asymmetric square", 16, 16);
    GalleryPlace(root, SetUpMenu(FourCC("sqdu")), 16, 38);
    GalleryCaption(root, "asymmetric triangle", 16, 380);
    GalleryPlace(root, SetUpMenu(FourCC("atri")), 16, 402);

    Dialog(root, "wavetable frame, 8 frames, frame 6 shown",
           panel->BuildWaveTableImporter(WaveTable(8, 2048)), 16, 0, 6);
    Dialog(root, "complete wavetable, cycle size 1024: 16 frames",
           panel->BuildCompleteWaveTableImporter(WaveTable(8, 2048)), 380, 1024, 0);
}

// A file of no whole frames: halved to one frame, or taken whole as one cycle; and a
// plain set-up pop-up of the default preset.
void BuildPartialSourceImportsSinglePage(UIElement* root) {
    RegisterEditorColorTokens();
    UISourcePartials* panel = HiddenPanel();
    auto single = std::make_shared<AudioSample>();
    single->sampleRate = 44100;
    single->channels.SetCount(1);
    single->channels[0].SetCount(0);
    for (int32_t i = 0; i < 1000; ++i) single->channels[0].AddItem(i < 500 ? 0.6f : -0.6f);
    Dialog(root, "a single cycle of 1000 samples, complete import",
           panel->BuildCompleteWaveTableImporter(single), 16, 0, 0);
    Dialog(root, "the same, frame import: halved to 512, one frame",
           panel->BuildWaveTableImporter(single), 380, 0, 0);
    GalleryCaption(root, "set up partials: triangle", 16, 16);
    GalleryPlace(root, SetUpMenu(FourCC("tria")), 16, 38);
}

const GalleryPageRegistration kPartialSourceImports("partial-source-imports", 244,
                                                    BuildPartialSourceImportsPage);
const GalleryPageRegistration kPartialSourceImportsSingle("partial-source-imports-single", 245,
                                                          BuildPartialSourceImportsSinglePage);

}  // namespace
