#pragma once
// UITempoController: a row of an optional label, a tempo selector in beats per minute and
// a "Tap Tempo" button. A tempo the user sets in the selector, and one tapped on the
// button, is reported as a message (what code of the owner's choosing, the controller in
// "tempocontroller", the selector's tempo in "tempo" unless it was tapped) and to the
// change handler.

#include <cstdint>
#include <functional>

#include "base/messaging/PMessage.h"
#include "ui/controls/selectors/UITempoTaps.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIBackground.h"

class Context;
class UIButton;
class UIString;

enum UITempoControllerFlags : int32_t {
    kTempoNoTapButton = 0x1,
    kTempoShortTapLabel = 0x2,
};

class UITempoController : public UIBackground {
public:
    // Range 20 to 1200 BPM, 4 pixels between the parts; the messages carry the callback
    // and its user data. Frame and name are not used.
    UITempoController(PRect frame, const char* name, const char* label, float labelWidth,
                      uint32_t messageCode, PMessageCallback callback, void* userData);
    // Range 20 to 1200 BPM; the messages go to the target.
    UITempoController(const char* name, const char* label, int32_t flags, uint32_t messageCode,
                      Context* target);
    // Range 10 to 600 BPM, reporting to the change handler only.
    UITempoController(const char* label, int32_t flags);
    ~UITempoController() override;

    float GetTempo() const { return selector_->GetValue(); }
    // Sends nothing.
    void SetTempo(float tempo) { selector_->SetValue(tempo); }
    virtual void SetEnabled(bool enabled);

    UIValueSelector<float>* Selector() const { return selector_; }
    UIButton* TapButton() const { return tapButton_; }
    UIString* Label() const { return label_; }

    std::function<void(UITempoController*)> changeHandler;

private:
    UITempoController(const char* label, int32_t flags, uint32_t messageCode, float minimum,
                      float maximum, float spacing, float labelMinWidth);
    static bool TapCallback(UIButton* button, PPoint* point, int32_t buttons, int32_t clicks,
                            int32_t modifiers);
    void Tapped();
    void Report(bool withTempo);

    int32_t flags_;
    UIValueSelector<float>* selector_ = nullptr;
    uint32_t messageCode_;
    PMessageCallback callback_ = nullptr;
    void* userData_ = nullptr;
    Context* target_ = nullptr;
    UIButton* tapButton_ = nullptr;
    UIString* label_ = nullptr;
    UITempoTaps taps_;
};
