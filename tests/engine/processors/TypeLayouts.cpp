// The layouts of the processor types as the type table hands them out: what the base does
// by them holds for every type.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/ProcessorTypes.h"
#include "engine/processors/effects/Compressor.h"
#include "engine/processors/effects/DuplicatePartials.h"
#include "engine/processors/effects/Harmonizer.h"
#include "engine/processors/effects/RingModulator.h"
#include "engine/processors/envelopes/Decay.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "engine/processors/filters/EnvelopeFilters.h"
#include "engine/processors/filters/HarmonicLevelFilters.h"
#include "engine/processors/modulation/ControllerLFO.h"
#include "engine/processors/modulation/FrequencyLFO.h"
#include "engine/processors/modulation/SpectrumShapers.h"
#include "engine/processors/sources/FrequencyModulator.h"
#include "engine/processors/sources/Noise.h"
#include "synth/dsp/FilterKernels.h"
#include "synth/dsp/LFOShape.h"

namespace {

using ProcessorPtr = std::unique_ptr<PartialProcessor, void (*)(PartialProcessor*)>;

// The pointer owns the processor and gives it back through Release. An id that cannot be built
// would give null; the tests here take their ids from BuiltTypes, the layout-only list or the type
// table.
ProcessorPtr Create(int32_t typeId) {
    return ProcessorPtr(PartialProcessor::CreateByType(typeId),
                        [](PartialProcessor* p) { p->Release(); });
}

// Collects the ids that CreateByType can serve. CanCreateType filters out numbers in the range
// that have no class to build, so the loops over this list use the result of Create without
// checking it for null.
std::vector<int32_t> BuiltTypes() {
    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= kHighestProcessorType; ++id) {
        if (PartialProcessor::CanCreateType(id)) ids.push_back(id);
    }
    return ids;
}

// The types whose chunk, reset, random presets and mutation are their layout's alone.
constexpr int32_t kLayoutOnlyTypes[] = {9, 10, 12, 13, 14, 15, 16, 17, 18, 20, 22, 26, 31, 33, 36};

// Returns the type's own part of the chunk as a string. Flatten would add the part shared by the
// types, such as the box, which these tests leave out. The length is passed explicitly, because
// the bytes may contain zeros and a plain C string would end at the first.
std::string Chunk(PartialProcessor& p) {
    PBuffer buffer;
    p.FlattenSpecific(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.data),
                       static_cast<size_t>(buffer.position));
}

// The options a processor offers, owned here.
struct Offered {
    // GetMutateOptions fills an untyped list, so each item is cast back to the class the processor
    // put there; an item of another class would make the cast invalid. The local list only carries
    // the pointers over to the member below.
    explicit Offered(PartialProcessor& p) {
        PList list;
        p.GetMutateOptions(&list);
        for (int32_t i = 0; i < list.CountItems(); ++i) {
            option.parameters.AddItem(static_cast<ProcessorParameterMutateOption*>(list.ItemAt(i)));
        }
    }
    // Kept as a whole ProcessorMutateOption, not a plain list, so that it can be passed straight
    // to Mutate and searched by id with Find.
    ProcessorMutateOption option;
};

// Goes from a layout back to its type id. The lookup result is dereferenced at once, so the layout
// has to be one that the type table names.
ProcessorPtr CreateOfLayout(const ProcessorLayout& layout) {
    return Create(FindProcessorTypeOfLayout(&layout)->typeId);
}

// Finds a row by the text of its name and returns null if the layout has none. The result points
// at the layout's own row, not at a copy, which is what SetSetting and GetSetting are then given.
const SettingDescription* FindSetting(const PartialProcessor& p, const char* name) {
    for (const SettingDescription& setting : p.Layout()->settings) {
        if (std::string(setting.name) == name) return &setting;
    }
    return nullptr;
}

// A display range of 0 to 0 means that there is none, so one limit other than 0 is enough to count
// as a control: a range from 0 to 5 does, through its maximum.
bool HasControl(const SettingDescription& setting) {
    return !setting.choices.empty() || setting.displayMin != 0 || setting.displayMax != 0;
}

// Whether the setting's accept takes the value as it is, as it takes it from a chunk.
bool TakesAsItIs(const SettingDescription& setting, int32_t value) {
    // The accept function may rewrite its argument, so it works on a copy that is then compared
    // with the original. A value that is accepted but changed into another does not count as taken
    // as it is. A row without an accept function takes whatever it is given.
    int32_t taken = value;
    return setting.accept == nullptr || (setting.accept(taken) && taken == value);
}

