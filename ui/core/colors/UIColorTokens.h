#pragma once
// The toolkit's default colour tokens in registration order: token code, name, default
// value (an ARGB colour, a reference to another token with its modifier, or a number for
// tokens whose low 16 bits are 0xFFFF).

#include <cstdint>
#include <span>

struct UIDefaultToken {
    uint32_t token;
    const char* name;
    uint32_t value;
};

std::span<const UIDefaultToken> DefaultColorTokens();
