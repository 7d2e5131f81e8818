#pragma once
// The control block of a processor's timeline parameter: the parameter's row and a hint
// that explains how the timeline is driven. While nothing drives it, the hint offers to
// assign 'Passing Time' with one click ("here"), except for a timeline that only MIDI
// controllers drive (the decay rate's: its row in the processor's table says so). Panels
// open it from their timeline button or place it.

#include <cstdint>

class MIDIParameter;
class PartialProcessor;
class UIElement;

// What a panel edits along its timeline; only kTargetNotEditable changes the block.
using EditingTarget = int32_t;
constexpr EditingTarget kTargetNotEditable = 2;

// With the window lock held.
UIElement* CreateTimeModeMenuGeneric(PartialProcessor* processor, EditingTarget target,
                                     MIDIParameter* parameter);
