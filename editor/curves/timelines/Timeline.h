#pragma once
// Timeline: the keyframe strip of a curve-valued parameter whose curve morphs along the
// module's timeline (filter, octave filter, tremolo, vibrato). Its keyframes are the
// envelopes of a FreqEnvelopeArray, edited in the curve editor above; a drag stops at the
// neighbours unless Ctrl pushes them or Shift lets the keyframe pass (re-sorted on
// release). In live mode the markers hide and editing is refused. The array is the module
// the editor above edits: its edit steps are the editor's handle's, and once that handle is
// detached the strip shows no keyframes.

#include <cstdint>

#include "editor/curves/timelines/KeyframeTimeline.h"
#include "synth/curves/FreqEnvelope.h"

class FreqEnvelopeArray;
class UICurveEditor;

class Timeline : public KeyframeTimeline {
public:
    Timeline(FreqEnvelopeArray* envelopes, UICurveEditor* editor);
    ~Timeline() override;

    // Marks envelope n alone as selected.
    void SelectEnvelope(int32_t n);
    void SetPowerState(bool live);

    int32_t CountKeyframes() const override;
    float KeyframePosition(int32_t k) const override;
    bool KeyframeSelected(int32_t k) const override;

    UICurveEditor* editor;
    FreqEnvelopeArray* envelopes;
    FreqEnvelope previewEnvelope;

    UIElement* CreatePreview(float x, PPoint* at) override;

protected:
    void MarkSelected(int32_t k) override;
    void ShowKeyframe(int32_t k) override;
    void DeleteKeyframe(int32_t k) override;
    int32_t CreateKeyframe(float x, bool copy) override;
    void MoveKeyframe(int32_t k, float p, int modifiers) override;
    void DragEnded(int32_t k) override;
    bool IsLive() const override { return liveMode_; }
    int32_t PreviewMinimum() const override { return 1; }
    void UpdatePreview(float x, UIElement* preview) override;

    const ModuleHandle& Handle() const override;

private:
    // The array while the module is there, else null.
    FreqEnvelopeArray* Envelopes() const;

    bool liveMode_ = false;
    // The index of the envelope the editor shows, -1 for none.
    int32_t ShownEnvelope() const;
};
