#pragma once
// Import of partial lists from text files: comma-separated tables of frequency, amplitude
// and phase, and the frame text format of analysis tools ("par-text-frame-format").
// Each entry answers 0, or -1 with the error text set; what was appended before a failure
// stays in the output.

#include <cstdint>

#include "base/containers/TArray.h"
#include "base/strings/PString.h"
#include "synth/analysis/PeakList.h"

// ".txt" and ".TXT" are frame text files; every other ending is read as CSV.
int32_t ImportPartialList(const char* path, TArray<time_frame>& frames, PString& error);
// One frame at time 0 with a peak per row. Columns by the header: amplitude; frequency,
// amplitude; or frequency, amplitude, phase (radians, or degrees when its header says
// "deg"). An amplitude header containing "dB" means levels, made relative to the loudest.
int32_t ImportPartialsCSV(const char* path, TArray<time_frame>& frames, PString& error);
// The most time frames a frame text import takes (an analysis of 1,000 frames a second
// for more than 17 minutes): each frame costs far more memory than its line of text.
constexpr int32_t kMaxFrameTextFrames = 1 << 20;

// Appends one frame per line after "frame-data": time, point count, then (index,
// frequency, amplitude) triples; decimal commas are read as points. A file of more than
// kMaxFrameTextFrames frames is refused whole. Each frame's points take storage of
// their count, and the frames array is grown once.
int32_t ImportPartialsFrameText(const char* path, TArray<time_frame>& frames, PString& error);
