#pragma once
// The 1-2-5 series of label steps (0.001 .. 10000) that the ruler and the value labels
// space their labels by, each with the number of decimals its labels need (negative for
// steps of ten and more: -1 for tens, -2 for hundreds ...), and the minor step that
// divides a major step into ticks.

namespace ScaleStep {

// The smallest step of the series strictly greater than the raw step (0.001 below it,
// 10000 from 5000 on), with its precision code when asked.
double RoundUp(double rawStep, int* precision = nullptr);

// Half a step of 10^k, else the power of ten below the step (2 and 5 x 10^k); 50000 for
// 100000, 10000 for 20000 and 50000, 100000 for anything else.
double MinorStep(double step);

}  // namespace ScaleStep
