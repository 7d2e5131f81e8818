/*
 * Checks how a Publisher hands bits, a data pointer and an index to its subscribers, and what
 * happens when the list or the publisher itself changes during a call. Tests typically subscribe
 * recorders, publish, and then read the collected Call entries, whose order is the order of
 * delivery. The addresses of a, b and c serve as subscriber keys; their values are not used. The
 * expectations rest on one rule: a record is called with the bits its mask shares with the
 * published ones, and is passed over when there are none.
 */
#include "base/messaging/Publisher.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One delivery as a recorder saw it. The callback is not given the subscriber key, so who comes
// from the recorder's own capture; the other fields are callback arguments.
struct Call {
    void* who;
    uint32_t bits;
    void* data;
    int32_t index;
};

// Subscribes a recorder for one subscriber key.
PublisherCallback Recorder(std::vector<Call>& calls, void* who) {
    // The vector is captured by reference, so it has to outlive every call, including one made by
    // the publisher's destructor.
    return [&calls, who](Publisher*, uint32_t bits, void* data, int32_t index) {
        calls.push_back({who, bits, data, index});
    };
}

int a, b, c;

}  // namespace

TEST(Publisher, DeliversOnlySharedBitsInSubscriptionOrder) {
    std::vector<Call> calls;
    Publisher publisher;
    publisher.Subscribe(&a, 0x5, Recorder(calls, &a));
    publisher.Subscribe(&b, 0x6, Recorder(calls, &b));

    // 0x5 & 0x4 and 0x6 & 0x4 are both 0x4, so both records are called. This form takes no data
    // argument and delivers a null pointer.
    publisher.Publish(0x4, 7);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].who, &a);
    EXPECT_EQ(calls[0].bits, 0x4u);
    EXPECT_EQ(calls[0].index, 7);
    EXPECT_EQ(calls[0].data, nullptr);
    EXPECT_EQ(calls[1].who, &b);

    calls.clear();
    // 0x5 & 0x2 is 0, so a is passed over; 0x6 & 0x2 leaves 0x2 for b.
    publisher.Publish(0x2, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].who, &b);
    EXPECT_EQ(calls[0].bits, 0x2u);

    calls.clear();
    int payload = 0;
    publisher.Publish(0x7, &payload, 3);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].bits, 0x5u);
    EXPECT_EQ(calls[1].bits, 0x6u);
    EXPECT_EQ(calls[1].data, &payload);
}

TEST(Publisher, SubscribingAgainReplacesOnlyTheSameKey) {
    std::vector<Call> first, second;
    Publisher publisher;
    publisher.Subscribe(&a, 0x1, Recorder(first, &a));
    publisher.Subscribe(&a, 0x1, Recorder(second, &a));
    EXPECT_EQ(publisher.CountSubscriptions(), 1);
    publisher.Publish(0x1, 0);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second.size(), 1u);

    // The mask is part of the key, so a different mask for the same subscriber adds a record
    // instead of replacing one.
    publisher.Subscribe(&a, 0x2, Recorder(second, &a));
    EXPECT_EQ(publisher.CountSubscriptions(), 2);
}

TEST(Publisher, FilteredPublishReachesAnyAndMatchingFilters) {
    std::vector<Call> calls;
    Publisher publisher;
    publisher.Subscribe(&a, 0x1, Recorder(calls, &a));
    publisher.Subscribe(&b, 0x1, 5, Recorder(calls, &b));
    publisher.Subscribe(&c, 0x1, 6, Recorder(calls, &c));
    // Keyed with the filter: another filter for the same subscriber and mask is another record.
    publisher.Subscribe(&c, 0x1, 5, Recorder(calls, &c));
    EXPECT_EQ(publisher.CountSubscriptions(), 4);

    // Filter 5 reaches a, which subscribed without a filter, and the records of b and c for 5. The
    // record of c for 6 is left out: three calls from four records.
    publisher.Publish(0x1, 5, nullptr, 0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].who, &a);
    EXPECT_EQ(calls[1].who, &b);
    EXPECT_EQ(calls[2].who, &c);

    // The unfiltered forms ignore filters.
    calls.clear();
    publisher.Publish(0x1, 0);
    EXPECT_EQ(calls.size(), 4u);
}

TEST(Publisher, UnsubscribeOneOrAll) {
    std::vector<Call> calls;
    Publisher publisher;
    publisher.Subscribe(&a, 0x1, Recorder(calls, &a));
    publisher.Subscribe(&a, 0x2, Recorder(calls, &a));
    publisher.Subscribe(&b, 0x1, Recorder(calls, &b));
    // Removal goes by subscriber alone, so the records for both masks of a disappear.
    publisher.Unsubscribe(&a);
    EXPECT_EQ(publisher.CountSubscriptions(), 1);
    publisher.Publish(0x3, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].who, &b);

    // Null stands for every subscriber and empties the list.
    publisher.Unsubscribe(nullptr);
    EXPECT_EQ(publisher.CountSubscriptions(), 0);
}

