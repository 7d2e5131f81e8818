/*
 * Turns an axis (its kind, maximum, visible part and pixel frame) into a list of ticks with label
 * texts. PlanScaleTicks rejects unusable axes and hands the rest to one planner per kind, which
 * walks values or equal divisions and adds them through TickList. Value positions go through
 * ScaleValueToPixel, and the measured label widths decide how dense ticks and labels become. The
 * planners choose labels by spacing alone, so DropCrowdedScaleLabels is a second pass over the
 * finished list that blanks labels which overlap or run past the right edge. The reference label
 * width is measured once and shared.
 */
#include "editor/curves/scale/ScaleTicks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "base/strings/NoteNames.h"
#include "editor/curves/axes/ScaleStep.h"
#include "editor/curves/axes/SpectrumAxes.h"
#include "ui/core/text/PFontEngine.h"

namespace {

// One label per 10/7 label widths.
constexpr double kLabelSpacing = 1.4285714;
// Kinds 0 and 10 take a tick as major within this distance of the next major value.
constexpr double kMajorTolerance = 1e-4;
// A runaway axis (a huge maximum, a tiny width) still ends.
constexpr size_t kMostTicks = 8192;
// Slightly above the twelfth root of 2, so twelve multiplications land just past the next octave.
// The semitone loop in OctaveNameTicks therefore takes twelve steps per full octave and its note
// index stays in step.
constexpr double kSemitone = 1.0594631;
constexpr double kANoteBase = 440.0;
constexpr double kCNoteBase = 261.63;
// Just below C4 (261.63), so that NoteName starts a new octave number at C: B3 at about 247 Hz
// falls under it, C4 above it.
constexpr double kOctaveNameBase = 260.0;

const char* const kSixteenths[16] = {"1",    "+1/16",  "+1/8", "+3/16", "+1/4", "+5/16",
                                     "+3/8", "+7/16",  "+1/2", "+9/16", "+5/8", "+11/16",
                                     "+3/4", "+13/16", "+7/8", "+15/16"};

// 0 means not measured yet.
std::atomic<double> gReferenceWidth{0};

// Collects the ticks of one planning run. It keeps references, so the axis and the output vector
// must outlive it.
class TickList {
public:
    TickList(const ScaleAxis& axis, std::vector<ScaleTick>& out) : axis_(axis), out_(out) {}
    // Each call that finds room in the list also counts as a visit, so a loop whose values all
    // miss the frame, and so add nothing, still ends after 16 * kMostTicks rounds.
    bool Full() const { return out_.size() >= kMostTicks || ++visited_ > 16 * kMostTicks; }
    // The tick of the value (unrounded x), kept when inside the frame; its label slot.
    char* Add(double x, bool major) {
        // Rounds to whole pixels counted from the frame's left edge, so a tick keeps its place
        // within the frame when that edge is fractional.
        const double rounded = axis_.left + std::floor(x - axis_.left + 0.5);
        // The right edge itself is outside. Written as a negation so that a NaN position is
        // rejected too.
        if (!(rounded >= axis_.left && rounded < axis_.left + axis_.width)) return nullptr;
        ScaleTick& tick = out_.emplace_back();
        tick.x = static_cast<float>(rounded);
        tick.major = major;
        // Points into the vector's storage: write the label before the next Add, which may
        // reallocate it.
        return tick.label;
    }
    char* AddValue(double value, bool major) { return Add(ScaleValueToPixel(axis_, value), major); }

private:
    const ScaleAxis& axis_;
    std::vector<ScaleTick>& out_;
    mutable size_t visited_ = 0;
};

// Accepts the null slot of a tick outside the frame, so callers can pass on AddValue's result
// unchecked.
void Put(char* slot, const char* format, double value) {
    if (slot != nullptr) std::snprintf(slot, sizeof(ScaleTick::label), format, value);
}

// An exact comparison without tolerance: a value a rounding error away from a multiple does not
// count as whole.
bool IsWhole(double v, double unit) {
    return v == unit * std::floor(v / unit);
}

// Walks the minor steps and marks those that meet the next major value. With v0 = 250, S = 100 and
// s = 20 it starts at 240, which lies left of the visible part, and the first major is 300.
void LinearTicks(const ScaleAxis& axis, const ScaleLabelWidths& widths, TickList& ticks) {
    const LinearScaleSpacing spacing = PlanLinearScaleSpacing(axis, widths.reference);
    // Time axes are planned in milliseconds although their maximum is in seconds;
    // ScaleValueToPixel divides by 1000 again.
    const double scale = axis.kind == FS_TIME_MSEC ? 1000 : 1;
    const double v0 = axis.maximum * axis.low * scale, v1 = axis.maximum * axis.high * scale;
    const double S = spacing.step, s = spacing.minor;
    const double firstTick = v0 - std::fmod(v0, s);
    double firstMajor = v0 - std::fmod(v0, S);
    if (std::fmod(v0, S) > 0) firstMajor += S;
    int majors = 0;
    for (int i = 0; !ticks.Full(); ++i) {
        // Multiplied out from the first tick rather than summed, so rounding errors don't build up
        // along the axis. A NaN step fails the test below and ends the loop.
        const double t = firstTick + i * s;
        if (!(t < v1)) break;
        const double m = firstMajor + majors * S;
        const bool major = std::fabs(t - m) <= kMajorTolerance;
        char* slot = ticks.AddValue(t, major);
        if (!major) continue;
        // Counted before the slot check: a major outside the frame must still advance the expected
        // value, or no later tick would match it.
        ++majors;
        if (slot == nullptr) continue;
        if (axis.kind == FS_TIME_MSEC)
            Put(slot, "%.0f", m);
        else
            FormatLinearScaleLabel(m, spacing.precision, slot, sizeof(ScaleTick::label));
    }
}

// True when c is, within 1e-9, one of the listed whole multiples of d.
bool Multiple(double c, double d, std::initializer_list<int> of) {
    const double q = c / d;
    const double r = std::round(q);
    if (std::fabs(q - r) > 1e-9) return false;
    for (int k : of)
        if (r == k) return true;
    return false;
}

void Log10Ticks(const ScaleAxis& axis, double lw, TickList& ticks) {
    // Pixels per decade; its ratio to the label width lw selects the steps and labels below.
    const double P = ScaleValueToPixel(axis, 10) - ScaleValueToPixel(axis, 1);
    const double lowest = std::pow(axis.maximum, axis.low);
    const double highest = std::pow(axis.maximum, axis.high);
    // Starts at the largest listed decade below the left end, or at 1: a left end of 150 starts at
    // 100. Ticks before the frame are dropped by TickList.
    double d = 1;
    for (double candidate : {10000.0, 1000.0, 100.0, 10.0}) {
        if (candidate < lowest) {
            d = candidate;
            break;
        }
    }
    for (; d < highest && !ticks.Full(); d *= 10) {
        // Wide decades also get the half steps, such as 150 and 250 between 100 and 300.
        const double step = P > 20 * lw ? d / 2 : d;
        for (double c = d; c < 10 * d && c < axis.maximum && !ticks.Full(); c += step) {
            char* slot = nullptr;
            if (c == d) {
                slot = ticks.AddValue(c, true);
                if (P > lw && slot != nullptr)
                    FormatLogScaleLabel(c, slot, sizeof(ScaleTick::label));
                // At this density the step is a whole d, so the loop would pass over 1.5 * d; it
                // is added here as a labelled major, for example 150 after 100.
                if (10 * lw < P && P < 20 * lw && d > 9 && 1.5 * d < axis.maximum) {
                    slot = ticks.AddValue(1.5 * d, true);
                    if (slot != nullptr)
                        FormatLogScaleLabel(1.5 * d, slot, sizeof(ScaleTick::label));
                }
                continue;
            }
            slot = ticks.AddValue(c, false);
            bool labelled = false;
            // Half steps are labelled from 10 upwards only, because FormatLogScaleLabel prints no
            // decimals below 1000 and 1.5 would not read as itself.
            if (P > 40 * lw)
                labelled = c >= 10 || Multiple(c, d, {2, 3, 4, 5, 6, 7, 8, 9});
            else if (P > 17 * lw)
                labelled = (c >= 10 && c <= 5 * d) || Multiple(c, d, {2, 3, 4, 5, 6, 7, 8, 9});
            else if (P > 10 * lw)
                labelled = Multiple(c, d, {2, 3, 4, 5, 6, 8});
            else if (P > 4 * lw)
                labelled = Multiple(c, d, {2, 5});
            if (labelled && slot != nullptr) FormatLogScaleLabel(c, slot, sizeof(ScaleTick::label));
        }
    }
}

void Log2HzTicks(const ScaleAxis& axis, double lw, TickList& ticks) {
    const double P = ScaleValueToPixel(axis, 2) - ScaleValueToPixel(axis, 1);
    const double lowest = std::pow(axis.maximum, axis.low);
    const double highest = std::pow(axis.maximum, axis.high);
    double o = 0.5;
    // The power of two at or below the left end, capped at 2^19: a left end of 300 starts at 256.
    if (lowest >= 1) o = std::exp2(std::min(std::floor(std::log2(lowest)), 19.0));
    const double divisions = P > 16 * lw ? 8 : P > 8 * lw ? 4 : P > 4 * lw ? 2 : 1;
    // n counts octaves from the starting one, not from 1 Hz. As -8 divides by 2 and 4, the
    // starting octave is among those labelled when only every second or fourth is.
    for (int n = -8; o < highest && !ticks.Full(); o *= 2, ++n) {
        const double step = o / divisions;
        for (double c = o; c < 2 * o && c < axis.maximum && !ticks.Full(); c += step) {
            if (c == o) {
                char* slot = ticks.AddValue(c, true);
                const bool labelled =
                    P > 1.5 * lw || (P > 0.7 * lw && n % 2 == 0) || (P > 0.35 * lw && n % 4 == 0);
                if (!labelled || slot == nullptr) continue;
                Put(slot, c >= 1000 ? "%.2fk" : "%.0f", c >= 1000 ? c / 1000 : c);
                continue;
            }
            // Minor ticks stand on whole hertz only: with eight divisions from 4, 4.5 is skipped
            // and 5 kept. The steps are power-of-two fractions, so the exact comparison holds.
            if (c != std::floor(c)) continue;
            Put(ticks.AddValue(c, false), c >= 1000 ? "%.2fk" : "%.0f", c >= 1000 ? c / 1000 : c);
        }
    }
}

void OctaveNameTicks(const ScaleAxis& axis, double lw, TickList& ticks) {
    const bool onA = axis.kind == FS_LOG2_A_OCTAVE;
    const double base = onA ? kANoteBase : kCNoteBase;
    const double P = ScaleValueToPixel(axis, 2) - ScaleValueToPixel(axis, 1);
    const double highest = std::pow(axis.maximum, axis.high);
    const bool semitones = P > 4 * lw;
    // Semitones counted from C, so a walk that starts on A begins at 9.
    int index = onA ? 9 : 0;
    // Each octave start is computed afresh from the base, so the rounding of the semitone factor
    // doesn't carry over from one octave to the next.
    for (int k = -9; k < 200 && !ticks.Full(); ++k) {
        const double o = base * std::exp2(k);
        if (!(o < highest)) break;
        for (double c = o; c < 2 * o && c < axis.maximum && !ticks.Full(); ++index) {
            if (c == o) {
                char* slot = ticks.AddValue(c, true);
                const bool labelled =
                    P > 1.5 * lw || (P > 0.7 * lw && k % 2 == 0) || (P > 0.35 * lw && k % 4 == 0);
                // The lowest octave start has no number.
                if (labelled && slot != nullptr && k >= -8 && k <= 11 &&
                    std::fabs(c - base * std::exp2(k)) <= 0.001)
                    Put(slot, onA ? "A%.0f" : "C%.0f", k + 4);
            } else {
                char* slot = ticks.AddValue(c, false);
                // Notes 0, 4 and 9 are C, E and A, the ones named while the octave is too narrow
                // for all twelve.
                const int note = index % 12;
                const bool labelled =
                    P > 16 * lw || (P > 4 * lw && (note == 0 || note == 4 || note == 9));
                if (labelled && slot != nullptr) NoteName(c, index, slot, sizeof(ScaleTick::label));
            }
            c = semitones ? c * kSemitone : c * 2;
        }
    }
}

// Places ticks by pixel, ignoring the maximum and the visible range. E is how many label widths
// fit in the frame: from 16 all are labelled, from 8 every second, below that every fourth. An
// unknown width (0) gives the sparsest set.
void SixteenthTicks(const ScaleAxis& axis, double fractionWidth, TickList& ticks) {
    const double E = fractionWidth > 0 ? axis.width / fractionWidth : 0;
    const double F = axis.width / 16;
    for (int i = 0; i < 16; ++i) {
        char* slot = ticks.Add(axis.left + i * F, true);
        const bool labelled = E >= 16 || (E >= 8 && i % 2 == 0) || i % 4 == 0;
        if (labelled && slot != nullptr) std::snprintf(slot, 16, "%s", kSixteenths[i]);
    }
}

// Like SixteenthTicks, but each name claims 1.25 widths: a 300 pixel frame with 20 pixel names
// gives E = 12, just enough for all. From 7 the seven natural notes are named, below that every
// fourth semitone.
void SemitoneTicks(const ScaleAxis& axis, double semitoneWidth, TickList& ticks) {
    const double E = semitoneWidth > 0 ? axis.width / semitoneWidth * 0.8 : 0;
    const double v = axis.width / 12;
    for (int i = 0; i < 12; ++i) {
        char* slot = ticks.Add(axis.left + i * v, true);
        bool labelled;
        if (E >= 12)
            labelled = true;
        else if (E >= 7)
            labelled = i == 0 || i == 2 || i == 4 || i == 5 || i == 7 || i == 9 || i == 11;
        else
            labelled = i == 0 || i == 4 || i == 8;
        if (labelled && slot != nullptr) std::snprintf(slot, 16, "%s", kSharpNoteNames[i]);
    }
}

}  // namespace

