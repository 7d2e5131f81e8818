/*
 * Evaluates, edits, randomizes and serializes a curve of breakpoints with an optional table of
 * offsets on top. A lookup scans for the segment holding x, shapes the fraction travelled through
 * it by the starting point's type, then adds an offset interpolated from the table.
 * BuildRandomTable derives that table from a count, density, amount, damping and two seeds, so
 * chunks carry only these settings and loading rebuilds it. The scan relies on ascending x, which
 * inserting and randomizing both preserve.
 */
#include "synth/curves/MultiSegmentCurve.h"

#include <cmath>
#include <cstring>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "synth/curves/CurveTableBudget.h"
#include "synth/dsp/SynthMath.h"

namespace {

// Point fields in the chunk: x, value, shape, type.
constexpr int64_t kPointBytes = 16;
// Random settings after the points: flag, count, density, amount, damping, two seeds.
constexpr int64_t kRandomSettingsBytes = 4 * 5 + 8 * 2;
constexpr uint32_t kSeedMask = 0xAAAAAAAAu;

// Copies count elements of a plain array into another, reusing its storage when it
// already has room.
template <typename T>
void CopyInto(TArray<T>& dest, const TArray<T>& source) {
    // The count is set before Data is read because growing may move the storage. T must be plain
    // data, as memcpy runs no constructors, and an empty source skips it because its pointers must
    // not be null even for 0 bytes.
    int32_t n = source.Count();
    dest.SetCount(n);
    if (n > 0) std::memcpy(static_cast<void*>(dest.Data()), source.Data(), sizeof(T) * n);
}

float Clamp01(float v) {
    if (v < 0.0f) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

MultiSegmentCurve::MultiSegmentCurve(const MultiSegmentCurve& other)
    : points(other.points),
      randomTable(other.randomTable),
      randomAmount(other.randomAmount),
      randomDamping(other.randomDamping),
      randomCount(other.randomCount),
      randomEnabled(other.randomEnabled),
      seed0(other.seed0),
      seed1(other.seed1),
      randomDensity(other.randomDensity),
      inverseDensity(other.inverseDensity) {}

// The finished table is copied rather than rebuilt from the seeds, so a table blended by a morph
// survives the copy. A new member has to be added both here and in the copy constructor.
MultiSegmentCurve& MultiSegmentCurve::operator=(const MultiSegmentCurve& other) {
    if (this == &other) return *this;
    CopyPointsFrom(other);
    CopyRandomTableFrom(other.randomTable);
    randomAmount = other.randomAmount;
    randomDamping = other.randomDamping;
    randomCount = other.randomCount;
    randomEnabled = other.randomEnabled;
    seed0 = other.seed0;
    seed1 = other.seed1;
    randomDensity = other.randomDensity;
    inverseDensity = other.inverseDensity;
    return *this;
}

void MultiSegmentCurve::CopyPointsFrom(const MultiSegmentCurve& other) {
    if (this == &other) return;
    CopyInto(points, other.points);
}

void MultiSegmentCurve::CopyRandomTableFrom(const TArray<float>& table) {
    if (&table == &randomTable) return;
    CopyInto(randomTable, table);
}

// Segments are half-open, so one of zero width is never chosen: with points at 0, 0.5, 0.5 and 1,
// x = 0.5 fails the first two tests and returns 2. An x before the first point or from the last
// point on falls through to the last index, which callers treat as "no segment"; an empty curve
// gives -1.
int32_t MultiSegmentCurve::SearchSegment(float x) const {
    const CurvePoint* p = points.Data();
    int32_t last = points.Count() - 1;
    for (int32_t i = 0; i < last; ++i) {
        if (x >= p[i].x && x < p[i + 1].x) return i;
    }
    return last;
}

float MultiSegmentCurve::GetValue(float x) const {
    int32_t n = points.Count();
    if (n == 0) return 0.0f;
    float value;
    if (n == 1) {
        value = points.Data()[0].value;
    } else {
        int32_t i = SearchSegment(x);
        value = i == n - 1 ? points.Data()[i].value : InterpolateSegment(i, x);
    }
    if (randomEnabled) value += GetRandomOffset(x);
    return value;
}

float MultiSegmentCurve::GetRandomOffset(float x) const {
    // The table's own size bounds the lookup: the count setting may be written ahead of
    // the rebuild, and morphed tables keep the count of their first envelope.
    int32_t n = randomTable.Count();
    if (!randomEnabled || n == 0) return 0.0f;
    const float* t = randomTable.Data();
    // With density 4, x = 6 gives b = 1.5, halfway between entries 1 and 2.
    float b = x * inverseDensity;
    if (!(b >= 0.0f)) return 0.0f;  // negative positions (and NaN) add nothing
    // Comparing as float before the cast keeps a huge or infinite b from overflowing int32_t; past
    // its end the table holds its last entry.
    if (b >= static_cast<float>(n - 1)) return t[n - 1];
    float d = std::floor(b);
    int32_t e = static_cast<int32_t>(d);
    if (e >= n - 1) return t[n - 1];
    return t[e] + (t[e + 1] - t[e]) * (b - d);
}

float MultiSegmentCurve::InterpolateSegment(int32_t a, float x) const {
    const CurvePoint& start = points[a];
    const CurvePoint& end = points[a + 1];
    float x0 = start.x;
    float x1 = end.x;
    // Points may share an x, and the fraction below would then divide by zero.
    if (x0 == x1) return start.value;
    float g = (x - x0) / (x1 - x0);
    float v0 = start.value;
    float v1 = end.value;
    float s = start.shape;
    switch (start.type) {
        case kCurvePower:
            // A negative base with a fractional exponent makes pow return NaN, so an x before the
            // segment counts as its start. From 0 to 1 with shape 2, g = 0.5 gives 0.25 here and
            // 0.75 in the mirrored kCurveDecay.
            return v0 + (v1 - v0) * std::pow(g < 0.0f ? 0.0f : g, s);
        case kCurveSCurve:
            if (s == 1.0f) return v0 + (v1 - v0) * g;
            return v0 + (v1 - v0) * SCurve(g, s);
        case kCurveSincRise:
            return v0 + (v1 - v0) * SincKernelWindowed(g - 1.0f);
        case kCurveJump:
            return v1;
        case kCurveSincFall:
            return v1 + (v0 - v1) * SincKernelWindowed(g);
        case kCurveHold:
            return v0;
        case kCurveDecay: {
            float rest = 1.0f - g;
            return v1 + (v0 - v1) * std::pow(rest > 0.0f ? rest : 0.0f, s);
        }
        default:
            return 0.0f;
    }
}

int32_t MultiSegmentCurve::FindSegmentIndex(float x, bool* inside) const {
    int32_t n = points.Count();
    int32_t i = n == 0 ? -1 : (n == 1 ? 0 : SearchSegment(x));
    if (inside) *inside = i >= 0 && i < n - 1;
    return i;
}

CurvePoint* MultiSegmentCurve::GetSegmentPointAt(float x, bool* inside) {
    // An empty curve passes -1 here and relies on the array's operator[] to clamp it.
    return &points[FindSegmentIndex(x, inside)];
}

int32_t MultiSegmentCurve::InsertPoint(float x, float value, float shape, int32_t type,
                                       uint8_t flag) {
    int32_t n = points.Count();
    int32_t index;
    if (n == 0) {
        index = 0;
    } else if (n == 1) {
        index = x >= points.Data()[0].x ? 1 : 0;
    } else {
        int32_t i = SearchSegment(x);
        if (i < n - 1) {
            index = i + 1;
        } else if (x < points.Data()[0].x) {
            // SearchSegment also returns the last index for an x before the first point, so that
            // case is told apart here.
            index = 0;
        } else {
            index = n;  // at or beyond the last point
        }
    }
    CurvePoint point;
    std::memset(&point, 0, sizeof(point));
    point.x = x;
    point.value = value;
    point.shape = shape;
    point.type = type;
    point.flag = flag;
    points.AddItem(point, index < n ? index : -1);
    return index;
}

void MultiSegmentCurve::RemovePoint(int32_t i, bool allowLast) {
    int32_t n = points.Count();
    if (i <= 0 || i >= n) return;
    if (i == n - 1 && !allowLast) return;
    CurvePoint* p = points.Data();
    std::memmove(static_cast<void*>(p + i), p + i + 1, sizeof(CurvePoint) * (n - 1 - i));
    points.SetCount(n - 1);
}

void MultiSegmentCurve::ResetToSinglePoint(float x, float value, float shape, int32_t type) {
    points.SetCount(0);
    InsertPoint(x, value, shape, type, 0);
    randomEnabled = false;
}

void MultiSegmentCurve::DrawSeeds() {
    seed1 = RandomNextUInt32() ^ kSeedMask;
    seed0 = RandomNextUInt32() ^ kSeedMask;
}

void MultiSegmentCurve::EnableRandomTable(bool on, bool newSeed) {
    randomEnabled = on;
    if (!on) return;
    if (newSeed || (seed0 == 0 && seed1 == 0)) DrawSeeds();
    BuildRandomTable(randomCount, seed0, seed1, randomDensity, randomAmount, randomDamping);
}

// Keeps the reciprocal in step, since lookups read only inverseDensity. The table is not rebuilt,
// just spaced differently: going from density 2 to 4 moves entry 1 from x = 2 to x = 4.
void MultiSegmentCurve::SetRandomResolution(int32_t density) {
    randomDensity = density;
    inverseDensity = 1.0f / static_cast<float>(density);
}

// Amount and damping are baked into the entries, so writing randomAmount or randomDamping directly
// changes nothing until the next build. The enabled flag is left alone.
void MultiSegmentCurve::BuildRandomTable(int32_t count, uint64_t newSeed0, uint64_t newSeed1,
                                         int32_t density, float amount, float damping) {
    if (count < 0) count = 0;
    if (count > kMaxRandomCount) count = kMaxRandomCount;
    randomCount = count;
    seed0 = newSeed0;
    seed1 = newSeed1;
    SetRandomResolution(density);
    randomAmount = amount;
    randomDamping = damping;

    // A local generator: the same seeds always give the same table.
    RandomState state;
    state.s0 = newSeed0;
    state.s1 = newSeed1;
    randomTable.SetCount(count);
    float* t = randomTable.Data();
    for (int32_t i = 0; i < count; ++i) {
        // The power's base starts at 1 because 0 raised to a negative exponent is infinite.
        // Damping 1 scales the entries by 1, 1/2, 1/3 and so on; damping 0 leaves them at full
        // amount.
        t[i] = RandomUnitFloat(&state) * amount * std::pow(static_cast<float>(i + 1), -damping);
    }
}

void MultiSegmentCurve::BuildRandomTableNewSeeds(int32_t count, int32_t density, float amount,
                                                 float damping) {
    DrawSeeds();
    BuildRandomTable(count, seed0, seed1, density, amount, damping);
}

void MultiSegmentCurve::Randomize(float amount, int32_t what, bool clampToOne) {
    int32_t n = points.Count();
    CurvePoint* p = points.Data();
    for (int32_t i = 0; i < n; ++i) {
        if (what & kRandomizeValues) {
            float v = p[i].value;
            // The spread is proportional to the value: 0.8 with amount 0.5 varies between 0.6 and
            // 1.0.
            float h = v * amount * 0.5f;
            float r = RandomFloatInRange(v - h, v + h);
            if (r < 0.0f) r = 0.0f;
            if (clampToOne && r > 1.0f) r = 1.0f;
            p[i].value = r;
        }
        // The end points stay put. The loop runs upwards, so p[i - 1] has already moved and p[i +
        // 1] has not; limiting x to these two keeps the points sorted. With neighbours at 0.2 and
        // 0.6, amount 0.5 shifts a point by at most 0.1.
        if ((what & kRandomizePositions) && i > 0 && i < n - 1) {
            float lo = p[i - 1].x;
            float hi = p[i + 1].x;
            float c = (hi - lo) * 0.5f * amount;
            float x = RandomFloatInRange(p[i].x - c, p[i].x + c);
            if (x < lo) x = lo;
            if (x > hi) x = hi;
            p[i].x = x;
        }
        if (what & kRandomizeShapes) {
            float s = p[i].shape;
            float h = s * amount * 0.5f;
            p[i].shape = Clamp01(RandomFloatInRange(s - h, s + h));
        }
    }
}

// Neither a point's flag nor the table's entries are written: Unflatten zeroes the flag and
// recomputes the table. The field order must match its reads, and the byte-size constants must
// match the fields.
void MultiSegmentCurve::Flatten(PBuffer& buffer) const {
    int32_t n = points.Count();
    buffer.WriteInt32(static_cast<int32_t>(kTag)).WriteInt32(kVersion).WriteInt32(n);
    const CurvePoint* p = points.Data();
    for (int32_t i = 0; i < n; ++i) {
        buffer.WriteFloat(p[i].x).WriteFloat(p[i].value).WriteFloat(p[i].shape);
        buffer.WriteInt32(p[i].type);
    }
    buffer.WriteInt32(randomEnabled ? 1 : 0).WriteInt32(randomCount).WriteInt32(randomDensity);
    buffer.WriteFloat(randomAmount).WriteFloat(randomDamping);
    buffer.WriteUInt64(seed0).WriteUInt64(seed1);
}

int32_t MultiSegmentCurve::Unflatten(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;

    // Every count is bounded by the bytes that remain, so a corrupt count can neither
    // allocate without limit nor read a truncated chunk as zeros.
    int32_t n = 0;
    if (buffer.Remaining() < 4) return -1;
    buffer.ReadInt32(n);
    // kPointBytes is 64-bit, so the product cannot overflow. With n = 2, 2 * 16 + 36 = 68 bytes
    // must remain.
    if (n < 0 || buffer.Remaining() < n * kPointBytes + kRandomSettingsBytes) return -1;

    // Everything is read into locals and checked before the first member is written, which leaves
    // the curve unchanged on failure; the buffer's read position has still moved.
    TArray<CurvePoint> read;
    read.SetCount(n);
    CurvePoint* p = read.Data();
    for (int32_t i = 0; i < n; ++i) {
        std::memset(&p[i], 0, sizeof(CurvePoint));
        buffer.ReadFloat(p[i].x).ReadFloat(p[i].value).ReadFloat(p[i].shape);
        buffer.ReadInt32(p[i].type);
    }
    int32_t enabled = 0, count = 0, density = 0;
    float amount = 0.0f, damping = 0.0f;
    uint64_t s0 = 0, s1 = 0;
    buffer.ReadInt32(enabled).ReadInt32(count).ReadInt32(density);
    buffer.ReadFloat(amount).ReadFloat(damping);
    buffer.ReadUInt64(s0).ReadUInt64(s1);
    if (count > kMaxRandomCount) return -1;
    // The budget is charged last, so a chunk refused by an earlier check uses none of it. A
    // disabled curve takes nothing because it builds no table.
    if (enabled != 0 && !CurveTableBudget::Take(count)) return -1;

    points = std::move(read);
    randomEnabled = enabled != 0;
    randomCount = count;
    randomAmount = amount;
    randomDamping = damping;
    seed0 = s0;
    seed1 = s1;
    SetRandomResolution(density);
    if (randomEnabled) BuildRandomTable(count, s0, s1, density, amount, damping);
    return 0;
}
