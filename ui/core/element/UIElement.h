#pragma once
// UIElement: the base of every element of the GUI. An element owns its children; its frame
// is in window coordinates. Limits are computed bottom-up and sizes handed top-down by the
// layout engine (UIElementLayout.cpp); groups of type horizontal, vertical and vertical
// matrix are laid out here, other group types by their own overrides.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/attributes/DataItem.h"
#include "base/geometry/PRect.h"
#include "base/strings/PString.h"
#include "ui/core/element/UIDataPosition.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/text/PTextLayout.h"

class Context;
class PBufferWindow;
class PMessage;
class UIElement;
class UIElementHost;
class UILabelGroup;
class UIString;
class UIWindowBase;

enum UIElementFlags : uint32_t {
    UI_FLAGS_NONE = 0,
    UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT = 0x1,
    UI_REQUIRES_MOUSE_MOVED_EVENTS = 0x2,
    UI_RADIO_BUTTON = 0x4,
    UI_REQUIRES_MOUSE_DOWN_EVENTS = 0x8,
    UI_SHOW_HELP_TEXT = 0x10,
    // A hit in this element ends the search among its later siblings.
    UI_STOP_MOUSE_DOWN_SEARCH_HORIZONTALLY = 0x20,
    UI_WILL_DRAW = 0x40,
    // The element may choose its children's clip while it renders.
    UI_RESTRICT_CHILDREN_CLIPPING_RECT = 0x80,
    UI_RADIO_BUTTON_IN_PARENT = 0x100,
    UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM = 0x200,
    UI_RADIO_BUTTON_CHECK_FIRST_CHILD = 0x400,
    // One bit, two meanings: the parent's data position is used, and removable children
    // may be dropped when the group is too small.
    UI_USE_PARENTS_DATAPOSITION = 0x800,
    UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT = 0x800,
    UI_ALLOW_H_RESIZE = 0x1000,
    UI_ALLOW_V_RESIZE = 0x2000,
    // A child that holds the point but yields no hit does not end the element search.
    UI_SCROLLGROUP_BORDER_SPECIAL_HANDLING = 0x4000,
    // The mouse-down search asks AcceptsMouseDownAt.
    UI_ASK_ACCEPTS_MOUSE_DOWN = 0x8000,
    // The next six are named for the debug dump only; nothing acts on them. The dump
    // writes the first two with a leading underscore, a form C++ reserves.
    UI_MAXIMUM_SIZE_IS_PREFERRED = 0x10000,
    UI_CURRENT_SIZE_IS_PREFERRED = 0x20000,
    UI_ADJUST_MINIMUM_WIDTH = 0x40000,
    UI_ADJUST_MINIMUM_HEIGHT = 0x80000,
    UI_ADJUST_MAXIMUM_WIDTH = 0x100000,
    UI_ADJUST_MAXIMUM_HEIGHT = 0x200000,
    // RenderOverlay runs after the children are drawn.
    UI_RENDER_OVERLAY = 0x400000,
    UI_MAXIMUM_WIDTH_IS_MINIMUM_OF_MAXWS = 0x1000000,
    UI_MAXIMUM_HEIGHT_IS_MINIMUM_OF_MAXHS = 0x2000000,
    UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN = 0x4000000,
    // A press target with this flag (or under an ancestor with it) wins the search at once.
    UI_STOP_MOUSE_DOWN_SEARCH = 0x8000000,
    UI_SET_PREFERRED_WIDTH_TO_MINIMUM = 0x10000000,
    UI_FORWARD_MOUSE_MOVED_TO_PARENT = 0x20000000,
    UI_KEEP_DATA_POSITION_ON_RESIZE = 0x40000000,
    UI_FORWARD_MOUSE_WHEEL_TO_PARENT = 0x80000000,
};

enum UIGroupType : int32_t {
    UI_NOT_GROUP = 0,
    UI_HORIZONTAL = 1,
    UI_VERTICAL = 2,
    UI_VERTICAL_MATRIX = 3,
    UI_WRAPPING_STRING = 8,
    UI_LABEL_GROUP = 104,
};

