// The button's state, its settings and what a press, release or pointer move does.
#include "ui/widgets/UIButton.h"

#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/messaging/PMessage.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

constexpr uint32_t kButtonElementFlags = UI_REQUIRES_MOUSE_MOVED_EVENTS |
                                         UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_WILL_DRAW |
                                         UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT;
// Element flag without a name: radio clearing searches two levels deep.
constexpr uint32_t kRadioTwoLevels = 0x800000;
// Bits in the modifiers argument. The mask 0x3 matches when either key is held.
constexpr int32_t kCtrl = 0x2;
constexpr int32_t kShiftOrCtrl = 0x3;

// Gives icon sizes and corner radii a base that follows the system font.
float SystemLineHeight() {
    return PFontEngine::Instance()->LineHeight(nullptr, nullptr);
}

}  // namespace

// The message is copied, so the caller keeps its own. A null label counts as an empty one. The
// frame starts at 1 by 1 and gets its size at the end, once the label has a layout to measure.
UIButton::UIButton(const char* label, const PMessage* message, UIButtonCallback callback)
    : UIElement(PRect(0, 0, 1, 1), nullptr, kButtonElementFlags, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED,
                UI_NO_RESIZE, 0),
      labelLayout_(
          std::make_unique<PTextLayout>(label != nullptr ? label : "", nullptr, 0xff000000)),
      label_(label != nullptr ? label : ""),
      callback_(callback) {
    if (message != nullptr) message_ = std::make_unique<PMessage>(*message);
    FixSizeToPreferred();
}

// A code of 0 leaves the button without a message, so a press reaches only the callback, if there
// is one.
UIButton* UIButton::UIButtonWithWhat(const char* label, uint32_t what, UIButtonCallback callback) {
    auto* button = new UIButton(label, nullptr, callback);
    if (what != 0) button->message_ = std::make_unique<PMessage>(what);
    return button;
}

// Report calls the handler first and then stops, so a message added later is not posted for a
// press while the handler is set.
UIButton* UIButton::UIButtonWithHandler(const char* label, std::function<void(UIButton*)> handler) {
    auto* button = new UIButton(label, nullptr, nullptr);
    button->clickHandler_ = std::move(handler);
    button->SetLimits(-1, -1, -1, -1, 0, 0);
    button->activeFill_ = 0xff477ec1;
    return button;
}

UIButton* UIButton::UIButtonIcon(uint32_t icon, bool push, const char* helpText, int32_t size,
                                 float scale, uint32_t offColour, uint32_t onColour) {
    auto* button = new UIButton("", nullptr, nullptr);
    button->MakeIconButton(icon, icon, push, helpText, size, scale, offColour, onColour);
    // Has to follow MakeIconButton, which assigns the flags and style afresh and would wipe the
    // flat flag and bring back kStyleNoBox. The radius of -1 asks for half the system line height.
    button->MakeFlat(0xa30000, -1, false);
    return button;
}

// Only images marked as owned are deleted; the others belong to the caller or the icon cache.
UIButton::~UIButton() {
    StopHoverTimer();
    if (ownsOffImage_) delete offImage_;
    if (ownsOnImage_) delete onImage_;
    if (ownsDisabledImage_) delete disabledImage_;
}

UIButton* UIButton::SetClickHandler(std::function<void(UIButton*)> handler) {
    clickHandler_ = std::move(handler);
    return this;
}

// Keeps a copy and drops the earlier one; null leaves the button without a message.
UIButton* UIButton::SetMessage(const PMessage* message) {
    message_.reset(message != nullptr ? new PMessage(*message) : nullptr);
    return this;
}

UIButton* UIButton::SetCallback(UIButtonCallback callback) {
    callback_ = callback;
    return this;
}

// Writes the state to the bound variable in the width it was bound with. The pointer is kept raw
// and written at every change, so the variable must outlive the button or be unbound with null
// first.
void UIButton::MirrorState() {
    if (stateVariable_ == nullptr) return;
    if (stateVariableWidth_ == 4)
        *static_cast<int32_t*>(stateVariable_) = state_;
    else
        *static_cast<int8_t*>(stateVariable_) = static_cast<int8_t>(state_);
}

