/*
 * Drives a PApplication through start, quit, its queue of main-thread calls, its settings file and
 * the move of a shared folder. The fixture points the application's document folders into a
 * scratch folder and collects message boxes in a vector, so a test can check the files on disk and
 * count the reports. The destructor is part of what is tested: it drops waiting calls, wakes their
 * waiters and may save the settings. That is why many tests end the application in an inner block
 * and look at the results afterwards.
 */
#include "base/messaging/PApplication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/threads/PThread.h"
#include "base/threads/SystemTime.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls for up to about 5 seconds (500 sleeps of 10 ms). The condition is asked once more after
// the loop, and that answer is the result, so it must stay true once it has become true.
template <typename Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(10ms);
    return condition();
}

// Applications are locals of the test bodies, so they are gone before TearDown runs, and a box
// raised by their destructors still lands in boxes_.
class PApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = folder_.Path();
        previousSink_ =
            platform::SetMessageBoxSink([this](const std::string& title, const std::string& text) {
                boxes_.push_back(title + "|" + text);
            });
    }
    // The sink installed by SetUp captures this fixture. Left in place, the next message box would
    // be written into a destroyed object.
    void TearDown() override { platform::SetMessageBoxSink(previousSink_); }

    // An application whose folders lie in the test's own folder.
    std::unique_ptr<PApplication> MakeApp(bool runsGuiLoop = true) {
        auto app = std::make_unique<PApplication>("application/x-vnd-app", runsGuiLoop);
        // The pointer comes from a temporary string and is good only until the end of this
        // statement.
        app->documentsFolder = (root_ / "Documents").string().c_str();
        app->commonDocumentsFolder = (root_ / "Public").string().c_str();
        return app;
    }

    std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

    // Loading the file is refused with one error box; the settings and the remembered
    // path stay as they were, so that the file is never saved over.
    void ExpectRefused(const std::string& path) {
        SCOPED_TRACE(path);
        // Drops boxes from earlier calls, so that the count below belongs to this load alone.
        boxes_.clear();
        auto app = MakeApp();
        // A marker that no file contains: a load that replaced or cleared the settings before
        // failing would lose it.
        app->settings.AddInt32("kept", 7);
        EXPECT_EQ(app->LoadSettingsFile(path.c_str(), true), -1);
        EXPECT_EQ(app->settings.GetInt32("kept"), 7);
        // With true as second argument a load normally remembers the path. It must stay empty
        // here, or the destructor at the end of this function would write the marker over the
        // refused file.
        EXPECT_TRUE(app->SettingsFilePath().IsEmpty());
        // A failing ASSERT leaves this helper but not the test that called it, so callers check
        // boxes_ for being empty before they index it.
        ASSERT_EQ(boxes_.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the box's title is "Error".
        EXPECT_EQ(boxes_[0].rfind("Error|", 0), 0u) << boxes_[0];
    }

    // The stream is a temporary, so the file is closed and complete when the statement ends.
    // Binary mode keeps the bytes as given.
    static void WriteFile(const std::string& path, const std::string& content) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, so compare with non-empty content to
    // prove that a file is there.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TestFolder folder_;
    fs::path root_;
    // One "title|text" entry for each box, in the order they were shown.
    std::vector<std::string> boxes_;
    platform::MessageBoxSink previousSink_;
};

TEST_F(PApplicationTest, IsTheCurrentApplicationWhileItLives) {
    EXPECT_EQ(PApplication::Current(), nullptr);
    {
        auto app = MakeApp();
        EXPECT_EQ(PApplication::Current(), app.get());
        EXPECT_STREQ(app->Name(), "APP");
        EXPECT_EQ(std::string(app->tempFolder.String()), platform::TempFolder());
        // MakeApp sets documentsFolder after construction, so this also shows that the default
        // path follows the folder's present value.
        EXPECT_EQ(std::string(app->DefaultSettingsFilePath().String()),
                  Path("Documents/Vorl/Settings/settings"));
    }
    EXPECT_EQ(PApplication::Current(), nullptr);
}

