#pragma once
// Publisher: an event source with synchronous subscribers. A subscriber registers a callable
// under an event mask and is called on the publishing thread for every event whose bits it
// shares. Bit 31 is reserved for the publisher's own destruction.
//
// Not locked: subscribe, unsubscribe and publish on one thread. A callback may subscribe or
// unsubscribe while it is being called: records it removes are no longer called and are
// freed once the outermost publish returns; records it adds, and callables it replaces,
// take part from the next publish on.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/containers/TObjectList.h"

class Publisher;

using PublisherCallback =
    std::function<void(Publisher* publisher, uint32_t bits, void* data, int32_t index)>;

struct subscriber_info {
    void* subscriber = nullptr;
    uint32_t mask = 0;
    // -1 accepts every value of the filtered Publish form.
    int32_t filter = -1;
    PublisherCallback callback;

    // Bookkeeping for changes made while the list is being published to.
    bool removed = false;
    bool replaced = false;
    PublisherCallback replacement;
};

class Publisher {
public:
    static constexpr uint32_t kPublisherGone = 0x80000000u;

    Publisher() = default;
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;
    // Calls the records that asked for bit 31 with (this, 0x80000000, null, 0).
    virtual ~Publisher();

    // Keyed on (subscriber, mask): an existing record gets the new callable.
    void Subscribe(void* subscriber, uint32_t mask, PublisherCallback callback);
    // Keyed on (subscriber, mask, filter).
    void Subscribe(void* subscriber, uint32_t mask, int32_t filter, PublisherCallback callback);
    // Every record of the subscriber; null removes all records.
    void Unsubscribe(void* subscriber);

    // Calls each record sharing a bit with bits, in subscription order, with bits & mask.
    void Publish(uint32_t bits, int32_t index);
    void Publish(uint32_t bits, void* data, int32_t index);
    // Only records whose filter is -1 or equals value.
    void Publish(uint32_t bits, int32_t value, void* data, int32_t index);

    int32_t CountSubscriptions() const;

private:
    // A publish that runs; a callback may delete the publisher meanwhile, which hands the
    // records to the running publishes and marks them gone, so that they stop at once.
    struct Delivery {
        Delivery* outer = nullptr;
        bool gone = false;
        std::vector<subscriber_info*> orphans;
    };
    void Deliver(uint32_t bits, bool filtered, int32_t value, void* data, int32_t index);
    void Call(subscriber_info* record, uint32_t bits, void* data, int32_t index);
    void FinishPublishing();

    TObjectList<subscriber_info*> subscribers_;
    int32_t publishing_ = 0;
    Delivery* delivery_ = nullptr;
};
