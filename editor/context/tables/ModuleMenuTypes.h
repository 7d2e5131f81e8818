#pragma once
// The processor types the workspace's insert menus offer, in menu order (type ids of the
// processor type table). Constants, read from any thread.

#include <array>
#include <cstdint>

// The menu of an empty workspace. The Noise Editor (32) is offered only while the editor's
// experimental noise-editor setting is on.
inline constexpr std::array<int32_t, 6> SourceModuleTypes = {21, 35, 1, 32, 23, 36};
// An insertion point that accepts sources.
inline constexpr std::array<int32_t, 17> InsertableModuleTypes = {21, 35, 1, 32, 36, 23, 4,  27, 5,
                                                                  6,  7,  9, 33, 19, 30, 20, 10};
// An insertion point that takes no source, and the module menu of the other positions.
inline constexpr std::array<int32_t, 14> EffectModuleTypes = {2, 3,  4,  27, 5,  6,  7,
                                                              9, 33, 19, 30, 20, 10, 8};
// The sub-menu "MIDI CC controlled modules...".
inline constexpr std::array<int32_t, 8> CCModuleTypes = {22, 15, 17, 18, 16, 24, 13, 14};
// The sub-menu "Experimental modules...".
inline constexpr std::array<int32_t, 7> ExperimentalModuleTypes = {11, 12, 28, 31, 29, 25, 26};

// The noise editor's type id, which SourceModuleTypes and InsertableModuleTypes hold only
// for the experimental setting.
inline constexpr int32_t kNoiseEditorModuleType = 32;
