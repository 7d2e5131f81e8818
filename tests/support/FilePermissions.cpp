#include "tests/support/FilePermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

// The calling thread's capability sets; the raw calls act on this thread alone, which is
// what is wanted (the C library's wrappers would change every thread).
bool Get(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool Set(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

bool Has(const __user_cap_data_struct (&data)[2], unsigned cap) {
    return (data[cap / 32].effective & (1u << (cap % 32))) != 0;
}

}  // namespace

FilePermissionsBind::FilePermissionsBind() {
    __user_cap_data_struct data[2] = {};
    if (!Get(data)) return;
    bool any = false;
    for (unsigned cap : kOverrides) {
        any = any || Has(data, cap);
        data[cap / 32].effective &= ~(1u << (cap % 32));
    }
    if (!any) {
        binding_ = true;  // an ordinary user: permissions bind already
        return;
    }
    dropped_ = Set(data);
    binding_ = dropped_;
}

FilePermissionsBind::~FilePermissionsBind() {
    if (!dropped_) return;
    __user_cap_data_struct data[2] = {};
    if (!Get(data)) return;
    for (unsigned cap : kOverrides) {
        if ((data[cap / 32].permitted & (1u << (cap % 32))) != 0)
            data[cap / 32].effective |= 1u << (cap % 32);
    }
    Set(data);
}
