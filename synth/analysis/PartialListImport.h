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
// Appends one frame per line after "frame-data": time, point count, then (index,
// frequency, amplitude) triples; decimal commas are read as points.
int32_t ImportPartialsFrameText(const char* path, TArray<time_frame>& frames, PString& error);
