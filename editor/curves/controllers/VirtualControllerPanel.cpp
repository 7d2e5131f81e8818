// The settings panel of a virtual controller: its controls write the controller's settings
// in place and publish them, and every change to an LFO or a random sample and hold
// redraws the panel's curve.
#include <memory>

#include "base/chunks/PBufferWindow.h"
#include "editor/context/ModuleHandle.h"
#include "editor/curves/controllers/ControllerPanels.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/text/TextWidth.h"
#include "engine/control/VirtualControllerRoster.h"
#include "ui/controls/UIDurationEntry.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIRasterGraphics.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint32_t kLabelColorToken = 0xFF0000;
constexpr int32_t kCurveWidth = 400;
constexpr int32_t kCurveHeight = 64;

// What the handlers of one panel share: the controller and its curve picture.
struct PanelState {
    VirtualControllerRoster* roster;
    uint32_t id;
    VirtualControllerInstance* instance;
    PBufferWindow* bitmap = nullptr;
    UIRasterGraphics* raster = nullptr;

    // The settings changed: the engine plays them, the picture shows them.
    void Changed() {
        roster->PublishInstances();
        if (bitmap == nullptr) return;
        DrawControllerCurve(*roster, id, bitmap, PRect(0, 0, kCurveWidth, kCurveHeight), 0xFF000000,
                            0xFF00FF00);
        raster->Invalidate(false);
    }
};
using State = std::shared_ptr<PanelState>;

UIString* Text(const char* text) {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr ? fonts->SystemFont() : nullptr;
    auto* string = new UIString(text, font, kLabelColorToken, true);
    if (font != nullptr) font->Release();
    return string;
}

UIElement* Row(const char* label, float width, UIElement* control) {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr ? fonts->SystemFont() : nullptr;
    auto* row = new UILabelGroup(label, width, control, 0, font, kLabelColorToken);
    if (font != nullptr) font->Release();
    return row;
}

UIElement* Column() {
    return UIElement::UIElementGroup(2, nullptr, 0, 0);
}

UIElement* CurvePicture(const State& state) {
    state->bitmap = new PBufferWindow(PRect(0, 0, kCurveWidth, kCurveHeight), 4);
    state->raster = UIRasterGraphics::UIRasterGraphicsFromBitmap(state->bitmap, true);
    DrawControllerCurve(*state->roster, state->id, state->bitmap,
                        PRect(0, 0, kCurveWidth, kCurveHeight), 0xFF000000, 0xFF00FF00);
    return state->raster;
}

UIElement* ValueRow(const State& state, float width, const char* label, int32_t field,
                    float maximum, float step, float coarse, const char* format, const char* unit,
                    const char* help) {
    auto* selector = new UIValueSelector<float>(0);
    selector->SetRange(0, maximum, step, coarse, format, unit);
    selector->BindVariable(&state->instance->p[field]);
    selector->SetValue(state->instance->p[field]);
    selector->SetHelpText(help);
    selector->SetChangeHandler([state](UIValueSelector<float>*) { state->Changed(); });
    return Row(label, width, selector);
}

UIElement* DurationRow(const State& state, float width, const char* label, int32_t field,
                       int32_t flags, float timeMinimum, float timeMaximum, float quarterMaximum,
                       const char* help, std::function<void()> after) {
    auto* entry = new UIDurationEntry(state->instance->p[field], flags, timeMinimum, timeMaximum,
                                      0.001f, 0, quarterMaximum, 0.001f, help);
    entry->SetChangeHandler([state, field, after](float value) {
        state->instance->p[field] = value;
        state->Changed();
        if (after) after();
    });
    return Row(label, width, entry);
}

UIElement* LFOPanel(const State& state) {
    UIElement* column = Column();
    column->AddChild(CurvePicture(state));
    const float w = TextWidth("LFO Final Depth:") + 16;
    column->AddChild(
        ValueRow(state, w, "LFO Rate:", 0, 10, 0.01f, 1, "%.2f", "Hz", "LFO rate in Hz"));
    column->AddChild(ValueRow(state, w, "LFO Depth:", 1, 1, 0.001f, 0.01f, "%.1p", "%",
                              "LFO depth between 0 and 100 percent"));
    column->AddChild(ValueRow(state, w, "LFO Phase:", 2, 360, 0.01f, 1, "%.2f", "deg",
                              "LFO initial phase in degrees (0 to 360)"));
    column->AddChild(ValueRow(state, w, "LFO Final Rate:", 3, 10, 0.01f, 1, "%.2f", "Hz",
                              "LFO final rate in Hz"));
    column->AddChild(ValueRow(state, w, "LFO Final Depth:", 4, 1, 0.001f, 0.01f, "%.1p", "%",
                              "LFO final depth between 0 and 100 percent"));
    column->AddChild(DurationRow(
        state, w, "LFO Final Time:", 5, kDurationMilliseconds, 0, 20, 64,
        "LFO time to final rate/depth in milliseconds or quarter notes.\nWhen set to 0, the "
        "rate and depth will not change, so Final Rate and Final Depth are ignored.",
        nullptr));
    auto* shape = new UIUniversalController(kChoiceOneOf, 6);
    shape->AddItem("Sine", 0)->AddItem("Random Sine", 1);
    shape->BindValue(&state->instance->k);
    shape->SetHelpText("LFO shape");
    shape->SetActionHandler(
        [state](UIUniversalControllerT<int32_t>*, ui_action) { state->Changed(); });
    column->AddChild(Row("LFO Shape:", w, shape));
    return column;
}

