#pragma once
// Where the flat line a waveform preview draws for silence starts: its run of one colour
// leftwards from a column it crosses, for the tests that keep it clear of the value labels;
// and how wide the widest of some label texts is in the labels' font.

#include <algorithm>
#include <functional>
#include <initializer_list>

#include "base/geometry/PRect.h"
#include "ui/core/text/PTextLayout.h"

inline float PreviewLineStart(PRect frame, float column, float row,
                              const std::function<uint32_t(float, float)>& pixel) {
    const uint32_t line = pixel(column, row);
    float x = column;
    while (x > frame.left && pixel(x - 1, row) == line) --x;
    return x;
}

inline float WidestLabelText(std::initializer_list<const char*> texts) {
    PTextLayout layout("", nullptr, 0xFF000000);
    float widest = 0;
    for (const char* text : texts) {
        layout.SetText(text);
        widest = std::max(widest, static_cast<float>(layout.Width()));
    }
    return widest;
}
