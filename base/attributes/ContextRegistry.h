#pragma once
// The process-wide list of live contexts, in order of creation, and its recursive mutex.
// Hold the lock while the list is changed or walked, never while calling out.

#include "base/containers/TList.h"

class Context;

namespace context_registry {

void Lock();
void Unlock();
// Only while the lock is held.
TList<Context*>& Contexts();

}  // namespace context_registry
