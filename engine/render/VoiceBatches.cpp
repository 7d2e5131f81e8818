/*
 * Estimates what voices cost and cuts a sub-block's voices into jobs. PlanJobs sums the costs,
 * derives a thread count from the total and leaves the cutting to PlanJobsOn, which also serves
 * callers that chose a count themselves.
 */
#include "engine/render/VoiceBatches.h"

#include <algorithm>
#include <cstdint>

namespace voicebatches {

int64_t VoiceCost(int32_t partials, int32_t frames, bool fresh) {
    // With the present constants this is 37500, so two fresh voices pay for one thread.
    if (fresh) return std::max(kMinJobCost, kWorkPerThread / 2);
    return int64_t{std::max(partials, 0)} * std::max(frames, 1) + kVoiceFixedCost;
}

int32_t PaidThreads(int64_t total, int64_t perThread) {
    const int64_t paid = total / std::max<int64_t>(perThread, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(paid, 1, INT32_MAX));
}

Plan PlanJobs(const int64_t* costs, int32_t count, int32_t maxThreads, int32_t* jobStarts) {
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) total += costs[i];
    return PlanJobsOn(costs, count, std::min(PaidThreads(total, kWorkPerThread), maxThreads),
                      jobStarts);
}

Plan PlanJobsOn(const int64_t* costs, int32_t count, int32_t threads, int32_t* jobStarts) {
    Plan plan;
    if (count <= 0) {
        jobStarts[0] = 0;
        return plan;
    }
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) total += costs[i];
    plan.threads = std::clamp(threads, 1, count);
    // For 800000 units on 4 threads the target is 800000 / 32 = 25000; for 200000 it would be
    // 6250, so the minimum of 10000 holds.
    const int64_t target = std::max(kMinJobCost, total / (int64_t{plan.threads} * kJobsPerThread));
    int64_t sum = 0;
    jobStarts[0] = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum += costs[i];
        if (sum >= target || i == count - 1) {
            jobStarts[++plan.jobs] = i + 1;
            sum = 0;
        }
    }
    plan.threads = std::min(plan.threads, plan.jobs);
    return plan;
}

}  // namespace voicebatches
