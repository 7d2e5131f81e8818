// The partial viewer: a C major chord of three voices in their colours on a linear ruler
// and on a log10 one, a silent frame's one-pixel lines, and a viewer too low for its
// amplitude scale.

#include <algorithm>

#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/viewer/UIPartialViewer.h"
#include "tests/gallery/GalleryPage.h"

namespace {

// One scope per viewer (a scope serves one viewer's requests): nothing plays, so they never
// deliver. They outlive every window of the gallery.
PartialScope* Scope(int index) {
    static PartialScope* scopes[] = {new PartialScope(), new PartialScope(), new PartialScope(),
                                     new PartialScope()};
    return scopes[index];
}

// Harmonics of C4, E4 and G4 falling as 1/n, one voice each; silent makes every amplitude 0.
void ShowChord(UIPartialViewer* viewer, bool silent) {
    TArray<ScopePoint> points;
    const float roots[] = {261.63f, 329.63f, 392.0f};
    float loudest = 0;
    float highest = 0;
    for (int32_t voice = 0; voice < 3; ++voice) {
        for (int32_t n = 1; n <= 40; ++n) {
            ScopePoint p;
            p.frequency = roots[voice] * static_cast<float>(n);
            p.amplitude = silent ? 0 : 0.8f / static_cast<float>(n);
            p.voice = voice;
            loudest = std::max(loudest, p.amplitude);
            highest = std::max(highest, p.frequency);
            points.AddItem(p);
        }
    }
    viewer->TakeFrame(points, loudest, highest);
}

UIPartialViewer* Viewer(UIElement* root, int index, float x, float y, float w, float h,
                        FrequencyScaleKind kind, bool silent) {
    auto* viewer = GalleryPlace(root, new UIPartialViewer(Scope(index)), x, y, w, h);
    viewer->SetValueRange(0, 22050);
    viewer->SetScaleKind(kind);
    ShowChord(viewer, silent);
    auto* scale = GalleryPlace(root, new FrequencyScale(22050, kind, viewer), x, y + h, w, 24);
    scale->zoomable = kind == FS_LINEAR;
    return viewer;
}

void BuildPartialViewersPage(UIElement* root) {
    GalleryCaption(root, "Chord, linear axis", 16, 16);
    Viewer(root, 0, 16, 40, 480, 200, FS_LINEAR, false);
    GalleryCaption(root, "Chord, log10 axis", 520, 16);
    Viewer(root, 1, 520, 40, 480, 200, FS_LOG10, false);
    GalleryCaption(root, "Silent frame: one-pixel lines", 16, 300);
    Viewer(root, 2, 16, 324, 480, 120, FS_LOG10, true);
    GalleryCaption(root, "Lower than 60 px: no amplitude scale", 520, 300);
    Viewer(root, 3, 520, 324, 480, 56, FS_LOG10, false);
}

const GalleryPageRegistration kPartialViewers("partial-viewer", 230, BuildPartialViewersPage);

}  // namespace
