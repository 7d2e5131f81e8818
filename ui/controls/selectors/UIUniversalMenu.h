#pragma once
// UIUniversalMenu<T>: a compact button that shows the label of the item whose value is
// current and changes it three ways: a pop-up menu of all items, the up and down arrows
// drawn at its right end (repeating while held), and the mouse wheel. Items are (value,
// label) pairs; a label "--" is a separator and a label beginning with "--" a heading (the
// rest of the label, disabled); stepping passes over both. Change handlers run after the
// user changed the value; SetValue alone runs none.
//
// Instantiated for unsigned char (the controller source of a MIDI assignment) and unsigned
// short (the controller menu of the main editor's controller list).
//
// Presses arrive on the window's mouse worker, which a held arrow keeps busy until the
// release; the wheel arrives on the thread that delivers it and pauses there (without the
// window lock) while the lit arrow shows. Handlers run on the thread that took the input.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/containers/TObjectList.h"
#include "ui/widgets/UIButton.h"

class UIPopUp;

// Menu flags, fixed at construction.
enum UIUniversalMenuFlags : uint32_t {
    // Value-selector look with arrows; a left click on the arrows steps the value.
    kUniversalMenuArrows = 0x04,
    // A left click beside the arrows opens the pop-up menu.
    kUniversalMenuClickOpens = 0x08,
    // A click with any other mouse button opens the pop-up menu.
    kUniversalMenuOtherButtonsOpen = 0x10,
    // The upper arrow and wheel-up move to the previous item, the lower ones to the next.
    kUniversalMenuReversed = 0x40,
    // What every menu of the editors is made with (0x01 carries no meaning).
    kUniversalMenuStandard = 0x0D,
};

template <typename T>
class UIUniversalMenu : public UIButton {
public:
    // Labels keep at most this many bytes, cut between UTF-8 characters.
    static constexpr size_t kMaxLabel = 247;

    struct uiuni_value_info {
        uint8_t flag = 0;
        char label[kMaxLabel + 1] = {};
        T value = T();
    };
    using ChangeHandler = std::function<void(UIUniversalMenu<T>*)>;
    using StdFunctionList = std::vector<ChangeHandler>;

    explicit UIUniversalMenu(uint32_t menuFlags);
    ~UIUniversalMenu() override;
    UIUniversalMenu(const UIUniversalMenu&) = delete;
    UIUniversalMenu& operator=(const UIUniversalMenu&) = delete;

    // Appends an item; the pop-up shows it from its next opening on. A null label is empty.
    UIUniversalMenu* AddItem(T value, const char* label);
    // Shows the first item of that value ("<Invalid>" when none has it). The first call
    // sizes the button for the longest label (in characters; "<Invalid>" without items),
    // and it keeps that width. Runs no handler; under the window lock.
    void SetValue(T value);
    T GetValue() const { return value; }
    void AddChangeHandler(ChangeHandler handler);
    // Every handler in order; stops when one of them deleted the menu.
    void CallChangeHandlers();

    // Replaces the pop-up by a new one with an entry per item: a separator, a disabled
    // heading or an item marked when its value is current.
    void BuildMenu();
    // One step to the next (previous) item that is no separator or heading, the directions
    // exchanged under kUniversalMenuReversed; at the end of the list the value stays, and
    // so does a value that no item has.
    void StepNext();
    void StepPrevious();

    uint32_t MenuFlags() const { return menuFlags_; }
    int32_t CountItems() const { return items_.CountItems(); }
    const uiuni_value_info* ItemAt(int32_t index) const { return items_.ItemAt(index); }
    // The pop-up of the last opening (empty before the first).
    UIPopUp* PopUp() const { return popUp_.get(); }
    // The lit arrow: 0 none, 1 upper, 2 lower.
    int32_t ArrowState() const { return arrowState_; }
    // The button's text area in window coordinates.
    PRect TextAreaRect() const;

    // The button's size, as wide as the longest label once SetValue has measured it.
    void ComputeOwnSize() override;
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;
    void MouseWheel(PPoint point, float delta, int modifiers) override;

    // Index of the item last chosen from the pop-up menu; the next opening places that
    // entry over the button.
    int32_t chosenIndex = 0;
    // The current value; handlers read it.
    T value = T();

private:
    void Step(bool forward);
    void SetArrowState(int32_t state);
    // Steps while the arrow is held: at once, after 400 ms, 200 ms, 190 ms ... then every
    // 50 ms; the handlers run at the release when the value changed.
    void HoldArrow(bool upper);
    void OpenMenu();
    // The label of the first item with the value, or "<Invalid>".
    const char* LabelFor(T v) const;

    const uint32_t menuFlags_;
    TObjectList<uiuni_value_info*> items_;
    bool sized_ = false;
    float widest_ = 0;
    // Shared with a showing in progress, which may outlast the menu.
    std::shared_ptr<UIPopUp> popUp_;
    StdFunctionList changeHandlers_;
    int32_t arrowState_ = 0;
};

extern template class UIUniversalMenu<unsigned char>;
extern template class UIUniversalMenu<unsigned short>;
