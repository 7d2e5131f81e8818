/*
 * Keeps the element tree and what hangs on it: ownership, window attachment, hide counts and
 * frames. Adding a child links it, attaches its subtree to the window and asks for layout; taking
 * one out makes the window forget it before it is detached, unlinked and perhaps deleted. On an
 * attached tree these steps run under the window lock, which the unlink methods expect the caller
 * to hold. Hide counts and moves are passed down as differences, because a child's count includes
 * its ancestors' and its frame is in window coordinates.
 */
#include "ui/core/element/UIElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/element/UIElementHost.h"
#include "ui/core/text/PFontEngine.h"

namespace {
constexpr uint32_t kNotifyRemoved = 0x52656d6f;  // 'Remo'
constexpr uint32_t kNotifyHide = 0x48696465;     // 'Hide'
constexpr uint32_t kNotifyShow = 0x53686f77;     // 'Show'

bool Hidden(int32_t count) {
    return count > 0;
}
}  // namespace

UIElement::UIElement(PRect frame, const char* name, uint32_t flags, float minW, float maxW,
                     float minH, float maxH, float weight, float ortho)
    : flags_(flags),
      name_(name ? name : ""),
      minW_(minW),
      maxW_(maxW),
      minH_(minH),
      maxH_(maxH),
      weight_(weight),
      ortho_(ortho),
      declMinW_(minW),
      declMaxW_(maxW),
      declMinH_(minH),
      declMaxH_(maxH),
      spacing_(std::floor(0.6f * PFontEngine::ScaledSize(1))),
      frame_(frame) {}

// The copy starts detached and without a window: a window pointer it did not get through
// attachment could outlive the window.
UIElement::UIElement(const UIElement& other)
    : PInlineElement(),
      context_(other.context_),
      flags_(other.flags_),
      name_(other.name_),
      helpText_(other.helpText_),
      hideCount_(other.hideCount_),
      enabled_(other.enabled_),
      prefW_(other.prefW_),
      prefH_(other.prefH_),
      declMinW_(other.declMinW_),
      declMaxW_(other.declMaxW_),
      declMinH_(other.declMinH_),
      declMaxH_(other.declMaxH_),
      groupType_(other.groupType_),
      spacing_(other.spacing_),
      frame_(other.frame_) {
    std::copy(std::begin(other.ruleCodes_), std::end(other.ruleCodes_), ruleCodes_);
    std::copy(std::begin(other.ruleValues_), std::end(other.ruleValues_), ruleValues_);
    std::copy(std::begin(other.margins_), std::end(other.margins_), margins_);
}

UIElement* UIElement::UIElementLimits(uint32_t flags, float minW, float maxW, float minH,
                                      float maxH, float weight, float ortho) {
    return new UIElement(PRect(0, 0, 1, 1), nullptr, flags, minW, maxW, minH, maxH, weight, ortho);
}

UIElement* UIElement::UIElementGroup(int32_t groupType, const char* name, float weight,
                                     float ortho) {
    UIElement* e =
        new UIElement(PRect(0, 0, 1, 1), name, 0, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, weight, ortho);
    e->groupType_ = groupType;
    return e;
}

UIElement::~UIElement() {
    // Watchers learn first: the handler that deleted the element may be asking.
    life_->End();
    enabled_ = false;
    for (UIElement* child : children_) delete child;
    // These are not owned and outlive this element, so their parent pointer must not be left
    // dangling.
    for (UIElement* child : secondary_) child->parent_ = nullptr;
}

UIElement* UIElement::RootElement() {
    UIElement* e = this;
    while (e->parent_) e = e->parent_;
    return e;
}

// Returns false only when a window refused the lock. Without a window it returns true with locked
// false, and the caller goes on with no lock to release.
bool UIElement::LockIfAttached(bool& locked) {
    locked = false;
    if (!host_) return true;
    locked = host_->HostLock();
    return locked;
}

void UIElement::UnlockIfLocked(bool locked) {
    if (locked && host_) host_->HostUnlock();
}

void UIElement::AssertTreeLocked() const {
    if (host_) host_->HostAssertLocked();
}

