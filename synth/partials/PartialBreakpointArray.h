#pragma once
// The timeline of a spectrum: breakpoints, each a complete Partials at a position from 0
// to 1. The analysis follows every partial from one breakpoint to the next by frequency and
// gives it a stable id (its oscillator slot), so that interpolating at a position is one
// multiply-add per value and a partial's phase runs on across breakpoints; unmatched
// partials fade in (births) or out (deaths). Noise segments are interpolated separately.
//
// Interpolation runs on the rendering thread under the sound's lock and never allocates
// once the target set and its noise segments have grown to size. Breakpoints are changed
// and analysed by the editors; callers keep edits apart from interpolation.
//
// Ownership: the first breakpoint belongs to the array's owner and is never deleted by the
// array; the others are deleted when the array removes them.

#include <cstdint>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/containers/TList.h"
#include "synth/partials/PartialMatching.h"
#include "synth/partials/Partials.h"

class NoiseSegment;
class PBuffer;
class ParameterSource;
struct VoiceContext;

class PartialBreakpointArray {
public:
    static constexpr uint32_t kTag = FourCC("PBrk");
    static constexpr uint32_t kOptionsTag = FourCC("PBro");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kSimple = 0;
    static constexpr int32_t kAdvanced = 1;
    // Floats of interpolation data per block of 8 ids: start and delta of amplitude and
    // frequency; start and delta of the phase (sine-table units).
    static constexpr int32_t kDataFloats = 32;
    static constexpr int32_t kPhaseFloats = 16;
    // Points of an interpolated noise segment.
    static constexpr int32_t kNoisePoints = 160;

    PartialBreakpointArray() = default;
    ~PartialBreakpointArray();
    PartialBreakpointArray(const PartialBreakpointArray&) = delete;
    PartialBreakpointArray& operator=(const PartialBreakpointArray&) = delete;

    // 'PBrk': the options and every breakpoint's 'Part' chunk. Unflatten: -1 (array
    // unchanged) on a wrong tag or version, a breakpoint count the data cannot hold, or a
    // breakpoint that fails to read. On success the list holds the breakpoints read, the
    // first of which then belongs to the caller; the old breakpoints are taken out of the
    // list without being deleted (the caller empties the array with MakeEmpty before).
    // Unflatten analyses what it read, unless analyse is false: a read that only checks
    // the chunk, whose breakpoints are thrown away, needs no interpolation data.
    void Flatten(PBuffer& buffer) const;
    int32_t Unflatten(PBuffer& buffer, bool analyse = true);
    // 'PBro': interpolation type and match distance only.
    void FlattenOptions(PBuffer& buffer) const;
    int32_t UnflattenOptions(PBuffer& buffer);

    // Rebuilds the interpolation data of every breakpoint; returns the id count.
    int32_t AnalyzeBreakpoints(int32_t ignored = 0);
    // Analyses sets that are not an array's (a timeline built aside, before any lock) as an
    // array with these settings analyses its own; answers the id count. The sets stay the
    // caller's.
    static int32_t AnalyzeSets(const std::vector<Partials*>& sets, int32_t interpolationType,
                               float matchDistance);
    // The largest number of ids any segment needs: the partials a target must hold.
    int32_t GetIdCount() const { return idCount; }
    // The largest segment id count over all breakpoints.
    int32_t GetHighestPartialId() const;

    // Interpolates at the timeline parameter's value for the note (in percent); nothing
    // without a parameter. The NoFlag form leaves the phases alone.
    void InterpolateForVoice(const VoiceContext* context, Partials& target, uint8_t note);
    void InterpolateForVoiceNoFlag(const VoiceContext* context, Partials& target, uint8_t note);
    // Target amplitudes, target frequencies and (with phases) phases for position x. The
    // target should hold block storage for GetIdCount partials; only the blocks it holds
    // are written and its count is limited to them.
    void InterpolateIntoNext(float x, Partials& target, bool withPhases);
    // Replaces the target's noise segments with those interpolated at x, reusing segment
    // objects and point storage.
    void InterpolateNoiseSegments(float x, Partials& target, bool unused = false);

    // Inserts a breakpoint holding the spectrum at x after the last breakpoint before x (a
    // copy of that one with copyFlag or when it is the last); returns its index, or 0 when
    // no breakpoint lies before x.
    int32_t InsertBreakpointAt(float x, bool copyFlag, bool breakpointFlag);
    // A new empty breakpoint at x, inserted after the last breakpoint before x (appended
    // when there is none); not analysed.
    Partials* GetBreakpointAt(float x, bool breakpointFlag);
    // Clamps positions into [0, 1], sorts, and drops (and deletes) breakpoints so that at
    // most two share a position, one remains at 0 and one at 1. The breakpoint that was
    // first on entry is taken out of the list if need be but never deleted.
    void CheckConsistency();
    // Deletes and removes every breakpoint but the first.
    void MakeEmpty();

    ParameterSource* timelineParameter = nullptr;
    TList<Partials*> breakpoints;
    int32_t interpolationType = kAdvanced;
    // Largest relative frequency distance (larger / smaller - 1) at which two partials are
    // paired by proximity.
    float matchDistance = 0.05f;
    int32_t idCount = 0;

private:
    using Match = PartialMatch;

    void MatchPartials(Partials& a, Partials& b, Match& match);
    void FillInterpolationDataFromIds(Partials& a, const Partials& b, const TArray<int32_t>& ids,
                                      const TArray<int32_t>& newIds);
    void AnalyzeBreakpointFillInterpolationData(Partials& a, const Partials& b);
    void InterpolateSegment(float u, const Partials& a, Partials& target, bool withPhases);
    void DoInterpolateNoise(float u, Partials& a, Partials& b, Partials& target, bool unused);
    void InterpolateNoiseSegmentPair(float u, const NoiseSegment& a, const NoiseSegment& b,
                                     NoiseSegment& out);
    // A segment object for a target: a spare one when there is one.
    NoiseSegment* TakeSegment();
    // Moves the target's segments to the spares.
    void ReleaseSegments(Partials& target);

    // Segment objects taken back from targets, ready for reuse.
    TList<NoiseSegment*> spareSegments;
};
