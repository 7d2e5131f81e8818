// The browser's part of the online exchange: the download of everyone's shared presets at
// start, and showing them once they are in.

#include <functional>
#include <utility>

#include "editor/context/EditorSettings.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/PresetBrowser.h"
#include "ui/core/window/UIWindowBase.h"

void PresetBrowser::StartOnlinePresets(std::function<void(bool)> arrived) {
    if (presets_ == nullptr || presets_->RootPath().IsEmpty() ||
        Settings().loadOnlinePresets == 0 || Settings().presetServer.IsEmpty() ||
        presets_->OnlineLoading()) {
        return;
    }
    presets_->GetOrCreateNode(presets_->RootPath() + "/" + PresetDB::kOnlinePresetsFolder);
    presets_->SetOnlineLoading(true);
    // Called on the download's thread.
    presets_->LoadSharedPresets(
        [arrived = std::move(arrived)](int32_t result) { arrived(result == 0); });
}

void PresetBrowser::OnlinePresetsArrived(bool loaded) {
    if (!loaded) {
        UIWindowBase::ShowErrorMessage(Window(), kOnlinePresetsError);
        return;
    }
    // "Online Presets" has its presets now: a browser already built shows them (one built
    // later reads them as it is built).
    if (browser_.banksList == nullptr) return;
    PresetStoreChanged();
}
