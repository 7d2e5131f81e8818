// The main window's content: the root, the status line, the four pages and the welcome
// panel, and switching between the pages.

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/messaging/PMessage.h"
#include "editor/context/EditorWindowHooks.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/ControllersPage.h"
#include "editor/main/InfoRefresh.h"
#include "editor/main/OrvexEditor.h"
#include "editor/main/PresetBrowser.h"
#include "editor/main/StatusLine.h"
#include "editor/main/WelcomePanel.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/tabs/UITabGroup.h"

namespace {

constexpr uint32_t kPageFlags = UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN;
constexpr uint32_t kWindowBackground = 0xf00000;
const char* const kPageNames[OrvexEditor::kPageCount] = {"Edit", "Controllers", "Settings",
                                                         "Presets"};

// The font size delta for a display this wide.
float FontDeltaForWidth(float width) {
    if (width <= 1280) return -1;
    if (width <= 1600) return 0;
    if (width <= 2048) return 2;
    if (width <= 2560) return 3;
    return 4;
}

}  // namespace

void OrvexEditor::ApplyFontSize() {
    if (settings_.autoSetFontSize != 0) {
        const float width = displayWidth_ ? displayWidth_() : 0.0f;
        if (width > 0) {
            settings_.fontSizeDelta = FontDeltaForWidth(width);
            // Once per settings file: a size chosen later by the user stays.
            settings_.autoSetFontSize = 0;
        }
    }
    PFontEngine* fonts = PFontEngine::Instance();
    // "Normal" 0, "Narrow" -2 and "Very Narrow" -4 pixels; nothing else is offered.
    if (fonts != nullptr)
        fonts->SetButtonSizeOffset(std::clamp(settings_.standardButtonSizeDelta, -4, 0));
    if (fonts != nullptr && settings_.fontSizeDelta != 0) {
        const auto scale = static_cast<int32_t>(std::lround(window_->DisplayScale()));
        fonts->SetScale(scale > 0 ? scale : 1, static_cast<int32_t>(settings_.fontSizeDelta));
    }
}

void OrvexEditor::BuildEditorWindow(float width, float height) {
    if (window_ == nullptr) return;
    // The handler reads its data as an EditorContext: the pointer must be that base's, which
    // is not where the editor itself starts (its Context comes first).
    EditorContext* context = this;
    window_->AddMessageHandler(kWhatAny, &EditorMessageHandler, context);
    window_->AddMessageHandler(kWhatQuitRequest, &EditorQuitRequestHandler, context);
    HelpModeHandler{this}(settings_.prefEnablePopupHelp);

    if (!window_->LockWindow()) return;
    // The fonts are what drawing reads, and a start-up message may already be drawn in this
    // window: they are rescaled under its lock.
    ApplyFontSize();
    window_->DisableUpdates();
    // The root paints the window's background under everything: without it a closed panel
    // stays drawn in the window until something else draws there, and shows through the
    // next half see-through panel.
    auto* root = new UIBackground(kWindowBackground, 0);
    root->SetName("editor");
    root->SetGroupType(UI_VERTICAL);
    root->SetSpacing(0);
    root->SetLimits(400, UI_UNBOUNDED, 100, UI_UNBOUNDED, 1, 0);

    BuildStatusLine(root);
    for (int32_t page = 0; page < kPageCount; ++page) pages_[page] = BuildPage(root);
    pages_[kPageEdit]->SetFlags(pages_[kPageEdit]->Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS);
    pages_[kPageEdit]->SetName("workspace");
    pages_[kPageControllers]->SetName("controllers");
    pages_[kPagePresets]->SetName("presets");
    pages_[kPagePresets]->SetMargins(10, 10, 10, 10);
    pages_[kPageControllers]->SetMargins(10, 10, 10, 10);
    for (int32_t page = kPageControllers; page < kPageCount; ++page) pages_[page]->Hide();
    page_ = kPageEdit;
    pageButtons_[kPageEdit]->SetStateQuiet(1);

    window_->SetRootElement(root, false, true, false);
    BuildWorkspace();
    // The browser opens on the user's own presets.
    browser_->Place(PageElement(kPagePresets));
    ApplyPresetFilter();
    browser_->SetupPresetsBrowser(presets_->RootPath() + "/" + PresetDB::kLocalPresetsFolder);
    BuildSettingsTabs();
    controllers_->Setup(PageElement(kPageControllers));
    window_->EnableUpdates();
    window_->SetInitialSize(width, height);
    window_->UnlockWindow();
    RefreshStatus();

    // Folders and banks the preset store left out are named once, as the window comes up;
    // a first start's welcome waits until the message has gone.
    const PString refused = presets_ != nullptr ? presets_->RefusalMessage() : PString();
    if (!refused.IsEmpty() && window_->LockWindow()) {
        UIWindowBase::ShowErrorMessageString(window_, refused);
        window_->UnlockWindow();
    }

    if (settings_.welcomeMsgShown == 0) {
        welcome_->Greet();
        settings_.welcomeMsgShown = 1;
    }
    if (infoRefresh_ == nullptr) {
        infoRefresh_ = std::make_unique<InfoRefresh>(
            window_->GetTimerManager(), midiStartsInfoRefresh_ ? engine_ : nullptr,
            [handle = handle_] {
                EditorHandle<OrvexEditor>::Hold editor(handle.get());
                return editor && editor->UpdateInfo();
            });
    }
}

