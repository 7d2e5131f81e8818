#pragma once
// Where the noise editor writes the partial counts of its sections. A label starts just
// right of its section's first tall column on the bottom line and ends with the section's
// fill; a label that would run into one placed before goes up a line while the section's
// fill is tall enough there, else it is shortened to end before the other, and left out
// when no room is left.

#include <vector>

struct SectionLabelRequest {
    float first = 0;  // first and last column of the fill taller than the label threshold
    float last = 0;
    float textWidth = 0;
    std::vector<float> heights;  // the fill's height at the columns first, first + 1, ..
};

struct SectionLabelPlace {
    bool shown = false;
    float x = 0;
    float width = 0;  // the room for the text; less than its width: shorten it
    int row = 0;      // lines up from the bottom line
};

std::vector<SectionLabelPlace> PlaceSectionLabels(const std::vector<SectionLabelRequest>& requests,
                                                  float lineHeight, float gap);
