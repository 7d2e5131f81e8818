#pragma once
// A window without a display: it renders into a bitmap in memory, tests script the pointer,
// the buttons, the modifier keys and the answers of message boxes as plain values, and the
// platform operations are recorded where a test may want to look at them. The window is its
// own platform.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/input/InputState.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIBackground.h"

class HeadlessWindow : public UIWindowBase, public UIPlatformWindow {
public:
    // The platform defaults it keeps.
    using UIWindowBase::HasPlatformWindow;
    using UIWindowBase::TextEditingEnding;
    using UIWindowBase::WakePlatformLoop;

    // The requested frame defaults to the bitmap's rectangle.
    HeadlessWindow(int32_t width, int32_t height, uint32_t flags = 0, const char* name = "headless",
                   std::optional<PRect> requestedFrame = std::nullopt)
        : UIWindowBase(requestedFrame.value_or(
                           PRect(0, 0, static_cast<float>(width), static_cast<float>(height))),
                       name, name, 0, flags),
          pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)) {
        SetPlatform(this);
        bitmap_.SetTo(PRect(0, 0, static_cast<float>(width), static_cast<float>(height)),
                      PRect(0, 0, static_cast<float>(width), static_cast<float>(height)), 4,
                      pixels_.data());
        SetSize(static_cast<float>(width), static_cast<float>(height));
        SetShown(true);
        // As a platform window starts: a plain opaque black background as the first root.
        UIWindowUpdateHold hold(this);
        SetRootElement(new UIBackground(kFirstRootColour, 0), false, true, false);
    }
    static constexpr uint32_t kFirstRootColour = 0xff000000;

    // The animation thread and the tree go before the bitmap does.
    ~HeadlessWindow() override {
        if (!HasQuit()) Quit();
        // No press may run on into the scripted pointer or the bitmap.
        EndMouseInput();
        SetPlatform(nullptr);
    }

    // Lays out what is pending and renders what is dirty, as the platform's cycle does;
    // false when the window lock was refused.
    bool Draw() {
        if (!LockWindow()) return false;
        PerformPendingLayouts();
        RenderRect(PRect());
        UnlockWindow();
        return true;
    }
    uint32_t PixelAt(int32_t x, int32_t y) const {
        return bitmap_.Pixels()[static_cast<size_t>(y) * static_cast<size_t>(bitmap_.width) +
                                static_cast<size_t>(x)];
    }

    // The pointer may be scripted on one thread while a press reads it on the mouse worker.
    void SetPointer(PPoint p) {
        std::lock_guard<std::mutex> hold(pointerLock_);
        pointer_ = p;
    }
    PPoint Pointer() const {
        std::lock_guard<std::mutex> hold(pointerLock_);
        return pointer_;
    }
    void SetButtons(int buttons) {
        std::lock_guard<std::mutex> hold(pointerLock_);
        buttons_ = buttons;
    }
    // Also what GetModifierKeys answers.
    void SetModifiers(int32_t modifiers) {
        modifiers_ = modifiers;
        SetModifierKeys(static_cast<uint32_t>(modifiers));
    }
    int32_t Modifiers() const { return modifiers_; }
    // Answers of the next message boxes, in order; an empty list answers -1 (no box).
    void ScriptAlertAnswers(std::vector<int> answers) {
        alertAnswers_.assign(answers.begin(), answers.end());
    }
    void ScriptMenuChoice(UIMenuItem* item) { menuChoice_ = item; }
    void SetScale(float scale) { SetDisplayScale(scale); }
    void SetMinimized(bool minimized) { minimized_ = minimized; }
    // Off (as on SDL): invalidations wait for the next Draw. On: those that ask for it draw at
    // once.
    void SetImmediateUpdates(bool on) { immediate_ = on; }

    // What the window was told.
    struct Record {
        PPoint screenPosition;
        std::string title;
        bool hidden = true;
        bool raised = false;
        bool alwaysOnTop = false;
        bool focused = false;
        bool destroyed = false;
        float transparency = 1;
        int flushes = 0;
        int drags = 0;
        int smoothResizes = 0;
        std::vector<PRect> flushedRects;
        std::vector<PRect> shownRects;
        std::vector<PPoint> postedClicks;
        std::vector<std::string> alerts;
        std::vector<std::string> shellMenuFiles;
        // Keys that the running text field left to the window (key code, modifiers).
        std::vector<std::pair<int32_t, uint32_t>> windowKeys;
    };
    const Record& Told() const { return told_; }

    // ---- the platform operations ----
    PPoint ConvertToScreen(PPoint where) override {
        return PPoint(where.x + told_.screenPosition.x * DisplayScale(),
                      where.y + told_.screenPosition.y * DisplayScale());
    }
    PPoint ConvertFromScreen(PPoint where) override {
        return PPoint(where.x - told_.screenPosition.x * DisplayScale(),
                      where.y - told_.screenPosition.y * DisplayScale());
    }
    PRect Bounds() override { return ContentBounds(); }
    PRect Frame() override {
        PRect content = ContentBounds();
        return PRect(told_.screenPosition.x, told_.screenPosition.y,
                     told_.screenPosition.x + content.Width() / DisplayScale(),
                     told_.screenPosition.y + content.Height() / DisplayScale());
    }
    void MoveTo(PPoint screenPosition) override { told_.screenPosition = screenPosition; }
    bool ResizeTo(float width, float height) override {
        PRect content = ContentBounds();
        float w = width * DisplayScale(), h = height * DisplayScale();
        if (w == content.Width() && h == content.Height()) return false;
        AllocateBitmap(static_cast<int>(width + 0.5f), static_cast<int>(height + 0.5f));
        SetSize(w, h);
        return true;
    }
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) override {
        StoreSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
    }
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                       float* maxHeight) override {
        StoredSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
    }
    const char* Title() override { return told_.title.c_str(); }
    void SetTitle(const char* title) override { told_.title = title ? title : ""; }
    void Raise() override { told_.raised = true; }
    void SetAlwaysOnTop(bool onTop) override { told_.alwaysOnTop = onTop; }
    void ShowWindow() override { told_.hidden = false; }
    void HideWindow() override { told_.hidden = true; }
    bool IsHidden() override { return told_.hidden; }
    bool IsMinimized() override { return minimized_; }
    void Restore() override { minimized_ = false; }
    bool IsActive() override { return true; }
    bool HasKeyboardFocus() override { return told_.focused; }
    void SetKeyboardFocus(bool focused, bool) override {
        told_.focused = focused;
        FocusChanged(focused);
    }
    void Flush() override { ++told_.flushes; }
    // Grows the bitmap (never shrinks it); the pixels kept start at the left-top.
    void AllocateBitmap(int width, int height) override {
        int32_t w = std::max(
            bitmap_.width, static_cast<int32_t>(static_cast<float>(width) * DisplayScale() + 0.5f));
        int32_t h =
            std::max(bitmap_.height,
                     static_cast<int32_t>(static_cast<float>(height) * DisplayScale() + 0.5f));
        if (w == bitmap_.width && h == bitmap_.height) return;
        std::vector<uint32_t> grown(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int32_t y = 0; y < bitmap_.height; ++y)
            std::copy_n(pixels_.begin() + static_cast<ptrdiff_t>(y) * bitmap_.width, bitmap_.width,
                        grown.begin() + static_cast<ptrdiff_t>(y) * w);
        pixels_.swap(grown);
        PRect all(0, 0, static_cast<float>(w), static_cast<float>(h));
        bitmap_.SetTo(all, all, 4, pixels_.data());
    }
    PBufferWindow* Bitmap() override { return &bitmap_; }
    // Any thread may invalidate, and so be the one that tells the platform.
    void FlushRect(PRect rect) override {
        std::lock_guard<std::mutex> hold(toldRectsLock_);
        told_.flushedRects.push_back(rect);
    }
    void ShowRect(PRect rect) override {
        std::lock_guard<std::mutex> hold(toldRectsLock_);
        told_.shownRects.push_back(rect);
    }
    bool CanUpdateImmediately(PRect) override { return immediate_; }
    void DestroyPlatformWindow() override { told_.destroyed = true; }
    void GetMouse(PPoint* where, int* buttons) override {
        std::lock_guard<std::mutex> hold(pointerLock_);
        if (where) *where = pointer_;
        if (buttons) *buttons = buttons_;
    }
    void DragMessage(PMessage*, PBufferWindow*, PPoint, PBufferWindow*, PBufferWindow*) override {
        ++told_.drags;
    }
    int AlertOKCancel(const char* title, const char* text) override { return Alert(title, text); }
    int AlertYesNo(const char* title, const char* text) override { return Alert(title, text); }
    int AlertYesNoCancel(const char* title, const char* text) override {
        return Alert(title, text);
    }
    void ShowAlert(const char* title, const char* text, bool) override { Alert(title, text); }
    UIMenuItem* PopUpMenu(PPoint, UIPopUp*) override { return menuChoice_; }
    void PostMouseClick(PPoint where) override { told_.postedClicks.push_back(where); }
    void ShowShellMenu(PPoint, std::vector<std::string> files) override {
        told_.shellMenuFiles = std::move(files);
    }
    void* NativeHandle() override { return nullptr; }
    void* ParentHandle() override { return nullptr; }
    void PlatformSmoothResize() override { ++told_.smoothResizes; }
    // Off by default: widgets then run their own resize loops, which tests step.
    bool HasPlatformSmoothResize() override { return smoothResize_; }
    void SetSmoothResize(bool on) { smoothResize_ = on; }
    // There is no separate UI thread: the function runs at once.
    void RunOnMainThread(std::function<void()> function) override {
        if (function) function();
    }
    void SetTransparency(float opacity) override { told_.transparency = opacity; }

    // ---- typing, as the platform's key and text events would ----
    // The key goes to the running text field first; what it leaves is the window's.
    void PressKey(int32_t key, uint32_t modifiers = 0) {
        if (!TextEditingKeyDown(key, modifiers)) told_.windowKeys.emplace_back(key, modifiers);
    }
    bool TypeText(const char* utf8) { return TextEditingInput(utf8); }
    bool ComposeText(const char* utf8, int32_t cursor, int32_t length = 0) {
        return TextEditingComposition(utf8, cursor, length);
    }

private:
    int Alert(const char* title, const char* text) {
        told_.alerts.push_back(std::string(title ? title : "") + ": " + (text ? text : ""));
        if (alertAnswers_.empty()) return -1;
        int answer = alertAnswers_.front();
        alertAnswers_.pop_front();
        return answer;
    }

    std::vector<uint32_t> pixels_;
    PBufferWindow bitmap_;
    mutable std::mutex pointerLock_;
    PPoint pointer_;
    int buttons_ = 0;
    int32_t modifiers_ = 0;
    bool minimized_ = false;
    bool immediate_ = false;
    bool smoothResize_ = false;
    std::deque<int> alertAnswers_;
    UIMenuItem* menuChoice_ = nullptr;
    Record told_;
    std::mutex toldRectsLock_;
};
