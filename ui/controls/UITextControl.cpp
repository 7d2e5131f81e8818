/*
 * Draws a text field with an optional label and lets the window run the actual editing. A press in
 * the entry rectangle starts an edit through BeginTextEditing, whose two callbacks come back as
 * EditChanged and EditEnded. Between them the live text belongs to the window, and textInEdit_
 * tells Text() to fetch it there; afterwards text_ holds it. Reports go to a handler if one is
 * set, else as a posted message. Each edit has a serial number, and callbacks reach the control
 * through a weak pointer, so late ones are ignored.
 */
#include "ui/controls/UITextControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/chunks/FourCC.h"
#include "base/chunks/PBufferWindow.h"
#include "base/messaging/PMessage.h"
#include "ui/controls/RecentItemsHandler.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// The two minimum flags make ComputeOwnSize derive the smallest size from the label and the line
// height instead of keeping the limits set before.
constexpr uint32_t kControlFlags = UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS |
                                   UI_WILL_DRAW | UI_ADJUST_MINIMUM_WIDTH |
                                   UI_ADJUST_MINIMUM_HEIGHT;

// A colour as a token for the colour manager, with a fixed ARGB value for when there is no
// manager.
struct Colours {
    uint32_t token;
    uint32_t withoutManager;
};
constexpr Colours kLabel{0xff0000, 0xFF000000};          // "Label color"
constexpr Colours kText{0xea0000, 0xFF000000};           // "Text field text normal"
constexpr Colours kTextEditing{0xeb0000, 0xFF000000};    // "Text field text selected"
constexpr Colours kBox{0xe80000, 0xFFFFFFFF};            // "Text field normal"
constexpr Colours kBoxEditing{0xe90000, 0xFFFFFFFF};     // "Text field selected"
constexpr Colours kBorder{0xec0000, 0xFF0000FF};         // "Text field border normal"
constexpr Colours kBorderEditing{0xed0000, 0xFF0000FF};  // "Text field border selected"
constexpr uint32_t kDisabledBorderWithoutManager = 0xFF000000;
constexpr Colours kRecentsOpen{0xf10000, 0xFF3874D8};   // "Global selection active"
constexpr Colours kRecentsArrow{0xb20000, 0xFF000000};  // "Button text"
constexpr float kRecentsOpenWidth = 16;

uint32_t Resolve(Colours c) {
    UIColorManager* manager = UIColorManager::Current();
    return manager ? manager->GetColor(c.token) : c.withoutManager;
}

// Without a font engine both the height and the offset are 0.
float DefaultLineHeight(float* textOffset) {
    *textOffset = 0;
    return PFontEngine::HasInstance() ? PFontEngine::Instance()->LineHeight(textOffset, nullptr)
                                      : 0;
}

// A null layout measures 0 by 0, so callers need no check of their own.
void LayoutSize(PTextLayout* layout, float* width, float* height) {
    int32_t w = 0, h = 0;
    if (layout) layout->GetBounds(&w, &h);
    *width = static_cast<float>(w);
    *height = static_cast<float>(h);
}

}  // namespace

// self_ holds a pointer to this control that edit callbacks watch weakly; the destructor clears
// it.
UITextControl::UITextControl(float entryWidth, const char* label, float labelWidth, uint32_t style)
    : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW | UI_REQUIRES_MOUSE_DOWN_EVENTS, 1,
                UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      labelWidth_(labelWidth),
      text_(std::make_unique<PTextLayout>("", nullptr, kText.token)),
      style_(style),
      entryWidth_(std::max(10.0f, entryWidth)),
      layout_((style & UI_TEXT_CONTROL_LABEL_ABOVE) ? 1 : 0),
      self_(std::make_shared<UITextControl*>(this)) {
    SetFlags(kControlFlags);
    if (label && *label) label_ = std::make_unique<PTextLayout>(label, nullptr, kLabel.token);
    lineHeight_ = DefaultLineHeight(&textOffset_);
    // The border moves the entry rectangle down by 1, so the offset gives 1 back and the text
    // stays at the same height with or without a border.
    if (style_ & UI_TEXT_CONTROL_BORDER) textOffset_ -= 1;
    entryHeight_ = lineHeight_;
    ComputeEntryRect();
}

UITextControl::UITextControl(const char* label, float labelWidth, uint32_t style)
    : UITextControl(10, label, labelWidth, style) {}

