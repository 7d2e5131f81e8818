// The status line's preset, preview, volume, level and tempo parts, and bringing them up
// to date after the current sound or preset changed.

#include "editor/main/StatusLine.h"

#include <cmath>

#include "editor/context/EditorSettings.h"
#include "editor/context/presets/SynthPreset.h"
#include "editor/main/EditingContext.h"
#include "editor/main/PreviewOptions.h"
#include "editor/workspace/UIWorkspace.h"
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
// The decibel value given for silence, since the logarithm of a zero amplitude has no finite
// value.
constexpr float kSilentDecibels = -100;
// The level meter's range on the status line; the volume panel's reaches down to -60.
constexpr float kStatusMeterMinimumDB = -50;
constexpr float kMeterMaximumDB = 12;
constexpr float kStatusMeterWidth = 96;
// As the status line's texts.
constexpr uint32_t kStatusIconColour = 0xffdddddd;
constexpr uint32_t kStatusTextColour = 0xffdddddd;
// A weight below -3 leaves an element's weight as it is.
constexpr float kKeepWeight = -10;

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
    // A toggle button changes its state on a click, so the code that handles the click has to
    // switch it off again when nothing stays open.
    button->SetButtonFlags(kButtonToggle);
    // The fixed width keeps the neighbours in place when the label changes, for example from "0.0
    // dB" to "-48.8 dB".
    button->SetFixedWidth(TextWidth(widest) + 16);
    button->SetHelpText(help);
    return button;
}

// A picture beside the text it stands for, centred in the row as the texts are.
UIElement* StatusIcon(uint32_t code, int32_t size) {
    const PBufferWindow* icon = GetIcon(code, kStatusIconColour, size, 0);
    // An unknown icon gives an empty element of no size, so callers can add the result without a
    // null test.
    if (icon == nullptr) return UIElement::UIElementLimits(0, 0, 0, 0, 0, 0, 0.5f);
    UIRasterGraphics* picture =
        UIRasterGraphics::UIRasterGraphicsFromBitmap(const_cast<PBufferWindow*>(icon), false);
    picture->SetLimits(-1, -1, -1, -1, 0, 0.5f);
    return picture;
}

}  // namespace

// Fills the line from left to right in the order of the calls, so moving a call moves its part on
// screen. The line is stored first because the two lambdas add to statusLine_.
void StatusLine::Build(UIElement* line) {
    statusLine_ = line;
    // The counts' texts are centred in the row as the buttons' are, and each count keeps a
    // gap of half a line from the next label.
    const float gap = std::round(PFontEngine::Instance()->LineHeight() / 2);
    auto addGap = [this, gap] {
        statusLine_->AddChild(UIElement::UIElementLimits(0, gap, gap, 1, 1, UI_NO_RESIZE, 0));
    };
    addGap();
    AddPresetControls(statusLine_);
    // The spacer without an upper width takes up the free room, which pushes the output, count and
    // tempo parts to the right end.
    statusLine_->AddChild(UIElement::UIElementLimits(0, 10, UI_UNBOUNDED, 1, 1, 1, 0));
    AddOutputControls(statusLine_);
    addGap();
    // Returns the label it added, so that the two counts can be kept for later updates while their
    // captions are not.
    auto text = [this](const char* shown) {
        UIString* label = UIString::UIStringPlain(shown, true)->SetColor(kStatusTextColour);
        label->SetLimits(-1, -1, -1, -1, kKeepWeight, 0.5f);
        statusLine_->AddChild(label);
        return label;
    };
    text("Partials:");
    partialsLabel_ = text("0");
    addGap();
    text("Voices:");
    voicesLabel_ = text("0");
    addGap();
    AddTempoControls(statusLine_);
}

// Shared by the label text and the volume panel's slider, so both agree on the decibels for an
// amplitude: 1.0 is 0 dB and 0.5 about -6 dB.
float StatusLine::DecibelsOfAmplitude(float amplitude) {
    return AmplitudeToDecibels(amplitude, kSilentDecibels);
}

PString StatusLine::VolumeText(float amplitude) {
    return PString::Format("%.1f dB", DecibelsOfAmplitude(amplitude));
}

// Two decimals, so 120 gives "120.00 BPM", the same text that sets the tempo button's width.
PString StatusLine::TempoText(float bpm) {
    return PString::Format("%.2f BPM", bpm);
}

