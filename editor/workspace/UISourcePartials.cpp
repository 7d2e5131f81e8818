// The Partial Editor module's panel: its tool row, editor, scale, timeline and menus.

#include "editor/workspace/UISourcePartials.h"

#include "editor/context/EditorSettings.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/timelines/PartialTimeline.h"
#include "editor/workspace/PanelToolRow.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/TimeModeMenu.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/dialogs/UIFilePanel.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonFlags.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

constexpr const char* kLockHelp =
    "Lock frequency.\nHighlight it to prevent changes to the partial frequency.";
// The ['lokF'] at the end names the same icon code that BuildToolRow gives the lock button, so the
// two have to change together.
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
// The escaped bytes are the UTF-8 form of the bullet U+2022. The space after them also ends the
// last hex escape, which would otherwise swallow a hex digit that followed it.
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

}  // namespace

// The editor comes first because the tool row reads its modes, the scale takes its maximum and the
// timeline is built over it. The module is watched last, since the change notice writes to the
// scale, which must exist by then.
UISourcePartials::UISourcePartials(SourcePartials* processor, UIWorkspace* workspace)
    : UIPartialProcessor(processor, workspace), source(processor) {
    editor = new UIPartialEditor();
    editor->SetModule(Module(), true);
    // This has to precede BuildToolRow, which copies the editor's lock into the lock button.
    // Without settings the editor keeps the lock state it was created with.
    if (EditorSettings* settings = Settings()) editor->SetFrequencyLocked(settings->lockFrequency);
    BuildToolRow();
    scale = AppendEditorWithScale(body, editor, editor->GetMaxFrequency());
    editor->SetScale(scale);
    BuildTimelineRow();
    WatchModule();
}

UISourcePartials::~UISourcePartials() {
    *present_ = false;
    ClosePopups();
}

// The editor holds the display mode, the tool mode and the lock. The buttons take their first
// state from it and their clicks write back to it, so the panel keeps no copy of its own.
void UISourcePartials::BuildToolRow() {
    setUpButton = CreateIconButton(IconCode("gear"), IconCode("gear"), true, "Set up partials",
                                   kToolIconSize, 0, 0);
    // The pop-up's content is built at each click, so it starts from the module as it is then, not
    // as it was when the panel was made.
    setUpButton->SetClickHandler(
        [this](UIButton* button) { OpenPopup(button, 0, BuildAddWaveformMenu()); });
    NameOctaveOffset();

    previewButton =
        QuickPreview::CreateButton([this](UIButton* button) { HandlePreviewClick(button); });

    amplitudeButton =
        ToolRadioButton(IconCode("lpma"), "Edit partial amplitudes.", editor->DisplayMode() == 0);
    phaseButton =
        ToolRadioButton(IconCode("phi_"), "Edit partial phases.", editor->DisplayMode() == 1);
    // Each of the pair sets a fixed mode and ignores the button's state, so a click on the one
    // already chosen asks for the same mode again. Mode 0 is amplitudes and mode 1 is phases, as
    // in the comparisons above.
    amplitudeButton->SetClickHandler([this](UIButton*) { editor->SetDisplayMode(0); });
    phaseButton->SetClickHandler([this](UIButton*) { editor->SetDisplayMode(1); });
    UIElement* displayPair = ToolGroup(0);
    displayPair->AddChildren({amplitudeButton, phaseButton});

    lockButton =
        CreateIconButton(IconCode("lokF"), IconCode("lokF"), false, kLockHelp, kToolIconSize, 0, 0);
    lockButton->SetStateQuiet(editor->FrequencyLocked() ? 1 : 0);
    // Unlike the pairs beside it this button toggles, so the handler reads the state the click
    // left: above 0 locks the frequency, 0 frees it.
    lockButton->SetClickHandler(
        [this](UIButton* button) { editor->SetFrequencyLocked(button->GetState() > 0); });

    selectButton = ToolRadioButton(IconCode("arrw"), kSelectHelp, editor->ToolMode() == 0);
    shapeButton = ToolRadioButton(IconCode("penc"), kShapeHelp, editor->ToolMode() == 1);
    selectButton->SetClickHandler([this](UIButton*) { editor->SetToolMode(0); });
    shapeButton->SetClickHandler([this](UIButton*) { editor->SetToolMode(1); });
    UIElement* toolPair = ToolGroup(0);
    toolPair->AddChildren({selectButton, shapeButton});

    UIBackground* tools = ToolStrip(2);
    tools->AddChildren({setUpButton, FixedSpacer(10), previewButton, FixedSpacer(10), displayPair,
                        FixedSpacer(10), lockButton, FlexibleSpacer(), toolPair});
    body->AddChild(tools);
}

// TimelineRow hands back the menu button through its second argument, so the click handler can be
// attached only after that call. ProcessorReplaced later finds the row as the timeline's parent.
void UISourcePartials::BuildTimelineRow() {
    timeline = new PartialTimeline(editor);
    body->AddChild(TimelineRow(timeline, &timeModeButton));
    timeModeButton->SetClickHandler(
        [this](UIButton* button) { OpenPopup(button, 0, CreateTimeModeMenu()); });
}

// The name is read from the layout of the current source, so after a replacement source must be
// set before this is called again.
void UISourcePartials::NameOctaveOffset() {
    const SettingTable settings = source->Layout()->settings;
    NameControl(settings[SourcePartials::kOctaveOffsetSetting].name, setUpButton);
}

