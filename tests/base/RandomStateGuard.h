#pragma once
// Runs a test body on the process-wide random state and puts the state back afterwards,
// so the tests do not depend on their order.

#include "base/system/Random.h"

class SharedStateGuard {
public:
    SharedStateGuard() { GetRandomState(&saved_); }
    ~SharedStateGuard() { SetRandomState(&saved_); }
    SharedStateGuard(const SharedStateGuard&) = delete;
    SharedStateGuard& operator=(const SharedStateGuard&) = delete;

private:
    RandomState saved_;
};
