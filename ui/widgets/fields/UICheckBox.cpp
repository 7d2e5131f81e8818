#include "ui/widgets/fields/UICheckBox.h"

#include "base/messaging/PMessage.h"
#include "base/strings/PString.h"

namespace {

// The check icon's colour when on: the theme's selected button background.
constexpr uint32_t kCheckColour = 0xc00000;
// Check boxes are as large as their icon and label, no larger.
constexpr uint32_t kSizeToContent = UI_ADJUST_MAXIMUM_WIDTH | UI_ADJUST_MAXIMUM_HEIGHT;

PString WithColon(const char* caption) {
    PString text(caption != nullptr ? caption : "");
    const int length = text.Length();
    if (length == 0 || text.String()[length - 1] != ':') text += ':';
    return text;
}

}  // namespace

UICheckBox::UICheckBox(const char* label, const PMessage* message, UIButtonCallback callback,
                       bool radio)
    : UIButton(label, message, callback) {
    SetUpCheck(radio);
    SetOnBackgroundColor(kCheckColour);
}

UICheckBox::UICheckBox(const char* label, uint32_t what, UIButtonCallback callback, bool radio)
    : UIButton(label, nullptr, callback) {
    if (what != 0) {
        const PMessage message(what);
        SetMessage(&message);
    }
    // The theme's value (1) already stands for the selected button background.
    SetUpCheck(radio);
}

UICheckBox::UICheckBox(const char* label, std::function<void(UIButton*)> handler, bool radio)
    : UIButton(label, nullptr, nullptr) {
    SetClickHandler(std::move(handler));
    SetUpCheck(radio);
    SetOnBackgroundColor(kCheckColour);
}

UICheckBox::UICheckBox(float captionWidth, const char* caption, const PMessage* message,
                       UIButtonCallback callback)
    : UIButton("", message, callback) {
    SetUpCaptioned(captionWidth, caption);
}

UICheckBox::UICheckBox(float captionWidth, const char* caption, uint32_t what,
                       UIButtonCallback callback)
    : UIButton("", nullptr, callback) {
    if (what != 0) {
        const PMessage message(what);
        SetMessage(&message);
    }
    SetUpCaptioned(captionWidth, caption);
}

// A radio check has neither the toggle nor the push bit: a press switches it on, switches
// off the radio elements beside it and reports at once; a release changes nothing.
void UICheckBox::SetUpCheck(bool radio) {
    SetButtonFlags(radio ? kButtonRadio : kButtonToggle);
    SetStyle(radio ? kStyleRadioCheck : kStyleCheckBox);
    SetFlags(Flags() | kSizeToContent | (radio ? uint32_t{UI_RADIO_BUTTON} : 0u));
    SetLimits(-1, -1, -1, -1, UI_NO_RESIZE, 0);
    ComputeOwnSize();
}

void UICheckBox::SetUpCaptioned(float captionWidth, const char* caption) {
    // The caption flag first: it gives the button a layout for the second text.
    SetButtonFlags(kButtonCaption | kButtonToggle);
    SetStyle(kStyleCheckBoxCaption);
    SetFlags(Flags() | kSizeToContent);
    SetSecondText(WithColon(caption).String());
    SetMinCaptionWidth(captionWidth);
    SetLimits(-1, -1, -1, -1, UI_NO_RESIZE, 0);
    ComputeOwnSize();
}
