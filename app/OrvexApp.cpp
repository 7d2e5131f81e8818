#include "app/OrvexApp.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "app/AppEditorHooks.h"
#include "app/ApplicationHandler.h"
#include "app/RenderDriverSetting.h"
#include "base/files/PFile.h"
#include "base/messaging/PApplication.h"
#include "base/messaging/PMessage.h"
#include "base/system/CPUFeatures.h"
#include "base/threads/SystemTime.h"
#include "engine/sound/ProcessorReport.h"
#include "engine/sound/SoundManager.h"
#include "platform/FileSystem.h"
#include "platform/KeyboardState.h"
#include "platform/MessageBox.h"
#include "platform/SdlVideo.h"

namespace {

std::atomic<OrvexApp*> gApplicationObject{nullptr};

// Copies of last states that could not be used: the newest and the ones before it.
constexpr int32_t kKeptDamagedLastStates = 5;

// Lets a block in flight finish before the engine is read for the last state.
constexpr int64_t kRenderSettleMicroseconds = 10000;

PString SettingsFolderPath() {
    return DataFolderPath() + "/Settings";
}

}  // namespace

OrvexApp* CurrentOrvexApp() {
    return gApplicationObject.load();
}

OrvexApp::OrvexApp(PMessage* settings) : Context(settings, "app", false, kDefaultPriority) {
    gApplicationObject.store(this);
    LogLibraryMessages();
    WriteProcessorReport();
#if defined(__x86_64__) || defined(__i386__)
    if (!HasCPUFeature(kCPUFeatureSSE3)) {
        platform::ShowMessageBox("Cannot run", "Processor with at least SSE3 support is required!");
        std::_Exit(0);
    }
#endif
    ReadFromContext(this);

    engine_ = new SoundManager(RenderThreadsToStart());
    engine_->renderingEnabled.store(false);

    LoadLastState();

    ApplyStartRenderer(settings, storedRenderDriver_, platform::GetModifierKeys());

    OpenAudioOutput();
    // After the output: while it is JACK, its client's MIDI port is one of the inputs.
    OpenMIDIInput();
    engine_->SetSampleRate(AudioSampleRateInUse());
    StartRenderThread();
    InstallMIDIHook();
    StartAudioOutput();
    ReportAudioOutput();
    ReportMIDIInputs();
    ReportLibraryMessages();
    if (!startupMessages_.IsEmpty()) {
        PString title = PString::Format("%s v%s", kProgramName, kProgramVersion);
        platform::ShowMessageBox(title.String(), startupMessages_.String());
    }
    engine_->renderingEnabled.store(true);
    if (void (*editor)(OrvexApp*) = CurrentAppEditorHooks().started) editor(this);
}

OrvexApp::~OrvexApp() {
    engine_->renderingEnabled.store(false);
    engine_->SetNotificationLooper(nullptr);
    SleepMicroseconds(kRenderSettleMicroseconds);
    SaveLastState();
    DeleteChildren();
    if (void (*editorSide)(OrvexApp*) = CurrentAppEditorHooks().ended) editorSide(this);
    StopAudioOutput();
    RemoveMIDIHook();
    delete engine_;
    engine_ = nullptr;
    DeleteAudioOutput();
    DeleteMIDIInput();
    RestoreLibraryMessages();
    OrvexApp* self = this;
    gApplicationObject.compare_exchange_strong(self, nullptr);
}

int32_t OrvexApp::RenderThreadsToStart() {
    const auto hardware = static_cast<int32_t>(std::thread::hardware_concurrency());
    if (hardware <= 0 || renderThreads_ <= hardware) return renderThreads_;
    startupMessages_ += PString::Format(
        "Stored render_threads %d is more than the %d hardware threads, %d are used\n",
        renderThreads_, hardware, hardware);
    return hardware;
}

void OrvexApp::SaveAppSettings(PMessage* settings) {
    storedRenderDriver_ = platform::RenderDriverName().c_str();
    if (void (*editorSide)(OrvexApp*, PMessage*) = CurrentAppEditorHooks().saveSettings)
        editorSide(this, settings);
    SaveSettings(settings);
}

PRect OrvexApp::LastWindowFrame() const {
    return PRect(lastWindowX_, lastWindowY_, lastWindowX_ + lastWindowWidth_,
                 lastWindowY_ + lastWindowHeight_);
}

PRect OrvexApp::StoredWindowFrame(const PMessage& settings) {
    float x = kFirstWindowFrame.left, y = kFirstWindowFrame.top;
    float width = kFirstWindowFrame.Width(), height = kFirstWindowFrame.Height();
    settings.FindFloat("last_window_x", &x);
    settings.FindFloat("last_window_y", &y);
    settings.FindFloat("last_window_width", &width);
    settings.FindFloat("last_window_height", &height);
    return PRect(x, y, x + width, y + height);
}

void OrvexApp::SetLastWindowFrame(PRect frame) {
    lastWindowX_ = frame.left;
    lastWindowY_ = frame.top;
    lastWindowWidth_ = frame.Width();
    lastWindowHeight_ = frame.Height();
}

