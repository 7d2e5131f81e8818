// The settings page: one tab per settings area, each panel in the frame they share. The
// areas' own controls come with their panels; the Miscellaneous tab lists the preference
// items by category.

#include "base/attributes/Context.h"
#include "editor/context/PreferenceCollection.h"
#include "editor/main/OrvexEditor.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/tabs/UITabGroup.h"

namespace {

constexpr uint32_t kPanelBackground = 0xf00000;
constexpr uint32_t kHeadingColour = 0xff0000;
const char* const kMiscCategories[] = {"Presets", "Editing", "Help", "Experimental Features"};

// The frame every settings panel shares: a background with the size grip, a column of
// rows, and a spacer that keeps the rows at the top.
UIBackground* PanelFrame() {
    auto* panel = new UIBackground(kPanelBackground, 0);
    panel->SetResizeGrip(true);
    panel->SetFlags(panel->Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS);
    panel->SetGroupType(UI_VERTICAL);
    panel->SetMargins(20, 20, 20, 20);
    panel->SetSpacing(6);
    return panel;
}

void EndPanel(UIElement* panel) {
    panel->AddChild(UIElement::UIElementLimits(0, 1, 1, 1, UI_UNBOUNDED, 0, 0));
}

// The label column's width: the sample text's in the system font, so the rows line up.
float LabelWidth(const char* sample) {
    PFontEngine* fonts = PFontEngine::Instance();
    return fonts != nullptr ? static_cast<float>(fonts->StringWidth(sample)) + 10 : 200;
}

UIElement* EmptyPanel() {
    UIBackground* panel = PanelFrame();
    EndPanel(panel);
    return panel;
}

// A category heading: the items' text in the bold system font, so the page shows its order.
UIString* Heading(const char* category) {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* bold = fonts != nullptr ? fonts->SystemBoldFont() : nullptr;
    auto* heading = new UIString(category, bold, kHeadingColour, true);
    if (bold != nullptr) bold->Release();
    return heading;
}

UIElement* MiscPanel(Object* owner) {
    // Its own root, without the other panels' size grip.
    UIBackground* panel = PanelFrame();
    panel->SetResizeGrip(false);
    const float labelWidth = LabelWidth("Make detached editors always on top:");
    PreferenceCollection* collection = PreferenceCollection::Of(owner);
    for (const char* category : kMiscCategories) {
        if (collection == nullptr || collection->ItemAt(0, category) == nullptr) continue;
        panel->AddChild(Heading(category));
        for (int32_t i = 0; PreferenceCollectionItem* item = collection->ItemAt(i, category); ++i) {
            if (UIElement* row = item->GenerateUI(labelWidth)) panel->AddChild(row);
        }
    }
    EndPanel(panel);
    return panel;
}

}  // namespace

void OrvexEditor::BuildSettingsTabs() {
    if (window_ == nullptr || pages_[kPageSettings] == nullptr) return;
    if (!window_->LockWindow()) return;
    if (settingsTabs_ == nullptr) {
        settingsTabs_ = new UITabGroup(0);
        settingsTabs_->SetFlags(settingsTabs_->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
        settingsTabs_->SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 1, 0);
        pages_[kPageSettings]->AddChild(settingsTabs_);
        if (Parent() != nullptr && PString(Parent()->Name()) == "app") {
            settingsTabs_->AddTab("Audio", EmptyPanel(), -1, nullptr);
            settingsTabs_->AddTab("MIDI", EmptyPanel(), -1, nullptr);
        }
        settingsTabs_->AddTab("Tuning", EmptyPanel(), -1, nullptr);
        settingsTabs_->AddTab("Miscellaneous", MiscPanel(this), -1, nullptr);
        settingsTabs_->AddTab("User Interface", EmptyPanel(), -1, nullptr);
        settingsTabs_->AddTab("About", EmptyPanel(), -1, nullptr);
    }
    window_->UnlockWindow();
}
