#pragma once
// Readers of the two tuning file formats the tuning settings import: ".tun" (sections of
// "note N = cents" lines) and ".scl" (a description, a count, then one pitch per line).
// Both yield the frequency of every MIDI note. Files come from anywhere, so the readers
// bound the file size, the line length and the number of lines and degrees, and answer a
// message naming the line for anything they cannot read.
//
// A ".scl" scale starts at note 60 with 261.6255653 Hz (middle C of equal temperament at
// A4 = 440 Hz) and maps its degrees to consecutive notes, repeating at its last pitch; a
// scale of 0 notes is the 1/1 alone. Text right after a pitch ("100.0cents", "3/2G") is a
// comment. In ".tun" files, notes outside 0..127 are skipped, and an "[Exact Tuning]" table
// of notes 0..H alone continues above H by repeating the interval of note H.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int32_t kTuningNoteCount = 128;
constexpr int64_t kMaxTuningFileBytes = 1 << 20;
constexpr int32_t kMaxTuningLineLength = 4096;
constexpr int32_t kMaxTuningLines = 65536;
constexpr int32_t kMaxScaleDegrees = 4096;
// Frequency of note 0 to which ".tun" cents refer unless the file names another.
constexpr double kTunDefaultBaseFrequency = 8.1757989156;
constexpr double kScaleReferenceFrequency = 261.6255653005986;
constexpr int32_t kScaleReferenceNote = 60;

struct TuningTable {
    double frequencies[kTuningNoteCount] = {};
    // The description line of a ".scl" file; empty for ".tun".
    std::string description;
};

// Each answers 0 and fills out, or -1 with out unchanged and error (when given) set to a
// message such as "line 7: not a number".
int32_t ReadTunText(std::string_view text, TuningTable& out, std::string* error);
int32_t ReadSclText(std::string_view text, TuningTable& out, std::string* error);
int32_t ReadTunFile(const std::string& path, TuningTable& out, std::string* error);
int32_t ReadSclFile(const std::string& path, TuningTable& out, std::string* error);
// Chooses the reader by the path's ending "tun" or "scl" (any case).
int32_t ReadTuningFile(const std::string& path, TuningTable& out, std::string* error);

}  // namespace platform
