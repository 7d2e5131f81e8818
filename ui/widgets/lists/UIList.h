#pragma once
// UIList: a vertical column of rows (UIListItem) with an optional hierarchy of collapsible
// parent rows, single or multiple selection, a text filter and a filter predicate. It lays
// its rows out itself and publishes their total height as its data rectangle, so that a
// scroll group around it scrolls it; wheel events go to the linked scroll bars. What the
// user does reaches subscribers (Publisher bits) and an optional C callback (codes).
//
// Files: UIList.cpp (rows and hierarchy), UIListLayout.cpp (layout, size, painting),
// UIListSelection.cpp (clicks, selection and events), UIListFilter.cpp (visibility),
// UIListBulk.cpp (operations on many rows at once and position queries), UIListLasso.cpp
// (lasso selection and smooth scrolling), UIListDrag.cpp (dragging rows out),
// UIListDrop.cpp (drag feedback, drops and moving rows).

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "base/containers/TList.h"
#include "base/messaging/Publisher.h"
#include "base/strings/PString.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UISmoothScroller.h"

class PBufferWindow;
class PFont;
class PList;
class PMessage;
class UIList;
class UIListItem;

// (list, event code, row index).
using UIListCallback = void (*)(UIList* list, int32_t code, int32_t index);
using UIListPopupOpener = uint32_t (*)(UIList* list, UIListItem* item);
using UIListPopupCloser = void (*)(UIList* list, uint32_t token);
// Once per row put into a default drag message.
using UIListDragItemHandler = void (*)(UIList* list, UIListItem* row, PMessage* message);
// Paints the drag image; leaving the free-pixels flag clear says the pixels stay the handler's.
using UIListDragImageHandler = void (*)(UIList* list, UIListItem* row, PBufferWindow* image,
                                        bool* freePixels, PPoint* hotspot, PPoint where);
// Rows of another list, or files (no rows), dropped at the point (window coordinates).
using UIListOutsideDropHandler = void (*)(UIList* list, PPoint where, TList<UIListItem*>* rows,
                                          PMessage* message);
// False vetoes moving the row to the target index.
using UIListMoveFilter = bool (*)(UIList* list, UIListItem* row, int32_t target);

// The what code of a message of rows dragged from a list.
constexpr uint32_t kListRowsDragged = 0x55496c69;  // 'UIli'

// List flags.
enum : uint32_t {
    UI_LIST_SINGLE_SELECTION = 0x1,
    UI_LIST_EMPTY_PRESS_DESELECTS = 0x2,
    UI_LIST_DRAG_ROWS = 0x4,
    UI_LIST_TAKE_DROPS = 0x8,
    UI_LIST_DRAG_SELECTION = 0x20,
    UI_LIST_TAKE_FILE_DROPS = 0x40,
    UI_LIST_REPORT_DESELECTED = 0x80,
    UI_LIST_SECONDARY_SELECTS = 0x200,
    UI_LIST_SECONDARY_DOUBLE_IS_SECONDARY = 0x400,
    UI_LIST_FOCUS_PARENTS = 0x800,
    UI_LIST_REPORT_SEEN = 0x1000,
    UI_LIST_NO_GAPS = 0x2000,
    UI_LIST_WIDTH_FROM_FIRST = 0x4000,
    UI_LIST_HEIGHT_FROM_FIRST = 0x8000,
    UI_LIST_STRIPED = 0x10000,
    UI_LIST_FOCUS_ODD_TAGS = 0x20000,
    UI_LIST_GLOBAL_MOTION = 0x40000,
    UI_LIST_SMOOTH_WHEEL = 0x80000,
    UI_LIST_LASSO = 0x100000,
};

// Event codes (C callback) and their subscriber bits.
enum : int32_t {
    UI_LIST_DOUBLE_CLICKED = 1,
    UI_LIST_SELECTED = 2,
    UI_LIST_DESELECTED = 3,
    UI_LIST_SECONDARY_CLICKED = 4,
    UI_LIST_SELECTED_AGAIN = 5,
    UI_LIST_EXPANDED = 6,
    UI_LIST_EMPTY_PRESSED = 7,
};
enum : uint32_t {
    UI_LIST_BIT_DOUBLE_CLICKED = 1,
    UI_LIST_BIT_SELECTED = 2,
    UI_LIST_BIT_DESELECTED = 4,
    UI_LIST_BIT_SECONDARY_CLICKED = 8,
    UI_LIST_BIT_SELECTED_AGAIN = 16,
    UI_LIST_BIT_EXPANDED = 32,
    UI_LIST_BIT_COLLAPSED = 64,
    UI_LIST_BIT_EMPTY_PRESSED = 128,
    UI_LIST_BIT_EMPTY_SECONDARY = 256,
};

