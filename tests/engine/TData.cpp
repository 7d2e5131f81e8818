/*
 * Checks three small building blocks of the processor graph: a parameter value with its
 * description and its flattened form, the choice of parameters that a mutation touches, and the
 * freeing of generator voices.
 */
#include "engine/graph/TData.h"

#include <gtest/gtest.h>

#include "engine/graph/ProcessorMutateOption.h"
#include "engine/processors/shared/GeneratorVoice.h"
#include "synth/partials/PartialList.h"

TEST(TData, ChoiceDescriptor) {
    TData<int32_t> attackFromZero(0, "Always start attack from zero.", {{0, "No"}, {1, "Yes"}});
    EXPECT_EQ(attackFromZero.Get(), 0);
    EXPECT_EQ(attackFromZero.item.Type(), DataItem::kLong);
    EXPECT_EQ(attackFromZero.helpText, "Always start attack from zero.");
    EXPECT_EQ(attackFromZero.format, "");
    EXPECT_EQ(attackFromZero.unit, "");
    ASSERT_EQ(attackFromZero.CountChoices(), 2);
    EXPECT_EQ(attackFromZero.ChoiceAt(1)->value, 1);
    EXPECT_EQ(attackFromZero.ChoiceAt(1)->label, "Yes");

    attackFromZero.Set(1);
    PBuffer out;
    attackFromZero.Flatten(out);
    TData<int32_t> back(0, "", {});
    PBuffer in;
    // Reads the very bytes that out holds, up to where writing stopped, so out must outlive this
    // buffer.
    in.Borrow(out.data, out.position);
    ASSERT_EQ(back.Unflatten(in), 0);
    EXPECT_EQ(back.Get(), 1);

    PBuffer cut;
    cut.Borrow(out.data, out.position - 1);
    TData<int32_t> untouched(5, "", {});
    // One byte short: reading fails with -1 and the old value 5 stays, so a damaged stream cannot
    // leave a half-read value.
    EXPECT_EQ(untouched.Unflatten(cut), -1);
    EXPECT_EQ(untouched.Get(), 5);

    TData<float> level(0.5f, 0.0f, 1.0f, 0.001f, 0.01f, "%.2f", "", "Level");
    EXPECT_EQ(level.Get(), 0.5f);
    EXPECT_EQ(level.item.Type(), DataItem::kFloat);
    EXPECT_EQ(level.max, 1.0f);
}

TEST(TData, MutateOptionsApplyWhenSelectedOrMarked) {
    ProcessorMutateOption option;
    option.parameters.AddItem(new ProcessorParameterMutateOption{"Level", 1, false, 0});
    option.parameters.AddItem(new ProcessorParameterMutateOption{"Shape|Wave", 2, false, 0});
    option.parameters.AddItem(new ProcessorParameterMutateOption{"Rate", 3, true, 0});
    EXPECT_FALSE(option.Find(1)->Applies());
    // Its flag is off, as for option 1, but the name holds a bar, and it applies.
    EXPECT_TRUE(option.Find(2)->Applies());
    EXPECT_TRUE(option.Find(3)->Applies());
    EXPECT_EQ(option.Find(4), nullptr);
}

TEST(GeneratorVoice, DestroysListsPartialsAndArray) {
    auto* voices = new GeneratorVoice[3];
    for (int32_t i = 0; i < 2; ++i) {
        voices[i].partials = new Partials();
        voices[i].list = new PartialList(false);
        // The set is now reachable from both the record and its list, and must still be deleted
        // only once.
        voices[i].list->sets.AddItem(voices[i].partials);
    }
    DestroyGeneratorVoices(voices, 3);  // the third record is empty
    // A null array is accepted whatever the count says.
    DestroyGeneratorVoices(nullptr, 5);
}