TEST(Publisher, DestructionCallsOnlyThoseAskingForBit31) {
    std::vector<Call> calls;
    {
        // The inner scope makes the destructor run before the checks and while calls still exists.
        Publisher publisher;
        publisher.Subscribe(&a, 0x1, Recorder(calls, &a));
        // Only the shared bit is delivered: bit 0 of this mask does not show up in the bits
        // received.
        publisher.Subscribe(&b, 0x80000001u, Recorder(calls, &b));
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].who, &b);
    EXPECT_EQ(calls[0].bits, Publisher::kPublisherGone);
    EXPECT_EQ(calls[0].data, nullptr);
    EXPECT_EQ(calls[0].index, 0);
}

TEST(Publisher, CallbacksMayChangeTheListWhileBeingCalled) {
    Publisher publisher;
    std::vector<Call> calls;
    int selfCalls = 0;
    // Unsubscribes itself and b, and adds c: b is not called any more, c from the next
    // publish on, and the running callable is not destroyed under itself.
    publisher.Subscribe(&a, 0x1, [&](Publisher* p, uint32_t, void*, int32_t) {
        ++selfCalls;
        p->Unsubscribe(&a);
        p->Unsubscribe(&b);
        p->Subscribe(&c, 0x1, Recorder(calls, &c));
    });
    publisher.Subscribe(&b, 0x1, Recorder(calls, &b));

    publisher.Publish(0x1, 0);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(publisher.CountSubscriptions(), 1);

    publisher.Publish(0x1, 0);
    EXPECT_EQ(selfCalls, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].who, &c);
}

TEST(Publisher, ACallbackReplacingItselfTakesEffectNextTime) {
    Publisher publisher;
    std::vector<int> order;
    publisher.Subscribe(&a, 0x1, [&](Publisher* p, uint32_t, void*, int32_t) {
        order.push_back(1);
        // The inner lambda refers to the local vector itself, not to the outer closure, so it
        // stays valid once the outer callable is gone.
        p->Subscribe(&a, 0x1, [&](Publisher*, uint32_t, void*, int32_t) { order.push_back(2); });
        // Still this callable's own state after the replacement.
        order.push_back(3);
    });
    publisher.Publish(0x1, 0);
    publisher.Publish(0x1, 0);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(publisher.CountSubscriptions(), 1);
}

TEST(Publisher, RecordWithoutCallableIsSkipped) {
    std::vector<Call> calls;
    {
        Publisher publisher;
        // Bit 31 is in the mask so that the empty callable is met twice, by the publish below and
        // by the destructor.
        publisher.Subscribe(&a, 0x80000001u, PublisherCallback());
        publisher.Subscribe(&b, 0x1, Recorder(calls, &b));
        publisher.Publish(0x1, 0);
    }
    EXPECT_EQ(calls.size(), 1u);
}

// A callback may delete the publisher, also from a publish nested in another: the running
// callables stay whole until they return, and no later record is called.
TEST(Publisher, ACallbackMayDeleteThePublisher) {
    struct Case {
        const char* what;
        bool nested;
    };
    for (const Case& kase : {Case{"from a publish", false}, Case{"from a nested publish", true}}) {
        SCOPED_TRACE(kase.what);
        std::vector<Call> calls;
        // On the heap because a callback deletes it; the test must not touch the pointer after
        // Publish returns.
        auto* publisher = new Publisher;
        int afterDelete = 0;
        // nested is captured by value and so lives inside the closure. Reading it after the delete
        // depends on the closure outliving the publisher.
        publisher->Subscribe(&a, 0x1,
                             [&, nested = kase.nested](Publisher* p, uint32_t, void*, int32_t) {
                                 if (nested)
                                     p->Publish(0x2, 0);
                                 else
                                     delete p;
                                 // The captures of the running callable are still there.
                                 afterDelete += nested ? 10 : 1;
                             });
        publisher->Subscribe(&b, 0x2, [&](Publisher* p, uint32_t, void*, int32_t) {
            delete p;
            ++afterDelete;
        });
        // Mask 0x3 matches both the outer 0x1 and the nested 0x2, so either loop would reach this
        // record if it went on after the delete.
        publisher->Subscribe(&c, 0x3, Recorder(calls, &c));
        publisher->Publish(0x1, 0);
        // In the nested case b adds 1, then a resumes and adds 10. Otherwise a alone adds 1.
        EXPECT_EQ(afterDelete, kase.nested ? 11 : 1);
        EXPECT_TRUE(calls.empty()) << "records after the deleting one are not called";
    }
}
