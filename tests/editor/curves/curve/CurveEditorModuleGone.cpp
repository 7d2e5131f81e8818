// A filter deleted while the curve editor and the timeline strip of its envelope array are
// open: the panel detaches the editor's handle, then the module goes. From then on every
// press, drag, bend, wheel turn, menu entry and value entry of the editor and every press
// on the strip finds no curve: nothing is edited, the panel hears no change, and nothing of
// the deleted module is touched (the sanitizer would say so), even by a drag that was under
// way when the module went.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "editor/context/ModuleHandle.h"
#include "editor/curves/timelines/Timeline.h"
#include "engine/processors/filters/EnvelopeFilters.h"
#include "synth/curves/FreqEnvelopeArray.h"
#include "tests/editor/curves/curve/CurveEditorKit.h"
#include "tests/support/ui/ElementsOfType.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/UIURLString.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/fields/UICheckBox.h"

namespace {

const PRect kStrip(20, 212, 421, 228);

class CurveEditorModuleGone : public CurveEditorTest {
protected:
    void TearDown() override {
        CurveEditorTest::TearDown();
        if (filter_ != nullptr) filter_->Release();
    }
    // The kit's curve as both keyframes (at 0 and 0.5) of a filter's envelope array, whose
    // first the editor shows; the strip under it shows both.
    void Open() {
        Build();
        filter_ = new Filter();
        FreqEnvelopeArray& array = filter_->envelopes;
        array.GetEnvelope(0)->curve = curve_;
        FreqEnvelope second = *array.GetEnvelope(0);
        second.position = 0.5f;
        array.InsertEnvelope(second, -1);
        editor_->valueKind = kCurvePhase;  // the phase entries too
        editor_->SetCurve(&array.GetEnvelope(0)->curve, &array);
        handle_ = ModuleHandle(filter_, &sound_);
        handle_.SetChangeNotice([this] { ++notices_; });
        editor_->SetModule(handle_);
        timeline_ = Place(new Timeline(&array, editor_), kStrip);
    }
    // Both keyframes' positions, points and random settings.
    std::vector<float> Held() const {
        std::vector<float> out;
        const FreqEnvelopeArray& array = filter_->envelopes;
        for (int32_t i = 0; i < array.CountEnvelopes(); ++i) {
            const FreqEnvelope& e = *array.GetEnvelope(i);
            out.push_back(e.position);
            for (int32_t k = 0; k < e.curve.CountPoints(); ++k) {
                const CurvePoint& p = *e.curve.GetPoint(k);
                out.insert(out.end(), {p.x, p.value, p.shape, static_cast<float>(p.type)});
            }
            out.insert(out.end(), {e.curve.randomEnabled ? 1.0f : 0.0f, e.curve.randomAmount,
                                   e.curve.randomDamping});
        }
        return out;
    }
    void PressStrip(float x, int clicks, int modifiers, std::deque<PPoint> path = {}) {
        PressOn(timeline_, PPoint(x, kStrip.top + 8), std::move(path), modifiers, clicks);
    }

