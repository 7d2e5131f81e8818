/*
 * Copies only as many leading bytes as the platform helper counts.
 */
#include "base/strings/Utf8Cut.h"

#include "platform/Utf.h"

std::string CutUtf8(const char* text, size_t maxBytes) {
    if (text == nullptr) return "";
    return std::string(text, platform::Utf8CutLength(text, maxBytes));
}
