// Pop-up help: which element's help applies at a point, when it shows (after the pointer
// rested for the help delay), in a status label or a bubble beside the pointer, and when it
// goes away again.
#include <atomic>
#include <cmath>

#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/HelpBubble.h"
#include "ui/widgets/UIString.h"

namespace {
std::atomic<int64_t> helpDelayMs{2048};
constexpr float kBubbleOffset = 16;
constexpr float kLeaveDistance = 32;
constexpr float kMinimumOpacity = 0.2f;
constexpr uint32_t kHelpThroughModal = 0x200;
constexpr int32_t kModeStatusLine = 1, kModeBubbles = 2;

// The deepest element with help under the point; the first found among equally deep ones.
void SearchHelpElement(PPoint where, UIElement* e, int depth, UIElement*& best, int& bestDepth) {
    if ((e->Flags() & UI_SHOW_HELP_TEXT) != 0 && depth > bestDepth) {
        best = e;
        bestDepth = depth;
    }
    for (UIElement* child : e->Children())
        if (!child->IsHidden() && child->Frame().Contains(where))
            SearchHelpElement(where, child, depth + 1, best, bestDepth);
}
}  // namespace

void UIWindowBase::SetHelpDelay(int32_t kind) {
    static constexpr int64_t kDelays[] = {128, 512, 1024};
    if (kind >= 0 && kind < 3) helpDelayMs.store(kDelays[kind]);
}

int64_t UIWindowBase::HelpDelay() {
    return helpDelayMs.load();
}

void UIWindowBase::SetHelpMode(int32_t mode, uint64_t value, UIString* statusLabel) {
    helpMode_ = mode;
    helpValue_ = value;
    helpStatusLabel_ = statusLabel;
}

void UIWindowBase::ShowHelpText(const char* text, PPoint where, UIElement* helpElement) {
    if (helpHold_ < 0) return;
    if (helpMode_ == kModeStatusLine) {
        if (helpStatusLabel_ != nullptr) helpStatusLabel_->SetText(text, true);
    } else if (helpMode_ == kModeBubbles && !helpBubble_) {
        helpPoint_ = where;
        // Without a text the bubble shows the help element, which it takes over.
        UIElement* shown = text == nullptr && helpElement != nullptr ? helpElement : nullptr;
        helpBubble_ = std::make_shared<HelpBubble>(this, where + PPoint(kBubbleOffset, kBubbleOffset), text, shown);
    }
    helpShowing_ = true;
}

void UIWindowBase::HideHelpBubble(bool immediately) {
    if (!helpShowing_) return;
    if (helpMode_ == kModeBubbles && helpBubble_) helpBubble_->Close(immediately);
    helpBubble_.reset();
    helpShowing_ = false;
}

void UIWindowBase::CloseHelpFading() {
    HideHelpBubble(false);
}

void UIWindowBase::HoldHelp(bool release) {
    if (release) {
        ++helpHold_;
        return;
    }
    if (--helpHold_ < 0 && helpShowing_) CloseHelpFading();
}

void UIWindowBase::RestartHelpTimer() {
    helpDue_ = Now() + HelpDelay() * 1000;
    WakePlatformLoop();
}

bool UIWindowBase::TakeDueHelpTimer() {
    bigtime_t due = helpDue_.load();
    if (due < 0 || Now() < due) return false;
    // A restart in between keeps the timer running.
    return helpDue_.compare_exchange_strong(due, -1);
}

bool UIWindowBase::PollHelpTimer() {
    if (!TakeDueHelpTimer()) return false;
    HelpCheck();
    return true;
}

void UIWindowBase::HelpCheck() {
    PPoint p;
    GetMouse(&p, nullptr);
    if (!LockWindow()) return;
    UIElement* e = HelpElementAt(p);
    if (e != nullptr && (e->Flags() & UI_SHOW_HELP_TEXT) != 0 && !e->IsHidden() && !IsTextEditing() &&
        e != lastHelpElement_) {
        helpSource_ = e;
        lastHelpElement_ = nullptr;
        e->UpdateHelpText(p);
        if (e->HelpText() != nullptr || e->HelpElement() != nullptr) ShowHelpText(e->HelpText(), p, e->HelpElement());
        e->ClearHelpElement();
    }
    UnlockWindow();
}

void UIWindowBase::HelpPointerMoved(PPoint where) {
    if (!helpShowing_) return;
    if (HelpElementAt(where) != helpSource_) {
        CloseHelpFading();
        return;
    }
    const float dx = where.x - helpPoint_.x, dy = where.y - helpPoint_.y;
    if (std::sqrt(dx * dx + dy * dy) > kLeaveDistance) {
        lastHelpElement_ = helpSource_;
        CloseHelpFading();
    }
}

void UIWindowBase::HelpHoverChanged(UIElement* element) {
    if (helpShowing_ && (element == nullptr || (element->Flags() & UI_SHOW_HELP_TEXT) != 0)) CloseHelpFading();
}

UIElement* UIWindowBase::HelpElementInTree(PPoint where, UIElement* root, int depth) {
    if (root == nullptr || IsHidden() || !root->Frame().Contains(where)) return nullptr;
    UIElement* best = nullptr;
    int bestDepth = -1;
    SearchHelpElement(where, root, depth, best, bestDepth);
    return best;
}

UIElement* UIWindowBase::HelpElementAtInLayer(int index, PPoint where, bool* inside) {
    layer_info* layer = LayerAt(index);
    if (inside != nullptr) *inside = false;
    if (layer == nullptr || layer->element == nullptr) return nullptr;
    if (inside != nullptr) *inside = layer->element->Frame().Contains(where);
    return HelpElementInTree(where, layer->element, 0);
}

UIElement* UIWindowBase::LayerHelpElementAt(PPoint where, bool* insideLayer, bool* modalFound) {
    bool passedHelpModal = false;
    *insideLayer = false;
    *modalFound = false;
    for (int i = CountLayers() - 1; i >= 0; --i) {
        layer_info* layer = LayerAt(i);
        const bool fadingOut = layer->animating && layer->opacityChange < 0;
        const bool eligible = layer->element != nullptr && layer->opacity >= kMinimumOpacity && !fadingOut &&
                              (layer->flags & LAYER_IGNORES_MOUSE) == 0 &&
                              (layer->groupMask == 0 || (layer->groupMask & LayerGroups()) != 0);
        bool inside = false;
        if (eligible) {
            UIElement* e = HelpElementAtInLayer(i, where, &inside);
            *insideLayer = *insideLayer || inside;
            const bool helpModal = (layer->flags & LAYER_MODAL) != 0 && (layer->flags & kHelpThroughModal) != 0;
            if (e != nullptr && (!passedHelpModal || helpModal)) return e;
        }
        if ((layer->flags & LAYER_MODAL) != 0) {
            *modalFound = true;
            if ((layer->flags & kHelpThroughModal) == 0) return nullptr;
            passedHelpModal = true;
        }
        // A layer covers everything below it.
        if (inside) return nullptr;
    }
    return nullptr;
}

UIElement* UIWindowBase::HelpElementAt(PPoint where) {
    if (HasQuit() || !LockWindow()) return nullptr;
    bool inside = false, modal = false;
    UIElement* e = LayerHelpElementAt(where, &inside, &modal);
    if (e == nullptr && !inside && !modal) e = HelpElementInTree(where, Root(), 0);
    UnlockWindow();
    return e;
}
