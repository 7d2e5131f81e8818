#pragma once

// A (frequency, amplitude) point of a noise segment.
struct FreqAmpl {
    float frequency;
    float amplitude;
};
