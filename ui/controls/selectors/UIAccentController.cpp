/*
 * Keeps a note velocity as one signed byte, value_, behind four radio buttons and a slider. The
 * constructor builds and wires the controls: a button click goes through Choose, a slider move
 * writes value_ itself, and both then report through RunChange. SetValue works the other way, from
 * the value to the controls, without calling the handler.
 */
#include "ui/controls/selectors/UIAccentController.h"

#include <utility>

#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr uint32_t kIconHoverColour = 0xa30000;  // "SVG button hover color"

const char* const kAccentHelp =
    " accent:\na special velocity value that can be automated by the track [b]Expression[/b] "
    "variation.";

const char* const kSliderHelp =
    "Set note on velocity.\nThe displayed velocity for strong, medium and weak accents\nshould "
    "be ignored, because it is the 'Expression' variation\nthat decides the velocity for "
    "strong/medium/weak accents.";

// Cut to whole pixels (a line of 15 gives 7), and 0 while no font engine exists.
int32_t HalfLineHeight() {
    const float line = PFontEngine::HasInstance() ? PFontEngine::Instance()->LineHeight() : 0;
    return static_cast<int32_t>(line / 2);
}

}  // namespace

int32_t UIAccentController::ShownVelocity(int8_t value) {
    switch (value) {
        case kStrong:
            return 127;
        case kMedium:
            return 100;
        case kWeak:
            return 80;
        default:
            return value < 0 ? 0 : value;
    }
}

UIButton* UIAccentController::MakeAccentButton(const char* label, const char* icon, int8_t code) {
    auto* button = new UIButton(label, nullptr, nullptr);
    // Four characters of icon are read, so it must hold at least that many.
    const uint32_t iconCode = IconCode({icon[0], icon[1], icon[2], icon[3], 0});
    button->MakeIconButton(iconCode, iconCode, false, "", 0, 0.8f, 0, 0);
    button->MakeFlat(kIconHoverColour, HalfLineHeight(), false);
    button->SetStateQuiet(value_ == code ? 1 : 0);
    button->SetFlags(button->Flags() | UI_RADIO_BUTTON);
    return button;
}

UIAccentController::UIAccentController(int8_t value,
                                       std::function<void(UIAccentController*)> handler)
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0),
      handler_(std::move(handler)),
      value_(value) {
    SetGroupType(UI_HORIZONTAL);
    weak_ = MakeAccentButton("Weak", "weak", kWeak);
    medium_ = MakeAccentButton("Medium", "medi", kMedium);
    strong_ = MakeAccentButton("Strong", "stro", kStrong);
    velocity_ = new UIButton("Velocity:", nullptr, nullptr);
    velocity_->SetButtonFlags(kButtonToggle);
    velocity_->SetStateQuiet(value >= 0 ? 1 : 0);
    velocity_->SetFlags(velocity_->Flags() | UI_RADIO_BUTTON);
    AddChildren4(weak_, medium_, strong_, velocity_);
    for (auto [button, name] :
         {std::pair{weak_, "Weak"}, {medium_, "Medium"}, {strong_, "Strong"}}) {
        PString help(name);
        help += kAccentHelp;
        button->SetHelpTextString(help);
    }

    slider_ = new UISliderControl(128, "Velocity", "%.0f", 0, 127, "0", "127", nullptr, 0);
    slider_->SetLimits(128, 256, 8, 200, 0, 0);
    slider_->SetHelpText(kSliderHelp);
    // A slider move is no button click, so the radio states are switched here by hand. From strong
    // (-1), a move to 90 turns the accents off and "Velocity:" on, stores 90 and reports it.
    slider_->SetActionHandler([this](UISliderControl*, ui_action) {
        if (velocity_->GetState() == 0) {
            weak_->SetState(0);
            medium_->SetState(0);
            strong_->SetState(0);
            velocity_->SetState(1);
        }
        // 0..127 fits the signed byte, so a velocity cannot turn into one of the negative codes.
        value_ = static_cast<int8_t>(static_cast<int32_t>(slider_->GetDisplayValue()));
        RunChange();
    });
    slider_->SetValue(static_cast<float>(ShownVelocity(value)), 3);
    AddChild(slider_);

    weak_->SetClickHandler([this](UIButton*) { Choose(kWeak, false); });
    medium_->SetClickHandler([this](UIButton*) { Choose(kMedium, false); });
    strong_->SetClickHandler([this](UIButton*) { Choose(kStrong, false); });
    // The 0 is ignored: with true, Choose reads the slider.
    velocity_->SetClickHandler([this](UIButton*) { Choose(0, true); });
}

UIAccentController::~UIAccentController() = default;

// An accent also moves the slider, so a later click on "Velocity:" continues from there: weak
// stores -3 and shows 80, and the click then stores 80.
void UIAccentController::Choose(int8_t value, bool fromSlider) {
    if (fromSlider) {
        value_ = static_cast<int8_t>(static_cast<int32_t>(slider_->GetDisplayValue()));
    } else {
        value_ = value;
        slider_->SetValue(static_cast<float>(ShownVelocity(value)), 3);
    }
    RunChange();
}

void UIAccentController::SetValue(int8_t value) {
    value_ = value;
    weak_->SetState(value == kWeak ? 1 : 0);
    medium_->SetState(value == kMedium ? 1 : 0);
    strong_->SetState(value == kStrong ? 1 : 0);
    // 0 is an explicit velocity too; a negative value other than the three codes leaves all four
    // buttons off.
    velocity_->SetState(value >= 0 ? 1 : 0);
    slider_->SetValue(static_cast<float>(ShownVelocity(value)), 3);
}

void UIAccentController::RunChange() {
    // The copy keeps the running closure alive even if the handler destroys this controller.
    if (auto handler = handler_) handler(this);
}
