// The settings page: one tab per settings area, each panel built by its own builder.

#include "base/attributes/Context.h"
#include "editor/main/AboutTab.h"
#include "editor/main/AudioTab.h"
#include "editor/main/MIDITab.h"
#include "editor/main/MiscellaneousTab.h"
#include "editor/main/OrvexEditor.h"
#include "editor/main/TuningTab.h"
#include "editor/main/UserInterfaceTab.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/tabs/UITabGroup.h"

void OrvexEditor::BuildSettingsTabs() {
    if (window_ == nullptr || pages_.PageElement(kPageSettings) == nullptr) return;
    if (!window_->LockWindow()) return;
    if (settingsTabs_ == nullptr) {
        settingsTabs_ = new UITabGroup(0);
        settingsTabs_->SetFlags(settingsTabs_->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
        // Weight 0, as the pages have: a weighted group is handed only what the
        // proportional share left (nothing), so it would stay at its preferred height.
        settingsTabs_->SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0);
        pages_.PageElement(kPageSettings)->AddChild(settingsTabs_);
        if (Parent() != nullptr && PString(Parent()->Name()) == "app") {
            settingsTabs_->AddTab("Audio", screens_.audio->Build(), -1, nullptr);
            settingsTabs_->AddTab("MIDI", screens_.midi->Build(), -1, nullptr);
        }
        settingsTabs_->AddTab("Tuning", screens_.tuning->Build(), -1, nullptr);
        settingsTabs_->AddTab("Miscellaneous", screens_.miscellaneous->Build(), -1, nullptr);
        settingsTabs_->AddTab("User Interface", screens_.userInterface->Build(), -1, nullptr);
        settingsTabs_->AddTab("About", screens_.about->Build(), -1, nullptr);
    }
    window_->UnlockWindow();
}