// A decimal row holds what its control shows: distinct labelled choices holding its default
// and at least one that Randomize draws, or ranges whose first holds its default and its
// random range; a row kept for the chunk has none shown but its range.
void ExpectDecimalRowHolds(const SettingDescription& setting, const std::string& where) {
    EXPECT_FALSE(HasControl(setting)) << where << ": no word's menu or range";
    EXPECT_STRNE(setting.help, "") << where;
    // Exactly one of the two lists must be filled: with both empty or both filled the two sides
    // are equal and the check fails.
    EXPECT_NE(setting.decimalChoices.empty(), setting.ranges.empty()) << where;
    std::set<float> values;
    bool drawn = false;
    for (const DecimalChoice& choice : setting.decimalChoices) {
        EXPECT_STRNE(choice.label, "") << where;
        values.insert(choice.value);
        drawn = drawn || choice.drawn;
    }
    // The set drops duplicates, so its size falls short if two choices share a value: three
    // choices of which two are equal leave 2 against 3.
    EXPECT_EQ(values.size(), setting.decimalChoices.size()) << where;
    if (!setting.decimalChoices.empty()) {
        // The default must equal one of the choices exactly; a float that is merely close to one
        // is not found in the set.
        EXPECT_EQ(values.count(setting.decimalDefault), 1u) << where;
        // This holds in both directions: a randomized row needs a choice to draw, and a row that
        // is not randomized may not mark one as drawn.
        EXPECT_EQ(drawn, setting.randomized) << where;
    }
    for (const DecimalRange& range : setting.ranges) {
        EXPECT_LT(range.min, range.max) << where;
        EXPECT_GT(range.step, 0.0f) << where;
        EXPECT_STRNE(range.format, "") << where;
        EXPECT_STRNE(range.unit, "") << where;
    }
    // A row of choices is finished at this point, and front() on its empty list of ranges would be
    // undefined.
    if (setting.ranges.empty()) return;
    // The default and the random limits are measured against this first range only; the other
    // ranges had to be well formed in the loop above, no more.
    const DecimalRange& first = setting.ranges.front();
    EXPECT_FALSE(first.negated) << where;
    EXPECT_GE(setting.decimalDefault, first.min) << where;
    EXPECT_LE(setting.decimalDefault, first.max) << where;
    // The random limits matter only where something draws between them, either Randomize or an
    // option for mutation, so other rows may leave them unset.
    if (setting.randomized || setting.mutateId != 0) {
        EXPECT_GE(setting.decimalRandomLow, first.min) << where;
        EXPECT_LT(setting.decimalRandomLow, setting.decimalRandomHigh) << where;
        EXPECT_LE(setting.decimalRandomHigh, first.max) << where;
    }
}

}  // namespace

TEST(TypeLayouts, EveryTypeIsBuiltFromTheLayoutItsEntryNames) {
    for (int32_t id : BuiltTypes()) {
        ProcessorPtr p = Create(id);
        const ProcessorTypeInfo* info = FindProcessorType(id);
        // Asserted because the last check of the loop reads the description through this pointer.
        ASSERT_NE(info->layout, nullptr) << id;
        EXPECT_EQ(p->Layout(), info->layout) << id;
        // Looking the layout up again must lead to the same entry. If two types named one layout,
        // the search could return only one of them and the other would fail here.
        EXPECT_EQ(FindProcessorTypeOfLayout(info->layout), info) << id;
        EXPECT_EQ(p->description, info->layout->description) << id;
    }
    // A lookup with null has to find nothing, and not some entry that happens to lack a layout.
    EXPECT_EQ(FindProcessorTypeOfLayout(nullptr), nullptr);
}

