#pragma once
// GenericTimeline: a keyframe strip over a breakpoint array that its owner panel manages
// (the drawn-waveform timeline): selecting, inserting, removing and previewing go through
// the owner's callbacks, each skipped when not set. Every press first hides an open help
// bubble and puts the window into its modal-loop state. Its edit steps take the lock of the
// module the owner sets (none until it sets one); once that module is detached, the owner's
// callbacks that insert and remove keyframes are no longer called.

#include <cstdint>
#include <functional>

#include "editor/curves/timelines/BreakpointTimeline.h"

class GenericTimeline : public BreakpointTimeline {
public:
    explicit GenericTimeline(PartialBreakpointArray* breakpoints);
    ~GenericTimeline() override;

    // The module whose array the strip shows, with the lock the render thread reads it under.
    void SetModule(ModuleHandle module);

    std::function<void(int32_t index)> onSelect;
    // Returns the new keyframe's index.
    std::function<int32_t(float x, bool copy)> onInsert;
    std::function<void(int32_t index)> onRemove;
    std::function<void(float x, UIElement* preview)> onPreviewUpdate;
    // The preview element, laid at its own frame's left-top corner.
    std::function<UIElement*(float x)> onPreviewCreate;
    std::function<void()> onDragEnd;

    UIElement* CreatePreview(float x, PPoint* at) override;

protected:
    void ShowKeyframe(int32_t k) override;
    void KeyframeClicked(int32_t k) override { ShowKeyframe(k); }
    void DeleteKeyframe(int32_t k) override;
    int32_t CreateKeyframe(float x, bool copy) override;
    void DragEnded(int32_t k) override;
    void PressStarts() override;
    void UpdatePreview(float x, UIElement* preview) override;
    const ModuleHandle& Handle() const override { return module_; }

private:
    ModuleHandle module_{nullptr, nullptr};
};
