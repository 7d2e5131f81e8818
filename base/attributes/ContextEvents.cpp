// Named events between contexts: subscriptions by pattern, synchronous publishing over
// the registry, and publishing through the sender's own looper.

#include <cstdio>
#include <cstring>

#include "base/attributes/Context.h"
#include "base/attributes/ContextRegistry.h"
#include "base/messaging/PLooper.h"
#include "base/messaging/PMessage.h"

namespace {

constexpr int32_t kKeyCapacity = Context::kMaxKeyLength + 1;

// out must have room for kKeyCapacity bytes, 512 with the zero; longer text is cut.
void CopyMatched(char* out, const char* text) {
    if (out == nullptr) return;
    std::snprintf(out, kKeyCapacity, "%s", text);
}

// Where a subscription matched, and which text the subscriber is given.
enum class MatchText { kKey, kName, kPattern };

// Pointers into the caller's key, which must outlive them. For "app:disk/read" the name is
// "disk/read", keySlash is 8 and nameSlash is 4.
struct KeyParts {
    const char* key;
    // The part after the last ':' (the whole key without one).
    const char* name;
    bool hasColon;
    bool nameHasSlash;
    // Lengths up to the name's last '/' within the key and within the name.
    size_t keySlash;
    size_t nameSlash;
};

KeyParts SplitKey(const char* key) {
    KeyParts parts{};
    parts.key = key;
    // Keys are built as context:object:event or context:event, so the last colon is the one before
    // the event name, whatever colons the context's name holds.
    const char* colon = std::strrchr(key, ':');
    parts.hasColon = colon != nullptr;
    parts.name = colon ? colon + 1 : key;
    // Only the name is searched, so a slash in the context or object part does not count.
    const char* slash = std::strrchr(parts.name, '/');
    parts.nameHasSlash = slash != nullptr;
    if (slash != nullptr) {
        parts.keySlash = static_cast<size_t>(slash - key);
        parts.nameSlash = static_cast<size_t>(slash - parts.name);
    }
    return parts;
}

// Compares the whole key, then the name alone. A pattern "load" therefore hears "app:load" from
// whichever context publishes it.
bool MatchExact(const char* pattern, const KeyParts& parts, MatchText* text) {
    if (std::strcmp(pattern, parts.key) == 0) {
        *text = MatchText::kKey;
        return true;
    }
    if (parts.hasColon && std::strcmp(pattern, parts.name) == 0) {
        *text = MatchText::kName;
        return true;
    }
    return false;
}

// Whichever side has the slash sets the length compared: the name's last slash if it has one,
// otherwise the pattern's first. MatchExact has been tried on every subscription before this runs.
bool MatchPrefix(const char* pattern, const KeyParts& parts, MatchText* text) {
    if (parts.nameHasSlash) {
        if (std::strncmp(pattern, parts.key, parts.keySlash) == 0) {
            *text = MatchText::kKey;
            return true;
        }
        if (parts.hasColon && std::strncmp(pattern, parts.name, parts.nameSlash) == 0) {
            *text = MatchText::kPattern;
            return true;
        }
        return false;
    }
    const char* slash = std::strchr(pattern, '/');
    if (slash == nullptr) return false;
    auto prefix = static_cast<size_t>(slash - pattern);
    if (std::strncmp(pattern, parts.key, prefix) == 0) {
        *text = MatchText::kKey;
        return true;
    }
    if (parts.hasColon && std::strncmp(pattern, parts.name, prefix) == 0) {
        *text = MatchText::kName;
        return true;
    }
    return false;
}

}  // namespace

bool Context::Subscribe(const char* pattern, ContextEventCallback callback, void* cookie) {
    if (pattern == nullptr) return false;
    // A cut pattern would match other events than the one asked for.
    if (std::strlen(pattern) >= static_cast<size_t>(ContextSubscription::kPatternCapacity))
        return false;
    // The same pattern may be added twice. FindSubscription then uses the earlier record, and
    // Unsubscribe takes out one record per call.
    auto* record = new ContextSubscription;
    std::strcpy(record->pattern, pattern);
    record->callback = callback;
    record->cookie = cookie;
    subscriptions_.AddItem(record);
    return true;
}

void Context::Unsubscribe(const char* pattern) {
    if (pattern == nullptr) return;
    int32_t index = subscriptions_.FindIndexIf([pattern](ContextSubscription* record) {
        return std::strcmp(record->pattern, pattern) == 0;
    });
    if (index >= 0) subscriptions_.RemoveItemAt(index);
}

bool Context::SubscriptionAt(int32_t index, char* out) const {
    ContextSubscription* record = subscriptions_.ItemAt(index);
    if (record == nullptr) return false;
    // out needs kPatternCapacity bytes, 64, to hold the longest pattern and its zero.
    if (out != nullptr) std::strcpy(out, record->pattern);
    return true;
}

bool Context::FindSubscription(const char* key, ContextEventCallback* outCallback, void** outCookie,
                               char* outMatched) const {
    if (key == nullptr) return false;
    KeyParts parts = SplitKey(key);
    const ContextSubscription* found = nullptr;
    MatchText text = MatchText::kKey;
    for (int32_t i = 0; found == nullptr && i < subscriptions_.CountItems(); ++i) {
        if (MatchExact(subscriptions_.ItemAt(i)->pattern, parts, &text))
            found = subscriptions_.ItemAt(i);
    }
    for (int32_t i = 0; found == nullptr && i < subscriptions_.CountItems(); ++i) {
        if (MatchPrefix(subscriptions_.ItemAt(i)->pattern, parts, &text))
            found = subscriptions_.ItemAt(i);
    }
    if (found == nullptr) return false;
    if (outCallback != nullptr) *outCallback = found->callback;
    if (outCookie != nullptr) *outCookie = found->cookie;
    switch (text) {
        case MatchText::kKey:
            CopyMatched(outMatched, parts.key);
            break;
        case MatchText::kName:
            CopyMatched(outMatched, parts.name);
            break;
        case MatchText::kPattern:
            CopyMatched(outMatched, found->pattern);
            break;
    }
    return true;
}