void UIElement::InsertChild(UIElement* child, int index) {
    AssertTreeLocked();
    if (index < 0 || index >= CountChildren())
        children_.push_back(child);
    else
        children_.insert(children_.begin() + index, child);
}

// Returns this element, or null when nothing was added; the child then still belongs to the
// caller. A child that already has a parent must be detached first.
UIElement* UIElement::AddChild(UIElement* child, int index) {
    if (!child || child->parent_ || child == this) return nullptr;
    bool locked;
    if (!LockIfAttached(locked)) return nullptr;
    InsertChild(child, index);
    // Margins set before adding win: the window is asked for its defaults only while all four are
    // zero.
    if (host_ && child->margins_[0] == 0 && child->margins_[1] == 0 && child->margins_[2] == 0 &&
        child->margins_[3] == 0)
        host_->HostDefaultMargins(child->margins_);
    // The subtree moves by the same difference, which keeps its inner hides: under a parent with
    // count 1, a child at 0 goes to 1 and its own hidden child from 1 to 2.
    if (child->hideCount_ != hideCount_) {
        int32_t before = child->hideCount_;
        child->hideCount_ = hideCount_;
        child->PropagateHideCount(hideCount_ - before);
        if (Hidden(before) != Hidden(child->hideCount_) && child->attached_)
            child->Invalidate(false);
    }
    // The parent is set before these calls, so AddedToParent and WindowAttached can already look
    // up the tree.
    child->parent_ = this;
    child->AddedToParent();
    child->AttachToWindow(host_);
    child->RequestLayout(0, PPoint());
    UnlockIfLocked(locked);
    if (child->attached_) child->Invalidate(false);
    return this;
}

// Unlike AddChild, this leaves the child's hide count as it is, does not call AddedToParent, and
// asks for default margins even when the child has its own.
UIElement* UIElement::AddChildSimple(UIElement* child, int index) {
    if (!child || child->parent_) return nullptr;
    bool locked;
    if (!LockIfAttached(locked)) return nullptr;
    InsertChild(child, index);
    if (host_) host_->HostDefaultMargins(child->margins_);
    child->AttachToWindow(host_);
    child->parent_ = this;
    child->RequestLayout(0, PPoint());
    UnlockIfLocked(locked);
    return this;
}

UIElement* UIElement::AddChildren(std::initializer_list<UIElement*> children) {
    for (UIElement* child : children)
        if (child) AddChild(child, -1);
    return this;
}

UIElement* UIElement::AddFixedSpace(float width) {
    return AddChild(UIElementLimits(0, width, width, 1, 1, 0, 0));
}

// Common path of RemoveChild, DetachChild and ReplaceChild. It gives 0 on success and -1 when the
// child is null or not found here, or when the lock is refused; the tree is then unchanged.
int UIElement::TakeOutChild(UIElement* child, bool relayout, bool deleteIt,
                            UIElement* replacement) {
    if (!child || children_.empty()) return -1;
    bool locked;
    if (!LockIfAttached(locked)) return -1;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        UnlockIfLocked(locked);
        return -1;
    }
    AssertTreeLocked();
    UIElementHost* window = host_;
    if (window) {
        // This must come before the child is taken out: a search below this element finds a
        // tracked one only while the child is still linked.
        window->HostClearTrackedBelow(this);
        window->HostForgetElement(child);
    }
    child->DetachFromWindow();
    child->parent_ = nullptr;
    // The frame is copied now because the child may be deleted before its area is invalidated
    // below.
    PRect frame = child->frame_;
    if (replacement) {
        *it = replacement;
        replacement->parent_ = this;
        replacement->frame_ = frame;
    } else {
        children_.erase(it);
    }
    // The subtree hears of its removal when it is already out of the tree and the window, but
    // still alive.
    child->NotifySubtree(kNotifyRemoved);
    if (replacement) replacement->AttachToWindow(window);
    if (deleteIt) delete child;
    if (relayout && window && window->HostIsShown())
        window->HostScheduleLayout(nullptr, 0, PPoint());
    if (window && frame.IsValid()) window->HostInvalidate(frame, 0, this);
    UnlockIfLocked(locked);
    return 0;
}