// Preset mutation finds an option by its id: two of one processor would move together.
TEST(TypeLayouts, MutationOptionsHaveDistinctIdsInOrderAndNameTheirRows) {
    for (int32_t id : BuiltTypes()) {
        ProcessorPtr p = Create(id);
        Offered offered(*p);
        std::vector<int32_t> ids;
        std::set<std::string> names;
        for (const ProcessorParameterMutateOption* option : offered.option.parameters) {
            // The ids are collected in the order the processor offers them, which the comparison
            // of neighbours below depends on.
            ids.push_back(option->id);
            names.insert(option->name.String());
            EXPECT_GT(option->id, 0) << id;
            EXPECT_TRUE(option->selected) << id;
        }
        // A strict increase proves order and distinctness together: 1, 2, 2 fails at the last
        // pair. The loop starts at 1, so a processor with one option or none passes.
        for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]) << id;
        const ProcessorLayout& layout = *p->Layout();
        for (const ParameterDescription& entry : layout.parameters) {
            // An id of 0 marks a row that mutation does not touch, and no option is expected for
            // it.
            if (entry.mutateId == 0) continue;
            EXPECT_TRUE(names.count(entry.name) == 1) << id << " " << entry.name;
            EXPECT_NE(offered.option.Find(entry.mutateId), nullptr) << id << " " << entry.name;
        }
        for (const SettingDescription& setting : layout.settings) {
            if (setting.mutateId == 0) continue;
            // A setting's option is looked up by its id alone; unlike a parameter's, its name is
            // not compared with the row.
            EXPECT_NE(offered.option.Find(setting.mutateId), nullptr) << id << " " << setting.name;
        }
    }
}

// The tables' defaults agree with the members' initial values: a processor put back to its
// defaults writes what a new one writes.
TEST(TypeLayouts, ResetUndoesRandomPresetsAndMutation) {
    for (int32_t id : kLayoutOnlyTypes) {
        // Never changed after creation, this one is the reference for both the bytes and the
        // ranges at the end.
        ProcessorPtr fresh = Create(id);
        ProcessorPtr p = Create(id);
        Offered offered(*p);
        // The draws are random, and a single round could leave a value on its default by chance.
        // Five rounds make it far more likely that each value has moved before the reset, and they
        // also run Mutate on values that Randomize has already changed.
        for (int32_t round = 0; round < 5; ++round) {
            p->Randomize();
            p->Mutate(&offered.option, 1.0f);
        }
        p->ResetToDefaults();
        EXPECT_EQ(Chunk(*p), Chunk(*fresh)) << id;
        for (int32_t i = 0; i < p->parameters.CountItems(); ++i) {
            // Some maximums follow a mode setting. A reset that restored the mode but left the
            // range of the earlier one in place would be caught by this comparison.
            EXPECT_EQ(p->Parameter(i)->max, fresh->Parameter(i)->max) << id << " " << i;
        }
    }
}

TEST(TypeLayouts, ACutChunkIsRefusedAndChangesNothing) {
    for (int32_t id : kLayoutOnlyTypes) {
        ProcessorPtr source = Create(id);
        // Random values make the source differ from the new target, so that a value taken from a
        // cut chunk has a chance to show in the target's bytes.
        source->Randomize();
        PBuffer whole;
        source->FlattenSpecific(whole);
        ProcessorPtr target = Create(id);
        const std::string before = Chunk(*target);
        // Each shorter length is tried, from 0 up to one byte less than the whole; a chunk of 100
        // bytes gives 100 cuts, 0 to 99.
        for (int32_t n = 0; n < whole.position; ++n) {
            PBuffer cut;
            cut.Borrow(whole.data, n);
            // One target serves all the cuts, so a change made by one refused read would carry
            // over into the next. To pass, reading must not alter the processor until the chunk
            // has proved complete, or must put everything back. The assertions stop at the first
            // failing cut, which the message names.
            ASSERT_EQ(target->UnflattenSpecific(cut), -1) << id << " cut at " << n;
            ASSERT_EQ(Chunk(*target), before) << id << " cut at " << n;
        }
        PBuffer all;
        all.Borrow(whole.data, whole.position);
        // The full length must then succeed on the very target that refused the cuts. This shows
        // that the refusals came from the missing bytes and that they left the processor able to
        // read.
        ASSERT_EQ(target->UnflattenSpecific(all), 0) << id;
        EXPECT_EQ(Chunk(*target), Chunk(*source)) << id;
    }
}

