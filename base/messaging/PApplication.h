#pragma once
// PApplication: the process's application object. A looper named "APP" whose thread
// carries the application's own messages, plus the standard folders, the settings message
// and its file, the program's path and arguments, and a list of calls to be run on the
// main thread. Run hands the main thread to the event loop (EventLoop.h) and returns when
// the application quits. One exists per process, reachable through Current.

#include <atomic>
#include <cstdint>
#include <functional>

#include "base/chunks/FourCC.h"
#include "base/containers/TList.h"
#include "base/messaging/EventLoop.h"
#include "base/messaging/PLooper.h"
#include "base/messaging/PMessage.h"
#include "base/strings/PString.h"
#include "base/threads/PLock.h"
#include "base/threads/PSemaphore.h"

// Posted to the application when the window system asks the program to quit.
constexpr uint32_t kWhatQuitProgram = FourCC("QWIT");
// Tag of the compressed container of the settings file.
constexpr uint32_t kSettingsFileTag = FourCC("Sett");

struct main_thread_call {
    intptr_t argument = 0;
    void* userData = nullptr;
    // Called with (argument, user data); when null the callable runs instead.
    void (*callback)(intptr_t argument, void* userData) = nullptr;
    std::function<void()> callable;
    // Released once after the call (or when the call is dropped); null when nobody waits.
    PSemaphore* completion = nullptr;
    // SystemTimeMicroseconds before which the call must not run; 0 for at once.
    int64_t due = 0;
};

// The data folder "Vorl" in the user's documents folder: the running application's
// documents folder, else the platform's.
PString DataFolderPath();

class PApplication : public PLooper {
public:
    // The signature text is not kept.
    PApplication(const char* signature, bool runsGuiLoop);
    // Drops the main-thread calls (waking their waiters), saves the settings unless they
    // were saved with the final flag, and stops the "APP" thread.
    ~PApplication() override;

    // Null before the constructor and after the destructor.
    static PApplication* Current();

    // Starts the "APP" thread and, with the GUI loop enabled, runs the event loop on the
    // calling thread until the application quits. 0.
    uint32_t Run() override;
    // For an application inside a host that owns the main thread (a plug-in): starts the
    // "APP" thread and counts the GUI loop as running without entering it; the host's
    // calls run its passes on the host's thread. 0.
    uint32_t RunWithHostLoop();
    // Quits the "APP" looper (which is not deleted) and lets the event loop return; a loop
    // that waits for events is woken.
    void Quit() override;

    // 0 when loaded (or when path is already the settings file); -1 when the file does not
    // exist (settings unchanged, the path remembered so that the first save creates it),
    // or when it exists but cannot be read or is not a settings record (refused with a
    // message, settings and file left as they are, the path not remembered).
    int32_t LoadSettingsFile(const char* path, bool remember);
    // The settings the file holds, read into out without a word to the user and without
    // taking the file as the settings file: for what must know a setting before the start-up
    // loads them (the window that opens meanwhile). 0, or -1 (out unchanged).
    static int32_t PeekSettingsFile(const char* path, PMessage* out);
    // Writes the settings as the 'Sett' container of one 'PMSG' record. 0, or -1 (with the
    // "File Write Error" message when the file cannot be written). With failure given, the
    // message's text is appended there instead, for a caller that reports several saves
    // in one message.
    int32_t SaveSettingsFile(bool final, PString* failure = nullptr);
    // Moves the named folder from the common documents folder into the documents folder:
    // renamed, or copied (newer files replace older ones) and then removed. 0, or -1 on
    // any error; the source is removed only after a complete copy.
    int32_t MoveSharedFolder(const char* folderName);
    // The settings file in the data folder: documents folder + "/Vorl/Settings/settings".
    PString DefaultSettingsFilePath() const;

    // Wakes the event loop with a user event, so that it drains the main-thread calls.
    void WakeMainThread();
    // Appends a call to the main-thread call list and wakes the event loop.
    void AddMainThreadCall(main_thread_call call);
    void RunOnMainThread(std::function<void()> callable, int64_t due = 0,
                         PSemaphore* completion = nullptr);
    // Runs the due calls in list order; calls not yet due stay. The event loop calls this.
    void DrainMainThreadCalls();
    int32_t CountMainThreadCalls();
    // The earliest due time (SystemTimeMicroseconds) of the listed calls, 0 for a call due
    // at once; -1 when none is listed. The event loop waits no longer than this.
    int64_t NextMainThreadCallDue();

    bool RunsGuiLoop() const { return runsGuiLoop_; }
    bool IsGuiLoopRunning() const { return guiLoopRunning_.load(); }
    bool IsQuitRequested() const { return quitRequested_.load(); }
    void SetQuitRequested(bool requested) { quitRequested_.store(requested); }
    uint32_t MainThreadId() const { return mainThreadId_.load(); }
    bool SettingsSaved() const { return settingsSaved_; }
    const PString& SettingsFilePath() const { return settingsFilePath_; }

    PString documentsFolder;
    PString commonDocumentsFolder;
    // Starting folder shared by the tuning import and export file panels.
    PString filePanelFolder;
    // Every Context stores its attributes in it.
    PMessage settings;
    // Filled by the program's entry.
    PString programPath;
    PString programFolder;
    PString argumentText;
    PString tempFolder;

private:
    void ReadFolders();

    std::atomic<bool> quitRequested_{false};
    PString settingsFilePath_;
    bool settingsSaved_ = false;
    TList<main_thread_call*> calls_;
    PLock callsLock_;
    std::atomic<uint32_t> mainThreadId_{0};
    std::atomic<bool> guiLoopRunning_{false};
    bool runsGuiLoop_;
};