// State changes go through here so that the bound variable stays in step. The two Bind methods set
// state_ directly, because they have just read it from that variable. Redrawing is left to the
// caller.
void UIButton::ChangeState(int32_t state) {
    state_ = state;
    MirrorState();
}

void UIButton::Redraw() {
    Invalidate(false);
}

UIButton* UIButton::SetState(int32_t state) {
    ChangeState(state);
    pressed_ = false;
    Redraw();
    return this;
}

// Unlike SetState this neither redraws nor ends a press in progress, but the bound variable is
// still updated.
UIButton* UIButton::SetStateQuiet(int32_t state) {
    ChangeState(state);
    return this;
}

// On binding, the variable's value wins over the button's state. Null unbinds and leaves the state
// as it was.
UIButton* UIButton::BindStateByte(int8_t* variable) {
    stateVariable_ = variable;
    stateVariableWidth_ = 1;
    if (variable != nullptr) {
        state_ = *variable;
        pressed_ = false;
        Redraw();
    }
    return this;
}

UIButton* UIButton::BindStateInt(int32_t* variable) {
    stateVariable_ = variable;
    stateVariableWidth_ = 4;
    if (variable != nullptr) {
        state_ = *variable;
        pressed_ = false;
        Redraw();
    }
    return this;
}

UIButton* UIButton::SetButtonFlags(uint64_t flags) {
    buttonFlags_ = flags;
    return this;
}

UIButton* UIButton::SetStyle(int32_t style) {
    style_ = style;
    return this;
}

bool UIButton::SetLabel(const char* label, bool redraw) {
    return ChangeLabel(PString(label != nullptr ? label : ""), redraw);
}

bool UIButton::SetLabelString(const PString& label, bool redraw) {
    return ChangeLabel(label, redraw);
}

// False means the window could not be locked and the label is unchanged; setting the same text
// again returns true without measuring or drawing. A layout is requested only if the button may be
// resized in some direction.
bool UIButton::ChangeLabel(const PString& label, bool redraw) {
    UIWindowBase* window = Window();
    if (window != nullptr && !window->LockWindow()) return false;
    if (label != label_) {
        label_ = label;
        labelLayout_->SetTextString(label_);
        // The new text has not been shortened yet, so the mark left by the old one is dropped
        // before measuring.
        truncated_ = false;
        ComputeOwnSize();
        if ((Flags() & (UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE)) != 0) RequestLayout(0, PPoint());
        if (redraw) Redraw();
    }
    if (window != nullptr) window->UnlockWindow();
    return true;
}

const char* UIButton::ShownLabel() const {
    return labelLayout_->Text();
}

// Made on first need with the label's font of that moment; later calls keep the existing layout.
void UIButton::EnsureSecondLayout() {
    if (!secondLayout_)
        secondLayout_ =
            std::make_unique<PTextLayout>(secondString_, labelLayout_->Font(), 0xff000000);
}

UIButton* UIButton::SetSecondText(const char* text) {
    // Null empties the text and returns at once, with no new size and no redraw.
    if (text == nullptr) {
        secondString_ = PString();
        if (secondLayout_) secondLayout_->SetText("");
        return this;
    }
    secondString_ = PString(text);
    // Without either flag only the string is kept, so set the flag before the text if the layout
    // is to be updated here.
    if ((buttonFlags_ & (kButtonSecondTextBelow | kButtonCaption)) != 0) {
        EnsureSecondLayout();
        secondLayout_->SetTextString(secondString_);
    }
    const uint32_t resizable = Flags() & (UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE);
    // Only a direction that may be resized takes the preferred size; the other keeps the frame's.
    // The window then lays out again, as neighbours may have to move.
    if (resizable != 0) {
        ComputeOwnSize();
        const PRect f = Frame();
        ResizeTo((resizable & UI_ALLOW_H_RESIZE) != 0 ? PrefW() : f.Width(),
                 (resizable & UI_ALLOW_V_RESIZE) != 0 ? PrefH() : f.Height(), true);
        if (Window() != nullptr) Window()->ScheduleLayout(nullptr, 0, PPoint());
    }
    Redraw();
    return this;
}

