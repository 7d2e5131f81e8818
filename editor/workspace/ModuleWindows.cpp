// Modules in windows of their own: a placeholder keeps the module's place in the layout
// while the box is the root of a top-level window; closing the window ('_QRQ') stores its
// frame in the processor and puts the box back. The box moves between element trees only
// under the lock of the window it leaves or enters, and the workspace's lock is never held
// while the module window's is taken.

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "base/messaging/PLooper.h"
#include "base/messaging/PMessage.h"
#include "editor/context/EditorContext.h"
#include "editor/context/EditorSettings.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIProcessorPlaceHolder.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "engine/graph/PartialProcessor.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/core/window/UIWindowTypes.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr float kStripHeight = 14;
constexpr float kStretchBelow = 500;
constexpr const char* kStretchName = "stretch";
constexpr const char* kStripName = "sizestrip";

// Takes the body's last child when it carries the name.
void RemoveLastNamed(UIElement* body, const char* name) {
    if (body->CountChildren() == 0) return;
    UIElement* last = body->ChildAt(body->CountChildren() - 1);
    if (last->Name() != nullptr && PString(last->Name()) == name) body->RemoveChild(last, false);
}

// What the module window's handlers need; the window owns it.
struct ModuleWindowLink : UIWindowAttachment {
    UIElementWatcher workspace;
    UIPartialProcessor* box = nullptr;
    UIWindowBase* window = nullptr;
};

bool IgnoreMessage(void*, PMessage*) {
    return true;
}

UIWorkspace* LiveWorkspace(const ModuleWindowLink& link) {
    return static_cast<UIWorkspace*>(link.workspace.Get());
}

bool CloseModuleWindow(void* data, PMessage*) {
    auto* link = static_cast<ModuleWindowLink*>(data);
    UIWindowBase* window = link->window;
    UIPartialProcessor* box = link->box;
    if (box == nullptr) return true;
    link->box = nullptr;
    // Kept as the frame it is made at again: under a window manager that puts the
    // decoration's corner there, the content's would reopen a title bar lower.
    if (box->processor != nullptr) box->processor->box = window->PlacementFrame();
    if (window->LockWindow()) {
        window->CloseAllLayers();
        window->SetRootElement(
            new UIString(UIWorkspace::kClosingText, nullptr, kLabelColorToken, true), false, false,
            false);
        window->UnlockWindow();
    }
    UIWorkspace* workspace = LiveWorkspace(*link);
    if (workspace != nullptr && workspace->HoldsBox(box))
        workspace->ToggleOwnWindow(box);
    else
        // The workspace dropped the module while it was away (its placeholder went): the
        // box is no one's but this window's.
        delete box;
    // The looper quits the window once this answers yes.
    return true;
}

// Moved (and shrunk only where it must) so that its top-left is at least (8, 30), its right
// edge within the display and its bottom edge 88 px above the display's.
PRect FitToDisplay(PRect frame, PRect display) {
    const float width = std::min(frame.Width(), display.right - 8);
    const float height = std::min(frame.Height(), display.bottom - 88 - 30);
    const float left = std::clamp(frame.left, 8.0f, std::max(8.0f, display.right - width));
    const float top = std::clamp(frame.top, 30.0f, std::max(30.0f, display.bottom - 88 - height));
    return PRect(left, top, left + width, top + height);
}

}  // namespace

void UIWorkspace::KeepOwnWindowPlaces() {
    // Under the workspace's lock no box comes back from its window (that takes this lock),
    // and the frame is read from the window as its close reads it, without its lock.
    UIWindowLockGuard guard(Window(), false);
    if (Window() != nullptr && !guard.Locked()) return;
    for (UIPartialProcessor* box : modules_) {
        if (box == nullptr || !box->ownWindow || box->processor == nullptr) continue;
        // Null once its close has taken the box out of the window: the close stores it.
        UIWindowBase* window = box->Window();
        if (window != nullptr && window != Window()) box->processor->box = window->PlacementFrame();
    }
}

void UIWorkspace::CloseOwnWindows() {
    std::vector<UIPartialProcessor*> away;
    {
        UIWindowLockGuard guard(Window(), false);
        for (UIPartialProcessor* box : modules_) {
            if (box == nullptr || !box->ownWindow) continue;
            UIWindowBase* own = box->Window();
            if (own != nullptr && own != Window()) own->PostMessage(FourCC("_QRQ"));
            away.push_back(box);
        }
    }
    // Each close puts its box back under this window's lock: the wait holds no window lock.
    for (UIPartialProcessor* box : away) {
        for (int32_t poll = 0; poll < kBackPolls && box->ownWindow; ++poll) {
            UIWindowUnlockedWait unlocked;
            std::this_thread::sleep_for(std::chrono::microseconds(kBackPollMicroseconds));
        }
    }
}

