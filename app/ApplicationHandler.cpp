#include "app/ApplicationHandler.h"

#include "app/OrvexApp.h"
#include "base/messaging/PApplication.h"
#include "base/messaging/PMessage.h"
#include "platform/MessageBox.h"

const char* const kProgramName = "Vorl";
#if defined(__aarch64__)
const char* const kProgramVersion = "1.5.4 (arm64)";
#else
const char* const kProgramVersion = "1.5.4 (x64)";
#endif
const char* const kProgramBuildDate = "Sep  6 2025";

namespace {

// Written only on "APP".
bool gQuitting = false;
PString gPendingFilePath;
PString gSignature;

void KeepPendingFile(PMessage* message) {
    const char* word = message->GetString("argv", 1);
    // An option, or an empty word, names no file.
    if (word == nullptr || word[0] == '-' || word[0] == 0) return;
    gPendingFilePath = word;
}

void ShowAlert(PMessage* message) {
    const char* text = message->GetString("msg");
    const char* title = message->GetString("title");
    // There is no editor window yet to show it in.
    platform::ShowMessageBox(title != nullptr ? title : "Warning",
                             text != nullptr ? text : "An unspecified error occured.");
}

}  // namespace

void NoProgress(const char*, bool) {}

const PString& PendingFilePath() {
    return gPendingFilePath;
}

const PString& ApplicationSignature() {
    return gSignature;
}

int RunApplication(PApplication* app) {
    gSignature = "x-vnd.Vorl";
    // A process may run one application after another; each starts afresh.
    gQuitting = false;
    app->AddMessageHandler(kWhatAny, &HandleApplicationMessage, app);
    app->Run();
    return 0;
}

bool HandleApplicationMessage(void*, PMessage* message) {
    switch (message->what) {
        case kWhatArguments:
            KeepPendingFile(message);
            return true;
        case kWhatReadyToRun:
            AppStartUp(&NoProgress);
            return true;
        case kWhatQuitProgram:
            AppCleanUp(&NoProgress);
            return true;
        case kWhatAlert:
            ShowAlert(message);
            return true;
        default:
            return false;
    }
}

void AppStartUp(const StartupProgress& progress) {
    PApplication* app = PApplication::Current();
    if (app == nullptr || CurrentOrvexApp() != nullptr) return;
    PString title = PString::Format("Initializing %s Version %s built %s", kProgramName,
                                    kProgramVersion, kProgramBuildDate);
    progress(title.String(), false);
    progress("Loading preferences", true);
    // A missing or unreadable file leaves the settings empty: every value keeps its default.
    app->LoadSettingsFile(app->DefaultSettingsFilePath().String(), true);
    new OrvexApp(&app->settings);
}

void AppCleanUp(const StartupProgress& progress) {
    if (gQuitting) return;
    progress("Cleaning up...", false);
    progress("Cleanup #2", false);
    gQuitting = true;
    progress("Closing editor...", false);
    PApplication* app = PApplication::Current();
    OrvexApp* object = CurrentOrvexApp();
    if (object != nullptr && app != nullptr) object->SaveAppSettings(&app->settings);
    // Whatever cannot be saved is named in one message; the last state is still written
    // after a failed settings save.
    PString unsaved;
    if (app != nullptr) app->SaveSettingsFile(true, &unsaved);
    if (object != nullptr) object->CollectSaveFailures(&unsaved);
    delete object;
    if (!unsaved.IsEmpty()) platform::ShowMessageBox("File Write Error", unsaved.String());
    progress("Posting Quit message...", false);
    if (app != nullptr) app->PostMessage(kWhatQuitRequest);
    progress("Done.", true);
    progress("Clean up fininshed...", false);
}