UIElement* SampleAndHoldPanel(const State& state) {
    UIElement* column = Column();
    column->AddChild(CurvePicture(state));
    const float w = TextWidth("Discreet Values:") + 16;
    auto* values = new UIUniversalController(kChoiceOneOf, 2);
    values->AddItem("Continuous", 0);
    static const char* const kCounts[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    for (int32_t i = 0; i < 11; ++i) values->AddItem(kCounts[i], i + 2);
    values->SetValue(static_cast<int32_t>(state->instance->p[0]));
    values->SetHelpText(
        "You can limit the random value to discreet values. \nPossible values for 2: 0 or 1, for "
        "3: 0, 0.5 or 1, and so on.");
    values->SetActionHandler([state](UIUniversalControllerT<int32_t>* control, ui_action) {
        state->instance->p[0] = static_cast<float>(control->GetValue());
        state->Changed();
    });
    column->AddChild(Row("Discreet Values:", w, values));
    column->AddChild(DurationRow(state, w, "Hold Time:", 1, kDurationMilliseconds, 0.1f, 10, 128,
                                 "Hold time in milliseconds or quarter notes", nullptr));
    return column;
}

UIElement* PassingTimePanel(const State& state) {
    UIElement* column = Column();
    column->AddChild(DurationRow(state, 0, "Envelope Duration:", 0, kDurationMilliseconds, 0, 30,
                                 128, "Envelope duration in milliseconds or quarter notes",
                                 nullptr));
    auto* repeat = new UIUniversalController(kChoiceOneOf, 6);
    repeat->AddItem("No", 0)->AddItem("Bounce", 1)->AddItem("Bounce Once", 3)->AddItem("Loop", 2);
    repeat->SetValue(state->instance->k);
    repeat->SetHelpText(
        "Set repetition:\n[b]No[/b]: no repetition, the last value is held\n[b]Bounce[/b]: "
        "bounce from left to right, then from right to left, repeatedly\n[b]Bounce Once[/b]: "
        "bounce from left to right, then from right to left, first value is held\n[b]Loop[/b]: "
        "restart envelope at the end, always repeat from left to right");
    repeat->SetActionHandler([state](UIUniversalControllerT<int32_t>* control, ui_action) {
        state->instance->k = control->GetValue();
        state->Changed();
    });
    column->AddChild(Row("Repeat:", 0, repeat));
    return column;
}

UIElement* CustomEnvelopePanel(const State& state) {
    UIElement* column = Column();
    UIElement* editorColumn = Column();
    editorColumn->SetSpacing(0);
    const float duration = state->instance->p[0];
    auto* editor = new UICurveEditor(state->instance->curve, 0, duration, -1, 1);
    // The curve is no processor's: the roster's mutex guards the settings it writes, and
    // each change is published to the render path afterwards, outside that mutex.
    ModuleHandle curveHandle(nullptr, &state->roster->Mutex());
    curveHandle.SetChangeNotice([state] { state->Changed(); });
    editor->SetModule(curveHandle);
    editor->SetScaleKind(FS_TIME_MSEC);
    editor->AddLayoutRule(1024, 480);
    editor->AddLayoutRule(4096, 240);
    // The time axis under the editor; the editor follows the duration through the entry.
    auto* scale = new FrequencyScale(duration, FS_TIME_MSEC, nullptr);
    editorColumn->AddChild(editor);
    editorColumn->AddChild(scale);
    column->AddChild(editorColumn);
    column->AddChild(DurationRow(state, 0, "Envelope Duration:", 0,
                                 kDurationMilliseconds | kDurationFixedUnit, 0, 30, 128,
                                 "Envelope duration in milliseconds", [state, editor, scale] {
                                     const float p0 = state->instance->p[0];
                                     editor->SetValueRange(0, p0);
                                     scale->ApplyDuration(p0 * 1000);
                                     scale->Invalidate(false);
                                 }));
    return column;
}

}  // namespace

UIElement* GenerateControllerUI(VirtualControllerRoster& roster, uint32_t id) {
    VirtualControllerInstance* instance = roster.FindInstance(id);
    if (instance == nullptr) return Text("");
    auto state = std::make_shared<PanelState>(PanelState{&roster, id, instance});
    UIElement* panel = nullptr;
    switch (instance->type) {
        case kVirtualControllerUnspecified:
            panel = Text("(Unspecified, please create a new automation)");
            break;
        case kVirtualControllerLFO:
            panel = LFOPanel(state);
            break;
        case kVirtualControllerSampleAndHold:
            panel = SampleAndHoldPanel(state);
            break;
        case kVirtualControllerPassingTime:
            panel = PassingTimePanel(state);
            break;
        case kVirtualControllerCustomEnvelope:
            panel = CustomEnvelopePanel(state);
            break;
        default:
            panel = Text("");
            break;
    }
    // The panel's owner keeps the controller alive while the panel is open.
    instance->Release();
    return panel;
}
