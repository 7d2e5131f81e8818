#pragma once
// Context: a named node of the settings and messaging tree. Each context keeps its
// persistent values in a settings message, stored as a nested message under its name in
// the settings of its nearest ancestor that has settings; its bound variables are read
// from there when it is built and written back when settings are saved. A context is also
// a message target (directly, or through a looper of its own) and takes part in the
// process-wide publish/subscribe scheme of named events.
//
// A context with its own looper is served on that looper's thread until the base
// destructor quits it; a subclass overriding MessageReceived should make sure no message
// is in flight when its own part is destroyed.
//
// Every live context is in one process-wide registry guarded by a recursive mutex, which
// is released around every event delivery. Settings, children and subscriptions are not
// locked: a context is built, saved and destroyed on the thread that owns it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "base/attributes/Object.h"
#include "base/chunks/FourCC.h"
#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

class Context;
class PBuffer;
class PLooper;
class PMessage;
class PRect;

using ContextMessageHandler = std::function<bool(Context*, PMessage*)>;
// (cookie, sender, object, state, data)
using ContextEventCallback = void (*)(void* cookie, Context* sender, void* object, int32_t state,
                                      PMessage* data);

struct ContextSubscription {
    static constexpr int32_t kPatternCapacity = 64;
    char pattern[kPatternCapacity] = {};
    ContextEventCallback callback = nullptr;
    void* cookie = nullptr;
};

class Context : public Object {
public:
    static constexpr int32_t kDefaultPriority = 50;
    // Children above this priority belong to their parent.
    static constexpr int32_t kOwnedPriorityFloor = 9;
    // Longest event key and matched text, without the terminating zero.
    static constexpr int32_t kMaxKeyLength = 511;
    static constexpr uint32_t kWhatEvent = FourCC("Evnt");
    static constexpr uint32_t kWhatSend = FourCC("Mssg");

    // A child; with a null parent, a root without settings.
    Context(Context* parent, const char* name, bool ownLooper, int32_t priority = kDefaultPriority);
    Context(std::nullptr_t, const char* name, bool ownLooper, int32_t priority = kDefaultPriority)
        : Context(static_cast<Context*>(nullptr), name, ownLooper, priority) {}
    // A root whose settings message stays owned by the caller and must outlive it.
    Context(PMessage* settings, const char* name, bool ownLooper,
            int32_t priority = kDefaultPriority);
    ~Context() override;

    // Children first, then this context's bound values, then upward into the nearest
    // ancestor with settings; a root copies its settings into target.
    virtual void SaveSettings(PMessage* target);
    // Called before the bound values are written.
    virtual void WillSaveSettings() {}
    // The message handler's answer, or false without one.
    virtual bool MessageReceived(PMessage* msg);

    // Tree.
    void AddChild(Context* child);
    void RemoveChild(Context* child);
    void DeleteChildren();
    Context* FindChild(const char* name) const;
    Context* Root();
    Context* Parent() const { return parent_; }
    int32_t CountChildren() const { return children_.CountItems(); }
    Context* ChildAt(int32_t index) const { return children_.ItemAt(index); }
    void SetTransient(bool transient) { transient_ = transient; }
    bool IsTransient() const { return transient_; }
    const char* Name() const { return name_.String(); }
    int32_t Priority() const { return priority_; }
    // The first live context of that name, or null.
    static Context* FindContext(const char* name);

    // Reference count; whoever brings it to 0 deletes the context.
    void AddReference() { references_.fetch_add(1); }
    // True when the context was deleted.
    bool ReleaseReference();
    int32_t ReferenceCount() const { return references_.load(); }

