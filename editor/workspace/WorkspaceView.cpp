// The workspace's life cycle and whole-view rebuild: construction, the sound, clearing,
// RegenerateUI and Relayout, the panel factory and drawing.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/chunks/FourCC.h"
#include "editor/context/EditorContext.h"
#include "editor/context/EditorSettings.h"
#include "editor/workspace/LayoutContainer.h"
#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIProcessorPlaceHolder.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/WorkspaceGrouping.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ProcessorTypes.h"
#include "engine/sound/Sound.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

constexpr float kPreferredSize = 10000;
// A group type of its own: the parent's layout hands the workspace its size through
// LayoutChildren (it does so for groups only), and the workspace places its boxes itself.
constexpr int32_t kWorkspaceGroup = 0x57;

// How much wider than at the display's scale a box must be for the fonts: their size against
// the standard fonts' 12 pixels at that scale, never below 1.
float FontWidening(float scale) {
    constexpr float kStandardFontSize = 12;
    PFontEngine* fonts = PFontEngine::Instance();
    const float larger =
        fonts != nullptr ? static_cast<float>(fonts->BaseFontSize()) / (kStandardFontSize * scale)
                         : 1.0f;
    return std::max(1.0f, larger);
}

}  // namespace

UIWorkspace::UIWorkspace(Sound* sound, EditorContext* editor)
    : UIBackground(kWorkspaceBackgroundToken, 0), editor_(editor) {
    RegisterWorkspaceColors();
    const float scale = DisplayScale();
    moduleWidth_ = DefaultModuleWidth();
    targetWidth_ = moduleWidth_;
    savedModuleWidth_ = moduleWidth_;
    horizontalGap_ = kHorizontalGap * scale;
    verticalGap_ = kVerticalGap * scale;
    SetFlags(Flags() | UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS |
             UI_RESTRICT_CHILDREN_CLIPPING_RECT);
    // Weight 0: as a group it takes its share by what it prefers.
    SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0);
    SetGroupType(kWorkspaceGroup);
    // Groups share room in proportion to what they prefer: the workspace wants it all.
    AddLayoutRule(0x0100, kPreferredSize);
    AddLayoutRule(0x0200, kPreferredSize);
    if (PFontEngine* fonts = PFontEngine::Instance()) {
        if (fonts->LineHeight() >= 22) {
            normalFont_ = fonts->SystemFont();
            boldFont_ = fonts->SystemBoldFont();
        } else {
            normalFont_ = fonts->GetFontByPixelHeight(22, nullptr, 0);
            boldFont_ = fonts->GetFontByPixelHeight(22, "systembold", 0);
        }
        const auto height = static_cast<int32_t>(2.0f * static_cast<float>(fonts->BaseFontSize()));
        const uint32_t codes[3] = {IconCode("zoom"), IconCode("zomo"), IconCode("info")};
        for (int i = 0; i < 3; ++i) {
            icons_[2 * i] = GetIcon(codes[i], kSelectionActiveToken, height, 0);
            icons_[2 * i + 1] = GetIcon(codes[i], 0xFF808080, height, 0);
        }
        if (icons_[1] != nullptr) {
            iconWidth_ = icons_[1]->width;
            iconHeight_ = icons_[1]->height;
        }
    }
    AddAcceptedDragCode(FourCC("_DRP"));
    if (sound != nullptr) SetSound(sound);
}

UIWorkspace::~UIWorkspace() {
    if (animation_ != nullptr && animationWindow_ != nullptr)
        animationWindow_->RemoveAnimation(animation_);
    if (PFontEngine* fonts = PFontEngine::Instance()) {
        if (normalFont_ != nullptr) fonts->ReleaseFont(normalFont_);
        if (boldFont_ != nullptr) fonts->ReleaseFont(boldFont_);
    }
}

float UIWorkspace::DisplayScale() const {
    UIWindowBase* window = editor_ != nullptr ? editor_->Window() : nullptr;
    return window != nullptr && window->DisplayScale() > 0 ? window->DisplayScale() : 1.0f;
}

float UIWorkspace::DefaultModuleWidth() const {
    const float scale = DisplayScale();
    return std::floor(kDefaultModuleWidth * scale * FontWidening(scale));
}

