/*
 * Checks the parameter tables of the processor types against the processors built from them. The
 * two helpers supply the input: one probes type ids through the registry for those with a table,
 * the other builds a processor with its full parameter list. The tests go from the table alone
 * (which types have one, whether its entries are consistent) to live processors (values after
 * creation and after a reset) and then to stored chunks, where a patched count stands for an older
 * file. No state is shared between tests, so each builds its own processors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/ProcessorTypes.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/sources/NoisePartials.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/processors/sources/SourcePartials.h"

namespace {

using ProcessorPtr = std::unique_ptr<PartialProcessor, void (*)(PartialProcessor*)>;

// A new processor of the type with every parameter it can have listed: the noise editor
// has its timeline parameter only while its timeline is on.
ProcessorPtr CreateWithAllParameters(int32_t typeId) {
    // Processors are given back through Release, not delete, so the pointer carries that call as
    // its deleter. A null result from CreateByType stays a null pointer, and unique_ptr never runs
    // the deleter on it.
    ProcessorPtr p(PartialProcessor::CreateByType(typeId),
                   [](PartialProcessor* q) { q->Release(); });
    // A dynamic_cast of null gives null, so a type that could not be created passes through here
    // untouched and the caller can assert on it.
    if (auto* noise = dynamic_cast<NoisePartials*>(p.get())) noise->SetTimelineEnabled(true);
    return p;
}

// Type ids whose parameter table is not empty.
std::vector<int32_t> TypesWithTables() {
    std::vector<int32_t> ids;
    // The walk starts at 0 and ends one past the highest type, so the ids just outside the range
    // are looked up as well; a table returned for either would show as an extra id in the first
    // test. Ids come out in ascending order, which that test's comparison relies on.
    for (int32_t id = 0; id <= kHighestProcessorType + 1; ++id) {
        if (!ProcessorParameterTable(id).empty()) ids.push_back(id);
    }
    return ids;
}

}  // namespace

TEST(ParameterTables, EveryBuiltTypeWithParametersHasOne) {
    // Rows must stay in ascending type id, because the collected ids are compared element by
    // element with what TypesWithTables returns.
    const struct {
        int32_t typeId;
        size_t count;
    } expected[] = {{1, 1},  {4, 9},   {5, 1},  {6, 2},  {7, 2},  {9, 1},  {10, 1}, {11, 1},
                    {12, 5}, {13, 13}, {14, 3}, {15, 4}, {16, 2}, {17, 2}, {18, 2}, {19, 2},
                    {20, 1}, {21, 12}, {22, 3}, {23, 3}, {25, 1}, {26, 2}, {27, 3}, {28, 1},
                    {29, 8}, {30, 2},  {31, 1}, {32, 1}, {33, 1}, {35, 1}, {36, 2}};
    std::vector<int32_t> ids;
    for (const auto& row : expected) {
        ids.push_back(row.typeId);
        EXPECT_EQ(ProcessorParameterTable(row.typeId).size(), row.count) << row.typeId;
    }
    // The loop above catches a listed type whose table is missing or has another size; this
    // catches the reverse, a type that has a table but no row here.
    EXPECT_EQ(TypesWithTables(), ids);
    // The registry hands out the classes' own tables.
    EXPECT_EQ(ProcessorParameterTable(4).data(), ADSREnvelopeProcessor::kLayout.parameters.data());
    // Comparing data() tests identity, not content: a copy of the table with equal entries would
    // fail.
    EXPECT_EQ(ProcessorParameterTable(21).data(), SimpleWaveforms::kLayout.parameters.data());
}

TEST(ParameterTables, EntriesAreWellFormed) {
    for (int32_t id : TypesWithTables()) {
        ParameterTable table = ProcessorParameterTable(id);
        std::set<std::string> names;
        std::vector<int32_t> stored;
        for (const ParameterDescription& entry : table) {
            SCOPED_TRACE(std::to_string(id) + " " + entry.name);
            EXPECT_GT(std::strlen(entry.name), 0u);
            // The set holds std::string, so names are compared by their text; insert reports false
            // in second when the name was there already.
            EXPECT_TRUE(names.insert(entry.name).second) << "name used twice";
            // Limits may be stored in reverse order (a control that runs downwards); the
            // parameter clamps between them either way.
            const float lo = std::min(entry.min, entry.max);
            const float hi = std::max(entry.min, entry.max);
            EXPECT_LT(lo, hi);
            EXPECT_GE(entry.defaultValue, lo);
            EXPECT_LE(entry.defaultValue, hi);
            EXPECT_GT(entry.step, 0.0f);
            EXPECT_GE(entry.coarseStep, entry.step);
            EXPECT_NE(entry.format, nullptr);
            EXPECT_NE(entry.unit, nullptr);
            EXPECT_NE(entry.help, nullptr);
            stored.push_back(entry.storedIndex);
        }
        // Stored positions are a permutation of 0..n-1.
        std::sort(stored.begin(), stored.end());
        // After sorting, position i must hold i, which rules out gaps and duplicates at once: 0,
        // 1, 1, 3 fails at i = 2, where 1 is found.
        for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i], int32_t(i)) << id;

        // An older chunk holds a leading part of the stored order: the count from which a
        // parameter is there never falls along that order.
        std::vector<int32_t> fromCounts(table.size());
        // This loop reorders the counts from table order into stored order, the order the sorted
        // check below is about.
        for (const ParameterDescription& entry : table) {
            // The permutation check above only records a failure and goes on, so a bad index can
            // still arrive here; the guard keeps it from writing outside the vector.
            if (entry.storedIndex >= 0 && size_t(entry.storedIndex) < table.size()) {
                fromCounts[size_t(entry.storedIndex)] = entry.storedFromCount;
            }
        }
        EXPECT_TRUE(std::is_sorted(fromCounts.begin(), fromCounts.end())) << id;
        // Once the counts are sorted the last is the largest, so this one test bounds them all: a
        // chunk holding the full number of parameters supplies each of them. Calling back() needs
        // a non-empty table, which TypesWithTables guarantees.
        EXPECT_LE(fromCounts.back(), int32_t(table.size())) << id;
    }
}

TEST(ParameterTables, ProcessorsListTheirParametersAsDescribed) {
    for (int32_t id : TypesWithTables()) {
        ParameterTable table = ProcessorParameterTable(id);
        ProcessorPtr p = CreateWithAllParameters(id);
        ASSERT_NE(p, nullptr) << id;
        // Asserted, not just expected, because the loop below uses the table's size to index the
        // processor's list.
        ASSERT_EQ(p->parameters.CountItems(), int32_t(table.size())) << id;
        for (size_t i = 0; i < table.size(); ++i) {
            const ParameterDescription& entry = table[i];
            const MIDIParameter& parameter = *p->parameters.ItemAt(int32_t(i));
            SCOPED_TRACE(std::to_string(id) + " " + entry.name);
            EXPECT_EQ(parameter.name, entry.name);
            EXPECT_EQ(parameter.format, entry.format);
            EXPECT_EQ(parameter.unit, entry.unit);
            EXPECT_EQ(parameter.description, entry.help);
            // Limits are compared exactly and as stored: an entry whose limits run downwards must
            // reach the parameter in that same reversed order.
            EXPECT_EQ(parameter.min, entry.min);
            EXPECT_EQ(parameter.max, entry.max);
            EXPECT_EQ(parameter.step, entry.step);
            EXPECT_EQ(parameter.coarseStep, entry.coarseStep);
            EXPECT_EQ(parameter.defaultValue, entry.defaultValue);
            EXPECT_EQ(parameter.GetValue(), entry.defaultValue);
        }
    }
}

TEST(ParameterTables, ResetToDefaultsRestoresEveryDescribedDefault) {
    // The editor sources keep their timeline position on a reset.
    for (int32_t id : {4, 19, 20, 21, 23, 36}) {
        ParameterTable table = ProcessorParameterTable(id);
        ProcessorPtr p = CreateWithAllParameters(id);
        for (MIDIParameter* parameter : p->parameters) {
            // Each parameter has to leave its present value or the reset would prove nothing. One
            // that already sits at its maximum goes to its minimum instead; the two differ, as
            // EntriesAreWellFormed requires.
            bool atMax = parameter->GetValue() == parameter->max;
            parameter->SetValue(atMax ? parameter->min : parameter->max);
        }
        p->ResetToDefaults();
        ASSERT_EQ(p->parameters.CountItems(), int32_t(table.size()));
        for (size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(p->parameters.ItemAt(int32_t(i))->GetValue(), table[i].defaultValue)
                << id << " " << table[i].name;
        }
    }
}

// Each member stands for the entry of its name, stored where the format puts it.
TEST(ParameterTables, MembersAreBuiltFromTheirOwnEntries) {
    // These objects must outlive the rows, which hold pointers to their members.
    ADSREnvelopeProcessor adsr;
    Detune detune;
    Volume volume;
    SimpleWaveforms waves;
    const struct {
        MIDIParameter* member;
        const char* name;
        int32_t storedIndex;
    } rows[] = {
        {&adsr.attackTime, "Attack Time", 0},
        {&adsr.attackShape, "Attack Shape", 1},
        {&adsr.decayTime, "Decay Time", 2},
        {&adsr.decayShape, "Decay Shape", 3},
        {&adsr.sustainLevel, "Sustain Level", 4},
        {&adsr.releaseTime, "Release Time", 5},
        {&adsr.releaseShape, "Release Shape", 6},
        {&adsr.attackLevel, "Attack Level", 7},
        {&adsr.holdTime, "Hold Time", 8},
        {&detune.detune, "Detune", 0},
        {&detune.mix, "Mix", 1},
        {&volume.gain, "Gain", 0},
        {&waves.sine, "Sine", 0},
        {&waves.triangle, "Triangle", 1},
        {&waves.saw, "Saw", 2},
        {&waves.square, "Square", 3},
        {&waves.evenHarmonics, "Even Harm.", 4},
        {&waves.oddHarmonics, "Odd Harm.", 5},
        {&waves.octaves, "Octaves", 6},
        {&waves.evenDamping, "Even Damping", 7},
        {&waves.oddDamping, "Odd Damping", 8},
        {&waves.octavesDamping, "Octaves Damping", 9},
        {&waves.fifths, "Fifths", 10},
        {&waves.fifthsDamping, "Fifths Damping", 11},
    };
    for (const auto& row : rows) {
        PartialProcessor* owner = row.member->owner;
        ASSERT_NE(owner, nullptr) << row.name;
        EXPECT_EQ(row.member->name, row.name);
        // The position in the owner's list selects the table entry; the stored position is a
        // separate number, read from that entry and compared with the row's.
        int32_t index = owner->parameters.IndexOf(row.member);
        ParameterTable table = ProcessorParameterTable(owner->typeId);
        ASSERT_GE(index, 0) << row.name;
        ASSERT_LT(size_t(index), table.size()) << row.name;
        EXPECT_STREQ(table[size_t(index)].name, row.name);
        EXPECT_EQ(table[size_t(index)].storedIndex, row.storedIndex) << row.name;
    }
}

// Older waveform chunks hold fewer parameters; the count says which.
TEST(ParameterTables, OlderWaveformChunksReadTheParametersTheirCountHolds) {
    SimpleWaveforms source;
    // The minimum marks a value as coming from the chunk: in the targets below, a parameter that
    // was not read shows its default instead.
    for (MIDIParameter* parameter : source.parameters) parameter->SetValue(parameter->min);
    PBuffer written;
    source.FlattenSpecific(written);
    // Tag, version, harmonic count, the wipe record (12 bytes), flags, offset: the count.
    constexpr int32_t kCountAt = 4 + 4 + 4 + 12 + 4 + 4;
    int32_t stored = 0;
    // The offset adds up to 32 bytes. Reading the count back first proves that it points at the
    // count, before the loop below overwrites four bytes there.
    std::memcpy(&stored, written.data + kCountAt, 4);
    ASSERT_EQ(stored, SimpleWaveforms::kParameterCount);

    const std::vector<std::string> levels = {"Sine",       "Triangle",  "Saw",    "Square",
                                             "Even Harm.", "Odd Harm.", "Octaves"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), levels.begin(), levels.end());
        return more;
    };
    // Some parameters only arrive in pairs. Counts 0 and 8 both give just the seven levels, 9 adds
    // Even and Odd Damping together, and 11 reads no more than 10, since Fifths and Fifths Damping
    // both wait for 12.
    const struct {
        int32_t count;
        std::vector<std::string> read;
    } cases[] = {
        {0, levels},
        {8, levels},
        {9, with({"Even Damping", "Odd Damping"})},
        {10, with({"Even Damping", "Odd Damping", "Octaves Damping"})},
        {11, with({"Even Damping", "Odd Damping", "Octaves Damping"})},
        {12, with({"Even Damping", "Odd Damping", "Octaves Damping", "Fifths", "Fifths Damping"})},
    };
    for (const auto& c : cases) {
        // Only the count changes; the bytes of all the parameters still follow it. A reader that
        // ignored the count would therefore pick up the later minimums and fail the comparison
        // below.
        std::memcpy(written.data + kCountAt, &c.count, 4);
        PBuffer view;
        // A new view for each case begins at the first byte, while written keeps its position,
        // which serves here as the chunk's length.
        view.Borrow(written.data, written.position);
        SimpleWaveforms target;
        ASSERT_EQ(target.UnflattenSpecific(view), 0) << c.count;
        for (MIDIParameter* parameter : target.parameters) {
            std::string name = parameter->name.String();
            bool read = std::find(c.read.begin(), c.read.end(), name) != c.read.end();
            EXPECT_EQ(parameter->GetValue(), read ? parameter->min : parameter->defaultValue)
                << "count " << c.count << " " << name;
        }
    }
}