// Writes to the same layout as SetSecondText but leaves secondString_ alone, so that string does
// not tell what the layout holds.
UIButton* UIButton::SetValueText(const PString& text) {
    EnsureSecondLayout();
    secondLayout_->SetTextString(text);
    buttonFlags_ |= kButtonValueText;
    return this;
}

UIButton* UIButton::SetSecondTextBelow(bool below) {
    buttonFlags_ =
        below ? buttonFlags_ | kButtonSecondTextBelow : buttonFlags_ & ~kButtonSecondTextBelow;
    return this;
}

UIButton* UIButton::SetSideTexts(const char* left, uint32_t leftColour, const char* right,
                                 uint32_t rightColour) {
    EnsureSecondLayout();
    buttonFlags_ |= kButtonSideTexts;
    sideLeft_ = PString(left != nullptr ? left : "");
    sideRight_ = PString(right != nullptr ? right : "");
    sideLeftColour_ = leftColour;
    sideRightColour_ = rightColour;
    return this;
}

// A null second font means the label's font. The second font reaches only a layout that already
// exists; one made later starts with the label's font. Measuring comes last because it depends on
// the fonts.
UIButton* UIButton::SetFont(PFont* labelFont, PFont* secondFont) {
    labelLayout_->SetFont(labelFont);
    if (secondLayout_) secondLayout_->SetFont(secondFont != nullptr ? secondFont : labelFont);
    ComputeOwnSize();
    return this;
}

// A negative value leaves that override as it is, so either can be set alone.
UIButton* UIButton::SetPadding(float extraHeight, float extraWidth) {
    if (extraHeight >= 0) extraHeightOverride_ = extraHeight;
    if (extraWidth >= 0) extraWidthOverride_ = extraWidth;
    return this;
}

UIButton* UIButton::SetTextX(float x) {
    textXOverride_ = x;
    return this;
}

UIButton* UIButton::SetTextRightMargin(float margin) {
    textRightMargin_ = margin;
    return this;
}

UIButton* UIButton::SetTextYOffset(float offset) {
    textYOffset_ = offset;
    return this;
}

UIButton* UIButton::SetMinCaptionWidth(float width) {
    minCaptionWidth_ = width;
    return this;
}

UIButton* UIButton::SetTruncationMode(int32_t mode) {
    truncationMode_ = mode;
    return this;
}

// Null pointers are skipped. A width or height that is not positive falls back to the frame's,
// while x and y are returned as stored.
void UIButton::GetTextArea(float* x, float* y, float* width, float* height) const {
    const PRect f = Frame();
    if (x != nullptr) *x = textAreaX_;
    if (y != nullptr) *y = textAreaY_;
    if (width != nullptr) *width = textAreaWidth_ > 0 ? textAreaWidth_ : f.Width();
    if (height != nullptr) *height = textAreaHeight_ > 0 ? textAreaHeight_ : f.Height();
}

UIButton* UIButton::SetImages(PBufferWindow* off, PBufferWindow* on, PBufferWindow* disabled) {
    offImage_ = off;
    onImage_ = on;
    disabledImage_ = disabled;
    return this;
}

// Frees an owned image before its pointer is overwritten, unless the same bitmap is passed again;
// passing it with ownership off hands it back to the caller. Slots are freed separately, so a
// bitmap may be owned by one slot at most.
UIButton* UIButton::SetImagesOwned(PBufferWindow* off, bool ownsOff, PBufferWindow* on, bool ownsOn,
                                   PBufferWindow* disabled, bool ownsDisabled) {
    if (ownsOffImage_ && offImage_ != off) delete offImage_;
    if (ownsOnImage_ && onImage_ != on) delete onImage_;
    if (ownsDisabledImage_ && disabledImage_ != disabled) delete disabledImage_;
    offImage_ = off, ownsOffImage_ = ownsOff;
    onImage_ = on, ownsOnImage_ = ownsOn;
    disabledImage_ = disabled, ownsDisabledImage_ = ownsDisabled;
    return this;
}

