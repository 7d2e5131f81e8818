// The 'PBrk' and 'PBro' chunks of a breakpoint timeline.

#include "base/chunks/PBuffer.h"
#include "synth/partials/PartialBreakpointArray.h"

namespace {

// The smallest 'Part' chunk that reads: tag, version, generator kind, frequency scale, two
// generator words, harmonic mode and density.
constexpr int32_t kMinPartBytes = 4 * 4 + 2 * 8 + 2 * 4;
// Interpolation type, match distance, reserved.
constexpr int32_t kOptionBytes = 3 * 4;

// Reads tag and version: false unless they are the expected ones.
bool ReadHeader(PBuffer& buffer, uint32_t tag) {
    if (buffer.Remaining() < 8) return false;
    int32_t readTag = 0;
    int32_t version = 0;
    buffer.ReadInt32(readTag).ReadInt32(version);
    return static_cast<uint32_t>(readTag) == tag && version == PartialBreakpointArray::kVersion;
}

}  // namespace

void PartialBreakpointArray::Flatten(PBuffer& buffer) const {
    buffer.WriteInt32(static_cast<int32_t>(kTag)).WriteInt32(kVersion);
    buffer.WriteInt32(interpolationType).WriteFloat(matchDistance).WriteInt32(0);
    buffer.WriteInt32(breakpoints.CountItems());
    for (const Partials* p : breakpoints) p->Flatten(buffer);
}

int32_t PartialBreakpointArray::Unflatten(PBuffer& buffer, bool analyse) {
    if (!ReadHeader(buffer, kTag)) return -1;
    if (buffer.Remaining() < kOptionBytes + 4) return -1;
    int32_t type = 0;
    float distance = 0.0f;
    int32_t reserved = 0;
    int32_t n = 0;
    buffer.ReadInt32(type).ReadFloat(distance).ReadInt32(reserved).ReadInt32(n);
    if (n < 0 || n > buffer.Remaining() / kMinPartBytes) return -1;

    // Read aside: the array changes only once every breakpoint has been read.
    TList<Partials*> read;
    for (int32_t i = 0; i < n; ++i) {
        auto* set = new Partials();
        read.AddItem(set);
        if (set->Unflatten(buffer) != 0) {
            for (Partials* p : read) delete p;
            return -1;
        }
        set->creationFlag = 1;
    }
    interpolationType = type;
    matchDistance = distance;
    breakpoints.MakeEmpty();
    for (Partials* p : read) breakpoints.AddItem(p);
    if (analyse) AnalyzeBreakpoints();
    return 0;
}

void PartialBreakpointArray::FlattenOptions(PBuffer& buffer) const {
    buffer.WriteInt32(static_cast<int32_t>(kOptionsTag)).WriteInt32(kVersion);
    buffer.WriteInt32(interpolationType).WriteFloat(matchDistance).WriteInt32(0);
}

int32_t PartialBreakpointArray::UnflattenOptions(PBuffer& buffer) {
    if (!ReadHeader(buffer, kOptionsTag)) return -1;
    if (buffer.Remaining() < kOptionBytes) return -1;
    int32_t type = 0;
    float distance = 0.0f;
    int32_t reserved = 0;
    buffer.ReadInt32(type).ReadFloat(distance).ReadInt32(reserved);
    interpolationType = type;
    matchDistance = distance;
    return 0;
}
