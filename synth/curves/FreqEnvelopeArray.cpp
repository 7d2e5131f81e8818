/*
 * Keeps envelopes ordered by position along a controlling parameter and produces the one that
 * belongs to the parameter's current value. Process turns the parameter into a position, ProcessAt
 * reports it to a monitor, and GetEnvelopeAt copies one envelope or has MorphEnvelopes blend two
 * neighbours. Lookup and insertion scan forward and rely on ascending positions, which
 * CheckConsistency establishes. Blending pairs points by index and needs equal point counts, which
 * is why point edits are repeated in the other curves.
 */
#include "synth/curves/FreqEnvelopeArray.h"

#include <cmath>
#include <utility>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "synth/curves/ParameterSource.h"

namespace {

// Three reserved fields and the envelope count.
constexpr int32_t kHeaderBytes = 16;
// The smallest 'FEnv': tag, version, mode, position, flag, and an 'Mcrv' without points
// (tag, version, count, random settings).
constexpr int64_t kMinEnvelopeBytes = 5 * 4 + 3 * 4 + 5 * 4 + 2 * 8;

// Past its end a table repeats its last entry, and an empty one reads as 0. The index must not be
// negative.
float TableAt(const TArray<float>& table, int32_t i) {
    int32_t n = table.Count();
    if (n == 0) return 0.0f;
    return table.Data()[i < n ? i : n - 1];
}

// Value of the smaller table L (spacing eL) at entry d of the larger one (spacing eH).
float Resampled(const TArray<float>& low, float eL, float eH, int32_t d) {
    int32_t n = low.Count();
    if (n == 0) return 0.0f;
    float g = eH * static_cast<float>(d);
    // Without a positive spacing there is nothing to divide by, so entries are paired by index.
    if (!(eL > 0.0f)) return TableAt(low, d);
    float steps = std::floor(g / eL);
    int32_t c = 0;
    // The range is checked in float before the cast, as converting an oversized float to int is
    // undefined. At the last entry, lc and lnext are equal, so the last value is held.
    if (steps >= static_cast<float>(n - 1)) {
        c = n - 1;
    } else if (steps > 0.0f) {
        c = static_cast<int32_t>(steps);
    }
    float lc = TableAt(low, c);
    float lnext = TableAt(low, c + 1);
    // With eL = 4, eH = 1 and d = 6, g is 6 and c is 1, so the result lies (6 - 4) / 4 = half way
    // from entry 1 to entry 2.
    return lc + (lnext - lc) * (g - eL * static_cast<float>(c)) / eL;
}

void ScaleTable(TArray<float>& output, const TArray<float>& source, float factor) {
    int32_t n = source.Count();
    output.SetCount(n);
    float* out = output.Data();
    const float* in = source.Data();
    for (int32_t j = 0; j < n; ++j) out[j] = in[j] * factor;
}

void MorphRandomTables(const MultiSegmentCurve& a, const MultiSegmentCurve& b, float t,
                       MultiSegmentCurve& output) {
    if (!a.randomEnabled && !b.randomEnabled) {
        output.EnableRandomTable(false, false);
        return;
    }
    output.randomEnabled = true;
    if (a.randomEnabled && !b.randomEnabled) {
        // A curve without a random table counts as all zeros, so its term drops out: at t = 0.25 a
        // table only in a is scaled by 0.75, one only in b by 0.25.
        ScaleTable(output.randomTable, a.randomTable, 1.0f - t);
        return;
    }
    if (!a.randomEnabled) {
        ScaleTable(output.randomTable, b.randomTable, t);
        return;
    }
    int32_t sa = a.randomTable.Count();
    int32_t sb = b.randomTable.Count();
    // Tables of equal size are blended entry by entry, without regard to randomDensity.
    if (sa == sb) {
        LerpTables(output.randomTable, a.randomTable, b.randomTable, t);
        return;
    }
    // The result takes the size of the larger table, and the smaller one is interpolated up to it.
    bool aIsLow = sa < sb;
    const MultiSegmentCurve& low = aIsLow ? a : b;
    const MultiSegmentCurve& high = aIsLow ? b : a;
    float eL = static_cast<float>(low.randomDensity);
    float eH = static_cast<float>(high.randomDensity);
    int32_t n = high.randomTable.Count();
    output.randomTable.SetCount(n);
    float* out = output.randomTable.Data();
    const float* h = high.randomTable.Data();
    for (int32_t d = 0; d < n; ++d) {
        float l = Resampled(low.randomTable, eL, eH, d);
        // Puts the two values back in the order a, b, so that t weights b whichever table was the
        // smaller.
        float va = aIsLow ? l : h[d];
        float vb = aIsLow ? h[d] : l;
        out[d] = (1.0f - t) * va + t * vb;
    }
}

}  // namespace