UIButton* UIButton::SetOnImage(PBufferWindow* on) {
    onImage_ = on;
    return this;
}

UIButton* UIButton::SetDisabledImage(PBufferWindow* disabled) {
    disabledImage_ = disabled;
    return this;
}

UIButton* UIButton::SetBackgroundColor(uint32_t colour) {
    offFill_ = colour;
    return this;
}

UIButton* UIButton::SetOnBackgroundColor(uint32_t colour) {
    onFill_ = colour;
    return this;
}

UIButton* UIButton::SetDisabledBackgroundColor(uint32_t colour) {
    disabledFill_ = colour;
    return this;
}

// Passing 0 or 2 keeps the present colour, whereas SetActiveColors keeps it only for 2 and stores
// 0.
UIButton* UIButton::SetTextColors(uint32_t off, uint32_t on) {
    if (off != 0 && off != 2) offText_ = off;
    if (on != 0 && on != 2) onText_ = on;
    return this;
}

UIButton* UIButton::SetActiveColors(uint32_t fill, uint32_t text) {
    if (fill != 2) activeFill_ = fill;
    if (text != 2) activeText_ = text;
    return this;
}

UIButton* UIButton::SetOffStateLook(uint32_t edgeColour, int32_t edgeWidth, int32_t radius) {
    offEdgeColour_ = edgeColour, offEdgeWidth_ = edgeWidth, offRadius_ = radius;
    return this;
}

UIButton* UIButton::SetOnStateLook(uint32_t edgeColour, int32_t edgeWidth, int32_t radius) {
    onEdgeColour_ = edgeColour, onEdgeWidth_ = edgeWidth, onRadius_ = radius;
    return this;
}

UIButton* UIButton::SetBottomLineColor(uint32_t colour) {
    bottomLineColour_ = colour;
    return this;
}

// No edges, no shading, the same radius in both states, and the flat hover look.
void UIButton::FlatLook(int32_t radius) {
    buttonFlags_ |= kButtonFlat;
    offEdgeColour_ = onEdgeColour_ = 0;
    offEdgeWidth_ = onEdgeWidth_ = 0;
    offRadius_ = onRadius_ = radius;
    offShading_ = onShading_ = 0;
}

UIButton* UIButton::MakeFlat(uint32_t activeFill, int32_t radius, bool keepOnFill) {
    style_ &= ~kStyleNoBox;
    if (activeFill != 2) activeFill_ = activeFill;
    offFill_ = 0;
    if (!keepOnFill) onFill_ = 0;
    disabledFill_ = 0;
    // A negative radius becomes half the system line height, rounded down: a height of 17 gives 8.
    if (radius < 0) radius = static_cast<int32_t>(std::floor(SystemLineHeight() / 2));
    FlatLook(radius);
    return this;
}

