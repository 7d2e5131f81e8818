// The status line's preset, preview, volume, level and tempo parts, and bringing them up
// to date after the current sound or preset changed.

#include <cmath>

#include "base/messaging/PMessage.h"
#include "editor/main/OrvexEditor.h"
#include "editor/main/PreviewOptions.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPreviewManager.h"
#include "ui/controls/meters/UIAudioLevelDisplay.h"
#include "ui/controls/sliders/SliderFormats.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIRasterGraphics.h"
#include "ui/widgets/UIString.h"

namespace {

// Pointer modifier bits.
constexpr int32_t kCtrl = 0x2;
constexpr float kSilentDecibels = -100;
// The level meter's range on the status line; the volume panel's reaches down to -60.
constexpr float kStatusMeterMinimumDB = -50;
constexpr float kMeterMaximumDB = 12;
constexpr float kStatusMeterWidth = 96;
// As the status line's texts.
constexpr uint32_t kStatusIconColour = 0xffdddddd;

const char* const kPresetNameHelp =
    "Current preset being edited\n\nClick to set properties or to save changes";
const char* const kGenerateHelp = "Generate new preset, or mutate current preset";
const char* const kPreviewHelp = "Preview current preset.\nRight-click to edit preview options.";
const char* const kVolumeHelp =
    "Preset Volume\n\nAdjust during preset editing to avoid clipping.\nThis setting is saved "
    "with the preset.";

float TextWidth(const char* text) {
    return static_cast<float>(PFontEngine::Instance()->StringWidth(text));
}

// A button as wide as the widest text it shows, plus room for its edges.
UIButton* StatusButton(const char* label, const char* widest, const char* help) {
    auto* button = new UIButton(label, nullptr, nullptr);
    button->SetButtonFlags(kButtonToggle);
    button->SetFixedWidth(TextWidth(widest) + 16);
    button->SetHelpText(help);
    return button;
}

// A picture beside the text it stands for, centred in the row as the texts are.
UIElement* StatusIcon(uint32_t code, int32_t size) {
    const PBufferWindow* icon = GetIcon(code, kStatusIconColour, size, 0);
    if (icon == nullptr) return UIElement::UIElementLimits(0, 0, 0, 0, 0, 0, 0.5f);
    UIRasterGraphics* picture =
        UIRasterGraphics::UIRasterGraphicsFromBitmap(const_cast<PBufferWindow*>(icon), false);
    picture->SetLimits(-1, -1, -1, -1, 0, 0.5f);
    return picture;
}

}  // namespace

float OrvexEditor::DecibelsOfAmplitude(float amplitude) {
    return AmplitudeToDecibels(amplitude, kSilentDecibels);
}

PString OrvexEditor::VolumeText(float amplitude) {
    return PString::Format("%.1f dB", DecibelsOfAmplitude(amplitude));
}

PString OrvexEditor::TempoText(float bpm) {
    return PString::Format("%.2f BPM", bpm);
}

void OrvexEditor::AddPresetControls(UIElement* line) {
    const float h = PFontEngine::Instance()->LineHeight();
    status_.presetName =
        StatusButton(current_->name.String(), "Maximum Preset Name", kPresetNameHelp);
    status_.presetName->SetStyle(kStyleText | kStyleAlignLeft);
    status_.presetName->SetClickHandler([this](UIButton* button) { OpenPresetPanel(button); });
    line->AddChild(status_.presetName);

    // The page buttons' icons are a line high less 2; this one is 4 pixels smaller.
    status_.generate = CreateIconButton(IconCode("dice"), IconCode("dice"), false, kGenerateHelp,
                                        static_cast<int32_t>(h) - 6, 0, 0);
    status_.generate->SetClickHandler([this](UIButton* button) { GenerateClicked(button); });
    line->AddChild(status_.generate);
}

void OrvexEditor::AddOutputControls(UIElement* line) {
    const auto icon = static_cast<int32_t>(PFontEngine::Instance()->LineHeight()) - 2;
    status_.preview =
        CreateIconButton(IconCode("play"), IconCode("play"), false, kPreviewHelp, icon, 0, 0);
    // A right click opens the options and leaves the preview as it is.
    status_.preview->SetButtonFlags(kButtonToggle | kButtonIgnoreRight);
    status_.preview->SetClickHandler([this](UIButton* button) { PreviewClicked(button); });
    line->AddChild(status_.preview);

    line->AddChild(StatusIcon(IconCode("vol!"), icon));
    status_.volume = StatusButton("Vol: 0 dB", "-48.8 dB", kVolumeHelp);
    status_.volume->SetClickHandler([this](UIButton* button) { OpenMasterVolumePanel(button); });
    line->AddChild(status_.volume);

    status_.level = new UIAudioLevelDisplay(kStatusMeterMinimumDB, kMeterMaximumDB);
    BindLevelMeter(status_.level);
    status_.level->SetHelpText("Audio Level");
    status_.level->SetFixedWidth(kStatusMeterWidth);
    status_.level->SetFixedHeight(static_cast<float>(icon));
    status_.level->SetLimits(-1, -1, -1, -1, 0, 0.5f);
    line->AddChild(status_.level);
}

