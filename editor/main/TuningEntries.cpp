/*
 * Turns the text typed into tuning boxes into numbers, tunings back into text, and tuning files
 * into presets. The parsers change no tuning: they return a value or a message, and the caller
 * must test the message before using the value. Ratios are converted to cents and back around the
 * base note, whose own offset the caller adds when storing.
 */
#include "editor/main/TuningEntries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/tuning/Tuning.h"
#include "platform/TuningFiles.h"

namespace {

// strtod reads the longest number at the start, so "440 Hz" gives 440 and "abc" gives 0. It also
// accepts "inf" and "nan", which is why every parser tests for finite values.
double Number(const char* text) {
    return text != nullptr ? std::strtod(text, nullptr) : 0.0;
}

// The file name without its folder and its last extension.
PString BareFileName(const std::string& path) {
    // The folder goes first, so that a dot in a folder's name cannot cut the path:
    // "/a.b/My.Scale.scl" becomes "My.Scale".
    std::string leaf = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const size_t dot = leaf.rfind('.');
    if (dot != std::string::npos) leaf.resize(dot);
    return PString(leaf.c_str());
}

}  // namespace

TuningEntryValue ParseCentsEntry(const char* text) {
    TuningEntryValue entry{Number(text), nullptr};
    if (!std::isfinite(entry.value)) entry.error = kFiniteNumberOnly;
    return entry;
}

TuningEntryValue ParseRatioEntry(const char* text) {
    TuningEntryValue entry;
    const char* slash = text != nullptr ? std::strchr(text, '/') : nullptr;
    if (slash != nullptr) {
        // For "3/2" this reads 2, and the number before the slash stops at it and gives 3, so the
        // value is 1.5. "3/" has a denominator of 0 and is refused before dividing.
        const double denominator = Number(slash + 1);
        if (denominator == 0) {
            entry.error = kRatioAboveZero;
            return entry;
        }
        entry.value = Number(text) / denominator;
    } else {
        entry.value = Number(text);
    }
    if (!std::isfinite(entry.value))
        entry.error = kFiniteNumberOnly;
    else if (entry.value < 0)
        entry.error = kNoNegativeNumbers;
    else if (entry.value == 0)
        entry.error = kRatioAboveZero;
    return entry;
}

TuningEntryValue ParseFrequencyEntry(const char* text) {
    TuningEntryValue entry{Number(text), nullptr};
    if (std::isnan(entry.value) || std::isinf(entry.value))
        entry.error = kFiniteNumberOnly;
    else if (entry.value < 0)
        entry.error = kNoNegativeNumbers;
    return entry;
}

float OffsetOfRatio(double ratio, int32_t i) {
    // A ratio of 3/2 at i = 7 is 701.955 cents, less 700, so about 1.955. The logarithm needs a
    // ratio above 0, which ParseRatioEntry ensures.
    return static_cast<float>(1200.0 * std::log2(ratio) - 100.0 * i);
}

PString PitchClassEntryText(const Tuning& tuning, int32_t i, bool asRatio) {
    if (!asRatio)
        return PString::Format("%+.2f", static_cast<double>(tuning.GetPitchClassOffset(i)));
    if (i == 0) return PString::Format("%.5f", 1.0);
    // With offsets of 11.955 at i = 7 and 10 at the base note, 701.955 cents remain, shown as
    // 1.50000.
    const double cents = static_cast<double>(tuning.GetPitchClassOffset(i)) + 100.0 * i -
                         static_cast<double>(tuning.GetPitchClassOffset(0));
    return PString::Format("%.5f", std::exp2(cents / 1200.0));
}

bool ReadTuningFileAsPreset(const char* path, TuningDef& preset, const char** error) {
    *error = nullptr;
    const std::string file = path != nullptr ? path : "";
    // Any other file is no tuning file and is passed over without a word.
    const PString name(file.c_str());
    const bool tun = name.EndsWith(PString("tun"), false);
    if (!tun && !name.EndsWith(PString("scl"), false)) return false;
    platform::TuningTable table;
    if (platform::ReadTuningFile(file, table, nullptr) != 0) {
        *error = tun ? kTunFileError : kSclFileError;
        return false;
    }
    // A ".tun" file has no description.
    preset.name =
        table.description.empty() ? BareFileName(file) : PString(table.description.c_str());
    preset.perNoteTable = 1;
    // Emptied first, as the loop below appends. A file that fails to read returns earlier and
    // leaves the preset untouched.
    preset.table.SetCount(0);
    // Bounded as a stored table is read back, so that a saved ".vlt" loads as it was.
    for (double hz : table.frequencies)
        preset.table.AddItem(std::clamp(static_cast<float>(hz), 0.0f, Tuning::kMaxHz));
    return true;
}
