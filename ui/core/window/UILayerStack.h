#pragma once
// UILayerStack: the element trees that float above a window's body (menus, bubbles,
// panels, shades), bottom to top, with the records that describe each one, the window's
// visible layer groups, where a new layer goes, and what a layer animation does to its
// layer. The window owns one stack and does the closing, drawing and hit testing with it;
// the stack itself knows nothing of the window and has no lock of its own: it is changed
// and read under the window lock.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "base/geometry/PRect.h"
#include "ui/core/element/UIElementWatcher.h"

class UIElement;
class UIWindowBase;

using layer_id = int32_t;
using bigtime_t = int64_t;  // microseconds

// Layer behaviour flags.
enum LayerFlag : uint32_t {
    LAYER_FOLLOWS_WINDOW_SIZE = 0x1,
    LAYER_CLOSE_ON_PRESS_INSIDE = 0x2,
    LAYER_MODAL = 0x4,
    LAYER_IGNORES_MOUSE = 0x8,
    LAYER_CLOSE_ON_PRESS_OUTSIDE = 0x80,
    LAYER_CLASS_1 = 0x400,
    LAYER_CLASS_2 = 0x800,
    // The element is a bubble whose arrow stays on its anchor when it is laid out.
    LAYER_ANCHORED_BUBBLE = 0x1000,
    // With LAYER_ANCHORED_BUBBLE and the arrow on side 1: shortened to fit the window.
    LAYER_SHORTEN_BUBBLE = 0x2000,
    LAYER_DIMMING = 0x4000,
    LAYER_NOTIFY_LINKED_ON_CLOSE = 0x8000,
    LAYER_CLOSE_LINKED_ON_CLOSE = 0x10000,
};

// Where AddLayer puts an element relative to the point it is given.
enum PositionHint : uint32_t {
    HINT_POINT_IS_RIGHT = 0x1,
    HINT_POINT_IS_BOTTOM = 0x8,
    HINT_ALLOW_BELOW_ROOT = 0x80,
    HINT_ALLOW_RIGHT_OF_ROOT = 0x100,
    HINT_ALLOW_NEGATIVE_X = 0x200,
    HINT_ALLOW_NEGATIVE_Y = 0x400,
};

// A tree floating above the window body.
struct layer_info {
    UIElement* element = nullptr;
    layer_id id = 0;
    std::function<void(layer_id)> closeHandler;
    float opacity = 1;
    float opacityChange = 0;
    uint32_t groupMask = 0;
    layer_id linkedLayer = 0;
    uint32_t flags = 0;
    bool animating = false;
    bool needsLayout = false;
    bool layoutAtPreferredSize = false;
    // The layer's own pixels, blended onto the window at the layer's opacity; the storage
    // grows with the layer and never shrinks.
    std::vector<uint32_t> pixels;
    PBufferWindow buffer;
    UIElement* requestingElement = nullptr;
    // Called with the layer's id after the user resized the layer by dragging its corner.
    std::function<void(layer_id)> resizeHandler;
    // Called with the layer id after each drawing of the layer into its buffer.
    std::function<void(layer_id)> afterRender;
    // The element whose press or release opened the layer (UILayerOpener): a menu's or a
    // pop-up's entries act on it, often through plain pointers, so the layer closes before
    // the element leaves its window.
    UIElementWatcher opener;
    bool hasOpener = false;
};

// For its life, layers that the calling thread opens are the element's (a window's mouse
// worker sets one around each press and release it hands to an element). Nests.
class UILayerOpener {
public:
    explicit UILayerOpener(UIElement* element);
    ~UILayerOpener();
    UILayerOpener(const UILayerOpener&) = delete;
    UILayerOpener& operator=(const UILayerOpener&) = delete;
    // The element of the innermost scope on the calling thread, null outside any.
    static UIElement* Current();
    // Whether the layer's opener is the element or inside its tree; a layer whose opener was
    // deleted counts as opened inside any tree, so that nothing reaches the freed opener.
    static bool OpenedWithin(const layer_info& layer, const UIElement* tree);

private:
    UIElement* previous_;
};

