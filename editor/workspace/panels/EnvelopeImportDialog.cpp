// The natural envelope's import dialog.

#include "editor/workspace/panels/EnvelopeImportDialog.h"

#include <algorithm>
#include <cstdio>

#include "synth/analysis/AudioSample.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

namespace {

// Builds a column of controls over a loaded sound and hands the answers to a callback. The
// constructor writes the sound's length and rate as text, then stacks the resolution, channel and
// start choices above the button. The resolution lives outside the dialog, behind a pointer: the
// constructor may correct it and the selector's handler writes to it, while the channel and the
// start stay in their controls until Choice reads them. A click on the button runs Import, which
// passes the sample and Choice's result to the action.
constexpr uint32_t kLabelColorToken = 0xFF0000;
constexpr const char* kResolutionHelp =
    "Specify the length of one envelope sample in milliseconds.\n"
    "Intermediate samples are interpolated.\n"
    "It is not a good idea to use a very high resolution.";
constexpr const char* kStartHelp =
    "The envelope can be forced to start from zero amplitude.\n"
    "This may or may not be what you want.\n"
    "Starting from zero will sound bad with lower resolution\n"
    "(higher milliseconds per envelope sample)";

UILabelGroup* Labelled(const char* label, UIElement* control) {
    return new UILabelGroup(label, -1, control, 0, nullptr, kLabelColorToken);
}

}  // namespace

EnvelopeImportDialog::EnvelopeImportDialog(std::shared_ptr<const AudioSample> sample,
                                           int32_t* resolution, Action action)
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      sample_(std::move(sample)),
      resolution_(resolution),
      action_(std::move(action)) {
    SetGroupType(UI_VERTICAL);
    const int32_t frames = sample_->FrameCount();
    const float rate = sample_->sampleRate;
    char text[96];
    // The 1000.0 makes the product a double, so a long file cannot overflow an int32_t. 22050
    // frames at 44100 Hz show as 500.00 msec; a rate of 0 shows 0.00 instead of being divided by.
    std::snprintf(text, sizeof text, "%d samples, %.2f msec at %.0f Hz", frames,
                  rate > 0 ? frames * 1000.0 / rate : 0.0, static_cast<double>(rate));
    summary = new UIString(text, nullptr, kLabelColorToken, true);

    resolutionControl = new UIUniversalControllerT<int32_t>(kChoiceOneOf, 6);
    // The module plays points of 4 to 100 ms: an envelope taken at another length (from a
    // settings file edited by hand) would play slower or faster than the sound it came from.
    if (*resolution_ < kResolutions[0] || *resolution_ > std::end(kResolutions)[-1])
        *resolution_ = kDefaultResolution;
    const int32_t stored = *resolution_;
    // A stored 15 passes the range check but is not in the list, so it gets its own entry ahead of
    // the 4; a stored 10 is found and not added twice.
    if (std::find(std::begin(kResolutions), std::end(kResolutions), stored) ==
        std::end(kResolutions)) {
        std::snprintf(text, sizeof text, "%d", stored);
        resolutionControl->AddItem(text, stored);
    }
    for (int32_t ms : kResolutions) {
        std::snprintf(text, sizeof text, "%d", ms);
        resolutionControl->AddItem(text, ms);
    }
    resolutionControl->SetValue(stored);
    resolutionControl->SetHelpText(kResolutionHelp);
    // A choice is written to the setting at once, so it stays even if the import is never started.
    resolutionControl->SetActionHandler([this](UIUniversalControllerT<int32_t>* control,
                                               ui_action) { *resolution_ = control->GetValue(); });
    AddChildren({summary, Labelled("Resolution (msec):", resolutionControl)});

    // A file of six channels offers 0 to 3. With one channel the control stays null and Choice
    // answers 0.
    const int32_t channels = std::min(sample_->ChannelCount(), kMostChannels);
    if (channels >= 2) {
        channelControl = new UIUniversalControllerT<int32_t>(kChoiceOneOf, 6);
        for (int32_t c = 0; c < channels; ++c) {
            std::snprintf(text, sizeof text, "Channel %d", c);
            channelControl->AddItem(text, c);
        }
        channelControl->SetValue(0);
        AddChild(Labelled("Channel:", channelControl));
    }

    startControl = new UIUniversalControllerT<int32_t>(kChoiceOneOf, 6);
    startControl->AddItem("No", 0)->AddItem("Yes", 1);
    startControl->SetValue(0);
    startControl->SetHelpText(kStartHelp);
    importButton = UIButton::UIButtonWithHandler("Import!", [this](UIButton*) { Import(); });
    importButton->FixSizeToPreferred();
    AddChildren({Labelled("Start From Zero:", startControl), importButton});
}

EnvelopeImportChoice EnvelopeImportDialog::Choice() const {
    EnvelopeImportChoice choice;
    choice.channel = channelControl != nullptr ? channelControl->GetValue() : 0;
    choice.fromZero = startControl->GetValue() != 0;
    choice.resolution = *resolution_;
    return choice;
}

void EnvelopeImportDialog::Import() {
    // The action closes the dialog's layer, and this with it: the sample is kept alive here.
    std::shared_ptr<const AudioSample> sample = sample_;
    // The action may destroy the dialog and its action_ member while it runs, so a local copy is
    // called. Choice() is evaluated before the call begins, while the controls still exist, and no
    // member is used after it.
    Action action = action_;
    if (action) action(*sample, Choice());
}
