// The partial editor's context menu: its entries on a partial and on empty space, the
// edits on the clicked partial and the selection, duplicates, the selection commands, the
// pop-up that a right-click opens and its entries close, and removals and duplicates while
// the sound renders on its own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/editor/curves/RenderingSoundRig.h"
#include "tests/editor/curves/partials/PartialPopUpKit.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/controls/UITextControl.h"

namespace {

using PartialEditorMenu = PartialPopUpTest;

// These texts serve two ways: as entries to choose, and as the place to search from. Labels such
// as "1/3", "2" or "+1" stand in both the plain row and the duplicate row, so the tests pass the
// first text of the wanted row along with the label.
const char* const kEdit = "Edit Partial   [i](Alt+click)[/i]";
const char* const kMultiply = "Multiply Frequencies By 1/4";
const char* const kOffset = "Offset Harmonics By -1";
const char* const kDuplicateMultiply = "Duplicate And Multiply Frequencies By 1/4";
const char* const kDuplicateOffset = "Duplicate And Offset Harmonics By -1";
const char* const kThreshold = "Select Partials Below Threshold -30dB";

// Index i holds harmonic i + 1 at amplitude 1 / (i + 1), so a clicked index of 2 means harmonic 3.
// Harmonics(4) gives amplitudes 1, 1/2, 1/3 and 1/4, with no partial marked selected.
std::vector<TestPartial> Harmonics(int n) {
    std::vector<TestPartial> out;
    for (int h = 1; h <= n; ++h) out.push_back({static_cast<float>(h), 1.0f / h});
    return out;
}

// A clicked index of -1 stands for empty space. Whole lists of texts are compared, so a moved,
// missing or extra entry fails as well as a renamed one. These menus are never opened in the
// window, so the test owns and deletes them.
TEST_F(PartialEditorMenu, EntriesOnEmptySpaceAndOnAPartial) {
    Show(Harmonics(4));
    std::unique_ptr<UIElement> empty(editor_->GeneratePartialMenu(-1, PPoint(50, 50)));
    const std::vector<std::string> shared = {
        "Remove Selected Partials",
        "Set Amplitudes To Zero For Selection",
        "Set Phases To Zero",
        "90°",
        "180°",
        "270°",
        "Randomize Phases For Selection",
        "Snap Partials To Harmonics: Whole",
        "Half",
        "Quarter",
        kMultiply,
        "1/3",
        "1/2",
        "2",
        "3",
        "4",
        kOffset,
        "-1/2",
        "+1/2",
        "+1",
        kDuplicateMultiply,
        "1/3",
        "1/2",
        "2",
        "3",
        "4",
        kDuplicateOffset,
        "-1/2",
        "+1/2",
        "+1",
        "Select All Partials",
        "Deselect All Partials",
    };
    // On empty space the shared entries are followed by selections that need no reference partial:
    // harmonic rules and thresholds.
    std::vector<std::string> expected = shared;
    for (const char* text :
         {"Select Even Harmonics (2x, 4x, 6x...)", "Select Odd Harmonics (3x, 5x, 7x...)",
          "Select Inharmonic Partials", kThreshold, "-40dB", "-50dB", "-60dB", "-70dB"})
        expected.push_back(text);
    EXPECT_EQ(Texts(empty.get()), expected) << "no edit entry on empty space";

    std::unique_ptr<UIElement> onPartial(editor_->GeneratePartialMenu(2, PPoint(50, 50)));
    // On a partial the edit entry comes first, and the selections at the end are those that count
    // from the clicked partial.
    expected = {kEdit};
    expected.insert(expected.end(), shared.begin(), shared.end());
    for (const char* text :
         {"Select Every Second Partial", "Deselect Every Second Partial",
          "Select Partials In Octave Distance", "Deselect Partials In Octave Distance"})
        expected.push_back(text);
    EXPECT_EQ(Texts(onPartial.get()), expected);
}

// Edits in place on the clicked partial (when not selected) and on the selection; the set
// keeps its order.
TEST_F(PartialEditorMenu, EditsTheClickedPartialAndTheSelection) {
    // `clicked` is an index into `set`, or -1 for none. `after` names the first entry of the row
    // to search and is null where the text of `entry` occurs once in the menu. The two result
    // lists are in set order.
    struct Case {
        const char* what;
        std::vector<TestPartial> set;
        int clicked;
        const char* after;
        const char* entry;
        std::vector<float> frequencies, amplitudes;
    };
    // In the first case partial 1 is clicked and partial 2 selected. 1 - 1 = 0 is no usable
    // frequency, so the first keeps 1 and gets amplitude 0, while 2 - 1 = 1 is stored; two
    // partials then share frequency 1. Snapping 1.3 to halves gives 1.5, but 0.2 would round to 0,
    // so it is silenced at 0.2. On quarters 2.3 goes to 2.25.
    const Case cases[] = {
        {"-1 on the fundamental silences it and keeps its frequency",
         {{1, 1}, {2, 0.5f, true}, {3, 0.25f}},
         0,
         nullptr,
         kOffset,
         {1, 1, 3},
         {0, 0.5f, 0.25f}},
        {"+1/2 on both", {{1, 1}, {2, 1, true}}, 0, kOffset, "+1/2", {1.5f, 2.5f}, {1, 1}},
        {"an unclicked menu changes only the selection",
         {{1, 1}, {2, 1, true}},
         -1,
         kOffset,
         "+1",
         {1, 3},
         {1, 1}},
        {"1/3 is the float nearest a third",
         {{3, 1, true}},
         -1,
         kMultiply,
         "1/3",
         {3.0f * 0.33333334f},
         {1}},
        {"x 4", {{0.5f, 1, true}, {2, 1}}, -1, kMultiply, "4", {2, 2}, {1, 1}},
        {"snapping to halves silences what would reach 0",
         {{1.3f, 1, true}, {0.2f, 1, true}},
         -1,
         nullptr,
         "Half",
         {1.5f, 0.2f},
         {1, 0}},
        {"snapping to quarters", {{2.3f, 1, true}}, -1, nullptr, "Quarter", {2.25f}, {1}},
        {"amplitudes to zero",
         {{1, 1, true}, {2, 1}, {3, 1, true}, {4, 1}},
         1,
         nullptr,
         "Set Amplitudes To Zero For Selection",
         {1, 2, 3, 4},
         {0, 0, 0, 1}},
        {"removing takes the clicked partial too",
         {{1, 1, true}, {2, 0.5f}, {3, 0.25f}, {4, 0.125f, true}},
         2,
         nullptr,
         "Remove Selected Partials",
         {2},
         {0.5f}},
        {"nothing selected and nothing clicked changes nothing",
         {{1, 1}, {2, 1}},
         -1,
         nullptr,
         "Remove Selected Partials",
         {1, 2},
         {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.set);
        std::unique_ptr<UIElement> menu(editor_->GeneratePartialMenu(c.clicked, PPoint()));
        Choose(Entry(menu.get(), c.entry, c.after));
        // The comparison is exact, without tolerance, so the expected values in the table must be
        // the very floats that the edit computes. That is why a third of 3 is written as a
        // product.
        EXPECT_EQ(Frequencies(), c.frequencies);
        EXPECT_EQ(Amplitudes(), c.amplitudes);
        // This is also expected of the last case, where no partial changes, so the flag does not
        // tell whether the set was edited.
        EXPECT_FALSE(editor_->WaveformValid()) << "the preview is redrawn";
    }
}

TEST_F(PartialEditorMenu, PhaseEntriesSetTheClickedPartialAndTheSelection) {
    const struct {
        const char* entry;
        float degrees;
    } cases[] = {{"Set Phases To Zero", 0}, {"90°", 90}, {"180°", 180}, {"270°", 270}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Show({{1, 1}, {2, 1, true}, {3, 1}});
        // No entry sets 45 degrees, so an entry that did nothing would fail on the first two
        // partials, and one that reached too far would fail on the third.
        for (int32_t i = 0; i < 3; ++i) SetPhaseDegrees(Set(), i, 45);
        std::unique_ptr<UIElement> menu(editor_->GeneratePartialMenu(0, PPoint()));
        Choose(Entry(menu.get(), c.entry));
        EXPECT_FLOAT_EQ(GetPhaseDegrees(Set(), 0), c.degrees);
        EXPECT_FLOAT_EQ(GetPhaseDegrees(Set(), 1), c.degrees);
        EXPECT_FLOAT_EQ(GetPhaseDegrees(Set(), 2), 45) << "neither clicked nor selected";
    }
    Show({{1, 1, true}, {2, 1, true}, {3, 1}});
    // A common start of 0.75 lies within the range checked below, so the range alone would not
    // show that anything was randomized.
    for (int32_t i = 0; i < 3; ++i) SetPhase(Set(), i, 0.75f);
    std::unique_ptr<UIElement> menu(editor_->GeneratePartialMenu(-1, PPoint()));
    Choose(Entry(menu.get(), "Randomize Phases For Selection"));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_GE(GetPhase(Set(), i), 0);
        EXPECT_LT(GetPhase(Set(), i), 1);
    }
    // Both phases began equal, so a difference shows that at least one was changed and that the
    // two do not share one random value.
    EXPECT_NE(GetPhase(Set(), 0), GetPhase(Set(), 1));
    EXPECT_EQ(GetPhase(Set(), 2), 0.75f);
}

// Copies are appended, selected and sorted in; the originals are deselected, so choosing
// the entry again copies the copies.
TEST_F(PartialEditorMenu, DuplicatesSelectTheirCopies) {
    // `frequencies` is the whole set after the last round, originals included, and `selected` is
    // the part of it left selected. `times` is how often the entry is chosen.
    struct Case {
        const char* what;
        std::vector<TestPartial> set;
        int clicked;
        const char* after;
        const char* entry;
        int times;
        std::vector<float> frequencies, selected;
    };
    // For -1/2, 0.5 would land on 0 and gets no copy, while 2 gives 1.5, the only partial selected
    // afterwards. Doubling with 1 clicked and 3 selected adds 2 and 6. Two rounds of +1 go from 1
    // to 2 and then from 2 to 3; 2 loses its selection in the second round, so 1 is not copied
    // again.
    const Case cases[] = {
        {"-1/2 makes no copy of 0.5 but deselects it",
         {{0.5f, 1, true}, {2, 0.5f, true}},
         -1,
         kDuplicateOffset,
         "-1/2",
         1,
         {0.5f, 1.5f, 2},
         {1.5f}},
        {"-1 on the fundamental makes no copy",
         {{1, 1, true}},
         -1,
         nullptr,
         kDuplicateOffset,
         1,
         {1},
         {}},
        {"the clicked partial is copied and stays unselected",
         {{1, 1}, {3, 0.5f, true}},
         0,
         kDuplicateMultiply,
         "2",
         1,
         {1, 2, 3, 6},
         {2, 6}},
        {"again copies the copies", {{1, 1, true}}, -1, kDuplicateOffset, "+1", 2, {1, 2, 3}, {3}},
        {"1/4 below the originals",
         {{4, 1, true}},
         -1,
         nullptr,
         kDuplicateMultiply,
         1,
         {1, 4},
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.set);
        for (int k = 0; k < c.times; ++k) {
            // The menu is built anew each round with the same index. Sorting copies in can shift
            // indices, so the case that repeats uses -1 and relies on the selection alone.
            std::unique_ptr<UIElement> menu(editor_->GeneratePartialMenu(c.clicked, PPoint()));
            Choose(Entry(menu.get(), c.entry, c.after));
        }
        EXPECT_EQ(Frequencies(), c.frequencies);
        EXPECT_EQ(SelectedFrequencies(), c.selected);
    }
    // A copy has the amplitude and phase of its original.
    Show({{2, 0.25f, true}});
    SetPhase(Set(), 0, 0.125f);
    std::unique_ptr<UIElement> menu(editor_->GeneratePartialMenu(-1, PPoint()));
    // "3" is also in the plain multiply row, which would move the partial to 6 instead of adding
    // one there.
    Choose(Entry(menu.get(), "3", kDuplicateMultiply));
    // The copy at 6 sorts behind its original at 2, so it has index 1. The assertion stops the
    // test before that index is read if no copy was made.
    ASSERT_EQ(Frequencies(), (std::vector<float>{2, 6}));
    EXPECT_EQ(GetAmplitude(Set(), 1), 0.25f);
    EXPECT_EQ(GetPhase(Set(), 1), 0.125f);
}

TEST_F(PartialEditorMenu, SelectionCommands) {
    struct Case {
        const char* what;
        std::vector<TestPartial> set;
        int clicked;
        const char* after;
        const char* entry;
        std::vector<float> selected;
    };
    std::vector<TestPartial> withNear6 = Harmonics(24);
    // Inserted behind harmonic 5, the near miss keeps the set ascending and leaves harmonic 3 at
    // index 2, the clicked index of its case. 5.9999 / 3 is about 1.99997, too far from 2 to count
    // as an octave.
    withNear6.insert(withNear6.begin() + 5, {5.9999f, 1});
    std::vector<TestPartial> allSelected = {{1, 1, true}, {2, 1, true}, {3, 1, true}, {4, 1, true}};
    // The partial at 0.5 lies below the fundamental, and neither the even, the odd nor the
    // inharmonic rule may pick it.
    const std::vector<TestPartial> mixed = {{0.5f, 1}, {1, 1}, {1.5f, 1}, {2, 1},
                                            {3, 1},    {4, 1}, {4.5f, 1}, {5, 1}};
    // Octaves are counted upwards from the clicked partial, itself included: from 2 among 1 to 4,
    // 2 and 4 are deselected and 1 stays. From 41, 123 is three times as high and is left out. -40
    // dB is amplitude 0.01, so 0.005 and silence fall below it; measured from the loudest, 0.5,
    // the limit would be 0.005 and partial 3 would not be below. -70 dB is about 0.000316, between
    // 0.00035 and 0.0003.
    const Case cases[] = {
        {"octaves of harmonic 3, not 5.9999",
         withNear6,
         2,
         nullptr,
         "Select Partials In Octave Distance",
         {3, 6, 12, 24}},
        {"octaves of harmonic 41",
         {{41, 1}, {82, 1}, {123, 1}, {164, 1}, {328, 1}},
         0,
         nullptr,
         "Select Partials In Octave Distance",
         {41, 82, 164, 328}},
        {"deselecting octaves",
         allSelected,
         1,
         nullptr,
         "Deselect Partials In Octave Distance",
         {1, 3}},
        {"every second from the clicked one",
         Harmonics(6),
         1,
         nullptr,
         "Select Every Second Partial",
         {2, 4, 6}},
        {"deselecting every second",
         allSelected,
         0,
         nullptr,
         "Deselect Every Second Partial",
         {2, 4}},
        {"even harmonics", mixed, -1, nullptr, "Select Even Harmonics (2x, 4x, 6x...)", {2, 4}},
        {"odd harmonics leave out the fundamental",
         mixed,
         -1,
         nullptr,
         "Select Odd Harmonics (3x, 5x, 7x...)",
         {3, 5}},
        {"inharmonic partials are above the fundamental",
         mixed,
         -1,
         nullptr,
         "Select Inharmonic Partials",
         {1.5f, 4.5f}},
        {"all", mixed, -1, nullptr, "Select All Partials", {0.5f, 1, 1.5f, 2, 3, 4, 4.5f, 5}},
        {"none", allSelected, -1, nullptr, "Deselect All Partials", {}},
        {"below -40 dB of full scale, not of the loudest",
         {{1, 0.5f}, {2, 0.1f}, {3, 0.005f}, {4, 0}},
         -1,
         kThreshold,
         "-40dB",
         {3, 4}},
        {"below -70 dB", {{1, 0.5f}, {2, 0.00035f}, {3, 0.0003f}}, -1, kThreshold, "-70dB", {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.set);
        std::unique_ptr<UIElement> menu(editor_->GeneratePartialMenu(c.clicked, PPoint()));
        Choose(Entry(menu.get(), c.entry, c.after));
        EXPECT_EQ(SelectedFrequencies(), c.selected);
    }
    // The rules add to a selection: the others keep theirs.
    Show({{1, 1, true}, {2, 1}, {3, 1}});
    std::unique_ptr<UIElement> menu(editor_->GeneratePartialMenu(-1, PPoint()));
    Choose(Entry(menu.get(), "Select Odd Harmonics (3x, 5x, 7x...)"));
    // The odd rule itself leaves out the fundamental, so 1 is in the result only because it was
    // selected before.
    EXPECT_EQ(SelectedFrequencies(), (std::vector<float>{1, 3}));
}

// A right-click opens the menu where it was made; an entry runs and closes it. On a
// partial the menu can open the value dialog in its place.
TEST_F(PartialEditorMenu, RightClickOpensTheMenuAndAnEntryClosesIt) {
    Show(Harmonics(10));
    const float bottom = editor_->Frame().bottom;
    // Pop-ups are counted as window layers, and later counts are compared with this one.
    const int32_t before = Win().CountLayers();

    // With ten harmonics on 400 pixels, x = 300 is harmonic 7.5, midway between two bars. The
    // arguments after the point are the button (2 is the right one), the clicks and the modifiers.
    editor_->MouseDown(PPoint(300, bottom - 100), 2, 1, 0);
    ASSERT_GT(Win().CountLayers(), before) << "a right-click on empty space";
    // Unlike the menus built directly, this one belongs to the window. Choosing an entry closes
    // it, so the pointer must not be used after that.
    UIElement* menu = TopLayer();
    EXPECT_EQ(Entry(menu, kEdit), nullptr);
    EXPECT_NE(Entry(menu, "Select Inharmonic Partials"), nullptr);
    Redraw();
    SavePicture(*Win().Bitmap(), "partial-editor-menu-empty-space");
    Choose(Entry(menu, "Select All Partials"));
    EXPECT_EQ(Win().CountLayers(), before);
    EXPECT_EQ(SelectedFrequencies().size(), 10u);

    // On the bar of harmonic 4 (x = 400 * 4 / 10), selected by the right-click.
    DeselectAll(Set());
    // The earlier command left all ten selected, hence the deselection first; otherwise a
    // selection of just harmonic 4 would prove nothing. Two pixels above the bottom is low enough
    // to hit a bar of amplitude 1/4.
    editor_->MouseDown(PPoint(160, bottom - 2), 2, 1, 0);
    const int32_t withMenu = Win().CountLayers();
    ASSERT_GT(withMenu, before);
    menu = TopLayer();
    EXPECT_EQ(SelectedFrequencies(), (std::vector<float>{4}));
    ASSERT_NE(Entry(menu, kEdit), nullptr);
    Redraw();
    SavePicture(*Win().Bitmap(), "partial-editor-menu-on-a-partial");
    Choose(Entry(menu, kEdit));
    // An equal count cannot tell a swapped layer from a menu that stayed open. The check below
    // can: menu entries are UIURLString elements, and the top layer must have none.
    EXPECT_EQ(Win().CountLayers(), withMenu) << "the dialog took the menu's place";
    UIElement* dialog = TopLayer();
    EXPECT_TRUE(All<UIURLString>(dialog).empty());
    const std::vector<UITextControl*> entries = All<UITextControl>(dialog);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(std::string(entries[0]->Text()), "4.000000");
}

TEST_F(PartialEditorMenu, AltClickOpensTheValueDialog) {
    Show(Harmonics(10));
    const int32_t before = Win().CountLayers();
    Win().SetButtons(0);  // released at once: no drag
    // x = 120 is harmonic 3 at 40 pixels per harmonic, and the modifier 4 is Alt. The dialog opens
    // directly, and its first field shows the frequency.
    editor_->MouseDown(PPoint(120, editor_->Frame().bottom - 2), 1, 1, 4);
    ASSERT_GT(Win().CountLayers(), before);
    const std::vector<UITextControl*> entries = All<UITextControl>(TopLayer());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(std::string(entries[0]->Text()), "3.000000");
}

// Removing and duplicating grow and shrink the storage that the render thread reads.
TEST_F(PartialEditorMenu, RemovalsAndDuplicatesWhileTheSoundRenders) {
    SoundRig rig;
    auto* source = new SourcePartials();
    source->ownPartials.Clear();
    for (int h = 1; h <= 8; ++h) source->ownPartials.AddPartial(static_cast<float>(h), 0.1f, 0);
    source->ownPartials.UpdateGain();
    source->ReanalyzeBreakpoints(true);
    rig.Chain({source});
    Window(420, 160);
    editor_ = Place(new UIPartialEditor(), PRect(0, 10, 400, 130));
    // The handle carries the sound's mutex, because the set is edited on this thread while another
    // one renders from it.
    editor_->SetModule(ModuleHandle(source, &rig.sound->Mutex()), true);

    // The voice takes its set in its first block, before the edits begin.
    RenderingSoundRig rendering(rig);
    int most = 0;
    // Every third round removes the selection and the clicked partial; the two before it add
    // copies, which are left selected and so go with the next removal. The clicked index runs
    // through 0 to 7.
    for (int round = 0; round < 30; ++round) {
        std::unique_ptr<UIElement> menu(editor_->GeneratePartialMenu(round % 8, PPoint()));
        const char* entry = round % 3 == 2 ? "Remove Selected Partials" : "+1";
        Choose(Entry(menu.get(), entry, round % 3 == 2 ? nullptr : kDuplicateOffset));
        // The peak is recorded because the last round is a removal, after which the final count
        // need not show that the set ever grew.
        most = std::max(most, source->ownPartials.GetCount());
    }
    // Rendering ends before the results are read and before the editor is taken out.
    rendering.Stop();
    EXPECT_GT(rendering.Played(), 0) << "the voice played the partials";
    EXPECT_GT(most, 8);
    // The rig is local to this test and goes at its end, before the fixture's TearDown. The editor
    // still holds a handle to the source and the sound's mutex, so it must leave the window first,
    // under the window's lock.
    ASSERT_TRUE(Win().LockWindow());
    Root()->RemoveChild(editor_, false);
    Win().UnlockWindow();
}

}  // namespace
