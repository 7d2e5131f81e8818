// The button list on a running window: how it wraps its buttons and how tall it asks to
// be, what a press, a second press and a release post, insertion at an armed "+", and the
// secondary press that offers "Remove Chord".
#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIButtonList2.h"

namespace {

// Drives a real button list from the test thread while the window's own thread handles the
// messages. Make builds the list in the running window and points its posts at a Recorder; Press
// and Release call the buttons directly under the window lock, and Messages waits for the looper
// before a test reads the outcome. That order matters, since a primary press reaches the list as a
// message and the current entry is settled only after the queue has been worked off. MenuWindow
// answers menus at once, so no real menu has to be operated.
constexpr uint32_t kSelect = FourCC("sele");
constexpr uint32_t kRelease = FourCC("rele");

// Collects what the list posts. Messages arrive on the window's thread and are read on the test's,
// so both sides take the lock before touching the vector.
class Recorder : public Context {
public:
    Recorder() : Context(nullptr, "recorder", false) {}
    bool MessageReceived(PMessage* message) override {
        std::lock_guard<std::mutex> hold(lock);
        // Stores a copy, so a test can look into the fields after the delivered message is gone.
        received.push_back(*message);
        return true;
    }
    std::mutex lock;
    std::vector<PMessage> received;
};

// Answers a menu with the item of the scripted label (none: dismissed) and records the
// labels it was offered.
class MenuWindow : public HeadlessWindow {
public:
    MenuWindow() : HeadlessWindow(320, 200) {}
    UIMenuItem* PopUpMenu(PPoint, UIPopUp* menu) override {
        std::string labels;
        // Two items "A" and "B" are recorded as "A|B", so one string comparison checks their
        // number, order and text.
        for (int i = 0; i < menu->CountItems(); ++i)
            labels += (i ? "|" : "") + std::string(menu->ItemAt(i)->Label());
        offered.push_back(labels);
        return answer.empty() ? nullptr : menu->FindItemByLabel(answer.c_str());
    }
    std::string answer;
    std::vector<std::string> offered;
};

// Make indexes this by entry number, so it can be asked for six entries at most.
const char* kLabels[] = {"C", "Dm", "Em", "F", "G", "Am"};

// Owns a running window with one list in it. Once Run has been called, changes to the list go
// through Locked, because the looper works on the same elements.
class ButtonList : public ::testing::Test {
protected:
    void SetUp() override {
        // The font engine must exist with its faces loaded before "system" can be mapped to one of
        // them, and before a button measures its label. Run comes last, so the setup above it
        // needs no lock.
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
        window_ = new MenuWindow();
        window_->SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, 320, 200));
        window_->SetRoot(root);
        window_->Run();
    }
    void TearDown() override {
        // The window goes before the font engine that its buttons take their text from. window_ is
        // dangling after this call.
        window_->Quit();  // deletes it
        PFontEngine::ReleaseInstance();
    }
    // A list 300 wide of 80 x 20 buttons with gap 4 and the entries given, laid out.
    UIButtonList2* Make(bool insertButtons, int entries) {
        PMessage select(kSelect), release(kRelease);
        list_ = new UIButtonList2(insertButtons, false, false, false, 80, 20, &select, &release, 4);
        Locked([&] {
            window_->Root()->AddChild(list_);
            list_->SetContext(&recorder_);
            // Entry i carries the address of data_[i], which lets a test tell from a posted
            // "dataptr" which entry it came from.
            for (int i = 0; i < entries; ++i) list_->AppendEntry(kLabels[i], &data_[i], i, false);
            list_->ComputeLimits();
            // The width has to be set before PlaceButtons, which wraps the buttons against it.
            list_->SetFrame(PRect(0, 0, 300, 200));
            list_->PlaceButtons();
        });
        return list_;
    }
    void Locked(const std::function<void()>& f) {
        // A failed assertion returns from Locked only: f is skipped and the test is marked failed,
        // but its next line still runs.
        ASSERT_TRUE(window_->LockWindow());
        f();
        window_->UnlockWindow();
    }
    // Everything posted so far delivered, and what that posted in turn.
    std::vector<PMessage> Messages() {
        // The first round waits until messages already queued, such as a button's to the list, are
        // handled. Handling them can queue others, such as the list's to the recorder, and the
        // second round waits for those. Waiting inside the loop also keeps the promise alive until
        // the lambda has used it.
        for (int round = 0; round < 2; ++round) {
            std::promise<void> reached;
            window_->PostLambda([&] { reached.set_value(); });
            reached.get_future().wait();
        }
        std::lock_guard<std::mutex> hold(recorder_.lock);
        // Leaves the vector empty, so the next call returns just what has arrived since this one.
        return std::exchange(recorder_.received, {});
    }
    // Each word ends in a space, so a select followed by a release reads "select release ". Any
    // code other than kSelect is written as a release.
    std::string Whats(const std::vector<PMessage>& messages) {
        std::string out;
        for (const PMessage& m : messages) out += m.what == kSelect ? "select " : "release ";
        return out;
    }
    UIButton* EntryButton(int index) { return list_->Entry(index)->button; }
    // Places run from 0 to the number of entries. With four entries, 0 to 3 are the "+" before
    // each entry and 4 is the trailing one.
    UIButton* InsertButton(int index) {
        return index == list_->CountEntries() ? list_->TrailingInsertButton()
                                              : list_->Entry(index)->insertButton;
    }
    // Under the window lock, as the window's thread delivers the pointer: the looper handles
    // the buttons' earlier messages meanwhile.
    void Press(UIButton* button, int buttons = 1) {
        Locked([&] {
            // The frame is read under the same lock as the press, so a layout cannot move the
            // button in between. Three pixels in from the corner also lies inside a 16 pixel "+".
            const PRect f = button->Frame();
            button->MouseDown(PPoint(f.left + 3, f.top + 3), buttons, 1, 0);
        });
    }
    void Release(UIButton* button) {
        Locked([&] {
            const PRect f = button->Frame();
            button->MouseUp(PPoint(f.left + 3, f.top + 3));
        });
    }
    // Press and Release lock separately, which gives the looper a chance to run between the two.
    void Click(UIButton* button) {
        Press(button);
        Release(button);
    }
    std::string Labels() {
        std::string out;
        for (int i = 0; i < list_->CountEntries(); ++i)
            out += std::string(i ? " " : "") + list_->EntryLabel(i);
        return out;
    }
    // Which entry buttons are on, as 0 and 1.
    std::string States() {
        std::string out;
        for (int i = 0; i < list_->CountEntries(); ++i)
            out += EntryButton(i)->GetState() ? "1" : "0";
        return out;
    }

    MenuWindow* window_ = nullptr;
    Recorder recorder_;
    UIButtonList2* list_ = nullptr;
    // Just the addresses matter. Slots 6 and 7 serve entries that a test adds later, beyond the
    // labels above.
    int data_[8] = {};
};