// How the pointer moved relative to an element.
enum UITransitMode : int32_t {
    UI_TRANSIT_INSIDE = 1,
    UI_TRANSIT_ENTERED = 2,
    UI_TRANSIT_EXITED = 3,
};

constexpr float UI_NO_RESIZE = -2.0f;
constexpr float UI_TAB_STOP = -3.0f;
constexpr float UI_PROPORTIONAL_RESIZE = 0.0f;
constexpr float UI_UNBOUNDED = 64000.0f;

// The grip of squares that marks a resizable corner, growing up and left of the corner.
void DrawResizeGrip(PBufferWindow* buffer, PPoint corner);

// A length in units of the UI font size, in whole pixels (1 is the font size itself).
float EmSize(float units);
// Whole and double-precision numbers of units give the same as the float.
template <typename T>
requires std::is_arithmetic_v<T>
float EmSize(T units) {
    return EmSize(static_cast<float>(units));
}
// The usual space around a group's content.
float StandardMargin();

// Behaviour that code gives an element without subclassing it. The wheel, down and up
// hooks replace the element's own operation; the others run from the base operation, so
// a class that overrides it without calling the base skips them.
struct UIHookSet {
    std::function<void(UIElement*, PMessage*)> messageDropped;
    std::function<void(UIElement*, float delta, int modifiers)> mouseWheel;
    std::function<void(UIElement*, PPoint, int buttons, int clicks, int modifiers)> mouseDown;
    std::function<void(UIElement*, PPoint)> mouseUp;
    std::function<void(UIElement*, PPoint)> helpText;
    std::function<void(UIElement*)> attached;
    std::function<void(UIElement*)> detached;
    std::function<void(UIElement*)> scaleChanged;
};

// Changes an element's subtree when its laid-out size crosses a threshold: mode 1 shows or
// hides the first element, 2 swaps the first and second, 3 and 4 turn the first into a
// horizontal or vertical group (3: horizontal when large, 4: vertical when large); 5 makes
// the element itself a line that stacks its children when narrower than they stand side by
// side (it asks for that width, and takes as little as its widest child).
struct UISizeSwitch {
    bool active = false;
    bool horizontal = true;
    float threshold = 0;  // -1 own minimum, -2 own preferred size on that axis
    int32_t mode = 1;
    int32_t state = 0;  // 0 undecided, 1 small, 2 large
    UIElement* first = nullptr;
    UIElement* second = nullptr;
    float lineWidth = 0;  // mode 5: the width the children take side by side
};

class UIElement : public PInlineElement {
public:
    UIElement(PRect frame, const char* name, uint32_t flags, float minW, float maxW, float minH,
              float maxH, float weight, float ortho);
    static UIElement* UIElementLimits(uint32_t flags, float minW, float maxW, float minH,
                                      float maxH, float weight, float ortho);
    static UIElement* UIElementGroup(int32_t groupType, const char* name, float weight,
                                     float ortho);
    // A detached copy of the element's own settings: frame, name, flags, declared limits,
    // preferred size, margins, layout rules, help text, hide count, enabled, message target,
    // group type and spacing. No parent, children, window, hooks or scroll record.
    UIElement(const UIElement& other);
    static UIElement* UIElementCopy(const UIElement& other) { return new UIElement(other); }
    // Deletes the children; secondary children stay alive (their parent is cleared).
    ~UIElement() override;
    UIElement& operator=(const UIElement&) = delete;
    // What UIElementWatcher holds: it ends when the destructor begins.
    std::shared_ptr<UILifeRecord<UIElement>> LifeRecord() const { return life_; }

