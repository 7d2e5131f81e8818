// The status line's small panels: the master volume (preset volume and stereo width) and
// the tempo.

#include <algorithm>
#include <cmath>

#include "editor/main/StatusLine.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/SoundManager.h"
#include "ui/controls/UIHorizontaldBScale.h"
#include "ui/controls/meters/UIAudioLevelDisplay.h"
#include "ui/controls/selectors/UITempoController2.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

// The volume slider's range; at its bottom the preset is silent.
constexpr float kVolumeFloorDB = -60;
constexpr float kVolumeTopDB = 12;
constexpr uint32_t kSliderFill = 0xe50000;
constexpr uint32_t kSliderTrack = 0xff111111;
constexpr float kScaleMargin = 16;

const char* const kVolumeHelp =
    "Preset volume in decibels. Make sure the sound does not clip.\nThe volume is saved with "
    "the preset.";
const char* const kStereoWidthHelp =
    "Vorl is inherently a mono synthesizer that outputs 'dry' sound.\n'Stereo Width' creates a "
    "wider image using the Haas Effect which is\na technique that uses delay to create wider "
    "stereo images.\nThis is a global setting that is not saved with the preset.\n\n[b]Note:[/b] "
    "It is strongly recommended to use your favourite stereo reverb\non the output of Vorl!";

// Applies the colours and help shared by both sliders of the volume panel. The caller still has to
// set the value and the handler, and add the slider to a parent.
UISliderControl* PanelSlider(float width, const char* name, const char* format, float min,
                             float max, const char* minLabel, const char* maxLabel,
                             const char* help) {
    auto* slider =
        new UISliderControl(width, name, format, min, max, minLabel, maxLabel, nullptr, 0);
    slider->SetColors(kSliderFill, kSliderTrack);
    slider->SetHelpText(help);
    return slider;
}

// Opens content at the source button, below it; the button is on while the panel shows
// and goes off with it.
layer_id OpenAtButton(UIWindowBase* window, UIButton* source, UIElement* content, const char* title,
                      std::function<void()> closed) {
    const UILayerOpener scope(source);
    const layer_id layer = window->OpenStandardModalLayer(
        source->Frame(), 1, content, title, UIWindowBase::kModalNoButtons, 0, nullptr, true, false,
        false, false, -1, -1, nullptr, nullptr);
    // Layer 0 means nothing opened: the content is still owned here, and the source button,
    // switched on by the click, has to be switched off because no close handler will run.
    if (layer == 0) {
        delete content;
        source->SetState(0);
        return 0;
    }
    // The closed callback runs with the window locked, and is skipped when the lock is refused. It
    // is moved into the handler, since it must last as long as the layer does.
    window->SetLayerCloseHandler(layer, [window, closed = std::move(closed)](layer_id) {
        if (!window->LockWindow()) return;
        closed();
        window->UnlockWindow();
    });
    return layer;
}

}  // namespace

// Turns decibels into an amplitude with 10^(dB/20): 0 dB gives 1.0, -20 dB gives 0.1 and 12 dB
// about 3.98. The slider's bottom, -60 dB, would give 0.001 and still be faintly audible, so it is
// made exactly 0.
void StatusLine::PresetVolumeChanged(float decibels) {
    const bool silent = decibels <= kVolumeFloorDB;
    const float volume = silent ? 0.0f : std::pow(10.0f, decibels / 20.0f);
    if (Engine() != nullptr) Engine()->SetVolume(volume);
    if (status_.volume != nullptr)
        status_.volume->SetLabel(silent ? "-∞ dB" : VolumeText(volume).String(), true);
}

// The tempo goes to the engine and also to the controller roster, which keeps its own atomic copy;
// setting just one would leave the two apart. The label is updated even without an engine.
void StatusLine::TempoChanged(float bpm) {
    if (Engine() != nullptr) {
        Engine()->SetTempo(bpm);
        if (VirtualControllerRoster* roster = Engine()->GetVirtualControllerRoster())
            roster->tempo.store(bpm);
    }
    if (status_.tempo != nullptr) status_.tempo->SetLabel(TempoText(bpm).String(), true);
}

