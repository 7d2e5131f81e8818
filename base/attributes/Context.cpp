/*
 * Builds the context tree, carries settings through it and dispatches messages. A new child joins
 * its parent, takes the message stored under its name in the nearest ancestor with settings, and
 * reads its bound values; saving and destruction store that message back along the same path.
 * Messages reach MessageReceived directly, or through Dispatch on a looper's thread. A context
 * enters the process-wide registry last in its constructor and leaves it first in its destructor,
 * so a lookup meets no half-built base.
 */
#include "base/attributes/Context.h"

#include <cstring>

#include "base/attributes/ContextRegistry.h"
#include "base/chunks/PBuffer.h"
#include "base/geometry/PRect.h"
#include "base/messaging/PLooper.h"
#include "base/messaging/PMessage.h"
#include "base/threads/SystemTime.h"

namespace {

bool DeliverToContext(Context* target, PMessage* message) {
    return target->MessageReceived(message);
}

void Register(Context* context) {
    // Loopers hand messages with a target Context through this.
    SetContextDelivery(&DeliverToContext);
    context_registry::Lock();
    context_registry::Contexts().AddItem(context);
    context_registry::Unlock();
}

void Unregister(Context* context) {
    context_registry::Lock();
    context_registry::Contexts().RemoveItem(context);
    context_registry::Unlock();
}

}  // namespace

Context::Context(Context* parent, const char* name, bool ownLooper, int32_t priority)
    : parent_(parent), priority_(priority), name_(name) {
    if (ownLooper) StartLooper();
    if (parent_ != nullptr) {
        parent_->AddChild(this);
        // Without an ancestor that has settings, the child gets no message here and its bound
        // values are not read.
        if (Context* ancestor = SettingsAncestor()) {
            settings_ = new PMessage();
            ancestor->settings_->FindMessage(Name(), settings_);
            ReadFromContext(this);
        }
    }
    Register(this);
}

Context::Context(PMessage* settings, const char* name, bool ownLooper, int32_t priority)
    : settings_(settings),
      priority_(priority),
      settingsNotOwned_(settings != nullptr),
      name_(name) {
    if (ownLooper) StartLooper();
    ReadFromContext(this);
    Register(this);
}

Context::~Context() {
    Unregister(this);
    // Children go first because their destructors store into this context's settings, which must
    // be complete before they are stored upward.
    DeleteChildren();
    if (parent_ != nullptr) {
        if (!transient_) StoreIntoAncestor();
        parent_->RemoveChild(this);
    }
    if (looper_ != nullptr) {
        PLooper* looper = looper_;
        looper_ = nullptr;
        // Quit ends the looper's thread and deletes the looper.
        looper->Quit();
    }
    if (!settingsNotOwned_) delete settings_;
    settings_ = nullptr;
}

bool Context::ReleaseReference() {
    // fetch_sub answers the count before the drop, so 1 means this was the last reference.
    if (references_.fetch_sub(1) != 1) return false;
    delete this;
    return true;
}

Context* Context::SettingsAncestor() const {
    for (Context* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_) {
        if (ancestor->settings_ != nullptr) return ancestor;
    }
    return nullptr;
}

void Context::StoreIntoAncestor() {
    Context* ancestor = SettingsAncestor();
    if (ancestor == nullptr || settings_ == nullptr) return;
    ancestor->settings_->SetMessage(Name(), settings_);
}

void Context::AddChild(Context* child) {
    if (child == nullptr) return;
    children_.AddItem(child);
    // Higher priorities come first; the stable sort keeps equal ones in the order they were added.
    children_.StableSort([](Context* a, Context* b) { return a->priority_ > b->priority_; });
}

void Context::RemoveChild(Context* child) {
    children_.RemoveItem(child);
}

void Context::DeleteChildren() {
    while (!children_.IsEmpty()) {
        // The child leaves the list before anything else, so the loop ends even when the child
        // lives on.
        Context* child = children_.RemoveItemAt(children_.CountItems() - 1);
        if (child == nullptr) continue;
        child->DeleteChildren();
        // At priority 10 or above the parent gives up its reference. At 9 or below the child is
        // only detached, though its own children have already been dealt with.
        if (child->priority_ > kOwnedPriorityFloor) {
            // Keep the parent link while the child is deleted: its destructor stores its
            // settings upward.
            if (child->references_.fetch_sub(1) == 1) {
                delete child;
                continue;
            }
        }
        // A child that lives on no longer has this parent; it must not reach back into
        // a deleted context.
        child->parent_ = nullptr;
    }
}