UITextControl* UITextControl::UITextControlWithWidth(float entryWidth, const char* label,
                                                     float labelWidth, uint32_t style) {
    return new UITextControl(entryWidth, label, labelWidth, style);
}

UITextControl* UITextControl::UITextControlNoLabel(float entryWidth, uint32_t style) {
    return new UITextControl(entryWidth, nullptr, 0, style);
}

// The entry is at least 32 wide here, against 10 in the constructor. The message is copied, so the
// caller keeps its own.
UITextControl* UITextControl::UITextControlWithMessage(float entryWidth, const char* label,
                                                       float labelWidth, uint32_t style,
                                                       const PMessage* message) {
    auto* control = new UITextControl(std::max(32.0f, entryWidth), label, labelWidth, style);
    control->SetMessage(message);
    return control;
}

// The edit is aborted first, while the control is whole. Clearing the shared pointer then also
// covers a callback that is still running and holds a strong reference to it.
UITextControl::~UITextControl() {
    AbortOwnEdit();
    *self_ = nullptr;
}

void UITextControl::AbortOwnEdit() {
    // Only an edit of this control goes: another control's edit keeps what its user typed.
    if (textInEdit_ && Window()) {
        Window()->AbortTextEditing();
        // No end report comes for an aborted edit: help is let go here.
        Window()->HoldHelp(true);
    }
    textInEdit_ = false;
    editing_ = false;
}

// Aborts before the base class handles the detaching, because ending the edit needs the window.
void UITextControl::WindowDetached() {
    AbortOwnEdit();
    UIElement::WindowDetached();
}

// During an edit the pointer leads into liveText_, which the next call overwrites; copy the text
// to keep it.
const char* UITextControl::Text() {
    if (!text_) return "<error>";
    if (!textInEdit_) return text_->Text();
    GetText(liveText_);
    return liveText_.String();
}

// Reads the window's edit text only while this control's own edit runs; another control's edit
// leaves textInEdit_ false here, so the stored text is returned.
PString& UITextControl::GetText(PString& out) {
    if (!text_)
        out = "<error>";
    else if (textInEdit_ && Window() && Window()->IsTextEditing())
        Window()->CurrentEditText(out);
    else
        out = text_->Text();
    return out;
}

// Null is ignored and no handler runs. Clearing textInEdit_ makes Text() return the new text even
// if an edit was running.
void UITextControl::SetText(const char* text) {
    if (!text) return;
    text_->SetText(text);
    textInEdit_ = false;
    Invalidate(false);
}

void UITextControl::SetTextString(const PString& text) {
    SetText(text.String());
}

const char* UITextControl::GetLabelText() const {
    return label_ ? label_->Text() : nullptr;
}

// Null gives an empty label, not none: the layout stays, so ComputeEntryRect still reserves room
// for it.
void UITextControl::SetLabelText(const char* text) {
    if (label_)
        label_->SetText(text ? text : "");
    else
        label_ = std::make_unique<PTextLayout>(text ? text : "", nullptr, kLabel.token);
    ComputeEntryRect();
    Invalidate(false);
}

// A negative width means the measured width of the label plus a gap of 8.
void UITextControl::SetLabelWidth(float width) {
    labelWidth_ = width;
    ComputeEntryRect();
    Invalidate(false);
}

void UITextControl::RunEnterHandler() {
    if (enterHandler_) enterHandler_(this);
}

void UITextControl::RunChangeHandler() {
    if (changeHandler_) changeHandler_(this);
}

// Keeps a copy; null removes the message, and then PostReport does nothing.
void UITextControl::SetMessage(const PMessage* message) {
    message_ = message ? std::make_unique<PMessage>(*message) : nullptr;
}

void UITextControl::EnableRecents(const char* name, Context* parent,
                                  std::function<void(RecentItemsHandler*)> handler) {
    recents_ = RecentItemsHandler::Find(name, parent);
    recentsHandler_ = std::move(handler);
    Invalidate(false);
}

// Needs recents_ set, which MouseDown checks. recentsOpen_ is true just while Go runs, so that the
// arrow is drawn highlighted. A choice replaces the text and runs only the recents handler, not
// the enter or change handler; without a choice the text stays.
void UITextControl::ShowRecents() {
    recentsOpen_ = true;
    Invalidate(false);
    const char* chosen = recents_->Go(entryRect_.RightTop(), Window(), this);
    recentsOpen_ = false;
    Invalidate(false);
    if (!chosen) return;
    text_->SetText(chosen);
    textInEdit_ = false;
    Invalidate(false);
    if (recentsHandler_) recentsHandler_(recents_);
}

