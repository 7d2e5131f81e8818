// The Miscellaneous tab: the preference items under their category headings.

#include "editor/context/PreferenceCollection.h"
#include "editor/main/OrvexEditor.h"
#include "editor/main/SettingsPanelFrame.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint32_t kHeadingColour = 0xff0000;
const char* const kMiscCategories[] = {"Presets", "Editing", "Help", "Experimental Features"};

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
    UIBackground* panel = SettingsPanelFrame();
    panel->SetResizeGrip(false);
    const float labelWidth = SettingsLabelWidth("Make detached editors always on top:");
    PreferenceCollection* collection = PreferenceCollection::Of(owner);
    for (const char* category : kMiscCategories) {
        if (collection == nullptr || collection->ItemAt(0, category) == nullptr) continue;
        panel->AddChild(Heading(category));
        for (int32_t i = 0; PreferenceCollectionItem* item = collection->ItemAt(i, category); ++i) {
            if (UIElement* row = item->GenerateUI(labelWidth)) panel->AddChild(row);
        }
    }
    EndSettingsPanel(panel);
    return panel;
}

}  // namespace

UIElement* OrvexEditor::CreateMiscSettingsPanel() {
    return MiscPanel(this);
}
