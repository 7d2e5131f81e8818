/*
 * Runs the looper's queue from posting to dispatch. A post wraps a copied message or record in an
 * entry, adds it to the queue and releases the semaphore; ThreadMain wakes, takes one entry out,
 * takes the looper lock and hands the message to MessageReceived. The queue and the handler list
 * have locks of their own, so posting never waits for a dispatch in progress. Run comes before any
 * dispatch, and Quit comes last: it sets quitting_, which makes Lock fail and sends the thread
 * home, and except for "APP" it ends in the looper's deletion, after which the pointer must not be
 * used.
 */
#include "base/messaging/PLooper.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/messaging/LooperThreads.h"
#include "base/threads/PThread.h"

namespace {

constexpr int32_t kNormalPriority = 10;
constexpr int32_t kMessageEntryExtra = 8;

std::atomic<ContextDelivery> gContextDelivery{nullptr};

// Set on a looper's thread when that looper quit during a dispatch: the looper may be
// gone, so its thread must end without touching it.
thread_local bool tLooperQuitOnItsThread = false;

// The handler of 'LMBD' messages: runs and frees the callable of the "lambda" field.
bool RunLambda(PMessage* message, void*) {
    auto* callable = static_cast<std::function<void()>*>(message->GetPointer("lambda"));
    // A null pointer means the callable is already gone. The field is cleared before the call, so
    // the message never holds the address of a freed callable.
    if (callable == nullptr) return true;
    message->ReplacePointer("lambda", nullptr);
    // Calling an empty std::function would throw, so an empty one is just freed.
    if (*callable) (*callable)();
    delete callable;
    return true;
}

// The what code alone is not enough: a caller may post an 'LMBD' message with a handler of its
// own, whose "lambda" field need not be a std::function. target gives the stored function pointer
// only when its type matches Runner exactly, so Runner must keep the signature of RunLambda.
bool IsLambdaMessage(PMessage* message) {
    if (message->what != kWhatLambda) return false;
    using Runner = bool (*)(PMessage*, void*);
    const Runner* runner = message->handler.target<Runner>();
    return runner != nullptr && *runner == &RunLambda;
}

}  // namespace

void SetContextDelivery(ContextDelivery delivery) {
    // Atomic because loopers may be dispatching on their own threads while the function is
    // installed.
    gContextDelivery.store(delivery);
}

PLooper::PLooper(const char* name) {
    SetName(name != nullptr ? name : "unnamed looper");
}

PLooper::~PLooper() {
    // A looper deleted on its own thread skips this part, since a thread waiting for its own exit
    // would never finish. After a Quit from another thread thread_ is already null and there is
    // nothing to wait for.
    if (thread_ != nullptr && CurrentThreadId() != thread_->GetThreadId()) {
        // A thread left running would go on using this looper after it is gone.
        if (!quitting_.exchange(true)) semaphore_.Release(1);
        // The exit must come before the queue and the handlers are emptied below, because
        // ThreadMain uses both.
        thread_->WaitForExit();
    }
    delete thread_;
    thread_ = nullptr;
    // The queue can still hold entries here: those posted after Quit emptied it, and the quit
    // entry itself when the thread left without taking it out.
    queueLock_.Lock();
    while (looper_data* entry = queue_.RemoveItemAt(0)) DiscardEntry(entry);
    queueLock_.Unlock();
    handlersLock_.Lock();
    while (message_handler* handler = handlers_.RemoveItemAt(0)) delete handler;
    handlersLock_.Unlock();
}

void PLooper::SetName(const char* name) {
    // With the buffer zeroed and at most kNameSize - 1 characters copied, the last byte stays 0
    // and the name is terminated however long it was.
    std::memset(name_, 0, sizeof(name_));
    if (name != nullptr) std::strncpy(name_, name, kNameSize - 1);
}

