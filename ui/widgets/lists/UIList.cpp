// The list's rows: construction, insertion into the hierarchy, removal and expansion.
#include "ui/widgets/lists/UIList.h"

#include <algorithm>
#include <cmath>

#include "ui/core/icons/IconFactory.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/ListMetrics.h"
#include "ui/widgets/lists/UIListItem.h"
#include "ui/widgets/lists/UIStringItem.h"

UIList::UIList(uint32_t flags)
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, 64000, 1, 64000, 0, 0), flags_(flags) {
    uint32_t elementFlags = UI_WILL_DRAW | UI_RESTRICT_CHILDREN_CLIPPING_RECT |
                            UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_RENDER_OVERLAY;
    if (flags & UI_LIST_TAKE_DROPS) elementFlags |= UI_REQUIRES_MOUSE_MOVED_EVENTS;
    SetFlags(elementFlags);
    SetGroupType(UI_LIST_GROUP);
    // Set before InitMetrics, which passes the gap on as spacing or replaces it with 0 under
    // UI_LIST_NO_GAPS.
    gap_ = 2;
    InitMetrics();
    RegisterDropCodes();
    // Room for 4096 rows up front, so the vector does not reallocate until the list grows past
    // that.
    items_.reserve(4096);
}

UIList* UIList::UIListWithCallback(uint32_t flags, UIListCallback callback) {
    auto* list = new UIList(flags);
    list->callback_ = callback;
    if (flags & (UI_LIST_TAKE_DROPS | UI_LIST_FOCUS_PARENTS))
        list->SetFlags(list->Flags() | UI_REQUIRES_MOUSE_MOVED_EVENTS);
    // The gap is a fifth of the scaled size, rounded, but at least 2: a size of 20 gives 4, a size
    // of 8 gives 2. Without gaps the 0 from InitMetrics stays.
    if (!(flags & UI_LIST_NO_GAPS))
        list->gap_ = std::max(2.0f, std::floor(0.2f * PFontEngine::ScaledSize(1) + 0.5f));
    list->SetSpacing(list->gap_);
    return list;
}

void UIList::InitMetrics() {
    const SystemTextMetrics m = SystemTextMetrics::Get();
    inset_ = indent_ = static_cast<float>(m.lineHeight);
    if (flags_ & UI_LIST_NO_GAPS) inset_ = indent_ = gap_ = 0;
    SetSpacing(gap_);
    // The data starts with no height, as there are no rows yet.
    SetDataRect(PRect(0, 0, 64000, 0), 1, 1, false);
    MakeExpanderIcons(&expandedIcon_, &collapsedIcon_, static_cast<int32_t>(m.textHeight));
}

UIList::~UIList() {
    // The scroller, the hover timer and the global listener go first, so that none of them can
    // call into a list being torn down.
    scroller_.Stop();
    if (UIWindowBase* window = Window()) {
        if (hoverTimer_ != nullptr) window->RemoveAnimation(hoverTimer_);
        if (globalListener_) window->UnregisterGlobalMouseListener(this);
    }
    ClosePendingPopup();
    // Rows that draw themselves and embedded elements go with the element tree; the rows
    // that carry an element, and whatever was inserted without joining the tree, go here.
    for (UIListItem* item : items_) {
        UIElement* element = item->Element();
        if (element != nullptr) {
            if (element->Parent() != this) delete element;
            delete item;
        } else if (item->Parent() != this) {
            delete item;
        }
    }
    items_.clear();
}

void UIList::MakeExpanderIcons(const PBufferWindow** expanded, const PBufferWindow** collapsed,
                               int32_t size) {
    const uint32_t colour = ResolveWidgetColor(0xfc014e, 0xffa0a0a0);
    // The list keeps these icons as const pointers and does not free them in its destructor.
    if (expanded != nullptr) *expanded = GetIcon(IconCode("lstv"), colour, size, size);
    if (collapsed != nullptr) *collapsed = GetIcon(IconCode("lst>"), colour, size, size);
}

// What stands for the row in the element tree: the element it carries, or the row itself when it
// draws its own content. Adding, sizing and detaching work on this.
UIElement* UIList::Shown(UIListItem* item) const {
    return item->Element() != nullptr ? item->Element() : item;
}

