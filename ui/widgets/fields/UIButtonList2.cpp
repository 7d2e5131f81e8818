/*
 * Keeps a vector of entries and the child toggle buttons that stand for them in step. A button
 * press comes back as a message to HandleButtonMessage, which finds the button among the entries
 * and passes it to EntryPressed or InsertPressed; these change the shared state, currentIndex_ and
 * insertMode_. In insert mode currentIndex_ is a gap from 0 to the entry count, otherwise it is an
 * entry's index, and -1 means none. PlaceButtons derives positions, tags and on/off states from
 * that state, while ComputeLimits repeats its row walk to find the height.
 */
#include "ui/widgets/fields/UIButtonList2.h"

#include <cmath>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"

namespace {

constexpr uint32_t kEntryWhat = FourCC("Butt");
constexpr uint32_t kInsertWhat = FourCC("Insr");
constexpr uint32_t kRemoveWhat = FourCC("Del!");
constexpr uint32_t kOnFill = 0xFF328728;
// Side of the square "+" buttons. The 8 that PlaceButtons subtracts is half of it, so the two
// change together.
constexpr float kInsertSize = 16;

// Accepts null, so callers need not test for missing "+" buttons. SetState is called only on a
// real change, and a nonzero state counts as on.
void Switch(UIButton* button, bool on) {
    if (button != nullptr && (button->GetState() != 0) != on) button->SetState(on ? 1 : 0);
}

}  // namespace

