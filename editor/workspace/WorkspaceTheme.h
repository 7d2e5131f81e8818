#pragma once
// The workspace's colour tokens (0x010000 to 0x3DFFFF: backgrounds, headers, connections,
// the editors' colours and the modal pop-up's edge) with their names and defaults. A token
// already registered keeps its value and takes the name.

#include <cstdint>

class UIColorManager;

constexpr uint32_t kWorkspaceBackgroundToken = 0x010000;
constexpr uint32_t kSynthBackgroundToken = 0x020000;
constexpr uint32_t kSynthHeaderToken = 0x040000;
constexpr uint32_t kEffectHeaderToken = 0x050000;
constexpr uint32_t kConnectionToken = 0x060000;
constexpr uint32_t kSelectedConnectionToken = 0x070000;
constexpr uint32_t kSynthHeaderStripeToken = 0x090000;
constexpr uint32_t kEffectHeaderStripeToken = 0x0A0000;
constexpr uint32_t kRemoveTextToken = 0x3A0000;
constexpr uint32_t kNormalTextToken = 0xF30000;
constexpr uint32_t kLabelColorToken = 0xFF0000;
constexpr uint32_t kWindowBackgroundToken = 0xF00000;
constexpr uint32_t kSelectionActiveToken = 0xF10000;
constexpr uint32_t kLinkHoverColour = 0xFF9BC0FF;

// Into the given manager, else the current one (made when there is none).
void RegisterWorkspaceColors(UIColorManager* manager = nullptr);