TEST_F(PApplicationTest, RunReturnsOnceTheApplicationQuits) {
    enum Way { kQuitCall, kQuitRequest, kQuitBeforeTheLoopStarts };
    // Each round makes a new application, and the old one is destroyed at the end of its round,
    // before the next is made.
    for (Way way : {kQuitCall, kQuitRequest, kQuitBeforeTheLoopStarts}) {
        SCOPED_TRACE(way);
        auto app = MakeApp();
        PApplication* raw = app.get();
        if (way == kQuitCall) {
            app->PostLambda([raw] { raw->Quit(); });
        } else if (way == kQuitBeforeTheLoopStarts) {
            // Nothing is running yet, so Run must notice that the quit has already happened
            // instead of waiting for one.
            app->Quit();
        } else {
            PMessage request(kWhatQuitRequest);
            request.AddBool("quit", true);
            app->PostMessage(&request);
        }
        // Queued behind the quit, so a looper that still works through its queue is busy for
        // another 20 ms while Run is about to return. An application that has already quit gets no
        // such message.
        if (way != kQuitBeforeTheLoopStarts) app->PostLambda([] { SleepMicroseconds(20000); });
        EXPECT_EQ(app->Run(), 0u);
        // Run was called here, which makes the test's own thread the main thread.
        EXPECT_EQ(app->MainThreadId(), CurrentThreadId());
        EXPECT_FALSE(app->IsGuiLoopRunning());
        EXPECT_TRUE(app->IsQuitting());
        // The application looper is left for its owner to delete.
        EXPECT_EQ(PApplication::Current(), raw);
    }
}

// Run comes back without waiting for a quit, and the lambda runs on the looper's thread at some
// later moment, which is why the result is polled.
TEST_F(PApplicationTest, WithoutTheGuiLoopRunOnlyStartsTheLooper) {
    auto app = MakeApp(false);
    std::atomic<bool> ran{false};
    app->PostLambda([&ran] { ran = true; });
    EXPECT_EQ(app->Run(), 0u);
    EXPECT_TRUE(Eventually([&] { return ran.load(); }));
    EXPECT_FALSE(app->IsGuiLoopRunning());
}

TEST_F(PApplicationTest, CallsRunOnTheMainThreadAndWakeTheirWaiters) {
    auto app = MakeApp();
    PApplication* raw = app.get();
    // Zero stands for "has not run yet", both here and in the check after the wait.
    std::atomic<uint32_t> ranOn{0};
    std::atomic<bool> waited{false};
    // The "APP" thread hands a call to the main thread and waits for it. (The semaphore
    // outlives the wait: its release may still be returning when the waiter wakes.)
    PSemaphore done;
    app->PostLambda([raw, &ranOn, &waited, &done] {
        // Due time 0 is long past, so the call may run at once. The semaphore is released when the
        // call is finished with.
        raw->RunOnMainThread([&ranOn] { ranOn = CurrentThreadId(); }, 0, &done);
        done.Acquire();
        // Recorded on the waiting thread right after the wake-up, so it proves that the call ran
        // before its waiter went on, not merely at some time.
        waited = ranOn.load() != 0;
        // Ends the main loop. Until then Run blocks, which keeps the captured locals alive.
        raw->RunOnMainThread([raw] { raw->Quit(); });
    });
    EXPECT_EQ(app->Run(), 0u);
    EXPECT_EQ(ranOn.load(), CurrentThreadId());
    EXPECT_TRUE(waited.load());
}

void CountCall(intptr_t argument, void* userData) {
    *static_cast<intptr_t*>(userData) += argument;
}

// The call queued first is due in an hour (3,600,000,000 microseconds). The three behind it are
// due already, so a drain that stopped at the first waiting call would run none of them.
TEST_F(PApplicationTest, CallsNotYetDueStayWhileLaterOnesRun) {
    auto app = MakeApp();
    std::vector<std::string> order;
    app->RunOnMainThread([&order] { order.push_back("later"); },
                         SystemTimeMicroseconds() + 3600000000);
    app->RunOnMainThread([&order] { order.push_back("first"); });
    intptr_t sum = 0;
    main_thread_call call;
    call.callback = &CountCall;
    // The callback gets argument and userData as they are set here, so one run turns sum from 0
    // into 5, and a second run would show as 10.
    call.argument = 5;
    call.userData = &sum;
    app->AddMainThreadCall(call);
    // One microsecond in the past counts as due.
    app->RunOnMainThread([&order] { order.push_back("due"); }, SystemTimeMicroseconds() - 1);
    app->DrainMainThreadCalls();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "due"}));
    EXPECT_EQ(sum, 5);
    EXPECT_EQ(app->CountMainThreadCalls(), 1);
}

