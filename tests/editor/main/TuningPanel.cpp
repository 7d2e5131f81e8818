// The Tuning tab: its entries in cents and ratios, the presets file, the tuning files it
// imports and the ".vlt" presets it saves, all acting on the engine's tuning.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/chunks/PropertyList.h"
#include "base/messaging/PMessage.h"
#include "editor/main/OrvexEditor.h"
#include "editor/main/TuningEntries.h"
#include "editor/main/TuningPresets.h"
#include "editor/main/TuningTab.h"
#include "engine/sound/SoundManager.h"
#include "tests/editor/main/EditorWindowKit.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/ScriptedFileDialog.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UIMenuField.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"
#include "ui/widgets/tabs/UITabGroup.h"

namespace {

// Bytes come back unchanged, as the binary mode does no line-end translation. A file that cannot
// be opened gives an empty string and no error, so a comparison with the expected bytes is what
// notices it.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes are written out before the next call reads the path. The folder has to exist already;
// a failed write goes unreported here. Zero bytes inside the string are written like others.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Samples per second, shared by the engine that Build sets up and by MeasuredFrequency. If the two
// differed, the measured Hz would be off by the same factor.
constexpr int32_t kRate = 44100;

// Hz of a steady tone, from its first and last rising zero crossing (interpolated).
double MeasuredFrequency(const std::vector<float>& samples) {
    // A negative value means that no crossing has been seen yet; a real position is at least 0.
    double first = -1, last = -1;
    int32_t crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            // Places the crossing between two samples by a straight line. With -0.25 at index 9
            // and 0.75 at index 10 it is 9 + -0.25 / -1 = 9.25. The divisor is below zero here,
            // because the earlier sample is negative and the later one is not.
            const double at =
                static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    // A run of n crossings spans n - 1 periods: 101 crossings over 10000 samples give 100 * 44100
    // / 10000 = 441 Hz. Silence or a single crossing gives 0, which also avoids dividing by a zero
    // span.
    return crossings > 1 ? (crossings - 1) * kRate / (last - first) : 0;
}

// ---- the entries' values, without a window ----

TEST(TuningEntries, RatiosBecomeCentsAndImpossibleOnesAreRefused) {
    // A null error marks a text that must be accepted, and then the ratio is compared; for a
    // refused text just the message counts. The sign is judged on the quotient, so "-3/-2" passes
    // as 1.5. Division by zero falls under the above-zero message, even 0/0, while a quotient too
    // large for a double, such as 1e300/1e-300, gets the finite-number one.
    const struct {
        const char* text;
        const char* error;
        double ratio;
    } cases[] = {
        {"3/2", nullptr, 1.5},
        {"15/14", nullptr, 15.0 / 14.0},
        {"1.25", nullptr, 1.25},
        {"-3/-2", nullptr, 1.5},
        {"-3/2", kNoNegativeNumbers, 0},
        {"-1.5", kNoNegativeNumbers, 0},
        {"3/0", kRatioAboveZero, 0},
        {"0/0", kRatioAboveZero, 0},
        {"0", kRatioAboveZero, 0},
        {"0/7", kRatioAboveZero, 0},
        {"text", kRatioAboveZero, 0},
        {"inf", kFiniteNumberOnly, 0},
        {"nan", kFiniteNumberOnly, 0},
        {"1e999", kFiniteNumberOnly, 0},
        {"1e300/1e-300", kFiniteNumberOnly, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TuningEntryValue entry = ParseRatioEntry(c.text);
        if (c.error == nullptr) {
            EXPECT_EQ(entry.error, nullptr);
            EXPECT_DOUBLE_EQ(entry.value, c.ratio);
        } else {
            // Compared as text and not as pointers. A null error, meaning that the entry was
            // wrongly accepted, fails here too.
            EXPECT_STREQ(entry.error, c.error);
        }
    }
    // 1200 log2(3/2) - 700.
    EXPECT_NEAR(OffsetOfRatio(1.5, 7), 1.955, 5e-4);
}

TEST(TuningEntries, CentsAndFrequencies) {
    EXPECT_DOUBLE_EQ(ParseCentsEntry("-13.5").value, -13.5);
    // Cents differ from ratios here: text that holds no number counts as 0 cents without an error,
    // whereas RatiosBecomeCentsAndImpossibleOnesAreRefused expects "text" to be refused.
    EXPECT_EQ(ParseCentsEntry("no number").error, nullptr);
    EXPECT_EQ(ParseCentsEntry("no number").value, 0);
    // "1e999" is well-formed but beyond the range of a double, so it has to meet the same refusal
    // as a typed "inf".
    for (const char* text : {"inf", "-inf", "nan", "1e999"}) {
        SCOPED_TRACE(text);
        EXPECT_STREQ(ParseCentsEntry(text).error, kFiniteNumberOnly);
        EXPECT_STREQ(ParseFrequencyEntry(text).error, kFiniteNumberOnly);
    }
    // A note may be silent (0 Hz), never negative.
    EXPECT_EQ(ParseFrequencyEntry("0").error, nullptr);
    EXPECT_STREQ(ParseFrequencyEntry("-1").error, kNoNegativeNumbers);
}

// ---- the presets file ----

TEST(TuningPresetsFile, LinesOfTwelveNamedOffsetsAreTheOnlyPresets) {
    TestFolder folder;
    const std::string path = folder.File("TuningPresets.txt");
    // Two of these lines qualify. The others fail for being a comment, a count of 7, blank,
    // without a name, without a count, or holding nan, which drops its whole line. The "Quoted"
    // line shows what is tolerated: leading spaces, the key "_count", the count ahead of the name,
    // a comma inside quotes and spaces between the numbers.
    WriteAll(
        path,
        "# name=\"Commented\"; count=12; notes=1,1,1,1,1,1,1,1,1,1,1,1;\n"
        "name=\"Seven\"; count=7; notes=1,2,3,4,5,6,7;\n"
        "\n"
        "count=12; notes=0,0,0,0,0,0,0,0,0,0,0,0;\n"
        "name=\"No count\"; notes=0,0,0,0,0,0,0,0,0,0,0,0;\n"
        "  _count=12; name=\"Quoted, with comma\"; notes=0, -5.5, 3, 0, 0, 0, 0, 0, 0, 0, 0, 12;\n"
        "name=Bare; count=12; notes=1, 2, 3;\n"
        "name=\"Not a number\"; count=12; notes=0, nan, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0;\n");
    TObjectList<TuningDef*> presets;
    // Skipped lines are no failure: the result is 0 as long as the file itself could be read, and
    // the good lines keep their order in the list.
    ASSERT_EQ(ReadTuningPresets(path.c_str(), presets), 0);
    ASSERT_EQ(presets.CountItems(), 2);
    const TuningDef& quoted = *presets.ItemAt(0);
    EXPECT_EQ(quoted.name, "Quoted, with comma");
    // Zero marks a table of twelve pitch-class offsets, as opposed to one value for each note.
    EXPECT_EQ(quoted.perNoteTable, 0);
    ASSERT_EQ(quoted.table.Count(), 12);
    EXPECT_FLOAT_EQ(quoted.table[1], -5.5f);
    EXPECT_FLOAT_EQ(quoted.table[11], 12);
    // Fewer than twelve numbers: those there are, and equal temperament for the rest.
    const TuningDef& bare = *presets.ItemAt(1);
    EXPECT_EQ(bare.name, "Bare");
    ASSERT_EQ(bare.table.Count(), 12);
    const float padded[12] = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(bare.table[i], padded[i]) << i;

    // A file that cannot be read is told apart from one without presets by the result -1.
    EXPECT_EQ(ReadTuningPresets(folder.File("missing.txt").c_str(), presets), -1);
}

// Names and comments in UTF-8 and a byte-order mark are presets; a compressed or a
// scrambled file (never written so) is refused unpacked, however many it would hold, and
// says why.
TEST(TuningPresetsFile, Utf8FilesReadAndCompressedOrScrambledOnesAreRefused) {
    TestFolder folder;
    const std::string path = folder.File("TuningPresets.txt");
    const std::string line =
        "name=\"R\xC3\xA9sum\xC3\xA9 \xE2\x99\xAF\"; count=12; notes=0,1,0,0,0,0,0,0,0,0,0,0;\n";
    // ScrambleBytes works in place, so it gets a copy and the readable line stays usable for the
    // other cases.
    std::string scrambled = line;
    ScrambleBytes(scrambled.data(), static_cast<int32_t>(scrambled.size()));
    // The line is 62 bytes long, so 20000 copies make 1,240,000 bytes of valid presets. Packed
    // they are far smaller, and a reader that unpacked them would find 20000 entries where this
    // test demands none.
    PBuffer many;
    for (int32_t i = 0; i < 20000; ++i)
        many.WriteBytes(line.data(), static_cast<int32_t>(line.size()));
    PBuffer packed;
    ASSERT_EQ(many.Compress(packed, kPropertyListCompressedTag), 0);
    // A null problem marks a file that must load. The literal is split after \x9C because the
    // letters "be" that follow are hexadecimal digits and would otherwise be taken into the
    // escape. The packed bytes are copied with packed.position as their length, since they may
    // hold zero bytes.
    const struct {
        const char* what;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"a UTF-8 name", line, nullptr},
        {"a UTF-8 comment first",
         "# \xC3\x9C"
         "ber die Stimmungen\n" +
             line,
         nullptr},
        {"a byte-order mark", "\xEF\xBB\xBF" + line, nullptr},
        {"scrambled", scrambled, "it is scrambled, which this file never is"},
        {"compressed",
         std::string(reinterpret_cast<const char*>(packed.data), size_t(packed.position)),
         "it is compressed, which this file never is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(path, c.bytes);
        TObjectList<TuningDef*> presets;
        PString problem;
        ASSERT_EQ(ReadTuningPresets(path.c_str(), presets, &problem), c.problem ? -1 : 0);
        // A refusal has to leave the list empty as well as give its reason; the checks on the
        // preset below apply just to the files that load.
        if (c.problem != nullptr) {
            EXPECT_EQ(problem, c.problem);
            EXPECT_EQ(presets.CountItems(), 0);
            continue;
        }
        ASSERT_EQ(presets.CountItems(), 1);
        EXPECT_EQ(presets.ItemAt(0)->name, "R\xC3\xA9sum\xC3\xA9 \xE2\x99\xAF");
        EXPECT_FLOAT_EQ(presets.ItemAt(0)->table[1], 1.0f);
    }
}

namespace {

// The ASCII text as UTF-16 with its byte-order mark.
std::string AsUtf16(const std::string& ascii, bool little) {
    // The mark is FF FE for little-endian and FE FF for big-endian. A character of ASCII then
    // becomes two bytes, the zero one second or first. The braces matter: they build a string of
    // these two characters, while parentheses would mean a count and a fill character.
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : ascii) bytes += little ? std::string{c, '\0'} : std::string{'\0', c};
    return bytes;
}

}  // namespace

// One rule for the whole file, whatever byte and wherever it stands: a Latin-1 letter in
// the first line or a later one, and UTF-16 either way round, give the same UTF-8 names;
// a zero byte is no text, and the file is refused naming its line and byte, never cut
// short without a word.
TEST(TuningPresetsFile, EveryEncodingGivesTheSameNamesAndAZeroByteIsNamed) {
    TestFolder folder;
    const std::string path = folder.File("TuningPresets.txt");
    // Lines end in CR LF here, so the reader must also cope with a carriage return after the last
    // semicolon.
    const std::string notes = "; count=12; notes=0,1,0,0,0,0,0,0,0,0,0,0;\r\n";
    const std::string plain = "name=\"Plain\"" + notes;
    const std::string latin = "name=\"R\xE9sum\xE9\"" + notes;
    const char* const utf8Name = "R\xC3\xA9sum\xC3\xA9";
    const std::string ascii = plain + "name=\"Second\"" + notes + "name=\"Third\"" + notes;
    std::string zeroInThird = ascii;
    // From the start of the last "notes=", six characters lead to the first number, 0, and eight
    // to the second, 1. That 1 in the third line becomes the zero byte.
    zeroInThird[ascii.rfind("notes=") + 8] = '\0';
    // The positions in the messages count from 1. The first two lines take 56 and 57 bytes and the
    // zero stands 32 bytes after the start of the third, so its index is 56 + 57 + 32 = 145, byte
    // 146. In UTF-16 the mark takes 2 bytes and a character 2 more: 2 + 2 * 145 = 292, byte 293.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
        const char* problem;
    } cases[] = {
        {"Latin-1 in the first line", latin + plain, {utf8Name, "Plain"}, nullptr},
        {"Latin-1 in a later line", plain + plain + latin, {"Plain", "Plain", utf8Name}, nullptr},
        // Accented letters unscramble to ASCII ones: a first line of them is still Latin-1.
        {"a first line of accented names",
         "\xC9l\xE9gie, R\xEAverie, \xC0 la fa\xE7on\r\n" + latin + plain,
         {utf8Name, "Plain"},
         nullptr},
        {"Latin-1 letters first",
         std::string(32, '\xE9') + "\r\n" + latin + plain,
         {utf8Name, "Plain"},
         nullptr},
        {"31 bytes 0xFF first",
         std::string(31, '\xFF') + "\xAD\r\n" + plain + latin,
         {"Plain", utf8Name},
         nullptr},
        {"UTF-16 little-endian", AsUtf16(ascii, true), {"Plain", "Second", "Third"}, nullptr},
        {"UTF-16 big-endian", AsUtf16(ascii, false), {"Plain", "Second", "Third"}, nullptr},
        {"a zero byte",
         zeroInThird,
         {},
         "line 3 holds the byte 0x00 (byte 146 of the file), which is no text"},
        {"a zero character in UTF-16",
         AsUtf16(zeroInThird, true),
         {},
         "line 3 holds the character U+0000 (byte 293 of the file), which is no text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(path, c.bytes);
        TObjectList<TuningDef*> presets;
        PString problem;
        ASSERT_EQ(ReadTuningPresets(path.c_str(), presets, &problem), c.problem ? -1 : 0);
        // On success the problem text has to stay empty, so a caller may take a non-empty one as a
        // refusal.
        EXPECT_EQ(problem, c.problem ? c.problem : "");
        // In the two zero cases the first two lines are valid presets, yet none may be returned:
        // the file counts as a whole, and half of it would pass for a complete menu.
        ASSERT_EQ(presets.CountItems(), static_cast<int32_t>(c.names.size()));
        for (int32_t i = 0; i < presets.CountItems(); ++i) {
            EXPECT_EQ(presets.ItemAt(i)->name, c.names[size_t(i)].c_str());
            EXPECT_FLOAT_EQ(presets.ItemAt(i)->table[1], 1.0f);
        }
    }
}

TEST(TuningPresetsFile, AMissingFileIsGivenTheProgramsOwnAndAnExistingOneIsNeverWritten) {
    TestFolder folder;
    // Nothing here creates "Tunings", so providing the file has to make its folder first.
    const std::string path = folder.File("Tunings/TuningPresets.txt");
    ASSERT_EQ(ProvideTuningPresetsFile(path), 0);
    EXPECT_EQ(ReadAll(path), kBuiltInTuningPresets);
    TObjectList<TuningDef*> presets;
    ASSERT_EQ(ReadTuningPresets(path.c_str(), presets), 0);
    // Two is a lower bound, so presets can be added to the built-in text. The place of the first
    // one is fixed: a first start and a reset both select entry 0 and expect it to be equal
    // temperament.
    ASSERT_GE(presets.CountItems(), 2);
    EXPECT_EQ(presets.ItemAt(0)->name, "Equal Temperament");
    for (float cents : presets.ItemAt(0)->table) EXPECT_EQ(cents, 0);
    for (const TuningDef* preset : presets) {
        SCOPED_TRACE(preset->name.String());
        EXPECT_EQ(preset->table.Count(), 12);
    }

    WriteAll(path, "name=\"Mine\"; count=12; notes=0,0,0,0,0,0,0,0,0,0,0,0;\n");
    // The result is 0 for a file that is already there, just as for one newly written; the
    // comparison after it shows that the user's text was left alone.
    ASSERT_EQ(ProvideTuningPresetsFile(path), 0);
    EXPECT_EQ(ReadAll(path), "name=\"Mine\"; count=12; notes=0,0,0,0,0,0,0,0,0,0,0,0;\n");
    // A folder that cannot be made: no file, and it says so.
    WriteAll(folder.File("plain"), "a file, not a folder");
    EXPECT_EQ(ProvideTuningPresetsFile(folder.File("plain/TuningPresets.txt")), -1);
}

// ---- the panel in the editor ----

class TuningPanel : public EditorWindowTest<> {
protected:
    // The variable moves the documents folder into a temporary one, so that the presets file is
    // read and written there and not among the user's own. It is set before Build opens the
    // editor, which looks for the presets there. The scripted backend answers file dialogs in
    // place of the user.
    void SetUp() override {
        EditorWindowTest::SetUp();
        const char* old = std::getenv("VORL_DOCUMENTS_DIR");
        if (old != nullptr) oldDocuments = old;
        setenv("VORL_DOCUMENTS_DIR", documents.Path().c_str(), 1);
        dialogs = std::make_shared<ScriptedFileDialog>();
        SetFileDialogBackend(dialogs);
    }
    // The editor is closed before the engine goes, because it works on the engine's tuning. The
    // variable is restored after that; an empty oldDocuments stands for one that was not set, so
    // it is removed again.
    void TearDown() override {
        CloseEditor();
        engine.reset();
        SetFileDialogBackend(nullptr);
        if (oldDocuments.empty())
            unsetenv("VORL_DOCUMENTS_DIR");
        else
            setenv("VORL_DOCUMENTS_DIR", oldDocuments.c_str(), 1);
        EditorWindowTest::TearDown();
    }
    std::string PresetsPath() const { return documents.File("Vorl/Tunings/TuningPresets.txt"); }
    // Call it before Build, whose editor reads the presets as it opens. The folders are made from
    // the outside in, since mkdir creates one level at a time; its result is ignored, as a folder
    // that exists already is fine.
    void WritePresets(const std::string& text) {
        mkdir(documents.File("Vorl").c_str(), 0700);
        mkdir(documents.File("Vorl/Tunings").c_str(), 0700);
        WriteAll(PresetsPath(), text);
    }
    // Opens the editor on its settings page with a fresh engine. In editNotesAs, 0 shows the boxes
    // in cents and 1 as ratios. The sine sound is for tests that measure pitch. A failed assertion
    // in here ends Build but not the calling test.
    void Build(int32_t editNotesAs = 0, bool sine = false) {
        engine = std::make_unique<SoundManager>(1);
        engine->SetSampleRate(kRate);
        if (sine)
            engine->CreateTestSound(1, 1);
        else
            engine->CreateDefaultSound();
        // The settings are stored before the editor is opened, so that it starts with them.
        // Loading online presets is switched off, and the dialogs' folder points to the test's own
        // files.
        PMessage stored;
        stored.AddInt32("load_online_presets", 0);
        stored.AddInt32("edit_notes_as", editNotesAs);
        stored.AddString("last_tuning_directory", files.Path().c_str());
        StoreEditorSettings(stored);
        OpenEditor(Services(), "plugin", 1000, 800);
        editor->SelectPage(OrvexEditor::kPageSettings);
        ASSERT_NE(editor->SettingsTabs(), nullptr);
        Locked([&] { editor->SettingsTabs()->SelectTab(0, true); });
        EXPECT_TRUE(window().Draw());
    }
    // Fetched anew on each use, so a test holds no pointer to a box across a change, such as
    // another base note, that might replace the boxes.
    const TuningPanelControls& controls() { return editor->Tuning().Controls(); }
    // The engine's live tuning and not a copy: what a test sets here is what the engine plays. It
    // needs Build to have run.
    Tuning& tuning() { return engine->tuning; }
    template <typename F>
    void Locked(F&& f) {
        // If the lock is not obtained, the test fails and f does not run. An assertion that fails
        // inside f returns from f alone, so the unlock below is still reached.
        ASSERT_TRUE(window().LockWindow());
        f();
        window().UnlockWindow();
    }
    // Types the text into the box and presses Enter, as the window delivers it.
    void Enter(UITextControl* entry, const char* text) {
        ASSERT_NE(entry, nullptr);
        Locked([&] {
            entry->SetText(text);
            entry->RunEnterHandler();
        });
    }
    // The index counts from the base note and not from C: with D as the base note, box 3 is F.
    UITextControl* PitchClassEntry(int32_t i) { return controls().entries.ItemAt(i); }
    std::string Caption() {
        UIMenuField* field = controls().presetSelector->MenuField();
        return field != nullptr ? field->GetCaption() : "";
    }
    // Looks for a part of the text in the strings of the window's layers, where messages appear.
    // Text on the page beneath is not searched.
    bool Shows(const char* text) {
        for (int i = 0; i < window().CountLayers(); ++i)
            for (UIString* s : ElementsOfType<UIString>(window().LayerAt(i)->element))
                if (std::string(s->Text()).find(text) != std::string::npos) return true;
        return false;
    }
    // Run before a step that expects a message, or expects none, so that one left over from an
    // earlier step cannot satisfy or spoil the check.
    void CloseMessages() {
        Locked([&] { window().CloseAllLayers(); });
    }
    // Chooses the path in the import dialog and waits for its completion.
    void Import(const std::string& path) {
        // The answer is queued before the click, because the dialog takes it when it opens. The
        // wait comes after Locked has let go of the window, so a completion that needs the window
        // is not held up by this test.
        dialogs->Choose({path});
        Locked([&] { editor->Tuning().ImportTuningClicked(); });
        ASSERT_NE(controls().importPanel, nullptr);
        controls().importPanel->WaitUntilDone();
    }
    // Follows the same order as Import: the answer first, then the click under the lock, then the
    // wait without it.
    void Save(const std::string& path) {
        dialogs->Choose({path});
        Locked([&] { editor->Tuning().SaveTuningClicked(); });
        ASSERT_NE(controls().savePanel, nullptr);
        controls().savePanel->WaitUntilDone();
    }
    void Picture(const char* name) {
        EXPECT_TRUE(window().Draw());
        EXPECT_TRUE(SavePicture(*window().Bitmap(), name));
    }
    bool TwelveOffsetsShown() { return !controls().twelveOffsetContainer->IsHiddenWithin(); }
    bool NoteListShown() { return !controls().noteListContainer->IsHiddenWithin(); }
    // A row's index is its note number. A missing row or label gives an empty string, so the
    // comparison in the test fails and nothing is dereferenced.
    std::string NoteRowLabel(int32_t note) {
        UIListItem* row = controls().noteList->ItemAt(note);
        UIString* label = row != nullptr ? FindIn<UIString>(row->Element()) : nullptr;
        return label != nullptr ? label->Text() : "";
    }
    // Null when the row does not exist; Enter checks for that before it uses the box.
    UITextControl* NoteEntry(int32_t note) {
        UIListItem* row = controls().noteList->ItemAt(note);
        return row != nullptr ? FindIn<UITextControl>(row->Element()) : nullptr;
    }
    // Writes a file of any extension, not just ".scl": the import tests use it for ".tun", ".txt"
    // and ".vlt" as well. The text ends at its first zero byte, because it arrives as a C string.
    std::string WriteScl(const char* name, const char* text) {
        const std::string path = files.File(name);
        WriteAll(path, text);
        return path;
    }