// Blends entry by entry, t = 0 giving first and t = 1 second; the shorter table is extended by its
// last entry. The output may be one of the inputs: it then keeps its own length, and each of its
// entries is read before it is overwritten.
void LerpTables(TArray<float>& output, const TArray<float>& first, const TArray<float>& second,
                float t) {
    int32_t n = first.Count() > second.Count() ? first.Count() : second.Count();
    if (&output != &first && &output != &second) output.SetCount(n);
    n = output.Count();
    float* out = output.Data();
    for (int32_t j = 0; j < n; ++j) {
        out[j] = t * TableAt(second, j) + (1.0f - t) * TableAt(first, j);
    }
}

// Blends a into b as t goes from 0 to 1. When the point counts match, position and selected of the
// output are not written; callers that need them set them afterwards.
void MorphEnvelopes(const FreqEnvelope& a, const FreqEnvelope& b, float t, FreqEnvelope& output) {
    if (&output == &a || &output == &b) {
        // Blending in place would read entries already overwritten or moved.
        FreqEnvelope scratch(output);
        MorphEnvelopes(a, b, t, scratch);
        output = scratch;
        return;
    }
    int32_t n = a.curve.points.Count();
    // Points can't be paired, so the output is a complete copy of a, position and flag included,
    // whatever t is.
    if (n != b.curve.points.Count()) {
        output = a;
        return;
    }
    output.curve.points.SetCount(n);
    CurvePoint* out = output.curve.points.Data();
    const CurvePoint* pa = a.curve.points.Data();
    const CurvePoint* pb = b.curve.points.Data();
    float u = 1.0f - t;
    for (int32_t i = 0; i < n; ++i) {
        out[i].x = u * pa[i].x + t * pb[i].x;
        out[i].value = u * pa[i].value + t * pb[i].value;
        out[i].shape = u * pa[i].shape + t * pb[i].shape;
        // Types and modes have no value in between; both come from a.
        out[i].type = pa[i].type;
        out[i].flag = 0;
    }
    output.mode = a.mode;
    MorphRandomTables(a.curve, b.curve, t, output.curve);
}

// The pointer leads into the array's own storage, so inserting or removing envelopes can
// invalidate it.
FreqEnvelope* FreqEnvelopeArray::GetEnvelope(int32_t i) {
    return i >= 0 && i < envelopes.Count() ? envelopes.Data() + i : nullptr;
}

const FreqEnvelope* FreqEnvelopeArray::GetEnvelope(int32_t i) const {
    return i >= 0 && i < envelopes.Count() ? envelopes.Data() + i : nullptr;
}

void FreqEnvelopeArray::InsertEnvelope(const FreqEnvelope& envelope, int32_t index) {
    envelopes.AddItem(envelope, index);
}

void FreqEnvelopeArray::RemoveEnvelopeAt(int32_t index) {
    int32_t n = envelopes.Count();
    if (index < 0 || index >= n) return;
    FreqEnvelope* e = envelopes.Data();
    // Moves the later envelopes down one place, which keeps their order; SetCount then drops the
    // moved-from last one.
    for (int32_t i = index; i < n - 1; ++i) e[i] = std::move(e[i + 1]);
    envelopes.SetCount(n - 1);
}

// An index outside the active monitors, such as -1, is ignored. The two relaxed stores are
// independent, so a reader may see a new position with an old hold.
void FreqEnvelopeArray::Monitor(int32_t index, float x) {
    int32_t count = monitorCount < kMaxMonitors ? monitorCount : kMaxMonitors;
    if (index < 0 || index >= count) return;
    monitors[index].position.store(x, std::memory_order_relaxed);
    monitors[index].hold.store(monitorHold, std::memory_order_relaxed);
}

void FreqEnvelopeArray::Process(const VoiceContext* context, FreqEnvelope& output, uint8_t note,
                                int32_t voice) {
    // Without a parameter the output keeps what it held.
    if (controllingParameter == nullptr) return;
    // The parameter runs in percent: 50 becomes position 0.5.
    float x = controllingParameter->GetCurrentValue(context, note) * 0.01f;
    ProcessAt(x, output, voice);
}

void FreqEnvelopeArray::ProcessAt(float x, FreqEnvelope& output, int32_t monitor) {
    Monitor(monitor, x);
    GetEnvelopeAt(x, output);
}

