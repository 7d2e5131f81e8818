// What the spectrum editors share about the pointer: the label strip's hover and unit switch,
// the zoom strip's presses, wheel and help text, and the hover and cursor over the body,
// which the editor's aim decides.

#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/scale/UIFrequencyScaledElement.h"
#include "ui/core/window/UIWindowCursor.h"

namespace {

constexpr int kAlt = 4;
constexpr float kLabelStripWidth = 10;

// The kind after this one on a zoom strip press: linear, log10, log2 (Hz) and, unless the
// set is harmonic, the two note kinds, then linear again; any other kind starts at linear.
FrequencyScaleKind NextKind(FrequencyScaleKind kind, bool harmonic) {
    const FrequencyScaleKind last = harmonic ? FS_LOG2_HZ : FS_LOG2_C_OCTAVE;
    return kind >= FS_LINEAR && kind < last ? static_cast<FrequencyScaleKind>(kind + 1) : FS_LINEAR;
}

}  // namespace

bool UIFrequencyScaledElement::OnZoomStrip(PPoint where) const {
    return zoomStrip_ != nullptr && where.y >= Frame().bottom;
}

bool UIFrequencyScaledElement::OnLabelStrip(PPoint where) const {
    return where.x < Frame().left + kLabelStripWidth;
}

void UIFrequencyScaledElement::MouseDown(PPoint where, int buttons, int clicks, int modifiers) {
    if (OnZoomStrip(where)) {
        ZoomStripPress(where, buttons, clicks, modifiers);
    } else if (OnLabelStrip(where)) {
        FlipLabelUnit();
        Invalidate(false);
    } else {
        BodyPress(where, buttons, clicks, modifiers);
    }
}

void UIFrequencyScaledElement::FlipLabelUnit() {
    SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    options.useDecibels = !options.useDecibels;
    SetSpectrumDisplayOptions(options);
}

void UIFrequencyScaledElement::ZoomStripPress(PPoint where, int buttons, int clicks,
                                              int modifiers) {
    if (modifiers & kAlt) {
        zoomStrip_->Reset();
    } else if (buttons == 1) {
        zoomStrip_->LeftPress(where, clicks);
    } else {
        scaleKind = NextKind(scaleKind, HarmonicSet());
        Invalidate(false);
    }
}

void UIFrequencyScaledElement::MouseWheel(PPoint where, float delta, int modifiers) {
    if (OnZoomStrip(where))
        zoomStrip_->Wheel(delta, modifiers);
    else
        BodyWheel(where, delta, modifiers);
}

void UIFrequencyScaledElement::MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) {
    UIElement::MouseMoved(where, transit, drag);
    if (transit == UI_TRANSIT_EXITED) {
        ShowCursor(0);
        HoverLabelStrip(false);
        return;
    }
    if (transit == UI_TRANSIT_ENTERED) cursorKind_ = -1;
    int32_t wanted = 0;
    if (OnZoomStrip(where)) {
        Hover(-1);
        if (zoomStrip_->NearAnEnd(where.x)) wanted = 1;
    } else if (OnLabelStrip(where)) {
        HoverLabelStrip(true);
        return;
    } else {
        const BodyAim aim = AimAt(where);
        Hover(aim.item);
        wanted = aim.cursor;
    }
    HoverLabelStrip(false);
    if (wanted >= 0 && wanted != cursorKind_) ShowCursor(wanted);
}

void UIFrequencyScaledElement::Hover(int32_t item) {
    if (item == hoverIndex_) return;
    hoverIndex_ = item;
    Invalidate(false);
}

void UIFrequencyScaledElement::HoverLabelStrip(bool hovered) {
    if (hovered == labelStripHovered_) return;
    labelStripHovered_ = hovered;
    Invalidate(false);
}

void UIFrequencyScaledElement::ShowCursor(int32_t kind) {
    SetMouseCursor(kind, Window());
    cursorKind_ = kind;
}

void UIFrequencyScaledElement::UpdateHelpText(PPoint where) {
    if (zoomStrip_ == nullptr) {
        UIElement::UpdateHelpText(where);
    } else if (OnZoomStrip(where)) {
        SetHelpText(
            "[b]Switch between linear/log[/b]:               [d1]Right-click\n"
            "(Linear/log10/log2(Hz)/log2(A+octave)/log2(C+octave))\n[b]Scroll[/b][t1]Mouse-wheel\n"
            "[b]Zoom[/b][t1]Ctrl+Mouse-wheel or drag the\n[t1]edges of the blue "
            "rectangle\n[b]Reset Zoom[/b][t1]Alt+click");
    } else {
        SetHelpText("");
    }
}

void UIFrequencyScaledElement::WindowDetached() {
    // The animation runs on the window's service, which the element is leaving.
    if (zoomStrip_ != nullptr) zoomStrip_->Stop();
    UIElement::WindowDetached();
}
