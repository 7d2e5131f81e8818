// Notification of a DataItem's subscribers.

#include "base/attributes/Context.h"
#include "base/attributes/DataItem.h"
#include "base/messaging/PLooper.h"
#include "base/messaging/PMessage.h"

// Walks the live list by position: a subscriber that removes records changes what the
// rest of the walk sees. Each record's target is read before the call, so a record freed
// by its own subscriber is not touched afterwards.
void DataItem::NotifySubscribers() {
    for (int32_t i = 0; subscriptions_ != nullptr && i < subscriptions_->CountItems(); ++i) {
        DataSubscription* record = subscriptions_->ItemAt(i);
        if (record == nullptr) continue;
        if (Context* target = record->target) {
            PMessage message(record->what);
            message.AddPointer("dataitem", this);
            if (PLooper* looper = target->Looper()) {
                looper->PostMessage(&message);
            } else {
                target->MessageReceived(&message);
            }
        } else if (DataItemCallback callback = record->callback) {
            callback(this, record->userData);
        } else if (record->callable) {
            DataItemCallable callable = record->callable;
            callable(this);
        }
    }
}
