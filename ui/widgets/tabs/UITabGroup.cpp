/*
 * Keeps the list of tabs in a tab group: adds, removes, relabels and finds tabs, swaps their pages
 * and stores page sizes and colours. Each record pairs a page with a cached drawing of its tab. A
 * new label or new selected colours for one tab delete that drawing, and LayoutPagesIfShown then
 * runs LayoutPages, which paints what is missing and places the selected page below the strip.
 * Without a window and a real width that step is skipped, and the change waits for a later layout.
 */
#include "ui/widgets/tabs/UITabGroup.h"

#include <cstring>

#include "base/chunks/PBufferWindow.h"
#include "base/strings/PString.h"
#include "ui/core/icons/PDirectRenderer.h"
#include "ui/core/text/PFont.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

UITabRecord::UITabRecord() = default;

// Defined here because the header only forward-declares the deleted types. The page is not
// deleted: the record merely points at it.
UITabRecord::~UITabRecord() {
    delete label;
    delete renderer;
    DropImage();
}

// Deletes the image only if the record owns it, then clears both fields, so a second call does
// nothing.
void UITabRecord::DropImage() {
    if (ownsImage) delete image;
    image = nullptr;
    ownsImage = false;
}

UITabGroup::UITabGroup(int32_t style)
    : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW | UI_REQUIRES_MOUSE_DOWN_EVENTS, 1,
                UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      style_(style) {
    // LayoutChildren checks this type before it lays out the pages.
    SetGroupType(UI_TAB_GROUP);
    // Presses on empty strip space or transparent tab corners go to what lies behind.
    SetFlags(Flags() | UI_ASK_ACCEPTS_MOUSE_DOWN);
}

UITabGroup::~UITabGroup() {
    if (font_ != nullptr) font_->Release();
    tabs_.clear();
}

// An index below 0 or past the count appends: with three tabs, -1 and 9 both append, and 1 inserts
// before the second tab. The new record counts its page as shown, so the next BuildTabStrip hides
// it unless it is the selected one.
void UITabGroup::AddTab(const char* label, UIElement* page, int32_t index, UITabCallback callback) {
    if (page == nullptr) return;
    auto tab = std::make_unique<UITabRecord>();
    tab->page = page;
    const char* text = label != nullptr ? label : page->Name();
    tab->label = new PString(text != nullptr ? text : "");
    tab->callback = callback;
    if (index < 0 || index > CountTabs())
        tabs_.push_back(std::move(tab));
    else
        tabs_.insert(tabs_.begin() + index, std::move(tab));
    if (page->Window() == nullptr && page->Parent() != this) AddChild(page);
    LayoutPagesIfShown();
}

// The constructor's frame is 1 wide, so a width of 1 or less means the group has not been laid
// out.
void UITabGroup::LayoutPagesIfShown() {
    if (Window() != nullptr && Frame().Width() > 1) LayoutPages(Frame());
}

// Works out the selection before the list shifts. With tab 2 selected, removing tab 0 gives 1;
// removing tab 2 gives 1 if it was the last, otherwise stays 2, now the tab that followed.
void UITabGroup::RemoveTab(int32_t index) {
    if (!ValidIndex(index)) return;
    int32_t next = selected_;
    if (index < selected_)
        next = selected_ - 1;
    else if (index == selected_ && index == CountTabs() - 1 && index > 0)
        next = index - 1;
    // The record leaves the list first but lives until its page has been detached, because the
    // page pointer is read from it.
    std::unique_ptr<UITabRecord> tab = std::move(tabs_[static_cast<size_t>(index)]);
    tabs_.erase(tabs_.begin() + index);
    if (tab->page != nullptr && tab->page->Parent() == this) RemoveChild(tab->page, true);
    tab.reset();
    selected_ = next;
    // Forced, because next already equals selected_ and SelectTab would otherwise return before
    // showing the page now at that index.
    SelectTab(next, true);
    LayoutPagesIfShown();
    Invalidate(false);
}

void UITabGroup::SetTabLabel(int32_t index, const char* label) {
    if (!ValidIndex(index)) return;
    UITabRecord& tab = *tabs_[static_cast<size_t>(index)];
    const char* text = label != nullptr ? label : (tab.page ? tab.page->Name() : nullptr);
    tab.label->SetTo(text != nullptr ? text : "");
    // Without this the next build would reuse the drawing with the old text.
    delete tab.renderer;
    tab.renderer = nullptr;
    LayoutPagesIfShown();
}

// The tab keeps its label and callback; only the page changes.
void UITabGroup::ReplacePage(int32_t index, UIElement* page) {
    if (!ValidIndex(index) || page == nullptr) return;
    UIWindowBase* window = Window();
    const bool locked = window != nullptr && !window->IsLockedByCaller();
    if (locked && !window->LockWindow()) return;
    UITabRecord& tab = *tabs_[static_cast<size_t>(index)];
    if (tab.page != nullptr && tab.page->Parent() == this) RemoveChild(tab.page, false);
    tab.page = page;
    AddChild(page);
    // Makes the next BuildTabStrip hide the new page if its tab is not selected.
    tab.pageHidden = false;
    LayoutPagesIfShown();
    if (locked) window->UnlockWindow();
}

