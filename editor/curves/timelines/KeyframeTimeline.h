#pragma once
// KeyframeTimeline: the thin strip under an editor that shows the keyframes of a module's
// timeline (0 to 100 percent) as markers. A press selects, creates, deletes, drags or
// previews keyframes and makes the editor above show the selected one; hovering shows the
// percentage under the pointer. The four timelines (curve envelopes, partial and noise
// snapshots, and those an owner panel manages) share this class and say, through its
// virtual operations, where their keyframes live and how their editor follows.
//
// The render thread interpolates the keyframe arrays: whatever creates, deletes, moves or
// re-sorts keyframes is one edit step of the module's handle (the sound's mutex held for
// that step), with the window lock around it, since the editors draw from the same arrays.
// After each such edit the panel hears of it through the handle. Once the handle is
// detached the strip shows no keyframes and edits nothing.

#include <cstdint>
#include <memory>

#include "base/strings/PString.h"
#include "editor/context/ModuleHandle.h"
#include "ui/core/element/UIElement.h"

class FloatingValueLabel;
class PTextLayout;

class KeyframeTimeline : public UIElement {
public:
    static constexpr int kShift = 0x01;
    static constexpr int kCtrl = 0x02;
    static constexpr uint32_t kBackgroundToken = 0x2A0000;
    static constexpr uint32_t kKeyframeToken = 0x2B0000;
    static constexpr uint32_t kSelectedToken = 0x2C0000;
    static constexpr uint32_t kHoverTint = 0xFFFF6A00;
    static constexpr uint32_t kPointerLabelColour = 0xFF0074FF;
    static constexpr uint32_t kKeyframeLabelColour = 0xFFFF6A00;
    // Half the width of the area around a marker that a press hits.
    static constexpr float kHitReach = 6;

    static const char* const kLiveText;
    static const char* const kDisabledText;
    static const char* const kFirstKeyframeText;
    static const char* const kNotAvailableText;

    KeyframeTimeline();
    ~KeyframeTimeline() override;
    KeyframeTimeline(const KeyframeTimeline&) = delete;
    KeyframeTimeline& operator=(const KeyframeTimeline&) = delete;

    // Geometry: positions 0..1 across the strip's pixels, markers on whole pixels.
    float XToPosition(float x) const;
    float PositionToX(float position) const;
    float MarkerX(int32_t keyframe) const;
    // The keyframe whose marker the point's x lies on; of two at one position the left
    // half takes the earlier and the right half the later. -1 for none.
    int32_t HitKeyframe(PPoint where) const;

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;
    void UpdateHelpText(PPoint where) override;

    // One drag step of keyframe k to the pointer's x.
    void DragKeyframe(int32_t k, PPoint where);

    // The keyframe store.
    virtual int32_t CountKeyframes() const = 0;
    virtual float KeyframePosition(int32_t k) const = 0;
    virtual bool KeyframeSelected(int32_t k) const = 0;

    // The element a press on the strip previews position x in, and where its layer opens
    // (window coordinates); null: no preview. The caller owns it.
    virtual UIElement* CreatePreview(float x, PPoint* at) = 0;

    // The value label's last text and whether it is open now.
    const PString& ValueLabelText() const { return valueLabelText_; }
    bool ValueLabelOpen() const;

    // The keyframe under the pointer, -1 for none.
    int32_t HoverIndex() const { return hoverIndex_; }

    uint32_t backgroundColor = kBackgroundToken;
    uint32_t keyframeColor = kKeyframeToken;
    uint32_t selectedColor = kSelectedToken;
    float height = 0;

protected:
    // Marks keyframe k alone as selected (k clamped into the store).
    virtual void MarkSelected(int32_t k) = 0;
    // Makes the editor above show keyframe k.
    virtual void ShowKeyframe(int32_t k) = 0;
    // A single left click on keyframe k, before it is selected.
    virtual void KeyframeClicked(int32_t) {}
    // Removes keyframe k (never 0) and lets the editor show k - 1.
    virtual void DeleteKeyframe(int32_t k) = 0;
    // Creates a keyframe at x (a copy of the one before with copy) that the editor then
    // shows; returns its index.
    virtual int32_t CreateKeyframe(float x, bool copy) = 0;
    // Moves keyframe k towards p under this timeline's limits.
    virtual void MoveKeyframe(int32_t k, float p, int modifiers) = 0;
    // After a drag of keyframe k: the order is fixed.
    virtual void DragEnded(int32_t k) = 0;
    // Whether the press counts as a left click on the empty strip wherever it lands.
    virtual bool PressIgnoresKeyframes(int, int) const { return false; }
    // Called first on every press.
    virtual void PressStarts() {}
    virtual bool IsLive() const { return false; }
    // The fewest keyframes a preview needs.
    virtual int32_t PreviewMinimum() const { return 2; }
    // Called under the window lock while the pointer moves.
    virtual void UpdatePreview(float x, UIElement* preview) = 0;
    // After the preview's layer closed (and deleted the element).
    virtual void PreviewClosed() {}

    // The module whose keyframes these are: the editor's above, or the owner's.
    virtual const ModuleHandle& Handle() const = 0;
    // A handle of no module, for a strip without one.
    static const ModuleHandle& NoModule();

private:
    void SelectAndDrag(int32_t k);
    void Preview(PPoint where, float x);
    void ShowValueLabel(PPoint at, float percent, uint32_t background);
    void CloseValueLabel();

    int32_t hoverIndex_ = -1;
    std::unique_ptr<PTextLayout> label_;
    std::unique_ptr<FloatingValueLabel> valueLabel_;
    PString valueLabelText_;
};