// Each named member stands for the entry of its name (those of the envelope, detune, gain
// and waveforms are checked with their stored positions in ParameterTables).
TEST(TypeLayouts, NamedMembersStandForTheirOwnEntries) {
    // The processors stay alive for the whole test, since the rows below point into them.
    PWM pwm;
    Inharmonicity stretch;
    PitchBendCC pitch;
    Compressor compressor;
    Harmonizer harmonizer;
    RingModulator ring;
    DuplicatePartials duplicate;
    Decay decay;
    RandomDecay randomDecay;
    InstrumentEnvelope natural;
    Filter filter;
    TremoloCC tremolo;
    Tremolo curves;
    FrequencyModulator fm;
    Noise noise;
    const struct {
        MIDIParameter* member;
        const char* name;
    } rows[] = {
        {&pwm.duty, "PWM Duty Cycle"},
        {&stretch.amount, "Inharmonicity"},
        {&pitch.range, "Pitch Bend Range"},
        {&pitch.bend, "Pitch Bend"},
        {&compressor.compression, "Compression"},
        {&harmonizer.amount, "Amount"},
        {&ring.modulator, "Modulator"},
        {&duplicate.mix, "Mix"},
        {&duplicate.detune, "Detune"},
        {&decay.timeline, "Decay Rate Timeline"},
        {&randomDecay.average, "Average Decay Rate"},
        {&randomDecay.difference, "Max. Difference From Average"},
        {&natural.releaseTime, "Release Time"},
        {&natural.releaseShape, "Release Shape"},
        {&natural.attackLevel, "Attack Level"},
        {&filter.timeline, "Filter Timeline"},
        {&tremolo.rate, "Tremolo Rate"},
        {&tremolo.depth, "Tremolo Depth"},
        {&curves.depthTimeline, "LFO Depth Timeline"},
        {&curves.rateTimeline, "LFO Rate Timeline"},
        {&fm.ratio, "Ratio (Fc/Fm)"},
        {&fm.index, "Index"},
        {&noise.center, "Center Frequency"},
        {&noise.bandwidth, "Bandwidth"},
        {&noise.amplitude, "Amplitude"},
    };
    for (const auto& row : rows) {
        // Each parameter knows its owner, so a single loop can find the list and the layout for
        // members of many different classes.
        PartialProcessor* owner = row.member->owner;
        ASSERT_NE(owner, nullptr) << row.name;
        const int32_t index = owner->parameters.IndexOf(row.member);
        ASSERT_GE(index, 0) << row.name;
        // The entry at the member's position and the member's own name must both match the row.
        // Together they catch a member built from a neighbour's entry as well as one listed in the
        // wrong place.
        EXPECT_STREQ(owner->Layout()->parameters[static_cast<size_t>(index)].name, row.name);
        EXPECT_EQ(row.member->name, row.name);
    }
}

// A panel builds a control for each setting from its row: a menu whose entries the setting
// stores as they are, or a number range; none for the chunk's own words. A decimal row's
// menu or ranges hold its default and what it draws.
TEST(TypeLayouts, EverySettingOffersAMenuOrANumberRangeHoldingWhatItMayHold) {
    for (int32_t id : BuiltTypes()) {
        const ProcessorLayout& layout = *FindProcessorType(id)->layout;
        for (const SettingDescription& setting : layout.settings) {
            const std::string where = std::to_string(id) + " " + setting.name;
            // A pointer to a decimal member marks a decimal row. The checks below are for whole
            // numbers, so these rows are handled by the helper and skipped.
            if (setting.decimal != nullptr) {
                ExpectDecimalRowHolds(setting, where);
                continue;
            }
            // A row without a value member, or one that a reset leaves alone, belongs to the chunk
            // and must not offer a control.
            if (setting.value == nullptr || setting.keptOnReset) {
                EXPECT_FALSE(HasControl(setting)) << where;
                continue;
            }
            // Asserted because a row with no control would otherwise be judged as a number range
            // from 0 to 0.
            ASSERT_TRUE(HasControl(setting)) << where;
            EXPECT_STRNE(setting.help, "") << where;
            if (setting.choices.empty()) {
                EXPECT_LT(setting.displayMin, setting.displayMax) << where;
                EXPECT_GE(setting.defaultValue, setting.displayMin) << where;
                EXPECT_LE(setting.defaultValue, setting.displayMax) << where;
                // Both ends of the range must be accepted without being altered, or a panel could
                // offer a number that the setting would then refuse or replace. Values between the
                // ends are not tried.
                EXPECT_TRUE(TakesAsItIs(setting, setting.displayMin)) << where;
                EXPECT_TRUE(TakesAsItIs(setting, setting.displayMax)) << where;
                continue;
            }
            // A row with a menu leaves its display limits at 0, so it never describes a number
            // range at the same time.
            EXPECT_EQ(setting.displayMin, 0) << where;
            EXPECT_EQ(setting.displayMax, 0) << where;
            std::set<int32_t> values;
            for (const SettingChoice& choice : setting.choices) {
                EXPECT_STRNE(choice.label, "") << where;
                EXPECT_TRUE(TakesAsItIs(setting, choice.value)) << where << " " << choice.label;
                values.insert(choice.value);
            }
            // A value used twice would collapse in the set and make it smaller than the list of
            // choices.
            EXPECT_EQ(values.size(), setting.choices.size()) << where;
            EXPECT_EQ(values.count(setting.defaultValue), 1u) << where;
            // Random presets and mutation draw only what the menu can show.
            if (setting.randomized || setting.mutateId != 0) {
                // Each whole number from the low to the high limit, both included, must be on the
                // menu. Choices of 0, 1 and 3 with random limits 0 and 3 would fail at 2.
                for (int32_t v = setting.randomLow; v <= setting.randomHigh; ++v) {
                    EXPECT_EQ(values.count(v), 1u) << where << " draws " << v;
                }
            }
        }
    }
}

