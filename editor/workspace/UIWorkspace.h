#pragma once
// UIWorkspace: the Edit page's view of the current sound: one module box per processor,
// arranged by the layout tree that follows the signal flow (LayoutContainer), joined by
// connection lines and junction dots, edited through pop-up menus on the junctions, the
// lines and the empty workspace, zoomed (module width) and scrolled (scroll offset), and
// able to move a module into a window of its own.
//
// Every change of the graph ends in RegenerateUI, which throws away and rebuilds the
// layout tree, the connections and the child list; the boxes survive it (they are
// detached and attached again). Only Clear and RemoveModule delete boxes.
//
// Threads: the window's threads (looper, mouse-event worker, main thread for motion and
// wheel, "anim" for zoom steps), "async" jobs that close menus and the editor's removal
// job. Whatever drawing and layout read (the module list, the boxes' neighbour fields, the
// layout tree, the connections, the child list, box frames) changes under the window lock
// (recursive) with redraws held, whichever thread changes it. The graph is read and
// changed under the sound's mutex, taken after the window lock and never held while boxes
// are built or while the window lock is waited for: the render thread waits for neither.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/geometry/PRect.h"
#include "base/strings/PString.h"
#include "editor/workspace/LayoutContainer.h"
#include "ui/widgets/UIBackground.h"

class EditorContext;
class PBuffer;
class PFont;
class PMessage;
class PartialProcessor;
class Sound;
class UIPartialProcessor;
class UIWindowBase;
struct UIAnimation;

// One port of a module that is open to a new connection: input at the top centre, output at
// the bottom centre of the module's shown element.
struct Junction {
    UIPartialProcessor* box = nullptr;
    bool isInput = false;
    PPoint centre;
    bool hovered = false;
};

// One straight piece of a connection; a connection is one to three segments with the same
// from and to boxes.
struct LineSegment {
    UIPartialProcessor* from = nullptr;
    UIPartialProcessor* to = nullptr;
    PPoint start, end;
    bool hovered = false;
};

// What the workspace makes module windows with; the program's makes an SDL window on the
// main thread, tests a headless one. Null when no window could be made.
using ModuleWindowMaker = std::function<UIWindowBase*(PRect frame, const char* title)>;

class UIWorkspace : public UIBackground {
public:
    static constexpr float kDefaultModuleWidth = 320;
    static constexpr float kMinimumModuleWidth = 200;
    static constexpr float kMaximumModuleWidth = 4000;
    static constexpr float kHorizontalGap = 40;
    static constexpr float kVerticalGap = 32;
    // "auto_center" bits.
    static constexpr int32_t kCenterOnAdd = 1;
    static constexpr int32_t kCenterOnRemove = 2;
    static constexpr int32_t kCenterOnConnect = 4;
    static constexpr int32_t kCenterOnDisconnect = 8;
    static constexpr int32_t kCenterOnLoad = 16;
    static constexpr const char* kInputMessage = "Input must be connected!";
    static constexpr const char* kOutputMessage = "Output must be connected!";

    // Either may be null; sizes follow the editor window's display scale when there is one.
    UIWorkspace(Sound* sound, EditorContext* editor);
    ~UIWorkspace() override;
    UIWorkspace(const UIWorkspace&) = delete;
    UIWorkspace& operator=(const UIWorkspace&) = delete;

    // ---- view and life cycle ----
    // Shows the sound's graph from scratch (callers Clear first); null shows nothing.
    void SetSound(Sound* sound);
    Sound* GetSound() const { return sound_; }
    EditorContext* Editor() const { return editor_; }
    // Deletes every box, the tree and the connections.
    void Clear();
    // Rebuilds neighbours, tree, connections and children from the sound's graph.
    void RegenerateUI();
    // Measures and places the same tree again at the current width and offset.
    void Relayout();
    // The box of a processor type (null for a type without one); not attached.
    UIPartialProcessor* CreatePanel(PartialProcessor* processor);
    // Every box (null) or the processor's re-reads its controls.
    void RefreshPanels(PartialProcessor* processor);
    // Every box's live envelope view on or off.
    void SetLiveMode(bool on);
    const std::vector<UIPartialProcessor*>& Modules() const { return modules_; }
    UIPartialProcessor* BoxOf(const PartialProcessor* processor) const;
    bool HoldsBox(const UIPartialProcessor* box) const;
    UIElement* Hints() const { return hints_; }

