#pragma once
// EditorPages: the main window's four pages under the status line (Edit, Controllers,
// Settings, Presets) and the row of buttons that switches between them; one page is shown
// at a time. Built and switched on the window's thread, under its lock.

#include <cstdint>
#include <functional>

class EditingContext;
class UIButton;
class UIElement;
class UIWindowBase;

class EditorPages {
public:
    enum Page : int32_t {
        kPageEdit = 0,
        kPageControllers = 1,
        kPageSettings = 2,
        kPagePresets = 3
    };
    static constexpr int32_t kPageCount = 4;

    // window may be null (no window: nothing is built or shown).
    EditorPages(UIWindowBase* window, EditingContext& editing)
        : window_(window), editing_(editing) {}

    // The status line into root: the page buttons, then what buildStatus adds to the line.
    void BuildStatusLine(UIElement* root, const std::function<void(UIElement*)>& buildStatus);
    // The pages into root, the Edit page shown.
    void BuildPages(UIElement* root);
    // Shows one page and hides the others; nothing for the page already shown.
    void SelectPage(int32_t page);
    int32_t CurrentPage() const { return page_; }
    // The pages and their buttons as built (null before they are).
    UIElement* PageElement(int32_t page) const;
    UIButton* PageButton(int32_t page) const;

private:
    UIElement* BuildPage(UIElement* root);

    UIWindowBase* window_;
    EditingContext& editing_;
    int32_t page_ = kPageEdit;
    UIElement* pages_[kPageCount] = {};
    UIButton* pageButtons_[kPageCount] = {};
};
