// A host's tempo held to what the engine's float and a stored state take.

#include "plugin/HostTempo.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool HostTempo(double beatsPerMinute, float& tempo) {
    if (!std::isfinite(beatsPerMinute) || !(beatsPerMinute > 0)) return false;
    constexpr double kLargest = std::numeric_limits<float>::max();
    constexpr double kSmallest = std::numeric_limits<float>::min();
    tempo = static_cast<float>(std::clamp(beatsPerMinute, kSmallest, kLargest));
    return true;
}
