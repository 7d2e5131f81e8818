// Pop-up help: which element's help applies at a point, when it shows (after the pointer
// rested for the help delay), in a status label or a bubble beside the pointer, and when it
// goes away again.
#include "ui/core/window/UIHelpController.h"

#include <cmath>

#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowWidgetHooks.h"

namespace {
// One delay for all windows' controllers, in milliseconds. SetDelay cannot bring back this initial
// value: its kinds give 128, 512 or 1024, and other kinds change nothing.
std::atomic<int64_t> helpDelayMs{2048};
constexpr float kBubbleOffset = 16;
constexpr float kLeaveDistance = 32;
constexpr float kMinimumOpacity = 0.2f;
constexpr uint32_t kHelpThroughModal = 0x200;

// The deepest element with help under the point; the first found among equally deep ones.
void SearchHelpElement(PPoint where, UIElement* e, int depth, UIElement*& best, int& bestDepth) {
    if ((e->Flags() & UI_SHOW_HELP_TEXT) != 0 && depth > bestDepth) {
        best = e;
        bestDepth = depth;
    }
    // A child that is hidden or misses the point is skipped with its whole subtree, so a
    // descendant reaching outside its parent's frame is not found there.
    for (UIElement* child : e->Children())
        if (!child->IsHidden() && child->Frame().Contains(where))
            SearchHelpElement(where, child, depth + 1, best, bestDepth);
}

void CloseBubble(const std::shared_ptr<HelpBubble>& bubble, bool immediately) {
    // Null is accepted, since ShowText and Hide call this whether or not a bubble is left to
    // close.
    if (bubble) UIWindowWidgetHooks::Current().closeHelpBubble(*bubble, immediately);
}
}  // namespace

UIHelpController::UIHelpController(UIWindowBase& window) : window_(window) {}

UIHelpController::~UIHelpController() = default;

void UIHelpController::SetDelay(int32_t kind) {
    static constexpr int64_t kDelays[] = {128, 512, 1024};
    if (kind >= 0 && kind < 3) helpDelayMs.store(kDelays[kind]);
}

int64_t UIHelpController::Delay() {
    return helpDelayMs.load();
}

void UIHelpController::SetMode(int32_t mode, uint64_t value, UIString* statusLabel) {
    std::lock_guard<std::mutex> guard(lock_);
    mode_ = mode;
    value_ = value;
    statusLabel_ = statusLabel;
}

int32_t UIHelpController::Mode() const {
    std::lock_guard<std::mutex> guard(lock_);
    return mode_;
}

uint64_t UIHelpController::Value() const {
    std::lock_guard<std::mutex> guard(lock_);
    return value_;
}

bool UIHelpController::Showing() const {
    std::lock_guard<std::mutex> guard(lock_);
    return showing_;
}

HelpBubble* UIHelpController::Bubble() const {
    std::lock_guard<std::mutex> guard(lock_);
    return bubble_.get();
}

UIElement* UIHelpController::Source() const {
    std::lock_guard<std::mutex> guard(lock_);
    return source_;
}

void UIHelpController::ShowText(const char* text, PPoint where, UIElement* helpElement) {
    UIString* label = nullptr;
    bool open = false;
    uint64_t hides = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (hold_ < 0) return;
        if (mode_ == kModeStatusLine) {
            label = statusLabel_;
        } else if (mode_ == kModeBubbles && !bubble_ && !opening_) {
            open = true;
            // Marks the bubble as under way while the lock is released below, so a second ShowText
            // does not open another.
            opening_ = true;
            point_ = where;
            // Hide counts hides_ up. If it is 4 here and 5 once the bubble is open, the help was
            // hidden in between, and the bubble is closed instead of stored.
            hides = hides_;
        }
        // Set before the bubble exists: Hide returns early while this is false and would miss a
        // bubble that is still opening.
        showing_ = true;
    }
    const UIWindowWidgetHooks hooks = UIWindowWidgetHooks::Current();
    if (label != nullptr) hooks.setStatusText(label, text);
    if (!open) return;
    // Without a text the bubble shows the help element, which it takes over.
    UIElement* shown = text == nullptr && helpElement != nullptr ? helpElement : nullptr;
    std::shared_ptr<HelpBubble> bubble =
        hooks.openHelpBubble(&window_, where + PPoint(kBubbleOffset, kBubbleOffset), text, shown);
    {
        std::lock_guard<std::mutex> guard(lock_);
        opening_ = false;
        // Hidden while it opened: it goes again at once.
        if (hides == hides_) bubble_ = std::exchange(bubble, nullptr);
    }
    // Empty when the bubble was stored above, so this closes only one that came too late.
    CloseBubble(bubble, true);
}