    // This context's settings message, or null.
    PMessage* Settings() const { return settings_; }
    // Setters replace every field of the name.
    void SetString(const char* name, const char* text);
    void SetInt8(const char* name, int8_t value);
    void SetUInt8(const char* name, uint8_t value);
    void SetInt16(const char* name, int16_t value);
    void SetInt32(const char* name, int32_t value);
    void SetInt64(const char* name, int64_t value);
    void SetFloat(const char* name, float value);
    void SetRect(const char* name, const PRect& value);
    void SetMessage(const char* name, const PMessage* value);
    // Bytes 0 to position.
    void SetBuffer(const char* name, const PBuffer& buffer);
    // Getters answer the stored value or store the default and answer it. GetString with a
    // null default stores nothing and answers null; the text lives in the settings.
    const char* GetString(const char* name, const char* defaultText);
    int8_t GetInt8(const char* name, int8_t defaultValue);
    uint8_t GetUInt8(const char* name, uint8_t defaultValue);
    int16_t GetInt16(const char* name, int16_t defaultValue);
    int32_t GetInt32(const char* name, int32_t defaultValue);
    int64_t GetInt64(const char* name, int64_t defaultValue);
    float GetFloat(const char* name, float defaultValue);
    PRect GetRect(const char* name, const PRect& defaultValue);
    // 0 with a copy of the nested message in out (emptied first), or -1 when absent.
    int32_t GetMessage(const char* name, PMessage* out);
    // 0 with exactly the stored bytes in buf (position at their end), or -1 with buf
    // untouched when absent.
    int32_t GetBuffer(const char* name, PBuffer& buf);
    // The nested message name + "_shared" in the parent's settings. Load: 0 or -1.
    int32_t LoadSharedSettings(PMessage* out);
    void StoreSharedSettings(const PMessage* msg);

    // Messages.
    void SetMessageHandler(ContextMessageHandler handler) { handler_ = std::move(handler); }
    // With an own looper the message is posted (true). Otherwise a synchronous send
    // answers MessageReceived; an asynchronous one starts the looper, marks the message
    // as a 'Mssg' carrying its what code and wait, posts it and answers false.
    bool SendMessage(PMessage* msg, bool async, int32_t waitMicroseconds);
    bool SendWhat(uint32_t what, bool async, int32_t waitMicroseconds);
    // Creates, hooks up and runs the looper named after the context (once).
    void StartLooper();
    PLooper* Looper() const { return looper_; }

    // Events. Patterns hold at most 63 characters; a longer one is refused (false).
    bool Subscribe(const char* pattern, ContextEventCallback callback, void* cookie);
    void Unsubscribe(const char* pattern);
    bool SubscriptionAt(int32_t index, char* out) const;
    // out receives at most kMaxKeyLength characters and a zero.
    bool FindSubscription(const char* key, ContextEventCallback* outCallback, void** outCookie,
                          char* outMatched) const;
    // Synchronous delivery to every other matching context (this one too when self is
    // set). A key longer than kMaxKeyLength is not published.
    void Publish(const char* name, const char* objectName, void* object, int32_t state,
                 PMessage* data, bool self);
    // The same, later, on this context's own looper (started when needed).
    void PostEvent(const char* name, const char* objectName, void* object, int32_t state,
                   PMessage* data, bool self);
    // Registered names: the stored copy of an equal text, else a new copy.
    const char* InternName(const char* text);
    void ReleaseName(const char* text);
    bool NameAt(int32_t index, char* out) const;

private:
    static bool Dispatch(void* context, PMessage* msg);
    // The nearest ancestor that has settings, or null.
    Context* SettingsAncestor() const;
    PMessage* EnsureSettings();
    void StoreIntoAncestor();
    void Deliver(Context* receiver, const char* matched, ContextEventCallback callback,
                 void* cookie, const char* objectName, void* object, int32_t state, PMessage* data);

    std::atomic<int32_t> references_{1};
    TObjectList<PString*> names_;
    TObjectList<ContextSubscription*> subscriptions_;
    Context* parent_ = nullptr;
    PMessage* settings_ = nullptr;
    int32_t priority_ = kDefaultPriority;
    bool settingsNotOwned_ = false;
    PString name_;
    PLooper* looper_ = nullptr;
    TList<Context*> children_;
    bool transient_ = false;
    ContextMessageHandler handler_;
};
