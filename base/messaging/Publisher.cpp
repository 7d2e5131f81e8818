/*
 * Runs callables synchronously for events that match their mask, while letting those callables
 * change the list or delete its owner. The three Publish forms go through Deliver, which walks the
 * records by index and links a Delivery on its stack into the chain at delivery_. While
 * publishing_ is above zero, removals and replacements are only noted in the records, and
 * FinishPublishing applies them when the outermost publish ends. If the publisher is destroyed
 * meanwhile, its destructor hands the records to the running deliveries instead.
 */
#include "base/messaging/Publisher.h"

#include <utility>

Publisher::~Publisher() {
    // Raised so that an Unsubscribe from a kPublisherGone callback only flags its record; count
    // and the indices stay valid.
    ++publishing_;
    int count = subscribers_.CountItems();
    for (int i = 0; i < count; ++i) {
        subscriber_info* record = subscribers_.ItemAt(i);
        if (record != nullptr && !record->removed && (record->mask & kPublisherGone))
            Call(record, kPublisherGone, nullptr, 0);
    }
    --publishing_;
    if (delivery_ == nullptr) return;
    // Deleted by one of its own callbacks: that callback is still running, so its record
    // outlives the publisher and goes with the outermost running publish.
    for (int i = 0; i < count; ++i) delivery_->orphans.push_back(subscribers_.ItemAt(i));
    // Must come before the list is destroyed, or the records would be freed with it and again by
    // the outermost Deliver.
    subscribers_.SetOwning(false);
    // Each Deliver on the stack looks only at its own flag, so every level is marked.
    for (Delivery* d = delivery_; d != nullptr; d = d->outer) d->gone = true;
}

// The filter is not compared: a record made with filter 7 takes the new callable and keeps its 7.
void Publisher::Subscribe(void* subscriber, uint32_t mask, PublisherCallback callback) {
    for (subscriber_info* record : subscribers_) {
        if (record->removed || record->subscriber != subscriber || record->mask != mask) continue;
        if (publishing_ > 0) {
            // The old callable may be running right now; swap it in afterwards.
            record->replacement = std::move(callback);
            record->replaced = true;
        } else {
            record->callback = std::move(callback);
        }
        return;
    }
    Subscribe(subscriber, mask, -1, std::move(callback));
}

void Publisher::Subscribe(void* subscriber, uint32_t mask, int32_t filter,
                          PublisherCallback callback) {
    for (subscriber_info* record : subscribers_) {
        // A record flagged as removed is not revived; subscribing again during a publish adds a
        // new one at the end.
        if (record->removed || record->subscriber != subscriber || record->mask != mask ||
            record->filter != filter)
            continue;
        if (publishing_ > 0) {
            record->replacement = std::move(callback);
            record->replaced = true;
        } else {
            record->callback = std::move(callback);
        }
        return;
    }
    auto* record = new subscriber_info;
    record->subscriber = subscriber;
    record->mask = mask;
    record->filter = filter;
    record->callback = std::move(callback);
    subscribers_.AddItem(record);
}

void Publisher::Unsubscribe(void* subscriber) {
    // Runs backwards so that a removal does not shift the items still to visit.
    for (int i = subscribers_.CountItems() - 1; i >= 0; --i) {
        subscriber_info* record = subscribers_.ItemAt(i);
        if (subscriber != nullptr && record->subscriber != subscriber) continue;
        if (publishing_ > 0)
            record->removed = true;
        else
            subscribers_.RemoveItemAt(i);
    }
}

void Publisher::Publish(uint32_t bits, int32_t index) {
    Deliver(bits, false, -1, nullptr, index);
}

void Publisher::Publish(uint32_t bits, void* data, int32_t index) {
    Deliver(bits, false, -1, data, index);
}

void Publisher::Publish(uint32_t bits, int32_t value, void* data, int32_t index) {
    // Value 3 reaches filters 3 and -1 but not 7. The other two forms pass false, which ignores
    // the filters.
    Deliver(bits, true, value, data, index);
}

int32_t Publisher::CountSubscriptions() const {
    int32_t n = 0;
    for (subscriber_info* record : subscribers_)
        if (!record->removed) ++n;
    return n;
}

void Publisher::Deliver(uint32_t bits, bool filtered, int32_t value, void* data, int32_t index) {
    Delivery delivery;
    delivery.outer = delivery_;
    delivery_ = &delivery;
    ++publishing_;
    // Records added by a callback wait for the next publish.
    int count = subscribers_.CountItems();
    for (int i = 0; i < count; ++i) {
        subscriber_info* record = subscribers_.ItemAt(i);
        if (record->removed || (record->mask & bits) == 0) continue;
        if (filtered && record->filter != -1 && record->filter != value) continue;
        Call(record, bits & record->mask, data, index);
        // Must be tested before any member is read after a callback. The records move outwards
        // level by level, since callables further up the stack may still be running; the outermost
        // level deletes them.
        if (delivery.gone) {
            // The publisher is gone: touch none of it.
            if (delivery.outer != nullptr) {
                delivery.outer->orphans.insert(delivery.outer->orphans.end(),
                                               delivery.orphans.begin(), delivery.orphans.end());
            } else {
                for (subscriber_info* orphan : delivery.orphans) delete orphan;
            }
            return;
        }
    }
    delivery_ = delivery.outer;
    FinishPublishing();
}

void Publisher::Call(subscriber_info* record, uint32_t bits, void* data, int32_t index) {
    // A record without a callable is skipped rather than thrown on.
    if (record->callback) record->callback(this, bits, data, index);
}

void Publisher::FinishPublishing() {
    if (--publishing_ > 0) return;
    for (int i = subscribers_.CountItems() - 1; i >= 0; --i) {
        subscriber_info* record = subscribers_.ItemAt(i);
        // Tested before replaced, so a record that is both is dropped together with its pending
        // callable.
        if (record->removed) {
            subscribers_.RemoveItemAt(i);
        } else if (record->replaced) {
            record->callback = std::move(record->replacement);
            // A moved-from std::function holds an unspecified value, so it is cleared explicitly.
            record->replacement = nullptr;
            record->replaced = false;
        }
    }
}