    // Tree. The structural operations take the window lock when attached and refuse (null,
    // -1 or nothing done) when it cannot be taken.
    UIElement* Parent() const { return parent_; }
    UIElement* RootElement();
    UIWindowBase* Window() const { return window_; }
    // What the element asks of its window (null while detached).
    UIElementHost* Host() const { return host_; }
    UIElement* AddChild(UIElement* child, int index = -1);
    UIElement* AddChildSimple(UIElement* child, int index);
    UIElement* AddFixedSpace(float width);
    // Rows built in one call: each non-null element is appended in order as by AddChild
    // (with relayout); returns this element. One that cannot be added stays the caller's.
    UIElement* AddChildren(std::initializer_list<UIElement*> children);
    UIElement* AddChildren3(UIElement* a, UIElement* b, UIElement* c) {
        return AddChildren({a, b, c});
    }
    UIElement* AddChildren4(UIElement* a, UIElement* b, UIElement* c, UIElement* d) {
        return AddChildren({a, b, c, d});
    }
    UIElement* AddChildren5(UIElement* a, UIElement* b, UIElement* c, UIElement* d, UIElement* e) {
        return AddChildren({a, b, c, d, e});
    }
    UIElement* AddChildren6(UIElement* a, UIElement* b, UIElement* c, UIElement* d, UIElement* e,
                            UIElement* f) {
        return AddChildren({a, b, c, d, e, f});
    }
    UIElement* AddChildren7(UIElement* a, UIElement* b, UIElement* c, UIElement* d, UIElement* e,
                            UIElement* f, UIElement* g) {
        return AddChildren({a, b, c, d, e, f, g});
    }
    UIElement* AddChildren17(UIElement* a, UIElement* b, UIElement* c, UIElement* d, UIElement* e,
                             UIElement* f, UIElement* g, UIElement* h, UIElement* i, UIElement* j,
                             UIElement* k, UIElement* l, UIElement* m, UIElement* n, UIElement* o,
                             UIElement* p, UIElement* q) {
        return AddChildren({a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q});
    }
    UIElement* AddChildren18(UIElement* a, UIElement* b, UIElement* c, UIElement* d, UIElement* e,
                             UIElement* f, UIElement* g, UIElement* h, UIElement* i, UIElement* j,
                             UIElement* k, UIElement* l, UIElement* m, UIElement* n, UIElement* o,
                             UIElement* p, UIElement* q, UIElement* r) {
        return AddChildren({a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r});
    }
    // Append a new label, or a label column beside the control; null (nothing added, the
    // control still the caller's) when the child cannot be added.
    UIString* AddString(const char* text);
    UILabelGroup* AddLabeled(const char* label, UIElement* control, int labelWidth);
    int RemoveChild(UIElement* child, bool relayout);
    int DetachChild(UIElement* child, bool relayout);
    int ReplaceChild(UIElement* old, UIElement* replacement, bool relayout);
    // Return false when the window could not be locked (the tree is left unchanged).
    bool RemoveAllChildren(bool relayout, bool deleteChildren);
    bool MoveAllChildrenTo(bool relayout, std::vector<UIElement*>* target);
    void UnlinkChild(UIElement* child);
    void UnlinkAllChildren();
    UIElement* ChildAt(int index) const;
    int IndexOfChild(const UIElement* child) const;
    const std::vector<UIElement*>& Children() const { return children_; }
    int CountChildren() const { return static_cast<int>(children_.size()); }
    int CountLayoutChildren() const;
    bool IsLayoutChild(const UIElement* child) const;
    // Anywhere below: children first, then their subtrees, then secondary children.
    bool HasDescendant(const UIElement* element) const;
    UIElement* FindChildByName(const char* name) const;
    // Depth first, parents before children, from start (this element when null).
    UIElement* FindElement(const std::function<bool(UIElement*)>& predicate,
                           UIElement* start = nullptr);
    // ScaleChanged on the whole subtree, children before their parent.
    void PropagateScaleChanged();
    // Notify(code) on the element, then on each child's subtree in order.
    void NotifySubtree(uint32_t code);
    bool HasFlagInAncestors(uint32_t mask) const;

