#include "editor/curves/noise/SectionLabels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// A label starts this far right of its section's first tall column.
constexpr float kIndent = 2;

// The lowest fill under the columns from .. to (the label's own columns).
float LowestFill(const SectionLabelRequest& r, float from, float to) {
    float lowest = std::numeric_limits<float>::infinity();
    for (float c = from; c < to; c += 1) {
        const auto i = static_cast<size_t>(c - r.first);
        if (i >= r.heights.size()) break;
        lowest = std::min(lowest, r.heights[i]);
    }
    return std::isinf(lowest) ? 0 : lowest;
}

}  // namespace

std::vector<SectionLabelPlace> PlaceSectionLabels(const std::vector<SectionLabelRequest>& requests,
                                                  float lineHeight, float gap) {
    std::vector<SectionLabelPlace> places(requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        const SectionLabelRequest& r = requests[i];
        SectionLabelPlace& place = places[i];
        place.x = r.first + kIndent;
        const float right = std::min(place.x + r.textWidth, r.last);
        if (!(right > place.x) || !(lineHeight > 0)) continue;
        const auto clashes = [&](int row, float from, float to) {
            for (size_t k = 0; k < i; ++k) {
                const SectionLabelPlace& o = places[k];
                if (o.shown && o.row == row && from < o.x + o.width + gap && o.x < to + gap)
                    return true;
            }
            return false;
        };
        // The bottom line is the section's own; a line above it only where its fill reaches.
        const float fill = LowestFill(r, place.x, right);
        for (int row = 0; row == 0 || static_cast<float>(row + 1) * lineHeight <= fill; ++row) {
            if (clashes(row, place.x, right)) continue;
            place.shown = true;
            place.width = right - place.x;
            place.row = row;
            break;
        }
        if (place.shown) continue;
        // Shortened on the bottom line, to end before the labels that begin right of it.
        float limit = right;
        for (size_t k = 0; k < i; ++k) {
            const SectionLabelPlace& o = places[k];
            if (o.shown && o.row == 0 && o.x >= place.x) limit = std::min(limit, o.x - gap);
        }
        if (limit > place.x && !clashes(0, place.x, limit)) {
            place.shown = true;
            place.width = limit - place.x;
        }
    }
    return places;
}
