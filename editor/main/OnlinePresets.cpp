// The editor's part of the online exchange: the servers and time-outs from its settings,
// and the download of everyone's shared presets at start.

#include <memory>

#include "editor/context/presets/PresetDB.h"
#include "editor/main/OrvexEditor.h"
#include "platform/Https.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

int32_t Milliseconds(float seconds) {
    if (!(seconds > 0.001f)) return 1;
    if (seconds > 3600.0f) return 3600 * 1000;
    return static_cast<int32_t>(seconds * 1000.0f + 0.5f);
}

}  // namespace

void OrvexEditor::ApplyHttpsSettings() {
    platform::HttpsSettings https;
    https.presetHost = settings_.presetServer.String();
    https.updateHost = settings_.updateServer.String();
    https.extraCaFile = settings_.httpsCertificateFile.String();
    https.connectTimeoutMs = Milliseconds(settings_.httpsConnectTimeout);
    https.requestTimeoutMs = Milliseconds(settings_.httpsRequestTimeout);
    platform::SetHttpsSettings(https);
}

void OrvexEditor::StartOnlinePresets() {
    if (presets_ == nullptr || presets_->RootPath().IsEmpty() || settings_.loadOnlinePresets == 0 ||
        settings_.presetServer.IsEmpty() || presets_->OnlineLoading()) {
        return;
    }
    presets_->GetOrCreateNode(presets_->RootPath() + "/" + PresetDB::kOnlinePresetsFolder);
    presets_->SetOnlineLoading(true);
    // Called on the download's thread: the window hears of it on its own.
    std::shared_ptr<EditorHandle<OrvexEditor>> handle = handle_;
    presets_->LoadSharedPresets([handle](int32_t result) {
        EditorHandle<OrvexEditor>::Hold editor(handle.get());
        if (!editor) return;
        uint32_t what = result == 0 ? kWhatOnlinePresets : kWhatOnlinePresetsFailed;
        editor->windowLife_.Visit([what](UIWindowBase* window) { window->PostMessage(what); });
    });
}

void OrvexEditor::OnlinePresetsArrived(bool loaded) {
    if (!loaded) {
        UIWindowBase::ShowErrorMessage(window_, kOnlinePresetsError);
        return;
    }
    // "Online Presets" has its presets now: a browser already built shows them (one built
    // later reads them as it is built).
    if (browser_.banksList == nullptr) return;
    PresetStoreChanged();
}