    // Secondary children take part in the window's element search but not in layout or
    // drawing; the element does not delete them. -1 (nothing changed) when refused.
    int AddSecondaryChild(UIElement* child, UIElementHost* window);
    int RemoveSecondaryChild(UIElement* child, bool deleteIt);
    // False when the window lock was refused before the list was empty.
    bool RemoveAllSecondaryChildren(bool deleteThem);
    const std::vector<UIElement*>& SecondaryChildren() const { return secondary_; }

    // Window attachment walks.
    void AttachToWindow(UIElementHost* window);
    void DetachFromWindow();
    bool IsAttached() const { return attached_; }

    // Visibility.
    void Hide();
    void Show();
    void SetHideCount(int32_t count);
    int32_t HideCount() const { return hideCount_; }
    bool IsHidden() const;
    bool IsHiddenWithin(const UIElement* ancestor = nullptr) const;
    void PropagateHideCount(int32_t delta);
    void SetEnabled(bool enabled);
    void SetEnabledAll(bool enabled);
    bool IsEnabled() const { return enabled_; }

    uint32_t Flags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    const char* Name() const { return name_.empty() ? nullptr : name_.c_str(); }
    void SetName(const char* name) { name_ = name ? name : ""; }

    // Pop-up help: a text, or an element shown once in its place (not owned).
    const char* HelpText() const { return helpText_.IsEmpty() ? nullptr : helpText_.String(); }
    void SetHelpText(const char* text);
    void SetHelpTextString(const PString& text);
    UIElement* HelpElement() const { return helpElement_; }
    void SetHelpElement(UIElement* element);
    void ClearHelpElement() { helpElement_ = nullptr; }

    // The element's messages go to its own target, else its nearest ancestor's, else the
    // window's default one.
    void SetContext(Context* target) { context_ = target; }
    Context* OwnContext() const { return context_; }
    Context* FindContext() const;

    // Values kept for the element's owner.
    void SetUserData(uint64_t data) { userData_ = data; }
    uint64_t UserData() const { return userData_; }
    void SetUserElement(UIElement* element) { userElement_ = element; }
    UIElement* UserElement() const { return userElement_; }
    void SetGroupIndex(int32_t index) { groupIndex_ = index; }
    int32_t GroupIndex() const { return groupIndex_; }
    DataItem& Value() { return value_; }

    // What codes of dragged messages the element takes as a drop target (four slots).
    bool AddAcceptedDragCode(uint32_t code);
    uint32_t AcceptedDragCode(int slot) const;
    bool AcceptsDragCode(uint32_t code) const;

    // Geometry.
    PRect Frame() const override { return frame_; }
    void SetFrame(PRect frame);
    void MoveTo(PPoint topLeft) override { MoveTo(topLeft, false); }
    void MoveTo(PPoint topLeft, bool invalidate);
    void ResizeTo(float w, float h, bool invalidate);
    void Invalidate(bool now);
    // With flush the window shows the change at once where the platform can.
    void InvalidateRect(PRect rect, bool flush, int mode);
    void SetMargins(float left, float top, float right, float bottom);
    void GetMargins(float* left, float* top, float* right, float* bottom) const;
    void SetStandardMargins();
    // An extra clip for drawing and hit search; invalid (the default) for none, valid but
    // empty to keep the element and its children from being drawn.
    PRect ClipRect() const { return clip_; }
    void SetClipRect(PRect clip) { clip_ = clip; }
    // The frame cut by the clip rectangle when that is valid.
    PRect ClippedFrame() const;