void UISourcePartials::WatchModule() {
    ModuleHandle handle = Module();
    // An edit of the editor's asks for no rebuild: the view stays where the user put it.
    handle.SetChangeNotice([this] {
        // The qualified call is deliberate: the override would close the pop-ups, hand the editor
        // its module again and reset the visible range on each notice.
        UIPartialProcessor::UpdateFromProcessor();
        RefreshScale();
    });
    handle.SetStepEnd([this] { FollowEdit(); });
}

// Only the maximum is renewed. The visible range is left alone, so a zoomed or scrolled scale
// keeps its place after an edit; callers that want the whole range back set it themselves.
void UISourcePartials::RefreshScale() {
    scale->maximum = editor->GetMaxFrequency();
    scale->Invalidate(false);
}

// This is the full refresh, in contrast to the change notice. The editor must have its module
// before it is asked for the maximum, and the range 0 to 1 then shows the scale from its start up
// to that maximum.
void UISourcePartials::UpdateFromProcessor() {
    ClosePopups();
    UIPartialProcessor::UpdateFromProcessor();
    editor->SetModule(Module(), true);
    scale->maximum = editor->GetMaxFrequency();
    scale->SetVisibleRange(0, 1, true);
}

void UISourcePartials::ProcessorReplaced(PartialProcessor* replacement) {
    // The cast also gives null for a null replacement. Leaving here, before the base class is
    // told, keeps the panel wholly on its old module.
    auto* replaced = dynamic_cast<SourcePartials*>(replacement);
    if (replaced == nullptr) return;
    UIPartialProcessor::ProcessorReplaced(replacement);
    // The steps below depend on this order: the name is read from source, the callbacks go to the
    // new module, and the editor must show that module before a new timeline is built over it.
    source = replaced;
    NameOctaveOffset();
    WatchModule();
    editor->SetModule(Module(), true);
    // The strip showed the old module's keyframes, which went with it.
    UIElement* row = timeline->Parent();
    auto* fresh = new PartialTimeline(editor);
    fresh->SetFlags(timeline->Flags());
    // The index is taken while the old strip is still a child, so the new one goes into the same
    // place in the row, beside the menu button. The flags were copied for the same reason: the old
    // strip is about to go.
    const int index = row->IndexOfChild(timeline);
    row->RemoveChild(timeline, false);
    timeline = fresh;
    row->AddChild(timeline, index);
    RefreshScale();
    // RefreshScale keeps the visible range, which belonged to the old module's view, so it is
    // opened to the full scale here.
    scale->SetVisibleRange(0, 1, true);
}

// The keyframes are read here just to fill the controls. The handlers go through
// ChangeInterpolation, which fetches the module again, so they hold no reference to the keyframe
// array.
UIElement* UISourcePartials::CreateTimeModeMenu() {
    UIElement* menu = CreateTimeModeMenuGeneric(source, 1, source->TimelineParameter());
    const PartialBreakpointArray& keyframes = source->Timeline();

    auto* kind = new UIUniversalControllerT<int>(kChoiceOneOf, 6);
    // The item values 0 and 1 are stored unchanged as interpolationType, so renumbering them would
    // change what the module is told.
    kind->AddItem("Simple", 0)->AddItem("Advanced", 1);
    kind->SetValue(keyframes.interpolationType);
    kind->SetHelpText(kInterpolationHelp);
    kind->SetActionHandler([this](UIUniversalControllerT<int>* controller, ui_action) {
        ChangeInterpolation(controller->GetValue(), -1);
    });

    auto* distance = new UIValueSelector<float>();
    // The lowest distance, 0, is a real choice. That is why ChangeInterpolation takes a negative
    // number, not 0, to mean that the distance stays.
    distance->SetRange(0.0f, 0.1f, 0.001f, 0.001f, "%.1p", "%");
    distance->SetValue(keyframes.matchDistance);
    distance->FixHeightToPreferred();
    distance->SetHelpText(kDistanceHelp);
    distance->SetChangeHandler([this](UIValueSelector<float>* selector) {
        ChangeInterpolation(-1, selector->GetValue());
    });

    UIElement* controls = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    controls->AddChildren(
        {new UILabelGroup("Spectral Interpolation:", -1, kind, 0, nullptr, kLabelColorToken),
         new UILabelGroup("Interpolation Max. Partial Distance:", -1, distance, 0, nullptr,
                          kLabelColorToken)});
    menu->AddChild(controls, 1);
    return menu;
}

// A negative argument leaves its setting as it is: (1, -1) changes the type and keeps the
// distance, while (-1, 0.02) keeps the type and sets the distance to 0.02.
void UISourcePartials::ChangeInterpolation(int32_t type, float distance) {
    const ModuleHandle& handle = Module();
    // The step lives until the function returns, so both the setting and the new analysis fall
    // inside it.
    auto step = handle.Edit();
    auto* module = handle.Module<SourcePartials>();
    // Without an edit step, or when the handle's module is of another type, nothing is changed.
    if (!step || module == nullptr) return;
    PartialBreakpointArray& keyframes = module->Timeline();
    if (type >= 0) keyframes.interpolationType = type;
    if (distance >= 0) keyframes.matchDistance = distance;
    // The analysis comes after both assignments so that it works with the new values.
    keyframes.AnalyzeBreakpoints(-1);
}
