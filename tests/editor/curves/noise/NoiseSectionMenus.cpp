// The noise editor's context menus: their entries in order, each operation applied to the
// selected sections, the menu closing after every entry, and the edit entry handing over
// to the section dialog.
#include "editor/curves/noise/NoiseSectionMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/Partials.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// Builds the noise editor's two context menus on a real module, clicks their entries and checks
// what happened to the sections. Open shows a menu in a modal layer and returns its entries in
// tree order, so a test can address them by index, and Click presses one. After each click the
// section list, the change count and the number of window layers tell whether the operation ran,
// notified its target and closed the menu.
class NoiseSectionMenus : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
        module_ = new NoisePartials();
        target_.module = ModuleHandle(module_, nullptr);
        target_.changed = [this] { ++changes_; };
        Window(420, 260);
    }
    void TearDown() override {
        // Menus still open are torn down with the window before the module they work on is
        // released.
        WidgetTest::TearDown();
        module_->Release();
    }
    NoiseSegment* Add(float start, float end, bool selected) {
        auto* s = new NoiseSegment();
        // Three points, a number that no conversion produces, so a section that was left alone can
        // be told from a converted one.
        s->MakeFlat(3, start, end, 0.5f);
        s->selected = selected;
        module_->ownPartials.AddNoiseSegment(s, false);
        return s;
    }
    HeadlessWindow& W() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    int32_t Sections() { return module_->ownPartials.noiseSegments.CountItems(); }
    NoiseSegment& Section(int32_t i) { return *module_->ownPartials.noiseSegments.ItemAt(i); }

    std::vector<UIURLString*> Open(UIElement* menu) {
        EXPECT_TRUE(W().LockWindow());
        W().OpenStandardModalLayer(PRect(40, 40, 40, 40), 0, menu, nullptr,
                                   UIWindowBase::kModalNoButtons, 0, std::function<void()>(), true,
                                   false, false, false, -1, -1, nullptr, nullptr);
        W().UnlockWindow();
        std::vector<UIURLString*> out;
        Collect(menu, out);
        return out;
    }
    // Collects the parent before its children. The links it returns belong to the menu and must
    // not be used once a click has closed it.
    static void Collect(UIElement* e, std::vector<UIURLString*>& out) {
        if (auto* link = dynamic_cast<UIURLString*>(e)) out.push_back(link);
        for (UIElement* child : e->Children()) Collect(child, out);
    }
    // A click on the entry, as the window's press worker gives it (under the window lock).
    void Click(UIURLString* entry) {
        // A failed assertion leaves only this helper; the test goes on and its later checks fail.
        ASSERT_TRUE(W().LockWindow());
        entry->MouseDown(entry->Frame().Center(), 1, 1, 0);
        W().UnlockWindow();
    }

    NoisePartials* module_ = nullptr;
    NoiseSectionTarget target_;
    int changes_ = 0;
};

TEST_F(NoiseSectionMenus, EntriesConvertTheSelectedSectionsAndClose) {
    const char* texts[] = {"Edit Noise Section  [i](Alt+click)[/i]",
                           "Remove Selected Noise Sections",
                           "Convert To Sinc",
                           "Convert To Rectangle",
                           "Convert To Pink (-3 dB/octave)",
                           "Convert To Brown (-6 dB/octave)"};
    // Index 2 to 5 are the four conversions in menu order. A rectangle needs 2 points and the
    // other shapes get 160; neither is the 3 that Add makes.
    const struct {
        int entry;
        int32_t points;
    } cases[] = {{2, 160}, {3, 2}, {4, 160}, {5, 160}};
    const int layers = W().CountLayers();
    bool pictured = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(texts[c.entry]);
        // Each case starts from fresh sections, because the one before has converted the first of
        // them.
        module_->ownPartials.noiseSegments.MakeEmpty();
        Add(100, 500, true);
        Add(1000, 2000, false);
        // The 0 is the section the menu was opened on. No edit callback is passed, as the edit
        // entry is not clicked here.
        std::vector<UIURLString*> entries = Open(BuildNoiseSectionMenu(target_, 0, nullptr));
        ASSERT_EQ(entries.size(), 6u);
        for (int i = 0; i < 6; ++i) EXPECT_STREQ(entries[i]->Text(), texts[i]);
        if (!pictured) {
            Redraw();
            SavePicture(*W().Bitmap(), "NoiseSectionMenu");
            pictured = true;
        }
        // The count starts again right before the click, so the 1 expected below stands for that
        // click alone.
        changes_ = 0;
        Click(entries[c.entry]);
        EXPECT_EQ(Section(0).points.Count(), c.points);
        EXPECT_EQ(Section(1).points.Count(), 3) << "an unselected section stays";
        EXPECT_EQ(changes_, 1);
        EXPECT_EQ(W().CountLayers(), layers) << "the menu closed";
    }
}

TEST_F(NoiseSectionMenus, RemovalsAndTheEditEntry) {
    const int layers = W().CountLayers();
    Add(100, 200, false);  // grabbed
    Add(300, 400, true);
    NoiseSegment* keep = Add(500, 600, false);
    std::vector<UIURLString*> entries = Open(BuildNoiseSectionMenu(target_, 0, nullptr));
    // Takes section 0, which the menu was opened on though it is not selected, and section 1,
    // which is selected. The pointer kept from Add then identifies the survivor, as the indices
    // have shifted.
    Click(entries[1]);
    ASSERT_EQ(Sections(), 1);
    EXPECT_EQ(&Section(0), keep);
    EXPECT_EQ(W().CountLayers(), layers);

    // This menu is opened on no section, so it works on the selection alone.
    entries = Open(BuildEmptySpaceNoiseMenu(target_));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0]->Text(), "Remove Selected Noise");
    changes_ = 0;
    Click(entries[0]);
    EXPECT_EQ(Sections(), 1) << "nothing selected, nothing goes";
    // The target is notified even though the list stayed as it was.
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(W().CountLayers(), layers);

    int edits = 0;
    // Starts at a value no layer count can have, so a callback that never ran cannot pass for the
    // right order.
    int layersSeen = -1;
    // The callback records the layer count at the moment it is called. Were the menu closed only
    // afterwards, it would see one layer more.
    entries = Open(BuildNoiseSectionMenu(target_, 0, [&] {
        ++edits;
        layersSeen = W().CountLayers();
    }));
    Click(entries[0]);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(layersSeen, layers) << "the menu went before the dialog opens";
    EXPECT_EQ(Sections(), 1);
}

}  // namespace
