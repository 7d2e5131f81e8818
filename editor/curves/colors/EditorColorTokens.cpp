/*
 * Holds the default colour table and adds it entry by entry to a colour manager, the given one or
 * else the current one.
 */
#include "editor/curves/colors/EditorColorTokens.h"

#include "ui/core/colors/UIColorManager.h"

namespace {

// An entry whose value has a zero top byte holds a token number instead of a colour: Noise
// Unselected has 0x170000, the number of Partial Unselected. ADSR Highlighted Handle points at
// 0x280000, which comes later in the table, so such values can be followed only once the whole
// table is in. The numbers skip 0x1F0000 and 0x250000, so a token can't be turned into an index by
// its position.
const UIDefaultToken kEditorTokens[] = {
    {0x100000, "Partial Editor Background", 0xFF2E2E2E},
    {0x110000, "Partial Editor Selection Background", 0xFF005491},
    {0x120000, "Partial Editor Waveform", 0x10014E},
    {0x130000, "Partial Editor Ruler Unselected", 0xFF202020},
    {0x140000, "Partial Editor Ruler Selected", 0xFF3C6FCC},
    {0x150000, "Partial Editor Ruler Text Unselected", 0xFFFFFFFF},
    {0x160000, "Partial Editor Ruler Text Selected", 0xFFFFFFFF},
    {0x170000, "Partial Unselected", 0xFF00FFFF},
    {0x180000, "Partial Selected", 0xFFFFA959},
    {0x190000, "Freehand Curve", 0xFFFF8080},
    {0x1A0000, "Noise Unselected", 0x170000},
    {0x1B0000, "Noise Selected", 0x180000},
    {0x1C0000, "Partial In Partial Viewer", 0xFF00FF00},
    {0x1D0000, "Vertical Scale Label", 0x60FFFFFF},
    {0x1E0000, "Vertical Scale Label Hover", 0xFFFFFFFF},
    {0x200000, "ADSR Editor Background", 0x100000},
    {0x210000, "ADSR Envelope", 0xFF11FF00},
    {0x220000, "ADSR Envelope Shading", 0xFF008703},
    {0x230000, "ADSR Highlighted Handle", 0x280000},
    {0x240000, "ADSR Handle", 0x290000},
    {0x260000, "Transfer Function Background", 0x10010D},
    {0x270000, "Transfer Function", 0xFF00AAAA},
    {0x280000, "Transfer Function Highlighted Handle", 0xFFFF4C28},
    {0x290000, "Transfer Function Handle", 0xFFFFE22B},
    {0x2A0000, "Timeline Background", 0xFF000000},
    {0x2B0000, "Timeline Keyframe", 0xFF8080FF},
    {0x2C0000, "Timeline Keyframe Selected", 0xFF30FF30},
    {0x2D0000, "Waveform", 0xFFA0F0FF},
    {0x2E0000, "Partials", 0xFFFF6A00},
    {0x2F0000, "Partials (Negative Amplitude)", 0xFFC241FF},
};

}  // namespace

std::span<const UIDefaultToken> EditorColorTokens() {
    return kEditorTokens;
}

void RegisterEditorColorTokens(UIColorManager* manager) {
    if (manager == nullptr) manager = UIColorManager::Current();
    if (manager == nullptr) return;
    // AddToken takes the value before the name, the reverse of the table's order.
    for (const UIDefaultToken& t : kEditorTokens) manager->AddToken(t.token, t.value, t.name);
}
