#pragma once
// A widget test whose window's loops follow a scripted pointer: each pause of a loop advances
// the fake clock, runs the test's hook, then moves the pointer to the next scripted position;
// when the script runs out the button is let go. A press hands the element a mouse-down with
// the window's buttons and modifier keys held as the press gives them.

#include <deque>
#include <functional>
#include <utility>

#include "tests/support/ui/WidgetTestKit.h"

class ScriptedPointerTest : public WidgetTest {
protected:
    HeadlessWindow& Win() { return static_cast<HeadlessWindow&>(*Root()->Window()); }

    // The window's sleep function: one pause of its loops.
    void Step(bigtime_t us) {
        Advance(us);
        if (during_) during_();
        if (script_.empty()) {
            Win().SetButtons(0);
            return;
        }
        Win().SetPointer(script_.front());
        script_.pop_front();
    }
    // Presses the element at the point; its loops then take the moves one pause at a time.
    void PressOn(UIElement* element, PPoint where, int buttons, int clicks, int modifiers,
                 std::deque<PPoint> moves) {
        script_ = std::move(moves);
        Win().SetPointer(where);
        Win().SetButtons(buttons);
        Win().SetModifiers(modifiers);
        element->MouseDown(where, buttons, clicks, modifiers);
        Win().SetButtons(0);
        Win().SetModifiers(0);
        script_.clear();
    }

    std::deque<PPoint> script_;
    std::function<void()> during_;
};
