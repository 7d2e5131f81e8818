/*
 * Tests publishing and subscribing between Context nodes. Publish visits the other contexts and
 * compares the event's name and its whole key, sender:object:name, with their patterns. A match is
 * delivered through the subscription's callback or, without one, as an 'Evnt' message to
 * MessageReceived, which runs on the receiver's looper if it has one. Record and Listener turn the
 * two kinds of delivery into the same Seen entries, and a promise lets the test wait for those
 * from another thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "base/threads/PThread.h"

namespace {

// What one subscriber saw, by callback or by 'Evnt' message.
struct Seen {
    std::string name;
    std::string objname;
    Context* sender = nullptr;
    void* cookie = nullptr;
    void* object = nullptr;
    int32_t state = 0;
    // Remains -1 when the event carried no data message.
    int32_t dataValue = -1;
    uint32_t thread = 0;
};

// Receives 'Evnt' messages (subscriptions without a callback).
class Listener : public Context {
public:
    Listener(const char* name, bool ownLooper = false) : Context(nullptr, name, ownLooper) {}

    // Copies what it needs out of the message, so the entries do not depend on the message
    // afterwards. Other messages are left unhandled by returning false.
    bool MessageReceived(PMessage* msg) override {
        if (msg->what != kWhatEvent) return false;
        Seen seen;
        seen.name = msg->GetString("name") ? msg->GetString("name") : "";
        seen.objname = msg->GetString("objname") ? msg->GetString("objname") : "(none)";
        seen.sender = static_cast<Context*>(msg->GetPointer("context"));
        seen.cookie = msg->GetPointer("cookie");
        seen.object = msg->GetPointer("object");
        seen.state = msg->GetInt32("state");
        if (PMessage* data = msg->GetMessage("data")) seen.dataValue = data->GetInt32("value");
        seen.thread = CurrentThreadId();
        events.push_back(seen);
        // Set after the entry is stored, so a test that has waited for the future may read events
        // without a lock. A promise can be set only once, so such a listener is good for a single
        // event.
        if (arrived) arrived->set_value();
        return true;
    }

    std::vector<Seen> events;
    // Belongs to the test and must outlive the deliveries; null where events arrive during Publish
    // itself.
    std::promise<void>* arrived = nullptr;
};

// The cookie has to be a vector of Seen. The callback is given no event names, so name and objname
// stay empty in these entries.
void Record(void* cookie, Context* sender, void* object, int32_t state, PMessage* data) {
    auto* seen = static_cast<std::vector<Seen>*>(cookie);
    Seen entry;
    entry.sender = sender;
    entry.object = object;
    entry.state = state;
    entry.dataValue = data ? data->GetInt32("value") : -1;
    entry.thread = CurrentThreadId();
    seen->push_back(entry);
}

TEST(ContextEvents, KeysReachPatternsByNameAndByWholeKey) {
    Context editor(nullptr, "Editor", false);
    Listener byName("by-name");
    Listener byKey("by-key");
    byName.Subscribe("volume", nullptr, &byName);
    byKey.Subscribe("Editor:mixer:volume", nullptr, nullptr);
    // The publisher subscribes too, but the last argument of Publish is false, so it is skipped.
    editor.Subscribe("volume", nullptr, nullptr);

    PMessage data;
    data.AddInt32("value", 3);
    int object = 0;
    editor.Publish("volume", "mixer", &object, 11, &data, false);

    ASSERT_EQ(byName.events.size(), 1u);
    EXPECT_EQ(byName.events[0].name, "volume");
    EXPECT_EQ(byName.events[0].objname, "mixer");
    EXPECT_EQ(byName.events[0].sender, &editor);
    EXPECT_EQ(byName.events[0].cookie, &byName);
    EXPECT_EQ(byName.events[0].object, &object);
    EXPECT_EQ(byName.events[0].state, 11);
    EXPECT_EQ(byName.events[0].dataValue, 3);
    ASSERT_EQ(byKey.events.size(), 1u);
    // The name reported is the form that matched: the whole key here, the short name for the
    // listener above.
    EXPECT_EQ(byKey.events[0].name, "Editor:mixer:volume");

    // The sender hears its own events only when asked to.
    Listener self("Editor");
    self.Subscribe("ping", nullptr, nullptr);
    self.Publish("ping", nullptr, nullptr, 0, nullptr, false);
    EXPECT_TRUE(self.events.empty());
    self.Publish("ping", nullptr, nullptr, 0, nullptr, true);
    ASSERT_EQ(self.events.size(), 1u);
    // With a null object name the message has no objname field at all.
    EXPECT_EQ(self.events[0].objname, "(none)");
}

TEST(ContextEvents, OneDeliveryPerContextExactBeforePrefix) {
    Context app(nullptr, "app", false);
    std::vector<Seen> prefix, exact;
    Context both(nullptr, "both", false);
    // Both patterns match the event with the key "app:Editor:x". The prefix is subscribed first,
    // yet the exact name wins and the context is served once.
    both.Subscribe("app:Editor/", &Record, &prefix);
    both.Subscribe("x", &Record, &exact);
    app.Publish("x", "Editor", nullptr, 1, nullptr, false);
    EXPECT_EQ(prefix.size(), 0u);
    EXPECT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].sender, &app);
    EXPECT_NE(exact[0].thread, 0u);
}

TEST(ContextEvents, PrefixPatterns) {
    Context app(nullptr, "app", false);
    Listener editorPrefix("editor-prefix");
    // A trailing slash makes the pattern a prefix: it takes the keys of any event published for
    // the object Editor whose name has no slash.
    editorPrefix.Subscribe("app:Editor/", nullptr, nullptr);
    Listener everything("everything");
    everything.Subscribe("/", nullptr, nullptr);
    Listener byKey("group-key"), byName("group-name"), byGroupPrefix("group-prefix");
    byKey.Subscribe("app:Editor:group", nullptr, nullptr);
    byName.Subscribe("group", nullptr, nullptr);
    // The part before the slash is what counts, so this pattern is reached by "group/item" as
    // well.
    byGroupPrefix.Subscribe("group/anything", nullptr, nullptr);

    app.Publish("x", "Editor", nullptr, 0, nullptr, false);
    app.Publish("y", "Editor", nullptr, 0, nullptr, false);
    app.Publish("x", "Other", nullptr, 0, nullptr, false);
    // An event name with a slash stands for its group: it is matched as "group" and as
    // "app:Editor:group".
    app.Publish("group/item", "Editor", nullptr, 0, nullptr, false);

    // Three events were published for Editor, but "group/item" does not reach this prefix.
    ASSERT_EQ(editorPrefix.events.size(), 2u);
    EXPECT_EQ(editorPrefix.events[0].name, "app:Editor:x");
    EXPECT_EQ(editorPrefix.events[1].name, "app:Editor:y");
    EXPECT_EQ(everything.events.size(), 3u);  // every name without '/'

    ASSERT_EQ(byKey.events.size(), 1u);
    EXPECT_EQ(byKey.events[0].name, "app:Editor:group/item");
    ASSERT_EQ(byName.events.size(), 1u);
    EXPECT_EQ(byName.events[0].name, "group");  // the pattern itself
    ASSERT_EQ(byGroupPrefix.events.size(), 1u);
    EXPECT_EQ(byGroupPrefix.events[0].name, "group/anything");
}

// Releases its own last reference from inside the delivery.
struct SelfReleasing {
    Context* context;
    int calls = 0;
};

// Gives up the reference the context was created with. The publisher holds one of its own during
// the delivery, so the context stays valid until this function has returned.
void ReleaseSelf(void* cookie, Context*, void*, int32_t, PMessage*) {
    auto* holder = static_cast<SelfReleasing*>(cookie);
    ++holder->calls;
    holder->context->ReleaseReference();  // the publisher's release then deletes it
}

TEST(ContextEvents, AReceiverDeletedByTheLastReleaseIsNotVisitedAgain) {
    Context sender(nullptr, "releaser-sender", false);
    // Not deleted by the test, since the release in the callback ends its life.
    SelfReleasing holder{new Context(nullptr, "releasing", false)};
    holder.context->Subscribe("gone", &ReleaseSelf, &holder);
    std::vector<Seen> next;
    // Created after the releasing context, so it is the one that moves up when that one disappears
    // in the middle of the walk.
    Context after(nullptr, "after-released", false);
    after.Subscribe("gone", &Record, &next);

    sender.Publish("gone", nullptr, nullptr, 0, nullptr, false);
    EXPECT_EQ(holder.calls, 1);
    EXPECT_EQ(Context::FindContext("releasing"), nullptr);
    // The context that moved into the freed position still gets the event.
    EXPECT_EQ(next.size(), 1u);
}

TEST(ContextEvents, PostEventPublishesOnTheSendersLooper) {
    std::promise<void> arrived;
    Listener listener("post-listener");
    listener.arrived = &arrived;
    // Destroyed first: its looper finishes the publishing walk before the listener goes.
    Context sender(nullptr, "poster", false);
    listener.Subscribe("late", nullptr, &sender);

    PMessage data;
    data.AddInt32("value", 8);
    // The object pointer is only handed through and compared as an address; the address of data
    // serves as a convenient value.
    sender.PostEvent("late", "obj", &data, 4, &data, false);
    // The sender had no looper before; posting creates it.
    ASSERT_NE(sender.Looper(), nullptr);
    ASSERT_EQ(arrived.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(listener.events.size(), 1u);
    const Seen& seen = listener.events[0];
    EXPECT_EQ(seen.name, "late");
    EXPECT_EQ(seen.objname, "obj");
    EXPECT_EQ(seen.sender, &sender);
    EXPECT_EQ(seen.cookie, &sender);
    EXPECT_EQ(seen.object, &data);
    EXPECT_EQ(seen.state, 4);
    EXPECT_EQ(seen.dataValue, 8);
    // The listener has no looper of its own, so its handler runs on the thread that publishes, the
    // sender's looper.
    EXPECT_NE(seen.thread, CurrentThreadId());
}

TEST(ContextEvents, ReceiversWithALooperGetTheMessageOnIt) {
    Context sender(nullptr, "looper-sender", false);
    std::promise<void> arrived;
    // The second argument gives the listener its own looper. Publish runs on the test's thread
    // here, so the thread change checked below comes from the receiver.
    Listener listener("looper-listener", true);
    listener.arrived = &arrived;
    listener.Subscribe("tick", nullptr, nullptr);
    sender.Publish("tick", nullptr, nullptr, 2, nullptr, false);
    ASSERT_EQ(arrived.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].state, 2);
    EXPECT_NE(listener.events[0].thread, CurrentThreadId());
}

TEST(ContextEvents, SubscriptionAndNameLists) {
    Context node(nullptr, "lists", false);
    EXPECT_TRUE(node.Subscribe("a", nullptr, nullptr));
    EXPECT_TRUE(node.Subscribe("b", nullptr, nullptr));
    // A repeated pattern is kept as a second entry, so the list is now a, b, a.
    EXPECT_TRUE(node.Subscribe("a", nullptr, nullptr));
    // A pattern has at most 63 characters, which fits the 64-byte buffer below with its
    // terminator. A longer one is refused, not cut off.
    EXPECT_FALSE(node.Subscribe(std::string(64, 'p').c_str(), nullptr, nullptr));
    EXPECT_TRUE(node.Subscribe(std::string(63, 'p').c_str(), nullptr, nullptr));
    // Removes the first "a" only. What remains is b, a and the long pattern, at positions 0 to 2.
    node.Unsubscribe("a");
    node.Unsubscribe("missing");
    char pattern[64];
    ASSERT_TRUE(node.SubscriptionAt(0, pattern));
    EXPECT_STREQ(pattern, "b");
    ASSERT_TRUE(node.SubscriptionAt(1, pattern));
    EXPECT_STREQ(pattern, "a");
    // A null buffer merely asks whether the position is occupied.
    EXPECT_TRUE(node.SubscriptionAt(2, nullptr));
    EXPECT_FALSE(node.SubscriptionAt(3, pattern));
    EXPECT_FALSE(node.SubscriptionAt(-1, pattern));

    char matched[512];
    // Both start out non-null, so the nulls checked below must have been written by
    // FindSubscription.
    ContextEventCallback callback = &Record;
    void* cookie = &node;
    // Without an object name the key is just sender:name, and its last part meets the pattern "b".
    EXPECT_TRUE(node.FindSubscription("lists:b", &callback, &cookie, matched));
    EXPECT_EQ(callback, nullptr);
    EXPECT_EQ(cookie, nullptr);
    EXPECT_STREQ(matched, "b");
    EXPECT_FALSE(node.FindSubscription("lists:c", nullptr, nullptr, nullptr));

    const char* first = node.InternName("slot");
    // Compares addresses, not text: the same name yields the same pointer and adds no entry, so
    // "other" takes position 1.
    EXPECT_EQ(node.InternName("slot"), first);
    node.InternName("other");
    char name[32];
    ASSERT_TRUE(node.NameAt(1, name));
    EXPECT_STREQ(name, "other");
    // One release removes the name although it was interned twice: uses are not counted, and
    // "other" moves up to position 0.
    node.ReleaseName("slot");
    ASSERT_TRUE(node.NameAt(0, name));
    EXPECT_STREQ(name, "other");
    EXPECT_FALSE(node.NameAt(1, name));
}

TEST(ContextEvents, OverlongKeysAreNotPublished) {
    Context sender(nullptr, "long-sender", false);
    std::vector<Seen> seen;
    Context listener(nullptr, "long-listener", false);
    listener.Subscribe("/", &Record, &seen);
    std::string name(600, 'n');
    // A 600-character name makes the key too long, and the event is dropped whole. The pattern "/"
    // would accept a name of this kind, as the short event after it shows.
    sender.Publish(name.c_str(), nullptr, nullptr, 0, nullptr, false);
    EXPECT_TRUE(seen.empty());
    sender.Publish("short", nullptr, nullptr, 0, nullptr, false);
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