Context* Context::FindChild(const char* name) const {
    const char* wanted = name ? name : "";
    for (int32_t i = 0; i < children_.CountItems(); ++i) {
        Context* child = children_.ItemAt(i);
        if (child->name_ == wanted) return child;
        // Depth first: the whole subtree of one child is searched before its next sibling.
        if (Context* found = child->FindChild(name)) return found;
    }
    return nullptr;
}

Context* Context::Root() {
    Context* context = this;
    while (context->parent_ != nullptr) context = context->parent_;
    return context;
}

// The lock covers only the search and no reference is added, so the caller must know that the
// context stays alive.
Context* Context::FindContext(const char* name) {
    const char* wanted = name ? name : "";
    Context* found = nullptr;
    context_registry::Lock();
    for (Context* context : context_registry::Contexts()) {
        if (context->name_ == wanted) {
            found = context;
            break;
        }
    }
    context_registry::Unlock();
    return found;
}

void Context::SaveSettings(PMessage* target) {
    // Children store their messages into this context's settings, so they must finish before those
    // are stored upward or copied out.
    for (int32_t i = 0; i < children_.CountItems(); ++i) {
        Context* child = children_.ItemAt(i);
        if (!child->transient_) child->SaveSettings(target);
    }
    WillSaveSettings();
    WriteToContext(this);
    if (parent_ != nullptr) {
        if (!transient_) StoreIntoAncestor();
        return;
    }
    // A caller may pass the root's own settings message; copying it onto itself is skipped.
    if (target != nullptr && settings_ != nullptr && target != settings_) *target = *settings_;
}

bool Context::MessageReceived(PMessage* msg) {
    return handler_ ? handler_(this, msg) : false;
}

bool Context::SendMessage(PMessage* msg, bool async, int32_t waitMicroseconds) {
    if (msg == nullptr) return false;
    if (looper_ != nullptr) {
        looper_->PostMessage(msg);
        return true;
    }
    if (!async) return MessageReceived(msg);
    // From here on the looper exists, so later sends take the branch above and are posted as they
    // are, without the wait.
    StartLooper();
    msg->AddPointer("sending_context", this);
    msg->AddInt32("original_what", static_cast<int32_t>(msg->what));
    msg->AddInt32("wait", waitMicroseconds);
    msg->what = kWhatSend;
    looper_->PostMessage(msg);
    return false;
}

bool Context::SendWhat(uint32_t what, bool async, int32_t waitMicroseconds) {
    PMessage msg(what);
    return SendMessage(&msg, async, waitMicroseconds);
}

void Context::StartLooper() {
    if (looper_ != nullptr) return;
    looper_ = new PLooper(Name());
    // The handler is in place before the thread runs, so no message is taken without it.
    looper_->AddMessageHandler(kWhatAny, &Context::Dispatch, this);
    looper_->Run();
}

bool Context::Dispatch(void* context, PMessage* msg) {
    auto* self = static_cast<Context*>(context);
    void* sendingPointer = nullptr;
    // PostEvent and the asynchronous SendMessage add the sender; a message without one goes
    // straight to this context's handler.
    if (msg->FindPointer("sending_context", &sendingPointer) != 0 || sendingPointer == nullptr)
        return self->MessageReceived(msg);
    auto* sender = static_cast<Context*>(sendingPointer);

    if (msg->what == kWhatEvent) {
        int32_t state = 0;
        msg->FindInt32("state", &state);
        void* selfPointer = nullptr;
        bool toSelf = msg->FindPointer("self", &selfPointer) == 0;
        sender->Publish(msg->GetString("name"), msg->GetString("objname"),
                        msg->GetPointer("object"), state, msg->GetMessage("data"), toSelf);
        return true;
    }
    if (msg->what == kWhatSend) {
        // The handler must see the caller's own code, not the marker it travelled under.
        msg->what = static_cast<uint32_t>(msg->GetInt32("original_what"));
        int32_t wait = msg->GetInt32("wait");
        // Waits from 1 microsecond to just under 5 seconds are kept; 0 or 5000000 is passed over.
        // The sleep holds up everything else queued on this looper.
        if (wait >= 1 && wait <= 4999999) SleepMicroseconds(wait);
        sender->MessageReceived(msg);
        return true;
    }
    return true;
}