int UIElement::RemoveChild(UIElement* child, bool relayout) {
    return TakeOutChild(child, relayout, true, nullptr);
}

int UIElement::DetachChild(UIElement* child, bool relayout) {
    return TakeOutChild(child, relayout, false, nullptr);
}

// The old child is not deleted: on success it passes to the caller. A replacement with a parent is
// refused, as it would end up in two child lists.
int UIElement::ReplaceChild(UIElement* old, UIElement* replacement, bool relayout) {
    if (!replacement || replacement->parent_ || replacement == this) return -1;
    return TakeOutChild(old, relayout, false, replacement);
}

// An empty list counts as success. Unlike TakeOutChild, this sends no removal notice to the
// subtrees.
bool UIElement::RemoveAllChildren(bool relayout, bool deleteChildren) {
    if (children_.empty()) return true;
    bool locked;
    if (!LockIfAttached(locked)) return false;
    AssertTreeLocked();
    UIElementHost* window = host_;
    if (window) window->HostClearTrackedBelow(this);
    for (UIElement* child : children_) {
        if (window) window->HostForgetElement(child);
        child->DetachFromWindow();
        child->parent_ = nullptr;
        if (deleteChildren) delete child;
    }
    children_.clear();
    if (relayout && window && window->HostIsShown()) {
        window->HostScheduleLayout(nullptr, 0, PPoint());
        Invalidate(false);
    }
    UnlockIfLocked(locked);
    return true;
}

bool UIElement::MoveAllChildrenTo(bool relayout, std::vector<UIElement*>* target) {
    if (children_.empty()) return true;
    if (!target) return false;
    // RemoveAllChildren clears the list, so the pointers are copied first; target gets them only
    // once the removal has worked.
    std::vector<UIElement*> moved = children_;
    if (!RemoveAllChildren(relayout, false)) return false;
    target->insert(target->end(), moved.begin(), moved.end());
    return true;
}

void UIElement::UnlinkChild(UIElement* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    AssertTreeLocked();
    child->DetachFromWindow();
    children_.erase(it);
    child->parent_ = nullptr;
}

void UIElement::UnlinkAllChildren() {
    if (!children_.empty()) AssertTreeLocked();
    for (UIElement* child : children_) {
        child->DetachFromWindow();
        child->parent_ = nullptr;
    }
    children_.clear();
}