    // Two separate folders: this one stands for the user's documents with the presets file in it,
    // the next one holds what the tests import and save.
    TestFolder documents;
    TestFolder files;
    std::string oldDocuments;
    // Shared with the dialog code, so a test can both queue answers and read afterwards what the
    // editor asked for.
    std::shared_ptr<ScriptedFileDialog> dialogs;
};

TEST_F(TuningPanel, AFirstStartWritesThePresetsAndOffersThemWithEqualTemperamentChosen) {
    Build();
    EXPECT_EQ(ReadAll(PresetsPath()), kBuiltInTuningPresets);
    ASSERT_GE(controls().presets.CountItems(), 2);
    EXPECT_EQ(controls().presetSelector->GetValue(), 0);
    EXPECT_EQ(controls().entries.CountItems(), 12);
    EXPECT_TRUE(TwelveOffsetsShown());
    EXPECT_FALSE(NoteListShown());
    EXPECT_EQ(std::string(PitchClassEntry(7)->Text()), "+0.00");
    Picture("TuningCents");
}

// A folder where the file should be: it exists (so nothing is written), but it cannot be
// read.
TEST_F(TuningPanel, AnUnreadablePresetsFileIsNamedAndLeavesTheMenuEmpty) {
    // Used for the folders it makes on the way. The empty file is then removed, so that a folder
    // can take its name.
    WritePresets("");
    std::remove(PresetsPath().c_str());
    ASSERT_EQ(mkdir(PresetsPath().c_str(), 0700), 0);
    Build();
    EXPECT_TRUE(Shows("Tuning presets could not be read from path:"));
    EXPECT_TRUE(Shows(PresetsPath().c_str()));
    EXPECT_EQ(controls().presets.CountItems(), 0);
    // No entry is selected when the menu has none.
    EXPECT_EQ(controls().presetSelector->GetValue(), -1);
    // The twelve boxes still edit the tuning.
    Enter(PitchClassEntry(1), "5");
    EXPECT_FLOAT_EQ(tuning().GetPitchClassOffset(1), 5);
}

TEST_F(TuningPanel, RatiosAreEnteredAgainstTheBaseNote) {
    Build(1);
    // The base note's ratio is 1 and cannot be changed.
    EXPECT_EQ(std::string(PitchClassEntry(0)->Text()), "1.00000");
    EXPECT_FALSE(PitchClassEntry(0)->IsEnabled());
    EXPECT_TRUE(PitchClassEntry(1)->IsEnabled());
    // Equal temperament's fifth, 2^(7/12) = 1.49831, as the tuning has no offsets yet.
    EXPECT_EQ(std::string(PitchClassEntry(7)->Text()), "1.49831");

    Enter(PitchClassEntry(7), "3/2");
    // The ratio is stored as an offset from equal temperament: 701.955 cents for 3/2 less 700 for
    // seven semitones. The edited tuning no longer matches a preset, hence the caption "Custom".
    EXPECT_NEAR(tuning().GetPitchClassOffset(7), 1.955f, 5e-4);
    EXPECT_EQ(Caption(), "Custom");
    Picture("TuningRatios");

    // Refused: the message, the tuning kept and its text back in the box.
    for (const char* text : {"-3/2", "3/0", "0", "inf", "nan"}) {
        SCOPED_TRACE(text);
        CloseMessages();
        Enter(PitchClassEntry(4), text);
        EXPECT_TRUE(window().CountLayers() > 0);
        EXPECT_EQ(tuning().GetPitchClassOffset(4), 0);
        // The box goes back to 2^(4/12), the untouched major third, and does not keep the refused
        // text.
        EXPECT_EQ(std::string(PitchClassEntry(4)->Text()), "1.25992");
    }
    CloseMessages();
    Enter(PitchClassEntry(4), "-1");
    EXPECT_TRUE(Shows(kNoNegativeNumbers));
}

// A ratio is to the base note as it sounds, whatever the base note's own offset: the box
// shows it back, and the two notes play at that ratio.
TEST_F(TuningPanel, AnEnteredRatioReadsBackAndSoundsWhateverTheBaseNotesOffset) {
    // The stored offset has to include the base note's own. With the base at +10 cents, 3/2
    // becomes 701.955 + 10 - 700 = 11.955 for pitch class 7. Leaving the 10 out would make the two
    // notes sound 10 cents too close.
    Build(1);
    const struct {
        float baseOffset;
        int32_t i;
        const char* text;
        const char* shown;
        double ratio;
    } cases[] = {
        {0, 7, "3/2", "1.50000", 1.5},
        {10, 7, "3/2", "1.50000", 1.5},
        {-25.5f, 4, "5/4", "1.25000", 1.25},
        {40, 11, "1.9", "1.90000", 1.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set before the entry, because the typed ratio is converted with the base offset in force
        // at that moment.
        Locked([&] { tuning().SetPitchClassOffset(0, c.baseOffset); });
        Enter(PitchClassEntry(c.i), c.text);
        // Rewrites the boxes from the tuning. Without it the comparison below could be met by the
        // text that was just typed and would say nothing about the way back from cents to ratio.
        Locked([&] { editor->Tuning().RefreshPitchClassTexts(); });
        EXPECT_EQ(std::string(PitchClassEntry(c.i)->Text()), c.shown);
        EXPECT_NEAR(tuning().GetNoteFrequency(60 + c.i, 1200) / tuning().GetNoteFrequency(60, 1200),
                    c.ratio, 1e-5);
    }
}

TEST_F(TuningPanel, CentsEntriesAndTheBaseNoteNameTheBoxes) {
    Build(0);
    Enter(PitchClassEntry(3), "-12.5");
    EXPECT_FLOAT_EQ(tuning().GetPitchClassOffset(3), -12.5f);
    Enter(PitchClassEntry(3), "inf");
    EXPECT_TRUE(Shows(kFiniteNumberOnly));
    EXPECT_FLOAT_EQ(tuning().GetPitchClassOffset(3), -12.5f);
    EXPECT_EQ(std::string(PitchClassEntry(3)->Text()), "-12.50");

    // D as the base note: the first box is D, the fourth F.
    Locked([&] { controls().baseNote->ChooseValue(2); });
    EXPECT_EQ(tuning().GetBaseNote(), 2);
    ASSERT_EQ(controls().entries.CountItems(), 12);
    std::vector<std::string> names;
    // Reads the labels in the row from left to right; the count of 12 checked next shows that the
    // texts inside the boxes are not among them.
    for (UIString* s : ElementsOfType<UIString>(controls().entryRow)) names.emplace_back(s->Text());
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[0], "D");
    EXPECT_EQ(names[3], "F");
    EXPECT_EQ(names[11], "C#");
    // Offsets belong to the distance from the base note. The -12.5 was entered three semitones
    // above C and now stands three above D, on F.
    EXPECT_EQ(std::string(PitchClassEntry(3)->Text()), "-12.50");
}

TEST_F(TuningPanel, PresetsKeepMiddleAAndTheBaseNoteAndResetRestoresBoth) {
    WritePresets(
        "name=\"Equal Temperament\"; count=12; notes=0,0,0,0,0,0,0,0,0,0,0,0;\n"
        "name=\"Stretched\"; count=12; notes=0,10,20,30,40,50,60,70,80,90,100,110;\n");
    Build(0);
    // Middle A and the base note are moved off their defaults of 440 and 0 first, so the checks
    // after the preset can tell "kept" from "set back". The control and the tuning are both given
    // 432 to start in agreement.
    Locked([&] {
        controls().middleA->SetValue(432);
        tuning().SetA4(432);
        controls().baseNote->ChooseValue(9);
    });
    Locked([&] { controls().presetSelector->ChooseValue(1); });
    EXPECT_EQ(tuning().name, "Stretched");
    EXPECT_FLOAT_EQ(tuning().GetPitchClassOffset(5), 50);
    EXPECT_FLOAT_EQ(tuning().GetA4(), 432);
    EXPECT_EQ(tuning().GetBaseNote(), 9);
    EXPECT_EQ(std::string(PitchClassEntry(5)->Text()), "+50.00");
    Picture("TuningPreset");

    // A reset goes further than choosing preset 0: it also restores middle A and the base note, in
    // the tuning and in the controls that show them.
    Locked([&] { editor->Tuning().ResetTuningClicked(); });
    EXPECT_FLOAT_EQ(tuning().GetA4(), 440);
    EXPECT_EQ(tuning().GetBaseNote(), 0);
    EXPECT_EQ(tuning().name, "Equal Temperament");
    EXPECT_FLOAT_EQ(controls().middleA->GetValue(), 440);
    EXPECT_EQ(controls().baseNote->GetValue(), 0);
    EXPECT_EQ(controls().presetSelector->GetValue(), 0);
    EXPECT_EQ(std::string(PitchClassEntry(5)->Text()), "+0.00");
    // The file is only read.
    EXPECT_EQ(ReadAll(PresetsPath()).find("Stretched") != std::string::npos, true);
}

// A file that is no text is refused with the line and the byte the user has to mend.
TEST_F(TuningPanel, APresetsFileWithAZeroByteIsRefusedNamingTheLine) {
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // The first line is 51 bytes and the second 52, together 103. The zero follows the 8 bytes of
    // the second name, so it is byte 51 + 8 + 1 = 60.
    WritePresets(
        std::string("name=\"A\"; count=12; notes=0,0,0,0,0,0,0,0,0,0,0,0;\n"
                    "name=\"B\"\0; count=12; notes=0,0,0,0,0,0,0,0,0,0,0,0;\n",
                    103));
    Build();
    EXPECT_TRUE(Shows("Tuning presets could not be read from path:"));
    EXPECT_TRUE(Shows(PresetsPath().c_str()));
    // The reader's problem text begins in lower case and has no full stop; the panel shows it as a
    // sentence of its own.
    EXPECT_TRUE(Shows("Line 2 holds the byte 0x00 (byte 60 of the file), which is no text."));
    EXPECT_EQ(controls().presets.CountItems(), 0);
    // Faded in on the test's clock.
    for (int32_t step = 0; step < 30; ++step) {
        Advance(UIWindowBase::kAnimationPeriod);
        Locked([&] { window().RunAnimations(); });
    }
    Picture("TuningPresetsRefused");
}

// A Latin-1 name is offered, kept and written as UTF-8: the preset saved as a ".vlt" file
// reads back with the same name and writes back the same bytes.
TEST_F(TuningPanel, ALatin1PresetNameIsShownSavedAndReadBackAsUtf8) {
    WritePresets(
        "name=\"Equal Temperament\"; count=12; notes=0,0,0,0,0,0,0,0,0,0,0,0;\n"
        "name=\"Stimmung f\xFCr Orgel\"; count=12; notes=0,5,0,0,0,0,0,0,0,0,0,0;\n");
    Build(0);
    ASSERT_EQ(controls().presets.CountItems(), 2);
    Locked([&] { controls().presetSelector->ChooseValue(1); });
    EXPECT_EQ(tuning().name, "Stimmung f\xC3\xBCr Orgel");
    EXPECT_EQ(Caption(), "Stimmung f\xC3\xBCr Orgel");
    Picture("TuningLatin1Preset");
    const std::string first = files.File("organ.vlt");
    Save(first);
    const std::string bytes = ReadAll(first);
    EXPECT_NE(bytes.find("Stimmung f\xC3\xBCr Orgel"), std::string::npos);
    // Clears the name and the offset from the tuning, so that what is read back below can have
    // come from nowhere but the file.
    Locked([&] { editor->Tuning().ResetTuningClicked(); });
    ASSERT_EQ(tuning().name, "Equal Temperament");
    PBuffer file;
    ASSERT_EQ(file.LoadFromFile(first.c_str()), 0);
    // Reads the chunk straight into the tuning, without the panel's import, which would caption it
    // with the file's name.
    ASSERT_EQ(tuning().Unflatten(file), 0);
    EXPECT_EQ(tuning().name, "Stimmung f\xC3\xBCr Orgel");
    EXPECT_FLOAT_EQ(tuning().GetPitchClassOffset(1), 5);
    const std::string second = files.File("again.vlt");
    Save(second);
    EXPECT_EQ(ReadAll(second), bytes);
}

// A preset of fewer than twelve numbers: each box of the rest edits its own pitch class.
TEST_F(TuningPanel, AShortPresetLeavesEveryPitchClassItsOwnBox) {
    WritePresets(
        "name=\"Equal Temperament\"; count=12; notes=0,0,0,0,0,0,0,0,0,0,0,0;\n"
        "name=\"Short\"; count=12; notes=5, 6;\n");
    Build(0);
    Locked([&] { controls().presetSelector->ChooseValue(1); });
    ASSERT_EQ(tuning().name, "Short");
    EXPECT_EQ(std::string(PitchClassEntry(1)->Text()), "+6.00");
    EXPECT_EQ(std::string(PitchClassEntry(2)->Text()), "+0.00");
    Enter(PitchClassEntry(4), "9");
    // The ten numbers left out of the preset are real zeros in the table. If they were missing
    // instead, an edit of box 4 could land on another pitch class or be lost.
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(tuning().GetPitchClassOffset(i), i == 0   ? 5
                                                         : i == 1 ? 6
                                                         : i == 4 ? 9
                                                                  : 0)
            << i;
}

TEST_F(TuningPanel, ImportedScalesGoNoteByNote) {
    Build(0);
    // The upper-case extension is deliberate: scale files are recognised in either case. The scale
    // has a single step of 3/2, so a key sounds a fifth above the one before it.
    const std::string scale = WriteScl("fifths.SCL", "! fifths\nPure fifth\n1\n3/2\n");
    Import(scale);
    EXPECT_TRUE(tuning().IsPerNoteTable());
    EXPECT_EQ(tuning().name, "Pure fifth");
    EXPECT_FALSE(TwelveOffsetsShown());
    EXPECT_TRUE(NoteListShown());
    ASSERT_EQ(controls().noteList->CountItems(), 128);
    EXPECT_EQ(NoteRowLabel(60), "[b]Note 60[/b] (C4):");
    EXPECT_EQ(NoteRowLabel(0), "[b]Note 0[/b] (C-1):");
    // Note 60 keeps its 261.6256 Hz, and one step of the scale above it is 261.6256 * 1.5 =
    // 392.438.
    EXPECT_EQ(std::string(NoteEntry(61)->Text()), "392.43835");
    EXPECT_EQ(Caption(), "Pure fifth");
    EXPECT_EQ(files.Path(), editor->Settings().lastTuningDirectory.String());
    Picture("TuningNoteByNote");

    // In the note list the entries are frequencies in Hz, not cents, and a refused one puts the
    // old frequency back in the box.
    Enter(NoteEntry(62), "500");
    EXPECT_FLOAT_EQ(tuning().GetNoteFrequency(62, 1200), 500);
    Enter(NoteEntry(62), "-5");
    EXPECT_TRUE(Shows(kNoNegativeNumbers));
    EXPECT_FLOAT_EQ(tuning().GetNoteFrequency(62, 1200), 500);
    EXPECT_EQ(std::string(NoteEntry(62)->Text()), "500.00000");

    // A preset goes back to the twelve boxes.
    Locked([&] { controls().presetSelector->ChooseValue(0); });
    EXPECT_FALSE(tuning().IsPerNoteTable());
    EXPECT_TRUE(TwelveOffsetsShown());
    EXPECT_FALSE(NoteListShown());
}

TEST_F(TuningPanel, FilesThatAreNoTuningLeaveItAsItWas) {
    Build(0);
    // A recognisable edit: the 7 cents and the caption "Custom" would be gone if a failed import
    // replaced or reset the tuning.
    Enter(PitchClassEntry(2), "7");
    // The names cover both cases of the ".scl" and ".tun" extensions, which must lead to the same
    // message. A null message means that the file is passed over without one, since its extension
    // is not recognised.
    const struct {
        const char* name;
        const char* bytes;
        const char* message;
    } cases[] = {
        {"broken.scl", "desc\nnot a count\n", kSclFileError},
        {"broken.tun", "[Tuning]\nnote 1 = what\n", kTunFileError},
        {"broken.TUN", "[Tuning]\nnote 1 = what\n", kTunFileError},
        {"broken.Scl", "desc\nnot a count\n", kSclFileError},
        // The ".vlt" test is exact: upper case is neither a preset nor a tuning file.
        {"upper.VLT", "", nullptr},
        {"notes.txt", "3/2\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseMessages();
        Import(WriteScl(c.name, c.bytes));
        EXPECT_FALSE(tuning().IsPerNoteTable());
        EXPECT_FLOAT_EQ(tuning().GetPitchClassOffset(2), 7);
        EXPECT_EQ(Caption(), "Custom");
        if (c.message != nullptr)
            EXPECT_TRUE(Shows(c.message));
        else
            EXPECT_EQ(window().CountLayers(), 0);
    }
    CloseMessages();
    // A ".vlt" file with wrong contents does get a message, unlike "upper.VLT" above, as its
    // extension is recognised and the contents are what fails.
    Import(WriteScl("garbage.vlt", "not a tuning chunk"));
    EXPECT_FLOAT_EQ(tuning().GetPitchClassOffset(2), 7);
    EXPECT_TRUE(Shows("Not a Vorl tuning preset (.vlt)"));
    EXPECT_EQ(Caption(), "Custom");
}

TEST_F(TuningPanel, VltPresetsRoundTripByteForByte) {
    Build(0);
    Locked([&] {
        controls().baseNote->ChooseValue(4);
        tuning().SetA4(442.5f);
    });
    Enter(PitchClassEntry(1), "-31.25");
    const std::string first = files.File("first.vlt");
    Save(first);
    // The dialog's suggestion is made from the tuning's name, which is "Custom" after the edit.
    ASSERT_EQ(dialogs->Requests().back().fileName, "Custom.vlt");
    EXPECT_EQ(dialogs->Requests().back().kind, UIFileDialogKind::Save);
    const std::string bytes = ReadAll(first);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 4), "inuT");

