// The three-value slider: the three parts it reports, the knobs pushing each other, and
// how the slider's codes reach the handler and the posted message.
#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <mutex>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/sliders/UISlider3Control.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

constexpr uint32_t kWhat = FourCC("sl3c");

class Recorder : public Context {
public:
    Recorder() : Context(nullptr, "recorder", false) {}
    bool MessageReceived(PMessage* message) override {
        std::lock_guard<std::mutex> hold(lock);
        received.push_back(*message);
        return true;
    }
    std::vector<PMessage> Received() {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }
    std::mutex lock;
    std::vector<PMessage> received;
};

// A running window whose looper delivers the messages to the recorder; each pause of a drag
// takes the next scripted pointer state, and the buttons are let go when the script ends.
class Slider3Control : public ::testing::Test {
protected:
    void SetUp() override {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
        window_ = new HeadlessWindow(260, 60);
        window_->SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, 260, 60));
        window_->SetRoot(root);
        window_->Run();
    }
    void TearDown() override {
        SetWidgetLoopPause(nullptr);
        window_->Quit();  // deletes it
        PFontEngine::ReleaseInstance();
    }
    // A 0..100 slider 200 wide at the window's left-top: x maps to position (x - 1) / 200.
    UISlider3Control* Make(bool withMessage) {
        PMessage message(kWhat);
        control_ =
            new UISlider3Control(200, "Split", nullptr, 0, 100, withMessage ? &message : nullptr);
        EXPECT_TRUE(window_->LockWindow());
        window_->Root()->AddChild(control_);
        control_->SetFrame(PRect(0, 0, 200, control_->Slider()->Height()));
        control_->Slider()->SetFrame(control_->Frame());
        window_->UnlockWindow();
        control_->SetContext(&recorder_);
        control_->SetActionHandler(
            [this](UISlider3Control*, int32_t code) { codes_.push_back(code); });
        return control_;
    }
    void Drag(float from, float to) {
        // The pause is copied at each call: the script lives in the fixture.
        script_.clear();
        for (int i = 1; i <= 8; ++i) script_.push_back(PPoint(from + (to - from) * i / 8, 5));
        SetWidgetLoopPause([this](UIWindowBase*, int64_t) {
            if (script_.empty()) {
                window_->SetButtons(0);
                return;
            }
            window_->SetPointer(script_.front());
            window_->SetButtons(1);
            script_.pop_front();
        });
        control_->Slider()->MouseDown(PPoint(from, 5), 1, 1, 0);
    }
    std::vector<PMessage> Messages() {
        std::promise<void> reached;
        window_->PostLambda([&] { reached.set_value(); });
        reached.get_future().wait();
        return recorder_.Received();
    }

    Recorder recorder_;
    HeadlessWindow* window_ = nullptr;
    UISlider3Control* control_ = nullptr;
    std::vector<int32_t> codes_;
    std::deque<PPoint> script_;
};

TEST_F(Slider3Control, BuildsATwoSidedSliderOfItsOwn) {
    Make(true);
    UISliderControl* slider = control_->Slider();
    EXPECT_EQ(control_->CountChildren(), 1);
    EXPECT_EQ(control_->GroupType(), UI_VERTICAL);
    EXPECT_TRUE(slider->twoSided);
    EXPECT_EQ(slider->style, UISliderControl::kStyleLeftRight);
    EXPECT_STREQ(slider->LabelFormat().String(), "Split");
    void* self = nullptr;
    ASSERT_EQ(control_->Message()->FindPointer("slidercontrol", &self), 0);
    EXPECT_EQ(self, control_);
    UISlider3Control bare(200, "Split", nullptr, 0, 100, nullptr);
    EXPECT_EQ(bare.Message(), nullptr);
}

TEST_F(Slider3Control, ANewSliderHasNoRightPart) {
    // The right knob of a fresh slider sits at the right end, where its value of 0 puts it,
    // also when it is set to that value again.
    Make(false);
    control_->SetValue1(30);
    control_->SetValue2(0);
    EXPECT_FLOAT_EQ(control_->Slider()->GetPosition2(), 1);
    control_->SetValue2(40);
    control_->SetValue2(0);
    EXPECT_FLOAT_EQ(control_->Slider()->GetPosition2(), 1);
}