UIButtonList2::UIButtonList2(bool insertButtons, bool unusedA, bool unusedB, bool entryFlagStates,
                             int32_t buttonWidth, int32_t buttonHeight,
                             const PMessage* selectMessage, const PMessage* releaseMessage,
                             int32_t gap)
    : UIElement(PRect(0, 0, 1, 1), "buttonlist", UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_WILL_DRAW, 1,
                UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      buttonWidth_(buttonWidth),
      buttonHeight_(buttonHeight),
      gap_(gap),
      selectMessage_(selectMessage != nullptr ? std::make_unique<PMessage>(*selectMessage)
                                              : nullptr),
      releaseMessage_(releaseMessage != nullptr ? std::make_unique<PMessage>(*releaseMessage)
                                                : nullptr),
      insertButtons_(insertButtons),
      unusedA_(unusedA),
      unusedB_(unusedB),
      entryFlagStates_(entryFlagStates) {
    SetGroupType(UI_BUTTON_LIST_GROUP);
    // The list is still empty, so the trailing "+" stands at position 0.
    if (insertButtons_) trailingInsert_ = MakeInsertButton(0);
}

// Defined here because the header only forward-declares PMessage, and the unique_ptr members need
// the complete type to delete it.
UIButtonList2::~UIButtonList2() = default;

// ---- buttons ----

UIButton* UIButtonList2::MakeEntryButton(const char* label, int32_t index) {
    auto* button = new UIButton(label, nullptr, EntryButtonCallback);
    // The message names the handler, the list and the button itself, so one static handler can
    // serve the buttons of every list.
    PMessage message(kEntryWhat);
    message.callback = HandleButtonMessage;
    message.userData = this;
    message.AddPointer("button", button);
    button->SetMessage(&message);
    button->SetName("button");
    button->SetLimits(static_cast<float>(buttonWidth_), 100, static_cast<float>(buttonHeight_), 100,
                      -2, 0.5f);
    button->SetButtonFlags(kButtonToggle | kButtonReportEveryChange);
    // EntryButtonCallback reads the list back from this value. PlaceButtons writes the same
    // pointer again, so both places must agree.
    button->SetUserData(reinterpret_cast<uintptr_t>(this));
    button->SetGroupIndex(index);
    button->SetOnBackgroundColor(kOnFill);
    AddChild(button);
    // Measuring places the label; the size is the list's all the same.
    button->ComputeOwnSize();
    button->ResizeTo(static_cast<float>(buttonWidth_), static_cast<float>(buttonHeight_), false);
    return button;
}

// Unlike an entry button, a "+" has no plain callback and holds its position, not the list
// pointer, as user data. EntryButtonCallback would misread that value, so it must not be given to
// a "+".
UIButton* UIButtonList2::MakeInsertButton(int32_t position) {
    auto* button = new UIButton("+", nullptr, nullptr);
    PMessage message(kInsertWhat);
    message.callback = HandleButtonMessage;
    message.userData = this;
    message.AddPointer("button", button);
    button->SetMessage(&message);
    button->SetName("insert");
    button->SetLimits(kInsertSize, kInsertSize, kInsertSize, kInsertSize, -2, 0.5f);
    button->SetButtonFlags(kButtonToggle);
    button->SetUserData(static_cast<uint64_t>(position));
    button->SetGroupIndex(position);
    button->SetOnBackgroundColor(kOnFill);
    AddChild(button);
    button->ComputeOwnSize();
    button->ResizeTo(kInsertSize, kInsertSize, false);
    return button;
}

// Writes the new button pointers into the entry it is given, so that must be the element stored in
// entries_, not a copy made before insertion. The buttons are not positioned here.
void UIButtonList2::MakeButtonsFor(UIButtonListEntry& entry, int32_t index) {
    if (insertButtons_) entry.insertButton = MakeInsertButton(index);
    entry.button = MakeEntryButton(entry.label, index);
}

void UIButtonList2::RebuildButtons() {
    UIWindowBase* window = Window();
    // Updates stay off while the children are deleted and remade, and come back on only after
    // PlaceButtons has put the new ones in place.
    if (window != nullptr) window->SetUpdatesEnabled(false, false);
    RemoveAllChildren(false, true);
    // The trailing "+" was one of the children just removed. The entries' own pointers are
    // overwritten in the loop below.
    trailingInsert_ = nullptr;
    for (size_t i = 0; i < entries_.size(); ++i)
        MakeButtonsFor(entries_[i], static_cast<int32_t>(i));
    if (insertButtons_) trailingInsert_ = MakeInsertButton(CountEntries());
    PlaceButtons();
    if (window != nullptr) window->SetUpdatesEnabled(true, true);
}

// Tells whether a further "+" and entry button would not fit from x on. With a frame from 0 to
// 300, buttons 60 wide and a gap of 4, the limit is 300 - 16 - 4 - 60 = 220. Each entry with its
// "+" advances x by 84, so 84 and 168 stay on the row and 252 wraps after the third entry. The
// room for a "+" is reserved even in lists without them.
bool UIButtonList2::Wraps(float x) const {
    return x > Frame().right - kInsertSize - static_cast<float>(gap_) -
                   static_cast<float>(buttonWidth_);
}

void UIButtonList2::PlaceButtons() {
    const PRect frame = Frame();
    // Centres the 16 high "+" on the row: for buttons 30 high, 15 - 8 = 7 leaves 7 above and 7
    // below.
    const float insertDrop = std::floor(static_cast<float>(buttonHeight_) / 2) - 8;
    float x = frame.left, rowTop = frame.top;
    for (size_t n = 0; n < entries_.size(); ++n) {
        const int32_t i = static_cast<int32_t>(n);
        UIButtonListEntry& entry = entries_[n];
        if (UIButton* insert = entry.insertButton) {
            // Positions are written anew on each pass, since inserting or removing an entry shifts
            // those behind it.
            insert->SetUserData(static_cast<uint64_t>(i));
            insert->SetGroupIndex(i);
            Switch(insert, insertMode_ && currentIndex_ == i);
            insert->MoveTo(PPoint(x, rowTop + insertDrop), true);
            x += static_cast<float>(gap_) + kInsertSize;
        }
        entry.button->SetUserData(reinterpret_cast<uintptr_t>(this));
        entry.button->SetGroupIndex(i);
        // With entryFlagStates_ the entry's own selected flag lights the button. Otherwise the
        // current index does, but only outside insert mode, where the same number would mean a
        // "+".
        Switch(entry.button,
               entryFlagStates_ ? entry.selected : !insertMode_ && currentIndex_ == i);
        entry.button->MoveTo(PPoint(x, rowTop), true);
        x += static_cast<float>(buttonWidth_ + gap_);
        if (Wraps(x)) {
            x = frame.left;
            rowTop += static_cast<float>(gap_ + buttonHeight_);
        }
    }
    // It takes the spot after the last entry's wrap test: beside that entry if there is room, else
    // at the start of a new row.
    if (trailingInsert_ != nullptr) {
        const int32_t count = CountEntries();
        trailingInsert_->SetUserData(static_cast<uint64_t>(count));
        trailingInsert_->SetGroupIndex(count);
        Switch(trailingInsert_, insertMode_ && currentIndex_ == count);
        trailingInsert_->MoveTo(PPoint(x, rowTop + insertDrop), true);
    }
}

void UIButtonList2::Render(PBufferWindow*) {}

bool UIButtonList2::LayoutChildren(float, float) {
    if (GroupType() == UI_BUTTON_LIST_GROUP) PlaceButtons();
    return false;
}

// Must follow the same steps as PlaceButtons, or the height will not match the rows placed. With
// the numbers given at Wraps and buttons 30 high, five entries wrap once, so there are 2 rows and
// the height is 2 * (30 + 4) = 68.
void UIButtonList2::ComputeLimits() {
    const float left = Frame().left;
    float x = left;
    int32_t rows = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (insertButtons_) x += static_cast<float>(gap_) + kInsertSize;
        x += static_cast<float>(buttonWidth_ + gap_);
        if (Wraps(x)) {
            x = left;
            ++rows;
        }
    }
    // Counts the row still open after the loop, so an empty list is one row high. If the last
    // entry wrapped, this is the row that holds the trailing "+".
    ++rows;
    const float height = static_cast<float>(rows * (buttonHeight_ + gap_));
    // Before the first layout there is no width to wrap in: ask for a wide row.
    const float width = PrefW() < 0 ? 600 : Frame().Width();
    SetPreferredSize(width, height);
    // Minimum and maximum height are equal, so the height is fixed by the rows while the width
    // stays free.
    SetCurrentLimits(1, UI_UNBOUNDED, height, height);
    ApplyLayoutRules();
}