    // Brings all values back to their defaults, so that an import which did nothing would be
    // caught below.
    Locked([&] { editor->Tuning().ResetTuningClicked(); });
    Import(first);
    EXPECT_FLOAT_EQ(tuning().GetA4(), 442.5f);
    EXPECT_EQ(tuning().GetBaseNote(), 4);
    EXPECT_EQ(controls().baseNote->GetValue(), 4);
    EXPECT_FLOAT_EQ(controls().middleA->GetValue(), 442.5f);
    EXPECT_EQ(std::string(PitchClassEntry(1)->Text()), "-31.25");
    // The caption is taken from the file's name, but the name inside the tuning stays: it is part
    // of the saved bytes, and the second file could not equal the first if the import had changed
    // it.
    EXPECT_EQ(Caption(), "first.vlt");
    const std::string second = files.File("second.vlt");
    Save(second);
    EXPECT_EQ(ReadAll(second), bytes);

    // A per-note table too.
    Import(WriteScl("fifths.scl", "Pure fifth\n1\n3/2\n"));
    Save(first);
    const std::string perNote = ReadAll(first);
    Locked([&] { editor->Tuning().ResetTuningClicked(); });
    Import(first);
    EXPECT_TRUE(tuning().IsPerNoteTable());
    EXPECT_TRUE(NoteListShown());
    Save(second);
    EXPECT_EQ(ReadAll(second), perNote);
}

