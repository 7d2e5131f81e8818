// File panels: mode bits, file type texts, what the desktop programs are asked, how their
// output becomes paths, and the panel's run with a scripted backend.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/support/ui/HeadlessWindow.h"
#include "tests/support/ui/ScriptedFileDialog.h"
#include "ui/dialogs/UIDesktopFileDialog.h"
#include "ui/dialogs/UIFilePanel.h"
#include "ui/dialogs/UISpawnedProgram.h"

namespace {

// Installs a scripted backend for the test's lifetime.
class FileDialogs : public ::testing::Test {
protected:
    // The backend is shared by all panels and not owned by one, so TearDown has to remove the
    // script again or later tests would get its answers. The fixture keeps its own reference to
    // read the recorded requests.
    void SetUp() override { SetFileDialogBackend(script); }
    void TearDown() override { SetFileDialogBackend(nullptr); }
    std::shared_ptr<ScriptedFileDialog> script = std::make_shared<ScriptedFileDialog>();
};

bool Has(const std::vector<std::string>& args, const std::string& arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
}

TEST(FileDialogModes, BitsAreReadInOrder) {
    struct Case {
        int mode;
        UIFileDialogKind kind;
    };
    // The cases follow one order of tests. Bit 4 without bit 2 gives a folder, whatever else is
    // set (5, 12). Otherwise bit 1 gives a save (7, 9), then bit 8 several files (14), and what
    // remains opens one file. Mode 6 has bit 4, but bit 2 cancels it and neither 1 nor 8 is set,
    // so it opens one.
    const Case cases[] = {
        {0, UIFileDialogKind::OpenOne},      {1, UIFileDialogKind::Save},
        {8, UIFileDialogKind::OpenSeveral},  {9, UIFileDialogKind::Save},
        {4, UIFileDialogKind::Folder},       {5, UIFileDialogKind::Folder},
        {6, UIFileDialogKind::OpenOne},      {7, UIFileDialogKind::Save},
        {14, UIFileDialogKind::OpenSeveral}, {12, UIFileDialogKind::Folder},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialogKindForMode(c.mode), c.kind) << "mode " << c.mode;
}

TEST(FileDialogModes, FileTypeTextsSplitIntoPairs) {
    // Colons separate names and patterns in turn, and semicolons separate the masks within a
    // pattern. The commas and brackets in the name are ordinary text, so a name may contain
    // anything but a colon.
    auto f = ParseFileTypes("Audio Files (*.wav, *.aif, *.aiff):*.wav;*.aif;*.aiff:All Files:*.*");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].name, "Audio Files (*.wav, *.aif, *.aiff)");
    EXPECT_EQ(f[0].masks, (std::vector<std::string>{"*.wav", "*.aif", "*.aiff"}));
    EXPECT_EQ(f[1].name, "All Files");
    EXPECT_EQ(f[1].masks, (std::vector<std::string>{"*.*"}));

    EXPECT_TRUE(ParseFileTypes("").empty());
    // A trailing name without a pattern is left out.
    EXPECT_EQ(ParseFileTypes("Theme Files (*.Theme):*.Theme:Dangling").size(), 1u);
    std::string many;
    // Builds ten pairs, T0 to T9, without a colon at the end. The surplus is cut from the back:
    // the first eight stay, and T7 is the last one kept.
    for (int i = 0; i < 10; ++i)
        many += "T" + std::to_string(i) + ":*.t" + std::to_string(i) + (i < 9 ? ":" : "");
    auto kept = ParseFileTypes(many);
    ASSERT_EQ(kept.size(), kMaxFileTypeFilters);
    EXPECT_EQ(kept.back().name, "T7");
}

