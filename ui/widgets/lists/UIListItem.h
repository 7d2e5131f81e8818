#pragma once
// UIListItem: one row of a UIList. A row either draws itself (the row kinds derive from it)
// or carries an embedded element that the list shows in its place. The base holds what the
// list manages: the row's place in the hierarchy, its selection state and mode, its drag
// flags, an accessory, the searchable text and client values. A press on a row only decides
// which list operation it means; the list applies the selection rules and reports.

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/attributes/NamedDataItemList.h"
#include "base/strings/PString.h"
#include "ui/core/element/UIElement.h"

class PBufferWindow;
class UIList;

class UIListItem : public UIElement {
public:
    UIListItem(UIList* list, UIElement* element);
    ~UIListItem() override;

    // Set by UIList::InsertItem.
    UIElement* Element() const { return element_; }
    UIListItem* ParentItem() const { return parentItem_; }
    UIList* List() const { return list_; }
    uint32_t Level() const { return static_cast<uint16_t>(level_); }
    int32_t CountChildItems() const { return childrenCount_; }

    uint32_t Tag() const { return tag_; }
    void SetTag(uint32_t tag) { tag_ = tag; }

    bool IsSelected() const { return selected_; }
    // Neither reports anything; both skip rows that are unselectable or in mode 255.
    void Select();
    void Deselect();
    bool IsSelectable() const { return selectable_; }
    void SetSelectable(bool selectable) { selectable_ = selectable; }
    uint8_t SelectionMode() const { return selectionMode_; }
    void SetSelectionMode(uint8_t mode) { selectionMode_ = mode; }

    bool IsExpanded() const { return expanded_; }
    // Also writes the mirror; the list relays out through UIList::SetExpanded.
    void SetExpandedFlag(bool expanded);
    void SetExpandedMirror(int32_t* mirror) { expandedMirror_ = mirror; }
    bool IsVisibleRow() const { return visibleRow_; }
    void SetVisibleRow(bool visible) { visibleRow_ = visible; }
    bool HasChildrenHint() const { return hasChildrenHint_; }
    void SetHasChildrenHint(bool hint) { hasChildrenHint_ = hint; }
    // An expander shows for rows with children or the hint.
    bool HasExpander() const { return childrenCount_ > 0 || hasChildrenHint_; }
    bool KeepOnClear() const { return keepOnClear_; }
    void SetKeepOnClear(bool keep) { keepOnClear_ = keep; }
    uint8_t DragFlags() const { return dragFlags_; }
    void SetDragFlags(uint8_t flags) { dragFlags_ = flags; }
    bool IsFlagged() const { return flagged_; }
    // Repaints the row's visible part when the value changes.
    void SetFlagged(bool flagged);
    bool IsOddRow() const { return oddRow_; }
    bool WasSeen() const { return seen_; }

    uint64_t UserValue() const { return userValue_; }
    UIListItem* SetUserValue(uint64_t value) {
        userValue_ = value;
        return this;
    }
    void* Data() const { return data_; }
    // The old pointer is not freed; with owns the new one is freed (free()) with the row.
    void SetData(void* data, bool owns) {
        data_ = data;
        ownsData_ = owns;
    }

    // The searchable text that the list's text filter tests.
    const PString& SearchText() const { return text_; }
    void SetSearchText(const char* text) { text_ = text ? text : ""; }
    // True when the text does not contain the filter, ASCII letters in either case.
    bool FailsTextFilter(const char* filter) const;

    // Made empty on first use; deleted with the row.
    NamedDataItemList* Attributes();

    // The accessory becomes the row's last child (owned).
    void SetAccessory(UIElement* element, PPoint offset);
    UIElement* Accessory() const { return accessory_; }
    PPoint AccessoryOffset() const { return accessoryOffset_; }

    // Relative to the row's left-top, before indentation. Null for a null out.
    PRect* GetExpanderRect(PRect* out) const;
    void SetExpanderX(float x);

    // The row frame cut by the list frame; false when they do not meet.
    bool VisiblePart(PRect* out) const;
    // The x of the row's content: list left + inset + level x indent.
    float ContentX() const;

    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseWheel(PPoint where, float delta, int modifiers) override;
    void PreciseScroll(PPoint where, float dx, float dy, int modifiers) override;

    // Expander and drop indicator; row kinds call it at the end of Render with the row
    // rectangle that spans the list's width.
    virtual void DrawDecorations(PBufferWindow* target, PRect row);
    // A row may supply its drag image; the base has none.
    virtual bool GetDragImage(PBufferWindow* image, bool* freePixels, PPoint* hotspot,
                              PPoint where);
    // The focus frame of the list's focus row, after the row's background.
    virtual void DrawFocusFrame(PBufferWindow* target);

private:
    friend class UIList;
    void InvalidateVisiblePart();
    void SecondaryClick(int modifiers);
    void PrimaryClick(PPoint where, int clicks, int modifiers);

    UIElement* accessory_ = nullptr;
    PPoint accessoryOffset_;
    int32_t* expandedMirror_ = nullptr;
    UIElement* element_;
    UIListItem* parentItem_ = nullptr;
    UIList* list_;
    int16_t level_ = 0;
    int16_t childrenCount_ = 0;
    bool selected_ = false;
    bool flagged_ = true;
    bool expanded_ = true;
    bool visibleRow_ = true;
    bool seen_ = false;
    bool keepOnClear_ = false;
    bool selectable_ = true;
    uint8_t dragFlags_ = 0;
    uint8_t selectionMode_ = 0;
    bool hasChildrenHint_ = false;
    bool oddRow_ = false;
    bool ownsData_ = false;
    PString text_;
    std::unique_ptr<NamedDataItemList> attributes_;
    uint64_t userValue_ = 0;
    void* data_ = nullptr;
    PRect expanderRect_;
    uint32_t tag_ = 0;
};

// The row whose MouseDown runs (one press at a time in the process). Client code that a
// press calls may delete the row: its destructor clears this, and the press stops.
extern std::atomic<UIListItem*> PressedListItem;

// Alpha-blends the source into the target at the rectangle's left-top.
void DrawBitmapBlended(PBufferWindow* target, const PBufferWindow* source, PRect where);
