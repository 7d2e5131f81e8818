#pragma once
// What the list tests share: a window holding one list, rows made by name, presses on a
// row's text or expander, the events subscribers see, and the rows in order as text.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"
#include "ui/widgets/lists/UIStringItem.h"

class ListTest : public WidgetTest {
protected:
    // A list of the flags in a 200 x 300 frame, with every event recorded.
    UIList* MakeList(uint32_t flags, PRect frame = PRect(0, 0, 200, 300)) {
        Window(220, 320);
        list_ = Place(new UIList(flags), frame);
        list_->Subscribe(this, 0x1ff, [this](Publisher*, uint32_t bits, void*, int32_t index) {
            events_.emplace_back(bits, index);
        });
        return list_;
    }
    UIStringItem* Add(const char* text, UIListItem* parent = nullptr, int position = -1) {
        return static_cast<UIStringItem*>(list_->AddStringItem(text, position, parent, nullptr));
    }
    // A press at the row's text (clear of the expander), or in its expander.
    void Press(UIListItem* row, int buttons = 1, int clicks = 1, int modifiers = 0) {
        const PRect f = row->Frame();
        row->MouseDown(PPoint(list_->Frame().left + 150, f.top + 2), buttons, clicks, modifiers);
    }
    void PressExpander(UIListItem* row, int modifiers = 0) {
        PRect box;
        row->GetExpanderRect(&box);
        float indent = 0;
        list_->GetRowMetrics(nullptr, &indent, nullptr);
        const float x = list_->Frame().left + static_cast<float>(row->Level()) * indent +
                        (box.left + box.right) / 2;
        row->MouseDown(PPoint(x, row->Frame().top + (box.top + box.bottom) / 2), 1, 1, modifiers);
    }
    // "text:level" of every row in item order; hidden rows in brackets.
    std::string Rows() const {
        std::string out;
        for (int32_t i = 0; i < list_->CountItems(); ++i) {
            auto* row = static_cast<UIStringItem*>(list_->ItemAt(i));
            std::string one = std::string(row->Text()) + ":" + std::to_string(row->Level());
            if (!row->IsVisibleRow()) one = "[" + one + "]";
            out += (out.empty() ? "" : " ") + one;
        }
        return out;
    }
    std::vector<std::pair<uint32_t, int32_t>> TakeEvents() { return std::exchange(events_, {}); }
    using Events = std::vector<std::pair<uint32_t, int32_t>>;

    UIList* list_ = nullptr;
    Events events_;
};
