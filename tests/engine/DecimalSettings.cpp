// Decimal rows of a processor's table, driven by the processor base: a menu of float
// choices of which Randomize draws only the marked ones, a time that a negated range lets
// hold a number of beats below 0, and a length kept for the chunk. Reset, draw, mutation,
// an edit and the chunk go through the table as for whole-number settings.

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "base/chunks/PBuffer.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"

namespace {

class Timer : public PartialProcessor {
public:
    static const ProcessorLayout kLayout;

    Timer() : PartialProcessor(kLayout) {}

    std::atomic<float> ratio{0.5f};
    std::atomic<float> time{0.25f};
    std::atomic<float> length{10.0f};
    int32_t settingsChanged = 0;

protected:
    void SettingsChanged() override { ++settingsChanged; }
};

constexpr DecimalChoice kRatios[] = {
    {0.5f, "1/2", true}, {0.75f, "3/4"}, {2.0f, "2", true}, {3.0f, "3"}};
constexpr DecimalRange kTimes[] = {
    {.min = 0.0f, .max = 1.0f, .step = 0.001f, .format = "%.3f", .unit = "sec"},
    {.min = 0.0f, .max = 8.0f, .step = 0.01f, .format = "%.2f", .unit = "beats", .negated = true},
};
constexpr DecimalRange kLengths[] = {{.min = 4.0f, .max = 100.0f, .step = 1.0f}};

constexpr SettingDescription kSettings[] = {
    {.name = "Ratio",
     .randomized = true,
     .mutateId = 1,
     .decimal = DecimalOf(&Timer::ratio),
     .decimalDefault = 0.5f,
     .decimalChoices = kRatios},
    {.name = "Time",
     .randomized = true,
     .mutateId = 2,
     .decimal = DecimalOf(&Timer::time),
     .decimalDefault = 0.25f,
     .ranges = kTimes,
     .decimalRandomLow = 0.1f,
     .decimalRandomHigh = 0.9f},
    {.name = "Length",
     .keptOnReset = true,
     .storedOnly = true,
     .decimal = DecimalOf(&Timer::length),
     .decimalDefault = 10.0f,
     .ranges = kLengths},
};

const ProcessorLayout Timer::kLayout = {
    .tag = FourCC("Timr"), .version = 1, .settings = kSettings, .description = "A timer."};

const SettingDescription& Row(int32_t index) {
    return kSettings[index];
}

// Every option the processor offers, selected or only the one of that id.
struct Options {
    explicit Options(PartialProcessor& p, int32_t only = 0) {
        p.GetMutateOptions(&option.parameters);
        for (int32_t i = 0; i < option.parameters.CountItems(); ++i) {
            auto* entry = static_cast<ProcessorParameterMutateOption*>(option.parameters.ItemAt(i));
            names.insert(entry->name.String());
            if (only != 0) entry->selected = entry->id == only;
        }
    }
    ProcessorMutateOption option;
    std::set<std::string> names;
};

}  // namespace

TEST(DecimalSettings, ResetGivesTheDefaultsAndLeavesAKeptLength) {
    Timer t;
    t.ratio.store(3.0f);
    t.time.store(-2.0f);
    t.length.store(40.0f);
    const int32_t calls = t.settingsChanged;
    t.ResetToDefaults();
    EXPECT_EQ(t.ratio.load(), 0.5f);
    EXPECT_EQ(t.time.load(), 0.25f);
    EXPECT_EQ(t.length.load(), 40.0f);
    EXPECT_EQ(t.settingsChanged, calls + 1);
}

TEST(DecimalSettings, RandomizeDrawsOnlyTheMarkedChoicesAndTheRandomRange) {
    Timer t;
    std::set<float> ratios;
    for (int32_t round = 0; round < 200; ++round) {
        EXPECT_TRUE(t.Randomize());
        ratios.insert(t.ratio.load());
        EXPECT_GE(t.time.load(), 0.1f);
        EXPECT_LE(t.time.load(), 0.9f);
        EXPECT_EQ(t.length.load(), 10.0f) << "not drawn";
    }
    EXPECT_EQ(ratios, (std::set<float>{0.5f, 2.0f}));
}

// A number moves at any amount, by up to amount x half its first range and within its
// random range; a menu takes a drawn choice only from amount 0.5; an option not selected
// moves nothing.
TEST(DecimalSettings, MutationMovesTheNumberAndDrawsTheMenuOnlyWhenStrong) {
    {
        Timer t;
        Options options(t);
        EXPECT_EQ(options.names, (std::set<std::string>{"Ratio", "Time"}));
    }
    const struct {
        const char* name;
        int32_t only;  // 0: every option
        float amount;
        bool ratioMayChange;
        bool timeMayChange;
    } cases[] = {
        {"weak, every option", 0, 0.2f, false, true},
        {"strong, every option", 0, 1.0f, true, true},
        {"strong, the ratio only", 1, 1.0f, true, false},
        {"weak, the ratio only", 1, 0.2f, false, false},
    };
    for (const auto& c : cases) {
        std::set<float> ratios;
        bool timeMoved = false;
        for (int32_t round = 0; round < 100; ++round) {
            Timer t;
            t.ratio.store(0.75f);  // not a drawn one: any draw changes it
            t.time.store(0.5f);
            Options options(t, c.only);
            t.Mutate(&options.option, c.amount);
            ratios.insert(t.ratio.load());
            const float time = t.time.load();
            timeMoved = timeMoved || time != 0.5f;
            EXPECT_LE(std::fabs(time - 0.5f), c.amount * 0.5f + 1e-6f) << c.name;
            EXPECT_GE(time, 0.1f) << c.name;
            EXPECT_LE(time, 0.9f) << c.name;
        }
        const std::set<float> drawn = {0.5f, 2.0f}, kept = {0.75f};
        EXPECT_EQ(ratios, c.ratioMayChange ? drawn : kept) << c.name;
        EXPECT_EQ(timeMoved, c.timeMayChange) << c.name;
    }
}

