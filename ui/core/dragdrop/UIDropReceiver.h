#pragma once
// Collects one drop from another program, as the platform reports it item by item
// (begin, files and texts, complete), and delivers it to its window at the pointer. It
// also remembers that a drop happened, so that the window's next press counts as a first
// click whatever the platform's click count says.

#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry/PPoint.h"
#include "ui/core/dragdrop/UIDropDelivery.h"

class UIDropReceiver {
public:
    void Begin();
    // Null items are ignored; an item before Begin starts a drop of its own.
    void AddFile(const char* path);
    void AddText(const char* text);
    bool Collecting() const { return collecting_; }
    // Builds the message of what arrived, shows it to the window's elements at the point
    // (window pixels), drops it there with the copy effect and ends the hover feedback.
    // Nothing arrived: nothing is delivered (Nobody).
    UIDropOutcome Complete(UIWindowBase* window, PPoint where);
    // The click count to use for a press: 1 for the first press after a drop.
    int32_t ClicksForPress(int32_t reported);

private:
    void Add(std::vector<std::string>& list, const char* item);

    bool collecting_ = false;
    bool dropped_ = false;
    std::vector<std::string> files_;
    std::vector<std::string> texts_;
};
