/*
 * Keeps a per-thread pointer to the outermost open budget, which Take charges; a nested budget
 * leaves the pointer alone when it opens and closes.
 */
#include "synth/curves/CurveTableBudget.h"

namespace {

thread_local CurveTableBudget* gOpen = nullptr;

}  // namespace

CurveTableBudget::CurveTableBudget(int64_t entries) : owner_(gOpen == nullptr), left_(entries) {
    if (owner_) gOpen = this;
}

CurveTableBudget::~CurveTableBudget() {
    if (owner_) gOpen = nullptr;
}

bool CurveTableBudget::Take(int64_t n) {
    if (gOpen == nullptr || n <= 0) return true;
    if (n > gOpen->left_) return false;
    gOpen->left_ -= n;
    return true;
}
