#include "base/attributes/ContextRegistry.h"

#include "platform/RecursiveLock.h"

namespace context_registry {
namespace {

// Never destroyed: contexts may outlive static destruction order (a root held by a
// static object), and they still unregister.
platform::RecursiveLock& Mutex() {
    static auto* mutex = new platform::RecursiveLock();
    return *mutex;
}

}  // namespace

void Lock() {
    Mutex().Lock();
}

void Unlock() {
    Mutex().Unlock();
}

TList<Context*>& Contexts() {
    static auto* contexts = new TList<Context*>();
    return *contexts;
}

}  // namespace context_registry