// Positions outside the stored range take the nearest end envelope. An empty array leaves the
// output untouched.
void FreqEnvelopeArray::GetEnvelopeAt(float x, FreqEnvelope& output) const {
    int32_t n = envelopes.Count();
    if (n == 0) return;
    const FreqEnvelope* e = envelopes.Data();
    if (x <= e[0].position) {
        output = e[0];
        return;
    }
    if (x >= e[n - 1].position) {
        output = e[n - 1];
        return;
    }
    for (int32_t i = 1; i < n; ++i) {
        if (x <= e[i].position) {
            // Of two envelopes at the same position, an exact hit takes the first, while an x just
            // above blends from the second, which makes a jump.
            if (x == e[i].position) {
                output = e[i];
            } else {
                // The divisor is above 0, since x lies strictly between the two positions here.
                // With positions 0.2 and 0.6, x = 0.3 gives t = 0.25.
                float t = (x - e[i - 1].position) / (e[i].position - e[i - 1].position);
                MorphEnvelopes(e[i - 1], e[i], t, output);
            }
            return;
        }
    }
    output = e[n - 1];  // x is NaN
}

// Returns the index of the new envelope. An empty array has nothing to copy from: 0 is returned
// and nothing is inserted.
int32_t FreqEnvelopeArray::InsertEnvelopeAt(float x, bool copy, bool select) {
    int32_t n = envelopes.Count();
    if (n == 0) return 0;
    // Becomes the last envelope strictly before x, or stays -1 when x is at or before the first.
    int32_t k = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (envelopes.Data()[i].position < x) k = i;
    }
    int32_t firstMode = envelopes.Data()[0].mode;
    FreqEnvelope added;
    int32_t index;
    if (k < 0) {
        added = envelopes.Data()[0];
        // In front of the first envelope the copy goes to position 0, not to x.
        added.position = 0.0f;
        index = 0;
    } else {
        const FreqEnvelope* e = envelopes.Data();
        if (copy || k == n - 1) {
            added = e[k];
        } else {
            // Envelope k is strictly before x and k + 1 is not, so the divisor is above 0.
            float t = (x - e[k].position) / (e[k + 1].position - e[k].position);
            MorphEnvelopes(e[k], e[k + 1], t, added);
        }
        added.position = x;
        index = k + 1;
    }
    added.selected = false;
    // One mode holds for the whole array, and GetMode reads it from the first envelope.
    added.mode = firstMode;
    if (select) {
        // At most one envelope is selected, so the others are cleared first.
        for (FreqEnvelope& e : envelopes) e.selected = false;
        added.selected = true;
    }
    envelopes.AddItem(added, index);
    return index;
}

// Clamps, sorts, then thins out duplicates, in that order: the later steps look for equal
// positions side by side.
void FreqEnvelopeArray::CheckConsistency() {
    for (FreqEnvelope& e : envelopes) {
        // The negated test also catches NaN, which would leave the sort without a valid order.
        if (!(e.position >= 0.0f)) e.position = 0.0f;
        if (e.position > 1.0f) e.position = 1.0f;
    }
    envelopes.Sort(
        [](const FreqEnvelope& a, const FreqEnvelope& b) { return a.position < b.position; });
    // Of several envelopes at 0 only the last can be reached, of several at 1 the first.
    while (envelopes.Count() >= 2 && envelopes.Data()[1].position == 0.0f) RemoveEnvelopeAt(0);
    while (envelopes.Count() >= 2 && envelopes.Data()[envelopes.Count() - 2].position == 1.0f) {
        RemoveEnvelopeAt(envelopes.Count() - 1);
    }
    // Inside, a run of equal positions keeps its first and last envelope.
    int32_t i = 0;
    // The index stays put after a removal because the next three may be equal too: four envelopes
    // at 0.5 shrink to three, then two. The pointer is fetched anew in each pass.
    while (i < envelopes.Count() - 2) {
        const FreqEnvelope* e = envelopes.Data();
        if (e[i].position == e[i + 1].position && e[i + 1].position == e[i + 2].position) {
            RemoveEnvelopeAt(i + 1);
        } else {
            ++i;
        }
    }
}

void FreqEnvelopeArray::SetMode(int32_t mode) {
    for (FreqEnvelope& e : envelopes) e.mode = mode;
}

int32_t FreqEnvelopeArray::GetMode() const {
    return envelopes.Count() > 0 ? envelopes.Data()[0].mode : FreqEnvelope::kModeHarmonics;
}

void FreqEnvelopeArray::RandomizeCurves(float amount, int32_t flags, bool clamp) {
    for (FreqEnvelope& e : envelopes) e.curve.Randomize(amount, flags, clamp);
}