// A number of beats (below 0) moves as beats, within the beats' range and by up to amount x
// half of it; it never turns into a time, which the first range would make of it.
TEST(DecimalSettings, MutationMovesANumberOfBeatsInBeats) {
    for (const float amount : {0.2f, 1.0f}) {
        bool moved = false;
        for (int32_t round = 0; round < 200; ++round) {
            Timer t;
            t.time.store(-2.0f);
            Options options(t, 2);
            t.Mutate(&options.option, amount);
            const float beats = -t.time.load();
            moved = moved || beats != 2.0f;
            EXPECT_GE(beats, 0.01f) << amount;
            EXPECT_LE(beats, 8.0f) << amount;
            EXPECT_LE(std::fabs(beats - 2.0f), amount * 4.0f + 1e-5f) << amount;
        }
        EXPECT_TRUE(moved) << amount;
    }
}

TEST(DecimalSettings, AnEditIsStoredOnlyWithinTheRowsRanges) {
    static constexpr SettingDescription kForeign = {
        .name = "Time", .decimal = DecimalOf(&Timer::time), .ranges = kTimes};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        const SettingDescription& row;
        float value;
        bool stored;
    } cases[] = {
        {"a time", Row(1), 0.75f, true},
        {"a number of beats", Row(1), -6.0f, true},
        {"beyond the last second", Row(1), 1.5f, false},
        {"beyond the last beat", Row(1), -9.0f, false},
        {"not a number", Row(1), nan, false},
        {"the value it has", Row(1), 0.25f, false},
        {"a ratio", Row(0), 2.0f, true},
        // A menu keeps a value that names no choice (a newer file's).
        {"a ratio of no choice", Row(0), 1.25f, true},
        {"a ratio that is not a number", Row(0), nan, false},
        {"another layout's row of the same name", kForeign, 0.5f, false},
    };
    for (const auto& c : cases) {
        Timer t;
        const float before = (t.*c.row.decimal).load();
        const int32_t calls = t.settingsChanged;
        EXPECT_EQ(t.SetDecimalSetting(c.row, c.value), c.stored) << c.name;
        const float after = (t.*c.row.decimal).load();
        if (c.stored) {
            EXPECT_EQ(after, c.value) << c.name;
            EXPECT_EQ(t.GetDecimalSetting(c.row), c.value) << c.name;
            EXPECT_EQ(t.settingsChanged, calls + 1) << c.name;
        } else {
            EXPECT_EQ(std::bit_cast<uint32_t>(after), std::bit_cast<uint32_t>(before)) << c.name;
            EXPECT_EQ(t.settingsChanged, calls) << c.name;
        }
    }
    Timer t;
    EXPECT_EQ(t.GetDecimalSetting(kForeign), 0.0f) << "another layout's row reads its default";
    EXPECT_FALSE(t.SetSetting(Row(0), 1)) << "a decimal row takes no word";
}

// The base stores a decimal row as its float's four bytes where a word stands, reads it
// back and refuses a word that is not a number, changing nothing.
TEST(DecimalSettings, TheChunkHoldsEachRowsFloatAndRefusesOneThatIsNoNumber) {
    Timer t;
    t.ratio.store(2.0f);
    t.time.store(-3.5f);
    t.length.store(20.0f);
    PBuffer written;
    t.FlattenSpecific(written);
    const uint32_t tag = FourCC("Timr");
    const uint32_t words[] = {tag, 1, std::bit_cast<uint32_t>(2.0f), std::bit_cast<uint32_t>(-3.5f),
                              std::bit_cast<uint32_t>(20.0f)};
    ASSERT_EQ(written.position, static_cast<int32_t>(sizeof words));
    EXPECT_EQ(std::memcmp(written.data, words, sizeof words), 0);

    Timer read;
    PBuffer view;
    view.Borrow(written.data, written.position);
    ASSERT_EQ(read.UnflattenSpecific(view), 0);
    EXPECT_EQ(read.ratio.load(), 2.0f);
    EXPECT_EQ(read.time.load(), -3.5f);
    EXPECT_EQ(read.length.load(), 20.0f);

    uint32_t bad[5];
    std::memcpy(bad, words, sizeof bad);
    bad[3] = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
    PBuffer badView;
    badView.Borrow(bad, sizeof bad);
    Timer untouched;
    EXPECT_EQ(untouched.UnflattenSpecific(badView), -1);
    EXPECT_EQ(untouched.ratio.load(), 0.5f);
    EXPECT_EQ(untouched.time.load(), 0.25f);
}
