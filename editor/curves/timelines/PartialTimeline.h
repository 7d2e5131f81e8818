#pragma once
// PartialTimeline: the keyframe strip of a partial source. Its keyframes are the spectrum
// snapshots of the module's breakpoint array; the partial editor above edits the module's
// current breakpoint. Shift or another button than the left one makes a press a preview
// even over a keyframe: a view copy of the editor shows the spectrum interpolated under
// the pointer while the button is held.

#include <cstdint>

#include "editor/curves/timelines/BreakpointTimeline.h"

class SourcePartials;
class UIPartialEditor;

class PartialTimeline : public BreakpointTimeline {
public:
    explicit PartialTimeline(UIPartialEditor* editor);
    ~PartialTimeline() override;

    // Marks snapshot n as selected and makes it the one the editor edits.
    void SelectBreakpoint(int32_t n);

    UIPartialEditor* editor;

    UIElement* CreatePreview(float x, PPoint* at) override;

protected:
    void ShowKeyframe(int32_t k) override;
    void KeyframeClicked(int32_t k) override { ShowKeyframe(k); }
    void DeleteKeyframe(int32_t k) override;
    int32_t CreateKeyframe(float x, bool copy) override;
    void DragEnded(int32_t k) override;
    bool PressIgnoresKeyframes(int buttons, int modifiers) const override;
    void UpdatePreview(float x, UIElement* preview) override;
    void PreviewClosed() override;
    const ModuleHandle& Handle() const override;

private:
    SourcePartials* Module() const;
    // The scratch snapshot at x from the real timeline.
    void Interpolate(float x);

    SourcePartials* previewModule_ = nullptr;
};
