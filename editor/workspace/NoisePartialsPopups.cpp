// The Noise Editor panel's pop-ups and quick preview: the noise settings, and the noise
// being edited played and followed through the drawn sources' shared preview.

#include "editor/workspace/QuickPreview.h"
#include "editor/workspace/UINoisePartials.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "engine/processors/sources/NoisePartials.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

namespace {

// Builds the settings menu for the noise being edited and passes the panel's preview actions on to
// preview_. The menu's controls start from the current values in noise, and their handlers write
// back through a copied module handle, one edit step per change. A preview click reaches
// StartQuickPreview through a callback, which hands preview_ a new NoisePartials together with the
// edited set. FollowEdit then gives preview_ the timeline and own partials of the noise.
constexpr const char* kOptionsTitle = "Quick Noise Preview Options";
constexpr uint16_t kMaximumWidthFromPreferredRule = 0x0810;  // maximum width := preferred
constexpr float kLowestFundamental = 0.0f;
constexpr float kHighestFundamental = 10000.0f;

constexpr const char* kPitchBendHelp = "Select if pitch bend affects the noise";
constexpr const char* kSetFundamentalHelp =
    "Select if the noise frequency should depend on the pressed key.\n\n"
    "If a fundamental is set, the noise partials are harmonics of it: e.g. with 1000 Hz as "
    "the fundamental, harmonic 2 is 2000 Hz and harmonic 3 is 3000 Hz.";
constexpr const char* kFundamentalHelp =
    "Use a specific fundamental frequency so that the noise does not follow the key.";

// The items carry the values 0 and 1, and a nonzero input is folded to 1, so a stored 5 still
// selects Yes. The value is set before the caller attaches its handler, so filling it in cannot
// write to the module.
UIUniversalControllerT<int32_t>* NoYesChoice(int32_t value, const char* help) {
    auto* choice = new UIUniversalControllerT<int32_t>(kChoiceOneOf, kChoiceButtons);
    choice->AddItem("No", 0)->AddItem("Yes", 1);
    choice->SetValue(value != 0 ? 1 : 0);
    choice->SetHelpText(help);
    return choice;
}

// One change of what the voices read, as one edit step of the module.
template <typename Change>
void EditNoise(const ModuleHandle& handle, Change change) {
    // The step is opened before the module is looked up and lasts until the function returns, so
    // change runs wholly inside it. Without a step or a module, change is not called.
    auto step = handle.Edit();
    if (auto* module = handle.Module<NoisePartials>(); step && module != nullptr) change(*module);
}

}  // namespace

UIElement* UINoisePartials::BuildNoiseSetupMenu() {
    UIElement* menu = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr ? fonts->SmallSystemMediumFont() : nullptr;
    menu->AddChild(new UIString("Noise Settings", font, kLabelColorToken, false));
    // Gives up the font reference taken above, once the title has been built with it.
    if (font != nullptr) font->Release();

    // The pop-up edits through the handle: once the module goes, it changes nothing.
    const ModuleHandle handle = Module();
    UIUniversalControllerT<int32_t>* bend = NoYesChoice(noise->pitchBendEnabled, kPitchBendHelp);
    bend->SetRuleMinWidth(200);
    bend->SetActionHandler([handle](UIUniversalControllerT<int32_t>* choice, ui_action) {
        // The capture reads the control before EditNoise is entered, so the edit step covers only
        // the assignment.
        EditNoise(handle, [on = choice->GetValue()](NoisePartials& m) { m.pitchBendEnabled = on; });
    });
    menu->AddChild(new UILabelGroup("Enable Pitch Bend:", -1, bend, 0, nullptr, kLabelColorToken));

    UIUniversalControllerT<int32_t>* fixed =
        NoYesChoice(noise->fixedFundamental, kSetFundamentalHelp);
    fixed->AddLayoutRule(kMaximumWidthFromPreferredRule, 0);
    auto* fundamental = new UIValueSelector<float>();
    fundamental->SetRange(kLowestFundamental, kHighestFundamental, 0.01f, 0.1f, "%.2f", "Hz");
    fundamental->SetValue(noise->fundamental);
    fundamental->SetHelpText(kFundamentalHelp);
    // Sets the starting state only; the handler of the choice below keeps it matched afterwards.
    fundamental->SetEnabled(noise->fixedFundamental != 0);
    fundamental->SetChangeHandler([handle](UIValueSelector<float>* selector) {
        EditNoise(handle, [f = selector->GetValue()](NoisePartials& m) { m.fundamental = f; });
    });
    // Switching to No clears the flag but leaves the stored frequency, so a later Yes brings the
    // same value back. The selector is captured as a plain pointer, so it must live as long as
    // this choice; both go into the same row.
    fixed->SetActionHandler(
        [handle, fundamental](UIUniversalControllerT<int32_t>* choice, ui_action) {
            const int32_t on = choice->GetValue();
            EditNoise(handle, [on](NoisePartials& m) { m.fixedFundamental = on; });
            fundamental->SetEnabled(on != 0);
        });
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->AddChildren({new UILabelGroup("Set Fundamental:", -1, fixed, 0, nullptr, kLabelColorToken),
                      fundamental});
    menu->AddChild(row);
    return menu;
}

// The unchecked cast relies on StartQuickPreview giving preview_ a NoisePartials as its source.
NoisePartials* UINoisePartials::PreviewNoise() const {
    return static_cast<NoisePartials*>(preview_.Source());
}

void UINoisePartials::HandlePreviewClick(UIButton* button) {
    preview_.Click(button, kOptionsTitle, [this] { StartQuickPreview(); });
}

void UINoisePartials::StartQuickPreview() {
    const Partials* set = noise != nullptr ? noise->GetEditedPartials() : nullptr;
    // With no noise or no edited set, nothing is started.
    if (set != nullptr) preview_.Start(new NoisePartials(), *set);
}

void UINoisePartials::FollowEdit() {
    if (noise != nullptr) preview_.Follow(noise->Timeline(), &noise->ownPartials);
}

UIElement* UINoisePartials::CreateQuickPreviewOptions(bool previewRunning) {
    return preview_.CreateOptions(kOptionsTitle, previewRunning);
}