    // Layout.
    UIElement* SetLimits(float minW, float maxW, float minH, float maxH, float weight, float ortho);
    float MinW() const { return minW_; }
    float MaxW() const { return maxW_; }
    float MinH() const { return minH_; }
    float MaxH() const { return maxH_; }
    float PrefW() const { return prefW_; }
    float PrefH() const { return prefH_; }
    void SetPreferredSize(float w, float h);
    // Current limits only; the declared ones stay (a measuring leaf reports its size here).
    void SetCurrentLimits(float minW, float maxW, float minH, float maxH);
    float Weight() const { return weight_; }
    float Ortho() const { return ortho_; }
    int32_t GroupType() const { return groupType_; }
    void SetGroupType(int32_t type) { groupType_ = type; }
    float Spacing() const { return spacing_; }
    void SetSpacing(float spacing) { spacing_ = spacing; }
    // Appends a rule (code, value); dropped when all slots are used.
    void AddLayoutRule(uint16_t code, float value);
    void FixSizeToPreferred();
    void FixWidthToPreferred() { AddLayoutRule(0x0C10, 0); }
    // Never wider than the preferred width; a narrower room gives it down to its minimum.
    void LimitWidthToPreferred() { AddLayoutRule(0x0810, 0); }
    void FixHeightToPreferred() { AddLayoutRule(0x3020, 0); }
    // The maximum height becomes the minimum one: the element never grows taller.
    void FixHeightToMinimum() { AddLayoutRule(0x2050, 0); }
    void SetFixedWidth(float value) { AddLayoutRule(0x0D00, value); }
    // Rules on the width alone: the width it asks for, and the least it takes.
    void SetRuleWidth(float value) { AddLayoutRule(0x0100, value); }
    void SetRuleMinWidth(float value) { AddLayoutRule(0x0400, value); }
    void SetFixedHeight(float value) { AddLayoutRule(0x3200, value); }
    void ApplyLayoutRules();
    void SetSizeSwitch(bool horizontal, float threshold, int32_t mode, UIElement* first,
                       UIElement* second);
    const UISizeSwitch* SizeSwitch() const { return sizeSwitch_.get(); }
    // A horizontal group that stacks its children when narrower than they stand side by side
    // (size switch mode 5).
    void StackWhenNarrow() { SetSizeSwitch(true, 0, 5, this, nullptr); }
    int RequestLayout(int mode, PPoint where);
    void Relayout(float w, float h);

    // The rule in a slot (code 0 when the slot is empty or out of range); a drag that fixes
    // a size rewrites the value of the rule that holds it.
    uint16_t LayoutRuleCode(int index) const {
        return index >= 0 && index < 8 ? ruleCodes_[index] : 0;
    }
    void SetLayoutRuleValue(int index, float value) {
        if (index >= 0 && index < 8) ruleValues_[index] = value;
    }
    // The limits as SetLimits declared them; computed limits stay within them.
    float DeclaredMinW() const { return declMinW_; }
    float DeclaredMaxW() const { return declMaxW_; }
    float DeclaredMinH() const { return declMinH_; }
    float DeclaredMaxH() const { return declMaxH_; }

    // Removes every layout rule (elements that start out fixed in size and become stretchable).
    void ClearLayoutRules() {
        for (uint16_t& code : ruleCodes_) code = 0;
    }

    // Scrolling over a data rectangle. Elements with UI_USE_PARENTS_DATAPOSITION and a
    // parent use the parent's record; the "own" operations ignore that flag.
    PRect* DataRect(PRect* out, float* scaleX = nullptr, float* scaleY = nullptr) const;
    PRect* VisibleDataRect(PRect* out);
    PRect* ViewportRect(PRect* out) const;
    PPoint DataPosition() const;
    PPoint PreciseDataPosition() const;
    virtual void SetDataPosition(PPoint where, bool clamp);
    void SetDataRect(PRect rect, float scaleX, float scaleY, bool invalidate);
    void SetOwnDataRect(PRect rect, float scaleX, float scaleY);
    void StoreDataPosition(PPoint where, bool clamp);
    void ClampOwnDataPosition();
    void SetDataInsets(PRect insets);
    void SetDataRectOnly(PRect rect);
    UIElement* LinkScrollbars(UIElement* horizontal, UIElement* vertical);
    UIElement* LinkedScrollbar(bool vertical) const;
    const UIDataPosition* OwnDataPositionRecord() const { return dataPosition_.get(); }

