#pragma once
// For list tests whose presses run the window's own held-button loops (drag start, lasso,
// drags): every pause of such a loop advances the test's clock by the pause and takes the
// next scripted pointer state; once the script runs out the buttons are released. Also
// steps the window's animations as the animation thread would.

#include <deque>
#include <string>
#include <utility>

#include "tests/ui/widgets/lists/ListTestKit.h"

class ListPointerTest : public ListTest {
protected:
    struct Step {
        PPoint where;
        int buttons = 1;
    };
    // The pointer starts at the first step; each pause moves on to the next one.
    void Script(std::deque<Step> steps) {
        HeadlessWindow& w = *static_cast<HeadlessWindow*>(list_->Window());
        if (!steps.empty()) {
            w.SetPointer(steps.front().where);
            w.SetButtons(steps.front().buttons);
            steps.pop_front();
        }
        script_ = std::move(steps);
        w.SetSleepFunction([this, &w](int64_t us) {
            Advance(us);
            if (script_.empty()) {
                w.SetButtons(0);
                return;
            }
            w.SetPointer(script_.front().where);
            w.SetButtons(script_.front().buttons);
            script_.pop_front();
        });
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
    // The middle of a row, clear of its expander.
    PPoint At(int32_t index) const {
        const PRect f = list_->ItemAt(index)->Frame();
        return PPoint(list_->Frame().left + 150, (f.top + f.bottom) / 2);
    }

    std::deque<Step> script_;
};
