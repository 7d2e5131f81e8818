// The rows of the virtual controllers' settings panels.

#include "engine/control/VirtualControllerRows.h"

#include "engine/control/VirtualControllerInstance.h"

namespace {

// The value is what the row stores, in the controller's k, and not the position in the menu. A
// label can be reworded or moved freely, while a changed value would give existing settings
// another shape.
constexpr SettingChoice kLFOShapes[] = {{.value = 0, .label = "Sine"},
                                        {.value = 1, .label = "Random Sine"}};
// The row that uses this appends the whole numbers 2 to 12, so the menu has twelve entries.
// Continuous takes 0, which lies outside that range and cannot collide with a counted value; 1 is
// not offered.
constexpr SettingChoice kContinuous[] = {{.value = 0, .label = "Continuous"}};
// In menu order: the menu names the repetitions as a user meets them.
constexpr SettingChoice kRepeats[] = {{.value = 0, .label = "No"},
                                      {.value = 1, .label = "Bounce"},
                                      {.value = 3, .label = "Bounce Once"},
                                      {.value = 2, .label = "Loop"}};

// clang-format off
constexpr ControllerRow kLFORows[] = {
    {.name = "LFO Rate", .field = 0, .max = 10, .step = 0.01f, .coarseStep = 1,
     .format = "%.2f", .unit = "Hz", .help = "LFO rate in Hz"},
    {.name = "LFO Depth", .field = 1, .max = 1, .step = 0.001f, .coarseStep = 0.01f,
     .format = "%.1p", .unit = "%", .help = "LFO depth between 0 and 100 percent"},
    {.name = "LFO Phase", .field = 2, .max = 360, .step = 0.01f, .coarseStep = 1,
     .format = "%.2f", .unit = "deg", .help = "LFO initial phase in degrees (0 to 360)"},
    {.name = "LFO Final Rate", .field = 3, .max = 10, .step = 0.01f, .coarseStep = 1,
     .format = "%.2f", .unit = "Hz", .help = "LFO final rate in Hz"},
    {.name = "LFO Final Depth", .field = 4, .max = 1, .step = 0.001f, .coarseStep = 0.01f,
     .format = "%.1p", .unit = "%", .help = "LFO final depth between 0 and 100 percent"},
    {.name = "LFO Final Time", .kind = ControllerRowKind::kDuration, .field = 5,
     .max = 20, .step = 0.001f, .quarterMax = 64, .quarterStep = 0.001f,
     .help = "LFO time to final rate/depth in milliseconds or quarter notes.\nWhen set to 0, "
             "the rate and depth will not change, so Final Rate and Final Depth are ignored."},
    {.name = "LFO Shape", .kind = ControllerRowKind::kChoice, .field = kControllerRowWholeNumber,
     .choices = kLFOShapes, .help = "LFO shape"},
};

// Both rows write p values, even the menu: its choice lands in p[0] as a float, which holds whole
// numbers this small exactly, and k stays untouched. The hold time's min and max are seconds, so
// 0.1 means the time cannot go below 100 ms.
constexpr ControllerRow kSampleAndHoldRows[] = {
    {.name = "Discreet Values", .kind = ControllerRowKind::kChoice, .field = 0,
     .choices = kContinuous, .countFrom = 2, .countTo = 12,
     .help = "You can limit the random value to discreet values. \nPossible values for 2: 0 "
             "or 1, for 3: 0, 0.5 or 1, and so on."},
    {.name = "Hold Time", .kind = ControllerRowKind::kDuration, .field = 1,
     .min = 0.1f, .max = 10, .step = 0.001f, .quarterMax = 128, .quarterStep = 0.001f,
     .help = "Hold time in milliseconds or quarter notes"},
};

// The duration's sign carries its unit: 1.5 in p[0] is 1500 ms, while -2 is two quarter notes.
// Repeat goes to k by value, so picking the third entry, Bounce Once, stores 3 and not 2.
constexpr ControllerRow kPassingTimeRows[] = {
    {.name = "Envelope Duration", .kind = ControllerRowKind::kDuration, .field = 0,
     .max = 30, .step = 0.001f, .quarterMax = 128, .quarterStep = 0.001f,
     .help = "Envelope duration in milliseconds or quarter notes"},
    {.name = "Repeat", .kind = ControllerRowKind::kChoice, .field = kControllerRowWholeNumber,
     .choices = kRepeats,
     .help = "Set repetition:\n[b]No[/b]: no repetition, the last value is held\n[b]Bounce[/b]: "
             "bounce from left to right, then from right to left, repeatedly\n[b]Bounce "
             "Once[/b]: bounce from left to right, then from right to left, first value is "
             "held\n[b]Loop[/b]: restart envelope at the end, always repeat from left to right"},
};

// The envelope's own duration: its curve editor spans it, in milliseconds.
constexpr ControllerRow kCustomEnvelopeRows[] = {
    {.name = "Envelope Duration", .kind = ControllerRowKind::kDuration, .field = 0,
     .max = 30, .step = 0.001f, .quarterMax = 128, .quarterStep = 0.001f, .fixedUnit = true,
     .help = "Envelope duration in milliseconds"},
};
// clang-format on

}  // namespace

// The spans view constant tables with static lifetime, so a caller may keep the result and nothing
// is allocated or copied. The type is a plain int32_t, so a number outside the known kinds is
// valid input.
std::span<const ControllerRow> VirtualControllerRows(int32_t type) {
    switch (type) {
        // Seven rows: the first six write p[0] to p[5] in order, and the shape writes k.
        case kVirtualControllerLFO:
            return kLFORows;
        case kVirtualControllerSampleAndHold:
            return kSampleAndHoldRows;
        case kVirtualControllerPassingTime:
            return kPassingTimeRows;
        // The same p[0] as the passing time controller's duration, but with fixedUnit set the row
        // offers no quarter notes, whatever its quarterMax says.
        case kVirtualControllerCustomEnvelope:
            return kCustomEnvelopeRows;
        default:
            // An empty span lets a caller loop over the rows without a special case.
            return {};
    }
}