UIElement* UIElement::ChildAt(int index) const {
    if (index < 0 || index >= CountChildren()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int UIElement::IndexOfChild(const UIElement* child) const {
    auto it = std::find(children_.begin(), children_.end(), child);
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

// With the hidden-exclusion flag, the child's count is compared with this element's, not with
// zero. If this group is hidden once, a visible child also has 1 and keeps its place; hidden
// itself, it has 2 and drops out.
bool UIElement::IsLayoutChild(const UIElement* child) const {
    if (child->flags_ & UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT) return false;
    return !(child->flags_ & UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN) || child->hideCount_ <= hideCount_;
}

int UIElement::CountLayoutChildren() const {
    return static_cast<int>(std::count_if(children_.begin(), children_.end(),
                                          [this](UIElement* c) { return IsLayoutChild(c); }));
}

// Secondary children count as below their parent too, so that the window forgets a
// tracked element that leaves with them.
bool UIElement::HasDescendant(const UIElement* element) const {
    for (UIElement* child : children_)
        if (child == element) return true;
    for (UIElement* child : children_)
        if (child->HasDescendant(element)) return true;
    for (UIElement* child : secondary_)
        if (child == element || child->HasDescendant(element)) return true;
    return false;
}

UIElement* UIElement::FindElement(const std::function<bool(UIElement*)>& predicate,
                                  UIElement* start) {
    UIElement* from = start ? start : this;
    if (predicate(from)) return from;
    for (UIElement* child : from->children_)
        if (UIElement* hit = FindElement(predicate, child)) return hit;
    return nullptr;
}

void UIElement::PropagateScaleChanged() {
    for (UIElement* child : children_) child->PropagateScaleChanged();
    ScaleChanged();
}

bool UIElement::HasFlagInAncestors(uint32_t mask) const {
    for (const UIElement* e = parent_; e; e = e->parent_)
        if (e->flags_ & mask) return true;
    return false;
}

// Direct children are checked before their subtrees, so a near match wins over a deeper one under
// an earlier sibling.
UIElement* UIElement::FindChildByName(const char* name) const {
    if (!name) return nullptr;
    for (UIElement* child : children_)
        if (child->name_ == name) return child;
    for (UIElement* child : children_)
        if (UIElement* hit = child->FindChildByName(name)) return hit;
    return nullptr;
}

void UIElement::AttachToWindow(UIElementHost* host) {
    if (!host) {
        DetachFromWindow();
        return;
    }
    host_ = host;
    window_ = host->HostWindow();
    // Attaching again refreshes the pointers, but WindowAttached runs only on the change from
    // detached to attached.
    if (!attached_) {
        attached_ = true;
        WindowAttached(window_);
    }
    for (UIElement* child : children_) child->AttachToWindow(host);
    for (UIElement* child : secondary_) child->AttachToWindow(host);
}

void UIElement::DetachFromWindow() {
    // The pointers are cleared after WindowDetached, so an override can still reach the window it
    // is leaving.
    if (attached_) {
        attached_ = false;
        WindowDetached();
    }
    window_ = nullptr;
    host_ = nullptr;
    for (UIElement* child : children_) child->DetachFromWindow();
    // Secondary children leave with their parent, so that none keeps a window it is no
    // longer part of.
    for (UIElement* child : secondary_) child->DetachFromWindow();
}

void UIElement::NotifySubtree(uint32_t code) {
    Notify(code);
    for (UIElement* child : children_) child->NotifySubtree(code);
}

// Changes the descendants only; the caller sets this element's own count. Each change is notified,
// even to a child that stays hidden: with count 2, a Show above leaves it at 1.
void UIElement::PropagateHideCount(int32_t delta) {
    if (delta == 0) return;
    for (UIElement* child : children_) {
        child->hideCount_ += delta;
        child->Notify(delta > 0 ? kNotifyHide : kNotifyShow);
        child->PropagateHideCount(delta);
    }
}

void UIElement::ShowOrHideChanged() {
    // Layout is requested only with this flag, since without it IsLayoutChild gives the same
    // answer for a hidden child.
    if (flags_ & UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN) RequestLayout(0, PPoint());
    if (attached_) Invalidate(false);
}

// Hides nest: only the step from 0 to 1 changes what is seen, and each needs its own Show.
void UIElement::Hide() {
    ++hideCount_;
    PropagateHideCount(1);
    if (hideCount_ == 1) ShowOrHideChanged();
}

// The count may go negative. After one extra Show it is -1, so the next Hide brings it to 0 and
// the element remains visible.
void UIElement::Show() {
    --hideCount_;
    PropagateHideCount(-1);
    if (hideCount_ == 0) ShowOrHideChanged();
}

void UIElement::SetHideCount(int32_t count) {
    if (count == hideCount_) return;
    int32_t before = hideCount_;
    hideCount_ = count;
    // Descendants get the difference, not the new value, so their own hides survive: a change from
    // 3 to 1 takes 2 off each.
    PropagateHideCount(count - before);
    bool changed = (before > 0 && count <= 0) || (before <= 0 && count >= 2);
    if (changed && attached_) Invalidate(false);
}

bool UIElement::IsHidden() const {
    return !(hideCount_ <= 0 && attached_ && host_);
}

// True when this element, or one between it and the ancestor, was hidden: counts of 2 here and 1
// there mean one such hide. A null ancestor stands for the parent; a root then gives false.
bool UIElement::IsHiddenWithin(const UIElement* ancestor) const {
    if (!ancestor) ancestor = parent_;
    return ancestor && hideCount_ > ancestor->hideCount_;
}

void UIElement::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Invalidate(false);
}

void UIElement::SetEnabledAll(bool enabled) {
    SetEnabled(enabled);
    for (UIElement* child : children_) child->SetEnabledAll(enabled);
}

void UIElement::SetFrame(PRect frame) {
    MoveTo(frame.LeftTop(), false);
    ResizeTo(frame.Width(), frame.Height(), false);
}

void UIElement::MoveTo(PPoint topLeft, bool invalidate) {
    if (topLeft == frame_.LeftTop()) return;
    PRect old = frame_;
    // Rounds to whole pixels, halves up: 10.5 becomes 11 and -0.5 becomes 0. The offset comes from
    // the rounded point so that children move by the same amount as the frame.
    PPoint to(std::floor(topLeft.x + 0.5f), std::floor(topLeft.y + 0.5f));
    PPoint offset = to - old.LeftTop();
    frame_.OffsetTo(to);
    if (offset != PPoint())
        for (UIElement* child : children_)
            child->MoveTo(child->frame_.LeftTop() + offset, invalidate);
    if (!invalidate || !attached_ || !host_ || !(flags_ & UI_WILL_DRAW)) return;
    PRect both = old | frame_;
    // One rectangle is sent if the union covers less than both frames together. A 100 by 20 frame
    // moved sideways by 10 gives about 2200 against 4000, so one; moved by 300, about 8000, so
    // two.
    if (both.IntegerArea() < old.IntegerArea() + frame_.IntegerArea()) {
        host_->HostInvalidate(both, 0, nullptr);
    } else {
        host_->HostInvalidate(old, 0, nullptr);
        host_->HostInvalidate(frame_, 0, nullptr);
    }
}

void UIElement::ResizeTo(float w, float h, bool invalidate) {
    if (w == frame_.Width() && h == frame_.Height()) return;
    PRect old = frame_;
    // A negative width or height leaves that axis as it is; the left-top corner stays put.
    if (w >= 0) frame_.right = frame_.left + std::floor(w + 0.5f);
    if (h >= 0) frame_.bottom = frame_.top + std::floor(h + 0.5f);
    DataPositionAfterResize();
    if (invalidate && attached_ && host_ && (flags_ & UI_WILL_DRAW))
        host_->HostInvalidate(old | frame_, 0, nullptr);
}

void UIElement::Invalidate(bool now) {
    if (host_) host_->HostInvalidate(frame_, now ? 1 : 0, nullptr);
}

void UIElement::InvalidateRect(PRect rect, bool flush, int mode) {
    if (!rect.IsValid() || !host_) return;
    host_->HostInvalidate(rect, mode, this);
    if (flush) host_->HostFlush();
}

void UIElement::SetMargins(float left, float top, float right, float bottom) {
    margins_[0] = left;
    margins_[1] = top;
    margins_[2] = right;
    margins_[3] = bottom;
}

void UIElement::GetMargins(float* left, float* top, float* right, float* bottom) const {
    float* out[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i)
        if (out[i]) *out[i] = margins_[i];
}

void UIElement::SetStandardMargins() {
    float m = StandardMargin();
    SetMargins(m, m, m, m);
}

PRect UIElement::ClippedFrame() const {
    return clip_.IsValid() ? (frame_ & clip_) : frame_;
}

float EmSize(float units) {
    return PFontEngine::ScaledSize(units);
}

float StandardMargin() {
    return EmSize(1.5f);
}

void DrawResizeGrip(PBufferWindow* buffer, PPoint corner) {
    float s = std::max(1.0f, std::floor(PFontEngine::ScaledSize(1) * 0.083333336f));
    // Row r holds 7 - r squares, 28 in all, spaced by twice their size, which forms a triangle
    // with its right angle at the corner. The colours alternate with the parity of r + j.
    for (int r = 0; r < 7; ++r)
        for (int j = 0; j < 7 - r; ++j) {
            float x = corner.x - 3 - 2 * s * static_cast<float>(j);
            float y = corner.y - 3 - 2 * s * static_cast<float>(r);
            buffer->FillRect(PRect(x, y, x + s, y + s), 1, (r + j) % 2 ? 0xa0000000u : 0xa0ffffffu);
        }
}
