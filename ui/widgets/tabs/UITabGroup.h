#pragma once
// UITabGroup: a strip of tabs across the top and, below it, the page of the selected tab;
// the other pages stay children but are hidden. Each tab is a small cached image made by
// a replaceable painter through a display list, and presses are tested against the
// opaque pixels of those images, so overlapping tab shapes behave as they look and a
// press on a transparent corner reaches the tab (or the element) behind it.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/core/element/UIElement.h"

class PBufferWindow;
class PDirectRenderer;
class PFont;
class PString;
class UITabGroup;

constexpr int32_t UI_TAB_GROUP = 6;

// Style bits.
enum UITabGroupStyle : int32_t {
    UI_TABS_NO_STRIP = 0x1,  // 0x1 or 0x2: the strip is not drawn, its height still kept
    UI_TABS_NO_STRIP_TOO = 0x2,
    UI_TABS_WRAP = 0x8,               // further rows when a tab would pass the right edge
    UI_TABS_EQUAL_WIDTH = 0x10,       // every tab as wide as the widest
    UI_TABS_COMPACT = 0x20,           // less padding
    UI_TABS_SHARED_PAGE_SIZE = 0x40,  // one remembered page size, the group's preferred size
    UI_TABS_RESIZE_TO_PAGE = 0x80,    // selecting resizes the group to the page
};

// What a tab's callback is told when its page is shown or hidden.
constexpr uint32_t kTabSelectedCode = 0x53656c65;    // 'Sele'
constexpr uint32_t kTabDeselectedCode = 0x44657365;  // 'Dese'

using UITabCallback = void (*)(UITabGroup*, int32_t index, uint32_t code);
using UITabSelectionCallback = void (*)(UITabGroup*, int32_t index);

struct UITabRecord {
    UITabRecord();
    ~UITabRecord();
    UITabRecord(const UITabRecord&) = delete;
    UITabRecord& operator=(const UITabRecord&) = delete;
    void DropImage();

    UIElement* page = nullptr;  // a child of the group
    PString* label = nullptr;
    // The tab's display list; its bounds are the tab's rectangle relative to the group.
    PDirectRenderer* renderer = nullptr;
    PBufferWindow* image = nullptr;  // framed at the renderer's bounds
    bool ownsImage = false;
    float advance = 0;  // to the next tab: the width less the overlap
    bool customSelected = false;
    uint32_t selectedFill = 0, selectedText = 0;
    bool pageHidden = false;
    bool tabHidden = false;
    UITabCallback callback = nullptr;
    float savedWidth = 0, savedHeight = 0;
};

// Makes the display list of one tab; width and height not above 0 ask for natural size.
using UITabPainter = PDirectRenderer* (*)(UITabGroup*, const char* label, float* advance,
                                          float width, float height, bool selected,
                                          UITabRecord* tab);

class UITabGroup : public UIElement {
public:
    explicit UITabGroup(int32_t style);
    ~UITabGroup() override;

    // Tabs. A null label takes the page's name.
    void AddTab(const char* label, UIElement* page, int32_t index, UITabCallback callback);
    void RemoveTab(int32_t index);
    void SetTabLabel(int32_t index, const char* label);
    void ReplacePage(int32_t index, UIElement* page);
    void ShowTab(int32_t index);
    void HideTab(int32_t index);
    void SelectTab(int32_t index, bool force);
    int32_t SelectedTab() const { return selected_; }

    int32_t CountTabs() const { return static_cast<int32_t>(tabs_.size()); }
    UIElement* PageAt(int32_t index) const;
    const UITabRecord* TabAt(int32_t index) const;
    int32_t IndexOfLabel(const char* text) const;
    int32_t IndexOfPageName(const char* text) const;
    int32_t IndexOfPageTag(int32_t tag) const;

    // Remembered page sizes.
    void SetPageSize(int32_t index, float width, float height);
    void SetPageSizeByLabel(const char* label, float width, float height);
    bool GetSavedPageSize(int32_t index, float* width, float* height, PString* label) const;
    bool GetPageSize(int32_t index, float* width, float* height, PString* label) const;

    // Appearance. The colour setters leave the images alone: the next draw rebuilds them
    // when the theme changed, otherwise DropTabImages or a relabel does.
    int32_t Style() const { return style_; }
    void SetStyle(int32_t style);
    void SetBackgroundColor(uint32_t colour) { background_ = colour; }
    uint32_t BackgroundColor() const { return background_; }
    void SetLineColor(uint32_t colour);
    uint32_t LineColor() const { return lineColour_; }
    void SetTabColors(uint32_t unselected, uint32_t selected);
    void SetTextColors(uint32_t unselected, uint32_t selected, PFont* font);
    void SetTabSelectedColors(int32_t index, uint32_t fill, uint32_t text);
    void GetColors(uint32_t* unselected, uint32_t* selected, uint32_t* unselectedText,
                   uint32_t* selectedText, uint32_t* unselectedShading, uint32_t* selectedShading,
                   PFont** font) const;
    PFont* Font() const { return font_; }
    void SetTabPainter(UITabPainter painter) { painter_ = painter; }
    void SetSelectionCallback(UITabSelectionCallback callback) { selectionCallback_ = callback; }
    void SelectionCallback(UITabSelectionCallback* out) const { *out = selectionCallback_; }
    int32_t DropTabImages();

    float RowHeight() const { return rowHeight_; }
    int32_t RowCount() const { return rowCount_; }
    float StripHeight() const { return rowHeight_ * static_cast<float>(rowCount_); }

    // Whether a point (window coordinates) lies on an opaque pixel of a visible tab.
    bool HitsTab(PPoint where);
    void BuildTabStrip(PRect r);
    void LayoutPages(PRect r);

    static PDirectRenderer* DefaultTabPainter(UITabGroup* group, const char* label, float* advance,
                                              float width, float height, bool selected,
                                              UITabRecord* tab);

    void ScaleChanged() override;
    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    bool AcceptsMouseDownAt(PPoint where) override { return HitsTab(where); }
    bool LayoutChildren(float w, float h) override;
    void ComputeLimits() override;

private:
    bool ValidIndex(int32_t index) const { return index >= 0 && index < CountTabs(); }
    void DiscardRenderers();
    void PaintTab(UITabRecord& tab, int32_t index, float width, float height);
    // The visible tab whose image is opaque at the group-relative point, last first; -1.
    int32_t TabUnder(PPoint relative) const;
    bool OpaqueAt(const UITabRecord& tab, PPoint relative) const;
    void LayoutPagesIfShown();

    std::vector<std::unique_ptr<UITabRecord>> tabs_;
    int32_t style_;
    int32_t selected_ = 0;
    float rowHeight_ = 0;
    int32_t rowCount_ = 1;
    float builtWidth_ = 0;  // the width the rows were last placed in
    uint32_t background_ = 0xf00000;
    UITabPainter painter_ = &UITabGroup::DefaultTabPainter;
    UITabSelectionCallback selectionCallback_ = nullptr;
    uint32_t lineColour_ = 0x80787878;
    uint32_t unselected_ = 0xe00000, selectedColour_ = 0xe10000;
    uint32_t unselectedText_ = 0xe20000, selectedText_ = 0xe30000;
    PFont* font_ = nullptr;
    uint32_t snapshotColour_ = 0;
    uint32_t snapshotShading_[2] = {0xffffffff, 0xffffffff};
};
