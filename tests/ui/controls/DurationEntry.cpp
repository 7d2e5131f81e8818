// The duration entry: one signed value shown as time or quarter notes, the unit switch
// turning a value's unit without changing its magnitude, and a fixed unit.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIDurationEntry.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"

namespace {

class DurationEntry : public WidgetTest {
protected:
    // Flags 1: milliseconds with a switch; 0 to 20 s, 0 to 64 quarter notes.
    std::unique_ptr<UIDurationEntry> Make(float value, int32_t flags = kDurationMilliseconds) {
        auto entry =
            std::make_unique<UIDurationEntry>(value, flags, 0, 20, 0.001f, 0, 64, 0.001f, "help");
        entry->SetChangeHandler([this](float v) { reported_.push_back(v); });
        return entry;
    }
    std::vector<float> reported_;
};

TEST_F(DurationEntry, ShowsTimeInItsUnitAndQuarterNotesAsTheirCount) {
    const struct {
        float value;
        int32_t flags;
        float shown;
        float maximum;
        bool quarters;
    } cases[] = {
        {0.25f, kDurationMilliseconds, 250, 20000, false},
        {0.25f, 0, 0.25f, 20, false},
        {-1.5f, kDurationMilliseconds, 1.5f, 64, true},
    };
    for (const auto& c : cases) {
        auto entry = Make(c.value, c.flags);
        EXPECT_FLOAT_EQ(entry->ValueField()->GetValue(), c.shown) << c.value;
        EXPECT_FLOAT_EQ(entry->ValueField()->Maximum(), c.maximum) << c.value;
        EXPECT_EQ(entry->IsQuarterNotes(), c.quarters) << c.value;
        EXPECT_EQ(entry->UnitSwitch()->GetValue(), c.quarters ? 1 : 0) << c.value;
        EXPECT_FLOAT_EQ(entry->Value(), c.value);
    }
}

TEST_F(DurationEntry, TheUnitSwitchTurnsTheUnitAndKeepsTheMagnitude) {
    auto entry = Make(0.25f);
    entry->UnitSwitch()->ChooseValue(1);
    EXPECT_FLOAT_EQ(entry->Value(), -0.25f);
    EXPECT_TRUE(entry->IsQuarterNotes());
    EXPECT_FLOAT_EQ(entry->ValueField()->GetValue(), 0.25f);
    entry->UnitSwitch()->ChooseValue(0);
    EXPECT_FLOAT_EQ(entry->Value(), 0.25f);
    EXPECT_FLOAT_EQ(entry->ValueField()->GetValue(), 250);
    EXPECT_EQ(reported_, (std::vector<float>{-0.25f, 0.25f}));
}

TEST_F(DurationEntry, ZeroTakesTheChosenUnit) {
    auto entry = Make(0);
    entry->UnitSwitch()->ChooseValue(1);
    EXPECT_EQ(entry->Value(), 0.0f);
    EXPECT_TRUE(entry->IsQuarterNotes());
    EXPECT_FLOAT_EQ(entry->ValueField()->Maximum(), 64);
    // Setting 0 keeps the unit; a value sets its own.
    entry->SetValue(0);
    EXPECT_TRUE(entry->IsQuarterNotes());
    entry->SetValue(2);
    EXPECT_FALSE(entry->IsQuarterNotes());
    EXPECT_FLOAT_EQ(entry->ValueField()->GetValue(), 2000);
    EXPECT_EQ(reported_, (std::vector<float>{0.0f})) << "setting runs no handler";
}

TEST_F(DurationEntry, AFixedUnitHasNoSwitch) {
    auto entry = Make(1.5f, kDurationMilliseconds | kDurationFixedUnit);
    EXPECT_EQ(entry->UnitSwitch(), nullptr);
    EXPECT_EQ(entry->CountChildren(), 2);
    EXPECT_FLOAT_EQ(entry->ValueField()->GetValue(), 1500);
}

}  // namespace