    void Render(PBufferWindow* buffer) override;
    bool LayoutChildren(float width, float height) override;
    void ComputeLimits() override;
    PRect ZoomInIconRect() const;
    PRect ZoomOutIconRect() const;
    PRect InfoIconRect() const;

    // ---- layout tree ----
    LayoutContainer* Root() const { return root_.get(); }
    const std::vector<SplitterBypass>& Bypasses() const { return bypasses_; }
    float ModuleWidth() const { return moduleWidth_; }
    PPoint ScrollOffset() const { return scroll_; }
    void SetModuleWidth(float width) { moduleWidth_ = width; }
    void SetScrollOffset(PPoint offset) { scroll_ = offset; }

    // ---- connections ----
    void RebuildConnections();
    const std::vector<Junction>& Junctions() const { return junctions_; }
    const std::vector<LineSegment>& Segments() const { return segments_; }
    const Junction* HoveredJunction() const;
    const LineSegment* HoveredSegment() const;
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;

    // ---- zoom and scrolling ----
    void MouseWheel(PPoint where, float delta, int modifiers) override;
    // One animation step; false when width and offset reached their targets.
    bool ZoomAnimationStep();
    // Width back to the default and the layout centred ("Default layout").
    void CenterLayout();
    // The layout centred at the zoom the user chose (after an edit, for a new sound): a
    // zoomed-out workspace stays zoomed out. With shown (a module just added), the view also
    // moves as far as needed to show that module whole.
    void RecenterLayout(UIPartialProcessor* shown = nullptr);
    // Double click on a module: fills the workspace with it, or back.
    void ZoomModule(UIPartialProcessor* box, PPoint where);
    // Moves the layout by the offset at once, as a drag step does.
    void ScrollBy(PPoint delta);
    float TargetModuleWidth() const { return targetWidth_; }
    PPoint TargetScrollOffset() const { return targetScroll_; }
    bool Animating() const { return animation_ != nullptr; }
    UIPartialProcessor* AnchorModule() const { return anchor_; }
    float DisplayScale() const;
    // The module width at zoom 1: the default width at the display's scale, wider by as much
    // as the fonts are larger than the standard ones (a display wide enough for larger fonts
    // gets boxes in which the rows keep their whole names), never narrower.
    float DefaultModuleWidth() const;
    // The narrowest zoom, widened as the default is: with larger fonts the rows' least widths
    // grow, and a box narrower than its controls would drop them.
    float MinimumModuleWidth() const;

    // ---- editing ----
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseUp(PPoint) override {}
    void MessageDropped(PPoint where, PMessage* message) override;
    // The menus the clicks open, built but not opened (tests read their rows).
    UIElement* BuildJunctionMenu(const Junction& junction);
    UIElement* BuildConnectionMenu(UIPartialProcessor* from, UIPartialProcessor* to);
    UIElement* BuildSourcesMenu();
    UIElement* BuildSubMenu(bool experimental,
                            std::function<void(PartialProcessor*, PBuffer*)> create,
                            int32_t layers);
    // A menu row: "Insert " (or the prefix) and the bold type name; with stored presets for
    // the type a presets icon follows. Choosing creates the processor, hands it to create
    // and closes `layers` layers of the window from an "async" thread.
    UIElement* PrepareProcMenuItem(int32_t type, int32_t layers, const char* prefix,
                                   std::function<void(PartialProcessor*, PBuffer*)> create);
    // Links the processor between before (upstream) and after (downstream), either null,
    // applies the preset and rebuilds; the new box, or null.
    UIPartialProcessor* InsertProcessor(PartialProcessor* processor, PartialProcessor* before,
                                        PartialProcessor* after, PBuffer* preset);
    // A new source in a queue of its own.
    UIPartialProcessor* AddSource(PartialProcessor* processor, PBuffer* preset);
    // Candidates of a junction's connect rows, in module order.
    std::vector<UIPartialProcessor*> ConnectCandidates(const Junction& junction);
    void ConnectJunction(UIPartialProcessor* box, bool input, UIPartialProcessor* other);
    void Disconnect(UIPartialProcessor* from, UIPartialProcessor* to);
    // Removes the module: a box in its own window comes back first; the wait for it lets
    // go of every window lock the caller holds (the window's close needs this window's).
    // Returns once the box is back and gone, or, when its window never answers, with the
    // module kept.
    void RemoveModule(UIPartialProcessor* box);
    static constexpr int64_t kBackPollMicroseconds = 10000;
    static constexpr int32_t kBackPolls = 500;
    void ShowHints();