    // Everything the editor and the strip answer, and the pop-ups opened while the module
    // was there. The kit's curve stays where the module's points were.
    void DriveEverything(const std::vector<UIElement*>& popUps) {
        editor_->MouseMoved(At(1), UI_TRANSIT_ENTERED, nullptr);
        Click(At(2), kCtrl);                                                   // deletes
        Press(AtValue(300, 0.3f), {AtValue(320, 0.5f)}, kCtrl);                // inserts and drags
        Press(At(1), {AtValue(220, 0.7f), AtValue(250, 0.9f)});                // drags a point
        Press(AtValue(100, 0.1f), {AtValue(100, 0.15f), AtValue(100, 0.5f)});  // bends
        Wheel(AtValue(100, 0.1f), 1);
        Click(At(1), 0, 1, 2);                    // a point's value pop-up
        Click(AtValue(300, 0.05f), 0, 1, 2);      // the segment's menu
        Click(AtValue(300, 0.05f), kCtrl, 1, 2);  // straightens the segment
        for (UIElement* popUp : popUps) {
            for (UIURLString* link : ElementsOfType<UIURLString>(popUp))
                link->MouseDown(link->Frame().LeftTop(), 1, 1, 0);
            for (UICheckBox* check : ElementsOfType<UICheckBox>(popUp))
                check->MouseDown(PPoint(), 1, 1, 0);
            for (UIValueSelector<float>* s : ElementsOfType<UIValueSelector<float>>(popUp))
                s->MouseWheel(PPoint(), 1, 0);
            for (UIValueSelector<int32_t>* s : ElementsOfType<UIValueSelector<int32_t>>(popUp))
                s->MouseWheel(PPoint(), 1, 0);
            for (UIButton* button : ElementsOfType<UIButton>(popUp)) button->Click(1);
            for (UITextControl* entry : ElementsOfType<UITextControl>(popUp)) {
                entry->SetText("0.25");
                entry->RunEnterHandler();
            }
        }
        PressStrip(kStrip.left + 100, 1, kCtrl);  // creates a keyframe
        PressStrip(kStrip.left + 200, 2, 0);      // deletes one
        PressStrip(kStrip.left + 200, 1, 0,       // drags one
                   {PPoint(kStrip.left + 206, kStrip.top + 8), PPoint(kStrip.left + 300, 0)});
        PressStrip(kStrip.left + 100, 1, 0, {PPoint(kStrip.left + 150, kStrip.top + 8)});
        EXPECT_EQ(W().CountLayers(), 0) << "nothing opened";
        Redraw();
        EXPECT_EQ(editor_->Curve(), nullptr);
        EXPECT_EQ(editor_->Envelopes(), nullptr);
        EXPECT_EQ(timeline_->CountKeyframes(), 0);
    }

    Filter* filter_ = nullptr;
    std::mutex sound_;
    ModuleHandle handle_;
    Timeline* timeline_ = nullptr;
    int notices_ = 0;
};

TEST_F(CurveEditorModuleGone, TheEditorItsPopUpsAndItsStripEditNothingOnceTheModuleIsGone) {
    Open();
    // A menu and a value pop-up left open from before.
    MultiSegmentCurve* shown = editor_->Curve();
    std::unique_ptr<UIElement> menu(editor_->GenerateCurveContextMenu(*shown->GetPoint(1), 1));
    std::unique_ptr<UIElement> values(editor_->GenerateCurveValueEditor(1));
    ASSERT_NE(values, nullptr);
    const std::vector<UIElement*> popUps = {menu.get(), values.get()};
    const std::vector<float> held = Held();

    // Let go but not yet deleted: the module stays as it was.
    handle_.Detach();
    DriveEverything(popUps);
    EXPECT_EQ(Held(), held) << "nothing was edited";
    EXPECT_EQ(notices_, 0) << "the panel heard of no change";

    // Deleted: nothing reaches for it.
    filter_->Release();
    filter_ = nullptr;
    DriveEverything(popUps);
}

// The module goes while the pointer is held: the drag, the new point's drag and the bend go
// on to their release without reaching for it.
TEST_F(CurveEditorModuleGone, ADragUnderWayWhenTheModuleGoesTouchesItNoMore) {
    enum Gesture { kDragPoint, kInsertAndDrag, kBend };
    for (const Gesture g : {kDragPoint, kInsertAndDrag, kBend}) {
        SCOPED_TRACE(g);
        Open();
        int pauses = 0, noticesThen = -1;
        W().SetSleepFunction([&](int64_t us) {
            Advance(us);
            if (++pauses == 2) {
                handle_.Detach();
                filter_->Release();
                filter_ = nullptr;
                noticesThen = notices_;
            }
            // The pointer wanders on until the third pause, then lets go.
            W().SetPointer(AtValue(150.0f + 50 * static_cast<float>(pauses), 0.6f));
            if (pauses > 4) W().SetButtons(0);
        });
        W().SetPointer(g == kDragPoint ? At(1) : AtValue(300, 0.3f));
        W().SetButtons(1);
        if (g == kBend) W().SetPointer(AtValue(100, 0.1f));
        ASSERT_TRUE(W().LockWindow());
        if (g == kDragPoint) editor_->MouseDown(At(1), 1, 1, 0);
        if (g == kInsertAndDrag) editor_->MouseDown(AtValue(300, 0.3f), 1, 1, kCtrl);
        if (g == kBend) editor_->MouseDown(AtValue(100, 0.1f), 1, 1, 0);
        W().UnlockWindow();
        W().SetButtons(0);
        ASSERT_EQ(filter_, nullptr) << "the module went during the drag";
        EXPECT_EQ(notices_, noticesThen) << "no change after it went";
        Redraw();
    }
}

}  // namespace