void StatusLine::OpenMasterVolumePanel(UIButton* source) {
    if (Window() == nullptr || source == nullptr) return;
    // The width is 72 units because the decibel range is 72 wide, from -60 to 12. Rounding the
    // unit first makes each decibel a whole number of pixels: a base font size of 14 gives 4.2, so
    // 4, and a width of 288.
    const float u = std::round(0.3f * static_cast<float>(PFontEngine::Instance()->BaseFontSize()));
    const float w = 72 * u;
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, "mastervolume", 0, 0);
    content->SetSpacing(0);
    content->SetMargins(10, 10, 10, 10);

    UISliderControl* volume = PanelSlider(w, "Preset Volume", "%0dB dB", kVolumeFloorDB,
                                          kVolumeTopDB, nullptr, nullptr, kVolumeHelp);
    const float current = Engine() != nullptr ? DecibelsOfAmplitude(Engine()->GetVolume()) : 0.0f;
    // A silent preset measures below the slider's range, so its value is raised to the bottom, -60
    // dB.
    volume->SetValue(std::max(current, kVolumeFloorDB), 3);
    volume->SetActionHandler(
        [this](UISliderControl* slider, ui_action) { PresetVolumeChanged(slider->GetValue()); });
    content->AddChild(volume);

    auto* meter = new UIAudioLevelDisplay(kVolumeFloorDB, kVolumeTopDB);
    // The meter reads the same engine peaks as the one on the status line, over a range that
    // reaches 10 dB lower.
    BindLevelMeter(meter);
    meter->SetFixedWidth(w);
    meter->SetFixedHeight(13);
    content->AddChild(meter);
    // The last argument is the pixels per decibel, the unit u again, so the scale has the same
    // width and range as the meter above it.
    content->AddChild(new UIHorizontaldBScale(kVolumeFloorDB, kVolumeTopDB, w, kScaleMargin,
                                              w / (kVolumeTopDB - kVolumeFloorDB)));
    // An empty strip 10 high that sets the global stereo width apart from the preset's volume.
    content->AddChild(UIElement::UIElementLimits(0, 0, 0, 10, 10, 0, 0));

    UISliderControl* width =
        PanelSlider(w, "Stereo Width", "%0F %%", 0, 1, "Mono", "Max", kStereoWidthHelp);
    // The stereo width is an atomic in the engine, read once here and stored on each slider move.
    // Without an engine the slider keeps its initial value.
    if (Engine() != nullptr) width->SetValue(Engine()->stereoDelayAmount.load(), 3);
    width->SetActionHandler([this](UISliderControl* slider, ui_action) {
        if (Engine() != nullptr) Engine()->stereoDelayAmount.store(slider->GetValue());
    });
    content->AddChild(width);

    // The button's label already follows each slider move through PresetVolumeChanged, so closing
    // has only the state to reset.
    OpenAtButton(Window(), source, content, nullptr, [source] { source->SetState(0); });
}

void StatusLine::OpenTempoPanel(UIButton* source) {
    if (Window() == nullptr || source == nullptr) return;
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, "tempo", 0, 0);
    content->SetSpacing(0);
    // A host sets the tempo of a plug-in: there is nothing to choose.
    if (hostTempo_) {
        content->AddChild(UIString::UIStringPlain("Synced to host tempo", true));
    } else {
        auto* tempo = new UITempoController2();
        // Without an engine the controller starts at 120, the same fallback as the status line's
        // tempo button.
        tempo->SetTempo(Engine() != nullptr ? Engine()->GetTempo() : 120.0f);
        tempo->changeHandler = [this](UITempoController2* c) { TempoChanged(c->GetTempo()); };
        content->AddChild(tempo);
    }
    // On closing, the label is read from the engine again, which also covers the host-synced
    // panel, where TempoChanged is never called. The source pointer is captured as it is, so the
    // button has to outlive the layer.
    OpenAtButton(Window(), source, content, "Tempo", [this, source] {
        if (Engine() != nullptr) source->SetLabel(TempoText(Engine()->GetTempo()).String(), false);
        source->SetState(0);
        Window()->RedrawAll();
    });
}