uint32_t PLooper::Run() {
    // running_ is never cleared again, so a looper starts a thread at most once in its life, also
    // when Resume fails.
    if (running_.exchange(true)) return 0;
    // Counted before the thread can run: a thread that ended at once would otherwise take itself
    // off the count before it was on it.
    LooperThreadStarted();
    // The thread does not run before Resume, so thread_ and threadId_ are set by the time
    // ThreadMain and the handlers it calls can look at them.
    thread_ = new PThread(name_, &PLooper::ThreadMain, kNormalPriority, this);
    threadId_.store(thread_->GetThreadId());
    // A thread that never runs never ends its count either.
    if (thread_->Resume() != 0) LooperThreadEnded();
    return thread_->GetThreadId();
}

bool PLooper::Lock() {
    if (quitting_.load()) return false;
    return lock_.Lock();
}

void PLooper::Unlock() {
    // Once quitting_ is set this does nothing, which is why Quit gives back the level of a running
    // dispatch through lock_ directly.
    if (quitting_.load()) return;
    lock_.Unlock();
}

void PLooper::SetLockOwner(uint32_t threadId) {
    lock_.SetReservedThread(threadId);
}

void PLooper::Quit() {
    uint32_t caller = CurrentThreadId();
    bool onOwnThread = thread_ != nullptr && caller == thread_->GetThreadId();
    // Reserved before the wait below, so that once the present holder lets go the lock is kept for
    // the caller.
    SetLockOwner(caller);
    // Waits until no other thread holds the lock, e.g. for a dispatch in progress.
    if (Lock()) Unlock();
    // Set only after the wait for the lock. Set earlier, it would make Lock fail at once and Quit
    // would not wait for a dispatch on another thread.
    quitting_.store(true);

    queueLock_.Lock();
    while (looper_data* entry = queue_.RemoveItemAt(0)) DiscardEntry(entry);
    // The thread looks at quitting_ right after waking and may leave without taking this entry.
    // The entry serves a thread that had passed that check before quitting_ was set.
    queue_.AddItem(new looper_data{kLooperEntryQuit, nullptr, 0, 0});
    queueLock_.Unlock();
    semaphore_.Release(1);

    if (onOwnThread) {
        // Called from a dispatch: give back the level the dispatch took (nothing when the
        // caller already did) and tell the thread to leave this looper alone.
        lock_.Unlock();
        tLooperQuitOnItsThread = true;
    } else if (thread_ != nullptr) {
        // The thread is awake through the semaphore by now. It has to be gone before the looper is
        // deleted below, since its loop reads the looper's members.
        thread_->WaitForExit();
        delete thread_;
        thread_ = nullptr;
    }
    // For any name but "APP" no member may be touched after this line, neither here nor in the
    // callers.
    if (std::strcmp(name_, "APP") != 0) delete this;
}

bool PLooper::ReleaseReference() {
    // fetch_sub gives the count before the subtraction, so 1 means this call took it to 0. With
    // two references the first release sees 2 and returns false, the second sees 1 and quits.
    if (references_.fetch_sub(1) != 1) return false;
    Quit();
    return true;
}

// ---- the looper's thread -----------------------------------------------------------------

void PLooper::DiscardEntry(looper_data* entry) {
    // Used for undelivered entries and also after a dispatch. In the second case ThreadMain has
    // already taken the message out of the entry, so data is null and just the entry is freed.
    if (entry->kind == kLooperEntryMessage) {
        auto* message = static_cast<PMessage*>(entry->data);
        // An undelivered lambda would never be freed otherwise.
        if (message != nullptr && IsLambdaMessage(message)) {
            delete static_cast<std::function<void()>*>(message->GetPointer("lambda"));
        }
        delete message;
    } else if (entry->kind == kLooperEntryRecord) {
        // PostRecord allocates its copy with malloc, so it is freed with free and not with delete.
        std::free(entry->data);
    }
    delete entry;
}

