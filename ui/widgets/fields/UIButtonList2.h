#pragma once
// UIButtonList2: an ordered list of entries shown as rows of equally sized toggle buttons,
// wrapped to the group's width. At most one entry is current: pressing its button makes it
// so and posts the owner's select message (with the entry's data and label), releasing
// posts the release message, pressing it again deselects it. Optional "+" buttons before
// each entry and after the last arm insertion there, so that the next entries given go in
// at that place. A secondary press on an entry offers "Remove Chord".
//
// The buttons report back through their messages, whose callback is the list's handler:
// the handler runs when the window delivers the message, on the window's looper.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/core/element/UIElement.h"

class PMessage;
class UIButton;

constexpr int32_t UI_BUTTON_LIST_GROUP = 101;

struct UIButtonListEntry {
    UIButton* button = nullptr;
    UIButton* insertButton = nullptr;  // null without "+" buttons
    const char* label = nullptr;       // the caller's; the button keeps a copy
    void* data = nullptr;              // the caller's; posted as "dataptr"
    int32_t value = 0;
    bool flag = false;
    bool selected = false;
};

class UIButtonList2 : public UIElement {
public:
    // The messages are copied; either may be null. The two unnamed flags are kept for
    // callers that pass them and change nothing.
    UIButtonList2(bool insertButtons, bool, bool, bool entryFlagStates, int32_t buttonWidth,
                  int32_t buttonHeight, const PMessage* selectMessage,
                  const PMessage* releaseMessage, int32_t gap);
    ~UIButtonList2() override;

    // Inserts at the armed "+" (staying armed behind the new entry), else replaces the
    // current entry; with neither, nothing changes.
    void PutEntry(const char* label, void* data, int32_t value, bool flag);
    void AppendEntry(const char* label, void* data, int32_t value, bool flag);
    // An index outside the list does nothing.
    void SetEntry(int32_t index, const char* label, void* data, int32_t value, bool flag);
    void RemoveCurrentEntry();
    void Clear();
    void DeselectAll();
    void SetButtonSize(int32_t width, int32_t height);

    int32_t CountEntries() const { return static_cast<int32_t>(entries_.size()); }
    // Null for an index outside the list.
    void* EntryData(int32_t index) const;
    const char* EntryLabel(int32_t index) const;
    const UIButtonListEntry* Entry(int32_t index) const;
    int32_t EntryValue(int32_t index) const;
    bool EntryFlag(int32_t index) const;

    int32_t CurrentIndex() const { return currentIndex_; }
    bool InsertMode() const { return insertMode_; }
    UIButton* TrailingInsertButton() const { return trailingInsert_; }

    // Deletes every button and makes them again from the entries.
    void RebuildButtons();
    // Moves, tags and switches every button by the entries and the state.
    void PlaceButtons();

    // The callback of the buttons' messages ('Butt' for an entry, 'Insr' for a "+").
    static bool HandleButtonMessage(void* list, PMessage* message);
    // The plain callback of the entry buttons: a secondary press opens "Remove Chord".
    static bool EntryButtonCallback(UIButton* button, PPoint* point, int32_t buttons,
                                    int32_t clicks, int32_t modifiers);

    void Render(PBufferWindow* target) override;
    bool LayoutChildren(float w, float h) override;
    void ComputeLimits() override;

private:
    UIButton* MakeEntryButton(const char* label, int32_t index);
    UIButton* MakeInsertButton(int32_t position);
    void MakeButtonsFor(UIButtonListEntry& entry, int32_t index);
    // Every entry deselected with its buttons off, and the trailing "+" off.
    void DeselectEverything(const UIButton* keepInsert);
    void EntryPressed(int32_t index, bool mouseDown);
    void InsertPressed(UIButton* button);
    void Post(const PMessage* message);
    bool Wraps(float x) const;
    int32_t IndexOfButton(const UIButton* button) const;
    void RemoveEntryAt(int32_t index);

    int32_t buttonWidth_, buttonHeight_, gap_;
    int32_t currentIndex_ = -1;
    std::unique_ptr<PMessage> selectMessage_;
    std::unique_ptr<PMessage> releaseMessage_;
    bool insertMode_ = false;
    bool insertButtons_;
    bool unusedA_, unusedB_;
    bool entryFlagStates_;
    std::vector<UIButtonListEntry> entries_;
    UIButton* trailingInsert_ = nullptr;
};
