/*
 * Lets the user enter a duration either as time or in quarter notes, with both held in one float:
 * positive values are seconds, negative ones quarter notes. SetValue passes value_ to the field
 * and the unit switch, while FieldChanged and UnitChosen carry the user's changes back and call
 * changeHandler_. Zero has no sign to tell the unit, so quarterNotes_ remembers it.
 */
#include "ui/controls/UIDurationEntry.h"

#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIString.h"

namespace {
constexpr uint32_t kLabelColorToken = 0xFF0000;
// The switch's compact buttons, a menu where they do not fit.
constexpr uint32_t kCompactButtons = 0x404 | kChoiceMenuField;
}  // namespace

UIDurationEntry::UIDurationEntry(float value, int32_t flags, float timeMinimum, float timeMaximum,
                                 float timeStep, float quarterMinimum, float quarterMaximum,
                                 float quarterStep, const char* helpText)
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      flags_(flags),
      timeMinimum_(timeMinimum),
      timeMaximum_(timeMaximum),
      timeStep_(timeStep),
      quarterMinimum_(quarterMinimum),
      quarterMaximum_(quarterMaximum),
      quarterStep_(quarterStep) {
    SetGroupType(1);
    const bool milliseconds = (flags_ & kDurationMilliseconds) != 0;
    const char* timeUnit = milliseconds ? "Milliseconds" : "Seconds";

    field_ = new UIValueSelector<float>(0);
    field_->SetFlags((field_->Flags() & ~UI_ADJUST_MINIMUM_WIDTH) | UI_ADJUST_MINIMUM_HEIGHT);
    PFontEngine* fonts = PFontEngine::Instance();
    if (fonts != nullptr) {
        PFont* font = fonts->SystemMediumFont();
        field_->SetFont(font, nullptr);
        if (font != nullptr) font->Release();
    }
    if (helpText != nullptr) field_->SetHelpText(helpText);
    field_->SetChangeHandler([this](UIValueSelector<float>*) { FieldChanged(); });

    UIElement* unit = nullptr;
    // With a fixed unit a plain label takes the switch's place, and SetValue then has no switch to
    // update.
    if ((flags_ & kDurationFixedUnit) != 0) {
        PFont* font = fonts != nullptr ? fonts->SystemFont() : nullptr;
        unit = new UIString(timeUnit, font, kLabelColorToken, true);
        if (font != nullptr) font->Release();
    } else {
        unitSwitch_ = new UIUniversalController(kChoiceOneOf, kCompactButtons);
        // The item values 0 and 1 are the ones SetValue sets and UnitChosen tests.
        unitSwitch_->AddItem(timeUnit, 0)->AddItem("Quarter Notes", 1);
        unitSwitch_->SetActionHandler([this](UIUniversalControllerT<int32_t>* control, ui_action) {
            UnitChosen(control->GetValue());
        });
        unit = unitSwitch_;
    }
    AddChild(field_);
    AddChild(unit);
    // Comes last because it needs the field and the switch in place.
    SetValue(value);
}

UIDurationEntry::~UIDurationEntry() = default;

void UIDurationEntry::SetValue(float value) {
    value_ = value;
    // Zero keeps the unit used so far.
    if (value != 0) quarterNotes_ = value < 0;
    const bool milliseconds = (flags_ & kDurationMilliseconds) != 0;
    // The range sets the field's width limits (1 to 64000) and measures it for the unit's
    // widest value, so that the unit beside it stands still whatever value it shows.
    if (quarterNotes_) {
        field_->SetRange(quarterMinimum_, quarterMaximum_, quarterStep_, 1, "%.3f", "");
        field_->SetValue(-value);
    } else {
        // In milliseconds, 0.25 is shown as 250 and the limits are scaled alike. timeStep_ is
        // passed as given, in the unit shown.
        const float scale = milliseconds ? 1000.0f : 1.0f;
        field_->SetRange(timeMinimum_ * scale, timeMaximum_ * scale, timeStep_, 1, "%.Af", "");
        field_->SetValue(value * scale);
    }
    if (unitSwitch_ != nullptr) unitSwitch_->SetValue(quarterNotes_ ? 1 : 0);
}

void UIDurationEntry::FieldChanged() {
    if (value_ != 0) quarterNotes_ = value_ < 0;
    const float v = field_->GetValue();
    if (quarterNotes_) {
        // The field shows the positive amount, so 1.5 quarter notes are stored as -1.5. A zero
        // entry becomes -0.0, which still compares equal to 0 and leaves the unit alone.
        value_ = -v;
    } else {
        value_ = (flags_ & kDurationMilliseconds) != 0 ? v * 0.001f : v;
    }
    if (changeHandler_) changeHandler_(value_);
}

void UIDurationEntry::UnitChosen(int32_t unit) {
    const bool quarters = unit == 1;
    // Choosing the unit the value already has changes nothing.
    if (value_ != 0 && (value_ < 0) == quarters) return;
    quarterNotes_ = quarters;
    // Flipping the sign changes the unit without converting: 0.5 seconds become 0.5 quarter notes.
    // quarterNotes_ is set beforehand because SetValue cannot derive it from zero.
    SetValue(-value_);
    if (changeHandler_) changeHandler_(value_);
}