// ---- entries ----

void UIButtonList2::PutEntry(const char* label, void* data, int32_t value, bool flag) {
    const int32_t count = CountEntries();
    if (insertButtons_ && insertMode_) {
        const int32_t at = currentIndex_ < 0 ? 0 : (currentIndex_ > count ? count : currentIndex_);
        UIButtonListEntry entry{nullptr, nullptr, label, data, value, flag, false};
        // The entry goes into the vector first, so that MakeButtonsFor stores the button pointers
        // in the element that stays.
        entries_.insert(entries_.begin() + at, entry);
        MakeButtonsFor(entries_[static_cast<size_t>(at)], at);
        // Moves the armed gap behind the new entry, so repeated calls keep their order. Inserting
        // at 2 arms 3, and inserting at the end of five entries arms 6 - 1 + 1 = 6, the new count
        // and so still the trailing "+".
        currentIndex_ = at + 1;
    } else if (currentIndex_ >= 0 && currentIndex_ < count) {
        SetEntry(currentIndex_, label, data, value, flag);
    }
    Invalidate(false);
}

void UIButtonList2::AppendEntry(const char* label, void* data, int32_t value, bool flag) {
    entries_.push_back(UIButtonListEntry{nullptr, nullptr, label, data, value, flag, false});
    MakeButtonsFor(entries_.back(), CountEntries() - 1);
}

void UIButtonList2::SetEntry(int32_t index, const char* label, void* data, int32_t value,
                             bool flag) {
    if (index < 0 || index >= CountEntries()) return;
    UIButtonListEntry& entry = entries_[static_cast<size_t>(index)];
    entry.label = label;
    entry.data = data;
    entry.value = value;
    entry.flag = flag;
    // The next press on this entry therefore selects it and posts the select message, instead of
    // deselecting it.
    entry.selected = false;
    entry.button->SetLabel(label, true);
    PlaceButtons();
}

