/*
 * Describes controller sources through constant tables indexed by controller number, with switches
 * and comparisons for the pseudo sources from 128 up. The name and range lookups read their tables
 * directly. The two menu conversions use a pair of tables that are inverses of each other, and add
 * pitch bend and note-on velocity behind the listed controllers. Nothing here changes at run time,
 * so the functions can be called in any order.
 */
#include "engine/control/MIDIControllerNames.h"

#include "engine/control/MIDIControllerSources.h"

// The position is the controller number, so a row may be reworded but not moved, added or dropped.
// The rows without '#' are 1 to 5, 7 to 31 and 64 to 95, the same 62 controllers that
// CompactControllerTable lists; changing a mark means changing both compact tables too.
const char* const MIDIControllerNameTable[128] = {
    "#CC 0: Bank Select (MSB)",
    "CC 1: Modulation",
    "CC 2: Breath controller",
    "CC 3: (Undefined)",
    "CC 4: Foot Pedal",
    "CC 5: Portamento Time",
    "#CC 6: Data Entry",
    "CC 7: Volume",
    "CC 8: Balance",
    "CC 9: (Undefined)",
    "CC 10: Pan position",
    "CC 11: Expression",
    "CC 12: Effect Control 1",
    "CC 13: Effect Control 2",
    "CC 14: (Undefined)",
    "CC 15: (Undefined)",
    "CC 16: General Purpose Controller #1",
    "CC 17: General Purpose Controller #2",
    "CC 18: General Purpose Controller #3",
    "CC 19: General Purpose Controller #4",
    "CC 20: (Undefined)",
    "CC 21: (Undefined)",
    "CC 22: (Undefined)",
    "CC 23: (Undefined)",
    "CC 24: (Undefined)",
    "CC 25: (Undefined)",
    "CC 26: (Undefined)",
    "CC 27: (Undefined)",
    "CC 28: (Undefined)",
    "CC 29: (Undefined)",
    "CC 30: (Undefined)",
    "CC 31: (Undefined)",
    "#LSB CC 0",
    "#LSB CC 1",
    "#LSB CC 2",
    "#LSB CC 3",
    "#LSB CC 4",
    "#LSB CC 5",
    "#LSB CC 6",
    "#LSB CC 7",
    "#LSB CC 8",
    "#LSB CC 9",
    "#LSB CC 10",
    "#LSB CC 11",
    "#LSB CC 12",
    "#LSB CC 13",
    "#LSB CC 14",
    "#LSB CC 15",
    "#LSB CC 16",
    "#LSB CC 17",
    "#LSB CC 18",
    "#LSB CC 19",
    "#LSB CC 20",
    "#LSB CC 21",
    "#LSB CC 22",
    "#LSB CC 23",
    "#LSB CC 24",
    "#LSB CC 25",
    "#LSB CC 26",
    "#LSB CC 27",
    "#LSB CC 28",
    "#LSB CC 29",
    "#LSB CC 30",
    "#LSB CC 31",
    "CC 64: Hold Pedal On/Off (Sustain)",
    "CC 65: Portamento On/Off",
    "CC 66: Sustenuto Pedal On/Off",
    "CC 67: Soft Pedal On/Off",
    "CC 68: Legato Pedal On/Off",
    "CC 69: Hold 2 Pedal On/Off",
    "CC 70: MPE Dimensions 1",
    "CC 71: MPE Dimensions 2",
    "CC 72: MPE Dimensions 3",
    "CC 73: MPE Dimensions 4",
    "CC 74: MPE Dimensions 5",
    "CC 75: MPE Dimensions 6",
    "CC 76: MPE Dimensions 7",
    "CC 77: MPE Dimensions 8",
    "CC 78: MPE Dimensions 9",
    "CC 79: MPE Dimensions 10",
    "CC 80: General Purpose Controller #5",
    "CC 81: General Purpose Controller #6",
    "CC 82: General Purpose Controller #7",
    "CC 83: General Purpose Controller #8",
    "CC 84: Portamento Control",
    "CC 85: Undefined",
    "CC 86: Undefined",
    "CC 87: Undefined",
    "CC 88: Undefined",
    "CC 89: Undefined",
    "CC 90: Undefined",
    "CC 91: Reverb Level",
    "CC 92: Tremolo Level",
    "CC 93: Chorus Level",
    "CC 94: Celeste Level or Detune",
    "CC 95: Phaser Level",
    "#Data Button Increment",
    "#Data Button Decrement",
    "#Non-registered Parameter (LSB)",
    "#Non-registered Parameter (MSB)",
    "#Registered Parameter (LSB)",
    "#Registered Parameter (MSB)",
    "#CC 102: Undefined",
    "#CC 103: Undefined",
    "#CC 104: Undefined",
    "#CC 105: Undefined",
    "#CC 106: Undefined",
    "#CC 107: Undefined",
    "#CC 108: Undefined",
    "#CC 109: Undefined",
    "#CC 110: Undefined",
    "#CC 111: Undefined",
    "#CC 112: Undefined",
    "#CC 113: Undefined",
    "#CC 114: Undefined",
    "#CC 115: Undefined",
    "#CC 116: Undefined",
    "#CC 117: Undefined",
    "#CC 118: Undefined",
    "#CC 119: Undefined",
    "#CC 120: All Sound Off",
    "#CC 121: All Controllers Off",
    "#CC 122: Local Keyboard On/Off",
    "#CC 123: All Notes Off",
    "#CC 124: Omni Mode Off",
    "#CC 125: Omni Mode On",
    "#CC 126: Mono Operation",
    "#CC 127: Poly Operation",
};