void UITabGroup::ShowTab(int32_t index) {
    if (!ValidIndex(index)) return;
    tabs_[static_cast<size_t>(index)]->tabHidden = false;
    LayoutPagesIfShown();
}

// Takes the tab out of the strip only. The selection stays, and a selected page remains visible.
void UITabGroup::HideTab(int32_t index) {
    if (!ValidIndex(index)) return;
    tabs_[static_cast<size_t>(index)]->tabHidden = true;
    LayoutPagesIfShown();
}

UIElement* UITabGroup::PageAt(int32_t index) const {
    return ValidIndex(index) ? tabs_[static_cast<size_t>(index)]->page : nullptr;
}

const UITabRecord* UITabGroup::TabAt(int32_t index) const {
    return ValidIndex(index) ? tabs_[static_cast<size_t>(index)].get() : nullptr;
}

int32_t UITabGroup::IndexOfLabel(const char* text) const {
    if (text == nullptr) return -1;
    for (int32_t i = 0; i < CountTabs(); ++i)
        if (std::strcmp(tabs_[static_cast<size_t>(i)]->label->String(), text) == 0) return i;
    return -1;
}

int32_t UITabGroup::IndexOfPageName(const char* text) const {
    if (text == nullptr) return -1;
    for (int32_t i = 0; i < CountTabs(); ++i) {
        const UIElement* page = tabs_[static_cast<size_t>(i)]->page;
        if (page != nullptr && page->Name() != nullptr && std::strcmp(page->Name(), text) == 0)
            return i;
    }
    return -1;
}

int32_t UITabGroup::IndexOfPageTag(int32_t tag) const {
    for (int32_t i = 0; i < CountTabs(); ++i) {
        const UIElement* page = tabs_[static_cast<size_t>(i)]->page;
        if (page != nullptr && page->GroupIndex() == tag) return i;
    }
    return -1;
}

// With the shared style the size goes to all tabs, whatever the index; otherwise an index that
// matches no tab changes nothing.
void UITabGroup::SetPageSize(int32_t index, float width, float height) {
    for (int32_t i = 0; i < CountTabs(); ++i) {
        if (i != index && (style_ & UI_TABS_SHARED_PAGE_SIZE) == 0) continue;
        tabs_[static_cast<size_t>(i)]->savedWidth = width;
        tabs_[static_cast<size_t>(i)]->savedHeight = height;
    }
}

void UITabGroup::SetPageSizeByLabel(const char* label, float width, float height) {
    SetPageSize(IndexOfLabel(label), width, height);
}

// Returns true for a valid index even when no size is saved; width and height are then left as the
// caller set them.
bool UITabGroup::GetSavedPageSize(int32_t index, float* width, float* height,
                                  PString* label) const {
    if (!ValidIndex(index)) return false;
    const UITabRecord& tab = *tabs_[static_cast<size_t>(index)];
    if (label != nullptr) *label = *tab.label;
    if (tab.savedWidth > 0 && tab.savedHeight > 0) {
        if (width != nullptr) *width = tab.savedWidth;
        if (height != nullptr) *height = tab.savedHeight;
    }
    return true;
}

bool UITabGroup::GetPageSize(int32_t index, float* width, float* height, PString* label) const {
    if (!ValidIndex(index)) return false;
    const UITabRecord& tab = *tabs_[static_cast<size_t>(index)];
    if (label != nullptr) *label = *tab.label;
    if (tab.page != nullptr) {
        if (width != nullptr) *width = tab.page->Frame().Width();
        if (height != nullptr) *height = tab.page->Frame().Height();
    }
    return true;
}

void UITabGroup::SetStyle(int32_t style) {
    style_ = style;
    Invalidate(false);
}

void UITabGroup::SetLineColor(uint32_t colour) {
    lineColour_ = colour;
    Invalidate(false);
}

void UITabGroup::SetTabColors(uint32_t unselected, uint32_t selected) {
    unselected_ = unselected;
    selectedColour_ = selected;
}

void UITabGroup::SetTextColors(uint32_t unselected, uint32_t selected, PFont* font) {
    unselectedText_ = unselected;
    selectedText_ = selected;
    if (font != nullptr) {
        // Retained before the old font is released, so passing the current font again cannot drop
        // its last reference.
        font->Retain();
        if (font_ != nullptr) font_->Release();
        font_ = font;
    }
}

void UITabGroup::SetTabSelectedColors(int32_t index, uint32_t fill, uint32_t text) {
    if (!ValidIndex(index)) return;
    UITabRecord& tab = *tabs_[static_cast<size_t>(index)];
    tab.customSelected = true;
    tab.selectedFill = fill;
    tab.selectedText = text;
    delete tab.renderer;
    tab.renderer = nullptr;
    LayoutPagesIfShown();
}

int32_t UITabGroup::DropTabImages() {
    for (auto& tab : tabs_) {
        delete tab->renderer;
        tab->renderer = nullptr;
        tab->DropImage();
    }
    return CountTabs();
}

// Leaves the images in place: OpaqueAt can still test them, but Render skips a tab without a
// renderer until BuildTabStrip repaints it.
void UITabGroup::DiscardRenderers() {
    for (auto& tab : tabs_) {
        delete tab->renderer;
        tab->renderer = nullptr;
    }
}
