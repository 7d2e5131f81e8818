// The Partial Editor module's panel: its tool row, editor, scale, timeline and menus.

#include "editor/workspace/UISourcePartials.h"

#include <cmath>

#include "editor/context/EditorContext.h"
#include "editor/context/EditorSettings.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/timelines/PartialTimeline.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/midi/TimeModeMenu.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonFlags.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

constexpr uint32_t kToolRowToken = 0x20000;
constexpr uint32_t kLabelToken = 0xFF0000;
constexpr int32_t kToolIconSize = -5;
constexpr uint16_t kMinimumHeightRule = 0x1000;  // minimum height := the value

constexpr const char* kPreviewHelp =
    "Quick preview of current partials.\nIt is possible to edit them during the preview.\n\n"
    "Right-click to edit preview options.";
constexpr const char* kLockHelp =
    "Lock frequency.\nHighlight it to prevent changes to the partial frequency.";
constexpr const char* kSelectHelp =
    "Select and edit partials.\n\n"
    "[b]Create/delete partials[/b]:       [d1]Ctrl-click or double-click\n"
    "[b]Context menu[/b]:[t1]Right-click\n"
    "[b]Edit partial data[/b]:[t1]Alt-click on partial\n"
    "[b]Snap to harmonics[/b]:[t1]Hold Shift during dragging partials\n"
    "[b]Linear frequency change:[/b][t1]Hold Alt before dragging partials\n"
    "[b]Inhibit frequency change:[/b][t1]Select ['lokF']";
constexpr const char* kShapeHelp =
    "Shape partials.\n\n"
    "[b]Context menu[/b]:      [d1]Right-click\n"
    "[b]Draw line[/b]:[t1]Shift-drag\n"
    "[b]Change selected partials only[/b]: [t1]Hold Alt";
constexpr const char* kTimelineHelp =
    "The timeline can be controlled by MIDI CC's or automation (e.g. 'Passing Time')";
constexpr const char* kInterpolationHelp =
    "Select spectral interpolation type:\n"
    "\xE2\x80\xA2 [b]Simple:[/b]        [d1]partial to partial. The Nth partial in the source\n"
    "[t1]is matched to the Nth partial in the target.\n"
    "\xE2\x80\xA2 [b]Advanced:[/b] [t1]same partials are matched as well as partials\n"
    "[t1]that are close to each other (in frequency).\n\n"
    "Set the maximum allowed partial distance below.\n\n"
    "Note: the two interpolation types work the same way when there are only harmonics.";
constexpr const char* kDistanceHelp =
    "Partial matching distance when using advanced interpolation\n\n"
    "Partials that are closer than this threshold are matched, and\n"
    "their frequency and amplitude are interpolated";

UIElement* FixedSpacer(float width) {
    return UIElement::UIElementLimits(0, width, width, 1, 1, 0, 0);
}

UIElement* Row(float spacing) {
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->SetSpacing(spacing);
    return row;
}

UIBackground* ToolStrip(float spacing) {
    auto* strip = new UIBackground(kToolRowToken, 1);
    strip->SetGroupType(UI_HORIZONTAL);
    strip->SetSpacing(spacing);
    return strip;
}

UIButton* RadioButton(uint32_t icon, const char* help, bool on) {
    UIButton* button = CreateIconButton(icon, icon, false, help, kToolIconSize, 0, 0);
    button->SetButtonFlags(kButtonToggle | kButtonRadio);
    // One of the pair: a press switches its siblings off.
    button->SetFlags(button->Flags() | UI_RADIO_BUTTON);
    button->SetStateQuiet(on ? 1 : 0);
    return button;
}

}  // namespace

UISourcePartials::UISourcePartials(SourcePartials* processor, UIWorkspace* workspace)
    : UIPartialProcessor(processor, workspace), source(processor) {
    editor = new UIPartialEditor();
    editor->SetModule(Module(), true);
    if (EditorSettings* settings = Settings()) editor->SetFrequencyLocked(settings->lockFrequency);
    editor->AddLayoutRule(kMinimumHeightRule, 24);

    scale = new FrequencyScale(editor->GetMaxFrequency(), editor->scaleKind, editor);
    scale->allowKindSwitch = false;
    scale->allowMaxEdit = true;
    scale->zoomable = true;
    editor->SetScale(scale);

    BuildToolRow();
    body->SetSpacing(0);
    UIElement* editing = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    editing->SetSpacing(0);
    editing->AddChildren({editor, scale});
    body->AddChild(editing);
    body->SetFlags(body->Flags() | UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT);
    BuildTimelineRow();
    WatchModule();
}

