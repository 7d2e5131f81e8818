// The Natural Envelope's panel: its rows, the envelope editor, the import and the links.

#include "editor/workspace/panels/UIInstrumentEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/attributes/DataItem.h"
#include "editor/context/EditorSettings.h"
#include "editor/curves/envelopes/UINaturalEnvelopeEditor.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "synth/analysis/AudioSample.h"
#include "ui/controls/UIURLString.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/dialogs/UIFilePanel.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint32_t kPanelFillToken = 0x020000;
constexpr uint32_t kLabelColorToken = 0xFF0000;
constexpr int32_t kReleaseTime = 0;
constexpr int32_t kReleaseShape = 1;
constexpr int32_t kAttackLevel = 2;
// The sustain is the table's one setting.
constexpr int32_t kSustainSetting = 0;
constexpr const char* kLoadHelp = "Load envelope from uncompressed WAV or AIFF file";
// The menu field's arrow and padding beside its text.
constexpr float kMenuArrowWidth = 40;
// Wider than any point count: 100000 points, the most an envelope of ten million frames at
// 4 ms per point has, at full size (the text shows at 0.9).
constexpr const char* kWidestPointCount = "100000 envelope points, each 100 msec";
constexpr const char* kFileTypes = "Audio Files (*.wav, *.aiff):*.wav;*.aiff:All Files:*.*";

// An extraction from a float file with an infinite sample, or with swings wider than a float
// holds, gives NaN or infinite points, which the sound would play.
bool Finite(const TArray<float>& points) {
    return std::all_of(points.begin(), points.end(), [](float v) { return std::isfinite(v); });
}

bool Silent(const AudioSample& sample) {
    for (const TArray<float>& channel : sample.channels)
        for (float v : channel)
            if (v != 0.0f) return false;
    return true;
}

}  // namespace

UIInstrumentEnvelope::UIInstrumentEnvelope(InstrumentEnvelope* processor, UIWorkspace* workspace)
    : UIPartialProcessor(processor, workspace), envelope(processor) {
    Build();
}

UIInstrumentEnvelope::~UIInstrumentEnvelope() {
    *present_ = false;
    ClosePopups();
}

void UIInstrumentEnvelope::Build() {
    auto* column = new UIBackground(kPanelFillToken, 0);
    column->SetGroupType(UI_VERTICAL);
    column->SetMargins(10, 10, 10, 10);
    column->SetFlags(column->Flags() | UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    // A box narrower than the rows' own width gives them less, down to what they need.
    column->LimitWidthToPreferred();
    for (int32_t index : {kAttackLevel, kReleaseTime, kReleaseShape})
        rows_[index] = static_cast<UIMIDIParameter*>(MakeParameterControl(index));

    // The sustain's menu from its table row, named by it.
    const SettingDescription& sustain = envelope->Layout()->settings[kSustainSetting];
    sustainControl = new UIUniversalControllerT<int32_t>(kChoiceOneOf, kChoiceMenuField);
    for (const SettingChoice& choice : sustain.choices)
        sustainControl->AddItem(choice.label, choice.value);
    sustainControl->SetHelpText(sustain.help);
    sustainControl->SetValue(envelope->sustainMode.load());
    sustainControl->SetActionHandler([this](UIUniversalControllerT<int32_t>* control, ui_action) {
        ChooseSustain(control->GetValue());
    });
    NameControl(sustain.name, sustainControl);
    // As wide as its longest choice, whichever it shows: the column keeps its width. A box
    // narrower than that gives the menu less (its caption shortens).
    float widest = 0;
    for (const SettingChoice& choice : sustain.choices)
        widest = std::max(widest, TextWidth(choice.label));
    sustainControl->SetRuleWidth(widest + kMenuArrowWidth);
    sustainControl->LimitWidthToPreferred();

    pointCount = new UIString("", nullptr, kLabelColorToken, true);
    pointCount->SetRuleWidth(TextWidth(kWidestPointCount));
    pointCount->LimitWidthToPreferred();
    pointCount->ShortenToFit();
    // Sized by the column, not held at its own width.
    pointCount->SetLimits(-1, -1, -1, -1, 0, pointCount->Ortho());
    loadButton =
        UIButton::UIButtonWithHandler("Load Envelope...", [this](UIButton*) { OpenFilePanel(); });
    loadButton->SetHelpText(kLoadHelp);
    loadButton->FixSizeToPreferred();
    smoothLink = UIURLString::UIURLStringWithHandler(
        "[*0.9]Smooth[/*]", [this](UIURLString*) { Smooth(); }, true);
    downscaleLink = UIURLString::UIURLStringWithHandler(
        "[*0.9]Downscale Envelope[/*]", [this](UIURLString*) { Downscale(); }, true);
    UIElement* links = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    links->AddChildren(
        {smoothLink, new UIString("[*0.9]or[/*]", nullptr, kLabelColorToken, true), downscaleLink});

    for (UIMIDIParameter* row : {rows_[kAttackLevel], rows_[kReleaseTime], rows_[kReleaseShape]})
        if (row != nullptr) column->AddChild(row);
    column->AddChildren({sustainControl, UIElement::UIElementLimits(0, 1, 1, 20, 20, -2, 0),
                         loadButton, pointCount, links,
                         UIElement::UIElementLimits(0, 1, 1, 1, UI_UNBOUNDED, 0, 0)});

    editor = new UINaturalEnvelopeEditor();
    // The rows keep what they need in a narrow box; the editor takes what is left.
    editor->SetLimits(1, UI_UNBOUNDED, 20, UI_UNBOUNDED, 1, 0);
    // The render thread reads the sustain position: a drag writes it in edit steps.
    editor->SetSustainWriter([this](float position) {
        ModuleHandle::EditStep step = Module().Edit();
        if (step) envelope->sustainPosition = position;
    });

    auto* spacer = new UIBackground(kPanelFillToken, 0);
    spacer->SetLimits(10, 10, 1, UI_UNBOUNDED, 0, 0.5f);
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 1, 0);
    row->SetSpacing(0);
    row->AddChildren({column, spacer, editor});
    body->SetSpacing(0);
    body->SetFlags(body->Flags() | UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT);
    body->AddChild(row);
    ShowEnvelope();
}

