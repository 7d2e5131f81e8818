// Choosing a tab: selection with its callbacks, presses on the strip and the hit test the
// window's press search asks.
#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/icons/PDirectRenderer.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/tabs/UITabGroup.h"

void UITabGroup::SelectTab(int32_t index, bool force) {
    if (index < 0) return;
    // With three tabs, index 7 becomes 2; with one tab or none, the result is 0.
    index = CountTabs() < 2 ? 0 : std::min(index, CountTabs() - 1);
    // Choosing the tab already chosen changes nothing and tells nobody.
    if (!force && index == selected_) return;
    UIWindowBase* window = Window();
    {
        // Redraws wait until the whole hide-and-show has happened.
        UIWindowLockGuard guard(window, true);
        // Without the lock nothing has changed yet, so selected_ stays and no callback runs.
        if (window != nullptr && !guard.Locked() && !window->IsLockedByCaller()) return;
        if (force || index != selected_) {
            const bool shared = (style_ & UI_TABS_SHARED_PAGE_SIZE) != 0;
            for (int32_t i = 0; i < CountTabs(); ++i) {
                UITabRecord& tab = *tabs_[static_cast<size_t>(i)];
                if (tab.page == nullptr) continue;
                if (i == index) {
                    if (!tab.pageHidden) continue;
                    // Called before the page is shown, and while selected_ still holds the
                    // previous tab.
                    if (tab.callback != nullptr) tab.callback(this, i, kTabSelectedCode);
                    tab.page->Show();
                    tab.pageHidden = false;
                } else {
                    if (tab.pageHidden) continue;
                    if (tab.callback != nullptr) tab.callback(this, i, kTabDeselectedCode);
                    // The size is remembered for the tab being hidden, or for all tabs with the
                    // shared style, where ComputeLimits later reads it as the preferred size.
                    const float w = tab.page->Frame().Width(), h = tab.page->Frame().Height();
                    for (int32_t j = 0; j < CountTabs(); ++j) {
                        if (j != i && !shared) continue;
                        tabs_[static_cast<size_t>(j)]->savedWidth = w;
                        tabs_[static_cast<size_t>(j)]->savedHeight = h;
                    }
                    tab.page->Hide();
                    tab.pageHidden = true;
                }
                // Reached only by tabs whose page was just shown or hidden: their drawings were
                // made for the other selection state.
                delete tab.renderer;
                tab.renderer = nullptr;
            }
        }
        selected_ = index;
        // Must follow the assignment to selected_: it rebuilds the deleted drawings, which depend
        // on the selection, and measures the newly selected page.
        ComputeLimits();
        if (window != nullptr) {
            const PRect f = Frame();
            if ((style_ & UI_TABS_RESIZE_TO_PAGE) != 0) {
                LayoutPages(PRect(f.left, f.top, f.left + PrefW(), f.top + PrefH()));
                RequestLayout(2, PPoint(PrefW(), PrefH()));
                Invalidate(false);
            } else {
                LayoutPages(f);
            }
        }
    }
    // Runs after the guard's scope has ended, and on a forced call also when the index did not
    // change.
    if (selectionCallback_ != nullptr) selectionCallback_(this, index);
}

// The image frame is relative to the group, like the point. Rounding down turns -0.4 into -1,
// which lies outside a tab starting at 0, where truncation would give 0. Any alpha above 0 counts
// as opaque.
bool UITabGroup::OpaqueAt(const UITabRecord& tab, PPoint relative) const {
    if (tab.tabHidden || tab.image == nullptr) return false;
    const PPoint p(std::floor(relative.x), std::floor(relative.y));
    if (!tab.image->Frame().Contains(p)) return false;
    return (tab.image->GetPixel(p) >> 24) != 0;
}

// Searches from the last tab because Render draws unselected tabs in ascending order, so a later
// one covers the edge of its neighbour.
int32_t UITabGroup::TabUnder(PPoint relative) const {
    for (int32_t i = CountTabs() - 1; i >= 0; --i)
        if (OpaqueAt(*tabs_[static_cast<size_t>(i)], relative)) return i;
    return -1;
}

void UITabGroup::MouseDown(PPoint where, int, int, int) {
    UIWindowBase* window = Window();
    const bool take = window != nullptr && !window->IsLockedByCaller();
    if (take && !window->LockWindow()) return;
    const PPoint relative(where.x - Frame().left, where.y - Frame().top);
    int32_t hit = -1;
    // The selected tab lies over its neighbours, so it wins where it is opaque.
    if (!(ValidIndex(selected_) && OpaqueAt(*tabs_[static_cast<size_t>(selected_)], relative)))
        hit = TabUnder(relative);
    // Released before SelectTab, which takes its own lock and runs callbacks. A press on the
    // selected tab leaves hit at -1 and ends here.
    if (take) window->UnlockWindow();
    if (hit >= 0) SelectTab(hit, false);
}

bool UITabGroup::HitsTab(PPoint where) {
    UIWindowBase* window = Window();
    // Another thread than the window's owner tests without the lock rather than wait.
    const bool take = window != nullptr && !window->IsLockedByCaller() && window->LockWindow();
    const PPoint relative(where.x - Frame().left, where.y - Frame().top);
    // The selected tab needs no priority here, since only whether some tab was hit matters.
    const bool hit = TabUnder(relative) >= 0;
    if (take) window->UnlockWindow();
    return hit;
}
