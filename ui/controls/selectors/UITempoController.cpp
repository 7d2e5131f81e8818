/*
 * Joins an optional label, a BPM selector and an optional tap button into one row and turns both
 * kinds of input into the same report. An edit arrives through the selector's change handler, a
 * tap through the static button callback; both end in Report, which runs the owner's handler first
 * and then posts a message through the window. The public constructors only choose the range,
 * spacing, label width and receiver, and leave the building to the private one.
 */
#include "ui/controls/selectors/UITempoController.h"

#include "base/threads/SystemTime.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {
constexpr uint32_t kLabelColour = 0xff0000;
}  // namespace

// A label width of 80 gives the label a minimum of 76, the other 4 pixels being the spacing after
// it; a width of zero or less gives 50.
UITempoController::UITempoController(PRect, const char*, const char* label, float labelWidth,
                                     uint32_t messageCode, PMessageCallback callback,
                                     void* userData)
    : UITempoController(label, 0, messageCode, 20, 1200, 4, labelWidth > 0 ? labelWidth - 4 : 50) {
    callback_ = callback;
    userData_ = userData;
}

UITempoController::UITempoController(const char*, const char* label, int32_t flags,
                                     uint32_t messageCode, Context* target)
    : UITempoController(label, flags, messageCode, 20, 1200, 0, 80) {
    target_ = target;
}

UITempoController::UITempoController(const char* label, int32_t flags)
    : UITempoController(label, flags, 0, 10, 600, 0, 80) {}

// The background stays clear: the row shows what lies behind it.
UITempoController::UITempoController(const char* label, int32_t flags, uint32_t messageCode,
                                     float minimum, float maximum, float spacing,
                                     float labelMinWidth)
    : UIBackground(0, 1), flags_(flags), messageCode_(messageCode) {
    SetFlags(Flags() | UI_REQUIRES_MOUSE_MOVED_EVENTS);
    SetLimits(-1, -1, -1, -1, UI_NO_RESIZE, Ortho());
    SetGroupType(UI_HORIZONTAL);
    SetSpacing(spacing);
    if (label != nullptr) {
        label_ = new UIString(label, nullptr, kLabelColour, true);
        label_->SetLimits(labelMinWidth, UI_UNBOUNDED, 1, 100, UI_NO_RESIZE, 0.4f);
        AddChild(label_);
    }
    selector_ = new UIValueSelector<float>(0);
    selector_->FixHeightToPreferred();
    selector_->SetRange(minimum, maximum, 0.01f, 1, "%.2f", "BPM");
    selector_->SetHelpText("Tempo in beats per minute.");
    selector_->SetValue(120);
    selector_->SetChangeHandler([this](UIValueSelector<float>*) { Report(true); });
    AddChild(selector_);
    if ((flags & kTempoNoTapButton) == 0) {
        tapButton_ = new UIButton((flags & kTempoShortTapLabel) != 0 ? "Tap" : "Tap Tempo", nullptr,
                                  &TapCallback);
        tapButton_->SetName("UITC");
        tapButton_->SetFrame(PRect(0, 0, 9, 9));
        tapButton_->SetButtonFlags(0);
        tapButton_->SetLimits(-1, -1, -1, -1, UI_NO_RESIZE, 0.5f);
        tapButton_->SetHelpText("Adjust tempo by tapping");
        // The callback is static and finds its controller again through this element.
        tapButton_->SetUserElement(this);
        AddChild(tapButton_);
    }
}

UITempoController::~UITempoController() = default;

bool UITempoController::TapCallback(UIButton* button, PPoint*, int32_t, int32_t, int32_t) {
    if (auto* controller = static_cast<UITempoController*>(button->UserElement()))
        controller->Tapped();
    return true;
}

// The first four taps of a run only fill the history. From the fifth on the selector takes the
// tempo: taps 500000 microseconds apart give 60000000 / 500000 = 120 BPM.
void UITempoController::Tapped() {
    UIWindowBase* window = Window();
    double tempo = 0;
    const int64_t now = window != nullptr ? window->Now() : SystemTimeMicroseconds();
    if (!taps_.Tap(now, &tempo)) return;
    selector_->SetValue(static_cast<float>(tempo));
    Report(false);
}

void UITempoController::Report(bool withTempo) {
    PMessage message(messageCode_);
    message.AddPointer("tempocontroller", this);
    if (withTempo) message.AddFloat("tempo", selector_->GetValue());
    // The handler may delete the controller, so the watcher is made before it runs and no member
    // is touched once it reports the controller gone.
    const UIElementWatcher self(this);
    if (auto handler = changeHandler) handler(this);
    if (!self.Alive()) return;
    if (callback_ != nullptr) {
        message.callback = callback_;
        message.userData = userData_;
    }
    UIWindowBase* window = Window();
    // Without a window there is nothing to post through, so a detached controller reports to the
    // change handler alone.
    if (window == nullptr) return;
    message.target = target_;
    window->PostMessage(&message, target_ != nullptr ? target_ : FindContext());
}

// The label and the tap button are optional and may be null; the selector is made by every
// constructor.
void UITempoController::SetEnabled(bool enabled) {
    if (label_ != nullptr) label_->SetEnabled(enabled);
    selector_->SetEnabled(enabled);
    if (tapButton_ != nullptr) tapButton_->SetEnabled(enabled);
    UIElement::SetEnabled(enabled);
}
