// The partial editor's own zoom strip, the row just below its frame: the left button and
// the wheel work the visible range (VisibleRangeStrip), Alt resets it, and the other buttons
// switch the axis kind. Only the editor's own range changes; the ruler is not told.

#include "editor/curves/axes/SpectrumAxes.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "synth/partials/Partials.h"

namespace {

constexpr int kAlt = 4;

}  // namespace

void UIPartialEditor::ZoomStripPress(PPoint where, int buttons, int clicks, int modifiers) {
    if (modifiers & kAlt) {
        zoomStrip_.Reset();
        return;
    }
    if (buttons == 1) {
        zoomStrip_.LeftPress(where, clicks);
        return;
    }
    const Partials* set = EditedPartials();
    const bool harmonic = set != nullptr && set->harmonicMode != 0;
    const int32_t next =
        harmonic
            ? LookupParallelItem<int32_t, int32_t>(scaleKind, {0, 1, 2}, {1, 2, 0})
            : LookupParallelItem<int32_t, int32_t>(scaleKind, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 0});
    scaleKind = static_cast<FrequencyScaleKind>(next);
    Invalidate(false);
}

void UIPartialEditor::WindowDetached() {
    zoomStrip_.Stop();
    UIElement::WindowDetached();
}