void UIWorkspace::ToggleOwnWindow(UIPartialProcessor* box) {
    if (box == nullptr || box->body == nullptr) return;
    if (box->ownWindow) {
        UIProcessorPlaceHolder* placeholder = box->placeholder;
        UIWindowBase* window = placeholder != nullptr ? placeholder->Window() : Window();
        UIWindowLockGuard guard(window, true);
        UIElement* body = box->body;
        RemoveLastNamed(body, kStripName);
        RemoveLastNamed(body, kStretchName);
        if (placeholder != nullptr && placeholder->Parent() != nullptr) {
            placeholder->Parent()->ReplaceChild(placeholder, box, false);
            box->LayoutChildren(box->Frame().Width(), box->Frame().Height());
        }
        box->placeholder = nullptr;
        if (box->ownWindowButton != nullptr) box->ownWindowButton->SetStateQuiet(0);
        static_cast<UIBackground*>(body)->SetResizeGrip(false);
        // Last: whoever waits for the box sees it back whole.
        box->ownWindow.store(false);
        delete placeholder;
        return;
    }

    // Into a window of its own: the placeholder takes the box's place first.
    UIElement* parent = box->Parent();
    if (parent == nullptr) return;
    const PRect boxFrame = box->Frame();
    {
        UIWindowLockGuard guard(Window(), true);
        auto* placeholder = new UIProcessorPlaceHolder(box);
        parent->ReplaceChild(box, placeholder, false);
        box->placeholder = placeholder;
        box->ownWindow.store(true);
        if (box->ownWindowButton != nullptr) box->ownWindowButton->SetStateQuiet(1);
        static_cast<UIBackground*>(box->body)->SetResizeGrip(true);
        placeholder->RequestLayout(0, PPoint());
        placeholder->ComputeLimits();
        placeholder->LayoutChildren(placeholder->Frame().Width(), placeholder->Frame().Height());
    }

    const PString title = PartialProcessor::GetTypeName(box->processor->typeId);
    PRect frame = box->processor->box;
    if (!frame.IsValid())
        frame = PRect(100, 100, 100 + 2 * boxFrame.Width(), 100 + 2 * boxFrame.Height());
    frame = FitToDisplay(frame, displayBounds_ ? displayBounds_() : kUnknownDisplayBounds);
    UIWindowBase* window = windowMaker_ ? windowMaker_(frame, title.String()) : nullptr;
    if (window == nullptr || !window->LockWindow()) {
        // No window to show the box in: it stays in the workspace. A window that never
        // ran is its maker's to delete.
        delete window;
        ToggleOwnWindow(box);
        UIWindowBase::ShowErrorMessage(Window(), "The module window could not be opened.");
        return;
    }
    auto& link = window->Attachments().Of<ModuleWindowLink>();
    link.workspace.Reset(this);
    link.box = box;
    link.window = window;
    window->AddMessageHandler(kWhatAny, &IgnoreMessage, nullptr);
    window->AddMessageHandler(FourCC("_QRQ"), &CloseModuleWindow, &link);
    window->SetHelpMode(2, 0, nullptr);
    window->DisableUpdates();
    UIElement* body = box->body;
    if (box->MaxH() < kStretchBelow) {
        auto* stretch = new UIBackground(kSynthBackgroundToken, 0);
        stretch->SetName(kStretchName);
        stretch->SetLimits(1, 64000, 1, 64000, 1, 0);
        body->AddChild(stretch);
    }
    auto* strip = new UIBackground(kSynthBackgroundToken, 0);
    strip->SetName(kStripName);
    strip->SetLimits(1, 64000, kStripHeight, kStripHeight, 0, 0);
    strip->SetResizeGrip(true);
    strip->SetFlags(strip->Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS);
    body->AddChild(strip);
    box->SetSpacing(0);
    window->SetRootElement(box, false, true, false);
    window->EnableUpdates();
    window->MoveTo(frame.LeftTop());
    window->ResizeTo(frame.Width(), frame.Height());
    // Run sizes a window to its root unless it was given a size.
    window->SetInitialSize(frame.Width(), frame.Height());
    window->UnlockWindow();
    window->Show();
    const bool onTop = editor_ == nullptr || editor_->Settings().detachedEditorsAlwaysOnTop != 0;
    if (onTop) window->SetAlwaysOnTop(true);
    window->Raise();
}