float UIWorkspace::MinimumModuleWidth() const {
    const float scale = DisplayScale();
    return std::floor(kMinimumModuleWidth * scale * FontWidening(scale));
}

bool UIWorkspace::CenterBit(int32_t bit) const {
    return editor_ != nullptr && (editor_->Settings().autoCenter & bit) != 0;
}

void UIWorkspace::SetSound(Sound* sound) {
    // The processors are collected under the sound's mutex; their boxes are built after it
    // is let go, so that rendering never waits for a panel, and before the window lock, so
    // that drawing waits only for the swap.
    std::vector<UIPartialProcessor*> boxes;
    if (sound != nullptr) {
        std::vector<PartialProcessor*> processors;
        {
            std::lock_guard<std::mutex> lock(sound->Mutex());
            sound->ForEachProcessorPrivate(
                [&processors](PartialProcessor* p) { processors.push_back(p); });
        }
        for (PartialProcessor* processor : processors)
            if (UIPartialProcessor* box = CreatePanel(processor)) boxes.push_back(box);
    }
    UIWindowLockGuard guard(Window(), true);
    sound_ = sound;
    // A layout that is not centred starts a margin from the left.
    scroll_ = PPoint(kUncentredLeft, 0);
    targetScroll_ = scroll_;
    modules_ = std::move(boxes);
    RegenerateUI();
}

void UIWorkspace::Clear() {
    UIWindowLockGuard guard(Window(), true);
    modules_.clear();
    root_.reset();
    bypasses_.clear();
    junctions_.clear();
    segments_.clear();
    hoveredJunction_ = -1;
    hoveredSegment_ = -1;
    anchor_ = nullptr;
    hints_ = nullptr;
    RemoveAllChildren(false, true);
}

UIPartialProcessor* UIWorkspace::CreatePanel(PartialProcessor* processor) {
    if (processor == nullptr || FindProcessorType(processor->typeId) == nullptr) return nullptr;
    UIPartialProcessor* box = CreateModulePanel(processor, this);
    if (box == nullptr) return nullptr;
    // A panel is as tall as its rows and its editor's least height need at the width it
    // was made for.
    const float needed = box->HeightAt(box->referenceWidth);
    if (box->iconImage == nullptr && needed > box->referenceHeight)
        box->referenceHeight = std::ceil(needed);
    return box;
}

UIPartialProcessor* UIWorkspace::BoxOf(const PartialProcessor* processor) const {
    if (processor == nullptr) return nullptr;
    for (UIPartialProcessor* box : modules_)
        if (box->processor == processor) return box;
    return nullptr;
}

bool UIWorkspace::HoldsBox(const UIPartialProcessor* box) const {
    for (UIPartialProcessor* held : modules_)
        if (held == box) return true;
    return false;
}

void UIWorkspace::RefreshPanels(PartialProcessor* processor) {
    for (UIPartialProcessor* box : modules_)
        if (processor == nullptr || box->processor == processor) box->UpdateFromProcessor();
}

void UIWorkspace::SetLiveMode(bool on) {
    UIWindowLockGuard guard(Window(), true);
    for (UIPartialProcessor* box : modules_) box->SetLiveMode(on);
}

void UIWorkspace::MeasureAndPlace(PPoint topLeft) {
    MeasureContainer(root_.get(), moduleWidth_, horizontalGap_, verticalGap_);
    PlaceContainer(root_.get(), topLeft, horizontalGap_, verticalGap_);
}

PPoint UIWorkspace::LayoutOrigin() const {
    return Frame().LeftTop() + scroll_ + PPoint(0, kLayoutTop);
}

void UIWorkspace::PlaceRoot(bool centre) {
    root_->parent = nullptr;
    MeasureContainer(root_.get(), moduleWidth_, horizontalGap_, verticalGap_);
    if (centre) {
        // Centred whatever the scroll was: adding the offset that the last centring left
        // would move the layout further right at every rebuild.
        targetScroll_ = PPoint(std::floor((Frame().Width() - root_->width) / 2), 0);
        scroll_ = targetScroll_;
    }
    PlaceContainer(root_.get(), LayoutOrigin(), horizontalGap_, verticalGap_);
}

