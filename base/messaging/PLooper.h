#pragma once
// PLooper: a message queue with its own thread. Any thread posts copies of messages; the
// looper's thread takes them out one at a time and dispatches each while holding the
// looper lock, which also guards whatever the looper's thread owns.
//
// Dispatch goes to the first of: the message's handler callable, its callback, its target
// Context, the handlers registered for its what code or '****' (newest first).
// PLooper::Quit ends a looper's life: every looper but the one named "APP" deletes itself.

#include <atomic>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "base/chunks/FourCC.h"
#include "base/containers/TList.h"
#include "base/messaging/PMessage.h"
#include "base/threads/PLock.h"
#include "base/threads/PSemaphore.h"

class Context;
class PThread;

// Queue entry kinds.
constexpr uint32_t kLooperEntryMessage = FourCC("MSGP");
constexpr uint32_t kLooperEntryRecord = FourCC("MSGG");
constexpr uint32_t kLooperEntryQuit = FourCC("XXX!");

// What codes the looper itself knows.
constexpr uint32_t kWhatAny = FourCC("****");
constexpr uint32_t kWhatQuitRequest = FourCC("_QRQ");
constexpr uint32_t kWhatFunction = FourCC("temp");
constexpr uint32_t kWhatLambda = FourCC("LMBD");

struct looper_data {
    uint32_t kind;
    // The owned PMessage, the owned record, or null for the quit entry.
    void* data;
    int32_t extra;
    // Bytes of a record entry.
    uint32_t size;
};

struct message_handler {
    uint32_t what;
    void* userData;
    PMessageCallback callback;
};

// How a message reaches its target Context (its Context::MessageReceived). The context
// module installs it; a target without it installed takes the message unseen.
using ContextDelivery = bool (*)(Context* target, PMessage* message);
void SetContextDelivery(ContextDelivery delivery);

class PLooper {
public:
    static constexpr int kNameSize = 64;

    // A null name gives "unnamed looper". No thread until Run.
    explicit PLooper(const char* name);
    PLooper(const PLooper&) = delete;
    PLooper& operator=(const PLooper&) = delete;
    // Waits for a thread that has quit (stopping it first when it has not) unless called on
    // that thread, then discards the queue and the handlers.
    virtual ~PLooper();

    // Discards waiting messages, ends the thread (waiting for it unless called on it) and
    // deletes the looper unless it is named "APP".
    virtual void Quit();
    // Starts the thread: its id, or 0 when it was already started.
    virtual uint32_t Run();
    // False when quitting or when another thread owns the lock; recursive.
    virtual bool Lock();
    virtual void Unlock();
    // Reserves the looper lock for one thread (0 clears).
    virtual void SetLockOwner(uint32_t threadId);
    // Dispatch on the looper's thread with the lock held; true when the looper has quit.
    virtual bool MessageReceived(PMessage* message);

    // Posting copies the message and never fails (0).
    int32_t PostMessage(const PMessage* message);
    int32_t PostMessage(uint32_t what);
    // A message without target and callback gets the context as target first.
    int32_t PostMessage(PMessage* message, Context* target);
    int32_t PostMessage(uint32_t what, Context* target);
    int32_t PostMessageWithHandler(PMessage* message, PMessageHandler handler);
    // A 'temp' message whose handler is the callable.
    int32_t PostFunction(PMessageHandler handler);
    // An 'LMBD' message that runs the callable once on the looper's thread.
    int32_t PostLambda(std::function<void()> callable);
    // Queues a copy of a flattened 'PMSG' record of length bytes; the looper's thread
    // unflattens it and drops it when it does not read.
    int32_t PostRecord(const void* record, uint32_t length);

    // Up to seven pairs of (spec, value): "s:name" text, "b:name" bool, "p:name" pointer,
    // "f:name" pointer to a float, "i:name" or "i32:name" int32, "i16:name", "i8:name".
    // Pairs are read until the first null spec; unknown prefixes add nothing.
    template <typename... Args>
    int32_t PostFields(uint32_t what, Args... pairs) {
        return PostFieldsWithCallback(what, nullptr, nullptr, pairs...);
    }
    template <typename... Args>
    int32_t PostFieldsWithCallback(uint32_t what, PMessageCallback callback, void* userData,
                                   Args... pairs) {
        static_assert(sizeof...(Args) <= 14, "at most seven pairs");
        intptr_t words[] = {FieldWord(pairs)..., 0, 0};
        return PostFieldWords(what, callback, userData, words,
                              static_cast<int32_t>(sizeof...(Args)));
    }

    // 0; a handler equal in all three values is not added twice. Newer handlers come first.
    int32_t AddMessageHandler(uint32_t what, PMessageCallback callback, void* userData);
    // 0, or -1 when there is no such handler.
    int32_t RemoveMessageHandler(uint32_t what, PMessageCallback callback, void* userData);
    // The answer of the first '_QRQ' handler with a callback; true when there is none.
    bool QuitRequested();
    bool HasMessageWaiting(uint32_t what);

    const char* Name() const { return name_; }
    // Cut to 63 characters; null empties it.
    void SetName(const char* name);
    void* UserObject() const { return userObject_; }
    void SetUserObject(void* object) { userObject_ = object; }
    // The looper's thread id, 0 before Run.
    uint32_t ThreadId() const { return threadId_.load(); }
    bool IsQuitting() const { return quitting_.load(); }

    void AddReference() { references_.fetch_add(1); }
    // Quits (and so deletes) the looper when the count reaches 0; true then.
    bool ReleaseReference();

    static uint32_t ThreadMain(void* looper);

private:
    template <typename T>
    static intptr_t FieldWord(T* pointer) {
        return reinterpret_cast<intptr_t>(pointer);
    }
    static intptr_t FieldWord(std::nullptr_t) { return 0; }
    template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
    static intptr_t FieldWord(T value) { return static_cast<intptr_t>(value); }

    int32_t PostFieldWords(uint32_t what, PMessageCallback callback, void* userData,
                           const intptr_t* words, int32_t count);
    void Enqueue(looper_data* entry);
    static void DiscardEntry(looper_data* entry);
    bool CopyHandler(int32_t position, message_handler* out);
    bool AskQuitHandler();

    char name_[kNameSize] = {};
    PSemaphore semaphore_;
    TList<looper_data*> queue_;
    PLock queueLock_;
    PLock lock_;
    PThread* thread_ = nullptr;
    std::atomic<uint32_t> threadId_{0};
    std::atomic<bool> quitting_{false};
    std::atomic<bool> running_{false};
    void* userObject_ = nullptr;
    TList<message_handler*> handlers_;
    PLock handlersLock_;
    std::atomic<int32_t> references_{1};
};