void UIHelpController::Hide(bool immediately) {
    std::shared_ptr<HelpBubble> closing;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!showing_) return;
        // Whatever the mode is now: a bubble opened in an earlier mode goes too.
        closing = std::move(bubble_);
        bubble_.reset();
        showing_ = false;
        ++hides_;
    }
    CloseBubble(closing, immediately);
}

void UIHelpController::Hold(bool release) {
    bool close = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (release) {
            ++hold_;
            return;
        }
        // Holds nest: from 0, two of them give -2, and ShowText does nothing until two releases
        // have followed. The hiding waits until the lock is free, because Hide takes it too.
        close = --hold_ < 0 && showing_;
    }
    if (close) Hide(false);
}

void UIHelpController::RestartTimer() {
    // The clock counts in microseconds: a delay of 512 makes the timer due 512000 later.
    due_ = window_.Now() + Delay() * 1000;
    // Restarted on the mouse-event worker too: a waiting event loop learns the new due time.
    window_.WakePlatformLoop();
}

bool UIHelpController::TakeDueTimer() {
    int64_t due = due_.load();
    // A negative time means that no timer runs.
    if (due < 0 || window_.Now() < due) return false;
    // A restart in between keeps the timer running.
    return due_.compare_exchange_strong(due, -1);
}

bool UIHelpController::PollTimer() {
    if (!TakeDueTimer()) return false;
    Check();
    return true;
}

void UIHelpController::Check() {
    PPoint p;
    window_.GetMouse(&p, nullptr);
    // Held from the lookup to the last use of the element. ElementAt takes the window's lock
    // again, so that lock must allow nesting.
    if (!window_.LockWindow()) return;
    UIElement* e = ElementAt(p);
    if (e != nullptr && (e->Flags() & UI_SHOW_HELP_TEXT) != 0 && !e->IsHidden() &&
        !window_.IsTextEditing()) {
        bool fresh = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // lastElement_ is the element whose help went away because the pointer moved too far
            // within it. Its help does not return until a check finds another element with help
            // and clears the mark.
            fresh = e != lastElement_;
            if (fresh) {
                source_ = e;
                lastElement_ = nullptr;
            }
        }
        if (fresh) {
            // Must come before the text is read, as the element may choose its help by the point.
            e->UpdateHelpText(p);
            if (e->HelpText() != nullptr || e->HelpElement() != nullptr)
                ShowText(e->HelpText(), p, e->HelpElement());
            // Cleared only after ShowText has had the chance to pass the help element to a bubble.
            e->ClearHelpElement();
        }
    }
    window_.UnlockWindow();
}

void UIHelpController::PointerMoved(PPoint where) {
    UIElement* source = nullptr;
    PPoint shownAt;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!showing_) return;
        // Copied so that lock_ is free when ElementAt takes the window's lock. Check takes the
        // window's lock first and lock_ second; the opposite order here could deadlock.
        source = source_;
        shownAt = point_;
    }
    if (ElementAt(where) != source) {
        Hide(false);
        return;
    }
    const float dx = where.x - shownAt.x, dy = where.y - shownAt.y;
    // A move of 20 right and 20 down is about 28 and keeps the help; 24 and 24 is about 34 and
    // hides it.
    if (std::sqrt(dx * dx + dy * dy) > kLeaveDistance) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            lastElement_ = source_;
        }
        Hide(false);
    }
}