UISourcePartials::~UISourcePartials() {
    ClosePopups();
    // A preview still playing this module's keyframe falls silent with it; one that another
    // preview replaced is not touched.
    if (preview_ != nullptr) {
        std::lock_guard<std::mutex> lock(preview_->mutex);
        if (preview_->source != nullptr) preview_->source->muted.store(1);
    }
}

void UISourcePartials::BuildToolRow() {
    setUpButton = CreateIconButton(IconCode("gear"), IconCode("gear"), true, "Set up partials",
                                   kToolIconSize, 0, 0);
    // The set-up menu (waveform presets, CSV import, octave) is not built yet.
    setUpButton->SetEnabled(false);

    previewButton = CreateIconButton(IconCode("volm"), IconCode("volu"), false, kPreviewHelp,
                                     kToolIconSize, 0, 0);
    previewButton->SetButtonFlags(kButtonToggle | kButtonIgnoreRight);
    previewButton->SetClickHandler([this](UIButton* button) { HandlePreviewClick(button); });

    amplitudeButton =
        RadioButton(IconCode("lpma"), "Edit partial amplitudes.", editor->DisplayMode() == 0);
    phaseButton = RadioButton(IconCode("phi_"), "Edit partial phases.", editor->DisplayMode() == 1);
    amplitudeButton->SetClickHandler([this](UIButton*) { editor->SetDisplayMode(0); });
    phaseButton->SetClickHandler([this](UIButton*) { editor->SetDisplayMode(1); });
    UIElement* displayPair = Row(0);
    displayPair->AddChildren({amplitudeButton, phaseButton});

    lockButton =
        CreateIconButton(IconCode("lokF"), IconCode("lokF"), false, kLockHelp, kToolIconSize, 0, 0);
    lockButton->SetStateQuiet(editor->FrequencyLocked() ? 1 : 0);
    lockButton->SetClickHandler(
        [this](UIButton* button) { editor->SetFrequencyLocked(button->GetState() > 0); });

    selectButton = RadioButton(IconCode("arrw"), kSelectHelp, editor->ToolMode() == 0);
    shapeButton = RadioButton(IconCode("penc"), kShapeHelp, editor->ToolMode() == 1);
    selectButton->SetClickHandler([this](UIButton*) { editor->SetToolMode(0); });
    shapeButton->SetClickHandler([this](UIButton*) { editor->SetToolMode(1); });
    UIElement* toolPair = Row(0);
    toolPair->AddChildren({selectButton, shapeButton});

    UIBackground* tools = ToolStrip(2);
    tools->AddChildren({setUpButton, FixedSpacer(10), previewButton, FixedSpacer(10), displayPair,
                        FixedSpacer(10), lockButton,
                        UIElement::UIElementLimits(0, 1, 64000, 1, 1, 1, 0), toolPair});
    body->AddChild(tools);
}

