#pragma once
// The registry's entries for the partial effects that add a control of their own to their
// rows (UIDelay, UIHarmonizer: the generated panel dressed by them): the delay's entry (a
// time or a number of quarter notes), and the harmonizer's amount with its grid. The gain,
// the compressor and the random decay are their tables alone (ModulePanels.h).
//
// The delay's entry is its row's generated one, which sets the delay under the sound's lock:
// a new delay also sizes the rings of snapshots that rendering reads, and a delay written
// without them would be cut to what the old rings hold.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

class UIPartialProcessor;

void DressDelay(UIPartialProcessor& panel);
void DressHarmonizer(UIPartialProcessor& panel);