// Expects the point to be in the edited curve already, at index a, and not yet in the others. The
// edited curve is recognised by its address and skipped. A point inserted at the front is not
// passed on.
void FreqEnvelopeArray::PropagatePointInsert(const MultiSegmentCurve& edited, int32_t a) {
    int32_t count = edited.points.Count();
    if (a <= 0 || count == 0) return;
    if (a >= count - 1) {
        const CurvePoint& p = edited.points[a];
        for (FreqEnvelope& e : envelopes) {
            MultiSegmentCurve& c = e.curve;
            if (&c == &edited) continue;
            float x = p.x;
            int32_t n = c.points.Count();
            // An appended point must stay last in each curve: for p.x = 80 and a curve ending at
            // 100, it goes to 105.
            if (n > 0 && !(x > c.points[n - 1].x)) x = c.points[n - 1].x + 5.0f;
            c.InsertPoint(x, p.value, p.shape, p.type, 0);
        }
        return;
    }
    const CurvePoint& before = edited.points[a - 1];
    const CurvePoint& inserted = edited.points[a];
    const CurvePoint& after = edited.points[a + 1];
    float span = after.x - before.x;
    // The relative place within the segment is carried over, not x itself. A point at 150 between
    // 100 and 300 gives h = 0.25, and a curve whose segment runs from 200 to 600 gets it at 300.
    float h = span == 0.0f ? 0.0f : (inserted.x - before.x) / span;
    for (FreqEnvelope& e : envelopes) {
        MultiSegmentCurve& c = e.curve;
        if (&c == &edited) continue;
        if (c.points.Count() == 0) continue;
        // These curves still lack the point, so the segment to split runs from a - 1 to a.
        float x0 = c.points[a - 1].x;
        float x1 = c.points[a].x;
        // Shape and type come from the point before, so both halves of the split segment use the
        // same interpolation.
        c.InsertPoint(x0 + h * (x1 - x0), inserted.value, before.shape, before.type, 0);
    }
}

// Removing the same index everywhere keeps the point counts equal for blending.
void FreqEnvelopeArray::RemovePointFromAll(int32_t index, bool allowLast) {
    for (FreqEnvelope& e : envelopes) e.curve.RemovePoint(index, allowLast);
}

void FreqEnvelopeArray::ResetAllToFirstPoint() {
    for (FreqEnvelope& e : envelopes) {
        MultiSegmentCurve& c = e.curve;
        if (c.points.Count() == 0) continue;
        // Copied by value, since the reset rewrites the points it is read from.
        CurvePoint first = c.points[0];
        c.ResetToSinglePoint(first.x, first.value, first.shape, first.type);
    }
}

void FreqEnvelopeArray::SetPointTypeInAll(int32_t index, int32_t type) {
    for (FreqEnvelope& e : envelopes) {
        if (e.curve.points.Count() == 0) continue;
        e.curve.points[index].type = type;  // the index is clamped to the last point
    }
}

void FreqEnvelopeArray::Flatten(PBuffer& buffer) const {
    buffer.WriteInt32(static_cast<int32_t>(kTag)).WriteInt32(kVersion);
    // Three reserved fields, which Unflatten reads and ignores; with the count they make up
    // kHeaderBytes.
    buffer.WriteInt32(0).WriteFloat(0.0f).WriteInt32(0);
    buffer.WriteInt32(envelopes.Count());
    for (const FreqEnvelope& e : envelopes) e.Flatten(buffer);
}

int32_t FreqEnvelopeArray::Unflatten(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    if (buffer.Remaining() < kHeaderBytes) return -1;

    int32_t reservedInt = 0, n = 0;
    float reservedFloat = 0.0f;
    buffer.ReadInt32(reservedInt).ReadFloat(reservedFloat).ReadInt32(reservedInt);
    buffer.ReadInt32(n);
    // Checked before Reserve, so a corrupt count can't request more memory than the data could
    // fill. The smallest envelope takes 68 bytes, so 680 remaining bytes admit at most 10. The
    // product is 64-bit and can't overflow.
    if (n < 0 || buffer.Remaining() < n * kMinEnvelopeBytes) return -1;

    // Read aside, so that a corrupt member loses none of the envelopes held now.
    TArray<FreqEnvelope> read;
    read.Reserve(n);
    FreqEnvelope member;
    for (int32_t i = 0; i < n; ++i) {
        // A fresh value, so nothing of the previous envelope carries over.
        member = FreqEnvelope();
        if (member.Unflatten(buffer) != 0) return -1;
        read.AddItem(member);
    }
    envelopes = std::move(read);
    return 0;
}