TEST_F(Slider3Control, TheMiddleIsWhatRemains) {
    struct Case {
        float value1, value2, value3;
    };
    const Case cases[] = {{30, 20, 50}, {0, 0, 100}, {100, 0, 0}, {25, 75, 0}, {10, 30, 60}};
    Make(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value1 << " and " << c.value2);
        control_->SetValue1(c.value1);
        control_->SetValue2(c.value2);
        EXPECT_FLOAT_EQ(control_->GetValue1(), c.value1);
        EXPECT_FLOAT_EQ(control_->GetValue2(), c.value2);
        EXPECT_FLOAT_EQ(control_->GetValue3(), c.value3);
    }
    EXPECT_TRUE(codes_.empty()) << "the setters report nothing";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Slider3Control, DraggedKnobsReportTheThreeParts) {
    Make(true);
    control_->SetValue1(10);
    control_->SetValue2(20);
    Drag(21, 61);  // the left knob from 10 to 30
    EXPECT_FLOAT_EQ(control_->GetValue1(), 30);
    std::vector<PMessage> got = Messages();
    ASSERT_FALSE(got.empty());
    const PMessage& last = got.back();
    EXPECT_EQ(last.what, kWhat);
    EXPECT_FLOAT_EQ(last.GetFloat("value1"), 30);
    EXPECT_FLOAT_EQ(last.GetFloat("value2"), 20);
    EXPECT_FLOAT_EQ(last.GetFloat("value3"), 50);
    EXPECT_EQ(last.GetInt32("event"), 2);
}

TEST_F(Slider3Control, TheLeftKnobPushesTheRightOneAlong) {
    Make(true);
    control_->SetValue1(30);
    control_->SetValue2(20);
    Drag(61, 181);  // to 90: the right part shrinks to 10, the middle to nothing
    EXPECT_NEAR(control_->GetValue1(), 90, 1e-3);
    EXPECT_NEAR(control_->GetValue2(), 10, 1e-3);
    EXPECT_NEAR(control_->GetValue3(), 0, 1e-3);
    for (const PMessage& m : Messages()) EXPECT_GE(m.GetFloat("value3"), -1e-3);
}

TEST_F(Slider3Control, RightKnobCodesReachTheHandlerWithoutTheirHighBit) {
    Make(true);
    control_->SetValue1(30);
    control_->SetValue2(20);  // the right knob at 0.8
    Drag(161, 141);           // value 2 from 20 to 30
    // The press, a step for each of the eight moves, the release.
    std::vector<int32_t> expected(10, 0);
    expected.front() = 1;
    expected.back() = 2;
    EXPECT_EQ(codes_, expected);
    std::vector<int32_t> events;
    for (const PMessage& m : Messages()) events.push_back(m.GetInt32("event"));
    for (int32_t& code : expected) code |= 0x80;
    EXPECT_EQ(events, expected);
    EXPECT_FLOAT_EQ(control_->GetValue2(), 30);
    EXPECT_FLOAT_EQ(control_->GetValue3(), 40);
}

TEST_F(Slider3Control, RangeModeReportsTheLowAndHighValues) {
    Make(true);
    control_->SetRangeMode(true);
    control_->SetValues(20, 60);
    EXPECT_FLOAT_EQ(control_->GetSliderValue(), 20);
    EXPECT_FLOAT_EQ(control_->GetSliderValue2(), 60);
    Drag(41, 81);  // the low knob from 20 to 40
    std::vector<PMessage> got = Messages();
    ASSERT_FALSE(got.empty());
    EXPECT_FLOAT_EQ(got.back().GetFloat("value1"), 40);
    EXPECT_FLOAT_EQ(got.back().GetFloat("value1max"), 60);
    float unused = 0;
    EXPECT_NE(got.back().FindFloat("value3", &unused), 0);
}

TEST_F(Slider3Control, WithoutAWindowOnlyTheHandlerHears) {
    UISlider3Control detached(200, "Split", nullptr, 0, 100, nullptr);
    std::vector<int32_t> codes;
    detached.SetActionHandler([&](UISlider3Control*, int32_t code) { codes.push_back(code); });
    detached.Slider()->MouseWheel(PPoint(5, 5), 1, 0);
    EXPECT_EQ(codes, std::vector<int32_t>{1});
    detached.SetEnabled(false);
    EXPECT_FALSE(detached.Slider()->IsEnabled());
    EXPECT_EQ(detached.MoveTo(PPoint(10, 20), 0).left, 10);
}

}  // namespace
