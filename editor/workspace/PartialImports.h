#pragma once
// What the Partial Editor's imports make of a file, built apart from the module: partial
// lists (CSV and frame text files) and wavetable frames become whole sets of partials, and
// several of them keyframes with their positions. Only InstallKeyframes touches the module,
// in one edit step through its handle; what it replaced is freed after the step.
//
// Threads: everything but InstallKeyframes runs on any thread and takes no engine lock, so
// reading and analysing a file never holds up rendering.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/containers/TArray.h"
#include "base/strings/PString.h"
#include "synth/analysis/PeakList.h"

class AudioSample;
class ModuleHandle;
class Partials;

// The fundamental (Hz) that turns a frame file's frequencies into harmonic ratios.
constexpr float kFrameFileFundamental = 277.18f;
constexpr const char* kTextFormatError = "Text file format error";

struct ImportedKeyframes {
    std::vector<std::unique_ptr<Partials>> sets;  // the first keyframe's set first
    std::vector<float> positions;                 // one per set, 0 for the first
};

// The most frames a frame file may hold. Every keyframe costs some 40 KB of sets and
// interpolation data however few partials it has, so a small text of one-partial frames
// could otherwise fill gigabytes; 2048 keyframes stay near 85 MB, and still take an
// analysis of 20 ms steps of 40 seconds whole.
constexpr int32_t kMaxImportedKeyframes = 2048;

// One frame: a single set with its frequencies as they stand. Several: a set per frame at
// time(i) / time(last), frequencies divided by kFrameFileFundamental. Times that are not
// finite, negative, falling, or a last time of 0 give no positions: false with
// kTextFormatError, and nothing in out; more than kMaxImportedKeyframes frames, false with
// a message that says how many.
bool KeyframesFromFrames(const TArray<time_frame>& frames, ImportedKeyframes& out, PString& error);

// The largest wavetable frame or single cycle the analysis takes whole.
int32_t MaxAnalysedCycle();
// The harmonics 1 .. harmonics of the cycle of `cycle` samples from `start` in channel 0,
// the sample's rate taken as the cycle size so that bin k is harmonic k.
void AnalyzeWaveFrame(AudioSample& sample, int32_t start, int32_t cycle, int32_t harmonics,
                      Partials& out);
// Every frame of the wavetable at the cycle size: frame i at i / (count - 1).
void KeyframesFromWaveTable(AudioSample& sample, int32_t cycle, int32_t harmonics,
                            ImportedKeyframes& out);

// Into the module of the handle in one edit step: with wholeTimeline the sets become its
// keyframes (the first one's into the first keyframe, which the module owns) and every
// keyframe is re-analysed; else the first set replaces the current keyframe, which is
// re-analysed with its neighbours. The first keyframe becomes the current one with
// fromFirst, or when the current index names no keyframe any more. False when the module
// is gone. The keyframes replaced are freed after the step.
bool InstallKeyframes(const ModuleHandle& handle, ImportedKeyframes& keyframes, bool wholeTimeline,
                      bool fromFirst = false);