// A drain handles the calls that were waiting when it began. A call added meanwhile stays for the
// next drain, otherwise a call that queues itself again would hold the main thread forever.
TEST_F(PApplicationTest, ACallThatAddsACallDoesNotKeepTheDrainGoing) {
    auto app = MakeApp();
    PApplication* raw = app.get();
    int runs = 0;
    // The lambda refers to itself and to runs by reference, and both are destroyed before app. The
    // call still queued at the end must therefore be dropped by the destructor, not run.
    std::function<void()> again = [raw, &runs, &again] {
        ++runs;
        raw->RunOnMainThread(again);
    };
    app->RunOnMainThread(again);
    app->DrainMainThreadCalls();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(app->CountMainThreadCalls(), 1);
    app->DrainMainThreadCalls();
    EXPECT_EQ(runs, 2);
}

TEST_F(PApplicationTest, DestructionDropsCallsAndWakesTheirWaiters) {
    auto app = MakeApp();
    PSemaphore done;
    bool ran = false;
    // Due in an hour, so only the destructor can release the semaphore within the test.
    app->RunOnMainThread([&ran] { ran = true; }, SystemTimeMicroseconds() + 3600000000, &done);
    std::atomic<bool> woke{false};
    // It does not matter whether the thread reaches Acquire before or after the release, since a
    // semaphore keeps its count.
    std::thread waiter([&] {
        done.Acquire();
        woke = true;
    });
    app.reset();
    bool wokeInTime = Eventually([&] { return woke.load(); });
    // The result is already stored. This release only lets the thread end after a failure, because
    // join would otherwise hang the test.
    if (!wokeInTime) done.Release(1);
    waiter.join();
    EXPECT_TRUE(wokeInTime);
    EXPECT_FALSE(ran);
}

// ---- settings ----------------------------------------------------------------------------

PMessage SampleSettings() {
    // The nested message and the buffer of length 0 are the awkward fields. "after" stands behind
    // the empty buffer, so a reader that loses its place there cannot deliver 42.
    PMessage editor;
    editor.AddInt32("width", 1200).AddString("theme", "Dark");
    PMessage settings;
    settings.AddMessage("Editor", &editor);
    settings.AddFloat("volume", 0.75f);
    settings.AddBuffer("empty", PBuffer());
    settings.AddInt64("after", 42);
    return settings;
}

TEST_F(PApplicationTest, SettingsFileRoundTrip) {
    std::string path = Path("Documents/Vorl/Settings/settings");
    {
        auto app = MakeApp();
        // A missing file is not loaded, but named: the first save creates it.
        EXPECT_EQ(app->LoadSettingsFile(path.c_str(), true), -1);
        EXPECT_EQ(std::string(app->SettingsFilePath().String()), path);
        app->settings = SampleSettings();
        // False means that this is not the final save, so SettingsSaved stays false and the
        // destructor writes the file again. The bytes below are read after that.
        EXPECT_EQ(app->SaveSettingsFile(false), 0);
        EXPECT_FALSE(app->SettingsSaved());
    }
    std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 12u);
    // The tag is stored as a little-endian 32-bit word, so its letters "Sett" appear in reverse.
    EXPECT_EQ(bytes.substr(0, 4), "tteS");

    auto app = MakeApp();
    ASSERT_EQ(app->LoadSettingsFile(path.c_str(), true), 0);
    PMessage expected = SampleSettings();
    EXPECT_EQ(app->settings.CountFields(), expected.CountFields());
    EXPECT_EQ(app->settings.GetMessage("Editor")->GetInt32("width"), 1200);
    EXPECT_STREQ(app->settings.GetMessage("Editor")->GetString("theme"), "Dark");
    EXPECT_EQ(app->settings.GetFloat("volume"), 0.75f);
    EXPECT_EQ(app->settings.GetInt64("after"), 42);

    // The same path again loads nothing.
    app->settings.SetInt32("changed", 1);
    EXPECT_EQ(app->LoadSettingsFile(path.c_str(), true), 0);
    // The field exists in memory only. A second real load would have replaced the settings and
    // lost it.
    EXPECT_EQ(app->settings.GetInt32("changed"), 1);
    EXPECT_TRUE(boxes_.empty());
}

