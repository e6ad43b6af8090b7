#pragma once
// The frequency spectrum of a drift series: the unscaled forward DFT of its first N samples
// (N the largest power of two not above the sample count), the normalised power and period
// of each bin, its binning by whole seconds of period and the four largest peaks.
#include "observing/guidinglog.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace qor::observing {

// X[k] = Σ x[n]·e^(−2πi·kn/N), unscaled, in place, any length N ≥ 1 (FFTW, double precision,
// FFTW_ESTIMATE plans). re and im have the same length.
void ComputeFft(std::vector<double> &re, std::vector<double> &im);

struct DriftSpectrum {
    int TransformLength = 0;     // N
    std::vector<double> power;   // N/2 entries, 0..1; entry j is bin N/2 − j
    std::vector<double> period;  // seconds
};

// Largest power of two not above n (n ≥ 2).
int TransformLengthFor(std::int32_t n);

// The spectrum of X (axis 0 or 2) or Y (any other axis), as read. Empty (TransformLength 0)
// below 2 samples. When every power is 0 the powers stay 0; a zero total duration gives
// periods of 0.
DriftSpectrum ComputeDriftSpectrum(const DriftSeries &series, std::int16_t axis);

struct SpectrumPeaks {
    int H = 0;                                // last whole second shown
    std::vector<double> SecondBins;           // 0..H
    std::array<int, 4> PeakPeriods{};         // largest first; 0 = empty slot
    std::array<double, 4> PeakValues{};
    int LabelSpacing = 5;                     // B
};
SpectrumPeaks BinSpectrum(const DriftSpectrum &spectrum);
// x-axis label spacing B for a range H.
int SpectrumLabelSpacing(int H);
// "125" or, with minutes and seconds, "2m05s".
QString PeriodLabel(int seconds, bool minutesSeconds);

} // namespace qor::observing