// The setting call takes what the row's control could give: a value no menu entry holds is
// refused and the stored one stays; a number beyond its range is held to it, as the number
// field holds it. What is stored then writes and reads back as itself.
TEST(TypeLayouts, ValuesNoControlOffersAreRefusedOrHeldToTheRange) {
    for (int32_t id : BuiltTypes()) {
        const ProcessorLayout& layout = *FindProcessorType(id)->layout;
        for (const SettingDescription& setting : layout.settings) {
            // Passes over rows with no whole-number member, rows marked as only stored, and rows
            // that show no control, as there is no offered value to compare against.
            if (setting.value == nullptr || setting.storedOnly || !HasControl(setting)) continue;
            std::set<int32_t> offered;
            for (const SettingChoice& choice : setting.choices) offered.insert(choice.value);
            const bool menu = !offered.empty();
            // The set is ordered, so its first and last elements are the smallest and largest
            // values on the menu.
            const int32_t low = menu ? *offered.begin() : setting.displayMin;
            const int32_t high = menu ? *offered.rbegin() : setting.displayMax;
            // Tries -1, the neighbours just outside both ends and the extremes of the type. For a
            // menu of 0 to 3 that makes -1 twice, then 4 and the two extremes; the repetition does
            // no harm.
            for (int32_t value : {-1, low - 1, high + 1, INT32_MIN, INT32_MAX}) {
                // A candidate can turn out to be legitimate, such as -1 in a range from -3 to 3,
                // and then it proves nothing about refusal.
                if (offered.count(value) != 0 || (!menu && value >= low && value <= high)) continue;
                const std::string where =
                    std::to_string(id) + " " + setting.name + " " + std::to_string(value);
                // A new processor for each candidate means that the value read next is the initial
                // one, not the leftover of an earlier attempt.
                ProcessorPtr p = Create(id);
                const int32_t before = p->GetSetting(setting);
                p->SetSetting(setting, value);
                const int32_t stored = p->GetSetting(setting);
                if (menu) {
                    // Whatever became of the candidate, a menu setting must end up on a value that
                    // its menu shows.
                    EXPECT_EQ(offered.count(stored), 1u) << where;
                    int32_t taken = value;
                    // Accept may turn an unlisted value into a listed one, and then the stored
                    // value is allowed to change. In the other cases, with no accept function, a
                    // refusal, or a result that is still off the menu, the old value has to stay.
                    // The check runs on a copy because accept writes to its argument.
                    if (setting.accept == nullptr || !setting.accept(taken) ||
                        offered.count(taken) == 0) {
                        EXPECT_EQ(stored, before) << where << ": refused";
                    }
                } else {
                    // A number range clamps where a menu refuses, so the stored value may well
                    // differ from the one before; it only has to lie within the limits.
                    EXPECT_GE(stored, low) << where;
                    EXPECT_LE(stored, high) << where;
                }
                // The stored value is written and read into a second new processor, to show that
                // reading the chunk does not refuse or alter what the setting call let in.
                ProcessorPtr back = Create(id);
                PBuffer chunk;
                p->FlattenSpecific(chunk);
                PBuffer in;
                in.Borrow(chunk.data, chunk.position);
                ASSERT_EQ(back->UnflattenSpecific(in), 0) << where;
                EXPECT_EQ(back->GetSetting(setting), stored) << where;
            }
        }
    }
}

