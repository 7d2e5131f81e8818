/*
 * Tests ancestry by following parent links upwards; a null ancestor never matches.
 */
#include "editor/context/presets/PresetNode.h"

bool PresetNode::IsWithin(const PresetNode* ancestor) const {
    for (const PresetNode* node = this; node != nullptr; node = node->parent) {
        if (node == ancestor) return true;
    }
    return false;
}
