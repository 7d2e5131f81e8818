// The constant tables the editor reads: the compact controller numbering and the
// controller pairs, the LFO shape lookups, the icon rows that win, and the processor
// types of the insert menus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/context/tables/ModuleMenuTypes.h"
#include "engine/control/MIDIControllerNames.h"
#include "engine/model/ProcessorTypes.h"
#include "synth/dsp/LFOShapeNames.h"
#include "ui/core/icons/IconFactory.h"

// Each test compares a table with literal rows copied into the test, so a changed table entry has
// to be changed here too. Most lookups go through accessor functions; a few checks index the
// arrays directly or search them to prove that two views of the same data agree. Out-of-range
// inputs are probed as well, since the accessors answer them with a fallback. The tests share no
// state and can run in any order.
TEST(BuiltInTables, CompactControllerIndexesBothWays) {
    struct Case {
        int32_t controller;
        // Here -1 means the controller has no compact index. The rows fit a numbering that runs
        // from 1 to 31 without 6 (so 7 gives 5 and 31 gives 29), goes on at 64 with 30, and ends
        // with 128 and 129.
        int32_t index;
    } cases[] = {{0, -1},  {1, 0},   {6, -1},  {7, 5},    {31, 29},  {32, -1},  {63, -1},
                 {64, 30}, {95, 61}, {96, -1}, {127, -1}, {128, 62}, {129, 63}, {130, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ControllerSourceToMenuIndex(c.controller), c.index) << c.controller;
        // The way back is checked for real indexes only: -1 falls back to controller 1, which
        // would not match rows such as 0 or 6.
        if (c.index >= 0) {
            EXPECT_EQ(ControllerMenuIndexToSource(c.index), c.controller);
        }
    }
    // Index 64 is the first past 129's index of 63. The fallback, controller 1, is also the answer
    // for index 0, so the result alone does not reveal a bad index.
    for (int32_t outside : {-1, 64, 1000}) {
        EXPECT_EQ(ControllerMenuIndexToSource(outside), 1) << outside;
    }
    // The count stops after index 61, controller 95, although the lookups above also accept 62 and
    // 63.
    EXPECT_EQ(ControllerMenuCount(), 62);
    // The list and its inverse agree on every controller.
    for (int32_t i = 0; i < kControllerMenuCount; ++i) {
        // A controller listed twice would fail here, because its one inverse entry can match only
        // one of the two positions.
        EXPECT_EQ(CompactControllerIndexTable[CompactControllerTable[i]], i) << i;
    }
}

TEST(BuiltInTables, ControllerPairsGiveRangesAndLowHalves) {
    struct Case {
        int32_t controller;
        // A nonzero offset leads to the low half, except -128, which marks rows that lead nowhere,
        // such as 39, itself the low half of 7.
        int32_t pair;
        // Rows with offset 32 span two 7-bit halves, 128 * 128 - 1 = 16383; 99 and 101 have a
        // partner too but keep 127.
        int32_t max;
        const char* name;
    } cases[] = {
        {7, 32, 16383, "CC 7: Volume"},
        {39, -128, 127, "#LSB CC 7"},
        {64, 0, 127, "CC 64: Hold Pedal On/Off (Sustain)"},
        {70, 32, 16383, "CC 70: MPE Dimensions 1"},
        {98, -128, 127, "#Non-registered Parameter (LSB)"},
        {99, -1, 127, "#Non-registered Parameter (MSB)"},
        {101, -1, 127, "#Registered Parameter (MSB)"},
        {127, -128, 127, "#CC 127: Poly Operation"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MIDIControllerPairTable[c.controller], c.pair) << c.controller;
        // No row expects -1, so an output the call left unwritten would fail.
        int32_t min = -1;
        int32_t max = -1;
        GetMIDIControllerRange(c.controller, &min, &max);
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, c.max) << c.controller;
        EXPECT_EQ(std::string(GetMIDIControllerName(c.controller)), c.name);
    }
    // A pair's low half lies 32 above, or one below for the parameter numbers.
    EXPECT_EQ(7 + MIDIControllerPairTable[7], 39);
    EXPECT_EQ(99 + MIDIControllerPairTable[99], 98);
}

