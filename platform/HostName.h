#pragma once
// The computer's network host name, for identifiers that must stay the same on one
// computer when nothing better identifies it.

#include <string>

namespace platform {

// The host name; empty when the system does not give one.
std::string HostName();

}  // namespace platform