void UISourcePartials::BuildTimelineRow() {
    timeline = new PartialTimeline(editor);
    const auto iconSize = static_cast<int32_t>(std::floor(timeline->height));
    timeModeButton =
        CreateIconButton(IconCode("timl"), IconCode("timl"), true, kTimelineHelp, iconSize, 0, 0);
    timeModeButton->SetClickHandler(
        [this](UIButton* button) { OpenPopup(button, 0, CreateTimeModeMenu()); });
    UIBackground* strip = ToolStrip(0);
    strip->AddChildren({timeModeButton, FixedSpacer(2)});
    UIElement* row = Row(0);
    row->SetFlags(row->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN |
                  UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    timeline->SetFlags(timeline->Flags() | UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    row->AddChildren({strip, timeline});
    body->AddChild(row);
}

void UISourcePartials::WatchModule() {
    ModuleHandle handle = Module();
    // An edit of the editor's asks for no rebuild: the view stays where the user put it.
    handle.SetChangeNotice([this] {
        UIPartialProcessor::UpdateFromProcessor();
        RefreshScale();
    });
    handle.SetStepEnd([this] { FollowEdit(); });
}

void UISourcePartials::RefreshScale() {
    scale->maximum = editor->GetMaxFrequency();
    scale->Invalidate(false);
}

void UISourcePartials::UpdateFromProcessor() {
    ClosePopups();
    UIPartialProcessor::UpdateFromProcessor();
    editor->SetModule(Module(), true);
    scale->maximum = editor->GetMaxFrequency();
    scale->SetVisibleRange(0, 1, true);
}

void UISourcePartials::ProcessorReplaced(PartialProcessor* replacement) {
    auto* replaced = dynamic_cast<SourcePartials*>(replacement);
    if (replaced == nullptr) return;
    ClosePopups();
    UIPartialProcessor::ProcessorReplaced(replacement);
    source = replaced;
    WatchModule();
    editor->SetModule(Module(), true);
    // The strip showed the old module's keyframes, which went with it.
    UIElement* row = timeline->Parent();
    auto* fresh = new PartialTimeline(editor);
    fresh->SetFlags(timeline->Flags());
    const int index = row->IndexOfChild(timeline);
    row->RemoveChild(timeline, false);
    timeline = fresh;
    row->AddChild(timeline, index);
    RefreshScale();
    scale->SetVisibleRange(0, 1, true);
}

UIElement* UISourcePartials::CreateTimeModeMenu() {
    UIElement* menu = CreateTimeModeMenuGeneric(source, 1, source->TimelineParameter());
    const PartialBreakpointArray& keyframes = source->Timeline();

    auto* kind = new UIUniversalControllerT<int>(kChoiceOneOf, 6);
    kind->AddItem("Simple", 0)->AddItem("Advanced", 1);
    kind->SetValue(keyframes.interpolationType);
    kind->SetHelpText(kInterpolationHelp);
    kind->SetActionHandler([this](UIUniversalControllerT<int>* controller, ui_action) {
        ChangeInterpolation(controller->GetValue(), -1);
    });

    auto* distance = new UIValueSelector<float>();
    distance->SetRange(0.0f, 0.1f, 0.001f, 0.001f, "%.1p", "%");
    distance->SetValue(keyframes.matchDistance);
    distance->FixHeightToPreferred();
    distance->SetHelpText(kDistanceHelp);
    distance->SetChangeHandler([this](UIValueSelector<float>* selector) {
        ChangeInterpolation(-1, selector->GetValue());
    });

    UIElement* controls = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    controls->AddChildren(
        {new UILabelGroup("Spectral Interpolation:", -1, kind, 0, nullptr, kLabelToken),
         new UILabelGroup("Interpolation Max. Partial Distance:", -1, distance, 0, nullptr,
                          kLabelToken)});
    menu->AddChild(controls, 1);
    return menu;
}

void UISourcePartials::ChangeInterpolation(int32_t type, float distance) {
    const ModuleHandle& handle = Module();
    auto step = handle.Edit();
    auto* module = handle.Module<SourcePartials>();
    if (!step || module == nullptr) return;
    PartialBreakpointArray& keyframes = module->Timeline();
    if (type >= 0) keyframes.interpolationType = type;
    if (distance >= 0) keyframes.matchDistance = distance;
    keyframes.AnalyzeBreakpoints(-1);
}

void UISourcePartials::OpenPopup(UIButton* anchor, int32_t side, UIElement* content) {
    UIWindowBase* window = Window();
    if (window == nullptr || content == nullptr) {
        delete content;
        return;
    }
    const int32_t layer = window->OpenStandardModalLayer(
        anchor->Frame(), side, content, nullptr, UIWindowBase::kModalNoButtons, 0, nullptr, true,
        false, false, false, -1, -1, nullptr, nullptr);
    if (layer == 0) delete content;
}

void UISourcePartials::ClosePopups() {
    if (UIWindowBase* window = Window()) window->CloseLayersOpenedWithin(this);
}

EditorSettings* UISourcePartials::Settings() const {
    EditorContext* context = workspace != nullptr ? workspace->Editor() : nullptr;
    return context != nullptr ? &context->Settings() : nullptr;
}
