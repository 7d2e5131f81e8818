// The platform operations' defaults and the detached platform.
#include "ui/core/window/UIPlatformWindow.h"

bool UIPlatformWindow::CanUpdateImmediately(PRect) {
    return true;
}

void UIPlatformWindow::WakePlatformLoop() {}

void UIPlatformWindow::TextEditingEnding(bool) {}

bool UIPlatformWindow::HasPlatformWindow() {
    return false;
}

bool UIPlatformWindow::HasPlatformSmoothResize() {
    return false;
}

namespace {

// Answers for a window whose platform is not (or no longer) there. Nothing is shown, so
// nothing may be drawn either: no bounds, no bitmap, and no immediate updates.
class DetachedPlatform final : public UIPlatformWindow {
public:
    PPoint ConvertToScreen(PPoint where) override { return where; }
    PPoint ConvertFromScreen(PPoint where) override { return where; }
    PRect Bounds() override { return PRect(0, 0, 0, 0); }
    PRect Frame() override { return PRect(0, 0, 0, 0); }
    void MoveTo(PPoint) override {}
    bool ResizeTo(float, float) override { return false; }
    void SetSizeLimits(float, float, float, float) override {}
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                       float* maxHeight) override {
        for (float* limit : {minWidth, maxWidth, minHeight, maxHeight})
            if (limit) *limit = -1;
    }
    const char* Title() override { return ""; }
    void SetTitle(const char*) override {}
    void Raise() override {}
    void SetAlwaysOnTop(bool) override {}
    void ShowWindow() override {}
    void HideWindow() override {}
    bool IsHidden() override { return true; }
    bool IsMinimized() override { return false; }
    void Restore() override {}
    bool IsActive() override { return false; }
    bool HasKeyboardFocus() override { return false; }
    void SetKeyboardFocus(bool, bool) override {}
    void Flush() override {}
    void AllocateBitmap(int, int) override {}
    PBufferWindow* Bitmap() override { return nullptr; }
    void FlushRect(PRect) override {}
    void ShowRect(PRect) override {}
    bool CanUpdateImmediately(PRect) override { return false; }
    void WakePlatformLoop() override {}
    void DestroyPlatformWindow() override {}
    void GetMouse(PPoint* where, int* buttons) override {
        if (where) *where = PPoint();
        if (buttons) *buttons = 0;
    }
    void DragMessage(PMessage*, PBufferWindow*, PPoint, PBufferWindow*, PBufferWindow*) override {}
    int AlertOKCancel(const char*, const char*) override { return -1; }
    int AlertYesNo(const char*, const char*) override { return -1; }
    int AlertYesNoCancel(const char*, const char*) override { return -1; }
    void ShowAlert(const char*, const char*, bool) override {}
    UIMenuItem* PopUpMenu(PPoint, UIPopUp*) override { return nullptr; }
    void PostMouseClick(PPoint) override {}
    void ShowShellMenu(PPoint, std::vector<std::string>) override {}
    void* NativeHandle() override { return nullptr; }
    void* ParentHandle() override { return nullptr; }
    void PlatformSmoothResize() override {}
    // Dropped: there is no UI thread of this window to run it on.
    void RunOnMainThread(std::function<void()>) override {}
    void SetTransparency(float) override {}
};

}  // namespace

UIPlatformWindow& UIPlatformWindow::Detached() {
    // Stateless and trivially destructible: windows torn down during static destruction
    // still find it.
    static DetachedPlatform detached;
    return detached;
}
