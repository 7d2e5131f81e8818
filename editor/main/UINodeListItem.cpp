/*
 * Builds a folder row's text from its node and replaces the shown text only when a freshly built
 * one differs, so construction and later updates share one format.
 */
#include "editor/main/UINodeListItem.h"

#include <cstring>

#include "editor/context/presets/PresetDB.h"
#include "editor/context/presets/PresetNode.h"

UINodeListItem::UINodeListItem(PresetNode* node, PFont* font)
    : UIStringItem(TextOf(node).String(), font), node_(node) {}

PString UINodeListItem::TextOf(const PresetNode* node) {
    if (node == nullptr) return PString();
    const PString leaf = node->Leaf();
    // A folder named Bass with 2 of 7 presets visible gives "['fold'] [m]Bass[/m] (2/7)".
    PString text = leaf == PresetDB::kOnlinePresetsFolder ? "['clou'] " : "['fold'] ";
    text += "[m]";
    text += leaf;
    text += PString::Format("[/m] (%d/%d)", node->visibleCount, node->totalCount);
    return text;
}

bool UINodeListItem::UpdateText() {
    // A new text is measured and laid out again: only when the counts changed.
    const PString text = TextOf(node_);
    if (std::strcmp(text.String(), Text()) == 0) return false;
    SetText(text.String());
    return true;
}