UIButton* UIButton::MakeIconButton(uint32_t offIcon, uint32_t onIcon, bool push,
                                   const char* helpText, int32_t size, float scale,
                                   uint32_t offColour, uint32_t onColour) {
    // Assigned, not added, so flags set earlier are lost; set further flags after this call.
    buttonFlags_ = push ? kButtonPush : kButtonToggle;
    style_ = kStyleImage | kStyleNoBox;
    // Sizes below 8 are an offset to the line height: with a height of 16, size 2 gives 18 and
    // size -2 gives 14.
    if (size < 8) size += static_cast<int32_t>(SystemLineHeight());
    // Only the bitmap is scaled; the button's limits stay at the unscaled size. Size 17 at scale
    // 1.5 gives a 26-pixel bitmap.
    const int32_t pixels =
        scale != 1 ? static_cast<int32_t>(static_cast<float>(size) * scale + 0.5f) : size;
    const uint32_t offTint = offColour != 0 ? offColour : 0xa00000u;
    // The icon cache owns the bitmaps; the button only points at them.
    offImage_ = const_cast<PBufferWindow*>(GetIcon(offIcon, offTint, pixels, pixels));
    // An ownership mark left set would make the destructor delete a bitmap that belongs to the
    // cache.
    ownsOffImage_ = ownsOnImage_ = ownsDisabledImage_ = false;
    if (offImage_ != nullptr) {
        uint32_t onTint = onColour != 0 ? onColour : 0xa10000u;
        // This icon has a fixed on colour that overrides the caller's onColour.
        if (onIcon == FourCC("clea")) onTint = 0xffff6060;
        // Only this icon gets a disabled image here; for the others disabledImage_ keeps its
        // earlier value.
        if (offIcon == FourCC("flsh"))
            disabledImage_ = const_cast<PBufferWindow*>(GetIcon(
                offIcon, BlendColor(ResolveWidgetColor(0xa00000u, 0xffffffffu), 0x40000000u),
                pixels, pixels));
        onImage_ = const_cast<PBufferWindow*>(GetIcon(onIcon, onTint, pixels, pixels));
    }
    SetLimits(static_cast<float>(size), static_cast<float>(size), static_cast<float>(size),
              static_cast<float>(size), UI_NO_RESIZE, 0.5f);
    if (helpText != nullptr) SetHelpText(helpText);
    return this;
}

// Builds a normal icon button, then drops the on and disabled images. The flags come last because
// MakeIconButton assigns its own; with kButtonInert a press is ignored and the state changes only
// from code.
UIButton* UIButton::MakeIconToggle(uint32_t icon, int32_t size, float scale, uint32_t colour) {
    MakeIconButton(icon, icon, false, nullptr, size, scale, colour, 0);
    onImage_ = nullptr;
    disabledImage_ = nullptr;
    buttonFlags_ = kButtonInert | kButtonToggle;
    return this;
}

UIButton* UIButton::MakeRadioCheck() {
    buttonFlags_ = kButtonRadio | kButtonToggle;
    // With the in-parent flag set, ClearRadioSiblings searches from the grandparent.
    SetFlags(Flags() | UI_RADIO_BUTTON | UI_RADIO_BUTTON_IN_PARENT |
             UI_RADIO_BUTTON_CHECK_FIRST_CHILD);
    style_ = kStyleRadioCheck;
    return this;
}

UIButton* UIButton::MakeSegment(int32_t state, const char* helpText, bool neighbourRight,
                                bool neighbourLeft) {
    buttonFlags_ = kButtonRadio | kButtonToggle | (neighbourRight ? kButtonNeighbourRight : 0) |
                   (neighbourLeft ? kButtonNeighbourLeft : 0);
    SetFlags(Flags() | UI_RADIO_BUTTON | UI_RADIO_BUTTON_IN_PARENT);
    onFill_ = 0xc00000;
    onText_ = 0xf40000;
    // Updates a bound variable too, but does not redraw or clear the other segments, so the caller
    // must see that only one starts on.
    ChangeState(state);
    if (helpText != nullptr) SetHelpText(helpText);
    SetLimits(-1, -1, -1, -1, UI_NO_RESIZE, Ortho());
    ComputeOwnSize();
    return this;
}

