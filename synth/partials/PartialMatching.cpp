// Both passes of the pairing use sets sorted by (frequency, index) instead of scans over
// the other set, with the very answers the scans in index order give, for any float
// (duplicates, zeros of either sign, infinities and NaN included).

#include "synth/partials/PartialMatching.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Relative distance larger / smaller - 1.
float Distance(float x, float y) {
    return std::max(x, y) / std::min(x, y) - 1.0f;
}

// The partials that are not NaN as (frequency, index), sorted; -0 and +0 are one
// frequency, as they compare equal.
std::vector<std::pair<float, int32_t>> SortedByFrequency(const float* f, int32_t n) {
    std::vector<std::pair<float, int32_t>> sorted;
    sorted.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int32_t j = 0; j < n; ++j) {
        if (!std::isnan(f[j])) sorted.emplace_back(f[j], j);
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The candidates of a set, answering which one is nearest to a frequency as a scan in index
// order would: the smallest distance that is not NaN, the lower index on equal distances.
//
// For a fixed frequency x the distance to y is monotonic over each of the stretches
// y < x and y >= x of either sign, since each is one quotient of y, and rounding keeps that
// order. So over the sorted finite non-zero candidates the smallest distance of each such
// stretch lies at one of its ends, and the candidates sharing it are a run from that end,
// whose lowest index a range-minimum table gives. Zeros, infinities and NaN (whose distance
// to any finite x is 0, as max and min then answer x) hold one frequency each: their lowest
// index stands for them.
class NearestCandidates {
public:
    NearestCandidates(const float* f, int32_t n, const uint8_t* candidate) : f_(f) {
        std::vector<std::pair<float, int32_t>> finite;
        for (int32_t j = 0; j < n; ++j) {
            if (candidate[j] == 0) continue;
            const int32_t kind = Kind(f[j]);
            if (kind < 0) {
                finite.emplace_back(f[j], j);
            } else if (lowestOfKind_[kind] < 0) {
                lowestOfKind_[kind] = j;
            }
        }
        std::sort(finite.begin(), finite.end());
        keys_.reserve(finite.size());
        finite_.reserve(finite.size());
        for (const auto& [key, j] : finite) {
            keys_.push_back(key);
            finite_.push_back(j);
        }
        positive_ = static_cast<int32_t>(std::lower_bound(keys_.begin(), keys_.end(), 0.0f) -
                                         keys_.begin());
        BuildLowest();
    }

    // The nearest candidate to x and its distance; -1 (distance 0) when there is none.
    int32_t Nearest(float x, float* distance) const {
        best_ = -1;
        bestDistance_ = 0.0f;
        if (!std::isnan(x)) {
            for (int32_t j : lowestOfKind_) {
                if (j >= 0) Consider(x, j);
            }
            const auto m = static_cast<int32_t>(keys_.size());
            const auto split = static_cast<int32_t>(
                std::lower_bound(keys_.begin(), keys_.end(), x) - keys_.begin());
            const int32_t first = std::min(split, positive_);
            const int32_t second = std::max(split, positive_);
            ConsiderStretch(x, 0, first);
            ConsiderStretch(x, first, second);
            ConsiderStretch(x, second, m);
        }
        *distance = bestDistance_;
        return best_;
    }

private:
    // -1 for a finite non-zero frequency, else its kind: NaN, -inf, -0, +0, +inf.
    static int32_t Kind(float y) {
        if (std::isnan(y)) return 0;
        if (std::isinf(y)) return y < 0 ? 1 : 4;
        if (y == 0.0f) return std::signbit(y) ? 2 : 3;
        return -1;
    }

    void Consider(float x, int32_t j) const {
        const float d = Distance(x, f_[j]);
        if (std::isnan(d)) return;
        if (best_ < 0 || d < bestDistance_ || (d == bestDistance_ && j < best_)) {
            best_ = j;
            bestDistance_ = d;
        }
    }

    // Sorted positions [lo, hi), over which the distance to x is monotonic.
    void ConsiderStretch(float x, int32_t lo, int32_t hi) const {
        if (lo >= hi) return;
        const float low = Distance(x, keys_[lo]);
        const float high = Distance(x, keys_[hi - 1]);
        if (low <= high) {
            Consider(x, Lowest(lo, RunEnd(x, low, lo, hi - 1, 1)));
        } else {
            Consider(x, Lowest(RunEnd(x, high, hi - 1, lo, -1), hi - 1));
        }
    }

    // The last sorted position from `from` towards `limit` (step +1 or -1) of the run at
    // distance d from x that starts at `from`: steps doubling while the run goes on, then
    // halving, so that a short run costs a few distances.
    int32_t RunEnd(float x, float d, int32_t from, int32_t limit, int32_t step) const {
        int32_t inside = from;  // known to be in the run
        int32_t reach = 1;
        for (;;) {
            const int32_t left = (limit - inside) * step;  // positions beyond inside
            if (left == 0) return inside;
            const int32_t next = inside + step * std::min(reach, left);
            if (Distance(x, keys_[next]) != d) {
                // The run ends between inside and next (next excluded).
                int32_t outside = next;
                while ((outside - inside) * step > 1) {
                    const int32_t mid = inside + (outside - inside) / 2;
                    if (Distance(x, keys_[mid]) == d)
                        inside = mid;
                    else
                        outside = mid;
                }
                return inside;
            }
            inside = next;
            reach *= 2;
        }
    }

    void BuildLowest() {
        const auto m = static_cast<int32_t>(finite_.size());
        int32_t levels = 1;
        while ((1 << levels) <= m) ++levels;
        lowest_.assign(static_cast<size_t>(levels) * static_cast<size_t>(m), 0);
        for (int32_t k = 0; k < m; ++k) lowest_[k] = finite_[k];
        for (int32_t level = 1; level < levels; ++level) {
            const int32_t half = 1 << (level - 1);
            const int32_t* below = lowest_.data() + static_cast<size_t>(level - 1) * m;
            int32_t* row = lowest_.data() + static_cast<size_t>(level) * m;
            for (int32_t k = 0; k + 2 * half <= m; ++k)
                row[k] = std::min(below[k], below[k + half]);
        }
    }

    // The lowest index among sorted positions lo to hi (both included).
    int32_t Lowest(int32_t lo, int32_t hi) const {
        int32_t level = 0;
        while ((2 << level) <= hi - lo + 1) ++level;
        const int32_t* row = lowest_.data() + static_cast<size_t>(level) * finite_.size();
        return std::min(row[lo], row[hi - (1 << level) + 1]);
    }

    const float* f_;
    std::vector<int32_t> finite_;  // finite non-zero candidates by (frequency, index)
    std::vector<float> keys_;      // their frequencies
    int32_t positive_ = 0;         // the first positive one
    int32_t lowestOfKind_[5] = {-1, -1, -1, -1, -1};
    // Level l, position k: the lowest index of sorted positions k to k + 2^l - 1.
    std::vector<int32_t> lowest_;
    mutable int32_t best_ = -1;
    mutable float bestDistance_ = 0.0f;
};

}  // namespace

