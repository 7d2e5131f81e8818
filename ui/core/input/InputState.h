#pragma once
// What the UI thread last saw of the modifier keys and of a window's pointer. The UI
// thread writes it from the platform's events; other threads (the mouse-event worker, the
// looper, modal mouse loops) read it instead of asking the display server, which only
// the UI thread may talk to.

#include <atomic>
#include <cstdint>

#include "base/geometry/PPoint.h"

// The modifier mask (UIKeyCodes.h bits) as of the last event that carried it.
uint32_t GetModifierKeys();
void SetModifierKeys(uint32_t mask);

// Pointer position in window pixels and the held buttons (1 left, 2 right, 4 middle).
class UIPointerState {
public:
    void SetPosition(int32_t x, int32_t y) { xy_.store(Pack(x, y)); }
    void SetButtons(int32_t buttons) { buttons_.store(buttons); }
    void Get(PPoint* where, int32_t* buttons) const {
        uint64_t xy = xy_.load();
        if (where)
            *where = PPoint(static_cast<float>(static_cast<int32_t>(xy >> 32)),
                            static_cast<float>(static_cast<int32_t>(xy & 0xffffffffu)));
        if (buttons) *buttons = buttons_.load();
    }

private:
    // Both coordinates in one word, so a reader never sees x of one event with y of another.
    static uint64_t Pack(int32_t x, int32_t y) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    }
    std::atomic<uint64_t> xy_{0};
    std::atomic<int32_t> buttons_{0};
};
