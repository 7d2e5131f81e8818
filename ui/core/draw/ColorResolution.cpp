#include "ui/core/draw/ColorResolution.h"

#include <atomic>

namespace {
// Constant-initialised, so a resolver installed during static initialisation stays.
std::atomic<UIColorResolver> gResolver{nullptr};
}  // namespace

void SetColorResolver(UIColorResolver resolver) {
    gResolver.store(resolver);
}

uint32_t ResolveColor(uint32_t colourOrToken) {
    UIColorResolver resolver = gResolver.load();
    return resolver != nullptr ? resolver(colourOrToken) : colourOrToken;
}