void OrvexEditor::BuildStatusLine(UIElement* root) {
    UIElement* line = UIElement::UIElementGroup(UI_HORIZONTAL, "statusline", 0, 0);
    line->SetMargins(6, 4, 6, 4);
    line->SetSpacing(4);
    for (int32_t page = 0; page < kPageCount; ++page) {
        UIButton* button = UIButton::UIButtonWithHandler(
            kPageNames[page], [this, page](UIButton*) { SelectPage(page); });
        // A radio row: the shown page's button stays on whatever the pointer does, and a
        // click on it changes nothing.
        button->SetButtonFlags(kButtonToggle | kButtonRadio);
        pageButtons_[page] = button;
        line->AddChild(button);
    }
    statusLine_->Build(line);
    root->AddChild(line);
}

UIElement* OrvexEditor::BuildPage(UIElement* root) {
    // Weight 0: a group shares the root's room in proportion to what it prefers, and a
    // weight would hand it only what is left after that (nothing), one pixel high.
    UIElement* page = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    page->SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0);
    page->SetFlags(page->Flags() | kPageFlags);
    root->AddChild(page);
    return page;
}

UIElement* OrvexEditor::PageElement(int32_t page) const {
    return page >= 0 && page < kPageCount ? pages_[page] : nullptr;
}

UIButton* OrvexEditor::PageButton(int32_t page) const {
    return page >= 0 && page < kPageCount ? pageButtons_[page] : nullptr;
}

void OrvexEditor::SelectPage(int32_t page) {
    if (page == page_ || page < 0 || page >= kPageCount || window_ == nullptr) return;
    if (!window_->LockWindow()) return;
    for (int32_t i = 0; i < kPageCount; ++i) {
        if (pageButtons_[i] != nullptr) pageButtons_[i]->SetStateQuiet(i == page ? 1 : 0);
    }
    UIElement* shown = PageElement(page);
    for (int32_t i = 0; i < kPageCount; ++i) {
        UIElement* element = PageElement(i);
        if (element != nullptr && element != shown && !element->IsHidden()) element->Hide();
    }
    if (shown != nullptr && shown->IsHidden()) shown->Show();
    page_ = page;
    // The assignments may have changed anywhere since the list was last shown.
    if (page == kPageControllers) UpdateControllerList();
    window_->ScheduleLayout(nullptr, 0, PPoint());
    window_->UnlockWindow();
}