TEST_F(ButtonList, ButtonsWrapToTheWidth) {
    Make(false, 4);
    // A button and its gap take 84 pixels. The third ends at 248, the fourth would end at 332 and
    // so starts a row at y = 20 + 4.
    const PPoint expected[] = {PPoint(0, 0), PPoint(84, 0), PPoint(168, 0), PPoint(0, 24)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EntryButton(i)->Frame(),
                  PRect(expected[i].x, expected[i].y, expected[i].x + 80, expected[i].y + 20));
        EXPECT_EQ(EntryButton(i)->GroupIndex(), i) << "tagged with its index";
    }
    // Measured as any button is, so that the label sits where a button's label sits.
    UIButton measured("C", nullptr, nullptr);
    measured.ComputeOwnSize();
    EXPECT_EQ(EntryButton(0)->TextPosition(), measured.TextPosition());
    // Make computed the limits before the first layout; they are taken again now that the rows are
    // known.
    Locked([&] { list_->ComputeLimits(); });
    EXPECT_EQ(list_->PrefH(), 2 * 24) << "two rows of button height + gap";
    EXPECT_EQ(list_->MinH(), list_->MaxH());
    EXPECT_EQ(list_->PrefW(), 300) << "once laid out, the width it has";
}

TEST_F(ButtonList, InsertButtonsStandBeforeEveryEntryAndAfterTheLast) {
    Make(true, 2);
    // "+" 16 wide, 2 px below the row top for 20 px buttons; each takes gap + 16.
    EXPECT_EQ(InsertButton(0)->Frame(), PRect(0, 2, 16, 18));
    EXPECT_EQ(EntryButton(0)->Frame().left, 20);
    EXPECT_EQ(InsertButton(1)->Frame().left, 104);
    EXPECT_EQ(EntryButton(1)->Frame().left, 124);
    // The second entry ends at 204, so the next place is 208. A "+" alone would end at 224 and
    // fit, but with a button behind it the pair would need 308 of the 300. The expected y is the
    // row's 24 plus the 2 pixel inset.
    EXPECT_EQ(InsertButton(2)->Frame().LeftTop(), PPoint(0, 26)) << "wrapped after the second";
    EXPECT_EQ(InsertButton(2), list_->TrailingInsertButton());
    Locked([&] { list_->ComputeLimits(); });
    EXPECT_EQ(list_->PrefH(), 2 * 24) << "the trailing \"+\" has a row of its own";
}