// A flattened message without the compressed container around it loads as well. The false argument
// loads it without remembering the path.
TEST_F(PApplicationTest, APlainRecordIsReadToo) {
    PMessage settings = SampleSettings();
    std::string record(settings.FlattenedSize(), '\0');
    ASSERT_EQ(settings.Flatten(record.data(), static_cast<uint32_t>(record.size())), 0);
    std::string path = Path("plain");
    WriteFile(path, record);
    auto app = MakeApp();
    EXPECT_EQ(app->LoadSettingsFile(path.c_str(), false), 0);
    EXPECT_EQ(app->settings.GetInt64("after"), 42);
    EXPECT_TRUE(app->SettingsFilePath().IsEmpty());
}

TEST_F(PApplicationTest, AFileThatIsNotASettingsRecordIsRefusedAndKept) {
    PBuffer garbage;
    garbage.WriteCString("not a message at all, just some text in a file");
    PBuffer container;
    ASSERT_EQ(garbage.Compress(container, kSettingsFileTag), 0);
    // The container ends at its position. The block behind it is larger and holds unused bytes.
    std::string sett(reinterpret_cast<const char*>(container.data), container.position);
    std::string broken = sett;
    // The container's header takes 12 bytes, so byte 20 lies inside the compressed stream and the
    // header stays valid.
    broken[20] = static_cast<char>(broken[20] ^ 0x5A);

    // Each case gets one step further than plain text: a sound container with wrong content, a
    // container with a damaged stream, a bare record that ends early. The last string is given its
    // length of 12 because its zero bytes would otherwise end it.
    const std::pair<const char*, std::string> files[] = {
        {"text", "[settings]\nvolume=1\n"},
        {"container holding no record", sett},
        {"damaged container", broken},
        {"record cut short", std::string("GSMP\x40\0\0\0\0\0\0\0", 12)},
    };
    for (const auto& [what, content] : files) {
        SCOPED_TRACE(what);
        std::string path = Path(std::string("bad/") + what);
        WriteFile(path, content);
        ExpectRefused(path);
        // Read after the application inside ExpectRefused was destroyed, so it covers the
        // destructor's save too.
        EXPECT_EQ(ReadFile(path), content);
    }
}

// Only a missing file may be created at quit: one that is there but cannot be read is
// reported and left alone.
TEST_F(PApplicationTest, ASettingsFileThatCannotBeReadIsReportedAndKept) {
    const std::string folder = Path("unreadable/folder");  // a folder where a file is named
    fs::create_directories(folder);
    const std::string large = Path("unreadable/large");  // beyond what one read may take
    WriteFile(large, "x");
    // 3 << 30 is 3,221,225,472 bytes, more than a signed 32-bit length can hold, hence the wide
    // type for the shift. Only the length is set; no data is written.
    fs::resize_file(large, uintmax_t{3} << 30);
    for (const std::string& path : {folder, large}) {
        ExpectRefused(path);
        if (!boxes_.empty()) {
            EXPECT_NE(boxes_[0].find(path), std::string::npos) << boxes_[0];
        }
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::file_size(large), uintmax_t{3} << 30);
    fs::remove(large);
}

