// The Partial Editor panel's wavetable imports: the file panels of the set-up pop-up, the
// drop on the panel, the frame and complete dialogs, and the workspace's dialog that makes
// a new source.

#include <memory>
#include <string>

#include "base/messaging/PMessage.h"
#include "editor/context/EditorSettings.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/workspace/PartialImports.h"
#include "editor/workspace/UISourcePartials.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/control/MIDIParameter.h"
#include "engine/processors/sources/SourcePartials.h"
#include "platform/MessageBox.h"
#include "synth/analysis/AudioSample.h"
#include "synth/partials/Partials.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/dialogs/UIFilePanel.h"
#include "ui/widgets/UIButton.h"

namespace {

// Loads an audio file, shows an importer dialog for it and, when the dialog reports back, analyses
// the samples into keyframes and installs them. The file panel and the drop both lead to
// OpenImporter with a dialog for this panel's module, while the workspace's dialog makes a module
// of its own. The callbacks get the sample and the chosen cycle size and harmonics from the
// dialog, and close the top layer as their last step.
constexpr float kPassingTimeSeconds = 2.0f;
constexpr int32_t kPanelHarmonics = 300;
constexpr int32_t kWorkspaceHarmonics = 500;
constexpr const char* kDropError =
    "Error loading file.\nMake sure it is a supported wavetable format.";

// Null stands for a null path, a failed load and a file with no frames alike, so a sample that is
// returned has at least one frame. The path is tested first, before a string is made from it.
std::shared_ptr<AudioSample> LoadSample(const char* path) {
    auto sample = std::make_shared<AudioSample>();
    if (path == nullptr || sample->LoadFile(PString(path)) != 0 || sample->FrameCount() == 0)
        return nullptr;
    return sample;
}

// The timeline runs from the first frame to the last in two seconds.
void AddPassingTime(SourcePartials& module) {
    // A module that gives no timeline parameter is left without a controller.
    if (MIDIParameter* parameter = module.TimelineParameter())
        parameter->AddPassingTimeController(kPassingTimeSeconds,
                                            module.GetVirtualControllerRoster());
}

}  // namespace

// Static, so panels share these states, while the frame dialog, the complete dialog and the
// workspace's dialog each have a separate one and do not disturb each other's choices.
WaveTableImportState UISourcePartials::frameImportState;
WaveTableImportState UISourcePartials::completeImportState;
WaveTableImportState UISourcePartials::workspaceImportState;

UIElement* UISourcePartials::BuildWaveTableImporter(std::shared_ptr<AudioSample> sample) {
    return new WaveTableImporter(
        WaveTableImporter::kFrame, frameImportState, std::move(sample), kWorkspaceHarmonics,
        [this](AudioSample& file, const WaveTableImportState& state) {
            ImportedKeyframes made;
            made.sets.push_back(std::make_unique<Partials>());
            made.positions.push_back(0.0f);
            // The start is counted in samples: frame 3 with a cycle of 2048 starts at 6144, and
            // 2048 samples are analysed from there. The result is one set at position 0.
            AnalyzeWaveFrame(file, state.currentFrame * state.cycleSize, state.cycleSize,
                             state.harmonics, *made.sets[0]);
            if (InstallKeyframes(Module(), made, false)) ShowImported(true);
            // The dialog closes whether or not the install succeeded; a refusal just leaves the
            // views as they were.
            if (UIWindowBase* window = Window()) window->CloseTopLayer(true);
        });
}

UIElement* UISourcePartials::BuildCompleteWaveTableImporter(std::shared_ptr<AudioSample> sample) {
    return new WaveTableImporter(
        WaveTableImporter::kComplete, completeImportState, std::move(sample), kPanelHarmonics,
        [this](AudioSample& file, const WaveTableImportState& state) {
            ImportedKeyframes made;
            KeyframesFromWaveTable(file, state.cycleSize, state.harmonics, made);
            if (InstallKeyframes(Module(), made, true, true)) {
                MIDIParameter* parameter = source->TimelineParameter();
                // A timeline that already has a controller keeps it alone; adding passing time as
                // well would have two of them driving the same parameter.
                if (parameter != nullptr && !parameter->HasControllers()) AddPassingTime(*source);
                // Shown anew without closing pop-ups: this dialog is one, still running.
                ShowImported(true);
            }
            if (UIWindowBase* window = Window()) window->CloseTopLayer(true);
        });
}