// How layers take presses (plain constants: they combine with the LayerFlag values).
// With LAYER_MODAL: a press outside goes on below (after closing the layer when
// LAYER_CLOSE_ON_PRESS_OUTSIDE closed it, and only while the layer is the lowest).
constexpr uint32_t LAYER_PRESS_OUTSIDE_PASSES = 0x10;
constexpr uint32_t LAYER_MOVABLE = 0x20;
// As movable; a press near the bottom-right corner resizes instead.
constexpr uint32_t LAYER_RESIZABLE = 0x40;
constexpr uint32_t LAYER_RAISE_ON_PRESS = 0x100;
// With LAYER_CLOSE_ON_PRESS_OUTSIDE: a press outside closes every such modal layer.
constexpr uint32_t LAYER_CLOSE_ALL_ON_PRESS_OUTSIDE = 0x200;

// What a layer animation fades, moves or resizes, and whether it closes the layer at the end.
struct UILayerAnimation {
    layer_info* layer = nullptr;
    UIWindowBase* window = nullptr;
    bigtime_t duration = 0;
    bool fade = false;
    float fromOpacity = 0, toOpacity = 0;
    bool move = false;
    bool relayout = false;
    PRect fromFrame, toFrame;
    bool closeAtEnd = false;
    bool deleteElement = false;
    bool easeOut = false;
    int32_t steps = 0;

    // How far the animation is after this time: 0 to 1, and 1 for no duration.
    double Progress(bigtime_t elapsed) const;
    float OpacityAt(double progress) const;
    // In whole pixels (halves round up); eased out, the first part of the way is the fastest.
    PRect FrameAt(double progress) const;
    // A second request for the same layer while this one runs, to end after the request's
    // duration: a fade or a move that already runs goes on from where the layer is now,
    // and closing or deleting at the end, once asked for, stays asked for.
    void TakeOver(const UILayerAnimation& request);
};

class UILayerStack {
public:
    using Records = std::vector<layer_info*>;

    UILayerStack() = default;
    UILayerStack(const UILayerStack&) = delete;
    UILayerStack& operator=(const UILayerStack&) = delete;

    // Lists the record under a fresh id (ids come from one counter for every window and are
    // never reused) and returns the id. Bottom to top the stack holds plain layers, then
    // class 1, then class 2, each class in the order of addition. The stack does not own
    // the record: whoever closes the layer frees it.
    layer_id Insert(layer_info* layer);
    // False when the record is not listed.
    bool Remove(const layer_info* layer);
    // To the very top, whatever its class.
    void Raise(layer_info* layer);

    // Null for 0 and unknown ids.
    layer_info* Find(layer_id id) const;
    // Null out of range.
    layer_info* At(int index) const;
    int Count() const { return static_cast<int>(layers_.size()); }
    bool Empty() const { return layers_.empty(); }
    // Null without layers.
    layer_info* Top() const { return layers_.empty() ? nullptr : layers_.back(); }
    bool Contains(const layer_info* layer) const;
    // The layer whose element this is; 0 when none.
    layer_id IdOf(const UIElement* element) const;
    // The topmost layer whose tree holds the element; null when none does.
    layer_info* Holding(const UIElement* element) const;

    // Bottom to top.
    Records::const_iterator begin() const { return layers_.begin(); }
    Records::const_iterator end() const { return layers_.end(); }
    Records::const_reverse_iterator rbegin() const { return layers_.rbegin(); }
    Records::const_reverse_iterator rend() const { return layers_.rend(); }

    // The visible groups; a layer with a group mask is shown only while the mask meets them.
    uint32_t Groups() const { return groups_; }
    // True when the groups changed.
    bool SetGroups(uint32_t groups);
    // Not transparent, and in a visible group (or in none).
    bool Shown(const layer_info& layer) const;
    // Nearly invisible or fading out; false for an unknown id.
    bool Fading(layer_id id) const;

    // Where an element of this size goes when it is added at the point with the hint: kept
    // inside the root's right and bottom and off negative positions unless the hint allows.
    static PPoint Place(PPoint where, float width, float height, uint32_t hint, PRect root);
    // The element is the root or lies below it (secondary children included).
    static bool TreeContains(const UIElement* element, const UIElement* root);

private:
    Records layers_;
    uint32_t groups_ = 0;
};