TEST_F(ButtonList, AsksForAWideRowBeforeItsFirstLayout) {
    PMessage select(kSelect);
    // This list is in no window and is never laid out, so no thread shares it and no lock is
    // needed.
    UIButtonList2 list(false, false, false, false, 80, 20, &select, nullptr, 4);
    list.AppendEntry("C", nullptr, 0, false);
    list.ComputeLimits();
    EXPECT_EQ(list.PrefW(), 600);
    EXPECT_EQ(list.GroupType(), UI_BUTTON_LIST_GROUP);
    EXPECT_STREQ(list.Name(), "buttonlist");
}

TEST_F(ButtonList, APressSelectsAndASecondPressDeselects) {
    Make(false, 3);
    Click(EntryButton(1));
    std::vector<PMessage> posted = Messages();
    EXPECT_EQ(Whats(posted), "select release ");
    void* data = nullptr;
    const char* label = nullptr;
    ASSERT_EQ(posted[0].FindPointer("dataptr", &data), 0);
    ASSERT_EQ(posted[0].FindString("label", &label), 0);
    EXPECT_EQ(data, &data_[1]);
    EXPECT_STREQ(label, "Dm");
    EXPECT_EQ(list_->CurrentIndex(), 1);
    EXPECT_EQ(States(), "010");

    Click(EntryButton(2));
    EXPECT_EQ(Whats(Messages()), "select release ");
    EXPECT_EQ(States(), "001") << "one current entry";

    // The entry is already current, so this press turns it off and leaves the list without a
    // current entry.
    Click(EntryButton(2));
    EXPECT_EQ(Whats(Messages()), "release ") << "deselecting posts only the release";
    EXPECT_EQ(list_->CurrentIndex(), -1);
    EXPECT_EQ(States(), "000");
    EXPECT_FALSE(list_->Entry(2)->selected);
}