// Finds the value's fraction of the full axis, then stretches the visible part over the frame. On
// a linear axis to 20000 showing 0.25 to 0.75 in 800 pixels, 10000 is fraction 0.5 and lands 400
// pixels from the left. Values outside the visible part give positions outside the frame. Needs
// high != low and, for the log kinds, a maximum other than 1.
double ScaleValueToPixel(const ScaleAxis& axis, double value) {
    double f = 0;
    switch (axis.kind) {
        case FS_LOG10:
            f = std::log10(std::max(value, static_cast<double>(kLowestLogValue))) /
                std::log10(axis.maximum);
            break;
        case FS_LOG2_HZ:
        case FS_LOG2_A_OCTAVE:
        case FS_LOG2_C_OCTAVE:
            f = std::log2(std::max(value, static_cast<double>(kLowestLogValue))) /
                std::log2(axis.maximum);
            break;
        case FS_TIME_MSEC:
            f = value / 1000 / axis.maximum;
            break;
        default:
            f = value / axis.maximum;
            break;
    }
    return axis.left + axis.width * (f - axis.low) / (axis.high - axis.low);
}

LinearScaleSpacing PlanLinearScaleSpacing(const ScaleAxis& axis, double labelWidth) {
    LinearScaleSpacing spacing;
    const double scale = axis.kind == FS_TIME_MSEC ? 1000 : 1;
    const double D = axis.maximum * (axis.high - axis.low) * scale;
    // The value span that 10/7 label widths cover: 14000 Hz over 700 pixels with 35 pixel labels
    // gives about 1000 Hz per label, or 50 pixels.
    spacing.raw = kLabelSpacing * labelWidth * D / axis.width;
    spacing.step = ScaleStep::RoundUp(spacing.raw, &spacing.precision);
    spacing.minor = ScaleStep::MinorStep(spacing.step);
    return spacing;
}

