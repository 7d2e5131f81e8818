#pragma once
// PresetNode: one folder of the preset tree, keyed by its full path, with the counts the
// browser's filter leaves on it and the list states the browser keeps per folder.

#include <cstdint>

#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

class PresetNode {
public:
    PresetNode(PresetNode* parent, const PString& path) : parent(parent), path(path) {}
    PresetNode(const PresetNode&) = delete;
    PresetNode& operator=(const PresetNode&) = delete;

    // The last component of the path.
    PString Leaf() const { return path.Leaf(); }
    // Whether the node is this one or lies below it.
    bool IsWithin(const PresetNode* ancestor) const;

    PresetNode* parent;
    PString path;
    // Presets under this node and its descendants, and those of them the filter passes.
    int32_t totalCount = 0;
    int32_t visibleCount = 0;
    TObjectList<PresetNode*> children;
    float scrollPosition = 0.0f;
    uint8_t expandedInPresets = 1;
    uint8_t expandedInBanks = 0;
};
