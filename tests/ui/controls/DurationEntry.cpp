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

// The switch's buttons act on every click, the lit one's too: choosing the unit a value
// has already leaves it as it is (negating it would turn a time into quarter notes under
// a switch that still reads "Milliseconds").
TEST_F(DurationEntry, ChoosingTheUnitTheValueHasChangesNothing) {
    const struct {
        float value;
        int32_t unit;
    } cases[] = {{0.25f, 0}, {-1.5f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        reported_.clear();
        auto entry = Make(c.value);
        const float shown = entry->ValueField()->GetValue();
        entry->UnitSwitch()->ChooseValue(c.unit);
        EXPECT_FLOAT_EQ(entry->Value(), c.value);
        EXPECT_EQ(entry->IsQuarterNotes(), c.unit == 1);
        EXPECT_EQ(entry->UnitSwitch()->GetValue(), c.unit);
        EXPECT_FLOAT_EQ(entry->ValueField()->GetValue(), shown);
        EXPECT_TRUE(reported_.empty());
    }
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

// The unit switch shows its two buttons where they fit beside the field and its menu where
// they do not, whole inside the entry; the value keeps its unit either way.
TEST_F(DurationEntry, ANarrowEntryShowsTheUnitAsAMenu) {
    auto entry = Make(-2.0f);
    entry->ComputeLimits();
    UIUniversalControllerT<int32_t>& unit = *entry->UnitSwitch();
    ASSERT_NE(unit.ButtonGroup(), nullptr);
    ASSERT_NE(unit.MenuField(), nullptr);
    const float wide = entry->PrefW();
    EXPECT_LT(entry->MinW(), wide) << "the menu needs less than the buttons";
    const struct {
        float width;
        UIUniversalController::Mode mode;
    } steps[] = {{wide, UIUniversalController::kButtons},
                 {entry->MinW(), UIUniversalController::kMenuField},
                 {wide + 50, UIUniversalController::kButtons}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.width);
        entry->Relayout(s.width, 30);
        entry->Relayout(s.width, 30);
        EXPECT_EQ(unit.ElementMode(), s.mode);
        EXPECT_LE(unit.Frame().right, entry->Frame().right + 0.5f) << "inside the entry";
        EXPECT_EQ(unit.GetValue(), 1) << "quarter notes";
    }
}

// The field keeps the width of its unit's widest value whatever it shows, so the unit
// beside it never moves as the value changes; a change of unit measures it anew.
TEST_F(DurationEntry, TheFieldIsAsWideAsItsWidestValueInEachUnit) {
    // The widest text of a field alone, measured as the field measures its label.
    auto widestWidth = [](float minimum, float maximum, float step, const char* format) {
        UIValueSelector<float> alone(0);
        alone.SetRange(minimum, maximum, step, 1, format, "");
        alone.SetLabelString(alone.GetWidestValueText(), false);
        return alone.PrefW();
    };
    const float quarters = widestWidth(0, 64, 0.001f, "%.3f");
    ASSERT_GT(quarters, 0) << "fonts are loaded";
    // Time in milliseconds, or in seconds.
    for (const int32_t flags : {int32_t{kDurationMilliseconds}, int32_t{0}}) {
        SCOPED_TRACE(flags);
        auto entry = Make(0.25f, flags);
        UIValueSelector<float>& field = *entry->ValueField();
        const float time =
            flags != 0 ? widestWidth(0, 20000, 0.001f, "%.Af") : widestWidth(0, 20, 0.001f, "%.Af");
        const struct {
            const char* what;
            float value;
            float widest;
        } cases[] = {
            {"a short time", 0.25f, time},
            {"the longest time", 20.0f, time},
            {"a short count of quarter notes", -1.5f, quarters},
            {"the most quarter notes", -64.0f, quarters},
            {"a single millisecond", 0.001f, time},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            entry->SetValue(c.value);
            EXPECT_FLOAT_EQ(field.PrefW(), c.widest);
            EXPECT_FLOAT_EQ(field.DeclaredMinW(), 1);
            EXPECT_FLOAT_EQ(field.DeclaredMaxW(), UI_UNBOUNDED);
        }
        // The user's own change keeps the width too.
        entry->SetValue(0.25f);
        field.SetValue(1);
        EXPECT_FLOAT_EQ(field.PrefW(), time);
        entry->UnitSwitch()->ChooseValue(1);
        EXPECT_FLOAT_EQ(field.PrefW(), quarters);
    }
}

}  // namespace
