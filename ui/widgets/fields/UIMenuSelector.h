#pragma once
// UIMenuSelector: a compact selector on a value-selector face that shows its name and its
// value and changes the value four ways: spin arrows at its right end (repeating while
// held), the mouse wheel, a pop-up menu, and typing into the window's text field. It works
// in one of five modes: the items of a menu, an integer, a float, a list of integer entries
// or a list of float entries. Ready-made entry sets give MIDI note names, key names and
// Roman numerals. Names, labels and formats are the caller's data: they are cut between
// UTF-8 characters to 127 bytes and never handed to printf.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/widgets/UIButton.h"

class PMessage;
class UIPopUp;
class UIMenuSelector;

using UIMenuSelectorCallback = void (*)(UIMenuSelector* selector, int32_t index);

enum UIMenuSelectorFlags : uint32_t {
    // Spin arrows in the rightmost 20 pixels.
    UI_MENU_SELECTOR_SPIN_ARROWS = 0x2,
    // A single left click beside the arrows does nothing.
    UI_MENU_SELECTOR_NO_CLICK = 0x4,
    // A single left click opens the entry menu (lists, or any mode with entries).
    UI_MENU_SELECTOR_CLICK_OPENS_MENU = 0x8,
    // Other buttons open no menu.
    UI_MENU_SELECTOR_NO_OTHER_BUTTONS = 0x10,
    // A left double click edits the value as text.
    UI_MENU_SELECTOR_DOUBLE_CLICK_EDITS = 0x40,
    // A value-selector face without fixed text width.
    UI_MENU_SELECTOR_FREE_WIDTH = 0x80,
    // The entries ascend: stepping up moves to the next entry (else to the previous one).
    UI_MENU_SELECTOR_ASCENDING = 0x100,
    // The integer mode formats its value with the display name as format.
    UI_MENU_SELECTOR_DISPLAY_FORMAT = 0x200,
};

class UIMenuSelector : public UIButton {
public:
    enum SelectorMode : int32_t { kItems = 0, kInt = 1, kFloat = 2, kIntList = 3, kFloatList = 4 };
    static constexpr int32_t kMaxEntries = 128;
    // Names, labels and formats keep at most this many bytes.
    static constexpr size_t kMaxText = 127;

    // The menu is taken (null: a new empty one). Null names count as empty.
    UIMenuSelector(const char* name, const char* displayName, UIPopUp* menu, uint32_t flags,
                   UIMenuSelectorCallback callback);
    static UIMenuSelector* UIMenuSelectorWithHandler(const char* name, const char* displayName,
                                                     UIPopUp* menu, uint32_t flags,
                                                     std::function<void(UIMenuSelector*)> handler);
    ~UIMenuSelector() override;
    UIMenuSelector(const UIMenuSelector&) = delete;
    UIMenuSelector& operator=(const UIMenuSelector&) = delete;

    const char* GetName() const { return name_.c_str(); }
    const char* GetDisplayName() const { return displayName_.c_str(); }
    // A null display name is the name. In the item mode the label follows at once.
    void SetName(const char* name, const char* displayName);
    void SetLabelText(const char* text);
    int32_t Mode() const { return mode_; }
    uint32_t SelectorFlags() const { return flags_; }

    // The item mode.
    int32_t SelectedItemIndex() const { return selectedItem_; }
    void SelectItem(int32_t index);

    // The number modes: range and format. Each switches to its mode.
    void SetIntRange(int32_t minimum, int32_t maximum, int32_t step, bool showSign);
    void SetFloatRange(float minimum, float maximum, float step, const char* format,
                       bool wholeSteps);

    // The value of the integer (float) mode or the selected entry's; 0 in other modes.
    int32_t GetIntValue() const;
    void SetIntValue(int32_t value);
    float GetFloatValue() const;
    void SetFloatValue(float value);

