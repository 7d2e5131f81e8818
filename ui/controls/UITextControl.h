#pragma once
// UITextControl: the toolkit's single-line text entry. It draws an optional label and a
// boxed text; a click in the box starts the window's text entry field over the box, and
// the field reports back through two callbacks: one when the edit ends (the text is taken
// only when accepted) and one for every key, character or paste. The control never
// handles keys itself.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/strings/PString.h"
#include "ui/core/element/UIElement.h"

class Context;
class PMessage;
class PTextLayout;
class RecentItemsHandler;

// Style bits the control reads; the whole word also goes to the window's field.
enum UITextControlStyle : uint32_t {
    UI_TEXT_CONTROL_ONE_LINE = 0x1,         // the box is exactly one line high
    UI_TEXT_CONTROL_BORDER = 0x40,          // a one-pixel border and inset around the box
    UI_TEXT_CONTROL_LABEL_ABOVE = 0x100,    // the label sits above the box
    UI_TEXT_CONTROL_EDIT_AT_START = 0x400,  // the edit starts at the first drawing
    UI_TEXT_CONTROL_NO_CLICKS = 0x800,      // clicks start no edit
};

class UITextControl : public UIElement {
public:
    UITextControl(const char* label, float labelWidth, uint32_t style);
    static UITextControl* UITextControlWithWidth(float entryWidth, const char* label,
                                                 float labelWidth, uint32_t style);
    static UITextControl* UITextControlNoLabel(float entryWidth, uint32_t style);
    // Copies the message, posted on edits when no handler is set.
    static UITextControl* UITextControlWithMessage(float entryWidth, const char* label,
                                                   float labelWidth, uint32_t style,
                                                   const PMessage* message);
    // Removes its own running edit without calling a handler.
    ~UITextControl() override;

    // While the control's edit runs, the running text (valid until the next call on this
    // control); otherwise its own text.
    const char* Text();
    PString& GetText(PString& out);
    // A null text is ignored.
    void SetText(const char* text);
    void SetTextString(const PString& text);

    const char* GetLabelText() const;
    void SetLabelText(const char* text);
    float GetLabelWidth() const { return labelWidth_; }
    void SetLabelWidth(float width);

    void SetEnterHandler(std::function<void(UITextControl*)> handler) {
        enterHandler_ = std::move(handler);
    }
    void SetTabHandler(std::function<void(UITextControl*)> handler) {
        tabHandler_ = std::move(handler);
    }
    void SetChangeHandler(std::function<void(UITextControl*)> handler) {
        changeHandler_ = std::move(handler);
    }
    void RunEnterHandler();
    void RunChangeHandler();
    // A copy replaces the message; null deletes it.
    void SetMessage(const PMessage* message);
    const PMessage* Message() const { return message_.get(); }

    // Offers the recent entries of that name (kept under the parent context) through an
    // arrow at the box's right end, and records every accepted text that is not empty. The
    // handler runs after an entry was taken from the menu.
    void EnableRecents(const char* name, Context* parent,
                       std::function<void(RecentItemsHandler*)> handler);
    RecentItemsHandler* Recents() const { return recents_; }

    // Asks the window for a press at the box's corner, which starts an edit.
    void StartEditing();
    bool IsEditing() const { return editing_; }
    uint32_t Style() const { return style_; }
    float EntryWidth() const { return entryWidth_; }
    // The text box in window coordinates.
    PRect EntryRect();

    // Move and resize only when the frame changes, then place the box again.
    using UIElement::MoveTo;
    void MoveTo(PPoint where, bool invalidate);
    void ResizeTo(float width, float height, bool invalidate);

    void Render(PBufferWindow* target) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint, UITransitMode, PMessage*) override {}
    void ComputeOwnSize() override;
    // Leaving the window ends the control's own edit without a report.
    void WindowDetached() override;

private:
    void AbortOwnEdit();
    UITextControl(float entryWidth, const char* label, float labelWidth, uint32_t style);
    void ComputeEntryRect();
    void EditEnded(uint64_t serial, const PString& text, bool accepted);
    void EditChanged(uint64_t serial, char key);
    void PostReport(bool enterPressed);
    void ShowRecents();

    RecentItemsHandler* recents_ = nullptr;  // lives in the context tree
    bool recentsOpen_ = false;
    std::function<void(RecentItemsHandler*)> recentsHandler_;
    float labelWidth_;
    std::unique_ptr<PTextLayout> label_;
    PRect entryRect_;
    float textInset_ = 4;
    float textOffset_ = 0;
    std::unique_ptr<PTextLayout> text_;
    float labelHeight_ = 0;
    bool editing_ = false;
    bool finished_ = false;
    bool textInEdit_ = false;
    std::unique_ptr<PMessage> message_;
    uint32_t style_;
    float entryWidth_;
    float entryHeight_ = 0;
    float lineHeight_ = 0;
    int32_t layout_ = 0;
    std::function<void(UITextControl*)> enterHandler_;
    std::function<void(UITextControl*)> tabHandler_;
    std::function<void(UITextControl*)> changeHandler_;
    // Each edit has its own number, so that a late report of an earlier edit is ignored;
    // the window's callbacks reach the control only while this token lives.
    uint64_t editSerial_ = 0;
    std::shared_ptr<UITextControl*> self_;
    PString liveText_;
};