// A panel's edit stores what a chunk would, and the ranges that follow a mode follow it.
TEST(TypeLayouts, AnEditedSettingIsStoredAsAChunkWouldHoldIt) {
    const struct {
        // A reference to the class's own layout, from which CreateOfLayout finds the type to
        // build.
        const ProcessorLayout& layout;
        const char* setting;
        int32_t value;
        // The expected result of SetSetting. It is false in two cases: the value is refused, as
        // mode 1 is for FilterCC, or it is stored already, as the harmonics mode is in a new one.
        bool changed;
        // What GetSetting must return afterwards. This can differ from the value given even when
        // the call reports a change: 5 for the harmonics setter's Mode is stored as Replace.
        int32_t stored;
        int32_t parameter;  // whose maximum follows; -1: none
        // The maximum expected after the call. Switching FilterCC to hertz takes its frequency to
        // 24000, while the refused mode 1 leaves it at 200; the ring modulator goes to 8000 in
        // hertz and stays at 20 when mode 2 is refused.
        float max;
    } rows[] = {
        {FilterCC::kLayout, "Frequency Mode", kFilterModeHertz, true, kFilterModeHertz,
         FilterCC::kFrequency, 24000.0f},
        {FilterCC::kLayout, "Frequency Mode", kFilterModeHarmonics, false, kFilterModeHarmonics,
         FilterCC::kBandwidth, 200.0f},
        {FilterCC::kLayout, "Frequency Mode", 1, false, kFilterModeHarmonics, FilterCC::kFrequency,
         200.0f},
        {FilterCC::kLayout, "Filter Type", kFilterBandReject, true, kFilterBandReject, -1, 0.0f},
        {FilterCC::kLayout, "Filter Type", 4, false, kFilterLowPass, -1, 0.0f},
        {ResonanceCC::kLayout, "Frequency Mode", kFilterModeHertz, true, kFilterModeHertz,
         ResonanceCC::kBandwidth, 24000.0f},
        {ResonanceCC::kLayout, "Shape", -1, false, kFilterShapeSinc, -1, 0.0f},
        {RingModulator::kLayout, "Mode", RingModulator::kModeHertz, true, RingModulator::kModeHertz,
         0, 8000.0f},
        {RingModulator::kLayout, "Mode", 2, false, RingModulator::kModeHarmonics, 0, 20.0f},
        // Any value above 0 is Replace, as in a chunk.
        {HarmonicsSetterCC::kLayout, "Mode", 5, true, kHarmonicLevelsReplace, -1, 0.0f},
        {TremoloCC::kLayout, "LFO Shape", kLFOSquareRootSine, true, kLFOSquareRootSine, -1, 0.0f},
        // Values no control offers are refused, as the menu and the check box offer none.
        {TremoloCC::kLayout, "LFO Shape", -1, false, kLFOSine, -1, 0.0f},
        {Inharmonicity::kLayout, "Piano Mode", -1, false, 0, -1, 0.0f},
        {Inharmonicity::kLayout, "Piano Mode", 2, false, 0, -1, 0.0f},
    };
    for (const auto& row : rows) {
        // Layouts have no short name at hand, so the first 20 characters of the description
        // identify the row in a failure message; substr copes with a shorter text.
        const std::string where = std::string(row.layout.description).substr(0, 20) + " " +
                                  row.setting + " " + std::to_string(row.value);
        // Each row starts from a new processor, so the rows are independent and a refused value
        // leaves the setting at its initial one: Filter Type 4 ends on the low pass.
        ProcessorPtr p = CreateOfLayout(row.layout);
        const SettingDescription* setting = FindSetting(*p, row.setting);
        ASSERT_NE(setting, nullptr) << where;
        // The set call has to come before the two checks below, which look at its effects: first
        // on the stored value, then on the range that depends on it.
        EXPECT_EQ(p->SetSetting(*setting, row.value), row.changed) << where;
        EXPECT_EQ(p->GetSetting(*setting), row.stored) << where;
        // Rows with -1 have no parameter to look at, so the index is used only when it is 0 or
        // more.
        if (row.parameter >= 0) {
            EXPECT_EQ(p->Parameter(row.parameter)->max, row.max) << where;
        }
    }
}
