#include "observing/driftspectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace qor::observing {

namespace {

// FFTW's planner is not reentrant.
std::mutex &planMutex()
{
    static std::mutex m;
    return m;
}

// Halves to even, as the spectrum's rounding.
int roundEven(double v) { return ClampToInt(std::nearbyint(v)); }

// The longest period shown, seconds (11.6 days): the bins of a log whose times are damaged
// stay within a few megabytes.
constexpr int kMaxShownPeriod = 1000000;

} // namespace

void ComputeFft(std::vector<double> &re, std::vector<double> &im)
{
    const std::size_t n = re.size();
    if (n == 0 || im.size() != n)
        return;
    fftw_complex *buf = fftw_alloc_complex(n);
    for (std::size_t i = 0; i < n; ++i) {
        buf[i][0] = re[i];
        buf[i][1] = im[i];
    }
    fftw_plan plan;
    {
        std::lock_guard<std::mutex> lock(planMutex());
        plan = fftw_plan_dft_1d(int(n), buf, buf, FFTW_FORWARD, FFTW_ESTIMATE);
    }
    fftw_execute(plan);
    for (std::size_t i = 0; i < n; ++i) {
        re[i] = buf[i][0];
        im[i] = buf[i][1];
    }
    {
        std::lock_guard<std::mutex> lock(planMutex());
        fftw_destroy_plan(plan);
    }
    fftw_free(buf);
}

int TransformLengthFor(std::int32_t n)
{
    int len = 2;
    while (std::int64_t(len) * 2 <= n)
        len *= 2;
    return len;
}

DriftSpectrum ComputeDriftSpectrum(const DriftSeries &series, std::int16_t axis)
{
    DriftSpectrum s;
    const std::int32_t count = std::min<std::int32_t>(series.SampleCount, std::int32_t(series.Times.size()));
    if (count < 2)
        return s;
    const int n = TransformLengthFor(count);
    s.TransformLength = n;
    const std::vector<float> &in = (axis == 0 || axis == 2) ? series.XValues : series.YValues;
    std::vector<double> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        re[std::size_t(i)] = double(in[std::size_t(i)]);
    ComputeFft(re, im);
    const int half = n / 2;
    s.power.assign(std::size_t(half), 0.0);
    s.period.assign(std::size_t(half), 0.0);
    double largest = 0;
    for (int j = 0; j <= half - 2; ++j) {
        const int k = half - j;
        const double p = re[std::size_t(k)] * re[std::size_t(k)] + im[std::size_t(k)] * im[std::size_t(k)];
        s.power[std::size_t(j)] = p;
        largest = std::max(largest, p);
    }
    if (largest > 0 && std::isfinite(largest))
        for (double &p : s.power)
            p /= largest;
    else
        std::fill(s.power.begin(), s.power.end(), 0.0);
    // Sampling step and frequencies in single precision, as the periods were always stepped.
    const float dt = series.TotalDuration / float(count - 1);
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return s;
    const float df = 1.0f / (float(n) * dt);
    float f = 1.0f / (2.0f * dt);
    for (int j = 0; j < half; ++j) {
        s.period[std::size_t(j)] = f > 0.0f ? 1.0 / double(f) : 0.0;
        f = f - df;
    }
    return s;
}

int SpectrumLabelSpacing(int H)
{
    int b = 10 * roundEven(H / 100.0);
    for (int step : {5, 10, 30, 60, 120, 180, 240, 300})
        if (b <= step)
            return step;
    return b;
}

SpectrumPeaks BinSpectrum(const DriftSpectrum &spectrum)
{
    SpectrumPeaks r;
    const std::size_t half = spectrum.power.size();
    if (half == 0)
        return r;
    double longest = 0;
    for (std::size_t j = half; j-- > 0;)
        if (spectrum.power[j] >= 0.01) {
            longest = spectrum.period[j];
            break;
        }
    const double h = longest > 0 ? 1.2 * longest : (2.0 / 3.0) * spectrum.period[half - 1];
    r.H = std::clamp(roundEven(h), 0, kMaxShownPeriod);
    r.SecondBins.assign(std::size_t(r.H) + 1, 0.0);
    for (std::size_t j = 0; j < half; ++j) {
        int o = roundEven(spectrum.period[j]);
        if (o < 1)
            o = 1;
        if (o <= r.H && spectrum.power[j] > r.SecondBins[std::size_t(o)])
            r.SecondBins[std::size_t(o)] = spectrum.power[j];
    }
    for (int m = 1; m <= r.H; ++m) {
        const double v = r.SecondBins[std::size_t(m)];
        for (int i = 0; i < 4; ++i) {
            if (v > r.PeakValues[std::size_t(i)]) {
                for (int k = 3; k > i; --k) {
                    r.PeakValues[std::size_t(k)] = r.PeakValues[std::size_t(k - 1)];
                    r.PeakPeriods[std::size_t(k)] = r.PeakPeriods[std::size_t(k - 1)];
                }
                r.PeakValues[std::size_t(i)] = v;
                r.PeakPeriods[std::size_t(i)] = m;
                break;
            }
        }
    }
    r.LabelSpacing = SpectrumLabelSpacing(r.H);
    return r;
}

QString PeriodLabel(int seconds, bool minutesSeconds)
{
    if (!minutesSeconds)
        return QString::number(seconds);
    const int m = seconds / 60;
    return QString::number(m) + QLatin1Char('m') + QStringLiteral("%1").arg(seconds - 60 * m, 2, 10, QLatin1Char('0')) +
           QLatin1Char('s');
}

} // namespace qor::observing
