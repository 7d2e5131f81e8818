// The partial editor in its states: bars over the waveform preview with decibel labels, a
// selection and the hovered partial, a rubber band in progress, a pencil stroke being
// drawn, the phase display, a zoomed log2 view over its ruler, and an editor too low for
// the preview and the labels.

#include <cmath>

#include "base/containers/TArray.h"
#include "editor/context/ModuleHandle.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "tests/gallery/GalleryPage.h"

namespace {

// The module comes first and goes last, so that the editor never outlives it.
struct OwnedModule {
    OwnedModule() : module(new SourcePartials()) {}
    ~OwnedModule() { module->Release(); }
    OwnedModule(const OwnedModule&) = delete;
    OwnedModule& operator=(const OwnedModule&) = delete;
    SourcePartials* module;
};

// An editor that owns the module it shows, as a page has no panel to own it.
class PageEditor : private OwnedModule, public UIPartialEditor {
public:
    // Harmonics 1 .. count falling as 1 / n (every third one quieter), with phases spread
    // over the cycle.
    explicit PageEditor(int count) {
        Partials& set = module->ownPartials;
        set.Clear();
        for (int n = 1; n <= count; ++n) {
            const float amplitude = (n % 3 == 0 ? 0.3f : 1.0f) / static_cast<float>(n);
            set.AddPartial(static_cast<float>(n), amplitude, 0, 0, false, 0);
            SetPhase(set, n - 1, static_cast<float>((n * 7) % 16) / 16);
        }
        set.UpdateGain();
        SetModule(ModuleHandle(module, nullptr), true);
    }
    Partials& Set() { return module->ownPartials; }
    void Select(int from, int to) {
        for (int i = from; i <= to && i < Set().GetCount(); ++i) Set().records[i].selected = 1;
    }
    // The pointer over the bar of partial i, or over the label strip with -1.
    void Hover(int i) {
        const PRect f = Frame();
        const float x =
            i < 0 ? f.left + 3
                  : f.left + std::floor(f.Width() * FrequencyToFraction(static_cast<float>(i + 1)) +
                                        0.5f);
        MouseMoved(PPoint(x, f.bottom - 2), UI_TRANSIT_INSIDE, nullptr);
    }
};

PageEditor* Editor(UIElement* root, const char* caption, int count, float x, float y, float w,
                   float h) {
    GalleryCaption(root, caption, x, y);
    return GalleryPlace(root, new PageEditor(count), x, y + 20, w, h);
}

void BuildPartialEditorsPage(UIElement* root) {
    RegisterEditorColorTokens();
    SetSpectrumDisplayOptions(SpectrumDisplayOptions());  // decibels, 60 dB

    PageEditor* plain = Editor(root, "dB labels, selection, hover", 32, 16, 16, 480, 160);
    plain->Select(4, 9);
    plain->Hover(2);

    PageEditor* band = Editor(root, "rubber band, labels hovered", 32, 528, 16, 480, 160);
    band->ShowBand(0.3f, 0.55f);
    band->Select(9, 16);
    band->Hover(-1);

    PageEditor* pencil = Editor(root, "pencil stroke", 32, 16, 216, 480, 160);
    pencil->SetToolMode(1);
    TArray<PPoint> stroke;
    for (const PPoint& p :
         {PPoint(60, 330), PPoint(120, 300), PPoint(200, 310), PPoint(280, 350), PPoint(360, 340)})
        stroke.AddItem(p);
    pencil->ShowStroke(stroke);

    PageEditor* phases = Editor(root, "phases", 32, 528, 216, 480, 160);
    phases->SetDisplayMode(1);
    phases->Select(0, 5);

    PageEditor* zoomed =
        Editor(root, "log2 (A+octave), zoomed, over its ruler", 256, 16, 416, 992, 160);
    auto* ruler =
        GalleryPlace(root, new FrequencyScale(256, FS_LOG2_A_OCTAVE, zoomed), 16, 596, 992);
    zoomed->SetScale(ruler);
    ruler->zoomable = true;
    zoomed->SetScaleKind(FS_LOG2_A_OCTAVE);
    ruler->SetVisibleRange(0.3f, 0.8f, false);

    Editor(root, "44 pixels: no preview, no labels", 32, 16, 636, 480, 44);
    PageEditor* many = Editor(root, "1,024 partials", 1024, 528, 636, 480, 44);
    many->Select(100, 400);
}

const GalleryPageRegistration registration("partial-editors", 205, BuildPartialEditorsPage);

}  // namespace
