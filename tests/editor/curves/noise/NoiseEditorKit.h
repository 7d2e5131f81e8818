#pragma once
// What the noise editor's tests share: a noise module whose own set holds rectangular
// sections, shown in a 400 x 120 editor whose axis runs from 0 to 400 Hz, so that a pixel
// column is its frequency and, in linear display, an amplitude of 1 is 118 pixels tall; and
// a scripted pointer for the editor's drags.

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "editor/context/ModuleHandle.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/noise/UINoiseEditor.h"
#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/Partials.h"
#include "tests/editor/curves/LinearSpectrumTest.h"
#include "tests/support/ui/WidgetTestKit.h"

struct Band {
    float start, end, amplitude;
    bool selected = false;
};

class NoiseEditorTest : public LinearSpectrumTest {
protected:
    static constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

    void SetUp() override {
        LinearSpectrumTest::SetUp();
        module_ = new NoisePartials();
    }
    void TearDown() override {
        LinearSpectrumTest::TearDown();
        if (module_ != nullptr) module_->Release();
    }
    UINoiseEditor* Show(const std::vector<Band>& bands) {
        SetBands(bands);
        HeadlessWindow& w = Window(420, 160);
        w.SetSleepFunction([this](bigtime_t us) { Step(us); });
        editor_ = Place(new UINoiseEditor(), PRect(0, 10, 400, 130));
        editor_->fixedMaximum = 400;
        handle_ = ModuleHandle(module_, nullptr);
        editor_->SetModule(handle_, true);
        return editor_;
    }
    void SetBands(const std::vector<Band>& bands) {
        Set().noiseSegments.MakeEmpty();
        for (const Band& b : bands) {
            auto* s = new NoiseSegment();
            s->points.AddItem({b.start, b.amplitude});
            s->points.AddItem({b.end, b.amplitude});
            s->selected = b.selected;
            Set().noiseSegments.AddItem(s);
        }
        module_->ReanalyzeBreakpoints(true);
    }
    Partials& Set() { return module_->ownPartials; }
    NoiseSegment& Section(int32_t i) { return *Set().noiseSegments.ItemAt(i); }
    int32_t Sections() { return Set().noiseSegments.CountItems(); }
    float Bottom() const { return editor_->Frame().bottom; }
    std::vector<int> Selection() {
        std::vector<int> out;
        for (int32_t i = 0; i < Sections(); ++i)
            if (Section(i).selected) out.push_back(i);
        return out;
    }
    std::vector<FreqAmpl> Points(int32_t i) {
        const NoiseSegment& s = Section(i);
        return std::vector<FreqAmpl>(s.points.begin(), s.points.end());
    }
    // Every section's points, frequency and amplitude in turn, and its selection (1 or 0).
    std::vector<float> SectionValues() {
        std::vector<float> out;
        for (int32_t i = 0; i < Sections(); ++i) {
            for (const FreqAmpl& p : Points(i)) {
                out.push_back(p.frequency);
                out.push_back(p.amplitude);
            }
            out.push_back(Section(i).selected ? 1 : 0);
        }
        return out;
    }

    void Press(PPoint where, int buttons = 1, int clicks = 1, int modifiers = 0,
               std::deque<PPoint> moves = {}) {
        PressOn(editor_, where, buttons, clicks, modifiers, std::move(moves));
        during_ = nullptr;
    }
    // A press that becomes a drag to the point: a first move past the drag threshold
    // towards it, then the point.
    void DragTo(PPoint press, PPoint to, int modifiers = 0) {
        const float dx = to.x > press.x ? 6.0f : to.x < press.x ? -6.0f : 0.0f;
        const float dy = dx != 0 ? 0.0f : (to.y >= press.y ? 6.0f : -6.0f);
        const PPoint start(press.x + dx, press.y + dy);
        Press(press, 1, 1, modifiers, {press, start, to, to});
    }

    // Steps the editor's range animation on the fake clock until it ends; the number of
    // steps.
    int Settle() {
        int steps = 0;
        while (editor_->ZoomAnimating() && steps < 1000) {
            Advance(UIWindowBase::kAnimationPeriod);
            Win().RunAnimations();
            ++steps;
        }
        return steps;
    }

    NoisePartials* module_ = nullptr;
    // The panel's handle of the module, which the editor shares.
    ModuleHandle handle_;
    UINoiseEditor* editor_ = nullptr;
};
