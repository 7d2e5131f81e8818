#pragma once
// UIAccentController: a note velocity that is either an explicit value 0..127 or one of
// three symbolic accents (weak, medium, strong) whose real velocity is decided elsewhere.
// A row of three accent icon buttons, a "Velocity:" toggle and a velocity slider; the four
// buttons form one radio group, and moving the slider selects "Velocity:".

#include <cstdint>
#include <functional>

#include "ui/core/element/UIElement.h"

class UIButton;
class UISliderControl;

class UIAccentController : public UIElement {
public:
    // The symbolic values; 0..127 is an explicit velocity.
    static constexpr int8_t kStrong = -1;
    static constexpr int8_t kMedium = -2;
    static constexpr int8_t kWeak = -3;

    // What the slider shows for a value: the accents' stand-in velocities, 0 for any other
    // negative value, else the velocity itself.
    static int32_t ShownVelocity(int8_t value);

    UIAccentController(int8_t value, std::function<void(UIAccentController*)> handler);
    ~UIAccentController() override;

    // Sets the buttons and the slider to match; no report.
    void SetValue(int8_t value);
    int8_t GetValue() const { return value_; }

    UIButton* WeakButton() const { return weak_; }
    UIButton* MediumButton() const { return medium_; }
    UIButton* StrongButton() const { return strong_; }
    UIButton* VelocityButton() const { return velocity_; }
    UISliderControl* Slider() const { return slider_; }

private:
    UIButton* MakeAccentButton(const char* label, const char* icon, int8_t code);
    void Choose(int8_t value, bool fromSlider);
    void RunChange();

    std::function<void(UIAccentController*)> handler_;
    int8_t value_;
    UIButton* weak_ = nullptr;
    UIButton* medium_ = nullptr;
    UIButton* strong_ = nullptr;
    UIButton* velocity_ = nullptr;
    UISliderControl* slider_ = nullptr;
};
