/*
 * Stores an envelope as its own header and three fields followed by the curve's nested chunk, and
 * reads it back in the same order. Unflatten parses the fields into locals, because the curve
 * behind them can still fail.
 */
#include "synth/curves/FreqEnvelope.h"

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"

namespace {

// mode, position, selected flag
constexpr int32_t kFieldBytes = 12;

}  // namespace

void FreqEnvelope::Flatten(PBuffer& buffer) const {
    buffer.WriteInt32(static_cast<int32_t>(kTag)).WriteInt32(kVersion);
    buffer.WriteInt32(mode).WriteFloat(position).WriteInt32(selected ? 1 : 0);
    curve.Flatten(buffer);
}

int32_t FreqEnvelope::Unflatten(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    if (buffer.Remaining() < kFieldBytes) return -1;

    int32_t newMode = 0;
    float newPosition = 0.0f;
    int32_t flag = 0;
    buffer.ReadInt32(newMode).ReadFloat(newPosition).ReadInt32(flag);
    // The curve is left as it was when its chunk fails.
    if (curve.Unflatten(buffer) != 0) return -1;
    // Nothing can fail from here on, so fields and curve change together or not at all.
    mode = newMode;
    position = newPosition;
    selected = flag != 0;
    return 0;
}

void FreqEnvelope::ResetToConstant(float v) {
    curve.ResetToSinglePoint(0.0f, v, 1.0f, kCurveSCurve);
}

void FreqEnvelope::RandomizeCurve(float amount, int32_t flags, bool clamp) {
    curve.Randomize(amount, flags, clamp);
}
