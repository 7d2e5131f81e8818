#pragma once
// What the widget tests share: the built-in fonts (and, when asked, the dark theme's colour
// manager), a headless window with a fake clock and no animation thread, a root group to
// hang widgets on, and a scripted pointer for loops that follow a held button.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/WidgetWindow.h"

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
    }
    void TearDown() override {
        SetWidgetLoopPause(nullptr);
        window_.reset();
        if (theme_) UIColorManager::ReleaseInstance(nullptr);
        PFontEngine::ReleaseInstance();
    }

    void UseTheme() {
        UIColorManager::AcquireInstance(nullptr, "Dark");
        theme_ = true;
    }

    // A window whose root is a plain group covering it; the clock is the test's.
    HeadlessWindow& Window(int32_t width = 200, int32_t height = 120) {
        window_ = MakeWindow(width, height);
        window_->SetAnimationThreadEnabled(false);
        window_->SetClock([this] { return now_.load(); });
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, static_cast<float>(width), static_cast<float>(height)));
        window_->SetRoot(root);
        return *window_;
    }
    // The kind of window Window() makes; a test may give its platform more behaviour.
    virtual std::unique_ptr<HeadlessWindow> MakeWindow(int32_t width, int32_t height) {
        return std::make_unique<HeadlessWindow>(width, height);
    }
    UIElement* Root() { return window_->Root(); }
    // Adds the element to the root at the frame.
    template <typename T>
    T* Place(T* element, PRect frame) {
        Root()->AddChild(element);
        element->SetFrame(frame);
        return element;
    }
    void Fill(uint32_t colour) {
        PBufferWindow* b = window_->Bitmap();
        for (int32_t i = 0; i < b->width * b->height; ++i) b->Pixels()[i] = colour;
    }
    // Redraws everything onto the given background.
    void Redraw(uint32_t background = 0xff000000) {
        Fill(background);
        window_->ClearDirtyRects();
        window_->Invalidate(window_->Bounds(), 0, nullptr);
        window_->Draw();
    }
    uint32_t Pixel(float x, float y) {
        return window_->PixelAt(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }

    void Advance(int64_t us) { now_ += us; }
    int64_t Now() const { return now_.load(); }

    // A press and its release at the point, handed to the window as its mouse worker would
    // hand them over; a loop that follows the held button sees it held until a pause lets
    // it go (HoldButtonUntil).
    void PressAndRelease(PPoint p, int buttons = 1, int clicks = 1, int modifiers = 0) {
        window_->SetPointer(p);
        window_->SetButtons(buttons);
        const auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        window_->HandleMouseButton({x, y, clicks, buttons, modifiers});
        window_->SetButtons(0);
        window_->HandleMouseButton({x, y, -1, buttons, 0});
    }
    // Every pause of a held-button loop (the window's and the widgets' own) advances the
    // clock; the button is let go once the clock has passed release microseconds from now.
    // beforePause runs at each pause before the clock moves.
    void HoldButtonUntil(int64_t release, std::function<void()> beforePause = nullptr) {
        const int64_t start = Now();
        auto step = [this, start, release, beforePause](int64_t us) {
            if (beforePause) beforePause();
            Advance(us);
            if (Now() - start >= release) window_->SetButtons(0);
        };
        window_->SetSleepFunction([step](bigtime_t us) { step(us); });
        SetWidgetLoopPause([step](UIWindowBase*, int64_t us) { step(us); });
    }

    // Each pause of a held-button loop advances the clock and takes the next scripted pointer
    // state; when the script runs out the buttons are released.
    struct PointerStep {
        PPoint where;
        int buttons;
    };
    void ScriptPointer(std::deque<PointerStep> steps) {
        script_ = std::move(steps);
        pauses_ = 0;
        SetWidgetLoopPause([this](UIWindowBase*, int64_t us) {
            ++pauses_;
            now_ += us;
            if (script_.empty()) {
                window_->SetButtons(0);
                return;
            }
            window_->SetPointer(script_.front().where);
            window_->SetButtons(script_.front().buttons);
            script_.pop_front();
        });
    }
    int pauses_ = 0;

private:
    std::unique_ptr<HeadlessWindow> window_;
    bool theme_ = false;
    // Read by the window's timer thread too.
    std::atomic<int64_t> now_{1000000};
    std::deque<PointerStep> script_;
};
