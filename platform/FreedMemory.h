#pragma once
// Giving memory the program has freed back to the system. The allocator keeps large freed
// blocks for reuse once blocks of that size have come and gone: after reading something
// that unpacked to tens of megabytes and let them go, the process would go on holding
// them, and what it holds would no longer be what it keeps.

namespace platform {

void ReturnFreedMemory();

}  // namespace platform
