#pragma once
// UITempoController2: the compact tempo field of the tempo panel, one line of text such as
// "120.00 BPM". The user drags it up and down (finely with Shift), turns the wheel, types a
// tempo after a double click, or taps the tempo with the right or middle button. Every
// change the user makes runs the change handler; SetTempo runs none.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/strings/PString.h"
#include "ui/controls/selectors/UITempoTaps.h"
#include "ui/core/element/UIElement.h"

class PTextLayout;

class UITempoController2 : public UIElement {
public:
    // Null gives "%.2f BPM".
    explicit UITempoController2(const char* format = nullptr);
    ~UITempoController2() override;

    // Held between the minimum and the maximum (in either order); redraws.
    void SetTempo(float tempo);
    float GetTempo() const { return tempo_; }
    PString GetTempoText() const;
    // The help then says the host's tempo is used.
    void SetUsingHostTempo(bool usingHost) { usingHostTempo_ = usingHost; }
    bool UsingHostTempo() const { return usingHostTempo_; }
    // One tap of the rhythm.
    void Tap();
    bool IsHovered() const { return hover_; }
    float Minimum() const { return minimum_; }
    float Maximum() const { return maximum_; }

    std::function<void(UITempoController2*)> changeHandler;

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint point, UITransitMode transit, PMessage* dragMessage) override;
    void MouseWheel(PPoint point, float delta, int modifiers) override;
    void ComputeOwnSize() override;
    void UpdateHelpText(PPoint where) override;

private:
    void Drag(PPoint point, int modifiers);
    void StartTyping();
    void RunChange();
    int64_t Now() const;

    float minimum_ = 10;
    float maximum_ = 360;
    float tempo_ = 120;
    UITempoTaps taps_;
    std::unique_ptr<PTextLayout> text_;
    bool hover_ = false;
    bool usingHostTempo_ = false;
    PString format_;
};