void MatchFrequencies(const float* a, int32_t na, const float* b, int32_t nb, float matchDistance,
                      PartialMatch& match) {
    match.pairA.SetCount(0);
    match.pairB.SetCount(0);
    match.deaths.SetCount(0);
    match.births.SetCount(0);
    std::vector<uint8_t> takenA(static_cast<size_t>(std::max(na, 0)), 0);
    std::vector<uint8_t> takenB(static_cast<size_t>(std::max(nb, 0)), 0);
    auto pair = [&](int32_t i, int32_t j) {
        match.pairA.AddItem(i);
        match.pairB.AddItem(j);
        takenA[i] = 1;
        takenB[j] = 1;
    };

    // Exact frequencies. A partial of B is paired once: two partials of A at the same
    // frequency would otherwise share one partial of B and two ids one oscillator. Only this
    // pass takes partials of B, in index order within each frequency, so the first free one
    // of a frequency is the one after those its run gave out already.
    {
        const std::vector<std::pair<float, int32_t>> sorted = SortedByFrequency(b, nb);
        const auto m = static_cast<int32_t>(sorted.size());
        std::vector<int32_t> next(sorted.size());
        for (int32_t k = 0; k < m; ++k) next[k] = k;
        auto below = [](const std::pair<float, int32_t>& entry, float f) {
            return entry.first < f;
        };
        for (int32_t i = 0; i < na; ++i) {
            const float f = a[i];
            if (std::isnan(f)) continue;
            const auto run = static_cast<int32_t>(
                std::lower_bound(sorted.begin(), sorted.end(), f, below) - sorted.begin());
            if (run == m) continue;
            const int32_t k = next[run];
            if (k < m && sorted[k].first == f) {
                pair(i, sorted[k].second);
                next[run] = k + 1;
            }
        }
    }

    // Mutual nearest neighbours among the partials the exact pass left free; the candidates
    // stay those through the pass.
    if (matchDistance > 0.0f) {
        std::vector<uint8_t> candidateA(takenA.size());
        std::vector<uint8_t> candidateB(takenB.size());
        for (size_t i = 0; i < takenA.size(); ++i) candidateA[i] = takenA[i] == 0;
        for (size_t j = 0; j < takenB.size(); ++j) candidateB[j] = takenB[j] == 0;
        const NearestCandidates nearA(a, na, candidateA.data());
        const NearestCandidates nearB(b, nb, candidateB.data());
        for (int32_t i = 0; i < na; ++i) {
            if (takenA[i] != 0) continue;
            float f = 0.0f;
            const int32_t e = nearB.Nearest(a[i], &f);
            if (e < 0) continue;
            float ignored = 0.0f;
            const int32_t o = nearA.Nearest(b[e], &ignored);
            if (o == i) {
                // Otherwise g below would be e again, at distance f.
                if (f <= matchDistance && takenB[e] == 0) pair(i, e);
                continue;
            }
            float h = 0.0f;
            const int32_t g = o >= 0 ? nearB.Nearest(a[o], &h) : -1;
            // o may already hold this very pair from an earlier i.
            if (g == e && h <= matchDistance && takenA[o] == 0 && takenB[e] == 0) pair(o, e);
        }
    }

    for (int32_t i = 0; i < na; ++i) {
        if (takenA[i] == 0) match.deaths.AddItem(i);
    }
    for (int32_t j = 0; j < nb; ++j) {
        if (takenB[j] == 0) match.births.AddItem(j);
    }
}