void PlanScaleTicks(const ScaleAxis& axis, const ScaleLabelWidths& widths,
                    std::vector<ScaleTick>& out) {
    // Cleared before the checks, so an unusable axis leaves an empty list rather than the previous
    // ticks.
    out.clear();
    const bool usable = std::isfinite(axis.maximum) && std::isfinite(axis.left) &&
                        std::isfinite(axis.width) && axis.width > 0 && axis.low >= 0 &&
                        axis.high <= 1 && axis.high > axis.low;
    if (!usable) return;
    TickList ticks(axis, out);
    switch (axis.kind) {
        case FS_LINEAR:
        case FS_PARTIAL_FREQUENCY:
        case FS_TIME_MSEC:
            if (axis.maximum > 0) LinearTicks(axis, widths, ticks);
            break;
        case FS_LOG10:
            // The log kinds divide by the logarithm of the maximum, which is 0 at 1 and negative
            // below.
            if (axis.maximum > 1) Log10Ticks(axis, widths.reference, ticks);
            break;
        case FS_LOG2_HZ:
            if (axis.maximum > 1) Log2HzTicks(axis, widths.reference, ticks);
            break;
        case FS_LOG2_A_OCTAVE:
        case FS_LOG2_C_OCTAVE:
            if (axis.maximum > 1) OctaveNameTicks(axis, widths.reference, ticks);
            break;
        case FS_OCTAVE_FRACTIONS:
            SixteenthTicks(axis, widths.fraction, ticks);
            break;
        case FS_OCTAVE_SEMITONES:
            SemitoneTicks(axis, widths.semitone, ticks);
            break;
    }
}

