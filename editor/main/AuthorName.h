#pragma once
// The rule for the preset author name: names that would pass a preset off as a factory
// one (or as made by the people behind the factory presets) are reserved, and a name holds
// only ASCII letters, digits and spaces, as the shared presets' listing shows it.

#include <cstdint>

enum class AuthorNameCheck : uint8_t {
    kAccepted,
    kReserved,
    kInvalid,
};

constexpr const char* kReservedAuthorNameMessage = "Reserved name!";
constexpr const char* kInvalidAuthorNameMessage =
    "Name should consist of only letters, numbers and space!\nNo special characters are "
    "allowed.";

// Reserved names are compared with their spaces removed and ASCII letters lowered, so
// "Factory  Preset" is "factorypreset". The empty name is accepted.
AuthorNameCheck CheckAuthorName(const char* name);
