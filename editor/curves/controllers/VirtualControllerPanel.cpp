// The settings panel of a virtual controller: its controls write the controller's settings
// in place and publish them, and every change to an LFO or a random sample and hold
// redraws the panel's curve.
#include <algorithm>
#include <functional>
#include <memory>
#include <span>

#include "base/chunks/PBufferWindow.h"
#include "editor/context/ModuleHandle.h"
#include "editor/curves/controllers/ControllerPanels.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/text/TextWidth.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/control/VirtualControllerRows.h"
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

// The row's label column: the widest of its rows' labels with their colons, and a gap.
float LabelWidth(std::span<const ControllerRow> rows) {
    float widest = 0;
    for (const ControllerRow& row : rows)
        widest = std::max(widest, TextWidth((PString(row.name) + ":").String()));
    return widest + 16;
}

UIElement* Labelled(const ControllerRow& row, float width, UIElement* control) {
    return Row((PString(row.name) + ":").String(), width, control);
}

UIElement* NumberRow(const State& state, const ControllerRow& row, float width) {
    auto* selector = new UIValueSelector<float>(0);
    selector->SetRange(row.min, row.max, row.step, row.coarseStep, row.format, row.unit);
    selector->BindVariable(&state->instance->p[row.field]);
    selector->SetValue(state->instance->p[row.field]);
    selector->SetHelpText(row.help);
    selector->SetChangeHandler([state](UIValueSelector<float>*) { state->Changed(); });
    return Labelled(row, width, selector);
}

UIElement* DurationRow(const State& state, const ControllerRow& row, float width,
                       std::function<void()> after = nullptr) {
    const int32_t flags = kDurationMilliseconds | (row.fixedUnit ? kDurationFixedUnit : 0);
    auto* entry = new UIDurationEntry(state->instance->p[row.field], flags, row.min, row.max,
                                      row.step, 0, row.quarterMax, row.quarterStep, row.help);
    const int32_t field = row.field;
    entry->SetChangeHandler([state, field, after](float value) {
        state->instance->p[field] = value;
        state->Changed();
        if (after) after();
    });
    return Labelled(row, width, entry);
}

// A menu of the row's choices; choosing one writes its number into the row's setting, the
// whole number k or a p value.
UIElement* ChoiceRow(const State& state, const ControllerRow& row, float width) {
    const int32_t field = row.field;
    VirtualControllerInstance* instance = state->instance;
    const bool whole = field == kControllerRowWholeNumber;
    auto* menu = new UIUniversalController(kChoiceOneOf, whole ? 6 : 2);
    for (const SettingChoice& choice : row.choices) menu->AddItem(choice.label, choice.value);
    for (int32_t n = row.countFrom; row.countTo > 0 && n <= row.countTo; ++n)
        menu->AddItem(PString::Format("%d", n).String(), n);
    menu->SetValue(whole ? instance->k : static_cast<int32_t>(instance->p[field]));
    menu->SetHelpText(row.help);
    menu->SetActionHandler([state, field](UIUniversalControllerT<int32_t>* control, ui_action) {
        if (field == kControllerRowWholeNumber)
            state->instance->k = control->GetValue();
        else
            state->instance->p[field] = static_cast<float>(control->GetValue());
        state->Changed();
    });
    return Labelled(row, width, menu);
}

UIElement* TableRow(const State& state, const ControllerRow& row, float width) {
    switch (row.kind) {
        case ControllerRowKind::kDuration:
            return DurationRow(state, row, width);
        case ControllerRowKind::kChoice:
            return ChoiceRow(state, row, width);
        default:
            return NumberRow(state, row, width);
    }
}

// The rows of the kind's table, under its curve's picture where it has one (an LFO, a
// random sample and hold).
UIElement* RowsPanel(const State& state, bool picture) {
    UIElement* column = Column();
    if (picture) column->AddChild(CurvePicture(state));
    const std::span<const ControllerRow> rows = VirtualControllerRows(state->instance->type);
    const float width = LabelWidth(rows);
    for (const ControllerRow& row : rows) column->AddChild(TableRow(state, row, width));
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
    const std::span<const ControllerRow> rows = VirtualControllerRows(state->instance->type);
    for (const ControllerRow& row : rows)
        column->AddChild(DurationRow(state, row, LabelWidth(rows), [state, editor, scale] {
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
        case kVirtualControllerSampleAndHold:
            panel = RowsPanel(state, true);
            break;
        case kVirtualControllerPassingTime:
            panel = RowsPanel(state, false);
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
