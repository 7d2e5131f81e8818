#pragma once
// UINaturalEnvelopeEditor: the sampled amplitude envelope of a recorded instrument, stretched
// over the width, with a vertical "Sustain" line that the pointer moves along it. The line
// writes the processor's sustain position (ms), through the writer when one is given (the
// render thread reads the position: the writer takes the sound's lock); without a sustain
// pointer the editor only shows the envelope.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/envelopes/UIGenericCurveRenderer.h"

class UINaturalEnvelopeEditor : public UIGenericCurveRenderer {
public:
    UINaturalEnvelopeEditor();
    ~UINaturalEnvelopeEditor() override;

    // The processor's sustain position (ms) and the duration of one envelope value (ms).
    // The position must outlive the editor or be replaced here. No redraw.
    void SetSustain(float* sustain, float msPerValue);
    // Where a moved line's position (ms) goes instead of straight into the sustain pointer.
    void SetSustainWriter(std::function<void(float)> writer) { writer_ = std::move(writer); }
    // Copies the envelope's values, clears the hover state and redraws.
    void SetEnvelope(const float* envelope, int32_t count);
    void SetEnvelope(const TArray<float>& envelope) {
        SetEnvelope(envelope.Data(), envelope.Count());
    }

    // The line's x for the current sustain position, clamped into the frame; and the
    // unclamped position (ms) under a pointer x.
    float SustainX() const;
    float PositionAt(float x) const;
    bool OverLine() const { return overLine_; }
    bool HasSustain() const { return sustain_ != nullptr; }
    const PBufferWindow& Label() const { return *label_; }

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;

    uint32_t lineColour = 0xFFFF411C;
    float grabDistance = 6;  // half width of the zone where the pointer takes the line (px)

private:
    void MoveSustainTo(float x);

    float* sustain_ = nullptr;
    std::function<void(float)> writer_;
    float msPerValue_ = 1.0f;
    bool overLine_ = false;
    std::unique_ptr<PBufferWindow> label_;  // the word turned to read top to bottom
};