// A folder that may not be searched hides whether the file is there: it may be, so it is
// refused like a file that cannot be read, and never saved over. A path through a file is
// certain not to exist and stays a first start.
TEST_F(PApplicationTest, ASettingsFileThatCannotBeLookedUpIsReportedAndKept) {
    const std::string locked = Path("locked/Settings/settings");
    WriteFile(locked, "the user's settings");
    WriteFile(Path("plain"), "a file where a folder is named");
    const std::string throughFile = Path("plain/Settings/settings");
    // Read and write bits on a folder do not allow passing through it, so all three modes make the
    // lookup fail with a denied access instead of "not found".
    for (mode_t mode : {0000, 0200, 0600}) {  // no search permission
        SCOPED_TRACE(mode);
        fs::permissions(Path("locked/Settings"), static_cast<fs::perms>(mode));
        {
            FilePermissionsBind bind;
            // A superuser passes over permission bits. Unless they bind, the load would succeed
            // and the cases would prove nothing.
            ASSERT_TRUE(bind.Binding());
            ExpectRefused(locked);
            if (!boxes_.empty()) {
                EXPECT_NE(boxes_[0].find(locked), std::string::npos) << boxes_[0];
                EXPECT_NE(boxes_[0].find("could not be read"), std::string::npos) << boxes_[0];
            }
        }
        // Needed before the file can be read back below, and before the next round can change the
        // mode of a folder that can be entered again.
        fs::permissions(Path("locked/Settings"), fs::perms::owner_all);
        EXPECT_EQ(ReadFile(locked), "the user's settings");
    }
    boxes_.clear();
    auto app = MakeApp();
    // Returns -1 like a refusal, but without a box and with the path remembered, which is how a
    // missing file is treated.
    EXPECT_EQ(app->LoadSettingsFile(throughFile.c_str(), true), -1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(app->SettingsFilePath(), throughFile.c_str());
}

TEST_F(PApplicationTest, AnUnwritableSettingsFileIsReported) {
    WriteFile(Path("blocker"), "a file where a folder is needed");
    std::string path = Path("blocker/Settings/settings");
    {
        auto app = MakeApp();
        // The path leads through a file, so it counts as missing and is remembered. The save then
        // fails because the folder cannot be created.
        app->LoadSettingsFile(path.c_str(), true);
        EXPECT_EQ(app->SaveSettingsFile(false), -1);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0], "File Write Error|Cannot save settings file into\n" + path);
    }
    // The destructor tried once more, since the settings were not saved for good.
    EXPECT_EQ(boxes_.size(), 2u);

    // Collected for one report instead: the same text, no message of its own.
    boxes_.clear();
    auto app = MakeApp();
    app->LoadSettingsFile(path.c_str(), true);
    PString failure("earlier\n");
    // With a string to collect into, the report is appended behind the text already there and no
    // box is shown.
    EXPECT_EQ(app->SaveSettingsFile(true, &failure), -1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_STREQ(failure.String(), ("earlier\nCannot save settings file into\n" + path).c_str());
}

TEST_F(PApplicationTest, TheDestructorSavesUnlessTheFinalSaveWasDone) {
    for (bool final : {false, true}) {
        SCOPED_TRACE(final);
        std::string path = Path(final ? "final" : "not-final");
        {
            auto app = MakeApp();
            app->LoadSettingsFile(path.c_str(), true);
            app->settings.SetInt32("value", 1);
            ASSERT_EQ(app->SaveSettingsFile(final), 0);
            EXPECT_EQ(app->SettingsSaved(), final);
            // Changed after the save, so the value in the file tells who wrote last: 2 if the
            // destructor saved again, 1 if the final save was respected.
            app->settings.SetInt32("value", 2);
        }
        auto reader = MakeApp();
        ASSERT_EQ(reader->LoadSettingsFile(path.c_str(), false), 0);
        EXPECT_EQ(reader->settings.GetInt32("value"), final ? 1 : 2);
        reader->SaveSettingsFile(true);
    }
}

// ---- moving the shared folder ------------------------------------------------------------

TEST_F(PApplicationTest, MoveSharedFolderRenamesWhenTheDestinationIsFree) {
    auto app = MakeApp();
    WriteFile(Path("Public/Presets/a.txt"), "a");
    WriteFile(Path("Public/Presets/sub/b.txt"), "b");
    // Only the parent exists. With no Documents/Presets in the way, the whole folder can be moved
    // as one.
    fs::create_directories(Path("Documents"));
    EXPECT_EQ(app->MoveSharedFolder("Presets"), 0);
    EXPECT_EQ(ReadFile(Path("Documents/Presets/a.txt")), "a");
    EXPECT_EQ(ReadFile(Path("Documents/Presets/sub/b.txt")), "b");
    EXPECT_FALSE(fs::exists(Path("Public/Presets")));
}