constexpr int32_t UI_LIST_GROUP = 5;

class UIList : public UIElement, public Publisher {
public:
    explicit UIList(uint32_t flags);
    // The settings pages' list: a row gap that grows with the font size.
    static UIList* UIListWithCallback(uint32_t flags, UIListCallback callback);
    ~UIList() override;

    uint32_t ListFlags() const { return flags_; }
    void SetListFlags(uint32_t flags) { flags_ = flags; }

    // ---- rows (UIList.cpp) ----
    // Places the row (under parent when given) and takes it over; with noChild the row (or
    // its element) does not join the list's children. Returns the row.
    UIListItem* InsertItem(UIListItem* item, int position, UIListItem* parent, bool noChild);
    UIListItem* AddStringItem(const char* text, int position, UIListItem* parent, PFont* font);
    UIListItem* AddElementItem(UIElement* element, int position, UIListItem* parent);
    // Deletes the row; without descendants its direct children become top-level rows.
    void RemoveItem(UIListItem* item, bool withDescendants);
    void RemoveItemWithData(UIElement* element);
    // Rows kept on clear survive detached, with their elements; no relayout.
    void RemoveAllItems();
    int32_t CountItems() const { return static_cast<int32_t>(items_.size()); }
    UIListItem* ItemAt(int32_t index) const;
    int32_t IndexOf(const UIListItem* item) const;

    // ---- hierarchy ----
    void SetExpanded(UIListItem* item, bool expanded);
    // Collapses the row's child rows when one of them is an expanded parent, else expands
    // them all; the row itself keeps its state.
    void ToggleChildrenExpansion(UIListItem* item);
    void UpdateRowVisibility(UIListItem* item);
    void UpdateAllRowVisibility();

    // ---- filtering (UIListFilter.cpp) ----
    // A non-empty text or a set predicate expands every row.
    void SetFilterText(const char* text);
    const PString& FilterText() const { return filterText_; }
    // True from the function hides the row.
    void SetFilterFunction(std::function<bool(UIListItem*)> function);

    // ---- selection and events (UIListSelection.cpp) ----
    void ClickItem(UIListItem* item, bool toggle, bool immediate, bool openPopUp, bool keepOthers);
    void RangeSelectTo(UIListItem* item, bool immediate);
    void DoubleClickItem(UIListItem* item);
    // Delivers the event the last deferred click left, once.
    void FlushPendingEvent();
    int32_t PendingEventCode() const { return pendingCode_; }
    int32_t PendingEventIndex() const { return pendingIndex_; }
    // -1 deselects every row.
    void DeselectAllExcept(int32_t index);
    void DeselectAllQuiet();
    void SetCallback(UIListCallback callback) { callback_ = callback; }
    UIListCallback GetCallback() const { return callback_; }
    void SetItemPopupHandlers(UIListPopupOpener open, UIListPopupCloser close) {
        popupOpener_ = open;
        popupCloser_ = close;
    }
    UIListPopupOpener ItemPopupOpener() const { return popupOpener_; }
    UIListPopupCloser ItemPopupCloser() const { return popupCloser_; }
    uint32_t PopupToken() const { return popupToken_; }
    void ClosePendingPopup();
    // Where and with which buttons the last press began.
    void RecordPress(PPoint where, int32_t buttons) {
        pressPoint_ = where;
        pressButtons_ = buttons;
    }
    PPoint PressPoint() const { return pressPoint_; }
    int32_t PressButtons() const { return pressButtons_; }

