#pragma once
// SettingDescription: a whole-number setting of a processor that MIDI cannot move (a mode,
// a shape, a count), kept in an atomic member of the class and stored as one int32 word of
// its chunk ahead of the parameters; or a word the chunk holds at that place for itself (a
// reserved 0, the number of parameters). A processor's layout lists them in stored order;
// the processor base resets, randomises, mutates, writes and reads them by that list, and a
// panel builds a control for each from its menu or number range, label and help.

#include <atomic>
#include <cstdint>
#include <span>

class PartialProcessor;

// One entry of a setting's menu: the value stored and the text shown for it.
struct SettingChoice {
    int32_t value;
    const char* label;
};

struct SettingDescription {
    using Member = std::atomic<int32_t> PartialProcessor::*;

    const char* name = "";   // the mutation option's name
    Member value = nullptr;  // null: a word the chunk holds for itself
    // The value a reset gives; for a word of the chunk's own, what is written.
    int32_t defaultValue = 0;
    // A word of the chunk's own that holds the number of parameters.
    bool countsParameters = false;
    // Takes a stored value and may change it (a flag held to 0 or 1); false refuses the
    // chunk. Null takes any value.
    bool (*accept)(int32_t& stored) = nullptr;
    // ResetToDefaults leaves the value alone: it is only kept for the chunk.
    bool keptOnReset = false;
    // Randomize draws a value from randomLow to randomHigh, both included, when randomized.
    bool randomized = false;
    int32_t randomLow = 0;
    int32_t randomHigh = 0;
    // Preset mutation offers the setting under this id and, at amounts from 0.5, draws a new
    // value as Randomize would; 0: it is not mutable.
    int32_t mutateId = 0;

    // What its control shows. The menu's entries in menu order; a menu of "No" and "Yes"
    // alone is shown as a check box carrying the label.
    std::span<const SettingChoice> choices = {};
    // A setting shown as a number (a count) rather than a menu: its range, both included.
    // No choices and both 0: no control of its own (a word of the chunk's own, one kept only
    // for the chunk, one a panel edits in its own way).
    int32_t displayMin = 0;
    int32_t displayMax = 0;
    // The number's printf format ("%+d" for an offset); empty: "%d".
    const char* format = "";
    // Shown beside the control, followed by ':' as a parameter's name is; empty: the name.
    const char* label = "";
    const char* help = "";
};

using SettingTable = std::span<const SettingDescription>;

// The member of a processor class as the table holds it.
template <typename Processor>
constexpr SettingDescription::Member SettingOf(std::atomic<int32_t> Processor::*member) {
    return static_cast<SettingDescription::Member>(member);
}
