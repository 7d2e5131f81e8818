// The universal controller's float, 64-bit and text forms, what a scale change does to its
// elements, and the window lock under which a chosen value is shown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "base/attributes/DataItem.h"
#include "tests/ui/controls/selectors/ControllerTestKit.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UICheckBox.h"

namespace {

using FloatController = UIUniversalControllerT<float>;
using MaskController = UIUniversalControllerT<uint64_t>;
using TextController = UIUniversalControllerT<PString>;

// Several of these tests lay a controller out wide for buttons, then at 45 or 60 pixels for the
// menu field, and check the stored value along with what the element shows.
class TypedControllers : public ControllerTest {};

TEST_F(TypedControllers, FloatChoicesMatchOnlyTheExactValue) {
    auto* c = new FloatController(kChoiceOneOf, 0x406);
    // 0.33333334f is the float nearest to one third. A choice is written to the bound variable
    // unchanged, so the checks can compare floats with EXPECT_EQ.
    c->AddItem("1/4", 0.25f)->AddItem("1/3", 0.33333334f)->AddItem("1/2", 0.5f);
    float ratio = 0.5f;
    c->BindValue(&ratio);
    Show(c, 600);
    ASSERT_EQ(c->ElementMode(), FloatController::kButtons);
    EXPECT_EQ(ButtonAt(c, 2)->GetState(), 1);
    Click(ButtonAt(c, 1));
    EXPECT_EQ(ratio, 0.33333334f);
    EXPECT_EQ(ButtonAt(c, 1)->GetState(), 1);
    EXPECT_EQ(ButtonAt(c, 2)->GetState(), 0);
    // 0.3333f lies about 0.00003 below the middle choice. A match with a tolerance would switch
    // that button on; here none of the three may be on.
    c->SetValue(0.3333f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ButtonAt(c, i)->GetState(), 0) << "near is not equal";
    LayOut(c, 60);
    ASSERT_EQ(c->ElementMode(), FloatController::kMenuField);
    ChooseInMenu(c, 0);
    EXPECT_EQ(ratio, 0.25f);
    EXPECT_TRUE(c->MenuField()->GetMenu()->ItemAt(0)->IsMarked());
    EXPECT_STREQ(c->MenuField()->GetCaption(), "1/4");
}

// Bits need an integer: the float and text forms take neither a button nor a menu choice
// of a bit controller, and show nothing switched on.
TEST_F(TypedControllers, FloatAndTextControllersHaveNoBits) {
    auto* f = new FloatController(kChoiceBits, 6);
    f->AddItem("A", 1.0f)->AddItem("B", 2.0f);
    // 3 is 1 + 2, so an integer controller would show both bits on. The float form must show
    // neither.
    f->SetValue(3.0f);
    auto* t = new TextController(kChoiceBits, 6);
    t->AddItem("A", PString("a"))->AddItem("B", PString("b"));
    // This text equals the first choice exactly, yet a bit controller of texts shows no button on
    // for it.
    t->SetValue(PString("a"));
    int actions = 0;
    f->SetActionHandler([&](FloatController*, ui_action) { ++actions; });
    t->SetActionHandler([&](TextController*, ui_action) { ++actions; });
    Show(f, 300);
    ShowBelow(t, 300, 100);
    for (UIButtonGroup* group : {f->ButtonGroup(), t->ButtonGroup()}) {
        auto* button = static_cast<UIButton*>(group->ChildAt(0));
        Click(button);
        EXPECT_EQ(button->GetState(), 0) << "the click is taken back";
    }
    EXPECT_EQ(f->GetValue(), 3.0f);
    EXPECT_EQ(t->GetValue(), PString("a"));
    LayOut(f, 45);
    LayOut(t, 45);
    ASSERT_EQ(f->ElementMode(), FloatController::kMenuField);
    ChooseInMenu(f, 1);
    ChooseInMenu(t, 1);
    EXPECT_EQ(f->GetValue(), 3.0f);
    EXPECT_EQ(t->GetValue(), PString("a"));
    EXPECT_FALSE(f->MenuField()->GetMenu()->ItemAt(1)->IsMarked());
    EXPECT_FALSE(t->MenuField()->GetMenu()->ItemAt(1)->IsMarked());
    // Two clicks and two menu choices were made; a refused choice reaches neither the value nor
    // the handler.
    EXPECT_EQ(actions, 0);
}

// Tags above bit 31 and up to bit 63: 32-bit arithmetic would lose them or spread bit 31
// over the upper half.
TEST_F(TypedControllers, SixtyFourBitMasksKeepEveryBit) {
    auto* c = new MaskController(kChoiceBits, 6);
    // The cast comes before the shift: a plain 1 is an int, and shifting it by 40 or 63 would go
    // past its width.
    c->AddItem("Bass", 1)->AddItem("Pad", uint64_t(1) << 31);
    c->AddItem("Lead", uint64_t(1) << 40)->AddItem("FX", uint64_t(1) << 63);
    constexpr uint64_t kTop = uint64_t(1) << 63;
    DataItem item{kTop | 1};
    uint64_t tags = 0;
    // The two homes disagree at first, tags with 0 and the item with bits 63 and 0. The item is
    // the one read.
    c->BindValue(&tags)->BindValueItem(&item);
    Show(c, 600);
    ASSERT_EQ(c->ElementMode(), MaskController::kButtons);
    EXPECT_EQ(c->GetValue(), kTop | 1) << "read from the item in full";
    const int expected[] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ButtonAt(c, i)->GetState(), expected[i]) << i;

