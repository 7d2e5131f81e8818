/*
 * Shows a stored envelope stretched over the width, with a vertical line at the sustain position
 * that the mouse can move. SetEnvelope fills the base class's values and SetSustain supplies the
 * position and the time scale; SustainX and PositionAt convert between that position and pixels.
 * Presses and drags both go through MoveSustainTo, which hands the position to the writer if there
 * is one and otherwise stores it directly. Without a sustain pointer only the curve is drawn and
 * the mouse changes nothing.
 */
#include "editor/curves/envelopes/UINaturalEnvelopeEditor.h"

#include <algorithm>
#include <cmath>

#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"

namespace {
constexpr uint32_t kBackgroundToken = 0x200000;
constexpr uint32_t kOutlineToken = 0x210000;
constexpr uint32_t kFillToken = 0x220000;
}  // namespace

UINaturalEnvelopeEditor::UINaturalEnvelopeEditor()
    : UIGenericCurveRenderer(0, kBackgroundToken, kOutlineToken, kFillToken) {
    SetFlags(Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_REQUIRES_MOUSE_MOVED_EVENTS);
    // The label is drawn once, then turned by a quarter clockwise.
    PFontEngine* engine = PFontEngine::Instance();
    PFont* font = engine ? engine->SystemFont() : nullptr;
    int32_t w = 0, h = 0;
    std::unique_ptr<PTextLayout> text;
    if (font != nullptr) {
        text = std::make_unique<PTextLayout>("[b]Sustain[/b]", font, lineColour);
        text->GetTextSize(&w, &h);
    }
    // Without a font the size is 0, and the label becomes a single pixel instead of an empty
    // buffer.
    w = std::max(w, 1);
    h = std::max(h, 1);
    PBufferWindow flat(PRect(0, 0, static_cast<float>(w), static_cast<float>(h)), 4);
    if (text) text->Draw(&flat, PPoint(0, 0));
    // Width and height change places, because the text is turned by a quarter.
    label_ = std::make_unique<PBufferWindow>(
        PRect(0, 0, static_cast<float>(h), static_cast<float>(w)), 4);
    flat.RotateClockwiseInto(*label_);
    // The layout uses the font, so it goes before the font is released.
    text.reset();
    if (font != nullptr) font->Release();
}

UINaturalEnvelopeEditor::~UINaturalEnvelopeEditor() = default;

void UINaturalEnvelopeEditor::SetSustain(float* sustain, float msPerValue) {
    // The pointer is kept and read at each draw, so it must stay valid until it is replaced.
    // msPerValue is a divisor in SustainX and must not be 0.
    sustain_ = sustain;
    msPerValue_ = msPerValue;
}

void UINaturalEnvelopeEditor::SetEnvelope(const float* envelope, int32_t count) {
    values.FreeAll();
    // The values are copied, so the caller's array is not needed afterwards.
    for (int32_t i = 0; i < count; ++i) values.AddItem(envelope[i]);
    overLine_ = false;
    Invalidate(false);
}

float UINaturalEnvelopeEditor::SustainX() const {
    const PRect f = Frame();
    const float n = static_cast<float>(std::max(values.Count(), 1));
    // With a width of 104, 50 values of 10 ms and a sustain of 250, this is 2 + 100 / 50 * 25 =
    // 52. The clamp below keeps the line between the margins when the position lies beyond the
    // envelope.
    const float along = 2 + (f.Width() - 4) / n * (*sustain_ / msPerValue_);
    return f.left + std::clamp(along, 2.0f, f.Width() - 2);
}

float UINaturalEnvelopeEditor::PositionAt(float x) const {
    const PRect f = Frame();
    // The inverse of SustainX, but without its clamp: 52 px from the left edge gives 50 / 100 * 50
    // * 10 = 250.
    return (x - f.left - 2) / (f.Width() - 4) * static_cast<float>(values.Count()) * msPerValue_;
}

void UINaturalEnvelopeEditor::Render(PBufferWindow* buffer) {
    UIGenericCurveRenderer::Render(buffer);
    if (sustain_ == nullptr) return;
    const PRect f = Frame();
    // Rounded so that the 2-px line does not fall between pixels.
    const float x = std::round(SustainX());
    buffer->FillRect(PRect(x - 1, f.top + 6, x + 1, f.bottom), 0, lineColour);
    buffer->DrawBitmap(label_.get(),
                       PRect(x + 1, f.top + 6, x + 1 + static_cast<float>(label_->width),
                             f.top + 6 + static_cast<float>(label_->height)),
                       1);
}

void UINaturalEnvelopeEditor::MoveSustainTo(float x) {
    // Callers have already checked that sustain_ is not null.
    const float position = PositionAt(x);
    if (writer_)
        writer_(position);
    else
        *sustain_ = position;
    InvalidateRect(Frame(), false, 3);
}

void UINaturalEnvelopeEditor::MouseDown(PPoint where, int, int, int) {
    if (sustain_ == nullptr) return;
    // The line jumps to the pointer at the press, so a plain click moves it too; tracking starts
    // only if a drag follows.
    MoveSustainTo(where.x);
    UIWindowBase* window = Window();
    if (window == nullptr || !window->WaitForDragStart()) return;
    SetMouseCursor(UI_CURSOR_RESIZE_HORIZONTAL, window);
    window->TrackMouse([this](PPoint p) { MoveSustainTo(p.x); }, false);
    SetMouseCursor(UI_CURSOR_ARROW, window);
}

void UINaturalEnvelopeEditor::MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) {
    UIGenericCurveRenderer::MouseMoved(where, transit, drag);
    if (sustain_ == nullptr) return;
    // Leaving the element counts as being off the line, which also brings the arrow back.
    overLine_ = transit != UI_TRANSIT_EXITED && std::fabs(where.x - SustainX()) <= grabDistance;
    SetMouseCursor(overLine_ ? UI_CURSOR_RESIZE_HORIZONTAL : UI_CURSOR_ARROW, Window());
}