// Posts a press at the entry's corner, so the edit begins later in MouseDown and under its
// conditions: a control with UI_TEXT_CONTROL_NO_CLICKS does not start one.
void UITextControl::StartEditing() {
    ComputeEntryRect();
    if (Window()) Window()->PostMouseClick(entryRect_.LeftTop());
}

PRect UITextControl::EntryRect() {
    ComputeEntryRect();
    return entryRect_;
}

// The entry rectangle is in the same coordinates as the frame, so it must follow each move.
void UITextControl::MoveTo(PPoint where, bool invalidate) {
    if (where != Frame().LeftTop()) UIElement::MoveTo(where, invalidate);
    ComputeEntryRect();
}

void UITextControl::ResizeTo(float width, float height, bool invalidate) {
    if (width != Frame().Width() || height != Frame().Height())
        UIElement::ResizeTo(width, height, invalidate);
    ComputeEntryRect();
}

// With a bordered frame of 200 by 20 at 0, 0 and a label width of 60, the entry is 61, 1 to 199,
// 19. With a negative width and a label text 42 wide, 42 + 8 = 50 is reserved and the entry starts
// at 51.
void UITextControl::ComputeEntryRect() {
    const PRect frame = Frame();
    const float c = (style_ & UI_TEXT_CONTROL_BORDER) ? 1 : 0;
    float w = label_ ? labelWidth_ : 0;
    if (label_ && (labelWidth_ < 0 || layout_ == 1)) {
        float labelTextWidth = 0;
        LayoutSize(label_.get(), &labelTextWidth, &labelHeight_);
        w = labelTextWidth + 8;
    }
    if (layout_ == 0) {
        entryRect_ = PRect(frame.left + w + c, frame.top + c, frame.right - c, frame.bottom - c);
    } else {
        // With the label above, labelWidth_ is reused for the vertical room: a label 14 high gives
        // 22, and any width set before is overwritten.
        labelWidth_ = label_ ? labelHeight_ + 8 : 0;
        entryRect_ =
            PRect(frame.left + c, frame.top + labelWidth_ + c, frame.right - c, frame.bottom - c);
    }
}

// Works out limits and preferred size from label, line height and entry width, then passes them to
// the layout. The gap of 8 matches the one in ComputeEntryRect.
void UITextControl::ComputeOwnSize() {
    float a = 0, b = 0;
    if (label_) {
        LayoutSize(label_.get(), &a, &b);
        a += 8;
    }
    const float d = lineHeight_;
    float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
    // One line pins the height to the line height; otherwise the entry height can exceed it and
    // raises both limits.
    if (style_ & UI_TEXT_CONTROL_ONE_LINE) {
        entryHeight_ = minH = maxH = d;
    } else {
        entryHeight_ = std::max(entryHeight_, d);
        minH = std::max(minH, entryHeight_);
        maxH = std::max(maxH, entryHeight_);
    }
    const float g = entryHeight_;
    // The wider of the set width and the measured one: with a width of -1 and a label text 42 wide
    // it is 50, so beside an entry of 160 the preferred width is 210 and the minimum 82.
    const float labelArea = std::max(labelWidth_, a);
    const uint32_t flags = Flags();
    float prefW, prefH;
    if (layout_ == 0) {
        prefH = std::max(g, b);
        prefW = labelArea + entryWidth_;
        if (flags & UI_ADJUST_MINIMUM_WIDTH) minW = labelArea + 32;
        if (flags & UI_ADJUST_MINIMUM_HEIGHT) {
            // A label taller than the line raises the minimum, and the maximum is lifted with it
            // so that the limits do not cross.
            minH = std::max(d, b);
            maxH = std::max(maxH, minH);
        }
    } else {
        prefW = std::max(entryWidth_, labelArea);
        prefH = label_ ? b + 8 + g : g;
        if (flags & UI_ADJUST_MINIMUM_WIDTH) minW = labelArea;
        if (flags & UI_ADJUST_MINIMUM_HEIGHT) minH = label_ ? d + b + 8 : d;
    }
    // The maximum is the preferred size if its flag is set; else it is kept but raised to at least
    // the minimum.
    maxW = (flags & UI_ADJUST_MAXIMUM_WIDTH) ? prefW : std::max(maxW, minW);
    maxH = (flags & UI_ADJUST_MAXIMUM_HEIGHT) ? prefH : std::max(maxH, minH);
    SetCurrentLimits(minW, maxW, minH, maxH);
    SetPreferredSize(prefW, prefH);
    ApplyLayoutRules();
}