UIButton* UIButton::MakeFlatRow(const char* helpText) {
    offFill_ = onFill_ = disabledFill_ = 0;
    style_ &= ~kStyleNoBox;
    ClearLayoutRules();
    activeFill_ = 0xf10000;
    const float textHeight = PFontEngine::Instance()->TextHeight(nullptr);
    // A quarter of the row's height: a text height of 14 gives 16 / 4 = 4.
    int32_t radius = static_cast<int32_t>(textHeight + 2) / 4;
    if (radius < 0) radius = static_cast<int32_t>(std::floor(SystemLineHeight() / 2));
    FlatLook(radius);
    SetLimits(32, UI_UNBOUNDED, 10, textHeight + 2, 0, Ortho());
    // Replaces the whole style, so style bits set before this call do not survive.
    style_ = kStyleText | kStyleAlignLeft;
    SetFlags(Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
    if (helpText != nullptr) SetHelpText(helpText);
    return this;
}

// Turns off the radio buttons among the container's children, except the given one, and goes into
// child groups while depth lasts; depth 0 covers direct children only. Bound variables follow
// through ChangeState, but the cleared buttons send no report.
void ClearRadioGroup(UIElement* container, int32_t depth, UIElement* except) {
    if (container == nullptr) return;
    for (UIElement* child : container->Children()) {
        const uint32_t flags = child->Flags();
        if ((flags & (UI_RADIO_BUTTON | UI_RADIO_BUTTON_IN_PARENT)) != 0 && child != except) {
            // Only buttons carry the radio flags; anything else is left alone.
            if (auto* button = dynamic_cast<UIButton*>(child)) {
                button->ChangeState(0);
                button->pressed_ = false;
                button->Redraw();
                if ((button->buttonFlags_ & kButtonResetTextWhenCleared) != 0) button->offText_ = 1;
            }
        } else if (child->GroupType() != 0 && depth > 0) {
            ClearRadioGroup(child, depth - 1, except);
        }
    }
}

void UIButton::ClearRadioSiblings() {
    const uint32_t flags = Flags();
    if ((flags & UI_RADIO_BUTTON) == 0) return;
    const bool twoLevels = (flags & kRadioTwoLevels) != 0;
    UIElement* container = nullptr;
    int32_t depth = 0;
    // For buttons that each sit in a holder of their own: the search starts at the grandparent and
    // goes one level down. With two cells in a row, it starts at the row and finds the button in
    // each cell.
    if ((flags & UI_RADIO_BUTTON_IN_PARENT) != 0) {
        container = Parent() != nullptr ? Parent()->Parent() : nullptr;
        depth = twoLevels ? 2 : 1;
    } else {
        container = Parent();
        depth = twoLevels ? 2 : (flags & UI_RADIO_BUTTON_CHECK_FIRST_CHILD) != 0 ? 1 : 0;
    }
    UIWindowBase* window = Window();
    // If the lock cannot be had, the group stays as it is.
    if (window != nullptr && !window->LockWindow()) return;
    ClearRadioGroup(container, depth, this);
    if (window != nullptr) window->UnlockWindow();
}

// Two cases leave the others on: Shift or Ctrl held with the matching flag, which lets several be
// on at once, and a press on a button that is already on with kButtonOnKeepsRadio.
void UIButton::ClearRadioGroupOnPress(int32_t modifiers) {
    if ((buttonFlags_ & kButtonModifiersKeepRadio) != 0 && (modifiers & kShiftOrCtrl) != 0) return;
    if ((buttonFlags_ & kButtonOnKeepsRadio) != 0 && state_ != 0) return;
    ClearRadioSiblings();
}

// Clears the radio group, changes the state, then reports. Toggles report on the press; push
// buttons normally wait for MouseUp. The press data is stored first because MouseUp receives only
// a point and PostReport reads the stored values.
void UIButton::MouseDown(PPoint point, int buttons, int clicks, int modifiers) {
    if ((buttonFlags_ & kButtonInert) != 0) return;
    lastButtons_ = buttons, lastModifiers_ = modifiers, lastClicks_ = clicks;
    pressPoint_ = point;
    ClearRadioGroupOnPress(modifiers);
    const bool ignoreCtrl = (modifiers & kCtrl) != 0 && (buttonFlags_ & kButtonIgnoreCtrl) != 0;
    const bool ignoreRight = buttons == 2 && (buttonFlags_ & kButtonIgnoreRight) != 0;
    const bool toggles = (buttonFlags_ & kButtonToggle) != 0 ||
                         (buttons == 2 && (buttonFlags_ & kButtonRightToggles) != 0);
    if (toggles) {
        // A radio button that is on is not turned off by its own press, yet the press is still
        // reported. The ignore flags likewise hold back the change of state, not the report.
        const bool radioStaysOn = (buttonFlags_ & kButtonRadio) != 0 && state_ > 0;
        if (!radioStaysOn && !ignoreCtrl && !ignoreRight) {
            pressed_ = false;
            if ((buttonFlags_ & kButtonKeepState) == 0) {
                int32_t next = state_ + 1;
                // Counts up and wraps: 0, 1, 0 normally, or 0, 1, 2, 0 with kButtonThreeStates.
                if (next > ((buttonFlags_ & kButtonThreeStates) != 0 ? 2 : 1)) next = 0;
                ChangeState(next);
            }
            Redraw();
        }
        Report(point, buttons, clicks, modifiers, false, true, false);
        return;
    }
    // A radio button that is already on skips the press handling and reports at once, on a double
    // click or when the flag asks for it.
    const bool radioReportsAgain = (buttonFlags_ & kButtonRadio) != 0 && state_ > 0 &&
                                   (clicks == 2 || (buttonFlags_ & kButtonRadioReportAgain) != 0);
    if (!radioReportsAgain) {
        if (!ignoreCtrl && !ignoreRight) {
            pressed_ = true;
            if ((buttonFlags_ & kButtonKeepState) == 0) ChangeState(1);
            Redraw();
        }
        // The report is left to MouseUp, so that the user can still slide off the button and let
        // go without triggering it.
        if ((buttonFlags_ & kButtonPush) != 0 && (buttonFlags_ & kButtonReportEveryChange) == 0)
            return;
    }
    Report(point, buttons, clicks, modifiers, false, true, false);
}

// Tries the click handler, then the callback, then the message. A handler ends the matter; a
// callback does so only by returning true.
void UIButton::Report(PPoint point, int32_t buttons, int32_t clicks, int32_t modifiers,
                      bool keepOwnTarget, bool mouseDown, bool release) {
    UIWindowBase* window = Window();
    // Must exist before the handler runs, as members cannot be read afterwards until it confirms
    // that the button is alive.
    const UIElementWatcher self(this);
    bool handled = false;
    if (clickHandler_) {
        clickHandler_(this);
        handled = true;
    } else if (callback_ != nullptr) {
        PPoint p = point;
        handled = callback_(this, &p, buttons, clicks, modifiers);
    }
    // The handler may have deleted the button (and its window with it) or taken it out.
    if (!self.Alive() || Window() != window) return;
    if (handled || !message_) return;
    PostReport(window, mouseDown, release, keepOwnTarget);
}

// A report goes to the button's message context unless the message has a handler (or, when
// asked, a target) of its own.
void UIButton::TargetMessage(bool keepOwnTarget) {
    PMessage& m = *message_;
    if (m.handler || m.callback != nullptr) return;
    if (keepOwnTarget && m.target != nullptr) return;
    m.target = FindContext();
}

// The same message object is refilled for each report. On a release report "buttons" and
// "modifiers" are not rewritten and keep what the message held before.
void UIButton::PostReport(UIWindowBase* window, bool mouseDown, bool release, bool keepOwnTarget) {
    TargetMessage(keepOwnTarget);
    PMessage& m = *message_;
    m.ReplaceInt32("state", state_);
    if (!release) {
        m.ReplaceInt32("buttons", lastButtons_);
        m.ReplaceInt32("modifiers", lastModifiers_);
    }
    m.ReplaceBool("mousedown", mouseDown);
    window->PostMessage(&m);
}

void UIButton::MouseUp(PPoint point) {
    pressed_ = false;
    if ((buttonFlags_ & kButtonMomentary) != 0) {
        ChangeState(0);
        Redraw();
    }
    const bool reportsEvery = (buttonFlags_ & kButtonReportEveryChange) != 0;
    // These kinds act on the press, so the release has nothing more to report unless every change
    // is wanted.
    if (!reportsEvery && (buttonFlags_ & (kButtonToggle | kButtonRadio | kButtonInert)) != 0)
        return;
    if ((buttonFlags_ & (kButtonToggle | kButtonOnWhileHovered)) == 0) {
        ChangeState(0);
        pressed_ = false;
    }
    Redraw();
    // Sent wherever the pointer was let go, inside the button or not.
    if (reportsEvery) {
        Report(point, 0, 0, 0, false, false, true);
        return;
    }
    if ((buttonFlags_ & kButtonPush) == 0) return;
    // Such a press was handled as a toggle and already reported by MouseDown.
    if (lastButtons_ != 1 && (buttonFlags_ & kButtonRightToggles) != 0) return;
    // Letting go outside the button cancels the click.
    if (!ContainsPoint(point)) return;
    // Passes on the stored data of the press, and lets the message keep a target of its own.
    Report(point, lastButtons_, lastClicks_, lastModifiers_, true, true, false);
}

void UIButton::MouseMoved(PPoint, UITransitMode transit, PMessage* dragMessage) {
    constexpr UITransitMode kEntered = UI_TRANSIT_ENTERED, kExited = UI_TRANSIT_EXITED;
    // The timer starts only while something is dragged over the button, not for a plain hover.
    if (transit == kEntered && dragMessage != nullptr && hoverDelay_ > 0 && hoverHandler_)
        StartHoverTimer();
    if (transit == kExited && hoverDelay_ > 0) StopHoverTimer();
    if (transit == kEntered || transit == kExited) {
        hovered_ = transit == kEntered;
        Redraw();
    }
    // Radio buttons take only the hover look from pointer moves; toggles stop a little further
    // down, after the momentary reset.
    if ((buttonFlags_ & kButtonRadio) != 0) return;
    if (transit == kExited && (buttonFlags_ & kButtonMomentary) != 0 && state_ != 0) {
        ChangeState(0);
        Redraw();
    }
    if ((buttonFlags_ & kButtonToggle) != 0) return;
    int32_t before = state_;
    if (transit == kExited) {
        // The state goes off but pressed_ stays, so coming back with the button still held turns
        // it on again.
        if (state_ == 1) ChangeState(0);
    } else if (transit == kEntered) {
        int32_t held = 0;
        WidgetMouse(Window(), nullptr, &held);
        // The mouse button was let go outside, so the old press no longer counts.
        if (held == 0) pressed_ = false;
        if (state_ == 0 && (pressed_ || (buttonFlags_ & kButtonOnWhileHovered) != 0))
            ChangeState(1);
    }
    if (state_ == before) return;
    Redraw();
    // Posts the message directly, without the handler or callback, and refreshes only its "state"
    // field.
    if ((buttonFlags_ & kButtonReportEveryChange) != 0 && message_ && Window() != nullptr) {
        message_->ReplaceInt32("state", state_);
        Window()->PostMessage(message_.get());
    }
}

// Clicks from code: the state does not change and nothing is redrawn. The order is the same as in
// Report, but the message carries 0 for state, buttons and modifiers; the buttons argument reaches
// only lastButtons_ and the callback.
void UIButton::Click(int32_t buttons) {
    lastButtons_ = buttons;
    UIWindowBase* window = Window();
    const UIElementWatcher self(this);
    if (clickHandler_) {
        clickHandler_(this);
        return;
    }
    if (callback_ != nullptr) {
        PPoint p = Frame().LeftTop();
        if (callback_(this, &p, buttons, 1, 0)) return;
        // The callback may have deleted the button or moved it to another window, so message_ must
        // not be touched before this check.
        if (!self.Alive() || Window() != window) return;
    }
    if (!message_ || window == nullptr) return;
    message_->ReplaceInt32("state", 0);
    message_->ReplaceInt32("buttons", 0);
    message_->ReplaceInt32("modifiers", 0);
    message_->ReplaceBool("mousedown", true);
    TargetMessage(false);
    window->PostMessage(message_.get());
}

void UIButton::Hide() {
    // Otherwise the button could still look hovered when it is shown again.
    hovered_ = false;
    UIElement::Hide();
}

void UIButton::SetEnabled(bool enabled) {
    UIElement::SetEnabled(enabled);
}
