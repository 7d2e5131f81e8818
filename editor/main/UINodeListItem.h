#pragma once
// UINodeListItem: the row of a preset folder in the browser's lists. It shows the folder's
// name after a folder icon (a cloud for the online presets) and how many of its presets
// pass the browser's filter of how many it holds, "(3/10)". The counts change with every
// filter: the editor brings the rows' texts up to date (UpdateText) under the window lock
// as it filters, rather than the rows remeasuring themselves in the middle of a drawing.

#include "base/strings/PString.h"
#include "ui/widgets/lists/UIStringItem.h"

class PFont;
class PresetNode;

class UINodeListItem : public UIStringItem {
public:
    UINodeListItem(PresetNode* node, PFont* font);

    PresetNode* Node() const { return node_; }
    // The row's text for the node as it is now.
    static PString TextOf(const PresetNode* node);

    // The text for the node's present counts; false when it was already shown.
    bool UpdateText();

private:
    PresetNode* node_;
};