TEST_F(TuningPanel, AFailedSaveSaysSo) {
    Build(0);
    CloseMessages();
    // The parent folder does not exist and is not created, so the write fails.
    Save(files.File("no folder/Custom.vlt"));
    EXPECT_TRUE(Shows("The tuning could not be saved to:"));
    // The path is that of a folder, which cannot be opened for writing; the direct call reports
    // this by -1.
    EXPECT_EQ(editor->Tuning().SaveTuningFile(files.Path().c_str()), -1);
}

// What the menu chooses is what the engine plays: E of just intonation is 13.686 cents
// below equal temperament's, the A above it 15.641 cents; a per-note table plays its Hz.
TEST_F(TuningPanel, TheEnginePlaysTheChosenTuning) {
    Build(0, true);
    // Runs on across all the renders of this test, so the engine sees one unbroken stream of time
    // and not a jump back to the start with each note.
    uint64_t position = 0;
    // Renders in blocks of 441 samples, 10 ms. The frames must be a multiple of 441, as kRate is
    // with 100 blocks; otherwise the last block would write past the end of the vector.
    const auto render = [&](int32_t frames) {
        std::vector<float> samples(frames);
        for (int32_t at = 0; at < frames; at += 441, position += 441)
            engine->RenderMono(position, 441, samples.data() + at);
        return samples;
    };
    const auto play = [&](uint8_t note) {
        engine->NoteOn(0, 0, note, 1.0f);
        const std::vector<float> samples = render(kRate);
        engine->NoteOff(0, 0, note, 0);
        // One more second is rendered and thrown away after the note is released, so that its tail
        // does not mix into the next measurement.
        render(kRate);
        // The first 50 ms let the note's start pass.
        const double hz =
            MeasuredFrequency(std::vector<float>(samples.begin() + kRate / 20, samples.end()));
        return hz;
    };
    // Equal temperament as the reference: E is five semitones below A, 440 * 2^(-5/12) = 329.628
    // Hz.
    EXPECT_NEAR(play(64), 329.628, 0.05);
    ASSERT_EQ(controls().presets.ItemAt(1)->name, "Just Intonation");
    Locked([&] { controls().presetSelector->ChooseValue(1); });
    // 13.686 cents lower is about 327.03 Hz. The change of 2.6 Hz is some fifty times the
    // tolerance, so an engine still playing the old table fails.
    EXPECT_NEAR(play(64), 329.628 * std::exp2(-13.686 / 1200), 0.05);
    EXPECT_NEAR(play(69), 440 * std::exp2(-15.641 / 1200), 0.05);
    Import(WriteScl("fifth.scl", "Fifth\n1\n3/2\n"));
    EXPECT_NEAR(play(61), 392.438, 0.05);
}