    // ---- bulk operations and queries (UIListBulk.cpp) ----
    // Indices outside the list are ignored. Without notify the pending event becomes code 2.
    void SelectIndex(int32_t index, bool notify);
    void DeselectIndex(int32_t index);
    // Both ends are clamped; either order; notify publishes 2 or 4 with -1.
    void SelectRange(int32_t from, int32_t to, bool notify);
    void DeselectRange(int32_t from, int32_t to, bool notify);
    // The C callback hears code 2 for every row not yet selected, even one that cannot be.
    void SelectAll();
    // The n-th selected row in row order (0-based): its index (-1) or itself (null).
    int32_t SelectedIndex(int32_t n) const;
    UIListItem* SelectedItem(int32_t n) const;
    int32_t CountSelected() const;
    // A new list of the selected rows in row order; the caller deletes it.
    TList<UIListItem*>* GetSelectedItems() const;
    void ExpandIndex(int32_t index);
    void CollapseIndex(int32_t index);
    void ExpandAll();
    void CollapseAll();
    // Collapses the expanded children of the parent (null: the top-level rows). Quiet 0
    // lays out and publishes 64 with the parent's index; otherwise returns at once. Nested
    // calls of a recursive collapse are never quiet. Returns the row count.
    int32_t CollapseChildren(UIListItem* parent, bool recursive, int quiet);
    // Expands the row and its direct children (recursive: its whole subtree), publishing 32
    // for each row it expands. Callers pass depth 0.
    void ExpandItem(UIListItem* row, bool recursive, int depth);
    // qsort over the row pointers (compare gets UIListItem** in const void*); the hierarchy
    // is not taken into account.
    void SortItems(int (*compare)(const void*, const void*));
    void ScrollItemToTop(UIListItem* row);
    // With removeRows the rows are removed first; the row storage is grown to capacity.
    void Reset(int32_t capacity, bool removeRows);
    // Appends every row to out and empties the list. With detach the rows leave the tree
    // with what they show and become the caller's; every other child is deleted. Without,
    // the rows stay children of the list, which still deletes them.
    void TakeAllItems(PList* out, bool detach);
    // Removes this list's rows and takes over the other list's, which is left empty.
    void AdoptItemsFrom(UIList* other);
    // Among the rows shown (visible-row flag), the n-th and its item index.
    UIListItem* VisibleItemAt(int32_t n) const;
    int32_t IndexOfVisibleRow(int32_t n) const;
    bool IsItemFullyVisible(int32_t index) const;
    int32_t IndexOfUserValue(uint64_t value) const;
    UIListItem* FirstChildOf(UIListItem* parent) const;
    int32_t ChildOrdinal(UIListItem* child, UIListItem* parent) const;
    // The next (direction > 0) or previous (< 0) row not deeper than the row at index.
    int32_t SubtreeNeighbour(int32_t index, int32_t direction) const;
    // The row at the list's middle and how far down it the middle lies (0..1).
    int32_t IndexAtMiddle(float* fraction) const;
    int32_t FirstRowBelowTop() const;
    int32_t LastRowAboveBottom() const;

    // ---- lasso and smooth scrolling (UIListLasso.cpp) ----
    // The first shown row whose band (its frame and the gap below) holds y, or -1.
    int32_t IndexAtY(float y) const;
    // The union of the shown rows' frames; (0, 0, -1, -1) when no row is shown.
    void VisibleRowsBounds(PRect* out) const;
    bool LassoActive() const { return lassoActive_; }
    // What the overlay draws; a press on empty space sets it while the lasso runs. Selects
    // nothing by itself.
    void ShowLasso(bool active, PPoint from, PPoint to);
    // The lasso's corners in order.
    PRect LassoRect() const;
    // One frame of the smooth scroller; false ends its animation.
    bool SmoothScrollStep();
    const UISmoothScroller& Scroller() const { return scroller_; }

