#pragma once
// The registry's entry for the tremolo and the vibrato driven by controllers (UITremoloCC,
// UIVibratoCC, the generated panel dressed by it): one LFO for the whole voice, its rate
// and depth as parameter rows, the waveform button that opens the shape chooser (the
// control of the "LFO Shape" row), and the trigger choice (free running, or restarted at
// note-on or note-off).
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

class UIPartialProcessor;

void DressControllerLFO(UIPartialProcessor& panel);
