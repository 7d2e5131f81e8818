// Which rows the list shows: those under expanded ancestors that pass the filter text and
// the filter predicate. A row that passes shows the chain of rows above it.
#include <utility>

#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

void UIList::UpdateRowVisibility(UIListItem* item) {
    if (item == nullptr) return;
    for (UIListItem* up = item->ParentItem(); up != nullptr; up = up->ParentItem()) {
        if (!up->IsExpanded()) {
            item->SetVisibleRow(false);
            return;
        }
    }
    const bool fails = (!filterText_.IsEmpty() && item->FailsTextFilter(filterText_.String())) ||
                       (filterFunction_ && filterFunction_(item));
    item->SetVisibleRow(!fails);
    if (fails) return;
    for (UIListItem* up = item->ParentItem(); up != nullptr; up = up->ParentItem())
        up->SetVisibleRow(true);
}

void UIList::UpdateAllRowVisibility() {
    for (UIListItem* item : items_) UpdateRowVisibility(item);
}

void UIList::SetAllExpandedFlags() {
    for (UIListItem* item : items_) item->SetExpandedFlag(true);
}

void UIList::SetFilterText(const char* text) {
    filterText_ = text != nullptr ? text : "";
    if (!filterText_.IsEmpty()) SetAllExpandedFlags();
    UpdateAllRowVisibility();
    LayoutItems(false);
}

void UIList::SetFilterFunction(std::function<bool(UIListItem*)> function) {
    filterFunction_ = std::move(function);
    if (filterFunction_) SetAllExpandedFlags();
    UpdateAllRowVisibility();
    LayoutItems(false);
}
