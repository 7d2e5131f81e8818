// The main window's content: the fonts, the root, the status line and the pages, and the
// welcome panel.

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

namespace {

constexpr uint32_t kWindowBackground = 0xf00000;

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
    // A message panel sized in the fonts as they were would cut its text.
    window_->FitMessagePanels();
    window_->DisableUpdates();
    // The root paints the window's background under everything: without it a closed panel
    // stays drawn in the window until something else draws there, and shows through the
    // next half see-through panel.
    auto* root = new UIBackground(kWindowBackground, 0);
    root->SetName("editor");
    root->SetGroupType(UI_VERTICAL);
    root->SetSpacing(0);
    root->SetLimits(400, UI_UNBOUNDED, 100, UI_UNBOUNDED, 1, 0);

    pages_.BuildStatusLine(root, [this](UIElement* line) { screens_.statusLine->Build(line); });
    pages_.BuildPages(root);

    window_->SetRootElement(root, false, true, false);
    BuildWorkspace();
    // The browser opens on the user's own presets.
    screens_.browser->Place(PageElement(kPagePresets));
    ApplyPresetFilter();
    screens_.browser->SetupPresetsBrowser(presets_->RootPath() + "/" +
                                          PresetDB::kLocalPresetsFolder);
    BuildSettingsTabs();
    screens_.controllers->Setup(PageElement(kPageControllers));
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
        screens_.welcome->Greet();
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
