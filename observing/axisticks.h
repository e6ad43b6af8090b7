#pragma once
// The labels of the observing tools' charts (the focus figures, the drift plot, its spectrum):
// ticks at round steps, written with the decimals that tell them apart, each label reading
// the value of its tick.

namespace qor::observing {

// The labelled ticks of a chart axis: `count` values first, first + step, ..., each written
// with `decimals` decimals.
struct AxisTicks {
    double first = 0;
    double step = 1;
    int count = 0;
    int decimals = 0;
};
// The ticks of the values lo..hi at a round step (1, 2 or 5 times a power of ten, not below
// `smallestStep`): the finest step that gives at most `maxLabels` of them, written with the
// decimals that tell them apart and at least `minDecimals` (the image numbers 1..n step by
// whole numbers; the focus figures show one decimal, more when the range is narrower).
AxisTicks RoundAxisTicks(double lo, double hi, int maxLabels, double smallestStep, int minDecimals);

// The decimals (at least `minDecimals`) that write the multiples of `step` apart and, when a
// decimal can, exactly: 0.25 needs 2, 0.005 needs 3, a third 2 (0.33, 0.67).
int StepDecimals(double step, int minDecimals);

} // namespace qor::observing