uint32_t PLooper::ThreadMain(void* argument) {
    auto* looper = static_cast<PLooper*>(argument);
    // Last, on every way out: the looper may be gone by then, the count is not.
    struct Ended {
        ~Ended() { LooperThreadEnded(); }
    } ended;
    while (!looper->quitting_.load()) {
        looper->semaphore_.Acquire();
        // Checked again because Quit and the destructor set quitting_ before they release the
        // semaphore. Entries still queued are left for the destructor.
        if (looper->quitting_.load()) return 0;

        looper->queueLock_.Lock();
        looper_data* entry = looper->queue_.RemoveItemAt(0);
        looper->queueLock_.Unlock();
        if (entry == nullptr) continue;

        PMessage* message = nullptr;
        if (entry->kind == kLooperEntryQuit) {
            delete entry;
            return 0;
        } else if (entry->kind == kLooperEntryMessage) {
            // Messages are not put back when the lock is refused; they are freed undelivered.
            if (!looper->Lock()) {
                DiscardEntry(entry);
                continue;
            }
            message = static_cast<PMessage*>(entry->data);
            // From here the message belongs to this function. Left in the entry, it would be freed
            // a second time by DiscardEntry.
            entry->data = nullptr;
        } else if (entry->kind == kLooperEntryRecord) {
            message = new PMessage();
            // Unflattened before the lock is taken, so a record that does not read never holds up
            // other threads and leaves no lock to give back.
            if (message->Unflatten(entry->data, entry->size) != 0 || !looper->Lock()) {
                delete message;
                DiscardEntry(entry);
                continue;
            }
        } else {
            DiscardEntry(entry);
            continue;
        }

        // The looper may be deleted during this call. The two lines after it therefore use just
        // the local message and entry.
        bool quit = looper->MessageReceived(message);
        delete message;
        DiscardEntry(entry);
        // The return value covers a quit request handled by MessageReceived itself; the
        // thread-local flag covers a handler that called Quit and then returned normally.
        if (quit || tLooperQuitOnItsThread) return 0;
        looper->Unlock();
    }
    return 0;
}

// Handlers are copied out one by one so that their callbacks run without handlersLock_ held and
// may add or remove handlers themselves. A position past the end gives false, which ends the
// callers' loops.
bool PLooper::CopyHandler(int32_t position, message_handler* out) {
    handlersLock_.Lock();
    message_handler* handler = handlers_.ItemAt(position);
    if (handler != nullptr) *out = *handler;
    handlersLock_.Unlock();
    return handler != nullptr;
}

bool PLooper::AskQuitHandler() {
    message_handler handler;
    for (int32_t i = 0; CopyHandler(i, &handler); ++i) {
        // Handlers for '****' are not asked. The first '_QRQ' handler with a callback decides
        // alone, and later ones are not consulted.
        if (handler.what != kWhatQuitRequest || handler.callback == nullptr) continue;
        PMessage request(kWhatQuitRequest);
        return handler.callback(handler.userData, &request);
    }
    return true;
}

bool PLooper::QuitRequested() {
    return AskQuitHandler();
}

bool PLooper::MessageReceived(PMessage* message) {
    if (message->what == kWhatQuitRequest) {
        // The "quit" field overrides the handlers: true quits without asking, false drops the
        // request, and without the field AskQuitHandler decides.
        bool quit = true;
        bool forced = message->FindBool("quit", &quit) == 0;
        if (forced && !quit) return false;
        if (!forced && !AskQuitHandler()) return false;
        // The lock is reserved for this thread before the dispatch's level is given back, so no
        // other thread can take it between Unlock and Quit.
        SetLockOwner(CurrentThreadId());
        Unlock();
        Quit();
        return true;
    }

    // A handler that returns false passes the message on to the callback, and a callback that
    // returns false passes it on to the target. Note that the two take their arguments in opposite
    // order.
    if (message->handler && message->handler(message, message->userData)) return false;
    if (message->callback != nullptr && message->callback(message->userData, message)) {
        return false;
    }
    if (message->target != nullptr) {
        // Loaded once into a local, so the function tested is the function called. The delivery's
        // answer is ignored: a message with a target never reaches the registered handlers.
        if (ContextDelivery deliver = gContextDelivery.load()) deliver(message->target, message);
        return false;
    }
    message_handler handler;
    for (int32_t i = 0; CopyHandler(i, &handler); ++i) {
        if (handler.callback == nullptr) continue;
        if (handler.what != message->what && handler.what != kWhatAny) continue;
        // The first handler that returns true ends the search; the others see the message as long
        // as each one before them returned false.
        if (handler.callback(handler.userData, message)) break;
    }
    return false;
}