TEST(BuiltInTables, LFOShapeLookups) {
    struct Case {
        // Shapes 42 and -1 get the name and icon of shape 6.
        int32_t shape;
        const char* name;
        uint32_t icon;
    } cases[] = {
        {4, "Triangle", IconCode("!tri")},         {1, "Square", IconCode("!sqr")},
        {9, "Square Root Sine", IconCode("!siR")}, {6, "Random Sine 2", IconCode("!rnd")},
        {42, "Random Sine 2", IconCode("!rnd")},   {-1, "Random Sine 2", IconCode("!rnd")},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(GetLFOShapeName(c.shape) == c.name) << c.shape;
        EXPECT_EQ(GetLFOShapeIcon(c.shape), c.icon) << c.shape;
    }
    // The argument is a list position, not a shape number: position 1 holds shape 4, the Triangle
    // above.
    EXPECT_EQ(GetLFOShapeAt(1), 4);
    EXPECT_EQ(GetLFOShapeAt(10), 0);
    EXPECT_TRUE(GetLFOShapeLabel(4) == "['!tri':1.5] Triangle");
}

TEST(BuiltInTables, TheFirstRowOfARepeatedIconCodeWins) {
    const std::vector<IconTemplate>& table = IconTemplateTable();
    for (uint32_t code : {IconCode("info"), IconCode("pian")}) {
        std::vector<const IconTemplate*> rows;
        for (const IconTemplate& row : table) {
            if (row.code == code) rows.push_back(&row);
        }
        // Stops the test before rows[0] could be read from an empty vector.
        ASSERT_EQ(rows.size(), 2u);
        // Compares addresses, so an equal copy of the row would not pass.
        EXPECT_EQ(FindIconTemplate(code), rows[0]);
        EXPECT_EQ(rows[0]->kind, 3);
    }
}

TEST(BuiltInTables, InsertMenusListRegisteredTypes) {
    auto names = [](const auto& types) {
        std::vector<std::string> out;
        for (int32_t type : types) {
            const ProcessorTypeInfo* info = FindProcessorType(type);
            // An unregistered type or one without a display name becomes "?", so the list
            // comparison fails at its position instead of reading through null.
            out.push_back(info != nullptr && info->displayName ? info->displayName : "?");
        }
        return out;
    };
    EXPECT_EQ(names(SourceModuleTypes),
              (std::vector<std::string>{"Waveforms", "Wave Morpher", "Partial Editor",
                                        "Noise Editor", "Noise", "FM"}));
    // Order counts: FM stands before Noise here, but after it in SourceModuleTypes.
    EXPECT_EQ(names(InsertableModuleTypes),
              (std::vector<std::string>{
                  "Waveforms", "Wave Morpher", "Partial Editor", "Noise Editor", "FM", "Noise",
                  "ADSR Envelope", "Natural Envelope", "Filter", "Tremolo", "Vibrato", "PWM",
                  "Ring Modulator", "Detune", "Duplicate", "Gain", "Inharmonicity"}));
    EXPECT_EQ(
        names(EffectModuleTypes),
        (std::vector<std::string>{"Adder", "Splitter", "ADSR Envelope", "Natural Envelope",
                                  "Filter", "Tremolo", "Vibrato", "PWM", "Ring Modulator", "Detune",
                                  "Duplicate", "Gain", "Inharmonicity", "Partial Viewer"}));
    EXPECT_EQ(names(CCModuleTypes),
              (std::vector<std::string>{"Filter CC", "Resonance CC", "Tremolo CC", "Vibrato CC",
                                        "Pitch Bend CC", "Delay", "Harmonic Modifier",
                                        "Even/Odd Harmonics Filter"}));
    EXPECT_EQ(
        names(ExperimentalModuleTypes),
        (std::vector<std::string>{"Octave Filter", "Octave Filter CC", "Harmonizer", "Compressor",
                                  "Jitter&Shimmer CC", "Decay", "Random Decay"}));
    // Sources head the source menus only.
    for (int32_t type : SourceModuleTypes) {
        EXPECT_EQ(FindProcessorType(type)->processorClass, kProcessorSource) << type;
    }
    for (int32_t type : EffectModuleTypes) {
        EXPECT_NE(FindProcessorType(type)->processorClass, kProcessorSource) << type;
    }
}