void StatusLine::AddPresetControls(UIElement* line) {
    const float h = PFontEngine::Instance()->LineHeight();
    // "Maximum Preset Name" is never shown; it is measured to fix the button's width, whatever the
    // length of the real name.
    status_.presetName = StatusButton(editing_.CurrentPreset().name.String(), "Maximum Preset Name",
                                      kPresetNameHelp);
    status_.presetName->SetStyle(kStyleText | kStyleAlignLeft);
    status_.presetName->SetClickHandler(
        [this](UIButton* button) { actions_.openPresetPanel(button); });
    line->AddChild(status_.presetName);

    // The page buttons' icons are a line high less 2; this one is 4 pixels smaller.
    status_.generate = CreateIconButton(IconCode("dice"), IconCode("dice"), false, kGenerateHelp,
                                        static_cast<int32_t>(h) - 6, 0, 0);
    status_.generate->SetClickHandler([this](UIButton* button) { GenerateClicked(button); });
    line->AddChild(status_.generate);
}

void StatusLine::AddOutputControls(UIElement* line) {
    const auto icon = static_cast<int32_t>(PFontEngine::Instance()->LineHeight()) - 2;
    status_.preview =
        CreateIconButton(IconCode("play"), IconCode("play"), false, kPreviewHelp, icon, 0, 0);
    // A right click opens the options and leaves the preview as it is.
    status_.preview->SetButtonFlags(kButtonToggle | kButtonIgnoreRight);
    status_.preview->SetClickHandler([this](UIButton* button) { PreviewClicked(button); });
    line->AddChild(status_.preview);

    line->AddChild(StatusIcon(IconCode("vol!"), icon));
    // "Vol: 0 dB" is a starting text that RefreshWindow replaces with the engine's volume; "-48.8
    // dB" just sets the width.
    status_.volume = StatusButton("Vol: 0 dB", "-48.8 dB", kVolumeHelp);
    status_.volume->SetClickHandler([this](UIButton* button) { OpenMasterVolumePanel(button); });
    line->AddChild(status_.volume);

    status_.level = new UIAudioLevelDisplay(kStatusMeterMinimumDB, kMeterMaximumDB);
    // Binding comes after the constructor and does nothing without an engine.
    BindLevelMeter(status_.level);
    status_.level->SetHelpText("Audio Level");
    status_.level->SetFixedWidth(kStatusMeterWidth);
    status_.level->SetFixedHeight(static_cast<float>(icon));
    status_.level->SetLimits(-1, -1, -1, -1, 0, 0.5f);
    line->AddChild(status_.level);
}

void StatusLine::AddTempoControls(UIElement* line) {
    const auto icon = static_cast<int32_t>(PFontEngine::Instance()->LineHeight()) - 2;
    line->AddChild(StatusIcon(IconCode("metr"), icon));
    const float tempo = Engine() != nullptr ? Engine()->GetTempo() : 120.0f;
    status_.tempo = StatusButton(TempoText(tempo).String(), "120.00 BPM", "Tempo");
    status_.tempo->SetClickHandler([this](UIButton* button) { OpenTempoPanel(button); });
    line->AddChild(status_.tempo);
}

// Hands the meter pointers into the engine, not copies, so it follows the values without further
// calls, and the engine has to outlive each bound meter. Entries 0 and 1 of peakHolds are the left
// and right peaks, 2 and 3 the left and right maxima.
void StatusLine::BindLevelMeter(UIAudioLevelDisplay* meter) {
    if (Engine() == nullptr) return;
    meter->leftPeak = &Engine()->peakHolds[0];
    meter->rightPeak = &Engine()->peakHolds[1];
    meter->leftMaximum = &Engine()->peakHolds[2];
    meter->rightMaximum = &Engine()->peakHolds[3];
    meter->clipFlag = &Engine()->clipped;
}

// A plain click leaves the button on and opens the generation panel through the action the editor
// supplied.
void StatusLine::GenerateClicked(UIButton* button) {
    if ((button->LastModifiers() & kCtrl) != 0) {
        // Ctrl: a random preset at once, no panel; the button does not stay on for it.
        actions_.generateRandomPreset();
        button->SetState(0);
        return;
    }
    actions_.openGeneration();
}

void StatusLine::PreviewClicked(UIButton* button) {
    // LastButtons() is 2 for a right click. This test comes before the preview manager's, so the
    // options open even when there is no manager to play with.
    if (button->LastButtons() == 2) {
        OpenPreviewOptions(button);
        return;
    }
    if (preview_ == nullptr) return;
    // The toggle has already happened when the handler runs, so a nonzero state means the user has
    // just switched the preview on.
    if (button->GetState() != 0) {
        preview_->Play();
    } else {
        preview_->Stop();
    }
}

void StatusLine::OpenPreviewOptions(UIButton* source) {
    if (Window() == nullptr) return;
    // The panel gets the addresses of the settings themselves and writes through them while it is
    // open: one byte at previewMode and 128 at previewNotes. The settings therefore have to
    // outlive the layer, and previewNotes has to keep the byte-per-note layout.
    UIElement* content = CreatePreviewOptions(reinterpret_cast<uint8_t*>(&Settings().previewMode),
                                              reinterpret_cast<uint8_t*>(Settings().previewNotes));
    const UILayerOpener scope(source);
    if (Window()->OpenStandardModalLayer(source->Frame(), 1, content, nullptr,
                                         UIWindowBase::kModalNoButtons, 0, nullptr, true, false,
                                         false, false, -1, -1, nullptr, nullptr) == 0)
        delete content;
}

