// The noise section dialog: its entries show the section's values, Enter applies them and
// shows what was kept, text that is not finite leaves the stored value, the partial count
// regenerates at once, and an entry of a dialog whose section is gone closes the dialog
// without editing the section that took its place.
#include "editor/curves/noise/NoiseSectionDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/Partials.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// Opens the dialog for a section of a real NoisePartials module and works its controls as a user
// would. SetUp builds two sections and a target that counts its change notifications in changes_.
// Open puts the dialog into a modal layer, Entries and Find pick the controls out of its element
// tree, and Type enters a text. The results are read in three places: the text shown, the section
// itself and the number of window layers, which tells whether the dialog is still open.
class NoiseSectionDialog : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
        module_ = new NoisePartials();
        // The second argument is the mutex guarding the module; none is needed while no sound
        // renders it.
        target_.module = ModuleHandle(module_, nullptr);
        target_.changed = [this] { ++changes_; };
        Add(1000, 1500, 0.5f);
        Add(3000, 4000, 0.25f);
        Window(420, 260);
    }
    // The window and any dialog in it go first, as they may still refer to the module released
    // afterwards.
    void TearDown() override {
        WidgetTest::TearDown();
        module_->Release();
    }
    // Three points with the peak in the middle: 1000, 1500 and 0.5 give (1000, 0.25), (1250, 0.5)
    // and (1500, 0.125). The uneven amplitudes make the peak differ from both ends.
    NoiseSegment* Add(float start, float end, float peak) {
        auto* s = new NoiseSegment();
        s->points.AddItem({start, peak / 2});
        s->points.AddItem({(start + end) / 2, peak});
        s->points.AddItem({end, peak / 4});
        module_->ownPartials.AddNoiseSegment(s, false);
        return s;
    }
    HeadlessWindow& W() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    NoiseSegment& Section(int32_t i) { return *module_->ownPartials.noiseSegments.ItemAt(i); }

    // Opens the dialog of section i as the editor does, at a point.
    UIElement* Open(int32_t i) {
        UIElement* dialog = GenerateNoiseSectionDialog(target_, i);
        // No layer is opened for a section that does not exist, and the caller gets the null to
        // check.
        if (dialog == nullptr) return nullptr;
        EXPECT_TRUE(W().LockWindow());
        W().OpenStandardModalLayer(PRect(20, 20, 20, 20), 0, dialog, nullptr,
                                   UIWindowBase::kModalNoButtons, 0, std::function<void()>(), true,
                                   false, false, false, -1, -1, nullptr, nullptr);
        W().UnlockWindow();
        return dialog;
    }
    // Goes depth first with a parent before its children, so the controls come out in tree order.
    // The tests rely on it when they address entries by index.
    template <typename T>
    static void Find(UIElement* e, std::vector<T*>& out) {
        if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        for (UIElement* child : e->Children()) Find(child, out);
    }
    static std::vector<UITextControl*> Entries(UIElement* dialog) {
        std::vector<UITextControl*> out;
        Find(dialog, out);
        return out;
    }
    static void Type(UITextControl* entry, const char* text) {
        entry->SetText(text);
        // Must stay the last statement: the handler may close the dialog, and the entry with it.
        entry->RunEnterHandler();
    }

    NoisePartials* module_ = nullptr;
    NoiseSectionTarget target_;
    int changes_ = 0;
};