void UIWorkspace::RegenerateUI() {
    // Drawing and layout read the neighbour fields, the bypasses, the tree and the child
    // list: they change under the window lock whichever thread rebuilds (an "async" menu
    // job, the editor's removal job). The graph is read under the sound's mutex inside it.
    {
        UIWindowLockGuard guard(Window(), true);
        bypasses_.clear();
        AnalyseNeighbours();
        LayoutList top;
        for (UIPartialProcessor* box : modules_)
            top.push_back(std::make_unique<LayoutContainer>(box));
        GroupLayout(top, bypasses_);
        if (top.size() > 1) {
            auto row = std::make_unique<LayoutContainer>();
            row->vertical = false;
            for (auto& c : top) row->children.push_back(std::move(c));
            top.clear();
            top.push_back(std::move(row));
        }
        root_ = top.empty() ? nullptr : std::move(top.front());
        if (root_ != nullptr) PlaceRoot(CenterBit(kCenterOnLoad));
        RebuildConnections();
        for (UIElement* child : std::vector<UIElement*>(Children())) {
            DetachChild(child, false);
            if (child == hints_) delete child;
        }
        hints_ = nullptr;
        // Placing the tree laid every box out in its frame (each is a leaf of it).
        for (UIPartialProcessor* box : modules_) AddChildSimple(box->Shown(), -1);
        if (modules_.empty()) BuildHints();
        placedOrigin_ = Frame().LeftTop();
        placedWidth_ = Frame().Width();
        for (UIPartialProcessor* box : modules_) box->UpdateTitle();
    }
    Invalidate(false);
}

void UIWorkspace::LayoutShown() {
    for (UIPartialProcessor* box : modules_) LayoutInFrame(box->Shown());
}

void UIWorkspace::Relayout() {
    UIWindowLockGuard guard(Window(), true);
    if (root_ != nullptr) {
        // Placing lays every box out in its new frame.
        MeasureAndPlace(LayoutOrigin());
        placedOrigin_ = Frame().LeftTop();
    } else {
        LayoutShown();
    }
    RebuildConnections();
}

void UIWorkspace::ComputeLimits() {
    // The boxes do not size the workspace.
    ComputeOwnSize();
}

bool UIWorkspace::LayoutChildren(float width, float) {
    // The boxes keep the frames the layout tree gave them; when the workspace itself moved
    // in the window, they move with it. A centred layout is centred again in a new width
    // (the first sound is shown before the window has given the workspace its size).
    const PPoint origin = Frame().LeftTop();
    if (root_ != nullptr && width != placedWidth_ && CenterBit(kCenterOnLoad)) {
        PlaceRoot(true);
        RebuildConnections();
        placedOrigin_ = origin;
    } else if (origin.x != placedOrigin_.x || origin.y != placedOrigin_.y) {
        MoveEverything(PPoint(origin.x - placedOrigin_.x, origin.y - placedOrigin_.y));
        placedOrigin_ = origin;
    }
    placedWidth_ = width;
    LayoutShown();
    return true;
}

PRect UIWorkspace::ZoomInIconRect() const {
    const PRect f = Frame();
    const auto w = static_cast<float>(iconWidth_), h = static_cast<float>(iconHeight_);
    return PRect(f.right - 2 * w, f.top, f.right - w, f.top + h);
}

PRect UIWorkspace::ZoomOutIconRect() const {
    const PRect f = Frame();
    const auto w = static_cast<float>(iconWidth_), h = static_cast<float>(iconHeight_);
    return PRect(f.right - w, f.top, f.right, f.top + h);
}

PRect UIWorkspace::InfoIconRect() const {
    const PRect f = Frame();
    const auto w = static_cast<float>(iconWidth_), h = static_cast<float>(iconHeight_);
    return PRect(f.right - w, f.top + w, f.right, f.top + w + h);
}

void UIWorkspace::Render(PBufferWindow* buffer) {
    UIBackground::Render(buffer);
    RenderConnections(buffer);
    const PRect rects[3] = {ZoomInIconRect(), ZoomOutIconRect(), InfoIconRect()};
    const bool hover[3] = {zoomInHover_, zoomOutHover_, infoHover_};
    for (int i = 0; i < 3; ++i) {
        const PBufferWindow* icon = icons_[2 * i + (hover[i] ? 0 : 1)];
        if (icon != nullptr) buffer->DrawBitmap(icon, rects[i], 1);
    }
}
