// "More voicing options": the current sound's pitch-bend range, cents per octave and, for
// the mono modes, its portamento with a picture of the glide's curve.

#include "editor/main/VoicingPanel.h"

#include "base/curves/ShapeTable.h"
#include "editor/main/EditingContext.h"
#include "engine/sound/Sound.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

constexpr uint32_t kLabelColour = 0xff0000;
constexpr float kPictureSize = 128;
// Matches the Linear item's value in Build; with this shape the curve selector is disabled, and
// the picture then passes nothing on to it.
constexpr int32_t kShapeLinear = 0;

// The sound's portamento curve. The wheel and clicks over it work the curve selector, as
// they would over the selector itself, while the selector takes them.
class PortamentoPicture : public UIElement {
public:
    // Both pointers are only borrowed: the sound and the selector must live as long as the
    // picture, which reads them when it draws or takes input.
    PortamentoPicture(const Sound* sound, UIValueSelector<float>* curve)
        : UIElement(PRect(0, 0, kPictureSize, kPictureSize), "portamentocurve",
                    UI_WILL_DRAW | UI_REQUIRES_MOUSE_DOWN_EVENTS, kPictureSize, kPictureSize,
                    kPictureSize, kPictureSize, 0, 0),
          sound_(sound),
          curve_(curve) {}

    // The curve is fetched from the sound at each drawing, so a handler has to store its value in
    // the sound before it invalidates the picture.
    void Render(PBufferWindow* buffer) override {
        sound_->GetPortamentoCurveTable().Draw(*buffer, Frame(), 0xff000000, 0xff00ff00);
    }
    // The pointer is over the picture, outside the selector's frame, so the selector's centre is
    // passed in place of the real position.
    void MouseWheel(PPoint, float delta, int modifiers) override {
        if (curve_->IsEnabled()) curve_->MouseWheel(Centre(), delta, modifiers);
    }
    // The second argument is passed on as 2 whatever arrived; the click count and modifiers go
    // through unchanged.
    void MouseDown(PPoint, int, int clicks, int modifiers) override {
        if (curve_->IsEnabled()) curve_->MouseDown(Centre(), 2, clicks, modifiers);
    }

private:
    PPoint Centre() const { return curve_->Frame().Center(); }

    const Sound* sound_;
    UIValueSelector<float>* curve_;
};

UILabelGroup* Labelled(const char* label, float column, UIElement* control) {
    return new UILabelGroup(label, column, control, 0, nullptr, kLabelColour);
}

}  // namespace

// Each control is filled from the sound before its handler is attached, so filling cannot write
// back. The handlers keep the raw sound pointer, so the sound must outlive the panel.
UIElement* VoicingPanel::Build(Sound* sound) {
    // The width of a long label with two letters to spare; all rows share it so their controls
    // line up. A font engine has to exist by now.
    const auto column =
        static_cast<float>(PFontEngine::Instance()->StringWidth("Portamento Shape:XX"));
    UIElement* panel = UIElement::UIElementGroup(UI_VERTICAL, "voicing", 0, 0);
    panel->SetMargins(10, 10, 10, 10);
    panel->SetSpacing(4);

    auto* bend = new UIValueSelector<int32_t>();
    bend->SetRange(0, 48, 1, 1, "%d", "semitones");
    bend->SetValue(sound->GetPitchBendRange());
    bend->SetHelpText("Set pitch bend range in semitones for the preset");
    bend->SetChangeHandler(
        [sound](UIValueSelector<int32_t>* s) { sound->SetPitchBendRange(s->GetValue()); });
    panel->AddChild(Labelled("Pitch Bend:", column, bend));

    auto* cents = new UIValueSelector<float>();
    cents->SetRange(0, 2400, 1, 1, "%.0f", "cents");
    cents->SetValue(sound->GetCentsPerOctave());
    cents->SetHelpText(
        "Set cents per octave. The center is the middle A note\n(around 440 Hz depending on your "
        "tuning settings).\nIn most cases you should not change this setting, only for sound "
        "effects or percussion sounds.");
    cents->SetChangeHandler(
        [sound](UIValueSelector<float>* s) { sound->SetCentsPerOctave(s->GetValue()); });
    panel->AddChild(Labelled("Cents/Octave:", column, cents));

    // A polyphonic sound never glides.
    if (sound->GetPlayMode() == 0) return panel;

    auto* portamento = new UIUniversalController(kChoiceOneOf, kChoiceButtons | kChoiceMenuField);
    portamento->AddItem("No", 0)->AddItem("Yes", 1);
    // Any nonzero portamento shows as Yes, and only 0 or 1 is written back.
    portamento->SetValue(sound->GetPortamento() != 0 ? 1 : 0);
    portamento->SetActionHandler([sound](UIUniversalControllerT<int32_t>* c, ui_action) {
        sound->SetPortamento(c->GetValue());
    });
    panel->AddChild(Labelled("Portamento:", column, portamento));

    auto* time = new UIValueSelector<int32_t>();
    time->SetRange(1, 2000, 1, 1, "%d", "msec");
    time->SetValue(sound->GetPortamentoTime());
    time->SetChangeHandler(
        [sound](UIValueSelector<int32_t>* s) { sound->SetPortamentoTime(s->GetValue()); });
    panel->AddChild(Labelled("Portamento Time:", column, time));

    auto* shape = new UIUniversalController(kChoiceOneOf, kChoiceMenuField);
    // These numbers are stored in the sound through SetPortamentoShape, so they must survive any
    // reordering of the items; 2 is not offered.
    shape->AddItem("Linear", 0)->AddItem("Exponential", 1)->AddItem("Exponential Symmetric", 3);
    shape->SetValue(sound->GetPortamentoShape());
    auto* curve = new UIValueSelector<float>();
    curve->SetRange(0, 100, 1, 1, "%.0f", "");
    curve->SetValue(sound->GetPortamentoCurve());
    curve->SetEnabled(sound->GetPortamentoShape() != kShapeLinear);
    // Made before the two handlers below, which capture it to have it redrawn.
    auto* picture = new PortamentoPicture(sound, curve);
    shape->SetActionHandler([sound, curve, picture](UIUniversalControllerT<int32_t>* c, ui_action) {
        sound->SetPortamentoShape(c->GetValue());
        curve->SetEnabled(c->GetValue() != kShapeLinear);
        picture->Invalidate(false);
    });
    curve->SetChangeHandler([sound, picture](UIValueSelector<float>* s) {
        sound->SetPortamentoCurve(s->GetValue());
        picture->Invalidate(false);
    });
    panel->AddChild(Labelled("Portamento Shape:", column, shape));
    panel->AddChild(Labelled("Portamento Curve:", column, curve));

    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    // The empty element is as wide as the label column, so the picture starts below the controls
    // rather than the labels.
    row->AddChildren({UIElement::UIElementLimits(0, column, column, 0, 0, 0, 0), picture});
    panel->AddChild(row);
    return panel;
}

void VoicingPanel::Open(UIElement* source) {
    Sound* sound = editing_.EditedSound();
    if (Window() == nullptr || source == nullptr || sound == nullptr) return;
    UIElement* panel = Build(sound);
    const UILayerOpener scope(source);
    // A result of 0 means the layer did not open and the panel is still owned here, so it is
    // deleted; otherwise it is left to the layer.
    if (Window()->OpenStandardModalLayer(source->Frame(), 0, panel, "More voicing options",
                                         UIWindowBase::kModalNoButtons, 0, nullptr, true, false,
                                         false, false, -1, -1, nullptr, nullptr) == 0)
        delete panel;
}