// Walks the registry by position. A receiver gets at most one delivery per visit, even when
// several of its patterns match, because FindSubscription settles on one.
void Context::Publish(const char* name, const char* objectName, void* object, int32_t state,
                      PMessage* data, bool self) {
    char key[kKeyCapacity];
    const char* eventName = name ? name : "";
    // Context "app", object "player" and event "stop" give "app:player:stop"; without an object
    // name the key is "app:stop".
    int length = objectName != nullptr
                     ? std::snprintf(key, sizeof(key), "%s:%s:%s", Name(), objectName, eventName)
                     : std::snprintf(key, sizeof(key), "%s:%s", Name(), eventName);
    // A cut key could match subscribers of another event.
    if (length < 0 || length > kMaxKeyLength) return;

    context_registry::Lock();
    int32_t position = 0;
    while (position < context_registry::Contexts().CountItems()) {
        Context* receiver = context_registry::Contexts().ItemAt(position);
        ContextEventCallback callback = nullptr;
        void* cookie = nullptr;
        char matched[kKeyCapacity];
        if ((receiver == this && !self) ||
            !receiver->FindSubscription(key, &callback, &cookie, matched)) {
            ++position;
            continue;
        }
        // Taken while the registry is still locked, so that another holder's ReleaseReference
        // cannot delete the receiver during the delivery.
        receiver->AddReference();
        context_registry::Unlock();

        Deliver(receiver, matched, callback, cookie, objectName, object, state, data);
        bool deleted = receiver->ReleaseReference();

        context_registry::Lock();
        // Contexts made or destroyed during the delivery move the positions: go on after
        // the receiver, or at the place it left.
        int32_t now = deleted ? -1 : context_registry::Contexts().IndexOf(receiver);
        // A receiver now at 4 continues the walk at 5. One that has gone leaves position
        // unchanged, since its successor has moved into that place.
        if (now >= 0) position = now + 1;
    }
    context_registry::Unlock();
}

// A callback runs on the publishing thread, even when the receiver has a looper, and is not given
// the matched text. Without a callback the event becomes a message, handled on the receiver's
// looper or, lacking one, right here.
void Context::Deliver(Context* receiver, const char* matched, ContextEventCallback callback,
                      void* cookie, const char* objectName, void* object, int32_t state,
                      PMessage* data) {
    if (callback != nullptr) {
        callback(cookie, this, object, state, data);
        return;
    }
    PMessage message(kWhatEvent);
    message.AddString("name", matched);
    if (objectName != nullptr) message.AddString("objname", objectName);
    // The sender goes under "context", not "sending_context", so the receiver's Dispatch hands the
    // event to MessageReceived instead of publishing it again.
    message.AddPointer("context", this);
    message.AddPointer("cookie", cookie);
    // Only the pointer travels: when the message is queued on a looper, the object must still
    // exist once it is handled.
    message.AddPointer("object", object);
    message.AddInt32("state", state);
    if (data != nullptr) message.AddMessage("data", data);
    if (PLooper* looper = receiver->Looper()) {
        looper->PostMessage(&message);
    } else {
        receiver->MessageReceived(&message);
    }
}

// Queues the arguments for Dispatch, which calls Publish on the looper's thread. Subscriptions are
// matched then, not now, and object must stay valid until that time.
void Context::PostEvent(const char* name, const char* objectName, void* object, int32_t state,
                        PMessage* data, bool self) {
    StartLooper();
    PMessage message(kWhatEvent);
    message.AddPointer("sending_context", this);
    if (name != nullptr) message.AddString("name", name);
    if (objectName != nullptr) message.AddString("objname", objectName);
    message.AddPointer("object", object);
    message.AddInt32("state", state);
    if (data != nullptr) message.AddMessage("data", data);
    // Only the presence of this field counts: Dispatch turns it into Publish's self flag.
    if (self) message.AddPointer("self", this);
    looper_->PostMessage(&message);
}

// The pointer stays good until the text is released. Uses are not counted, so one ReleaseName
// drops the copy for everyone who interned that text.
const char* Context::InternName(const char* text) {
    const char* wanted = text ? text : "";
    for (PString* stored : names_) {
        if (*stored == wanted) return stored->String();
    }
    auto* copy = new PString(wanted);
    names_.AddItem(copy);
    return copy->String();
}

void Context::ReleaseName(const char* text) {
    const char* wanted = text ? text : "";
    // Found by text, not by address, so an equal string from elsewhere releases the stored copy
    // too.
    int32_t index = names_.FindIndexIf([wanted](PString* stored) { return *stored == wanted; });
    if (index >= 0) names_.RemoveItemAt(index);
}

bool Context::NameAt(int32_t index, char* out) const {
    PString* stored = names_.ItemAt(index);
    if (stored == nullptr) return false;
    // No capacity is passed, so out must have room for the whole stored text and its zero.
    if (out != nullptr) std::strcpy(out, stored->String());
    return true;
}