// Paints label, box, text, border and recents arrow in that order, using the stored text, not the
// live edit's. The editing colours apply only while the control is enabled.
void UITextControl::Render(PBufferWindow* target) {
    UIWindowBase* window = Window();
    const bool enabled = IsEnabled();
    uint32_t labelColour = Resolve(kLabel);
    uint32_t textColour = Resolve(editing_ && enabled ? kTextEditing : kText);
    uint32_t boxColour = Resolve(editing_ && enabled ? kBoxEditing : kBox);
    uint32_t borderColour = Resolve(editing_ && enabled ? kBorderEditing : kBorder);
    // Label and text are blended with the window's disabled tint; the box keeps its normal colour.
    if (!enabled) {
        if (window) {
            labelColour =
                BlendColorSetAlpha(labelColour, window->DisabledTint(), window->DisabledAlpha());
            textColour =
                BlendColorSetAlpha(textColour, window->DisabledTint(), window->DisabledAlpha());
        }
        if (!UIColorManager::Current()) borderColour = kDisabledBorderWithoutManager;
    }
    const PRect frame = Frame();
    const float c = (style_ & UI_TEXT_CONTROL_BORDER) ? 1 : 0;
    if (label_) {
        label_->SetColor(labelColour);
        label_->Draw(target, PPoint(frame.left, frame.top + 3 + c));
    }
    ComputeEntryRect();
    target->FillRect(entryRect_, 0, boxColour);
    // The text is drawn as typed: brackets in it are not markup.
    const PRect savedClip = target->clip;
    // Keeps long text off the label and the border. The old clip must come back before the border
    // is drawn, since that lies outside the entry rectangle.
    target->clip = savedClip & entryRect_;
    const char* text = text_->Text();
    const auto length = static_cast<int32_t>(std::strlen(text));
    if (target->clip.HasArea() && length > 0 && PFontEngine::HasInstance()) {
        PFontEngine* engine = PFontEngine::Instance();
        if (PFont* font = engine->SystemFont()) {
            int32_t w = 0, h = 0;
            engine->MeasureString(text, length, font, &w, &h);
            // If the lock is refused the text is left out of this drawing, but the font is still
            // released.
            if (engine->Lock()) {
                engine->DrawString(text, length, font, w, h, textColour, target,
                                   static_cast<int32_t>(entryRect_.left + textInset_),
                                   static_cast<int32_t>(entryRect_.top + textOffset_));
                engine->Unlock();
            }
            font->Release();
        }
    }
    target->clip = savedClip;
    if (c > 0) {
        // The ring lies one pixel outside the entry. The side strips leave out the top and bottom
        // rows, so no corner is filled twice: for an entry of 61, 1 to 199, 19 they run from 1 to
        // 19.
        const PRect r(entryRect_.left - 1, entryRect_.top - 1, entryRect_.right + 1,
                      entryRect_.bottom + 1);
        target->FillRect(PRect(r.left, r.top, r.right, r.top + 1), 1, borderColour);
        target->FillRect(PRect(r.left, r.bottom - 1, r.right, r.bottom), 1, borderColour);
        target->FillRect(PRect(r.left, r.top + 1, r.left + 1, r.bottom - 1), 1, borderColour);
        target->FillRect(PRect(r.right - 1, r.top + 1, r.right, r.bottom - 1), 1, borderColour);
    }
    // Drawn after the text, so the arrow covers the end of a long one.
    if (recents_) {
        if (recentsOpen_)
            target->FillRect(PRect(entryRect_.right - kRecentsOpenWidth, entryRect_.top,
                                   entryRect_.right, entryRect_.bottom),
                             0, Resolve(kRecentsOpen));
        const auto size = static_cast<int32_t>(EmSize(1));
        if (const PBufferWindow* arrow = GetIcon(FourCC("arrv"), Resolve(kRecentsArrow), size, 0)) {
            const float w = static_cast<float>(arrow->Width()),
                        h = static_cast<float>(arrow->Height());
            const float top = entryRect_.top + std::floor((entryRect_.Height() - h) / 2);
            target->DrawBitmap(arrow, PRect(entryRect_.right - w, top, entryRect_.right, top + h),
                               1);
        }
    }
    if (style_ & UI_TEXT_CONTROL_EDIT_AT_START) {
        // Cleared before the edit starts, so that later drawings do not start it again.
        style_ &= ~static_cast<uint32_t>(UI_TEXT_CONTROL_EDIT_AT_START);
        // Ending a running edit would run its handlers in the middle of drawing: then the
        // edit starts through a press the window handles later.
        if (window && window->IsTextEditing())
            StartEditing();
        else
            MouseDown(entryRect_.LeftTop(), 1, 1, 0);
    }
}