// Blanks labels but keeps their ticks. A label spans from its tick's x to the right; with a gap of
// 4, one at 100 that is 30 wide lets the next start at 134 but not at 133.
void DropCrowdedScaleLabels(std::vector<ScaleTick>& ticks, double right, double gap,
                            const std::function<double(const char*)>& widthOf) {
    struct Span {
        double left, right;
    };
    std::vector<Span> kept;
    kept.reserve(ticks.size());
    std::vector<size_t> order(ticks.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&ticks](size_t a, size_t b) { return ticks[a].x < ticks[b].x; });
    // Majors claim their room first, so a minor label can't push out a major one; within a pass
    // the leftmost wins.
    for (const bool majors : {true, false}) {
        for (size_t i : order) {
            ScaleTick& tick = ticks[i];
            if (tick.major != majors || tick.label[0] == 0) continue;
            const Span span{tick.x, tick.x + widthOf(tick.label)};
            const bool crowded = std::any_of(kept.begin(), kept.end(), [&](const Span& k) {
                return span.left < k.right + gap && k.left < span.right + gap;
            });
            if (span.right > right || crowded)
                tick.label[0] = 0;
            else
                kept.push_back(span);
        }
    }
}

// p is the number of decimals the step needs, negative for steps of tens, hundreds or thousands.
// 12500 with p = -2 gives "12.5k", while 1250 with p = 0 matches no short form and stays "1250".
void FormatLinearScaleLabel(double v, int p, char* out, size_t size) {
    const bool thousand = IsWhole(v, 1000), hundred = IsWhole(v, 100), whole = IsWhole(v, 1);
    const char* format = nullptr;
    double shown = v / 1000;
    if (v >= 10000) {
        if (p == -3 || thousand)
            format = "%.0fk";
        else if (p == -2)
            format = "%.1fk";
        else if (p == -1)
            format = "%.2fk";
    } else if (v >= 1000) {
        if (p == -3 || thousand)
            format = "%.0fk";
        else if (p == -2 || hundred)
            format = "%.1fk";
        else if (p == -1)
            format = "%.2fk";
    }
    if (format == nullptr) {
        shown = v;
        if (p < 1 || whole)
            format = "%.0f";
        else if (p == 1)
            format = "%.1f";
        else if (p == 2)
            format = "%.2f";
        else
            format = "%.3f";
    }
    std::snprintf(out, size, format, shown);
}