int32_t& UIInstrumentEnvelope::Resolution() {
    EditorSettings* settings = Settings();
    return settings != nullptr ? settings->lastEnvelopeReso : ownResolution_;
}

PString UIInstrumentEnvelope::PointCountText() const {
    char text[96];
    std::snprintf(text, sizeof text, "[*0.9]%d envelope points, each %.0f msec[/*]",
                  envelope->samples.Count(), static_cast<double>(envelope->sampleLength.load()));
    return PString(text);
}

void UIInstrumentEnvelope::ShowEnvelope() {
    editor->SetEnvelope(envelope->samples);
    pointCount->SetText(PointCountText().String(), true);
}

void UIInstrumentEnvelope::ShowError(const char* text) {
    UIWindowBase::ShowErrorMessage(Window(), text);
}

bool UIInstrumentEnvelope::Install(TArray<float>& points, float sampleLength) {
    {
        ModuleHandle::EditStep step = Module().Edit();
        if (!step) return false;
        std::swap(envelope->samples, points);
        envelope->sampleLength.store(sampleLength);
    }
    ShowEnvelope();
    Invalidate(false);
    return true;
}

void UIInstrumentEnvelope::OpenFilePanel() {
    EditorSettings* settings = Settings();
    UIWindowBase* window = Window();
    std::shared_ptr<bool> present = present_;
    auto completion = [this, present, window](UIFilePanel* panel) {
        const std::string path = panel->Path();
        // Read before the window lock: a long file holds up neither the window nor the sound.
        std::shared_ptr<AudioSample> sample = LoadSample(path);
        UIWindowLockGuard guard(window, false);
        if (!guard.Locked() || !*present) return;
        if (EditorSettings* s = Settings()) s->lastEnvelopePath = path.c_str();
        ShowLoaded(std::move(sample));
    };
    filePanel_ = std::make_unique<UIFilePanel>(
        0, settings != nullptr ? settings->lastEnvelopePath.String() : "", nullptr,
        "Import Envelope From WAV/AIFF File", completion);
    filePanel_->SetFileTypes(kFileTypes);
    filePanel_->Go(window);
}