    // The mask becomes 0x8000000080000001. Had bit 31 been sign-extended, the upper half would be
    // all ones.
    Click(ButtonAt(c, 1));
    EXPECT_EQ(item.AsUInt64(), kTop | (uint64_t(1) << 31) | 1);
    EXPECT_EQ(tags, item.AsUInt64()) << "every home is written";
    Click(ButtonAt(c, 3));
    EXPECT_EQ(item.AsUInt64(), (uint64_t(1) << 31) | 1) << "only bit 63 cleared";
    LayOut(c, 60);
    ASSERT_EQ(c->ElementMode(), MaskController::kMenuField);
    ChooseInMenu(c, 2);
    EXPECT_EQ(item.AsUInt64(), (uint64_t(1) << 40) | (uint64_t(1) << 31) | 1);
    // Choice 0 was on, so choosing it clears bit 0 alone. The mask left is 0x10080000000, bits 40
    // and 31, and the caption names them in the order the choices were added.
    ChooseInMenu(c, 0);
    EXPECT_EQ(item.AsUInt64(), (uint64_t(1) << 40) | (uint64_t(1) << 31));
    EXPECT_STREQ(c->MenuField()->GetCaption(), "Pad, Lead");
}

TEST_F(TypedControllers, TextChoicesAreWrittenToATextItemOnlyWhenTheyChangeIt) {
    auto* c = new TextController(kChoiceOneOf, 6);
    c->AddItem("Sine", PString("sine"))->AddItem("Saw", PString("saw"));
    c->AddItem("Square", PString("square"));
    DataItem item{PString("saw")};
    int told = 0;
    // told counts the item's notifications, chosen the handler's calls. They part at the second
    // choice of "square": the item already holds it and stays quiet, while the handler runs again.
    item.Subscribe([&](DataItem*) { ++told; });
    std::vector<PString> chosen;
    c->SetActionHandler(
        [&](TextController* self, ui_action) { chosen.push_back(self->GetValue()); });
    c->BindValueItem(&item);
    Show(c, 600);
    ASSERT_EQ(c->ElementMode(), TextController::kButtons);
    EXPECT_EQ(ButtonAt(c, 1)->GetState(), 1);
    Click(ButtonAt(c, 2));
    EXPECT_EQ(item.AsPString(), PString("square"));
    EXPECT_EQ(told, 1);
    c->ChooseValue(PString("square"));
    EXPECT_EQ(told, 1) << "the same text again tells nobody";
    EXPECT_EQ(chosen.size(), 2u) << "but the owner hears of each choice";

    // The item is changed behind the controller, and UpdateElements reads it again. "noise" is
    // none of the three texts, so no button stays on.
    item.SetText("noise");
    c->UpdateElements();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ButtonAt(c, i)->GetState(), 0) << "no choice names it";
    LayOut(c, 60);
    ChooseInMenu(c, 0);
    EXPECT_EQ(item.AsPString(), PString("sine"));
    EXPECT_STREQ(c->MenuField()->GetCaption(), "Sine");
}