// The index must be valid, as it is not checked here. Resetting currentIndex_ and placing the
// remaining buttons is left to the caller.
void UIButtonList2::RemoveEntryAt(int32_t index) {
    // A copy, because the button pointers are still needed after the entry is erased.
    const UIButtonListEntry entry = entries_[static_cast<size_t>(index)];
    entries_.erase(entries_.begin() + index);
    RemoveChild(entry.button, true);
    if (entry.insertButton != nullptr) RemoveChild(entry.insertButton, true);
}

void UIButtonList2::RemoveCurrentEntry() {
    // In insert mode currentIndex_ names a gap, not an entry, so nothing is removed.
    if (currentIndex_ < 0 || currentIndex_ >= CountEntries() || insertMode_) return;
    RemoveEntryAt(currentIndex_);
    currentIndex_ = -1;
    PlaceButtons();
    Invalidate(false);
}

void UIButtonList2::Clear() {
    entries_.clear();
    currentIndex_ = -1;
    insertMode_ = false;
    // With the entries already gone, this deletes the old buttons and makes only the trailing "+",
    // if the list has them.
    RebuildButtons();
    Invalidate(false);
}

void UIButtonList2::DeselectAll() {
    for (UIButtonListEntry& entry : entries_) entry.selected = false;
    Invalidate(false);
}

void UIButtonList2::SetButtonSize(int32_t width, int32_t height) {
    buttonWidth_ = width;
    buttonHeight_ = height;
    // Size and limits are given to a button when it is made, so the buttons are made again.
    RebuildButtons();
    Invalidate(false);
}

// The pointer leads into the vector, so adding or removing entries can leave it dangling.
const UIButtonListEntry* UIButtonList2::Entry(int32_t index) const {
    if (index < 0 || index >= CountEntries()) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

void* UIButtonList2::EntryData(int32_t index) const {
    const UIButtonListEntry* entry = Entry(index);
    return entry != nullptr ? entry->data : nullptr;
}

const char* UIButtonList2::EntryLabel(int32_t index) const {
    const UIButtonListEntry* entry = Entry(index);
    return entry != nullptr ? entry->label : nullptr;
}

// Gives 0 outside the list, which a caller cannot tell from a stored 0.
int32_t UIButtonList2::EntryValue(int32_t index) const {
    const UIButtonListEntry* entry = Entry(index);
    return entry != nullptr ? entry->value : 0;
}

bool UIButtonList2::EntryFlag(int32_t index) const {
    const UIButtonListEntry* entry = Entry(index);
    return entry != nullptr && entry->flag;
}

// Compares addresses only, so a pointer to a button already deleted can be passed.
int32_t UIButtonList2::IndexOfButton(const UIButton* button) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].button == button) return static_cast<int32_t>(i);
    return -1;
}

// ---- presses ----

void UIButtonList2::DeselectEverything(const UIButton* keepInsert) {
    // Only flags and button states change here; currentIndex_ and insertMode_ are set by the
    // callers.
    for (UIButtonListEntry& entry : entries_) {
        entry.selected = false;
        Switch(entry.button, false);
        if (entry.insertButton != keepInsert) Switch(entry.insertButton, false);
    }
    if (trailingInsert_ != keepInsert) Switch(trailingInsert_, false);
}

void UIButtonList2::Post(const PMessage* message) {
    UIWindowBase* window = Window();
    if (message == nullptr || window == nullptr) return;
    // A copy is posted, so the stored message remains for the next press.
    PMessage copy(*message);
    window->PostMessage(&copy, FindContext());
}