// 0-31 and 70-79 pair with the controller 32 above; 99 and 101 with the one below.
const int8_t MIDIControllerPairTable[128] = {
    32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,
    32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,   32,
    -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
    -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
    0,    0,    0,    0,    0,    0,    32,   32,   32,   32,   32,   32,   32,   32,   32,   32,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    -128, -1,   -128, -1,   -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
    -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
};

// Maps a menu index to a controller number, in ascending order with the left-out controllers
// skipped: index 4 is controller 5, index 5 is controller 7 because 6 is missing, and index 30 is
// controller 64 after 31 at index 29. An entry added here needs a new kControllerMenuCount, which
// also moves the pitch bend and velocity indices.
const uint8_t CompactControllerTable[kControllerMenuCount] = {
    1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75,
    76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95,
};

// The inverse of CompactControllerTable, and it must change together with it: controller 64 holds
// 30 here, and entry 30 there is 64. The last listed controller, 95, holds 61.
const int32_t CompactControllerIndexTable[128] = {
    -1, 0,  1,  2,  3,  4,  -1, 5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 30, 31,
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53,
    54, 55, 56, 57, 58, 59, 60, 61, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

namespace {

// The two pseudo sources follow the listed controllers directly, at 62 and 63. They have no table
// entry, so both conversions must test for them.
constexpr int32_t kMenuPitchBend = kControllerMenuCount;
constexpr int32_t kMenuNoteOnVelocity = kControllerMenuCount + 1;

}  // namespace

// Returns a string constant that the caller must not free, and never null. The '#' mark is part of
// the result: source 6 gives "#CC 6: Data Entry". A number without a name, such as 200 or -1,
// gives "Invalid CC".
const char* GetMIDIControllerName(int32_t source) {
    if (source >= 0 && source < 128) return MIDIControllerNameTable[source];
    switch (source) {
        case kSourcePitchBend:
            return "Pitch Bend";
        case kSourceNoteOnVelocity:
            return "Note On Velocity";
        case kSourceNoteOffVelocity:
            return "Note Off Velocity";
        case kSourceChannelAftertouch:
            return "Channel Aftertouch";
        case kSourceKeyPressure:
            return "Key Pressure";
        case kSourceNoteNumber:
            return "Note Number";
        case kSourceAutomation:
            return "Automation";
        default:
            return "Invalid CC";
    }
}

void GetMIDIControllerRange(int32_t source, int32_t* min, int32_t* max) {
    int32_t high = 127;
    if (source >= 0 && source < 128) {
        // Only a positive pairing widens the range to 14 bits. Controller 1 has 32 and gets 16383;
        // controller 64 has 0, controller 40 has -128 and controller 99 has -1, and these stay at
        // 127.
        if (MIDIControllerPairTable[source] > 0) high = 16383;
    } else if (source == kSourcePitchBend) {
        high = 16383;
    } else if (source == kSourceAutomation) {
        // Automation has only the range 0 to 1, so it must not fall through to the 7-bit default.
        high = 1;
    }
    // Either pointer may be null when the caller needs just one end. An unknown source still gets
    // 0 to 127.
    if (min != nullptr) *min = 0;
    if (max != nullptr) *max = high;
}

int32_t ControllerMenuIndexToSource(int32_t index) {
    if (index >= 0 && index < kControllerMenuCount) return CompactControllerTable[index];
    if (index == kMenuPitchBend) return kSourcePitchBend;
    if (index == kMenuNoteOnVelocity) return kSourceNoteOnVelocity;
    // An index outside 0 to 63 falls back to controller 1, so the result is always a source the
    // menu offers.
    return 1;
}

// Going from index to source and back returns the same index for 0 to 63. A left-out controller
// such as 6 gives -1, and so do a negative number and the pseudo sources other than pitch bend and
// note-on velocity. Check for -1 before converting back, because ControllerMenuIndexToSource would
// turn it into controller 1.
int32_t ControllerSourceToMenuIndex(int32_t source) {
    if (source >= 0 && source < 128) return CompactControllerIndexTable[source];
    if (source == kSourcePitchBend) return kMenuPitchBend;
    if (source == kSourceNoteOnVelocity) return kMenuNoteOnVelocity;
    return -1;
}

int32_t ControllerMenuCount() {
    // Counts the listed controllers only; indices 62 and 63 lie beyond it.
    return kControllerMenuCount;
}

// The centre 8192 leaves 8192 steps below but only 8191 above, so each side has its own divisor
// and both ends are reached exactly. 4096 gives -4096 / 8192 = -0.5, and 16383 gives 8191 / 8191 =
// 1. The value is not clamped, so it must already be within 0 to 16383.
float PitchBendToBipolar(int32_t value) {
    float offset = static_cast<float>(value - 8192);
    return value < 8192 ? offset / 8192.0f : offset / 8191.0f;
}