// Starts an edit, or opens the recents when the press falls in the last em of an entry that has
// them. Presses on the label or outside the entry do nothing.
void UITextControl::MouseDown(PPoint where, int, int, int) {
    UIWindowBase* window = Window();
    ComputeEntryRect();
    if (!window || !entryRect_.Contains(where) || (style_ & UI_TEXT_CONTROL_NO_CLICKS)) return;
    if (recents_ && where.x > entryRect_.right - EmSize(1)) {
        ShowRecents();
        return;
    }
    // Grown by 2 so that the repaint takes in the border, which lies just outside the entry.
    PRect grown = entryRect_;
    grown.InsetBy(-2, -2);
    InvalidateRect(grown, false, 0);
    PRect editRect = entryRect_;
    editRect.InsetBy(1, 1);
    // A running edit of this control goes on with its text; one of another control keeps
    // its own text.
    PString start;
    GetText(start);
    // The running edit (of this control too) ends first and reports under its own number.
    const uint64_t serial = editSerial_ + 1;
    // The window keeps the callbacks and may run them after the control is gone; a strong pointer
    // would not tell them so.
    std::weak_ptr<UITextControl*> alive = self_;
    window->BeginTextEditing(
        editRect, start.String(),
        [alive, serial](const PString& text, bool accepted) {
            if (auto self = alive.lock(); self && *self) (*self)->EditEnded(serial, text, accepted);
        },
        [alive, serial](const PString&, char key) {
            if (auto self = alive.lock(); self && *self) (*self)->EditChanged(serial, key);
        },
        false, nullptr, false, static_cast<int>(style_));
    // Set only after the call, because the previous edit ends inside it. With editSerial_ at 4 the
    // new edit is 5: the old one reports 4 and still matches, so its text is stored. Set earlier,
    // that report would be dropped as stale.
    editSerial_ = serial;
    // If no edit is running now, the flags stay unset and Text() keeps reading the stored text.
    if (!window->IsTextEditing()) return;
    // Paired with HoldHelp(true) in EditEnded and AbortOwnEdit.
    window->HoldHelp(false);
    editing_ = true;
    finished_ = false;
    textInEdit_ = true;
}

// Help is let go before the check, so even a stale or repeated report does that much. If the edit
// was not accepted the stored text stays, but the enter handler or message still runs.
void UITextControl::EditEnded(uint64_t serial, const PString& text, bool accepted) {
    UIWindowBase* window = Window();
    if (!window) return;
    window->HoldHelp(true);
    if (serial != editSerial_ || finished_) return;
    finished_ = true;
    if (accepted) {
        text_->SetTextString(text);
        if (recents_ && !text.IsEmpty()) recents_->AddItem(text.String());
    }
    // Cleared after the text is stored and before the handler runs, so that Text() in the handler
    // returns the final text.
    textInEdit_ = false;
    editing_ = false;
    Invalidate(false);
    window->RedrawAll();
    // The handler may delete the control: nothing of it is touched afterwards.
    if (enterHandler_)
        enterHandler_(this);
    else
        PostReport(true);
}

// textInEdit_ is still set, so a handler calling Text() sees the live text. Just one report is
// made: a tab goes to the tab handler if there is one, otherwise it counts as a change.
void UITextControl::EditChanged(uint64_t serial, char key) {
    if (serial != editSerial_ || !Window()) return;
    if (key == '\t' && tabHandler_)
        tabHandler_(this);
    else if (changeHandler_)
        changeHandler_(this);
    else
        PostReport(false);
}

// The stored message is used again for each report, so the old fields are removed before the new
// ones are added. The receiver gets a plain pointer to the control, and "enterpressed" tells an
// ended edit from a change.
void UITextControl::PostReport(bool enterPressed) {
    if (!message_ || !Window()) return;
    message_->RemoveName("enterpressed");
    message_->AddBool("enterpressed", enterPressed);
    message_->RemoveName("element");
    message_->AddPointer("element", this);
    PMessage copy(*message_);
    Window()->PostMessage(&copy, FindContext());
}
