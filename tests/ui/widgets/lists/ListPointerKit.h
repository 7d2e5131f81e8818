#pragma once
// For list tests whose presses run the window's own held-button loops (drag start, lasso,
// drags): every pause of such a loop advances the test's clock by the pause and takes the
// next scripted pointer state; once the script runs out the buttons are released. The
// window runs a drag as the program's windows do (the core's drag loop, here over the
// scripted pointer) and remembers the image it was given. Also steps the window's
// animations as the animation thread would.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/messaging/PMessage.h"
#include "tests/ui/widgets/lists/ListTestKit.h"
#include "ui/core/dragdrop/UIDragSession.h"

class DragLoopWindow : public HeadlessWindow {
public:
    using HeadlessWindow::HeadlessWindow;
    static constexpr int64_t kPause = 10000;

    void DragMessage(PMessage* message, PBufferWindow* image, PPoint hotspot,
                     PBufferWindow* copyImage, PBufferWindow*) override {
        ++drags;
        dragged = *message;
        dragHotspot = hotspot;
        imageWidth = image != nullptr ? image->width : 0;
        imageHeight = image != nullptr ? image->height : 0;
        imagePixels.clear();
        if (image != nullptr && image->Pixels() != nullptr)
            imagePixels.assign(image->Pixels(), image->Pixels() + imageWidth * imageHeight);
        UIDragLoopInput input;
        input.pointer = [this](PPoint* where, int* buttons) { GetMouse(where, buttons); };
        input.pause = [this] {
            if (pause) pause();
        };
        outcome = RunDragLoop(*message, this, copyImage != nullptr, input);
    }

    std::function<void()> pause;
    int drags = 0;
    PMessage dragged;
    PPoint dragHotspot;
    int32_t imageWidth = 0, imageHeight = 0;
    std::vector<uint32_t> imagePixels;
    UIDropOutcome outcome = UIDropOutcome::Nobody;
};

class ListPointerTest : public ListTest {
protected:
    struct Step {
        PPoint where;
        int buttons = 1;
    };
    std::unique_ptr<HeadlessWindow> MakeWindow(int32_t width, int32_t height) override {
        if (dragWindow_ != nullptr) UnregisterDragWindow(dragWindow_);
        auto window = std::make_unique<DragLoopWindow>(width, height);
        window->ShowWindow();
        window->pause = [this] {
            if (step_) step_(DragLoopWindow::kPause);
        };
        RegisterDragWindow(window.get());
        dragWindow_ = window.get();
        return window;
    }
    void TearDown() override {
        if (dragWindow_ != nullptr) UnregisterDragWindow(dragWindow_);
        dragWindow_ = nullptr;
        ListTest::TearDown();
    }
    DragLoopWindow& Drags() { return *dragWindow_; }

    // The pointer starts at the first step; each pause moves on to the next one and then
    // calls the observer when one is set.
    void Script(std::deque<Step> steps) {
        HeadlessWindow& w = *static_cast<HeadlessWindow*>(list_->Window());
        if (!steps.empty()) {
            w.SetPointer(steps.front().where);
            w.SetButtons(steps.front().buttons);
            steps.pop_front();
        }
        script_ = std::move(steps);
        step_ = [this, &w](int64_t us) {
            Advance(us);
            if (script_.empty()) {
                w.SetButtons(0);
            } else {
                w.SetPointer(script_.front().where);
                w.SetButtons(script_.front().buttons);
                script_.pop_front();
            }
            if (onPause_) onPause_();
        };
        w.SetSleepFunction(step_);
    }
    // One period of the animation thread, under the window lock as there.
    void AnimationFrame() {
        Advance(UIWindowBase::kAnimationPeriod);
        UIWindowBase* w = list_->Window();
        ASSERT_TRUE(w->LockWindow());
        w->RunAnimations();
        w->UnlockWindow();
    }
    std::string Selected() const {
        std::string out;
        for (int32_t i = 0; i < list_->CountItems(); ++i)
            if (list_->ItemAt(i)->IsSelected()) out += std::to_string(i);
        return out;
    }
    // The middle of a row, clear of its expander; with a vertical offset from there.
    PPoint At(int32_t index, float dy = 0) const { return At(list_, index, dy); }
    static PPoint At(const UIList* list, int32_t index, float dy = 0) {
        const PRect f = list->ItemAt(index)->Frame();
        return PPoint(list->Frame().left + 150, (f.top + f.bottom) / 2 + dy);
    }

    std::deque<Step> script_;
    std::function<void(int64_t)> step_;
    std::function<void()> onPause_;
    DragLoopWindow* dragWindow_ = nullptr;
};
