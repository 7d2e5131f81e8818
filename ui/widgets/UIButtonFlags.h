/*
 * Defines the bits that a button's behaviour flags are combined from and the numbers that encode
 * its style, with the kind in the low seven bits and the modifiers in the bits above.
 */
#pragma once
// The button family's behaviour flags and style codes.

#include <cstdint>

// Behaviour flags.
constexpr uint64_t kButtonToggle = 0x1;
constexpr uint64_t kButtonPush = 0x4;
constexpr uint64_t kButtonReportEveryChange = 0x8;
constexpr uint64_t kButtonOnWhileHovered = 0x10;
constexpr uint64_t kButtonRadio = 0x20;
constexpr uint64_t kButtonKeepState = 0x40;
constexpr uint64_t kButtonInert = 0x80;
constexpr uint64_t kButtonSecondTextBelow = 0x100;
constexpr uint64_t kButtonCaption = 0x200;
constexpr uint64_t kButtonValueSelectorFace = 0x400;
constexpr uint64_t kButtonSideTexts = 0x800;
constexpr uint64_t kButtonIgnoreRight = 0x1000;
constexpr uint64_t kButtonIgnoreCtrl = 0x2000;
constexpr uint64_t kButtonFlat = 0x4000;
constexpr uint64_t kButtonSubmenuArrow = 0x8000;
constexpr uint64_t kButtonRadioReportAgain = 0x10000;
constexpr uint64_t kButtonNeighbourRight = 0x20000;
constexpr uint64_t kButtonNeighboursBoth = 0x40000;
constexpr uint64_t kButtonNeighbourLeft = 0x80000;
constexpr uint64_t kButtonResetTextWhenCleared = 0x100000;
constexpr uint64_t kButtonThreeStates = 0x800000;
constexpr uint64_t kButtonHoverTriangle = 0x1000000;
constexpr uint64_t kButtonTriangleSelection = 0x2000000;
constexpr uint64_t kButtonRaised = 0x4000000;
constexpr uint64_t kButtonValueText = 0x8000000;
constexpr uint64_t kButtonMomentary = 0x10000000;
constexpr uint64_t kButtonRightToggles = 0x40000000;
constexpr uint64_t kButtonModifiersKeepRadio = 0x80000000;
// Bit 32 lies past a 32-bit integer, so a set of flags must be held and passed as uint64_t;
// narrowing it drops this flag silently.
constexpr uint64_t kButtonOnKeepsRadio = 0x100000000ull;

// Style kinds (low seven bits) and modifiers.
constexpr int32_t kStyleKindMask = 0x7f;
// The image and label marks are bits of the kind number itself, so a new kind's number has to be
// chosen with them in mind: 20 is 0x14 and has the image bit, 33 is 0x21 and has the label bit, 51
// is 0x33 and has both.
constexpr int32_t kStyleDrawsImage = 0x10;
constexpr int32_t kStyleDrawsLabel = 0x20;
constexpr int32_t kStyleText = 33;
constexpr int32_t kStyleImage = 20;
constexpr int32_t kStyleImageDropDown = 23;
constexpr int32_t kStyleMenuField = 39;
constexpr int32_t kStyleValueSelector = 40;
constexpr int32_t kStyleCheckBox = 51;
constexpr int32_t kStyleImageLeft = 53;
constexpr int32_t kStyleImageRight = 54;
constexpr int32_t kStyleRadioCheck = 57;
constexpr int32_t kStyleCheckBoxCaption = 58;
// Modifiers start just above the mask: 51 | 0x80 is 0xb3, and masking that with 0x7f gives 51
// back.
constexpr int32_t kStyleNoBox = 0x80;
constexpr int32_t kStyleAlignLeft = 0x100;
constexpr int32_t kStyleAlignRight = 0x200;
constexpr int32_t kStyleOpaque = 0x400;
