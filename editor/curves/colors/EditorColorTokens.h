#pragma once
// The colour tokens of the spectrum, curve, envelope and timeline editors (0x100000 to
// 0x2F0000) with their names and defaults. The editors register them themselves, so that
// they draw in their colours before (or without) a workspace; a later registration of the
// same tokens keeps the values and only takes the names.

#include <cstdint>
#include <span>

#include "ui/core/colors/UIColorTokens.h"

class UIColorManager;

// Tokens the ruler and the value labels use.
constexpr uint32_t kPartialEditorBackgroundToken = 0x100000;
constexpr uint32_t kRulerUnselectedToken = 0x130000;
constexpr uint32_t kRulerSelectedToken = 0x140000;
constexpr uint32_t kRulerTextUnselectedToken = 0x150000;
constexpr uint32_t kVerticalScaleLabelToken = 0x1D0000;

std::span<const UIDefaultToken> EditorColorTokens();
// Into the given manager, else the current one (nothing when there is none).
void RegisterEditorColorTokens(UIColorManager* manager = nullptr);