// The renderer reads the table under the engine mutex for a whole block, so a new table
// waits for the mutex: while a block holds it, the tuning is the old one.
TEST_F(TuningPanel, ReplacingTheTableWaitsForTheEngineMutex) {
    WritePresets(
        "name=\"Equal Temperament\"; count=12; notes=0,0,0,0,0,0,0,0,0,0,0,0;\n"
        "name=\"Stretched\"; count=12; notes=0,10,20,30,40,50,60,70,80,90,100,110;\n");
    Build(0);
    // The replacements are called directly, without the window's lock, as each runs on a thread of
    // its own. They go through the three ways to a new table.
    const struct {
        const char* what;
        std::function<void()> replace;
    } cases[] = {
        {"preset", [&] { editor->Tuning().ChooseTuningPreset(1); }},
        {"import",
         [&] { editor->Tuning().ImportTuningFile(WriteScl("f.scl", "F\n1\n3/2\n").c_str()); }},
        {"reset", [&] { editor->Tuning().ResetTuningClicked(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the tuning differ from what the replacement brings, so that the last check can see
        // a change.
        Locked([&] { tuning().SetPitchClassOffset(5, 33); });
        PBuffer before;
        tuning().Flatten(before);
        std::atomic<pid_t> worker{0};
        std::atomic<bool> done{false};
        // Taken before the thread starts, so the replacement cannot slip through ahead of it. It
        // plays the part of a block being rendered.
        std::unique_lock<std::mutex> block(engine->Mutex());
        std::thread edit([&] {
            // The kernel's thread id, which names the folder under /proc/self/task; the id from
            // std::thread would not do. It is published before the replacement begins, as the
            // thread may sleep from then on.
            worker = static_cast<pid_t>(syscall(SYS_gettid));
            c.replace();
            done = true;
        });
        // Until the editing thread sleeps in the mutex's futex.
        const bool waiting = WaitUntil(
            [&] {
                // Zero means that the thread has not come far enough to give its id.
                if (worker == 0) return false;
                // This file begins with the number of the system call in which the thread is
                // blocked. For a running thread it holds a word instead, which does not read as a
                // number, so the check fails and is tried again.
                std::ifstream call("/proc/self/task/" + std::to_string(worker.load()) + "/syscall");
                long number = -1;
                call >> number;
                return number == SYS_futex;
            },
            std::chrono::seconds(10));
        // An expectation and not an assertion: leaving the test here would destroy a thread that
        // has not been joined, and that ends the whole program.
        EXPECT_TRUE(waiting);
        PBuffer during;
        // Taken while this thread holds the mutex, so the bytes cannot change under the read.
        tuning().Flatten(during);
        EXPECT_TRUE(during == before);
        EXPECT_FALSE(done);
        // Has to come before the join, since the editing thread cannot finish while the mutex is
        // held.
        block.unlock();
        edit.join();
        PBuffer after;
        tuning().Flatten(after);
        EXPECT_FALSE(after == before);
    }
}

}  // namespace