// Works without a panel: the callback captures the workspace instead of `this`, so it does not
// depend on a partial editor being open.
UIElement* UISourcePartials::BuildCompleteWaveTableImporter(UIWorkspace* workspace,
                                                            std::shared_ptr<AudioSample> sample) {
    return new WaveTableImporter(
        WaveTableImporter::kComplete, workspaceImportState, std::move(sample), kWorkspaceHarmonics,
        [workspace](AudioSample& file, const WaveTableImportState& state) {
            ImportedKeyframes made;
            KeyframesFromWaveTable(file, state.cycleSize, state.harmonics, made);
            // Filled before any sound plays it: no other thread reads it yet.
            auto* module = new SourcePartials();
            InstallKeyframes(ModuleHandle(module, nullptr), made, true);
            UIWindowBase* window = workspace != nullptr ? workspace->Window() : nullptr;
            // The null test comes first, so InsertProcessor is not called without a workspace. In
            // both failing cases the new module has no other owner and is deleted here; after a
            // successful insert it must not be.
            if (workspace == nullptr ||
                workspace->InsertProcessor(module, nullptr, nullptr, nullptr) == nullptr) {
                delete module;
            } else {
                AddPassingTime(*module);
            }
            if (window != nullptr) window->CloseTopLayer(true);
        });
}

// The anchor places the dialog and the opener tells where it came from. A null opener, as with a
// drop, means there is no set-up pop-up to close, so no close handler is set; a layer of 0 is
// treated as no dialog.
void UISourcePartials::OpenImporter(PRect anchor, UIElement* content, UIElement* opener) {
    const int32_t layer = OpenPopupAt(anchor, 1, content, opener);
    UIWindowBase* window = Window();
    if (layer == 0 || window == nullptr || opener == nullptr) return;
    // The dialog's end closes the set-up pop-up it was started from, and only that one: a
    // dialog closed because that pop-up went finds it gone already.
    const UIElementWatcher setUp(setUpButton);
    window->SetLayerCloseHandler(layer, [window, setUp](int32_t) {
        if (UIElement* button = setUp.Get()) window->CloseLayersOpenedWithin(button);
    });
}

void UISourcePartials::OpenWaveTablePanel(UIButton* anchor, bool complete) {
    EditorSettings* settings = Settings();
    UIWindowBase* window = Window();
    std::shared_ptr<bool> present = present_;
    // A watcher is captured, not the button itself, since the button may be deleted before the
    // completion runs; Get() then gives null.
    const UIElementWatcher from(anchor);
    auto completion = [this, present, from, window, complete](UIFilePanel* panel) {
        const std::string path = panel->Path();
        std::shared_ptr<AudioSample> sample = LoadSample(path.c_str());
        // Loading and the error box come before the lock, so the window is not held while the user
        // reads the message.
        if (sample == nullptr) platform::ShowMessageBox("An error occurred!", "File open error!");
        UIWindowLockGuard guard(window, false);
        if (!guard.Locked() || !*present) return;
        UISourcePartials* me = this;
        if (EditorSettings* s = me->Settings()) s->lastWavetablePath = path.c_str();
        // Left after the path is stored, so a file that failed to load is still where the next
        // file panel starts.
        if (sample == nullptr) return;
        // The button went when its pop-up closed while the file panel was open.
        UIElement* button = from.Get();
        const PRect frame = button != nullptr ? button->Frame() : me->Frame();
        // An empty rectangle at the middle of the lower edge: a frame with left 100, width 80 and
        // bottom 50 gives x 140 and y 50 for both corners, so the dialog is anchored to a point
        // below the button.
        const PRect anchorAt(frame.left + frame.Width() / 2, frame.bottom,
                             frame.left + frame.Width() / 2, frame.bottom);
        me->OpenImporter(anchorAt,
                         complete ? me->BuildCompleteWaveTableImporter(sample)
                                  : me->BuildWaveTableImporter(sample),
                         button);
    };
    filePanel_ = std::make_unique<UIFilePanel>(
        0, settings != nullptr ? settings->lastWavetablePath.String() : "", nullptr,
        complete ? "Import Wavetable File" : "Import Frame From Wavetable File", completion);
    filePanel_->SetFileTypes("Audio Files (*.wav, *.aif, *.aiff):*.wav;*.aif;*.aiff:All Files:*.*");
    filePanel_->Go(window);
}

void UISourcePartials::MessageDropped(PPoint where, PMessage* message) {
    const char* path = nullptr;
    // Checked from left to right: the type before the field, and the path for null even after
    // FindString reports success. Other messages are ignored without an error.
    if (message == nullptr || message->what != FourCC("_DRP") ||
        message->FindString("file", &path) != 0 || path == nullptr)
        return;
    std::shared_ptr<AudioSample> sample = LoadSample(path);
    if (sample == nullptr) {
        UIWindowBase::ShowErrorMessage(Window(), kDropError);
        return;
    }
    // The drop point serves as an empty anchor, and a dropped file is offered as a complete
    // wavetable, not as a single frame.
    OpenImporter(PRect(where.x, where.y, where.x, where.y), BuildCompleteWaveTableImporter(sample),
                 nullptr);
}
