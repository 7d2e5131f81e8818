#pragma once
// NoiseTimeline: the keyframe strip of a noise source. Its keyframes are the noise-section
// snapshots of the module's breakpoint array; the noise editor above edits the module's
// current breakpoint. A press held on the empty strip shows, in a view copy of the editor,
// the sections interpolated under the pointer.

#include <cstdint>

#include "editor/curves/timelines/BreakpointTimeline.h"

class NoisePartials;
class UINoiseEditor;

class NoiseTimeline : public BreakpointTimeline {
public:
    explicit NoiseTimeline(UINoiseEditor* editor);
    ~NoiseTimeline() override;

    UINoiseEditor* editor;

    UIElement* CreatePreview(float x, PPoint* at) override;

protected:
    void ShowKeyframe(int32_t k) override;
    void KeyframeClicked(int32_t k) override { ShowKeyframe(k); }
    void DeleteKeyframe(int32_t k) override;
    int32_t CreateKeyframe(float x, bool copy) override;
    void DragEnded(int32_t k) override;
    void UpdatePreview(float x, UIElement* preview) override;
    void PreviewClosed() override;
    const ModuleHandle& Handle() const override;

private:
    NoisePartials* Module() const;
    // The scratch sections at x from the real timeline.
    void Interpolate(float x);

    NoisePartials* previewModule_ = nullptr;
};
