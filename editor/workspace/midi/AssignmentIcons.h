#pragma once
// The buttons of an assignment's line, shared by the row's pop-up and the main editor's
// controller list: enable, remove (red while pressed) and the transfer curve.

#include <cstdint>

#include "base/chunks/FourCC.h"

class UIButton;

constexpr uint32_t kAssignmentEnableIcon = FourCC("powr");
constexpr uint32_t kAssignmentRemoveIcon = FourCC("clea");
constexpr uint32_t kAssignmentTransferIcon = FourCC("plus");
constexpr uint32_t kAssignmentRemoveOnColour = 0xFFFF0000;

// The remove button: a push button whose icon turns red while pressed.
UIButton* CreateAssignmentRemoveButton(const char* help);
