#pragma once
// What the universal controller tests share: a controller alone in a shown window's
// vertical root, laid out at a width, and clicks on its buttons, check box and menu items
// as the user makes them. Works for every value type of the controller.

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIButtonGroup.h"
#include "ui/widgets/fields/UIMenuField.h"

class ControllerTest : public WidgetTest {
protected:
    template <typename Controller>
    Controller* Show(Controller* c, float width = 400) {
        HeadlessWindow& w = Window(600, 200);
        w.ShowWindow();
        Root()->SetGroupType(UI_VERTICAL);
        Root()->AddChild(c);
        LayOut(c, width);
        return c;
    }
    // A second controller in the same window, its top at y.
    void ShowBelow(UIElement* c, float width, float y) {
        Root()->AddChild(c);
        LayOut(c, width);
        c->MoveTo(PPoint(0, y));
    }
    void LayOut(UIElement* c, float width) {
        ASSERT_TRUE(window().LockWindow());
        c->ComputeLimits();
        c->Relayout(width, 40);
        window().UnlockWindow();
    }
    void Click(UIElement* e) {
        const PPoint p = e->Frame().Center();
        const auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        window().HandleMouseButton({x, y, 1, 1, 0});
        window().HandleMouseButton({x, y, -1, 1, 0});
        Advance(1000000);
    }
    // A click in the field's box opens its menu, where the item is chosen.
    template <typename Controller>
    void ChooseInMenu(Controller* c, int index) {
        window().ScriptMenuChoice(c->MenuField()->GetMenu()->ItemAt(index));
        float x = 0, y = 0, w = 0, h = 0;
        c->MenuField()->GetTextArea(&x, &y, &w, &h);
        const PRect f = c->MenuField()->Frame();
        const auto px = static_cast<int32_t>(f.left + x + 4),
                   py = static_cast<int32_t>(f.top + y + h / 2);
        window().HandleMouseButton({px, py, 1, 1, 0});
        window().HandleMouseButton({px, py, -1, 1, 0});
        Advance(1000000);
    }
    template <typename Controller>
    static UIButton* ButtonAt(Controller* c, int index) {
        return static_cast<UIButton*>(c->ButtonGroup()->ChildAt(index));
    }
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    static bool Shown(UIElement* e) { return e != nullptr && !e->IsHiddenWithin(e->Parent()); }
};
