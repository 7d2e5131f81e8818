#include "engine/render/ThreadTuner.h"

#include <algorithm>

namespace {

// A try must be this much faster per unit to be kept: the measurements are noisy, and
// moving the voices to other cores costs some of what a small gain would bring.
constexpr double kKeepBelow = 0.97;
// A try slower than this, against the count in use, ends at once.
constexpr double kAbandonAbove = 2.0;
// A change of the time per unit beyond this factor means the machine changed (a load came
// or went): both directions are tried soon again.
constexpr double kChangedBy = 1.3;
// Work beyond this factor of the usual (notes struck or released) starts afresh.
constexpr double kWorkChangedBy = 2.0;
// Weight of a new batch in the running mean.
constexpr double kMeanWeight = 1.0 / 8.0;

}  // namespace

void ThreadTuner::Restart(int32_t cautious, int32_t most) {
    current_ = std::clamp(cautious, 1, most);
    perUnit_ = confirmedPerUnit_ = work_ = 0.0;
    trying_ = 0;
    untilUp_ = untilDown_ = upInterval_ = downInterval_ = kFirstInterval;
}

int32_t ThreadTuner::Choose(int32_t cautious, int32_t most) {
    most = std::clamp(most, 1, kMaxThreads);
    if (current_ == 0) Restart(cautious, most);
    current_ = std::min(current_, most);
    if (trying_ != 0) {
        if (trying_ <= most) return trying_;
        trying_ = 0;
    }
    untilUp_ = std::max(untilUp_ - 1, 0);
    untilDown_ = std::max(untilDown_ - 1, 0);
    const bool upDue = current_ < most && untilUp_ == 0;
    const bool downDue = current_ > 1 && untilDown_ == 0;
    if (!upDue && !downDue) return current_;
    // Both due: the other way than last time.
    const bool up = upDue && (!downDue || !lastTryUp_);
    trying_ = current_ + (up ? 1 : -1);
    tryLeft_ = kTryBatches;
    trySum_ = 0.0;
    tryCounted_ = 0;
    return trying_;
}

void ThreadTuner::Record(int32_t threads, int64_t work, int64_t nanos) {
    if (current_ == 0 || work <= 0 || nanos < 0) return;
    const auto units = static_cast<double>(work);
    if (work_ > 0.0 && (units > kWorkChangedBy * work_ || units * kWorkChangedBy < work_)) {
        // What was measured was for other work: the next batch starts from the cost model.
        current_ = 0;
        return;
    }
    const double perUnit = static_cast<double>(nanos) / units;
    if (trying_ != 0 && threads != trying_) {
        // The batch could not use the count tried (too few voices): no verdict.
        (trying_ > current_ ? untilUp_ : untilDown_) = kFirstInterval;
        trying_ = 0;
    }
    if (trying_ != 0) {
        // The first batch of a try moves voices to other cores: not counted.
        if (--tryLeft_ < kTryBatches - 1) {
            trySum_ += perUnit;
            ++tryCounted_;
            if (perUnit_ > 0.0 && perUnit > kAbandonAbove * perUnit_) tryLeft_ = 0;
        }
        if (tryLeft_ <= 0) FinishTry();
        return;
    }
    if (threads < current_ && threads >= 1) {
        // No more threads could be used (too few voices): the count is what was used.
        current_ = threads;
        perUnit_ = confirmedPerUnit_ = 0.0;
    }
    if (threads != current_) return;
    if (perUnit_ == 0.0) {
        perUnit_ = confirmedPerUnit_ = perUnit;
        work_ = units;
        return;
    }
    perUnit_ += (perUnit - perUnit_) * kMeanWeight;
    work_ += (units - work_) * kMeanWeight;
    if (perUnit_ > kChangedBy * confirmedPerUnit_ || perUnit_ * kChangedBy < confirmedPerUnit_) {
        confirmedPerUnit_ = perUnit_;
        upInterval_ = downInterval_ = kFirstInterval;
        untilUp_ = std::min(untilUp_, kFirstInterval);
        untilDown_ = std::min(untilDown_, kFirstInterval);
    }
}

void ThreadTuner::FinishTry() {
    const bool up = trying_ > current_;
    lastTryUp_ = up;
    int32_t& interval = up ? upInterval_ : downInterval_;
    int32_t& until = up ? untilUp_ : untilDown_;
    const bool faster =
        tryCounted_ > 0 && perUnit_ > 0.0 && trySum_ / tryCounted_ < kKeepBelow * perUnit_;
    if (faster) {
        current_ = trying_;
        perUnit_ = confirmedPerUnit_ = trySum_ / tryCounted_;
        // On the same way soon; back only after the other direction's own wait.
        interval = kFirstInterval;
        until = kFirstInterval;
        int32_t& otherUntil = up ? untilDown_ : untilUp_;
        otherUntil = std::max(otherUntil, up ? downInterval_ : upInterval_);
    } else {
        interval = std::min(interval * 2, kLongestInterval);
        until = interval;
    }
    trying_ = 0;
}