    // ---- module windows ----
    void ToggleOwnWindow(UIPartialProcessor* box);
    // Stores the frame of every module window still open in its processor, as its close
    // does: at quit, before the sound is written, so that it reopens where it was left.
    void KeepOwnWindowPlaces();
    // Closes every module window still open and waits until its box is back: before the
    // editor and the sound go, which the boxes' rows in those windows still reach.
    void CloseOwnWindows();
    void SetModuleWindowMaker(ModuleWindowMaker maker) { windowMaker_ = std::move(maker); }
    // Where a module window must fit; the window's own display when it can tell.
    void SetDisplayBoundsSource(std::function<PRect()> source) {
        displayBounds_ = std::move(source);
    }
    static constexpr const char* kClosingText = "Closing window...";

    // The fonts of menu rows, links and junction bubbles.
    PFont* NormalFont() const { return normalFont_; }

private:
    friend class WorkspaceModuleWindow;
    // Every box's neighbour fields, read under the sound's mutex in one go.
    void AnalyseNeighbours();
    void BuildHints();
    bool CenterBit(int32_t bit) const;
    void AddBoxConnections(UIPartialProcessor* box);
    // Under the window lock, before a removed box is deleted: drawing and layout may run
    // before the rebuild, and nothing they read may point at it.
    void ForgetBox(const UIPartialProcessor* box);
    void AddSegments(UIPartialProcessor* from, UIPartialProcessor* to);
    void SetHoveredJunction(int index);
    void SetHoveredSegment(int index);
    void StartZoomAnimation();
    // Animates to the layout centred at the width, and shown whole when given.
    void CenterAt(float width, UIPartialProcessor* shown);
    void DragWorkspace(PPoint where);
    void RepeatZoom(PPoint where, bool in);
    void OpenMenu(UIElement* menu, PRect anchor, int32_t side);
    void AddSubMenuLinks(UIElement* menu, std::function<void(PartialProcessor*, PBuffer*)> create);
    void CloseLayersLater(int32_t layers);
    void InsertBox(UIPartialProcessor* box, PartialProcessor* before, PartialProcessor* after);
    // Where the layout's top left lies: the scroll offset from the workspace's top left, a
    // margin lower. The rebuild and every zoom step place it there alike, so that the first
    // zoom after a rebuild does not move it.
    PPoint LayoutOrigin() const;
    static constexpr float kLayoutTop = 16;
    static constexpr float kUncentredLeft = 16;
    void PlaceRoot(bool centre);
    void MeasureAndPlace(PPoint topLeft);
    void LayoutShown();
    void RenderConnections(PBufferWindow* buffer);
    // Moves every child, segment and junction (a drag step, the workspace moved).
    void MoveEverything(PPoint delta);

    Sound* sound_ = nullptr;
    EditorContext* editor_ = nullptr;
    float moduleWidth_ = kDefaultModuleWidth;
    PPoint scroll_;
    float horizontalGap_ = kHorizontalGap;
    float verticalGap_ = kVerticalGap;
    float savedModuleWidth_ = kDefaultModuleWidth;
    PRect savedModuleFrame_;
    std::vector<UIPartialProcessor*> modules_;
    PFont* normalFont_ = nullptr;
    PFont* boldFont_ = nullptr;
    std::vector<Junction> junctions_;
    std::vector<LineSegment> segments_;
    std::unique_ptr<LayoutContainer> root_;
    std::vector<SplitterBypass> bypasses_;
    int hoveredSegment_ = -1;
    int hoveredJunction_ = -1;
    int32_t iconWidth_ = 0;
    int32_t iconHeight_ = 0;
    const PBufferWindow* icons_[6] = {};
    bool zoomInHover_ = false;
    bool zoomOutHover_ = false;
    bool infoHover_ = false;
    uint32_t junctionBubble_ = 0;
    UIElement* hints_ = nullptr;
    // The workspace's top-left when the boxes were last placed.
    PPoint placedOrigin_;
    float placedWidth_ = 0;

    // Zoom animation.
    float targetWidth_ = kDefaultModuleWidth;
    PPoint targetScroll_;
    UIAnimation* animation_ = nullptr;
    UIWindowBase* animationWindow_ = nullptr;
    UIPartialProcessor* anchor_ = nullptr;
    PPoint anchorPoint_;
    PPoint relativeAnchor_;
    bool skipAnchor_ = false;

    ModuleWindowMaker windowMaker_;
    std::function<PRect()> displayBounds_;
};
