#pragma once
// Colour values handed to drawing may be theme tokens: numbers that name a colour of the
// current theme instead of holding one. Drawing knows no themes; the colour manager
// installs the resolver that turns a token into ARGB when it is made, and without one a
// value is drawn as it is.

#include <cstdint>

using UIColorResolver = uint32_t (*)(uint32_t colourOrToken);

// Null removes the resolver.
void SetColorResolver(UIColorResolver resolver);
// The value through the installed resolver; unchanged when none is installed.
uint32_t ResolveColor(uint32_t colourOrToken);
