#pragma once
// The 30-bit identifier of this computer: the high word of the preset identifiers made
// here, and a part of processor-preset metadata and the default user name. It must stay
// the same for one computer across starts and releases, so that the identifiers of stored
// presets are recognised as this computer's own.

#include <cstdint>

#include "base/strings/PString.h"

// Identifiers are masked to 30 bits.
constexpr uint32_t kMachineIdentifierMask = 0x3FFFFFFF;
// Set to a number (decimal, or hexadecimal after 0x), it gives the identifier directly, so
// that tests can play another computer.
constexpr const char* kMachineIdentifierVariable = "VORL_MACHINE_ID";

// The identifier derived from a computer's text (its machine id, else its host name): a
// 32-bit hash of the text without surrounding white space, XORed with the program's
// constant and masked.
uint32_t MachineIdentifierFromText(const PString& text);

// This computer's identifier: the environment override, else derived from
// /etc/machine-id, else from the host name. Computed once, then cached.
uint32_t GetMachineIdentifier();