TEST_F(ButtonList, PutEntryFillsTheArmedPlaceOrReplacesTheCurrentEntry) {
    Make(true, 4);
    list_->PutEntry("X", nullptr, 9, false);
    EXPECT_EQ(Labels(), "C Dm Em F") << "nothing armed and nothing current";

    Click(InsertButton(2));
    Messages();
    EXPECT_TRUE(list_->InsertMode());
    EXPECT_EQ(list_->CurrentIndex(), 2);
    // In insert mode the current index is the place to insert at, and it moves on by one each
    // time. "G" goes in at 2 and "Am" at 3, which leaves the place at 4, before "Em".
    Locked([&] {
        list_->PutEntry("G", &data_[6], 6, false);
        list_->PutEntry("Am", &data_[7], 7, true);
    });
    EXPECT_EQ(Labels(), "C Dm G Am Em F");
    EXPECT_EQ(list_->EntryValue(3), 7);
    EXPECT_TRUE(list_->EntryFlag(3));
    EXPECT_EQ(list_->CurrentIndex(), 4) << "armed behind the second new entry";
    Locked([&] { list_->PlaceButtons(); });
    // Runs up to and including the entry count, so the trailing "+" is checked for a stale state
    // or index too.
    for (int i = 0; i <= list_->CountEntries(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(InsertButton(i)->GetState(), i == 4 ? 1 : 0);
        EXPECT_EQ(InsertButton(i)->GroupIndex(), i);
    }
    EXPECT_EQ(EntryButton(2)->Frame().LeftTop(), PPoint(20, 24)) << "placed in order";

    Click(InsertButton(4));
    Messages();
    EXPECT_FALSE(list_->InsertMode()) << "pressing the armed \"+\" again disarms it";
    EXPECT_EQ(list_->CurrentIndex(), -1);

    Click(EntryButton(0));
    Messages();
    Locked([&] { list_->PutEntry("Bb", nullptr, 0, false); });
    EXPECT_EQ(Labels(), "Bb Dm G Am Em F") << "out of insert mode it replaces the current";
    EXPECT_STREQ(EntryButton(0)->GetLabel(), "Bb");
    EXPECT_FALSE(list_->Entry(0)->selected);
}

TEST_F(ButtonList, ASecondaryPressOffersRemoveChord) {
    Make(false, 3);
    // The menu is answered inside MouseDown, so the offered labels can be read without waiting for
    // the looper.
    Press(EntryButton(1), 2);
    ASSERT_EQ(window_->offered.size(), 1u);
    EXPECT_EQ(window_->offered[0], "Remove Chord");
    EXPECT_EQ(list_->CurrentIndex(), 1) << "dismissed: the entry is current";
    EXPECT_EQ(States(), "010");
    EXPECT_EQ(Whats(Messages()), "") << "and nothing is posted";

    window_->answer = "Remove Chord";
    // Kept for comparing addresses only. No Release follows the press, since the button is removed
    // while the press is handled.
    UIButton* removed = EntryButton(2);
    Press(removed, 2);
    EXPECT_EQ(Labels(), "C Dm");
    EXPECT_EQ(list_->CurrentIndex(), -1);
    EXPECT_EQ(list_->IndexOfChild(removed), -1) << "its button went with it";
    EXPECT_EQ(list_->CountChildren(), 2);
    EXPECT_EQ(Whats(Messages()), "");
}

TEST_F(ButtonList, RemoveClearAndResize) {
    Make(true, 3);
    Click(EntryButton(0));
    Messages();
    Locked([&] { list_->RemoveCurrentEntry(); });
    EXPECT_EQ(Labels(), "Dm Em");
    // Two entries own a button and a "+" each, and the trailing "+" makes five. A button left
    // behind by the removal would raise the count.
    EXPECT_EQ(list_->CountChildren(), 2 * 2 + 1);
    Locked([&] { list_->RemoveCurrentEntry(); });
    EXPECT_EQ(Labels(), "Dm Em") << "no current entry: nothing to remove";
    Locked([&] { list_->SetButtonSize(50, 30); });
    EXPECT_EQ(EntryButton(0)->Frame().Width(), 50);
    EXPECT_EQ(EntryButton(1)->Frame().Height(), 30);
    EXPECT_EQ(list_->CountChildren(), 2 * 2 + 1);
    // An index past the end or below zero gives null rather than an entry.
    EXPECT_EQ(list_->EntryLabel(5), nullptr);
    EXPECT_EQ(list_->EntryData(-1), nullptr);
    Locked([&] { list_->Clear(); });
    EXPECT_EQ(list_->CountEntries(), 0);
    EXPECT_EQ(list_->CountChildren(), 1) << "the trailing \"+\"";
}

}  // namespace
