/*
 * Reads the host name, keeping the buffer's last byte as terminator.
 */
#include "platform/HostName.h"

#include <unistd.h>

namespace platform {

std::string HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) return {};
    return name;
}

}  // namespace platform