std::shared_ptr<AudioSample> UIInstrumentEnvelope::LoadSample(const std::string& path) {
    auto sample = std::make_shared<AudioSample>();
    if (path.empty() || sample->LoadFile(PString(path.c_str())) != 0 ||
        sample->ChannelCount() == 0 || sample->FrameCount() == 0 || !(sample->sampleRate > 0) ||
        Silent(*sample))
        return nullptr;
    return sample;
}

void UIInstrumentEnvelope::ShowLoaded(std::shared_ptr<AudioSample> sample) {
    if (sample == nullptr) {
        ShowError(kEnvelopeLoadError);
        return;
    }
    auto* dialog = new EnvelopeImportDialog(
        std::move(sample), &Resolution(),
        [this](const AudioSample& file, const EnvelopeImportChoice& choice) {
            if (!Import(file, choice)) return;
            if (UIWindowBase* window = Window()) window->CloseLayersOpenedWithin(loadButton);
        });
    const PRect frame = loadButton->Frame();
    const float centre = frame.left + frame.Width() / 2;
    OpenPopupAt(PRect(centre, frame.bottom, centre, frame.bottom), 1, dialog, loadButton);
}

bool UIInstrumentEnvelope::Import(const AudioSample& sample, const EnvelopeImportChoice& choice) {
    TArray<float> points;
    if (sample.ExtractEnvelope(points, choice.channel, static_cast<float>(choice.resolution),
                               choice.fromZero, 0) != 0 ||
        points.Count() == 0 || !Finite(points)) {
        ShowError(kEnvelopeLoadError);
        return false;
    }
    Install(points, static_cast<float>(choice.resolution));
    // The sustain point is drawn at the new length of a point.
    if (envelope->sustainMode.load() != kNoSustain) ChooseSustain(envelope->sustainMode.load());
    return true;
}

void UIInstrumentEnvelope::Smooth() {
    TArray<float> points = envelope->samples;
    SmoothEnvelope(points);
    Install(points, envelope->sampleLength.load());
}

bool UIInstrumentEnvelope::Downscale() {
    if (envelope->samples.Count() < kFewestToDownscale) {
        ShowError(kTooFewPointsError);
        return false;
    }
    if (envelope->sampleLength.load() > kLongestToDownscale) {
        ShowError(kTooLongPointsError);
        return false;
    }
    TArray<float> points = envelope->samples;
    DataItem length(envelope->sampleLength.load());
    HalveEnvelopeResolution(points, length);
    Install(points, length.AsFloat());
    if (envelope->sustainMode.load() != kNoSustain) ChooseSustain(envelope->sustainMode.load());
    return true;
}

void UIInstrumentEnvelope::ChooseSustain(int32_t mode) {
    {
        ModuleHandle::EditStep step = Module().Edit();
        if (!step) return;
        envelope->SetSetting(envelope->Layout()->settings[kSustainSetting], mode);
        if (mode != kNoSustain && envelope->sustainPosition < 0)
            envelope->sustainPosition = static_cast<float>(envelope->samples.Count()) * 0.5f *
                                        envelope->sampleLength.load();
    }
    const float length = envelope->sampleLength.load();
    editor->SetSustain(mode == kNoSustain ? nullptr : &envelope->sustainPosition, length);
    editor->Invalidate(false);
}

void UIInstrumentEnvelope::UpdateFromProcessor() {
    UIPartialProcessor::UpdateFromProcessor();
    sustainControl->SetValue(envelope->sustainMode.load());
    ShowEnvelope();
    // A reset takes the sustain away, a mutation may change the length of a point: a bound
    // sustain point shows what the processor has now. One never chosen stays unbound.
    if (editor->HasSustain()) {
        const bool none = envelope->sustainMode.load() == kNoSustain;
        editor->SetSustain(none ? nullptr : &envelope->sustainPosition,
                           envelope->sampleLength.load());
    }
    editor->Invalidate(false);
}

void UIInstrumentEnvelope::ProcessorReplaced(PartialProcessor* replacement) {
    auto* replaced = dynamic_cast<InstrumentEnvelope*>(replacement);
    if (replaced == nullptr) return;
    ClosePopups();
    // The editor must not keep the old processor's sustain position.
    editor->SetSustain(nullptr, 1.0f);
    UIPartialProcessor::ProcessorReplaced(replacement);
    envelope = replaced;
    body->RemoveAllChildren(false, true);
    Build();
}