    // ---- drag and drop (UIListDrag.cpp, UIListDrop.cpp) ----
    // Fills the drag message and image itself.
    std::function<void(UIList*, TList<UIListItem*>* rows, PMessage*, PBufferWindow* image,
                       bool* freePixels, PPoint* hotspot, PPoint where)>
        dragBuilder;
    // As the builder, also choosing the images for copying and linking; false cancels.
    std::function<bool(UIList*, TList<UIListItem*>* rows, PMessage*, PBufferWindow* image,
                       PBufferWindow** copyImage, PBufferWindow** linkImage, bool* freePixels,
                       PPoint* hotspot, PPoint where)>
        secondDragBuilder;
    // Takes every drop of a code the list accepts, with the row under the point or null.
    std::function<void(UIList*, PMessage*, UIListItem*)> dropHandler;
    // After rows of the list were dropped onto it: the rows and the target index.
    std::function<void(TList<UIListItem*>* rows, int32_t target)> movedHandler;
    void SetDragItemHandler(UIListDragItemHandler handler) { dragItemHandler_ = handler; }
    UIListDragItemHandler GetDragItemHandler() const { return dragItemHandler_; }
    void SetDragImageHandler(UIListDragImageHandler handler) { dragImageHandler_ = handler; }
    UIListDragImageHandler GetDragImageHandler() const { return dragImageHandler_; }
    void SetDropHandler(UIListOutsideDropHandler handler) { outsideDropHandler_ = handler; }
    UIListOutsideDropHandler GetDropHandler() const { return outsideDropHandler_; }
    void SetMoveFilter(UIListMoveFilter filter) { moveFilter_ = filter; }
    UIListMoveFilter GetMoveFilter() const { return moveFilter_; }
    // Hovering a dragged message over a row with the has-children hint for this long
    // toggles its expansion.
    void SetHoverExpandDelay(int64_t microseconds);
    // Whether a press on the row may start a drag of it.
    bool CanDragRow(const UIListItem* row) const;
    // From a primary press on the row: waits for the drag to start, runs it, and otherwise
    // performs the deferred click (toggle, keep others: the click's modifiers).
    void DragRow(UIListItem* row, PPoint where, bool deferredClick, bool toggle, bool keepOthers);
    // The shown row whose frame holds the point (-1: none, or outside the list). With a
    // parent only its children count, and the nearest of them wins when none holds it.
    int32_t IndexAtPoint(PPoint where) const;
    int32_t IndexAtPoint(PPoint where, const UIListItem* parent) const;
    // Moves each row (with its descendants) so that it lands before the row at the target
    // index (-1: to the end); see UIListDrop.cpp.
    void MoveItems(TList<UIListItem*>* rows, int32_t target, bool withDescendants);
    // Moves the row's block to after the target row (its subtree); -1 when the target lies
    // inside the block.
    int32_t MoveItem(UIListItem* row, int32_t target, bool withDescendants);
    // The row the pointer hovers during a drag.
    UIListItem* HoveredRow() const { return hoveredRow_; }

    // ---- layout and scrolling (UIListLayout.cpp) ----
    // Without force nothing happens while automatic layout is off.
    void LayoutItems(bool force);
    // Turning it on updates the rows' visibility and lays them out (in a window).
    void SetAutoLayout(bool on);
    bool AutoLayout() const { return autoLayout_; }
    // Each output may be null.
    void GetRowMetrics(float* inset, float* indent, float* gap) const;
    // A negative value keeps that metric.
    void SetRowMetrics(float inset, float indent, float gap);
    // Placement 0 centres the row's top, 1 puts it at the top, 2 its bottom at the bottom.
    void ScrollToItem(UIListItem* item, int placement);
    float FixedRowWidth() const { return fixedRowWidth_; }

    // The row the focus frame marks and the drop indicator (-1: none).
    int32_t FocusIndex() const { return focusIndex_; }
    void SetFocusIndex(int32_t index);
    int32_t DropIndex() const { return dropIndex_; }
    bool DropAfter() const { return dropAfter_; }
    void SetDropIndex(int32_t index, bool after);

    // Expander icons at the size given, in the list's collapse-triangle colour.
    static void MakeExpanderIcons(const PBufferWindow** expanded, const PBufferWindow** collapsed,
                                  int32_t size);
    const PBufferWindow* ExpandedIcon() const { return expandedIcon_; }
    const PBufferWindow* CollapsedIcon() const { return collapsedIcon_; }
    // The resolved list background, refreshed at every paint.
    uint32_t BackgroundColor() const { return background_; }

    // Receives minus the horizontal scroll offset whenever it changes.
    std::function<void(float)> horizontalOffsetHandler;
    // Called once per row that becomes visible (with UI_LIST_REPORT_SEEN).
    std::function<void(UIList*, int32_t)> rowSeenHandler;