    // Hooks; setting one replaces the previous one. The wheel, down and up hooks also make
    // the element a press target, the help hook makes it show help.
    void SetMessageDroppedHook(std::function<void(UIElement*, PMessage*)> hook);
    void SetMouseWheelHook(std::function<void(UIElement*, float, int)> hook);
    void SetMouseDownHook(std::function<void(UIElement*, PPoint, int, int, int)> hook);
    void SetMouseUpHook(std::function<void(UIElement*, PPoint)> hook);
    void SetHelpTextHook(std::function<void(UIElement*, PPoint)> hook);
    void SetAttachedHook(std::function<void(UIElement*)> hook);
    void SetDetachedHook(std::function<void(UIElement*)> hook);
    void SetScaleChangedHook(std::function<void(UIElement*)> hook);
    const UIHookSet* Hooks() const { return hooks_.get(); }

    // What the window calls: the hook when one is set, else the operation.
    void DispatchMouseDown(PPoint where, int buttons, int clicks, int modifiers);
    void DispatchMouseUp(PPoint where);
    void DispatchMouseMoved(PPoint where, UITransitMode transit, PMessage* drag);
    void DispatchMouseWheel(PPoint where, float delta, int modifiers);
    void DispatchPreciseScroll(PPoint where, float dx, float dy, int modifiers);

    virtual void AddedToParent() {}
    virtual void WindowAttached(UIWindowBase*);
    virtual void WindowDetached();
    // The display scale or font size changed: a leaf measures itself again.
    virtual void ScaleChanged();
    virtual void Notify(uint32_t) {}
    // Draws the element; the bitmap's clip is the dirty part of the frame.
    virtual void Render(PBufferWindow*) {}
    // Draws over the children (with UI_RENDER_OVERLAY).
    virtual void RenderOverlay(PBufferWindow*) {}
    virtual void MouseDown(PPoint, int /*buttons*/, int /*clicks*/, int /*modifiers*/) {}
    virtual void MouseUp(PPoint) {}
    // With UI_FORWARD_MOUSE_MOVED_TO_PARENT the parent sees the motion too.
    virtual void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag);
    // Passes the wheel up to the parent.
    virtual void MouseWheel(PPoint where, float delta, int modifiers);
    // Two-axis scrolling: to the linked scroll bars of the element or of one of its five
    // nearest ancestors, else a wheel event (at most one per 12 ms in the process).
    virtual void PreciseScroll(PPoint where, float dx, float dy, int modifiers);
    virtual bool AcceptsMouseDownAt(PPoint) { return true; }
    virtual void GlobalMouseMoved(PPoint, PMessage*) {}
    virtual void GlobalMouseDown(PPoint, int /*buttons*/, int /*clicks*/, int /*modifiers*/) {}
    virtual void GlobalMouseUp(PPoint, int /*buttons*/, int /*clicks*/, int /*modifiers*/) {}
    virtual void MessageDropped(PPoint, PMessage* message);
    virtual void ComputeOwnSize();
    virtual bool LayoutChildren(float w, float h);
    virtual void ComputeLimits();
    // Lets the owner set the help text for the point before the help shows.
    virtual void UpdateHelpText(PPoint where);
    virtual bool ContainsPoint(PPoint p) const { return frame_.Contains(p); }

    // A readable description of the subtree, for debugging; with keepTags false the
    // markup tags are left out.
    PString Dump(int indent, bool keepTags, int firstChild) const;

    // Label column alignment of a vertical group: children of group type UI_LABEL_GROUP
    // measure their label column and report the width they asked for (-2 = aligned);
    // the group hands the widest column to those that asked for alignment.
    void AlignLabelColumns();
    virtual float MeasureLabelColumn() { return 0; }
    virtual float RequestedLabelWidth() const { return 0; }
    virtual void SetAlignedLabelWidth(float) {}

    // For a window that replaces its root: the children of the other element become this
    // element's as they are (still attached to the window); the other is left without any.
    void TakeOverChildren(UIElement* from);

    // What the standard engine gathers of the children's limits (fixed children count with
    // their preferred size): the largest, the sums and the smallest maxima.
    struct ChildSums {
        float largestMinW = 0, largestMinH = 0, largestMaxW = 0, largestMaxH = 0;
        float largestPrefW = 0, largestPrefH = 0;
        float sumMinW = 0, sumMinH = 0, sumMaxW = 0, sumMaxH = 0, sumPrefW = 0, sumPrefH = 0;
        float sumWeights = 0;
        float smallestMaxW = 100000, smallestMaxH = 100000;
    };