    // Entries.
    int32_t CountEntries() const { return static_cast<int32_t>(entries_.size()); }
    int32_t SelectedEntry() const { return selectedEntry_; }
    const char* EntryLabel(int32_t index) const;
    int32_t EntryInt(int32_t index) const;
    int32_t SelectedEntryInt() const;
    float SelectedEntryFloat() const;
    void SelectNearestIntEntry(int32_t value);
    void SelectNearestFloatEntry(float value);
    int32_t FindIntEntry(int32_t value) const;
    int32_t FindFloatEntry(float value) const;
    void ClearEntries();
    // Named values of the number modes; the mode stays. False when the list is full.
    bool AddIntEntry(const char* label, int32_t value);
    bool AddFloatEntry(const char* label, float value);
    // List entries; they switch to their list mode. A label starting with '-' is a
    // separator ("-") or a disabled entry: steps pass over it.
    bool AddIntListEntry(const char* label, int32_t value, const char* secondLabel);
    bool AddFloatListEntry(const char* label, float value);
    // MIDI notes first..last named with sharps (1), both (0) or flats (other), valued by
    // their numbers; replaces the entries.
    void SetNoteNames(int32_t first, int32_t last, int32_t accidentals);
    // The twelve keys C..B valued 0..11, appended.
    void AddKeyNames(int32_t accidentals);
    // "I".."XII" valued 0..11, or -2..-13; pairs: "bI" (-102), "I" (-2), "bII" (-103) ...
    void AddRomanNumerals();
    void AddRomanNumeralsNegative();
    void AddRomanNumeralPairs(int32_t count);

    void StepUp();
    void StepDown();
    // Makes the entry menu current: rebuilt when the entries changed, else re-marked.
    void RebuildMenu();
    UIPopUp* GetMenu() const { return menu_; }

    void SetCallback(UIMenuSelectorCallback callback) { callback_ = callback; }
    UIMenuSelectorCallback GetCallback() const { return callback_; }
    void SetHandler(std::function<void(UIMenuSelector*)> handler) { handler_ = std::move(handler); }
    // A copy replaces the message; null removes it.
    void SetMessage(const PMessage* message);
    // The face's text area in window coordinates.
    PRect TextAreaRect() const;

    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;
    void MouseUp(PPoint point) override;
    void MouseWheel(PPoint point, float delta, int modifiers) override;

private:
    struct Entry {
        std::string label;
        std::string second;
        int32_t intValue = 0;
        float floatValue = 0;
    };

    bool Append(const char* label, const char* second, int32_t intValue, float floatValue);
    void ListMode(int32_t mode);
    // "name: text", or the text alone without a name.
    std::string WithName(const std::string& text) const;
    // The label's value part: the selected entry's text or the formatted number.
    std::string ValueText() const;
    const std::string& EntryText(int32_t index) const;
    // The item's label with a leading "name: " cut off.
    std::string ItemText(const char* label) const;
    void ShowValue();
    int32_t NearestEntry(double value, bool integer) const;
    void StepList(bool up);
    // The value or selection that spin, wheel and typing compare against.
    double State() const;
    // Handler, message (without a plain callback), plain callback with the index, after
    // the pause (microseconds) when one is given. False when the selector left its window.
    bool Report(int32_t index, int64_t callbackPause);
    void Spin(bool down);
    // The lit spin arrow: 0 none, 1 upper, 2 lower.
    void SetSpin(int32_t half);
    void Edit();
    void EntryMenu();
    void ItemMenu();

    int32_t selectedItem_ = -1;
    std::string name_, displayName_;
    std::unique_ptr<PMessage> message_;
    int32_t mode_ = kItems;
    int32_t intMin_ = 0, intMax_ = 1, intStep_ = 1, intValue_ = 0;
    bool showSign_ = false;
    float floatMin_ = 0, floatMax_ = 1, floatStep_ = 1;
    std::string floatFormat_ = "%.2f";
    bool wholeSteps_ = false;
    float floatValue_ = 0;
    std::vector<Entry> entries_;
    int32_t selectedEntry_ = -1;
    UIPopUp* menu_ = nullptr;
    uint32_t flags_ = 0;
    bool menuOutdated_ = false;
    bool itemLabelsNamed_ = false;
    int32_t spin_ = 0;
    UIMenuSelectorCallback callback_ = nullptr;
    std::function<void(UIMenuSelector*)> handler_;
};
