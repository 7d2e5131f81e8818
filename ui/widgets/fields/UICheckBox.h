#pragma once
// UICheckBox: a button preset as a check box (a check icon before its label), a radio check
// (a round icon before its label; pressing it switches off the radio checks beside it) or
// a captioned check box (a caption ending in a colon, then the box). It adds nothing to the
// button: its look and behaviour come from the behaviour flags, style and colours that the
// constructors set, and its check is the button's state (GetState, SetState, BindStateByte).

#include <cstdint>
#include <functional>

#include "ui/widgets/UIButton.h"

class PMessage;

class UICheckBox : public UIButton {
public:
    // A check box, or a radio check when radio is set. The message is copied.
    UICheckBox(const char* label, const PMessage* message, UIButtonCallback callback, bool radio);
    // The message is a new one of that what code (none for 0).
    UICheckBox(const char* label, uint32_t what, UIButtonCallback callback, bool radio);
    UICheckBox(const char* label, std::function<void(UIButton*)> handler, bool radio);
    // A captioned check box: the caption (a colon appended unless it ends in one) left of
    // the box, in a column at least captionWidth wide; no label.
    UICheckBox(float captionWidth, const char* caption, const PMessage* message,
               UIButtonCallback callback);
    UICheckBox(float captionWidth, const char* caption, uint32_t what, UIButtonCallback callback);

private:
    void SetUpCheck(bool radio);
    void SetUpCaptioned(float captionWidth, const char* caption);
};
