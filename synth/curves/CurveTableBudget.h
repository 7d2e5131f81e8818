#pragma once
// Bounds the random-table entries that one load may build. A stored curve asks for its
// table by count, so a small file of many curves could otherwise make a load build
// gigabytes before the first sound. The outermost budget open on a thread is the one
// charged; curves read while none is open are bounded only by their own limit.

#include <cstdint>

class CurveTableBudget {
public:
    // Sixteen megabytes of tables: far beyond what any sound made in the editor holds.
    static constexpr int64_t kEntriesPerLoad = int64_t{1} << 22;

    explicit CurveTableBudget(int64_t entries = kEntriesPerLoad);
    ~CurveTableBudget();
    CurveTableBudget(const CurveTableBudget&) = delete;
    CurveTableBudget& operator=(const CurveTableBudget&) = delete;

    // Takes n entries from the open budget: false, taking nothing, when fewer are left.
    static bool Take(int64_t n);

private:
    bool owner_;
    int64_t left_;
};