void OrvexApp::WriteProcessorReport() {
    PString report = GetProcessorInfoText();
    PBuffer text;
    text.WriteBytes(report.String(), report.Length());
    // The data folder may not exist yet on a first start; the report is then skipped.
    text.SaveToFile(DataFolderPath() + "/ProcessorInfo.txt");
}

void OrvexApp::LoadLastState() {
    if ((platform::GetModifierKeys() & platform::kModifierCtrl) != 0) {
        // The message names what asked for the safe start: a user who set the variable
        // pressed no key.
        const bool held = (platform::StandInModifierKeys() & platform::kModifierCtrl) == 0;
        startupMessages_ += held ? "Control pressed, skipped loading last edited preset\n"
                                 : "VORL_START_SAFE set, skipped loading last edited preset\n";
        startedSafe_ = true;
        engine_->CreateDefaultSound();
        return;
    }
    const PString path = SettingsFolderPath() + "/laststate";
    PBuffer state;
    if (state.LoadFromFile(path) != 0) {
        // Only a state that is not there may simply be written at quit; one that cannot be
        // read (too large, a read error, no memory, a folder that may not be searched) is
        // the user's sound all the same.
        if (!platform::PathIsAbsent(path.String())) {
            const PString kept = KeepDamagedLastState(path);
            platform::ShowMessageBox(
                "Error",
                kept.IsEmpty()
                    ? PString::Format("The last state\n%s\ncould not be read; it was left as it "
                                      "is and will not be written over.",
                                      path.String())
                          .String()
                    : PString::Format("The last state\n%s\ncould not be read; it was kept as "
                                      "%s.",
                                      path.String(), kept.String())
                          .String());
        }
        engine_->CreateDefaultSound();
        return;
    }
    if (state.size <= 0) {  // nothing was stored
        engine_->CreateDefaultSound();
        return;
    }
    if (engine_->Unflatten(state) != 0) {
        const PString kept = KeepDamagedLastState(path);
        platform::ShowMessageBox(
            "Error", kept.IsEmpty()
                         ? PString::Format("Error when loading previous preset!\nThe last state\n%s"
                                           "\nwas left as it is and will not be written over.",
                                           path.String())
                               .String()
                         : PString::Format("Error when loading previous preset!\nThe last state "
                                           "was kept as %s.",
                                           kept.String())
                               .String());
        engine_->CreateDefaultSound();
    } else {
        soundFromLastState_ = true;
        state.ReadRestInto(presetRecord_);
    }
}

void OrvexApp::KeepRefusedLastState() {
    if (!soundFromLastState_) return;
    // The record named the preset the sound came from; it is kept for the user to look at.
    const PString path = SettingsFolderPath() + "/laststate";
    const PString kept = KeepDamagedLastState(path);
    platform::ShowMessageBox(
        "Error",
        kept.IsEmpty()
            ? PString::Format(
                  "The preset record of the last state\n%s\ncould not be read: its "
                  "sound was restored as a new preset. The last state was left as it is "
                  "and will not be written over.",
                  path.String())
                  .String()
            : PString::Format("The preset record of the last state could not be read: its sound "
                              "was restored as a new preset. The last state was kept as %s.",
                              kept.String())
                  .String());
}

PString OrvexApp::KeepDamagedLastState(const PString& path) {
    // The newest copy is "laststate.bad", older ones "laststate.bad.1" (the one before) and
    // up; each move refuses to replace, so no copy is lost to a move that went wrong.
    const PString kept = path + ".bad";
    auto older = [&kept](int32_t n) { return PString::Format("%s.%d", kept.String(), n); };
    platform::RemoveTree(older(kKeptDamagedLastStates - 1).String());
    for (int32_t n = kKeptDamagedLastStates - 2; n >= 1; --n)
        platform::MovePath(older(n).String(), older(n + 1).String());
    platform::MovePath(kept.String(), older(1).String());
    if (platform::MovePath(path.String(), kept.String())) return kept;
    lastStateKept_ = true;
    return PString();
}

void OrvexApp::SaveLastState() {
    if (lastStateKept_) return;
    PBuffer state;
    engine_->Flatten(state);
    bool (*editor)(PBuffer*) = CurrentAppEditorHooks().saveState;
    if (editor == nullptr || !editor(&state)) state.Append(presetRecord_);
    PString folder = SettingsFolderPath();
    CreateDirectoryPath(folder.String());
    const PString path = folder + "/laststate";
    // The file on disk is left as it was; the user must learn that this sound was not kept.
    if (state.SaveToFile(path) == 0) return;
    PString text = PString::Format("Cannot save last state into\n%s", path.String());
    if (saveFailures_ != nullptr) {
        if (!saveFailures_->IsEmpty()) *saveFailures_ += "\n\n";
        *saveFailures_ += text;
    } else {
        platform::ShowMessageBox("File Write Error", text.String());
    }
}