// ---- posting -----------------------------------------------------------------------------

void PLooper::Enqueue(looper_data* entry) {
    // Released under the queue lock: a looper that quits (and deletes itself) takes that
    // lock first, so it cannot vanish while the semaphore is being released.
    queueLock_.Lock();
    queue_.AddItem(entry);
    semaphore_.Release(1);
    queueLock_.Unlock();
}

int32_t PLooper::PostMessage(const PMessage* message) {
    // The copy is deep for fields and nested messages, so the caller may change or free its own at
    // once. Pointer fields are copied as addresses, and what they point to must live until the
    // dispatch. A null message is posted as an empty one.
    PMessage* copy = message != nullptr ? new PMessage(*message) : new PMessage();
    Enqueue(new looper_data{kLooperEntryMessage, copy, kMessageEntryExtra, 0});
    return 0;
}

int32_t PLooper::PostMessage(uint32_t what) {
    PMessage message(what);
    return PostMessage(&message);
}

int32_t PLooper::PostMessage(PMessage* message, Context* target) {
    if (message != nullptr && message->target == nullptr && message->callback == nullptr &&
        target != nullptr) {
        // Written into the caller's message, not just into the copy, so the target is still set
        // there afterwards.
        message->target = target;
    }
    return PostMessage(static_cast<const PMessage*>(message));
}

int32_t PLooper::PostMessage(uint32_t what, Context* target) {
    PMessage message(what);
    message.target = target;
    return PostMessage(&message);
}

int32_t PLooper::PostMessageWithHandler(PMessage* message, PMessageHandler handler) {
    if (message == nullptr) return 0;
    // This changes the caller's message too: its handler is replaced and its userData is cleared.
    message->SetHandler(std::move(handler), nullptr);
    return PostMessage(static_cast<const PMessage*>(message));
}

int32_t PLooper::PostFunction(PMessageHandler handler) {
    PMessage message(kWhatFunction);
    message.SetHandler(std::move(handler), nullptr);
    return PostMessage(&message);
}

int32_t PLooper::PostLambda(std::function<void()> callable) {
    PMessage message(kWhatLambda);
    // Copying a message copies just the address, so the callable itself exists once. Either
    // RunLambda frees it after the call or DiscardEntry does when the message is never delivered.
    message.AddPointer("lambda", new std::function<void()>(std::move(callable)));
    message.SetHandler(&RunLambda, nullptr);
    return PostMessage(&message);
}

int32_t PLooper::PostRecord(const void* record, uint32_t length) {
    // malloc(0) may return null, which would look like a failed allocation, so an empty record
    // takes one byte.
    void* copy = std::malloc(length > 0 ? length : 1);
    if (copy == nullptr) return 0;
    if (record != nullptr && length > 0) std::memcpy(copy, record, length);
    Enqueue(new looper_data{kLooperEntryRecord, copy, kMessageEntryExtra,
                            record != nullptr ? length : 0});
    return 0;
}