    void Render(PBufferWindow* target) override;
    void RenderOverlay(PBufferWindow* target) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;
    void GlobalMouseMoved(PPoint where, PMessage* drag) override;
    void MessageDropped(PPoint where, PMessage* message) override;
    void WindowAttached(UIWindowBase* window) override;
    void WindowDetached() override;
    void MouseWheel(PPoint where, float delta, int modifiers) override;
    void PreciseScroll(PPoint where, float dx, float dy, int modifiers) override;
    void ScaleChanged() override;
    bool LayoutChildren(float w, float h) override;
    void ComputeLimits() override;
    void SetDataPosition(PPoint where, bool clamp) override;
    void Notify(uint32_t code) override;

private:
    void InitMetrics();
    // Places the rows from y = -scroll; with sizes the rows are also resized.
    float PlaceRows(float sx, float sy, bool sizes);
    // After a row was appended to a list laid out as it stands: places only that row.
    bool LayoutAppended();
    void SizeNewRow(UIListItem* item);
    UIElement* Shown(UIListItem* item) const;
    void RemoveOne(UIListItem* item);
    void Deliver(int32_t code, int32_t index);
    void DeselectByMode(UIListItem* item, bool toggle);
    void DeselectRow(UIListItem* row, bool report);
    void SetAllExpandedFlags();
    void OpenPopup(UIListItem* item);
    void CheckPopupInLayer();
    void TrackLasso(PPoint where, int modifiers);
    void RegisterDropCodes();
    // The drag feedback of MouseMoved: hover expansion, focus row, drop indicator.
    void HoverRow(UIListItem* row, PMessage* drag);
    void UpdateFocus(UIListItem* row, bool over, PMessage* drag);
    void UpdateIndicator(PPoint where, bool over, PMessage* drag);
    PRect IndicatorRect(int32_t index, bool after) const;
    int32_t ProbeIndex(PPoint where, const UIListItem* parent, bool filtered) const;
    void FillDefaultDrag(UIListItem* row, TList<UIListItem*>* rows, PMessage* message,
                         PBufferWindow* image, bool* freePixels, PPoint* hotspot, PPoint where);
    // The step function of the smooth scroller's animation.
    std::function<bool(int64_t)> ScrollStepFunction();

    uint32_t flags_;
    bool autoLayout_ = true;
    UIListCallback callback_ = nullptr;
    std::vector<UIListItem*> items_;
    uint32_t background_ = 0xf60000;
    PString filterText_;
    std::function<bool(UIListItem*)> filterFunction_;
    float initialWidth_ = 1, initialHeight_ = 1;
    float inset_ = 0, indent_ = 0, gap_ = 2;
    int32_t dropIndex_ = -1, lastDropIndex_ = -1;
    bool dropAfter_ = false;
    int32_t pendingCode_ = 0, pendingIndex_ = 0;
    UIListPopupOpener popupOpener_ = nullptr;
    UIListPopupCloser popupCloser_ = nullptr;
    uint32_t popupToken_ = 0;
    PPoint popupDataPosition_;
    UIListItem* popupRow_ = nullptr;
    PPoint popupRowPosition_;
    int32_t pressButtons_ = 0;
    PPoint pressPoint_;
    float lastHorizontalOffset_ = 0;
    int32_t focusIndex_ = -1;
    std::mutex mutex_;
    float fixedRowWidth_ = -1;
    // What the last full layout placed the rows for; an append to an unchanged list places
    // only the new row.
    struct PlacedFor {
        bool valid = false;
        PRect frame;
        float sx = 0, sy = 0, y = 0;
        int32_t count = 0, visible = 0;
    } placed_;
    UIListDragItemHandler dragItemHandler_ = nullptr;
    UIListDragImageHandler dragImageHandler_ = nullptr;
    UIListOutsideDropHandler outsideDropHandler_ = nullptr;
    UIListMoveFilter moveFilter_ = nullptr;
    UIListItem* hoveredRow_ = nullptr;
    bool hoverExpand_ = false;
    int64_t hoverDelay_ = 1000000;
    struct UIAnimation* hoverTimer_ = nullptr;
    bool globalListener_ = false;
    bool lassoActive_ = false;
    PPoint lassoStart_, lassoEnd_;
    UISmoothScroller scroller_;
    const PBufferWindow* collapsedIcon_ = nullptr;
    const PBufferWindow* expandedIcon_ = nullptr;
};