TEST_F(TypedControllers, TextButtonsAndCheckBoxesToggle) {
    auto* solo = new TextController(kChoiceOneOf, kChoiceButtons);
    solo->AddItem("Solo", PString("solo"));
    // "tutti" is not the one choice's text, so the button starts off. Switching it on and off
    // again does not bring "tutti" back; it leaves the empty text.
    PString mode("tutti");
    solo->BindValue(&mode);
    auto* check = new TextController(kChoiceOneOf, kChoiceCheckBox);
    // The first choice, the empty text, is the unticked state and the second the ticked one, so a
    // fresh PString starts the box off.
    check->AddItem("Off", PString())->AddItem("On", PString("legato"));
    PString play;
    check->BindValue(&play);
    Show(solo, 300);
    ShowBelow(check, 300, 100);
    EXPECT_EQ(ButtonAt(solo, 0)->GetState(), 0);
    Click(ButtonAt(solo, 0));
    EXPECT_EQ(mode, PString("solo"));
    EXPECT_EQ(ButtonAt(solo, 0)->GetState(), 1);
    Click(ButtonAt(solo, 0));
    EXPECT_EQ(mode, PString()) << "off is the empty text";

    ASSERT_EQ(check->ElementMode(), TextController::kCheckBox);
    EXPECT_EQ(check->CheckBox()->GetState(), 0);
    Click(check->CheckBox());
    EXPECT_EQ(play, PString("legato"));
    check->SetValue(PString());
    EXPECT_EQ(check->CheckBox()->GetState(), 0);
}

// The menu field is one line high and the label as wide as its text: both at the scale of
// the moment.
TEST_F(TypedControllers, AScaleChangeRemeasuresTheElements) {
    auto* c = new UIUniversalController(kChoiceOneOf, kChoiceMenuField);
    c->AddItem("Low", 0)->AddItem("High", 1)->SetLabel("Quality");
    Show(c, 300);
    PFontEngine* fonts = PFontEngine::Instance();
    const float line = fonts->LineHeight();
    const float label = c->LabelElement()->PrefW();
    EXPECT_EQ(c->MenuField()->DeclaredMaxH(), line);
    fonts->SetScale(2, -100);
    ASSERT_GT(fonts->LineHeight(), line);
    ASSERT_TRUE(window().LockWindow());
    Root()->PropagateScaleChanged();
    window().UnlockWindow();
    EXPECT_EQ(c->MenuField()->DeclaredMaxH(), fonts->LineHeight());
    EXPECT_GT(c->LabelElement()->PrefW(), label);
    // The font engine is shared through Instance(), so the scale is put back for whatever measures
    // text next.
    fonts->SetScale(1, -100);
}

// Another thread holds the window lock (it draws, say) while the user's choice arrives: the
// stores and the owner hear of it at once, the elements only once the lock is free.
TEST_F(TypedControllers, AChosenValueShowsOnlyUnderTheWindowLock) {
    auto* c = new UIUniversalController(kChoiceOneOf, kChoiceButtons);
    c->AddItem("A", 1)->AddItem("B", 2);
    Show(c, 300);
    std::atomic<bool> handled{false}, returned{false};
    c->SetActionHandler([&](UIUniversalControllerT<int32_t>*, ui_action) { handled = true; });
    std::promise<void> locked, release;
    std::thread holder([&] {
        ASSERT_TRUE(window().LockWindow());
        locked.set_value();
        release.get_future().wait();
        window().UnlockWindow();
    });
    // The chooser may start only when the lock is held for certain; otherwise it could get the
    // lock first and return at once.
    locked.get_future().wait();
    std::thread chooser([&] {
        c->SetValueAndNotify(2);
        returned = true;
    });
    while (!handled) std::this_thread::yield();
    // The handler has run and the value is stored while the lock is still held elsewhere, so
    // neither step waits for it.
    EXPECT_EQ(c->GetValue(), 2);
    // Unlocked, the elements would change and the call return right away.
    for (int i = 0; i < 200 && !returned; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(returned) << "the elements were changed while another thread held the lock";
    // The release has to come before the joins: the chooser waits for the lock and the holder for
    // this promise, so joining either first would never end.
    release.set_value();
    holder.join();
    chooser.join();
    EXPECT_EQ(ButtonAt(c, 1)->GetState(), 1);
    EXPECT_EQ(ButtonAt(c, 0)->GetState(), 0);
}

}  // namespace
