// The layer list, its stacking classes and groups, placement, and the layer animation's
// own arithmetic.
#include "ui/core/window/UILayerStack.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "ui/core/element/UIElement.h"

namespace {
// Ids come from one counter for every window and are never reused.
std::atomic<layer_id> layerCounter{0};
// Fading-out layers and those nearly invisible count as going away.
constexpr float kFadingOpacity = 0.2f;
thread_local UIElement* tOpener = nullptr;
}  // namespace

// Each scope keeps the opener it displaces and its destructor puts that back, which is what makes
// nesting work: inside A and then B, Current gives B, and A again once B's scope ends. Scopes must
// end in reverse order, on the thread that began them.
UILayerOpener::UILayerOpener(UIElement* element) : previous_(tOpener) {
    tOpener = element;
}

UILayerOpener::~UILayerOpener() {
    tOpener = previous_;
}

UIElement* UILayerOpener::Current() {
    return tOpener;
}

bool UILayerOpener::OpenedWithin(const layer_info& layer, const UIElement* tree) {
    if (!layer.hasOpener) return false;
    // The watcher gives null once the element is deleted; hasOpener still tells such a layer from
    // one that never had an opener.
    const UIElement* opener = layer.opener.Get();
    if (opener == nullptr) return true;
    // Up from the opener: a panel's tree is far larger than its depth.
    for (const UIElement* e = opener; e != nullptr; e = e->Parent())
        if (e == tree) return true;
    return false;
}

layer_id UILayerStack::Insert(layer_info* layer) {
    // Incremented before use, so the first id is 1 and 0 stays free to mean no layer.
    layer->id = ++layerCounter;
    const uint32_t flags = layer->flags;
    // Finds the lowest layer the new one must stay under: class 2 for a class 1 layer, either
    // class for a plain one. With plain P, class 1 Q and class 2 R listed, a new plain layer goes
    // between P and Q, a new class 1 layer between Q and R.
    auto below = std::find_if(layers_.begin(), layers_.end(), [flags](layer_info* l) {
        if (flags & LAYER_CLASS_1) return (l->flags & LAYER_CLASS_2) != 0;
        return (l->flags & (LAYER_CLASS_1 | LAYER_CLASS_2)) != 0;
    });
    // Overrides the search, so a layer with both class flags is placed as class 2.
    if (flags & LAYER_CLASS_2) below = layers_.end();
    layers_.insert(below, layer);
    return layer->id;
}

bool UILayerStack::Remove(const layer_info* layer) {
    auto it = std::find(layers_.begin(), layers_.end(), layer);
    if (it == layers_.end()) return false;
    layers_.erase(it);
    return true;
}

void UILayerStack::Raise(layer_info* layer) {
    auto it = std::find(layers_.begin(), layers_.end(), layer);
    // Shifts the layers above it down one place and keeps their order: raising A in A, B, C gives
    // B, C, A.
    if (it != layers_.end()) std::rotate(it, it + 1, layers_.end());
}

layer_info* UILayerStack::Find(layer_id id) const {
    if (id == 0) return nullptr;
    for (layer_info* l : layers_)
        if (l->id == id) return l;
    return nullptr;
}

layer_info* UILayerStack::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return layers_[static_cast<size_t>(index)];
}

bool UILayerStack::Contains(const layer_info* layer) const {
    return layer && std::find(layers_.begin(), layers_.end(), layer) != layers_.end();
}

layer_id UILayerStack::IdOf(const UIElement* element) const {
    for (layer_info* l : layers_)
        if (l->element == element) return l->id;
    return 0;
}

layer_info* UILayerStack::Holding(const UIElement* element) const {
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        if (TreeContains(element, (*it)->element)) return *it;
    return nullptr;
}

bool UILayerStack::SetGroups(uint32_t groups) {
    if (groups == groups_) return false;
    groups_ = groups;
    return true;
}

bool UILayerStack::Shown(const layer_info& layer) const {
    return layer.opacity > 0 && (layer.groupMask == 0 || (layer.groupMask & groups_) != 0);
}

bool UILayerStack::Fading(layer_id id) const {
    layer_info* layer = Find(id);
    return layer && (layer->opacity < kFadingOpacity || layer->opacityChange < 0);
}

PPoint UILayerStack::Place(PPoint where, float width, float height, uint32_t hint, PRect root) {
    // The point can name the far edges instead of the top left: at (100, 50) with both bits, a 30
    // by 20 element starts at (70, 30).
    if (hint & HINT_POINT_IS_BOTTOM) where.y -= height;
    if (hint & HINT_POINT_IS_RIGHT) where.x -= width;
    if (!(hint & HINT_ALLOW_BELOW_ROOT) && where.y + height > root.bottom)
        where.y = root.bottom - height;
    if (!(hint & HINT_ALLOW_RIGHT_OF_ROOT) && where.x + width > root.right)
        where.x = root.right - width;
    // Checked after the right and bottom limits, so the left and top edges win when the element is
    // larger than the root: 300 wide in a root ending at 200, x becomes -100 and then 0.
    if (!(hint & HINT_ALLOW_NEGATIVE_X) && where.x < 0) where.x = 0;
    if (!(hint & HINT_ALLOW_NEGATIVE_Y) && where.y < 0) where.y = 0;
    return where;
}

bool UILayerStack::TreeContains(const UIElement* element, const UIElement* root) {
    if (!element || !root) return false;
    if (element == root) return true;
    for (const UIElement* child : root->Children())
        if (TreeContains(element, child)) return true;
    for (const UIElement* secondary : root->SecondaryChildren())
        if (TreeContains(element, secondary)) return true;
    return false;
}

double UILayerAnimation::Progress(bigtime_t elapsed) const {
    // The result is not capped, so it stays within 0 to 1 only while elapsed does not exceed
    // duration.
    return duration > 0 ? static_cast<double>(elapsed) / static_cast<double>(duration) : 1.0;
}

float UILayerAnimation::OpacityAt(double progress) const {
    return static_cast<float>(fromOpacity + (toOpacity - fromOpacity) * progress);
}

PRect UILayerAnimation::FrameAt(double progress) const {
    // Eased out, half the time gives 1 - 0.5 * 0.5 = 0.75 of the way.
    double m = easeOut ? 1 - (1 - progress) * (1 - progress) : progress;
    auto lerp = [m](float a, float b) {
        return static_cast<float>(std::floor(a + (b - a) * m + 0.5));
    };
    return PRect(lerp(fromFrame.left, toFrame.left), lerp(fromFrame.top, toFrame.top),
                 lerp(fromFrame.right, toFrame.right), lerp(fromFrame.bottom, toFrame.bottom));
}

void UILayerAnimation::TakeOver(const UILayerAnimation& request) {
    if (request.fade) {
        // Reads fade before the next line sets it: only a fade already running starts from the
        // layer's present opacity, which avoids a visible jump.
        fromOpacity = fade && layer ? layer->opacity : request.fromOpacity;
        fade = true;
        toOpacity = request.toOpacity;
    }
    if (request.move) {
        // As with the fade, a running move restarts from the element's present frame, and a
        // relayout that either request wants is kept.
        if (move && layer && layer->element) {
            fromFrame = layer->element->Frame();
            relayout = relayout || request.relayout;
        } else {
            fromFrame = request.fromFrame;
            move = true;
            relayout = request.relayout;
        }
        toFrame = request.toFrame;
    }
    duration = request.duration;
    closeAtEnd = closeAtEnd || request.closeAtEnd;
    deleteElement = deleteElement || request.deleteElement;
}