TEST(FileDialogModes, ZenityIsAskedForWhatTheModeNeeds) {
    UIFileDialogRequest r;
    r.title = "Load User Interface Theme";
    r.filters = ParseFileTypes("Theme Files (*.Theme):*.Theme:All|Files:*");
    r.startFolder = "/tmp";
    auto open = ZenityArguments("/usr/bin/zenity", r);
    EXPECT_EQ(open[0], "/usr/bin/zenity");
    EXPECT_TRUE(Has(open, "--file-selection"));
    EXPECT_TRUE(Has(open, "--title=Load User Interface Theme"));
    // The slash at the end marks /tmp as the folder to start in, not as a file name to suggest.
    EXPECT_TRUE(Has(open, "--filename=/tmp/"));
    EXPECT_TRUE(Has(open, "--file-filter=Theme Files (*.Theme) | *.[tT][hH][eE][mM][eE]"));
    // The filter text's own separator cannot come from a name.
    EXPECT_TRUE(Has(open, "--file-filter=All Files | *"));
    EXPECT_FALSE(Has(open, "--multiple"));

    r.kind = UIFileDialogKind::OpenSeveral;
    auto several = ZenityArguments("zenity", r);
    EXPECT_TRUE(Has(several, "--multiple"));
    // All chosen paths come back in one text, so the separator asked for here has to be the one
    // the output is later split with.
    EXPECT_TRUE(Has(several, std::string("--separator=") + kZenitySeparator));

    r.kind = UIFileDialogKind::Save;
    // The quotes must arrive unescaped. Each argument goes to the program as it is, with no shell
    // in between, so added escapes would become part of the file name.
    r.fileName = "it's \"mine\".Theme";
    r.confirmOverwrite = true;
    auto save = ZenityArguments("zenity", r);
    EXPECT_TRUE(Has(save, "--save"));
    EXPECT_TRUE(Has(save, "--confirm-overwrite"));
    EXPECT_TRUE(Has(save, "--filename=/tmp/it's \"mine\".Theme"));

    r.kind = UIFileDialogKind::Folder;
    auto folder = ZenityArguments("zenity", r);
    EXPECT_TRUE(Has(folder, "--directory"));
    for (const std::string& a : folder)
        EXPECT_NE(a.rfind("--file-filter", 0), 0u) << "folders take no file types";
}

// The glob a desktop dialog gets for a mask, as its program would match names with it.
TEST(FileDialogModes, MasksMatchNamesInAnyLetterCase) {
    struct Case {
        const char* mask;
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {"*.wav", "LOOP.WAV", true},  {"*.wav", "loop.wav", true}, {"*.wav", "loop.Wav", true},
        {"*.TXT", "notes.txt", true}, {"*.aiff", "a.aif", false},  {"*.csv", "table.csv1", false},
        {"*.*", "anything.x", true},  {"*", "README", true},
    };
    for (const Case& c : cases) {
        UIFileDialogRequest r;
        r.filters = ParseFileTypes(std::string("Files:") + c.mask);
        const std::vector<std::string> args = ZenityArguments("zenity", r);
        // Relies on the file filter being the last argument, and on there being just one. The 3
        // skips the " | " between name and glob.
        const std::string filter = args.back();
        const std::string glob = filter.substr(filter.find(" | ") + 3);
        // Without flags fnmatch is case sensitive. A match across letter cases therefore has to
        // come from the glob itself, where "*.wav" has become "*.[wW][aA][vV]".
        EXPECT_EQ(fnmatch(glob.c_str(), c.name, 0) == 0, c.listed)
            << c.mask << " (" << glob << ") and " << c.name;
    }
}

TEST(FileDialogModes, KDialogIsAskedForWhatTheModeNeeds) {
    UIFileDialogRequest r;
    r.title = "Pick";
    r.startFolder = "/tmp";
    r.filters = ParseFileTypes("Audio:*.wav;*.aif:All:*");
    auto open = KDialogArguments("kdialog", r);
    // The full list is compared because kdialog takes the folder and filter by position. Its
    // filters are the other way round from zenity's: masks first, separated by spaces, then the
    // name after a bar, with a newline between filters.
    EXPECT_EQ(open,
              (std::vector<std::string>{"kdialog", "--title", "Pick", "--getopenfilename", "/tmp/",
                                        "*.[wW][aA][vV] *.[aA][iI][fF]|Audio\n*|All"}));
    r.kind = UIFileDialogKind::OpenSeveral;
    auto several = KDialogArguments("kdialog", r);
    EXPECT_TRUE(Has(several, "--multiple"));
    EXPECT_TRUE(Has(several, "--separate-output"));
    r.kind = UIFileDialogKind::Folder;
    EXPECT_TRUE(Has(KDialogArguments("kdialog", r), "--getexistingdirectory"));
    r.kind = UIFileDialogKind::Save;
    EXPECT_TRUE(Has(KDialogArguments("kdialog", r), "--getsavefilename"));
}

