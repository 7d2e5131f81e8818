#pragma once
// The data of the host's feature of this URI in its null-ended feature list, null when the
// host offers none (or offers it without data).

#include <lv2/core/lv2.h>

#include <cstring>

inline const void* Lv2FeatureData(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
    }
    return nullptr;
}
