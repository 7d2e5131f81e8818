#pragma once
// The update check's reading of the update server's answer and its ordering of versions.
// Versions are dotted numbers, a beta carrying 'b' and its number after the last one
// ("1.5.5b2"); they are ordered number by number, so that 1.5.10 comes after 1.5.4.

#include <cstdint>

#include "base/strings/PString.h"

// This build's version.
constexpr const char* kVersionText = "1.5.4";

// The version the answer names: the text after the first "atest version: " up to the first
// space, carriage return, line feed or '<'. False when the answer names none, or when that
// text is no version (dotted numbers, optionally 'b' and a number; at most 32 characters).
bool FindLatestVersion(const char* answer, PString* latest);

// The installed version as the latest one is compared with it: a beta orders below its
// release, so the number before its first 'b' is lowered by one ("1.5.5b2" compares as
// "1.5.4b2"; a 0 there becomes the character before '0', which orders below every digit).
PString ComparableVersion(const char* installed);

// Below 0, 0 or above 0 as a orders before, with or after b: runs of digits compare by
// their value, everything else byte by byte, and a text that ends first orders first.
int32_t CompareVersions(const char* a, const char* b);

// 1 when latest is newer than the installed version (beta rule applied), else 0.
int32_t IsNewerVersion(const char* latest, const char* installed);