TEST(FileDialogModes, OutputKeepsNamesWithNewlinesQuotesAndAnyLength) {
    const std::string longName = "/tmp/" + std::string(70000, 'x');
    struct Case {
        std::string output;
        std::string separator;
        std::vector<std::string> paths;
    };
    // Exactly one newline is removed from the end, since the program adds one. A name that itself
    // ends in a newline arrives with two and keeps the first. Splitting at "//" works because each
    // path is absolute: "/a/x///b" is cut after "/a/x", and the third slash begins the next path.
    const Case cases[] = {
        {"/home/u/a.wav\n", "", {"/home/u/a.wav"}},
        {"/home/u/two\nlines\n", "", {"/home/u/two\nlines"}},
        {"/home/u/ends with newline\n\n", "", {"/home/u/ends with newline\n"}},
        {"/a/\"quoted\" 'name'\n", "", {"/a/\"quoted\" 'name'"}},
        {"/a/x///b/y\nz///c/'q'\n", "//", {"/a/x", "/b/y\nz", "/c/'q'"}},
        {"\n", "", {}},
        {"", "//", {}},
        {longName + "\n", "", {longName}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitDialogOutput(c.output, c.separator), c.paths) << c.output.substr(0, 40);
}

TEST_F(FileDialogs, ChosenFileReachesTheCompletionOnThePanelThread) {
    script->Choose({"/music/lead\n\"saw\".wav"});
    std::atomic<int> calls{0};
    std::string seen;
    std::thread::id caller = std::this_thread::get_id(), ranOn;
    // The completion runs on the panel's own thread, not the caller's. The plain variables it
    // fills are read only after WaitUntilDone, which returns once the completion has finished.
    UIFilePanel panel(0, nullptr, nullptr, "Open", [&](UIFilePanel* p) {
        ++calls;
        seen = p->Path();
        ranOn = std::this_thread::get_id();
    });
    panel.SetFileTypes("Audio Files (*.wav, *.aif, *.aiff):*.wav;*.aif;*.aiff:All Files:*.*");
    ASSERT_TRUE(panel.Go(nullptr));
    panel.WaitUntilDone();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(seen, "/music/lead\n\"saw\".wav");
    EXPECT_NE(ranOn, caller);
    EXPECT_EQ(panel.Result(), 0);
    // The path is divided at its last slash, and the newline and quotes stay in the file name.
    EXPECT_STREQ(panel.Folder(), "/music");
    EXPECT_STREQ(panel.FileName(), "lead\n\"saw\".wav");
    auto requests = script->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Open");
    ASSERT_EQ(requests[0].filters.size(), 2u);
    EXPECT_FALSE(requests[0].confirmOverwrite);
}

TEST_F(FileDialogs, SeveralFilesGiveOneLinePerPath) {
    script->Choose({"/a/1.wav", "/a/2.wav", "/a/3\n.wav"});
    UIFilePanel panel(8, "/", nullptr, "Several", nullptr);
    panel.Go(nullptr);
    panel.WaitUntilDone();
    // The joined text is ambiguous when a name contains a newline: three paths here fill four
    // lines. Only Paths() keeps them apart, so code that needs the exact names has to use it.
    EXPECT_STREQ(panel.Path(), "/a/1.wav\n/a/2.wav\n/a/3\n.wav\n");
    EXPECT_EQ(panel.Paths(), (std::vector<std::string>{"/a/1.wav", "/a/2.wav", "/a/3\n.wav"}));
}

TEST_F(FileDialogs, CancelAndFailuresCallNoCompletion) {
    struct Case {
        int mode;
        UIFileDialogStatus status;
        size_t alerts;
    };
    // The alert depends on both status and mode. A cancel is silent, a failure is reported only
    // when saving, and a dialog that cannot be opened is reported for opening too. In every case
    // the result is -1 and the completion isn't called.
    const Case cases[] = {
        {0, UIFileDialogStatus::Cancelled, 0},  {1, UIFileDialogStatus::Cancelled, 0},
        {4, UIFileDialogStatus::Cancelled, 0},  {0, UIFileDialogStatus::Failed, 0},
        {1, UIFileDialogStatus::Failed, 1},     {0, UIFileDialogStatus::CannotOpen, 1},
        {8, UIFileDialogStatus::CannotOpen, 1},
    };
    for (const Case& c : cases) {
        HeadlessWindow window(20, 20);
        UIFileDialogAnswer a;
        a.status = c.status;
        a.error = "it broke";
        script->Answer(a);
        int calls = 0;
        UIFilePanel panel(c.mode, nullptr, nullptr, "T", [&](UIFilePanel*) { ++calls; });
        panel.Go(&window);
        panel.WaitUntilDone();
        EXPECT_EQ(calls, 0) << c.mode;
        EXPECT_EQ(panel.Result(), -1);
        // Stops the test on a wrong count, because the next check reads the first alert.
        ASSERT_EQ(window.Told().alerts.size(), c.alerts) << c.mode;
        if (c.alerts) {
            EXPECT_EQ(window.Told().alerts[0], "Critical error: it broke");
        }
    }
}

TEST_F(FileDialogs, SaveAsksForOverwriteConfirmationAndFallsBackToTheRoot) {
    script->Choose({"/x.Theme"});
    // The folder doesn't exist. A save still needs a place to start, so the request goes out with
    // the root and keeps the suggested file name.
    UIFilePanel panel(1, "/no/such/folder/here", "x.Theme", "Save Theme", nullptr);
    panel.Go(nullptr);
    panel.WaitUntilDone();
    const UIFileDialogRequest& r = panel.LastRequest();
    EXPECT_EQ(r.kind, UIFileDialogKind::Save);
    EXPECT_TRUE(r.confirmOverwrite);
    EXPECT_EQ(r.startFolder, "/");
    EXPECT_EQ(r.fileName, "x.Theme");
    EXPECT_EQ(panel.Result(), 0);

    UIFilePanel open(0, "/no/such/folder/here", nullptr, "Open", nullptr);
    open.Go(nullptr);
    open.WaitUntilDone();
    EXPECT_EQ(open.LastRequest().startFolder, "");
}

TEST_F(FileDialogs, PanelCanRunAgainAfterADialogEnded) {
    // Answers are handed out in the order they were queued, one for each run of the panel.
    script->Choose({"/first"});
    script->Choose({"/second"});
    UIFilePanel panel(0, nullptr, nullptr, "T", nullptr);
    panel.Go(nullptr);
    panel.WaitUntilDone();
    EXPECT_STREQ(panel.Path(), "/first");
    // The first run has been waited for before this. The second path must replace the first
    // instead of being added to it.
    panel.Go(nullptr);
    panel.WaitUntilDone();
    EXPECT_STREQ(panel.Path(), "/second");
}

TEST(DesktopFileDialog, WithoutEitherProgramItCannotOpenAndNamesThem) {
    const char* old = std::getenv("PATH");
    // Copied before PATH is changed, since the pointer from getenv may no longer be valid after
    // setenv.
    std::string saved = old ? old : "";
    auto empty = std::filesystem::temp_directory_path() / "vorl-no-dialog-programs";
    std::filesystem::create_directories(empty);
    setenv("PATH", empty.c_str(), 1);
    UIDesktopFileDialog dialog;
    UIFileDialogAnswer a = dialog.Run(UIFileDialogRequest{});
    // PATH belongs to the whole process. It is put back before the checks, so that later tests can
    // find their programs again, as the printf lookup below must.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(a.status, UIFileDialogStatus::CannotOpen);
    EXPECT_NE(a.error.find("zenity"), std::string::npos);
    EXPECT_NE(a.error.find("kdialog"), std::string::npos);
}

TEST(SpawnedProgram, ArgumentsAndOutputPassUntouched) {
    std::string printf_ = FindOnPath("printf");
    ASSERT_FALSE(printf_.empty());
    // A shell would act on the quotes, $(d), the backticks and the semicolon. Getting the same
    // text back shows that none is involved, and that RunProgram leaves the output untrimmed.
    const std::string odd = "a \"b\" 'c' $(d) `e` ;f\ng\\h";
    UIProgramOutcome o = RunProgram({printf_, "%s", odd});
    EXPECT_TRUE(o.started);
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.output, odd);

    // A program that cannot be started is reported through started and error, so callers have to
    // check started before they look at the exit code or output.
    UIProgramOutcome missing = RunProgram({"/nonexistent/program"});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_EQ(FindOnPath("no-such-program-anywhere"), "");
}

}  // namespace