void OrvexEditor::AddTempoControls(UIElement* line) {
    const auto icon = static_cast<int32_t>(PFontEngine::Instance()->LineHeight()) - 2;
    line->AddChild(StatusIcon(IconCode("metr"), icon));
    const float tempo = engine_ != nullptr ? engine_->GetTempo() : 120.0f;
    status_.tempo = StatusButton(TempoText(tempo).String(), "120.00 BPM", "Tempo");
    status_.tempo->SetClickHandler([this](UIButton* button) { OpenTempoPanel(button); });
    line->AddChild(status_.tempo);
}

void OrvexEditor::BindLevelMeter(UIAudioLevelDisplay* meter) {
    if (engine_ == nullptr) return;
    meter->leftPeak = &engine_->peakHolds[0];
    meter->rightPeak = &engine_->peakHolds[1];
    meter->leftMaximum = &engine_->peakHolds[2];
    meter->rightMaximum = &engine_->peakHolds[3];
    meter->clipFlag = &engine_->clipped;
}

void OrvexEditor::GenerateClicked(UIButton* button) {
    if ((button->LastModifiers() & kCtrl) != 0) {
        // Ctrl: a random preset at once, no panel; the button does not stay on for it.
        GenerateRandomPreset();
        button->SetState(0);
        return;
    }
    PMessage open(kWhatGeneratePreset);
    SendToEditor(&open);
}

void OrvexEditor::PreviewClicked(UIButton* button) {
    if (button->LastButtons() == 2) {
        OpenPreviewOptions(button);
        return;
    }
    if (preview_ == nullptr) return;
    if (button->GetState() != 0) {
        preview_->Play();
    } else {
        preview_->Stop();
    }
}

void OrvexEditor::OpenPreviewOptions(UIButton* source) {
    if (window_ == nullptr) return;
    UIElement* content = CreatePreviewOptions(reinterpret_cast<uint8_t*>(&settings_.previewMode),
                                              reinterpret_cast<uint8_t*>(settings_.previewNotes));
    const UILayerOpener scope(source);
    if (window_->OpenStandardModalLayer(source->Frame(), 1, content, nullptr,
                                        UIWindowBase::kModalNoButtons, 0, nullptr, true, false,
                                        false, false, -1, -1, nullptr, nullptr) == 0)
        delete content;
}

Sound* OrvexEditor::EditedSound() const {
    SoundChannel* channel = engine_ != nullptr ? engine_->FindChannel(0) : nullptr;
    return channel != nullptr ? channel->sound : nullptr;
}

void OrvexEditor::Refresh() {
    RefreshWindow(true);
}

void OrvexEditor::RefreshStatus() {
    RefreshWindow(false);
}

void OrvexEditor::RefreshWindow(bool whole) {
    if (workspace_ == nullptr || window_ == nullptr || !window_->LockWindow()) return;
    window_->DisableUpdates();
    if (whole) window_->RelayoutLayers();
    if (status_.presetName != nullptr) status_.presetName->SetLabel(current_->name.String(), true);
    if (engine_ != nullptr) {
        int32_t generated = 0, rendered = 0;
        engine_->CountPartials(&generated, &rendered);
        if (partialsLabel_ != nullptr)
            partialsLabel_->SetText(FormatCount(rendered).String(), true);
        if (voicesLabel_ != nullptr)
            voicesLabel_->SetText(PString::Format("%d", engine_->CountActiveVoices()).String(),
                                  true);
        if (status_.volume != nullptr)
            status_.volume->SetLabel(VolumeText(engine_->GetVolume()).String(), true);
        if (status_.tempo != nullptr)
            status_.tempo->SetLabel(TempoText(engine_->GetTempo()).String(), true);
    }
    // The workspace rebuilds its boxes for the sound as it is now.
    if (whole) {
        if (Sound* sound = EditedSound()) workspace_->SetSound(sound);
    }
    window_->ScheduleLayout(nullptr, 0, PPoint());
    window_->EnableUpdates();
    window_->UnlockWindow();
}