void UIHelpController::HoverChanged(UIElement* element) {
    // Moving onto an element without help text leaves the help showing; PointerMoved decides
    // there.
    if (Showing() && (element == nullptr || (element->Flags() & UI_SHOW_HELP_TEXT) != 0))
        Hide(false);
}

void UIHelpController::ForgetElement(UIElement* element) {
    // The controller does not own these elements, so this must run before one is deleted, or
    // Source would return a dangling pointer.
    std::lock_guard<std::mutex> guard(lock_);
    if (source_ == element) source_ = nullptr;
    if (lastElement_ == element) lastElement_ = nullptr;
}

UIElement* UIHelpController::ElementInTree(PPoint where, UIElement* root, int depth) {
    if (root == nullptr || window_.IsHidden() || !root->Frame().Contains(where)) return nullptr;
    UIElement* best = nullptr;
    // Below the root's depth, so the root itself is found when nothing deeper has help.
    int bestDepth = -1;
    SearchHelpElement(where, root, depth, best, bestDepth);
    return best;
}

UIElement* UIHelpController::ElementAtInLayer(int index, PPoint where, bool* inside) {
    layer_info* layer = window_.LayerAt(index);
    if (inside != nullptr) *inside = false;
    if (layer == nullptr || layer->element == nullptr) return nullptr;
    // Reported apart from the result: a layer can contain the point without having help there, and
    // LayerElementAt must still stop at it.
    if (inside != nullptr) *inside = layer->element->Frame().Contains(where);
    return ElementInTree(where, layer->element, 0);
}

UIElement* UIHelpController::LayerElementAt(PPoint where, bool* insideLayer, bool* modalFound) {
    bool passedHelpModal = false;
    *insideLayer = false;
    *modalFound = false;
    // From the top layer down, so the one in front is asked first.
    for (int i = window_.CountLayers() - 1; i >= 0; --i) {
        layer_info* layer = window_.LayerAt(i);
        const bool fadingOut = layer->animating && layer->opacityChange < 0;
        // A layer that fails this gives no help and covers nothing below it, but its modal flag
        // still counts further down. A groupMask of 0 belongs to every group; otherwise one common
        // bit is enough.
        const bool eligible =
            layer->element != nullptr && layer->opacity >= kMinimumOpacity && !fadingOut &&
            (layer->flags & LAYER_IGNORES_MOUSE) == 0 &&
            (layer->groupMask == 0 || (layer->groupMask & window_.LayerGroups()) != 0);
        bool inside = false;
        if (eligible) {
            UIElement* e = ElementAtInLayer(i, where, &inside);
            *insideLayer = *insideLayer || inside;
            const bool helpModal =
                (layer->flags & LAYER_MODAL) != 0 && (layer->flags & kHelpThroughModal) != 0;
            // Below a modal layer that lets help through, only layers with both of these flags may
            // still give help.
            if (e != nullptr && (!passedHelpModal || helpModal)) return e;
        }
        if ((layer->flags & LAYER_MODAL) != 0) {
            *modalFound = true;
            // A modal layer without this flag ends the search, even when the point is outside it.
            if ((layer->flags & kHelpThroughModal) == 0) return nullptr;
            passedHelpModal = true;
        }
        // A layer covers everything below it.
        if (inside) return nullptr;
    }
    return nullptr;
}

UIElement* UIHelpController::ElementAt(PPoint where) {
    if (window_.HasQuit() || !window_.LockWindow()) return nullptr;
    bool inside = false, modal = false;
    UIElement* e = LayerElementAt(where, &inside, &modal);
    // The root is asked only when no eligible layer contains the point and no modal layer was met,
    // so even a modal layer that lets help through blocks the root's help.
    if (e == nullptr && !inside && !modal) e = ElementInTree(where, window_.Root(), 0);
    window_.UnlockWindow();
    return e;
}
