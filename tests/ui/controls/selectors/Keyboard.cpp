// The piano keyboard: its size, which key a point hits, what presses select in each mode,
// what it draws, and the note names it shares with the sliders.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UIKeyboard.h"
#include "ui/controls/sliders/SliderFormats.h"

namespace {

// The quick preview's keyboard: C0 to C9, white keys 11 pixels wide, black ones 8.
UIKeyboard* PreviewKeyboard(int32_t mode = UIKeyboard::kSingle) {
    return new UIKeyboard(12, 120, 44, mode);
}

class Keyboard : public WidgetTest {
protected:
    UIKeyboard* Show(UIKeyboard* k) {
        HeadlessWindow& w = Window(800, 100);
        w.ShowWindow();
        Place(k, PRect(0, 0, k->PrefW(), k->PrefH()));
        return k;
    }
    void Press(float x, float y) {
        auto& w = static_cast<HeadlessWindow&>(*Root()->Window());
        const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
        w.HandleMouseButton({px, py, 1, 1, 0});
        w.HandleMouseButton({px, py, -1, 1, 0});
        Advance(1000000);
    }
    static std::vector<int> Selected(const UIKeyboard& k) {
        TArray<uint8_t> notes;
        k.GetSelectedNotes(notes);
        return std::vector<int>(notes.begin(), notes.end());
    }
};

TEST_F(Keyboard, TenOctavesOfSize44Are770By44) {
    std::unique_ptr<UIKeyboard> k(PreviewKeyboard());
    EXPECT_EQ(k->WhiteKeyWidth(), 11);
    EXPECT_EQ(k->BlackKeyWidth(), 8);
    EXPECT_EQ(k->PrefW(), 770);
    EXPECT_EQ(k->PrefH(), 44);
    EXPECT_EQ(k->Frame().Width(), 770);
    k->ShowNoteNames();
    k->ComputeLimits();
    EXPECT_EQ(k->PrefH(), 44 + PFontEngine::Instance()->TextHeight()) << "a row for the names";
    EXPECT_EQ(k->MinH(), k->PrefH());
    EXPECT_EQ(k->MaxW(), 770) << "a positive size is fixed";
}

// Points relative to the top-left corner. The octave of C0 spans x 0..76, a white key 11
// pixels; black keys cover 4 pixels of each side down to y 29 (two thirds of 44).
TEST_F(Keyboard, APointHitsTheKeyDrawnThere) {
    std::unique_ptr<UIKeyboard> k(PreviewKeyboard());
    struct Case {
        const char* where;
        float x, y;
        int note;
    };
    const Case cases[] = {
        {"C, left edge: no black key left of C", 1, 5, 12},
        {"C, right edge: C#", 9, 5, 13},
        {"C, right edge below the black keys", 9, 29, 12},
        {"C, right edge just within the black key", 9, 28, 13},
        {"C, middle", 5, 5, 12},
        {"D, left edge: C#", 12, 5, 13},
        {"D, right edge: D#", 20, 5, 15},
        {"E, left edge: D#", 23, 5, 15},
        {"E, right edge: no black key right of E", 31, 5, 16},
        {"F, left edge: no black key left of F", 34, 5, 17},
        {"F, right edge: F#", 42, 5, 18},
        {"B, left edge: A#", 67, 5, 22},
        {"B, right edge", 75, 5, 23},
        {"B, lower part", 75, 40, 23},
        {"C4", 4 * 77 + 5, 40, 60},
        {"C9, the highest", 9 * 77 + 5, 5, 120},
        {"C9, right edge: no C#9 above the highest", 9 * 77 + 9, 5, 120},
        {"D9, above the highest", 9 * 77 + 16, 40, UIKeyboard::kNoNote},
        {"the empty place after C9", 760, 20, UIKeyboard::kNoNote},
        {"beyond the keyboard", 800, 20, UIKeyboard::kNoNote},
        {"left of it", -1, 20, UIKeyboard::kNoNote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(k->NoteAt(c.x, c.y), c.note);
    }
}

TEST_F(Keyboard, SingleSelectionKeepsOneKey) {
    UIKeyboard* k = Show(PreviewKeyboard(UIKeyboard::kSingle));
    int heard = 0;
    k->SetNoteHandler([&](UIKeyboard*) { ++heard; });
    Press(4 * 77 + 5, 40);
    EXPECT_EQ(Selected(*k), std::vector<int>{60});
    Press(4 * 77 + 5, 40);
    EXPECT_EQ(Selected(*k), std::vector<int>{60}) << "pressed again it stays selected";
    EXPECT_EQ(heard, 2) << "and the handler hears of it again";
    Press(4 * 77 + 9, 5);
    EXPECT_EQ(Selected(*k), std::vector<int>{61});
    Press(760, 20);
    EXPECT_EQ(Selected(*k), std::vector<int>{61}) << "a press beside the keys selects nothing";
    EXPECT_EQ(heard, 3);
}

TEST_F(Keyboard, ToggleSelectionSwitchesEachKey) {
    UIKeyboard* k = Show(PreviewKeyboard(UIKeyboard::kToggle));
    int heard = 0;
    k->SetNoteHandler([&](UIKeyboard* self) {
        EXPECT_EQ(self, k);
        ++heard;
    });
    Press(4 * 77 + 27, 40);  // E4
    Press(4 * 77 + 5, 40);   // C4
    EXPECT_EQ(Selected(*k), (std::vector<int>{60, 64})) << "in ascending order";
    Press(4 * 77 + 27, 40);
    EXPECT_EQ(Selected(*k), std::vector<int>{60});
    EXPECT_EQ(heard, 3);
}

TEST_F(Keyboard, OtherModesSelectNothing) {
    UIKeyboard* k = Show(new UIKeyboard(12, 120, 44, 0));
    int heard = 0;
    k->SetNoteHandler([&](UIKeyboard*) { ++heard; });
    Press(5, 40);
    EXPECT_TRUE(Selected(*k).empty());
    EXPECT_EQ(heard, 1);
}

TEST_F(Keyboard, TheOwnersSelectionIsCopiedInAndOut) {
    std::unique_ptr<UIKeyboard> k(new UIKeyboard(24, 108, 44, UIKeyboard::kToggle));
    uint8_t chord[128] = {};
    chord[48] = chord[52] = chord[55] = 1;
    k->SetSelection(chord);
    EXPECT_EQ(Selected(*k), (std::vector<int>{48, 52, 55}));
    k->SetKeyMark(52, false);
    k->SetKeyMark(200, true);  // not a note: ignored
    EXPECT_EQ(k->Selection()[52], 0);
    k->ClearSelection();
    EXPECT_TRUE(Selected(*k).empty());
}

// Notes outside 0..127 are held in, a reversed range turned round, and a key size too
// small for a pixel per key grows to one.
TEST_F(Keyboard, BadArgumentsGiveAUsableKeyboard) {
    std::unique_ptr<UIKeyboard> k(new UIKeyboard(300, -5, 1, UIKeyboard::kSingle));
    EXPECT_EQ(k->LowestNote(), 0);
    EXPECT_EQ(k->HighestNote(), 127);
    EXPECT_EQ(k->KeySize(), 4);
    EXPECT_EQ(k->WhiteKeyWidth(), 1);
    EXPECT_EQ(k->NoteAt(0, 3), 0);
    EXPECT_EQ(k->NoteAt(2e9f, 3), UIKeyboard::kNoNote);
    k->SetKeySize(-10);
    EXPECT_EQ(k->KeySize(), 4);
}

// A negative size: the keys share the width the layout gives (4 x 12 pixels a key when 50
// white keys share 600 pixels), and the keyboard asks for the height that goes with it.
TEST_F(Keyboard, ANegativeSizeFollowsTheWidth) {
    HeadlessWindow& w = Window(600, 200);
    w.ShowWindow();
    Root()->SetGroupType(UI_VERTICAL);
    auto* k = new UIKeyboard(24, 108, -1, UIKeyboard::kToggle);
    Root()->AddChild(k);
    ASSERT_TRUE(w.LockWindow());
    Root()->Relayout(600, 200);
    w.UnlockWindow();
    EXPECT_EQ(k->KeySize(), 48);
    EXPECT_EQ(k->WhiteKeyWidth(), 12);
    EXPECT_EQ(k->Frame().Height(), 48);
    EXPECT_EQ(k->NoteAt(5, 40), 24);
}

TEST_F(Keyboard, NamesAreTheSlidersNames) {
    struct Case {
        int note;
        bool withOctave;
        const char* name;
    };
    const Case cases[] = {
        {0, true, "C-1"},  {60, true, "C4"},  {61, true, "C#4"}, {61, false, "C#"},
        {127, true, "G9"}, {-1, true, "B-2"}, {-12, false, "C"},
    };
    for (const Case& c : cases) {
        PString name;
        NoteName(name, c.note, c.withOctave);
        EXPECT_EQ(name, PString(c.name)) << c.note;
        if (c.withOctave && c.note >= 0) {
            EXPECT_STREQ(SliderNoteName(c.note), c.name);
        }
    }
}

// Pixel probes on the drawn keyboard: plain and selected keys, the empty place after the
// highest key, the names row, and the paler keys of a disabled keyboard.
TEST_F(Keyboard, DrawsKeysMarksAndNames) {
    UseTheme();
    constexpr uint32_t kBackground = 0xff202020;
    HeadlessWindow& w = Window(800, 100);
    auto* k = PreviewKeyboard();
    k->ShowNoteNames();
    k->ComputeLimits();
    Place(k, PRect(10, 10, 10 + k->PrefW(), 10 + k->PrefH()));
    k->SetKeyMark(60, true);
    k->SetKeyMark(66, true);
    Redraw(kBackground);
    SavePicture(*w.Bitmap(), "keyboard");
    const float c4 = 10 + 4 * 77;
    EXPECT_EQ(Pixel(10 + 16, 45), 0xFFFFFFFFu) << "D0, a white key";
    EXPECT_EQ(Pixel(10 + 11, 5 + 10), 0xFF000000u) << "C#0, a black key";
    EXPECT_EQ(Pixel(10 + 11, 10), 0xFF000000u) << "its top row";
    EXPECT_EQ(Pixel(10 + 11, 10 + 28), 0xFF000000u) << "its last row (0.66 x 44 = 29 rows)";
    EXPECT_EQ(Pixel(10 + 11, 10 + 29), 0xFFAAAAAAu) << "below it the edge of D0";
    EXPECT_EQ(Pixel(10 + 11, 45), 0xFFAAAAAAu) << "the edge between C0 and D0";
    EXPECT_EQ(Pixel(c4 + 5, 45), UIKeyboard::kWhiteSelected) << "C4 selected";
    EXPECT_EQ(Pixel(c4 + 44, 20), UIKeyboard::kBlackSelected) << "F#4 selected";
    EXPECT_EQ(Pixel(10 + 9 * 77 + 20, 30), kBackground) << "nothing after C9";
    bool named = false;
    for (float y = 10 + 44; y < k->Frame().bottom; ++y)
        for (float x = c4; x < c4 + 20; ++x) named = named || Pixel(x, y) != kBackground;
    EXPECT_TRUE(named) << "C4 is named under its key";

    k->SetEnabled(false);
    Redraw(kBackground);
    EXPECT_EQ(Pixel(10 + 11, 20), 0xFF7F7F7Fu) << "a disabled black key is grey";
    EXPECT_EQ(Pixel(c4 + 5, 45), 0xFFD4E5D4u) << "a selected white key paler";
}

}  // namespace