// Brings the labels in line with the current preset and engine. With whole set, it also lays out
// the open layers again and hands the edited sound to the workspace.
void StatusLine::RefreshWindow(bool whole) {
    // The lock is tried last, so an early return for a missing workspace or window never leaves it
    // held.
    if (editing_.Workspace() == nullptr || Window() == nullptr || !Window()->LockWindow()) return;
    // Updates are held back until all labels and boxes have changed, so no half-refreshed line is
    // drawn. Each later path has to reach EnableUpdates and UnlockWindow, in that order.
    Window()->DisableUpdates();
    if (whole) Window()->RelayoutLayers();
    if (status_.presetName != nullptr)
        status_.presetName->SetLabel(editing_.CurrentPreset().name.String(), true);
    if (Engine() != nullptr) {
        int32_t generated = 0, rendered = 0;
        // CountPartials fills in both counts, but the line shows just the rendered one.
        Engine()->CountPartials(&generated, &rendered);
        if (partialsLabel_ != nullptr)
            partialsLabel_->SetText(FormatCount(rendered).String(), true);
        if (voicesLabel_ != nullptr)
            voicesLabel_->SetText(PString::Format("%d", Engine()->CountActiveVoices()).String(),
                                  true);
        if (status_.volume != nullptr)
            status_.volume->SetLabel(VolumeText(Engine()->GetVolume()).String(), true);
        if (status_.tempo != nullptr)
            status_.tempo->SetLabel(TempoText(Engine()->GetTempo()).String(), true);
    }
    // The workspace rebuilds its boxes for the sound as it is now.
    if (whole) {
        if (Sound* sound = editing_.EditedSound()) editing_.Workspace()->SetSound(sound);
    }
    // The layout is requested while updates are still off, before the window may draw again.
    Window()->ScheduleLayout(nullptr, 0, PPoint());
    Window()->EnableUpdates();
    Window()->UnlockWindow();
}

void StatusLine::ShowStatusHelp(const char* text) {
    if (Window() == nullptr) return;
    // The help appears at (10, 10) until the status line has been built, and at its centre after
    // that.
    PPoint where(10, 10);
    if (statusLine_ != nullptr) where = statusLine_->Frame().Center();
    Window()->ShowHelpText(text, where, statusLine_);
}

// Shortens counts from 10000 up so that the label stays narrow: 9999 stays "9999", 12340 gives
// "12.34K", 123456 gives "123.5K" and 1234567 gives "1.235M". Rounding can lengthen a text at the
// end of a range: 99999 gives "100.00K".
PString StatusLine::FormatCount(int32_t count) {
    if (count <= 9999) return PString::Format("%d", count);
    if (count <= 99999) return PString::Format("%.2fK", count * 0.001);
    if (count <= 999999) return PString::Format("%.1fK", count * 0.001);
    return PString::Format("%.3fM", count * 0.000001);
}

// Shows the current counts and any engine message, and returns whether there is still something to
// follow. Without an engine or a window, the caller's welcomeWaits comes back unchanged.
bool StatusLine::UpdateInfo(bool welcomeWaits) {
    if (Engine() == nullptr || Window() == nullptr) return welcomeWaits;
    int32_t generated = 0, rendered = 0;
    Engine()->CountPartials(&generated, &rendered);
    const PString partials = FormatCount(rendered);
    const int32_t voices = Engine()->CountActiveVoices();
    PString message;
    // TakeMessageText comes first in the condition because it fills message, which the second half
    // then tests for being empty.
    const bool hasMessage = Engine()->TakeMessageText(&message) && !message.IsEmpty();
    // Only the return value depends on this. With no voices, partials, message or waiting welcome
    // it is false, but the labels below are still set, so the last call leaves them at "0".
    const bool changing = welcomeWaits || voices > 0 || rendered > 0 || hasMessage;
    // A window that is closing shows nothing more.
    if (!Window()->LockWindow()) return false;
    // Laid out and drawn again: a count that only changed its text would show on the next
    // full refresh alone.
    if (partialsLabel_ != nullptr) partialsLabel_->SetText(partials.String(), true);
    if (voicesLabel_ != nullptr)
        voicesLabel_->SetText(PString::Format("%d", voices).String(), true);
    if (hasMessage) UIWindowBase::ShowErrorMessageString(Window(), message);
    Window()->UnlockWindow();
    return changing;
}
