#pragma once

// The breakpoint curve of the system: points in ascending x, each starting a segment of
// its own type and shape, plus an optional table of random offsets added on top. It is a
// plain value; its holder's lock covers it.
//
// GetValue runs per voice and block on the audio thread: it scans the points and reads
// tables, and never allocates. Copy assignment reuses the target's storage when it is
// large enough, so a curve copied into the same holder every block stops allocating once
// it has grown to size.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "synth/curves/CurvePoint.h"

class PBuffer;

class MultiSegmentCurve {
public:
    static constexpr uint32_t kTag = FourCC("Mcrv");
    static constexpr int32_t kVersion = 1;
    // Random tables larger than this are refused as corrupt: the editor makes one entry
    // per density step of its axis, at most one per harmonic of the largest harmonic set.
    static constexpr int32_t kMaxRandomCount = 65536 + 1;
    // Bit set of Randomize.
    static constexpr int32_t kRandomizeValues = 1;
    static constexpr int32_t kRandomizePositions = 2;
    static constexpr int32_t kRandomizeShapes = 4;

    MultiSegmentCurve() = default;
    MultiSegmentCurve(const MultiSegmentCurve& other);
    MultiSegmentCurve(MultiSegmentCurve&& other) noexcept = default;
    ~MultiSegmentCurve() = default;
    MultiSegmentCurve& operator=(const MultiSegmentCurve& other);
    MultiSegmentCurve& operator=(MultiSegmentCurve&& other) noexcept = default;

    // Curve value at x plus, when random is enabled, the random offset at x.
    float GetValue(float x) const;
    // Value of the segment starting at point a, at x.
    float InterpolateSegment(int32_t a, float x) const;
    // Index of the point that starts the segment holding x: -1 for an empty curve, the
    // last point when x lies in no segment. inside (may be null) tells whether x lies in
    // a segment.
    int32_t FindSegmentIndex(float x, bool* inside) const;
    CurvePoint* GetSegmentPointAt(float x, bool* inside);
    // Point i, the index clamped; an empty curve answers a zeroed scratch point.
    CurvePoint* GetPoint(int32_t i) { return &points[i]; }
    const CurvePoint* GetPoint(int32_t i) const { return &points[i]; }
    int32_t CountPoints() const { return points.Count(); }

    // Inserts in x order, after every point with the same x; returns the new index.
    int32_t InsertPoint(float x, float value, float shape, int32_t type, uint8_t flag);
    // Never removes point 0; the end point only with allowLast.
    void RemovePoint(int32_t i, bool allowLast);
    void ResetToSinglePoint(float x, float value, float shape, int32_t type);

    // Random table. Enabling rebuilds it from the stored seeds, or from new seeds when
    // asked or when none were drawn yet; disabling only clears the flag.
    void EnableRandomTable(bool on, bool newSeed);
    void SetRandomResolution(int32_t density);
    void BuildRandomTable(int32_t count, uint64_t seed0, uint64_t seed1, int32_t density,
                          float amount, float damping);
    void BuildRandomTableNewSeeds(int32_t count, int32_t density, float amount, float damping);
    // Random offset added at x (0 when random is off or the table is empty).
    float GetRandomOffset(float x) const;

    // Random variation of values, inner positions and shapes (kRandomize* bits).
    void Randomize(float amount, int32_t what, bool clampToOne);

    // Chunk 'Mcrv'. Unflatten: 0, or -1 on a wrong tag or version, a truncated chunk, an
    // impossible count or a random table beyond the open CurveTableBudget; on -1 the curve
    // is unchanged.
    void Flatten(PBuffer& buffer) const;
    int32_t Unflatten(PBuffer& buffer);

    // Copies the points into this curve's storage, growing it only when too small.
    void CopyPointsFrom(const MultiSegmentCurve& other);
    // Copies the random table the same way.
    void CopyRandomTableFrom(const TArray<float>& table);

    TArray<CurvePoint> points;
    TArray<float> randomTable;
    float randomAmount = 1.0f;   // largest offset
    float randomDamping = 0.0f;  // offsets fall with (index + 1)^-damping
    int32_t randomCount = 0;     // table entries
    bool randomEnabled = false;
    uint64_t seed0 = 0;  // both 0: no seed drawn yet
    uint64_t seed1 = 0;
    int32_t randomDensity = 1;    // x distance covered by one table entry
    float inverseDensity = 1.0f;  // 1 / randomDensity

private:
    // First i with x[i] <= x < x[i + 1]; the last index when there is none.
    int32_t SearchSegment(float x) const;
    void DrawSeeds();
};