// Selection happens on the press; a release only posts the release message, also after a press
// that deselected the entry.
void UIButtonList2::EntryPressed(int32_t index, bool mouseDown) {
    if (!mouseDown) {
        Post(releaseMessage_.get());
        return;
    }
    UIButtonListEntry& pressed = entries_[static_cast<size_t>(index)];
    // The entry's flag decides, not the button's state, which its own toggle may already have
    // changed. Deselecting posts no select message.
    if (pressed.selected) {
        currentIndex_ = -1;
        insertMode_ = false;
        DeselectEverything(nullptr);
        return;
    }
    // This clears the pressed entry too, so its flag and state must be set afterwards.
    DeselectEverything(nullptr);
    pressed.selected = true;
    Switch(pressed.button, true);
    currentIndex_ = index;
    insertMode_ = false;
    Invalidate(false);
    if (selectMessage_) {
        // Each selection overwrites the data and label in the stored message before a copy of it
        // goes out.
        selectMessage_->ReplacePointer("dataptr", pressed.data);
        selectMessage_->ReplaceString("label", pressed.label);
        Post(selectMessage_.get());
    }
}

void UIButtonList2::InsertPressed(UIButton* button) {
    int32_t position = -1;
    // A "+" found here has a position of 0 or more, which skips the search loop. A button found in
    // neither place leaves -1 and the press is ignored.
    if (button == trailingInsert_) position = CountEntries();
    for (size_t i = 0; i < entries_.size() && position < 0; ++i)
        if (entries_[i].insertButton == button) position = static_cast<int32_t>(i);
    if (position < 0) return;
    // A second press on the armed "+" disarms it.
    if (insertMode_ && currentIndex_ == position) {
        currentIndex_ = -1;
        insertMode_ = false;
        DeselectEverything(nullptr);
        return;
    }
    // The pressed "+" keeps the state its own toggle gave it.
    DeselectEverything(button);
    currentIndex_ = position;
    insertMode_ = true;
    Invalidate(false);
}

bool UIButtonList2::HandleButtonMessage(void* listPointer, PMessage* message) {
    auto* list = static_cast<UIButtonList2*>(listPointer);
    void* pointer = nullptr;
    message->FindPointer("button", &pointer);
    // The button may be gone by the time its message arrives: it is only compared, never
    // followed, until it is found among the list's own.
    auto* button = static_cast<UIButton*>(pointer);
    // The looper delivers without the window lock; the buttons' states are what drawing reads.
    UIWindowBase* window = list->Window();
    // If the lock cannot be had, the message is dropped without touching the list. A list without
    // a window is handled unlocked.
    if (window != nullptr && !window->LockWindow()) return true;
    if (message->what == kEntryWhat) {
        const int32_t index = list->IndexOfButton(button);
        // A message without this field counts as a press.
        bool mouseDown = true;
        message->FindBool("mousedown", &mouseDown);
        if (index >= 0) list->EntryPressed(index, mouseDown);
    } else if (message->what == kInsertWhat) {
        list->InsertPressed(button);
    }
    if (window != nullptr) window->UnlockWindow();
    return true;
}

bool UIButtonList2::EntryButtonCallback(UIButton* button, PPoint* point, int32_t buttons, int32_t,
                                        int32_t) {
    if (buttons != 2) return false;
    auto* list = reinterpret_cast<UIButtonList2*>(static_cast<uintptr_t>(button->UserData()));
    // The list can be deleted while the menu is open, so it is watched and not touched again
    // unless still alive.
    const UIElementWatcher alive(list);
    UIPopUp menu;
    menu.AddItem(UIMenuItem::UIMenuItemWithWhat("Remove Chord", kRemoveWhat));
    UIMenuItem* chosen = menu.Go(point != nullptr ? *point : PPoint(), list->Window(), button);
    if (!alive.Alive()) return true;
    // Looked up only after the menu closes, since the entries may have changed meanwhile.
    const int32_t index = list->IndexOfButton(button);
    if (index >= 0) {
        if (chosen != nullptr && chosen->GetMessage() != nullptr &&
            chosen->GetMessage()->what == kRemoveWhat) {
            list->RemoveEntryAt(index);
            list->currentIndex_ = -1;
        } else {
            // Closing the menu without choosing makes the entry current, but posts no select
            // message and leaves its selected flag alone.
            list->currentIndex_ = index;
        }
    }
    list->insertMode_ = false;
    list->PlaceButtons();
    list->Invalidate(false);
    return true;
}
