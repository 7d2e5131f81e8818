// A processor option shown in a value selector: the selector takes range, steps, text and
// help from the option, writes its changes into the option, and re-reads it on refresh.
#include <gtest/gtest.h>

#include <memory>

#include "engine/graph/TData.h"
#include "ui/controls/selectors/UIValueSelector.h"

namespace {

TEST(OptionSelectors, AFloatOptionDrivesItsSelectorBothWays) {
    TData<float> gain(0.5f, -1, 1, 0.25f, 0.5f, "%.2f", "dB", "Output gain");
    std::unique_ptr<UIValueSelector<float>> s(
        UIValueSelector<float>::UIValueSelectorForOption(gain, 0));
    EXPECT_EQ(s->Minimum(), -1);
    EXPECT_EQ(s->Maximum(), 1);
    EXPECT_EQ(s->Step(), 0.25f);
    EXPECT_EQ(s->Increment(), 0.5f);
    EXPECT_STREQ(s->GetLabel(), "0.50 dB");
    EXPECT_STREQ(s->HelpText(), "Output gain");

    s->SetValue(-0.7f);
    EXPECT_EQ(gain.Get(), -0.75f) << "the change lands in the option";

    gain.Set(3.0f);  // a preset loaded meanwhile
    s->RefreshFromDescriptor();
    EXPECT_EQ(gain.Get(), 1.0f) << "the option is held in its range";
    EXPECT_STREQ(s->GetLabel(), "1.00 dB");
}

TEST(OptionSelectors, AnIntOptionRoundsToItsStep) {
    TData<int32_t> octave(0, -4, 4, 2, 2, "%+d", "", "Octave adjustment");
    std::unique_ptr<UIValueSelector<int32_t>> s(
        UIValueSelector<int32_t>::UIValueSelectorForOption(octave, 0));
    octave.Set(3);
    s->RefreshFromDescriptor();
    EXPECT_EQ(octave.Get(), 4);
    EXPECT_STREQ(s->GetLabel(), "+4");
}

}  // namespace
