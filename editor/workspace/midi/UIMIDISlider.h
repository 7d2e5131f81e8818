#pragma once
// UIMIDISlider: the small slider of one MIDI parameter. A parameter has a base value the
// user sets and a current value its controller and automation assignments make of it. The
// slider edits the base value (a drag, Shift for fine steps, the wheel, a right-click back
// to 0 within the range, a typed number) through the parameter's value binding. Without
// assignments it shows the base value in blue; with them it shows the current value in
// orange and the base value as thin blue strips along its edges; while a drag runs, and for
// 3 seconds after a wheel turn, it shows the base value alone. An assignment that replaces
// the value refuses every edit with a short bubble.
//
// Threads: built, drawn and edited on the window's threads with the window lock held.
// InvalidateCurrentValue may be called from any thread (the MIDI-parameter roster's worker
// and timer): it never waits for the window lock; off the lock it marks the cached value
// stale and posts one redraw to the window. The 3-second wheel job visits the slider only
// while the window still holds it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/strings/PString.h"
#include "ui/controls/UIValueBinding.h"
#include "ui/core/element/UIElement.h"

class MIDIParameter;
class MIDIParameterRoster;
class PTextLayout;
class SoundManager;
class UIWindowBase;

// A value's text one decimal shorter ("20.000 %" to "20.00 %", "20. %" never: "20.0 %" to
// "20 %"): what a slider too narrow for the whole text shows, so that the whole number
// stays readable. False when the text has no decimal left to drop.
bool DropLastDecimal(PString& text);

class UIMIDISlider : public UIElement {
public:
    static constexpr uint32_t kBaseColour = 0xFF0060D0;
    static constexpr uint32_t kCurrentColour = 0xFFFF8000;
    // How long the base value stays shown after the first wheel turn, and how long the
    // bubble of a refused edit stays.
    static constexpr int64_t kWheelDisplayTime = 3000000;
    static constexpr int64_t kRefusalBubbleTime = 2000000;

    // subscribe: listen to the roster itself (a slider alone); a row listens for its slider.
    UIMIDISlider(MIDIParameter& parameter, bool subscribe);
    ~UIMIDISlider() override;
    UIMIDISlider(const UIMIDISlider&) = delete;
    UIMIDISlider& operator=(const UIMIDISlider&) = delete;

    // Called with the slider after every change of the base value it makes.
    void SetChangeHandler(std::function<void(UIMIDISlider*)> handler) {
        changeHandler_ = std::move(handler);
    }
    // Any thread: the next drawing reads the current value anew.
    void InvalidateCurrentValue();

    // The scale: 1 linear, 2 to 4 a power scale starting at 0 (formats "%.3Lf" .. "%.ANf").
    float ScaleExponent() const { return exponent_; }
    float ValueToPosition(float value) const;
    float PositionToValue(float position) const;
    // The value clamped into the parameter's range, given in either order.
    float ClampToRange(float value) const;

    MIDIParameter& Parameter() const { return *parameter_; }
    UIValueBinding& Binding() { return binding_; }
    bool ShowingBase() const { return showingBase_; }
    bool CurrentValid() const { return currentValid_.load(); }
    const PString& LabelText() const { return label_; }

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint, UITransitMode, PMessage*) override {}
    void MouseWheel(PPoint where, float delta, int modifiers) override;
    void ComputeOwnSize() override;
    void UpdateHelpText(PPoint where) override;
    void WindowAttached(UIWindowBase* window) override;
    void WindowDetached() override;

private:
    struct Route;

    bool Replaced() const;
    // Stores a base value (clamped into the range) and tells the owner.
    void Store(float value);
    float ValueAtX(float x) const;
    void RefreshCurrent();
    PString TextOf(float value) const;
    void Refuse();
    void Drag(PPoint where);
    void BeginTypedEntry();
    void TypedEntryDone(const PString& text, bool accepted);
    void StartWheelDisplay();

    MIDIParameter* parameter_;
    SoundManager* manager_ = nullptr;
    UIValueBinding binding_;
    MIDIParameterRoster* roster_ = nullptr;
    float current_ = 0;
    float exponent_ = 1;
    std::atomic<bool> currentValid_{false};
    PString label_;
    bool showingBase_ = false;
    bool wheelActive_ = false;
    bool subscribed_ = false;
    float textOffset_ = 0;
    std::unique_ptr<PTextLayout> text_;
    std::function<void(UIMIDISlider*)> changeHandler_;
    std::shared_ptr<Route> route_;
};
