#pragma once
// The scroll bars' icons, made once for the process at the thickness of the first bar and
// in the colours of that moment: the four arrows plain and held, and the zoom handle.

#include <cstdint>

class PBufferWindow;

struct ScrollbarIcons {
    // Up, down, left, right.
    const PBufferWindow* plain[4] = {};
    const PBufferWindow* held[4] = {};
    const PBufferWindow* zoom = nullptr;
};

const ScrollbarIcons& ScrollbarIconSet(float thickness);
