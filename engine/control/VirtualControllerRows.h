#pragma once
// VirtualControllerRows: what the settings panel of each kind of virtual controller shows,
// described once, as a processor's table describes its rows: per row its name (shown with
// the colon a row shows), the setting it writes, the kind of control, the range, steps,
// format and unit of a number, the time and quarter-note ranges of a duration, the choices
// of a menu, and the help. The controller editor builds its rows from here.

#include <cstdint>
#include <span>

#include "engine/model/SettingDescription.h"

enum class ControllerRowKind : int32_t {
    kNumber,    // a number field
    kDuration,  // a time, or a count of quarter notes (stored negated)
    kChoice,    // one of a menu's choices
};

// The row's setting is the controller's whole number (k) rather than one of its p values.
constexpr int32_t kControllerRowWholeNumber = -1;

struct ControllerRow {
    const char* name = "";
    ControllerRowKind kind = ControllerRowKind::kNumber;
    // The setting it writes: p[field], or k for kControllerRowWholeNumber.
    int32_t field = 0;
    // A number: its range, fine and coarse steps, format and unit. A duration: its time range
    // in seconds and the step of the time shown.
    float min = 0;
    float max = 0;
    float step = 0;
    float coarseStep = 0;
    const char* format = "";
    const char* unit = "";
    // A duration: the most quarter notes and their step; fixedUnit: milliseconds only.
    float quarterMax = 0;
    float quarterStep = 0;
    bool fixedUnit = false;
    // A menu: its choices in menu order, then the whole numbers countFrom to countTo (both
    // included; none when countTo is 0), each its own value and label.
    std::span<const SettingChoice> choices = {};
    int32_t countFrom = 0;
    int32_t countTo = 0;
    const char* help = "";
};

// The rows of the kind of controller in the panel's order; none for a kind without
// settings (unspecified, a macro, an unknown number).
std::span<const ControllerRow> VirtualControllerRows(int32_t type);
