// What the quick preview does alike on the panels of both drawn sources (partial editor,
// noise editor): stopping releases channel 16 only, a right-click only opens the options,
// and the note chosen there is stored and, during a preview, played at once.

#include <type_traits>

#include "editor/workspace/UINoisePartials.h"
#include "editor/workspace/UISourcePartials.h"
#include "engine/processors/sources/NoisePartials.h"
#include "engine/processors/sources/SourcePartials.h"
#include "tests/editor/workspace/PreviewPanelRig.h"

namespace {

// Typed tests that run the same three checks on two panels, each Kind binding a panel class to its
// module class and numeric type id. The fixture puts such a module into the workspace and keeps
// raw pointers to it and its panel. The tests press the preview button or pick a note, then render
// blocks through Level on the test's own thread before counting voices. The preview's sound is
// null until a preview has started, so it is looked up when needed.
template <typename PanelType, typename ModuleType, int32_t kType>
struct Kind {
    using Panel = PanelType;
    using Module = ModuleType;
    static constexpr int32_t type = kType;
};
using PartialEditor = Kind<UISourcePartials, SourcePartials, 1>;
using NoiseEditor = Kind<UINoisePartials, NoisePartials, 32>;

template <typename K>
class QuickPreviewPanels : public PreviewPanelTest {
protected:
    void SetUp() override {
        PreviewPanelTest::SetUp();
        panel = AddSource<typename K::Panel>(K::type, &module);
        // AddSource casts the box dynamically, so a type id that does not make this panel class
        // gives null and ends the set-up here.
        ASSERT_NE(panel, nullptr);
        // A new partial editor sounds; a new noise editor has nothing to play yet.
        if constexpr (std::is_same_v<typename K::Module, NoisePartials>) {
            // The step lives to the end of the block, so the new band and its analysis both fall
            // inside it.
            auto step = panel->Module().Edit();
            AddNoiseBand(module->ownPartials);
            module->ReanalyzeBreakpoints(true);
        }
    }
    typename K::Module* module = nullptr;
    typename K::Panel* panel = nullptr;
};

using Kinds = ::testing::Types<PartialEditor, NoiseEditor>;
TYPED_TEST_SUITE(QuickPreviewPanels, Kinds);

TYPED_TEST(QuickPreviewPanels, StoppingThePreviewReleasesChannel16Only) {
    // The fixture is a template, so inherited members are found only through this->.
    UIButton* button = this->panel->previewButton;
    // A note on another channel, held throughout, that a stop reaching too far would release.
    this->rig.manager.NoteOn(0, 0, 60, 1.0f);
    this->Press(button);
    this->Level(4);
    ASSERT_GT(this->PreviewSound()->CountActiveVoices(), 0);
    this->Press(button);
    EXPECT_EQ(button->GetState(), 0);
    // 40 blocks of 256 are 10240 samples, which last longer than 100 ms at any rate below 102400
    // Hz.
    this->Level(40);  // past the preview's 100 ms release
    EXPECT_EQ(this->PreviewSound()->CountSoundingVoices(), 0);
    EXPECT_GT(this->rig.sound->CountSoundingVoices(), 0) << "MIDI channel 0 keeps its note";
}

TYPED_TEST(QuickPreviewPanels, RightClickOnlyOpensTheOptions) {
    UIButton* button = this->panel->previewButton;
    this->Press(button, 2);
    EXPECT_EQ(button->GetState(), 0);
    EXPECT_EQ(this->PreviewSound(), nullptr) << "nothing started";
    EXPECT_EQ(this->headless->CountLayers(), 1);
    ASSERT_TRUE(this->headless->LockWindow());
    // The second half starts without a pop-up, now with a preview running.
    this->headless->CloseAllLayers();
    this->headless->UnlockWindow();

    this->Press(button);
    Sound* playing = this->PreviewSound();
    this->Press(button, 2);
    EXPECT_EQ(button->GetState(), 1) << "nothing stopped";
    EXPECT_EQ(this->PreviewSound(), playing);
    this->Level(4);
    EXPECT_GT(playing->CountActiveVoices(), 0);
}

TYPED_TEST(QuickPreviewPanels, NoteChosenInTheOptionsIsStoredAndReplayedDuringAPreview) {
    auto* panel = this->panel;
    HeadlessWindow& window = *this->headless;
    EXPECT_EQ(panel->PreviewNote(), 45);
    UIElement* options =
        this->Place(panel->CreateQuickPreviewOptions(false), PRect(0, 0, 800, 120));
    auto* keys = FindIn<UIKeyboard>(options);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->Selection()[45], 1);
    ChooseNote(window, *keys, 60);
    EXPECT_EQ(this->editor.settings.quickPreviewNote, 60);
    EXPECT_EQ(this->PreviewSound(), nullptr) << "no preview ran: the note is only stored";
    // Deletes the options together with their keyboard, so keys dangles from here on.
    this->Unplace(options);

    this->Press(panel->previewButton);
    this->Level(4);
    ASSERT_EQ(this->PreviewSound()->CountActiveVoices(), 1);
    options = this->Place(panel->CreateQuickPreviewOptions(true), PRect(0, 0, 800, 120));
    ChooseNote(window, *FindIn<UIKeyboard>(options), 72);
    EXPECT_EQ(this->editor.settings.quickPreviewNote, 72);
    this->Level(40);
    // Two voices here would mean that note 60 still sounded beside 72.
    EXPECT_EQ(this->PreviewSound()->CountActiveVoices(), 1)
        << "the old note released, the new one on";
    EXPECT_GT(this->Level(), 0.001f);
    this->Unplace(options);
}

}  // namespace