// An index out of range gives null, so the -1 of a failed IndexOf can be passed straight in.
UIListItem* UIList::ItemAt(int32_t index) const {
    if (index < 0 || index >= CountItems()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

// A linear search that only compares pointers and never reads the row passed in; RemoveOne relies
// on that.
int32_t UIList::IndexOf(const UIListItem* item) const {
    auto found = std::find(items_.begin(), items_.end(), item);
    return found == items_.end() ? -1 : static_cast<int32_t>(found - items_.begin());
}

// items_ holds the hierarchy flattened: a parent's subtree is the run of deeper rows right after
// it. The row's place is found first, then it is inserted, sized, added to the element tree and
// laid out. Under a parent the position counts that parent's direct children, and a negative one
// means after the last child's subtree.
UIListItem* UIList::InsertItem(UIListItem* item, int position, UIListItem* parent, bool noChild) {
    if (item == nullptr) return nullptr;
    size_t at = items_.size();
    if (parent != nullptr) {
        item->parentItem_ = parent;
        item->level_ = static_cast<int16_t>(parent->level_ + 1);
        ++parent->childrenCount_;
        const int32_t p = IndexOf(parent);
        // A parent that is not in this list still sets the level and is counted, but the row then
        // goes to the end.
        if (p >= 0) {
            const size_t pi = static_cast<size_t>(p);
            // The parent's children, in order (the row itself is counted but not placed yet).
            std::vector<size_t> children;
            for (size_t i = pi + 1; i < items_.size() && items_[i]->level_ > parent->level_; ++i)
                if (items_[i]->parentItem_ == parent) children.push_back(i);
            // After the subtree of the child at c: before the first later row not deeper.
            auto afterSubtree = [this](size_t c) {
                // With levels 0, 1, 2, 2, 1 and c = 1, the scan passes both rows of level 2 and
                // returns 4.
                size_t i = c + 1;
                while (i < items_.size() && items_[i]->level_ > items_[c]->level_) ++i;
                return i;
            };
            if (children.empty()) {
                at = pi + 1;
            } else if (position < 0) {
                at = afterSubtree(children.back());
            } else {
                // A position past the last child picks the last child.
                const size_t c = static_cast<size_t>(position) < children.size()
                                     ? children[static_cast<size_t>(position)]
                                     : children.back();
                if (c + 1 >= items_.size())
                    at = items_.size();
                else if (items_[c + 1]->level_ <= items_[c]->level_)
                    at = c;
                else
                    at = afterSubtree(c);
            }
        }
    } else if (position >= 0 && static_cast<size_t>(position) < items_.size()) {
        // Without a parent the position is an index among all rows, nested ones included; a
        // negative or too large one appends.
        at = static_cast<size_t>(position);
    }
    // A row appended to rows placed as they stand needs only its own place.
    const bool appended = placed_.valid && placed_.count == CountItems() && at == items_.size();
    // The stored placement no longer fits once a row is added; appended has already read it above.
    placed_.valid = false;
    items_.insert(items_.begin() + static_cast<ptrdiff_t>(at), item);
    item->list_ = this;
    // The list pointer is set before sizing because a row may ask for its list while measuring, as
    // RowPreferredWidth does.
    SizeNewRow(item);
    if (!noChild) {
        UIElement* shown = Shown(item);
        if (autoLayout_)
            AddChild(shown);
        else
            AddChildSimple(shown, -1);
    }
    UpdateRowVisibility(item);
    // Outside a window, or with automatic layout off, the row waits for a later layout. A plain
    // append first tries to place just the new row and falls back to the full layout when that
    // returns false.
    if (autoLayout_ && Window() != nullptr && !(appended && LayoutAppended())) LayoutItems(false);
    return item;
}

// A group computes its limits and is laid out at its preferred size; anything else measures itself
// and is resized to the result.
void UIList::SizeNewRow(UIListItem* item) {
    UIElement* shown = Shown(item);
    if (shown->GroupType() != UI_NOT_GROUP) {
        shown->ComputeLimits();
        shown->Relayout(shown->PrefW(), shown->PrefH());
    } else {
        shown->ComputeOwnSize();
        shown->ResizeTo(shown->PrefW(), shown->PrefH(), false);
    }
}

UIListItem* UIList::AddStringItem(const char* text, int position, UIListItem* parent, PFont* font) {
    return InsertItem(new UIStringItem(text, font), position, parent, false);
}

UIListItem* UIList::AddElementItem(UIElement* element, int position, UIListItem* parent) {
    return InsertItem(new UIListItem(this, element), position, parent, false);
}

void UIList::RemoveOne(UIListItem* item) {
    // These pointers are dropped before the row goes, so that neither is left pointing at it.
    if (popupRow_ == item) popupRow_ = nullptr;
    if (hoveredRow_ == item) hoveredRow_ = nullptr;
    const int32_t index = IndexOf(item);
    if (index < 0) return;
    items_.erase(items_.begin() + index);
    placed_.valid = false;
    // RemoveItem deletes a parent before its children, so parentItem_ may point to a row already
    // gone. The search only compares pointers, and the count is touched only when the parent is
    // still listed.
    if (item->parentItem_ != nullptr && IndexOf(item->parentItem_) >= 0)
        --item->parentItem_->childrenCount_;
    if (item->Element() != nullptr) {
        UIElement* element = item->Element();
        if (element->Parent() == this)
            RemoveChild(element, false);
        else
            delete element;
        delete item;
    } else if (item->Parent() == this) {
        RemoveChild(item, false);
    } else {
        delete item;
    }
}

void UIList::RemoveItem(UIListItem* item, bool withDescendants) {
    if (item == nullptr || IndexOf(item) < 0) return;
    RemoveOne(item);
    // The rows below it; a nested removal may take more than one at a time.
    for (size_t i = 0; i < items_.size();) {
        UIListItem* row = items_[i];
        if (row->parentItem_ != item) {
            ++i;
            continue;
        }
        if (withDescendants) {
            // The index stays, because the rows after the removed ones have moved down into this
            // slot.
            RemoveItem(row, true);
        } else {
            row->parentItem_ = nullptr;
            ++i;
        }
    }
    if (autoLayout_) LayoutItems(false);
}

void UIList::RemoveItemWithData(UIElement* element) {
    for (UIListItem* item : items_) {
        if (item->Element() == element) {
            // Removal changes items_ under the loop, so it has to end here; only the first match
            // goes, and its children stay.
            RemoveItem(item, false);
            return;
        }
    }
}

void UIList::RemoveAllItems() {
    std::vector<UIListItem*> items;
    // From here the list counts as empty, while the local vector still reaches the rows for the
    // clean-up.
    items.swap(items_);
    placed_.valid = false;
    popupRow_ = nullptr;
    hoveredRow_ = nullptr;
    // A kept row leaves the tree with what it shows: its element stays with it.
    for (UIListItem* item : items) {
        if (!item->keepOnClear_) continue;
        UIElement* shown = Shown(item);
        if (shown->Parent() == this) DetachChild(shown, false);
        item->list_ = nullptr;
        item->parentItem_ = nullptr;
    }
    // What is left in the tree are the other rows' elements and self-drawn rows; the rest
    // (rows carrying an element, anything inserted without joining the tree) goes here.
    std::vector<UIElement*> outside;
    // Collected before the children are removed, since reading Element or Parent from a row
    // deleted with the tree would be invalid.
    for (UIListItem* item : items) {
        if (item->keepOnClear_) continue;
        UIElement* element = item->Element();
        if (element != nullptr && element->Parent() != this) outside.push_back(element);
        if (element != nullptr || item->Parent() != this) outside.push_back(item);
    }
    RemoveAllChildren(false, true);
    for (UIElement* element : outside) delete element;
}

void UIList::SetExpanded(UIListItem* item, bool expanded) {
    if (item == nullptr || item->expanded_ == expanded) return;
    ClosePendingPopup();
    item->SetExpandedFlag(expanded);
    UpdateAllRowVisibility();
    LayoutItems(false);
    // The callback may delete the list, so no member is touched after it until the watcher says
    // the list is still there.
    const UIElementWatcher watch(this);
    const int32_t index = IndexOf(item);
    if (callback_ != nullptr) {
        callback_(this, UI_LIST_EXPANDED, index);
        if (!watch.Alive()) return;
    }
    Publish(UI_LIST_BIT_EXPANDED, index);
}

// The first pass only decides the direction and the second applies it to all direct children
// alike. With one child expanded and another collapsed, both collapse; the next call expands both.
void UIList::ToggleChildrenExpansion(UIListItem* item) {
    const int32_t start = IndexOf(item);
    if (start < 0) return;
    bool collapse = false;
    for (size_t i = static_cast<size_t>(start) + 1; i < items_.size(); ++i) {
        UIListItem* row = items_[i];
        // Only rows with children count here: an expanded flag on a childless row shows nothing
        // and must not turn the call into a collapse.
        if (row->parentItem_ == item && row->childrenCount_ > 0 && row->expanded_) collapse = true;
    }
    for (size_t i = static_cast<size_t>(start) + 1; i < items_.size(); ++i)
        if (items_[i]->parentItem_ == item) items_[i]->SetExpandedFlag(!collapse);
    UpdateAllRowVisibility();
    LayoutItems(false);
    // A collapse reaches subscribers only; the C callback is called just for the expansion.
    if (collapse) {
        Publish(UI_LIST_BIT_COLLAPSED, start);
        return;
    }
    const UIElementWatcher watch(this);
    if (callback_ != nullptr) {
        callback_(this, UI_LIST_EXPANDED, start);
        if (!watch.Alive()) return;
    }
    Publish(UI_LIST_BIT_EXPANDED, start);
}

// Closes an open row popup on these three codes and ignores any other.
void UIList::Notify(uint32_t code) {
    if (code == IconCode("Drag") || code == IconCode("Hide") || code == IconCode("Remo"))
        ClosePendingPopup();
}
