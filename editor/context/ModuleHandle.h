#pragma once
// ModuleHandle: the one door from an editor to the module it edits and to the lock that
// the render thread reads the module's data under. A panel makes the handle once for its
// processor and hands copies to its editors; the copies share one record, so that when the
// panel detaches it (the module leaves its sound, or the panel goes), every editor finds
// no module from then on and edits nothing, even one still open in a pop-up.
//
// Locking: the render thread reads the module's arrays (partials, keyframes, curve points)
// under the sound's mutex. An editor changes them in edit steps: each Edit holds that
// mutex for one change and lets it go at the end of its scope. A step never spans a wait
// (the next pointer event of a drag, a dialog, a pop-up), so rendering is held up for one
// change at a time and never by the user. The window lock, when the editor holds it, is
// taken before the step, never inside it.
//
// Threads: made, copied, detached and used on the window's threads, with the window lock
// held. The render thread never sees a handle.

#include <functional>
#include <memory>
#include <mutex>

class PartialProcessor;

class ModuleHandle {
public:
    // No module: every edit step is refused.
    ModuleHandle() = default;
    // The module and the mutex of the sound that plays it (null: its data is read by no
    // other thread, so a step takes no lock). An editor of data that is not a processor's
    // (a controller curve, guarded by its roster's lock) passes a null processor.
    ModuleHandle(PartialProcessor* processor, std::mutex* soundMutex);

    // The module, or null before it is set and once detached.
    PartialProcessor* Processor() const;
    template <typename T>
    T* Module() const {
        return dynamic_cast<T*>(Processor());
    }
    // Until Detach; false for a default-made handle.
    bool IsAttached() const;

    struct Record;

    // One edit step: the sound's mutex held while it lives. False (and nothing locked)
    // once the module is gone: the caller must then change nothing. When it ends it lets
    // the mutex go, then runs the handle's step-end hook.
    class EditStep {
    public:
        explicit operator bool() const { return live_; }
        EditStep(EditStep&&) = default;
        EditStep& operator=(EditStep&&) = delete;
        ~EditStep();

    private:
        friend class ModuleHandle;
        EditStep(bool live, std::unique_lock<std::mutex> lock, std::shared_ptr<Record> record)
            : live_(live), lock_(std::move(lock)), record_(std::move(record)) {}
        bool live_;
        std::unique_lock<std::mutex> lock_;
        std::shared_ptr<Record> record_;
    };
    EditStep Edit() const;

    // Runs after every live edit step of any copy, on the editor's thread, with the sound's
    // mutex already let go (what follows the module's data, such as a quick preview that
    // plays a copy of it). Nothing once detached.
    void SetStepEnd(std::function<void()> hook);

    // The notice an editor gives after it changed the module, so that the panel refreshes
    // what else shows the module. Called on the editor's thread; nothing once detached.
    void SetChangeNotice(std::function<void()> notice);
    void Changed() const;

    // The module is gone: every copy refuses edits and forgets the notice from now on.
    void Detach();

private:
    std::shared_ptr<Record> record_;
};
