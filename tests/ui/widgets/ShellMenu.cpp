// The file context menu and its tools: finding them on PATH, the argument vectors, and
// odd file names reaching a stub tool unchanged (no shell in between).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestFolder.h"
#include "tests/support/ui/HeadlessMenuShower.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/UIShellMenu.h"

namespace {

using Args = std::vector<std::string>;

void WriteFile(const std::string& path, const std::string& text, mode_t mode) {
    // The temporary stream is flushed and closed at the end of this statement, so a stub is
    // complete and no longer open for writing when it is run.
    std::ofstream(path, std::ios::binary) << text;
    // Sets the mode explicitly because the stream creates files without execute permission.
    chmod(path.c_str(), mode);
}

// A tool that writes its arguments, each ended by a NUL byte, to "<its path>.args".
void MakeStub(const std::string& path) {
    // Quoting "$@" keeps each argument whole, and NUL can end it because no argument can contain
    // one. The output is renamed into place at the end, so whoever sees the ".args" file sees all
    // of it. The path of mv is absolute because the fixture below reduces PATH to the stub folder.
    WriteFile(path,
              "#!/bin/sh\n"
              "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.tmp\"\n"
              "/bin/mv \"$0.tmp\" \"$0.args\"\n",
              0755);
}

// Gives an empty list if the stub has not run, since the file is then missing.
Args ReadArgs(const std::string& stub) {
    std::ifstream in(stub + ".args", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    Args args;
    std::string s = all.str();
    // Cuts after each NUL that the stub wrote, so empty arguments survive: "a", NUL, NUL, "b", NUL
    // gives "a", "" and "b".
    for (size_t start = 0; start < s.size();) {
        const size_t end = s.find('\0', start);
        args.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

// Starts the tool and waits for it, so that its output is there afterwards.
int32_t RunAndWait(const Args& argv) {
    pid_t pid = 0;
    const int32_t status = SpawnTool(argv, &pid);
    // A failed start leaves no child to wait for, so the error is passed on as it is.
    if (status != 0) return status;
    int exit = 0;
    // A signal can interrupt the wait before the child has ended, so only that error is retried.
    while (waitpid(pid, &exit, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(exit) ? WEXITSTATUS(exit) : -1;
}

// Chooses the entry with that label from a menu, as the user would.
void Choose(UIPopUp* menu, const char* label) {
    UIMenuItem* item = menu->FindItemByLabel(label);
    // A failed assertion returns from this helper only and the calling test goes on. It still
    // keeps the handler from being called on a null or disabled item.
    ASSERT_NE(item, nullptr) << label;
    ASSERT_TRUE(item->IsEnabled()) << label;
    item->Handler()(item);
}

TEST(ShellTools, FindsExecutablesOnTheSearchPath) {
    TestFolder folder;
    const std::string a = folder.File("a"), b = folder.File("b");
    mkdir(a.c_str(), 0755);
    mkdir(b.c_str(), 0755);
    WriteFile(a + "/tool", "not executable", 0644);
    // This folder has its execute bits set, so the permission bits alone cannot rule it out.
    mkdir((a + "/dir-tool").c_str(), 0755);
    MakeStub(b + "/tool");
    MakeStub(b + "/dir-tool");
    // The empty element between the two colons must not end the search, because both expected
    // matches lie behind it.
    const std::string path = a + "::" + b;
    EXPECT_EQ(FindExecutable("tool", path.c_str()), b + "/tool")
        << "a file that cannot run is passed over";
    EXPECT_EQ(FindExecutable("dir-tool", path.c_str()), b + "/dir-tool") << "so is a folder";
    EXPECT_EQ(FindExecutable("missing", path.c_str()), "");
    EXPECT_EQ(FindExecutable("tool", nullptr), "");
    EXPECT_EQ(FindExecutable("", path.c_str()), "");
}

TEST(ShellTools, FoldersOfPaths) {
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/home/u/a.txt", "/home/u"},
        {"/home/u/dir/", "/home/u"},
        {"/top.txt", "/"},
        {"/", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(ContainingFolder(c.path), c.folder) << c.path;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Once a name is absolute it no longer starts with a dash, so a tool cannot take it for an
    // option.
    EXPECT_EQ(AbsolutePath("-rf"), std::string(cwd) + "/-rf");
    EXPECT_EQ(ContainingFolder("-x/y"), std::string(cwd) + "/-x");
}

TEST(ShellTools, ArgumentVectorsByAvailableTools) {
    const UIShellTools both{"/bin/xdg-open", "/bin/gio"};
    const UIShellTools gioOnly{"", "/bin/gio"};
    const UIShellTools xdgOnly{"/bin/xdg-open", ""};
    const UIShellTools none{};
    // Opening prefers xdg-open and falls back to gio with its "open" subcommand. An empty vector
    // means that no installed tool can do the job.
    EXPECT_EQ(both.OpenContainingFolder("/d/f"), (Args{"/bin/xdg-open", "/d"}));
    EXPECT_EQ(gioOnly.OpenContainingFolder("/d/f"), (Args{"/bin/gio", "open", "/d"}));
    EXPECT_EQ(none.OpenContainingFolder("/d/f"), Args{});
    // Only gio is used for the trash, even when xdg-open is there. The "--" ends the options, so
    // what follows is read as file names.
    EXPECT_EQ(both.MoveToTrash({"/d/f", "/d/g"}),
              (Args{"/bin/gio", "trash", "--", "/d/f", "/d/g"}));
    EXPECT_EQ(xdgOnly.MoveToTrash({"/d/f"}), Args{});
    EXPECT_EQ(both.MoveToTrash({}), Args{});
    EXPECT_EQ(both.OpenTrash(), (Args{"/bin/xdg-open", "trash:///"}));
    EXPECT_EQ(gioOnly.OpenTrash(), (Args{"/bin/gio", "open", "trash:///"}));
}

TEST(ShellTools, SpawnErrors) {
    EXPECT_EQ(SpawnTool({}, nullptr), -EINVAL);
    // A program that cannot be started shows up as a negative result of the call itself; the exact
    // error is left open.
    EXPECT_LT(SpawnTool({"/no/such/tool"}, nullptr), 0);
}

// Puts stub tools in a fresh folder for each test and makes that folder the whole search path, so
// tools installed on the machine are not found or started.
class ShellMenu : public ::testing::Test {
protected:
    void SetUp() override {
        bin = folder.File("bin");
        mkdir(bin.c_str(), 0755);
        MakeStub(bin + "/xdg-open");
        MakeStub(bin + "/gio");
        const char* old = std::getenv("PATH");
        // Copied into a string because the pointer from getenv may no longer be valid after
        // setenv. An unset PATH comes back as an empty one.
        savedPath = old ? old : "";
        setenv("PATH", bin.c_str(), 1);
    }
    void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }

    TestFolder folder;
    std::string bin;
    std::string savedPath;
};

TEST_F(ShellMenu, OddNamesReachTheToolsIntact) {
    const std::string dir = folder.File("it's \"odd\"\nfolder");
    // Names that a shell would split, expand or run, plus a leading dash, line breaks, a tab and a
    // two-byte UTF-8 letter. None of these files is created, since the stubs only record what they
    // are given.
    const Args files = {dir + "/-rf", dir + "/new\nline.txt",
                        dir + "/say \"hi\" & $(rm -x) `x` 'q'.wav",
                        dir + "/ tab\there \xc3\xbc.txt"};
    const UIShellTools tools = UIShellTools::Find();
    ASSERT_EQ(tools.gio, bin + "/gio");
    // RunAndWait replaces the default way of starting tools, so the stub's output is complete when
    // Choose returns.
    std::unique_ptr<UIPopUp> menu(BuildShellMenu(files, tools, RunAndWait));
    ASSERT_NE(menu, nullptr);
    Choose(menu.get(), "Move to trash");
    Args expected = {"trash", "--"};
    expected.insert(expected.end(), files.begin(), files.end());
    EXPECT_EQ(ReadArgs(bin + "/gio"), expected);
    Choose(menu.get(), "Open containing folder");
    // All the files share one folder, and it is opened once.
    EXPECT_EQ(ReadArgs(bin + "/xdg-open"), Args{dir});
}

TEST_F(ShellMenu, EntriesFollowTheInstalledTools) {
    struct Case {
        const char* what;
        const char* removed;  // stub taken away first
        Args files;
        std::vector<std::pair<std::string, bool>> entries;  // label, enabled
    };
    // The order matters because removed stubs stay away: gio goes in the third case and xdg-open
    // in the fourth, which leaves neither.
    const std::vector<Case> cases = {
        {"both tools",
         nullptr,
         {"/d/f"},
         {{"Open containing folder", true}, {"Move to trash", true}}},
        {"the trash itself", nullptr, {"#trash"}, {{"Open trash", true}}},
        {"no gio", "gio", {"/d/f"}, {{"Open containing folder", true}, {"Move to trash", false}}},
        {"neither", "xdg-open", {"/d/f"}, {{"Neither xdg-open nor gio is installed", false}}},
    };
    for (const Case& c : cases) {
        if (c.removed) unlink((bin + "/" + c.removed).c_str());
        // The tools are looked up again in each case, after the removal, so the menu reflects what
        // is left.
        std::unique_ptr<UIPopUp> menu(BuildShellMenu(c.files, UIShellTools::Find()));
        ASSERT_NE(menu, nullptr) << c.what;
        // Must stop the test on a mismatch, because the loop below indexes the menu by the
        // expected count.
        ASSERT_EQ(menu->CountItems(), static_cast<int>(c.entries.size())) << c.what;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_STREQ(menu->ItemAt(static_cast<int>(i))->Label(), c.entries[i].first.c_str())
                << c.what;
            EXPECT_EQ(menu->ItemAt(static_cast<int>(i))->IsEnabled(), c.entries[i].second)
                << c.what;
        }
    }
    // Both stubs are gone by now, yet an empty file list gives no menu at all rather than the
    // entry about missing tools.
    EXPECT_EQ(BuildShellMenu({}, UIShellTools::Find()), nullptr);
}

// A window whose file menu goes to the widget layer, as a platform window's does.
class ShellWindow : public HeadlessWindow {
public:
    ShellWindow() : HeadlessWindow(300, 200) {}
    void ShowShellMenu(PPoint where, std::vector<std::string> files) override {
        ::ShowShellMenu(this, where, std::move(files));
    }
};

TEST_F(ShellMenu, ShownMenuStartsTheChosenToolWithoutBlocking) {
    ShellWindow window;
    HeadlessMenuShower shower(&window);
    const std::string file = folder.File("a b.txt");
    window.ShowShellMenu(PPoint(10, 10), Args{file});
    UIMenuTracker* tracker = shower.WaitForMenu();
    ASSERT_NE(tracker, nullptr);
    const PRect row = tracker->Level(0)->RowFrame(0);
    // Releasing the pointer inside the first row chooses "Open containing folder"; the coordinates
    // come from the laid out menu.
    tracker->Released(PPoint(row.left + 5, row.top + 5));
    ASSERT_TRUE(shower.Complete());
    // The tool runs on its own; wait for what it wrote.
    const std::string args = bin + "/xdg-open.args";
    // Waits at most 500 * 10 ms = 5 s. The file appears by a rename, so its existence means that
    // it is complete. After a timeout the list read below is empty and the check fails.
    for (int i = 0; i < 500 && access(args.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadArgs(bin + "/xdg-open"), Args{folder.Path()});
    // An empty list shows nothing.
    window.ShowShellMenu(PPoint(10, 10), Args{});
}

}  // namespace
