#pragma once
// What the fuzz targets of the chunk readers share: the input as a read-only buffer, and
// the write-read round trip every accepted input must pass: whatever reads, writes bytes
// that read again and write the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "base/chunks/PBuffer.h"

namespace fuzzchunks {

// Inputs beyond this are not worth the time of one run.
constexpr size_t kMaxInput = 1 << 20;

inline PBuffer View(const uint8_t* data, size_t size) {
    PBuffer buffer;
    buffer.Borrow(data, static_cast<int32_t>(size));
    return buffer;
}

[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "round trip: %s\n", what);
    std::abort();
}

inline bool SameBytes(const PBuffer& a, const PBuffer& b) {
    return a.position == b.position &&
           (a.position == 0 || std::memcmp(a.data, b.data, static_cast<size_t>(a.position)) == 0);
}

// Reads the input into an object of make(); when that answers 0, writes it, reads the
// bytes into a second object and writes that again: both writes must be the same.
template <typename Make>
void ChunkRoundTrip(const uint8_t* data, size_t size, Make make) {
    if (size > kMaxInput) return;
    auto first = make();
    PBuffer in = View(data, size);
    if (first->Unflatten(in) != 0) return;
    PBuffer once;
    first->Flatten(once);
    auto second = make();
    PBuffer again = View(once.data, static_cast<size_t>(once.position));
    if (second->Unflatten(again) != 0) Broken("the written chunk does not read");
    PBuffer twice;
    second->Flatten(twice);
    if (!SameBytes(once, twice)) Broken("the written chunk reads back differently");
}

// Two objects kept for the whole run, for readers whose objects are slow to make (a sound
// manager starts its render threads): before each read, Reset brings an object back to
// the state a new one has, so that no input depends on the ones before it.
template <typename T>
class KeptPair {
public:
    // fresh: what a new object writes; it must read back into a used one.
    explicit KeptPair(std::unique_ptr<T> a, std::unique_ptr<T> b)
        : first_(std::move(a)), second_(std::move(b)) {
        first_->Flatten(fresh_);
    }
    T& Reset(bool second) {
        T& object = second ? *second_ : *first_;
        PBuffer in = View(fresh_.data, static_cast<size_t>(fresh_.position));
        if (object.Unflatten(in) != 0) Broken("a new object's chunk does not read back");
        PBuffer written;
        object.Flatten(written);
        if (!SameBytes(written, fresh_)) Broken("a reset object writes other bytes than a new one");
        return object;
    }

private:
    std::unique_ptr<T> first_;
    std::unique_ptr<T> second_;
    PBuffer fresh_;
};

// ChunkRoundTrip over the kept objects.
template <typename T>
void KeptChunkRoundTrip(const uint8_t* data, size_t size, KeptPair<T>& pair) {
    if (size > kMaxInput) return;
    T& first = pair.Reset(false);
    PBuffer in = View(data, size);
    if (first.Unflatten(in) != 0) return;
    PBuffer once;
    first.Flatten(once);
    T& second = pair.Reset(true);
    PBuffer again = View(once.data, static_cast<size_t>(once.position));
    if (second.Unflatten(again) != 0) Broken("the written chunk does not read");
    PBuffer twice;
    second.Flatten(twice);
    if (!SameBytes(once, twice)) Broken("the written chunk reads back differently");
}

}  // namespace fuzzchunks
