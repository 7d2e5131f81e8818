#pragma once
// SDL keeps an error text per thread, which it frees only for the threads it started
// itself. A thread of ours that calls into SDL marks itself with this call; when that
// thread ends, what SDL kept for it is freed. Cheap to call again and again.

namespace platform {

void ReleaseSdlThreadStateAtExit();

}  // namespace platform