int32_t PLooper::PostFieldWords(uint32_t what, PMessageCallback callback, void* userData,
                                const intptr_t* words, int32_t count) {
    PMessage message(what);
    message.callback = callback;
    message.userData = userData;
    // Words come in pairs of spec and value. The template appends two zero words, so a last spec
    // without a value reads 0 instead of running past the array.
    for (int32_t i = 0; i < count; i += 2) {
        const char* spec = reinterpret_cast<const char*>(words[i]);
        if (spec == nullptr) break;
        intptr_t value = words[i + 1];
        const char* colon = std::strchr(spec, ':');
        // A spec without a colon is skipped together with its value. With a colon, "i:count"
        // followed by 5 is split into the prefix "i" and the name "count" and becomes
        // AddInt32("count", 5).
        if (colon == nullptr) continue;
        std::string prefix(spec, colon);
        const char* name = colon + 1;
        if (prefix == "s") {
            message.AddString(name, reinterpret_cast<const char*>(value));
        } else if (prefix == "b") {
            message.AddBool(name, value != 0);
        } else if (prefix == "p") {
            message.AddPointer(name, reinterpret_cast<const void*>(value));
        } else if (prefix == "f") {
            // The words are integers, so a float is passed by address. It is read here, during the
            // post, and need not outlive the call.
            const auto* number = reinterpret_cast<const float*>(value);
            message.AddFloat(name, number != nullptr ? *number : 0.0f);
        } else if (prefix == "i" || prefix == "i32") {
            message.AddInt32(name, static_cast<int32_t>(value));
        } else if (prefix == "i16") {
            message.AddInt16(name, static_cast<int16_t>(value));
        } else if (prefix == "i8") {
            message.AddInt8(name, static_cast<int8_t>(value));
        }
    }
    return PostMessage(&message);
}

// ---- handlers and queue queries ----------------------------------------------------------

int32_t PLooper::AddMessageHandler(uint32_t what, PMessageCallback callback, void* userData) {
    handlersLock_.Lock();
    bool present = false;
    for (message_handler* handler : handlers_) {
        present = present || (handler->what == what && handler->callback == callback &&
                              handler->userData == userData);
    }
    // Inserted at the front, which is what makes the dispatch loop try newer handlers first.
    if (!present) handlers_.AddItemAt(new message_handler{what, userData, callback}, 0);
    handlersLock_.Unlock();
    return 0;
}

int32_t PLooper::RemoveMessageHandler(uint32_t what, PMessageCallback callback, void* userData) {
    handlersLock_.Lock();
    int32_t result = -1;
    for (int32_t i = 0; i < handlers_.CountItems(); ++i) {
        message_handler* handler = handlers_.ItemAt(i);
        if (handler->what == what && handler->callback == callback &&
            handler->userData == userData) {
            // Since AddMessageHandler refuses duplicates, at most one handler can match and the
            // search stops at it.
            delete handlers_.RemoveItemAt(i);
            result = 0;
            break;
        }
    }
    handlersLock_.Unlock();
    return result;
}

// Looks at waiting entries only; a message the thread has already taken out for dispatch is not
// seen.
bool PLooper::HasMessageWaiting(uint32_t what) {
    queueLock_.Lock();
    bool found = false;
    for (looper_data* entry : queue_) {
        if (entry->kind == kLooperEntryMessage) {
            found = static_cast<PMessage*>(entry->data)->what == what;
        } else if (entry->kind == kLooperEntryRecord && entry->size >= 12) {
            const auto* bytes = static_cast<const uint8_t*>(entry->data);
            uint32_t tag, code;
            std::memcpy(&tag, bytes, 4);
            std::memcpy(&code, bytes + 8, 4);
            if (tag == kPMessageTag) found = code == what;
            // A tag that matches with its bytes reversed marks a record written in the other byte
            // order, so its code is reversed as well before it is compared.
            if (tag == __builtin_bswap32(kPMessageTag)) found = __builtin_bswap32(code) == what;
        }
        if (found) break;
    }
    queueLock_.Unlock();
    return found;
}
