#pragma once
// A partial editor in a headless window for the pencil and zoom-strip tests: a 400 x 120
// frame, so that with a highest partial at 20 one harmonic is 20 pixels wide and, in linear
// display with a loudest amplitude of 1, one amplitude unit is 118 pixels tall; presses run
// a scripted pointer through the window's loops on the fake clock.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "editor/context/ModuleHandle.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "tests/editor/curves/LinearSpectrumTest.h"
#include "tests/support/ui/WidgetTestKit.h"

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

struct KitPartial {
    float frequency, amplitude;
    bool selected = false;
    bool generated = false;
};

class PartialEditorKit : public LinearSpectrumTest {
protected:
    void SetUp() override {
        LinearSpectrumTest::SetUp();
        source_ = new SourcePartials();
    }
    void TearDown() override {
        LinearSpectrumTest::TearDown();
        source_->Release();
    }
    UIPartialEditor* Show(std::vector<KitPartial> partials) {
        Partials& set = Set();
        set.Clear();
        for (const KitPartial& p : partials)
            set.AddPartial(p.frequency, p.amplitude, 0, p.generated ? 1 : 0, false,
                           p.selected ? 1 : 0);
        HeadlessWindow& w = Window(420, 160);
        w.SetSleepFunction([this](bigtime_t us) { Step(us); });
        editor_ = Place(new UIPartialEditor(), PRect(0, 10, 400, 130));
        module_ = ModuleHandle(source_, nullptr);
        editor_->SetModule(module_, true);
        return editor_;
    }
    Partials& Set() { return source_->ownPartials; }
    float Bottom() const { return editor_->Frame().bottom; }
    static float X(float frequency) { return 20 * frequency; }

    void Press(PPoint where, int buttons = 1, int clicks = 1, int modifiers = 0,
               std::deque<PPoint> moves = {}) {
        PressOn(editor_, where, buttons, clicks, modifiers, std::move(moves));
    }
    // Steps the editor's range animation until it ends; the number of steps.
    int Settle() {
        int steps = 0;
        while (editor_->ZoomAnimating() && steps < 1000) {
            Advance(UIWindowBase::kAnimationPeriod);
            Win().RunAnimations();
            ++steps;
        }
        return steps;
    }
    std::vector<float> Amplitudes() {
        std::vector<float> out;
        for (int32_t i = 0; i < Set().GetCount(); ++i) out.push_back(GetAmplitude(Set(), i));
        return out;
    }

    SourcePartials* source_ = nullptr;
    // The panel's handle of the source, which the editor shares.
    ModuleHandle module_;
    UIPartialEditor* editor_ = nullptr;
};
