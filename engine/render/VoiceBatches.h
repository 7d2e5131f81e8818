#pragma once
// VoiceBatches: how a sub-block's voices are spread over the render threads. Each voice
// has an estimated cost (partials times frames, plus a fixed cost for its pass through
// the graph); the cautious plan uses only as many threads as the work surely pays for,
// since waking a thread and joining it costs some microseconds (ThreadTuner measures from
// there what pays on the machine as it is), and groups light voices that follow one
// another into one job, so that a job is worth claiming and neighbouring voices, whose
// records share cache lines, mostly render on the same thread. Heavy voices stay one job
// each, so that the threads can even out the load as they claim them.

#include <cstdint>

namespace voicebatches {

// Work units: about 0.4 ns each on the machines measured (one partial for one frame; the
// basic sound's voices render some 1000 partials, the default sound's some 100).
inline constexpr int64_t kVoiceFixedCost = 2000;
// A thread joins only for this much work: some 30 us, well above what waking and joining
// it costs, even on a busy machine, where a thread that joins for less slows the batch.
inline constexpr int64_t kWorkPerThread = 75000;
// A job is at least this much work (some 4 us), unless the voices run out: only voices
// of a few tens of partials are grouped. Larger jobs were measured slower on a busy
// machine, where a thread that is stopped in the middle of a job holds up its batch.
inline constexpr int64_t kMinJobCost = 10000;
// Jobs aimed at per thread, so that threads that start late or run slow are evened out:
// voices of the basic and of the default sound stay one job each.
inline constexpr int32_t kJobsPerThread = 8;

// The cost of a voice with the partials it rendered in its last sub-block; a voice that
// has not rendered yet counts as half a thread's work, so that a chord just struck is
// spread widely rather than bunched while its cost is unknown.
int64_t VoiceCost(int32_t partials, int32_t frames, bool fresh);

// The threads `total` units pay for at `perThread` units a thread: at least 1.
int32_t PaidThreads(int64_t total, int64_t perThread);

struct Plan {
    int32_t threads = 1;  // the caller counted
    int32_t jobs = 0;
};

// Splits costs[0..count) into jobs of neighbouring voices for at most maxThreads threads.
// jobStarts receives jobs + 1 entries (room for count + 1): job j is voices
// [jobStarts[j], jobStarts[j + 1]).
Plan PlanJobs(const int64_t* costs, int32_t count, int32_t maxThreads, int32_t* jobStarts);
// The same for `threads` threads whatever the work pays for (no more than there are jobs).
Plan PlanJobsOn(const int64_t* costs, int32_t count, int32_t threads, int32_t* jobStarts);

}  // namespace voicebatches
