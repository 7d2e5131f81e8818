#pragma once
// UIPopupLayers: the pop-ups an element opened and may have to close before it goes (their
// contents reach it through plain pointers). Closed layers are forgotten as new ones come,
// and layer ids are never reused, so an id whose layer is gone finds nothing.
//
// Threads: the window's threads with the window lock held, as the layers themselves.

#include <cstdint>
#include <vector>

class UIWindowBase;

class UIPopupLayers {
public:
    // A layer just opened in the window (0, a refused one, is ignored).
    void Keep(UIWindowBase* window, int32_t layer);
    // Closes, top first, those still open, deleting their contents.
    void CloseAll();

private:
    UIWindowBase* window_ = nullptr;
    std::vector<int32_t> layers_;
};