protected:
    // Computes every child's limits (measuring leaves afresh with forceOwnSize or while
    // their preferred width is unset) and gathers those of the layout children; groups
    // with a layout of their own build their limits from it.
    void AggregateChildLimits(bool forceOwnSize, ChildSums& out);

private:
    void LineUpMatrixColumns();
    bool LayoutAlongAxis(bool horizontal, float aw, float ah);
    bool DropRemovableChild();
    bool CheckSizeSwitch(float w, float h);
    UIDataPosition* Record() const;
    UIDataPosition& RecordForWriting();
    UIDataPosition& OwnRecordForWriting();
    void DataPositionAfterResize();
    int TakeOutChild(UIElement* child, bool relayout, bool deleteIt, UIElement* replacement);
    void InsertChild(UIElement* child, int index);
    bool LockIfAttached(bool& locked);
    // Debug builds: an attached tree changes only under its window's lock.
    void AssertTreeLocked() const;
    void UnlockIfLocked(bool locked);
    void ShowOrHideChanged();
    UIHookSet& HooksForWriting();
    bool ForwardToLinkedBars(PPoint where, float dx, float dy, int modifiers);
    void TakeOutSecondaryChild(size_t index, bool deleteIt);
    void DumpInto(PString& out, int indent, int firstChild) const;

    std::shared_ptr<UILifeRecord<UIElement>> life_ =
        std::make_shared<UILifeRecord<UIElement>>(this);
    uint32_t acceptedDragCodes_[4] = {};
    std::unique_ptr<UIHookSet> hooks_;
    Context* context_ = nullptr;
    uint16_t ruleCodes_[8] = {};
    float ruleValues_[8] = {};
    UIElementHost* host_ = nullptr;
    UIWindowBase* window_ = nullptr;  // host_->HostWindow()
    UIElement* parent_ = nullptr;
    uint32_t flags_ = 0;
    std::string name_;
    PString helpText_;
    UIElement* helpElement_ = nullptr;
    int32_t hideCount_ = 0;
    bool enabled_ = true;
    bool attached_ = false;
    float minW_ = 0, maxW_ = UI_UNBOUNDED, minH_ = 0, maxH_ = UI_UNBOUNDED;
    float prefW_ = -1, prefH_ = -1;
    float weight_ = 0;
    float ortho_ = 0;
    float declMinW_ = 0, declMaxW_ = UI_UNBOUNDED, declMinH_ = 0, declMaxH_ = UI_UNBOUNDED;
    float axisSize_ = 0;
    bool settled_ = false;
    float margins_[4] = {0, 0, 0, 0};
    int32_t groupType_ = 0;
    float spacing_ = 0;
    PRect frame_{0, 0, 1, 1};
    PRect clip_{0, 0, -1, -1};
    std::vector<UIElement*> children_;
    std::vector<UIElement*> secondary_;
    std::unique_ptr<UISizeSwitch> sizeSwitch_;
    std::unique_ptr<UIDataPosition> dataPosition_;
    uint64_t userData_ = 0;
    UIElement* userElement_ = nullptr;
    int32_t groupIndex_ = 0;
    DataItem value_;
};