// Shortens only where no digit is lost: 1500 gives "1.5k" and 20000 "20k", but 1250 stays "1250".
void FormatLogScaleLabel(double v, char* out, size_t size) {
    if (v >= 1000 && IsWhole(v, 1000))
        std::snprintf(out, size, "%.0fk", v / 1000);
    else if (v >= 1000 && v < 10000 && IsWhole(v, 100))
        std::snprintf(out, size, "%.1fk", v / 1000);
    else
        std::snprintf(out, size, "%.0f", v);
}

void NoteName(double frequency, int index, char* out, size_t size) {
    // The double remainder wraps negative indices as well: -1 becomes 11.
    const char* name = kSharpNoteNames[((index % 12) + 12) % 12];
    // The first bound at or above the frequency gives the octave: 440 is over 260 but under 520,
    // so b = 1 and the number is 4. Above the last bound the result is "?".
    for (int b = -8; b <= 11; ++b) {
        if (frequency <= kOctaveNameBase * std::exp2(b)) {
            std::snprintf(out, size, "%s%.0f", name, static_cast<double>(b + 3));
            return;
        }
    }
    std::snprintf(out, size, "?");
}

// Returns 0 while there is no font engine and doesn't store that, so a later call measures again.
double ScaleReferenceLabelWidth() {
    double width = gReferenceWidth.load();
    if (width > 0 || !PFontEngine::HasInstance()) return width;
    width = PFontEngine::Instance()->StringWidth("9999");
    gReferenceWidth.store(width);
    return width;
}