TEST_F(NoiseSectionDialog, EntriesShowTheSectionAndApplyOnEnter) {
    const int layers = W().CountLayers();
    UIElement* dialog = Open(0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(W().CountLayers(), layers + 1);
    Redraw();
    SavePicture(*W().Bitmap(), "NoiseSectionDialog");
    std::vector<UITextControl*> entries = Entries(dialog);
    ASSERT_EQ(entries.size(), 3u);
    const char* labels[] = {"Start Frequency:", "End Frequency:", "Max. Amplitude:"};
    const char* texts[] = {"1000.000000", "1500.000000", "0.500000"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(entries[i]->GetLabelText(), labels[i]);
        EXPECT_EQ(std::string(entries[i]->Text()), texts[i]);
    }

    // The steps build on one another. The first stretches 1000 .. 1500 to 1000 .. 2000, taking the
    // middle point from 1250 to 1500. The last moves the start to 500 with the end held, a factor
    // of 1.5, so the middle point goes from 500 below the end to 750 below it, back at 1250. In
    // between, refused and non-finite texts give way to the stored value.
    const struct {
        int entry;
        const char* typed;
        const char* shown;
        float start, end, peak;
    } steps[] = {
        {1, "2000", "2000.000000", 1000, 2000, 0.5f},  // stretched by 2 from the start
        {0, "2000", "1000.000000", 1000, 2000, 0.5f},  // a start at the end is refused
        {0, "2500", "1000.000000", 1000, 2000, 0.5f}, {1, "nan", "2000.000000", 1000, 2000, 0.5f},
        {2, "inf", "0.500000", 1000, 2000, 0.5f},     {2, "0", "0.001000", 1000, 2000, 0.001f},
        {0, "500", "500.000000", 500, 2000, 0.001f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        Type(entries[s.entry], s.typed);
        // The text is read back because Enter may replace what was typed, as with "0", which
        // becomes 0.001000.
        EXPECT_EQ(std::string(entries[s.entry]->Text()), s.shown);
        EXPECT_FLOAT_EQ(Section(0).GetFirstFrequency(), s.start);
        EXPECT_FLOAT_EQ(Section(0).GetLastFrequency(), s.end);
        EXPECT_FLOAT_EQ(Section(0).GetMaxAmplitude(), s.peak);
    }
    EXPECT_FLOAT_EQ(Section(0).points[1].frequency, 1250) << "the middle point kept its place";
    EXPECT_EQ(Section(1).GetLastFrequency(), 4000);
    EXPECT_EQ(W().CountLayers(), layers + 1) << "entries leave the dialog open";
}

TEST_F(NoiseSectionDialog, ThePartialCountRegeneratesAtOnce) {
    UIElement* dialog = Open(1);
    ASSERT_NE(dialog, nullptr);
    std::vector<UIValueSelector<int32_t>*> counts;
    Find(dialog, counts);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0]->GetValue(), 100);
    EXPECT_EQ(counts[0]->Minimum(), 10);
    EXPECT_EQ(counts[0]->Maximum(), 5000);
    // Cleared so that the single wheel step below has to account for exactly one notification.
    changes_ = 0;
    ASSERT_TRUE(W().LockWindow());
    counts[0]->MouseWheel(counts[0]->Frame().Center(), 1, 0);
    W().UnlockWindow();
    // The size of a wheel step is left open; what matters is that the section and the control
    // agree on the new value.
    EXPECT_GT(Section(1).partialCount, 100);
    EXPECT_EQ(Section(1).partialCount, counts[0]->GetValue());
    EXPECT_EQ(Section(0).partialCount, 100);
    EXPECT_EQ(changes_, 1);
    // Both sections are generated, not just the edited one. The tolerance of 2 leaves room for one
    // partial per section lost to rounding.
    EXPECT_NEAR(module_->ownPartials.GetCount(), 100 + Section(1).partialCount, 2);
}

TEST_F(NoiseSectionDialog, ASectionGoneClosesTheDialog) {
    const int layers = W().CountLayers();
    UIElement* dialog = Open(0);
    ASSERT_NE(dialog, nullptr);
    std::vector<UITextControl*> entries = Entries(dialog);
    ASSERT_EQ(entries.size(), 3u);
    // The first section goes while the dialog stays open; the second takes its index.
    Section(0).selected = true;
    RemoveSelectedNoiseSections(target_);
    ASSERT_EQ(module_->ownPartials.noiseSegments.CountItems(), 1);
    // The removal itself has notified the target; from here on a count of 0 means that the typed
    // text changed nothing.
    changes_ = 0;
    // The dialog was opened for index 0, which now belongs to the other section. An edit by index
    // would stretch that one from 4000 to 9000.
    Type(entries[1], "9000");
    EXPECT_EQ(Section(0).GetLastFrequency(), 4000) << "the section in its place stays";
    EXPECT_EQ(changes_, 0);
    EXPECT_EQ(W().CountLayers(), layers) << "the dialog closed";

    // With one section left, index 1 is just past the end.
    EXPECT_EQ(GenerateNoiseSectionDialog(target_, 1), nullptr);
    EXPECT_EQ(GenerateNoiseSectionDialog(target_, -1), nullptr);
}

}  // namespace
