// The main window's pages and the buttons that switch between them.

#include "editor/main/EditorPages.h"

#include "editor/main/EditingContext.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr uint32_t kPageFlags = UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN;
const char* const kPageNames[EditorPages::kPageCount] = {"Edit", "Controllers", "Settings",
                                                         "Presets"};

}  // namespace

void EditorPages::BuildStatusLine(UIElement* root,
                                  const std::function<void(UIElement*)>& buildStatus) {
    UIElement* line = UIElement::UIElementGroup(UI_HORIZONTAL, "statusline", 0, 0);
    line->SetMargins(6, 4, 6, 4);
    line->SetSpacing(4);
    for (int32_t page = 0; page < kPageCount; ++page) {
        UIButton* button = UIButton::UIButtonWithHandler(
            kPageNames[page], [this, page](UIButton*) { SelectPage(page); });
        // A radio row: the shown page's button stays on whatever the pointer does, and a
        // click on it changes nothing.
        button->SetButtonFlags(kButtonToggle | kButtonRadio);
        pageButtons_[page] = button;
        line->AddChild(button);
    }
    buildStatus(line);
    root->AddChild(line);
}

void EditorPages::BuildPages(UIElement* root) {
    for (int32_t page = 0; page < kPageCount; ++page) pages_[page] = BuildPage(root);
    pages_[kPageEdit]->SetFlags(pages_[kPageEdit]->Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS);
    pages_[kPageEdit]->SetName("workspace");
    pages_[kPageControllers]->SetName("controllers");
    pages_[kPagePresets]->SetName("presets");
    pages_[kPagePresets]->SetMargins(10, 10, 10, 10);
    pages_[kPageControllers]->SetMargins(10, 10, 10, 10);
    for (int32_t page = kPageControllers; page < kPageCount; ++page) pages_[page]->Hide();
    page_ = kPageEdit;
    pageButtons_[kPageEdit]->SetStateQuiet(1);
}

UIElement* EditorPages::BuildPage(UIElement* root) {
    // Weight 0: a group shares the root's room in proportion to what it prefers, and a
    // weight would hand it only what is left after that (nothing), one pixel high.
    UIElement* page = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    page->SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0);
    page->SetFlags(page->Flags() | kPageFlags);
    root->AddChild(page);
    return page;
}

UIElement* EditorPages::PageElement(int32_t page) const {
    return page >= 0 && page < kPageCount ? pages_[page] : nullptr;
}

UIButton* EditorPages::PageButton(int32_t page) const {
    return page >= 0 && page < kPageCount ? pageButtons_[page] : nullptr;
}

void EditorPages::SelectPage(int32_t page) {
    if (page == page_ || page < 0 || page >= kPageCount || window_ == nullptr) return;
    if (!window_->LockWindow()) return;
    for (int32_t i = 0; i < kPageCount; ++i) {
        if (pageButtons_[i] != nullptr) pageButtons_[i]->SetStateQuiet(i == page ? 1 : 0);
    }
    UIElement* shown = PageElement(page);
    for (int32_t i = 0; i < kPageCount; ++i) {
        UIElement* element = PageElement(i);
        if (element != nullptr && element != shown && !element->IsHidden()) element->Hide();
    }
    if (shown != nullptr && shown->IsHidden()) shown->Show();
    page_ = page;
    // The assignments may have changed anywhere since the list was last shown.
    if (page == kPageControllers) editing_.UpdateControllerList();
    window_->ScheduleLayout(nullptr, 0, PPoint());
    window_->UnlockWindow();
}