TEST_F(PApplicationTest, MoveSharedFolderMergesNewerFilesThenRemovesTheSource) {
    auto app = MakeApp();
    WriteFile(Path("Public/Presets/newer.txt"), "public newer");
    WriteFile(Path("Public/Presets/older.txt"), "public older");
    WriteFile(Path("Public/Presets/deep/only.txt"), "only public");
    WriteFile(Path("Documents/Presets/newer.txt"), "own older");
    WriteFile(Path("Documents/Presets/older.txt"), "own newer");
    WriteFile(Path("Documents/Presets/mine.txt"), "mine");
    // The times are set after all files are written, since writing would renew them. Gaps of an
    // hour are far beyond the resolution of any file system's time stamps.
    auto now = fs::file_time_type::clock::now();
    fs::last_write_time(Path("Public/Presets/newer.txt"), now);
    fs::last_write_time(Path("Documents/Presets/newer.txt"), now - 1h);
    fs::last_write_time(Path("Public/Presets/older.txt"), now - 1h);
    fs::last_write_time(Path("Documents/Presets/older.txt"), now);

    EXPECT_EQ(app->MoveSharedFolder("Presets"), 0);
    EXPECT_EQ(ReadFile(Path("Documents/Presets/newer.txt")), "public newer");
    EXPECT_EQ(ReadFile(Path("Documents/Presets/older.txt")), "own newer");
    EXPECT_EQ(ReadFile(Path("Documents/Presets/deep/only.txt")), "only public");
    EXPECT_EQ(ReadFile(Path("Documents/Presets/mine.txt")), "mine");
    // The source goes even though its older.txt was not copied: the newer file at the destination
    // wins.
    EXPECT_FALSE(fs::exists(Path("Public/Presets")));
}

TEST_F(PApplicationTest, MoveSharedFolderKeepsTheSourceWhenTheCopyFails) {
    auto app = MakeApp();
    WriteFile(Path("Public/Presets/a.txt"), "a");
    WriteFile(Path("elsewhere/secret.txt"), "s");
    // A link to a folder inside the source makes the move fail. Neither the source nor the folder
    // behind the link may lose anything.
    fs::create_directory_symlink(Path("elsewhere"), Path("Public/Presets/link"));
    // An existing destination forces the merge, because a plain rename would carry the link along.
    fs::create_directories(Path("Documents/Presets"));
    EXPECT_EQ(app->MoveSharedFolder("Presets"), -1);
    EXPECT_EQ(ReadFile(Path("Public/Presets/a.txt")), "a");
    EXPECT_EQ(ReadFile(Path("elsewhere/secret.txt")), "s");

    // A file where the destination folder should be.
    WriteFile(Path("Public/Tunings/t.tun"), "t");
    WriteFile(Path("Documents/Tunings"), "in the way");
    EXPECT_EQ(app->MoveSharedFolder("Tunings"), -1);
    EXPECT_EQ(ReadFile(Path("Public/Tunings/t.tun")), "t");
}

TEST_F(PApplicationTest, MoveSharedFolderWithNothingToMoveOrABadName) {
    auto app = MakeApp();
    // No source folder means that there is nothing to do, which is success.
    EXPECT_EQ(app->MoveSharedFolder("Missing"), 0);
    // The name must be a single plain folder name: empty, dot names, separators and null are
    // refused.
    for (const char* name :
         std::vector<const char*>{"", "..", ".", "a/b", "../Documents", nullptr}) {
        EXPECT_EQ(app->MoveSharedFolder(name), -1) << (name ? name : "null");
    }
    // Source and destination are now the same folder. Merging it into itself and then removing the
    // source would delete the user's files.
    app->commonDocumentsFolder = app->documentsFolder;
    WriteFile(Path("Documents/Same/x"), "x");
    EXPECT_EQ(app->MoveSharedFolder("Same"), 0);
    EXPECT_EQ(ReadFile(Path("Documents/Same/x")), "x");
    app->commonDocumentsFolder = "";
    EXPECT_EQ(app->MoveSharedFolder("Same"), 0);
    // The destination inside the source would copy without end.
    app->commonDocumentsFolder = Path("Documents/Inner/..").c_str();
    // The source is Documents/Inner/../Inner, which is Documents/Inner, and the destination is
    // Documents/Inner/Inner/Inner. The ".." hides this from a plain comparison of the path texts.
    app->documentsFolder = Path("Documents/Inner/Inner").c_str();
    WriteFile(Path("Documents/Inner/file"), "f");
    EXPECT_EQ(app->MoveSharedFolder("Inner"), -1);
    EXPECT_EQ(ReadFile(Path("Documents/Inner/file")), "f");
}

}  // namespace
