/*
 * Turns a drift series into the points, fitted lines and labels of a plot, and moves the time
 * window through which the series is seen. The pan and zoom functions change only the view fields
 * of DriftSeries; BuildDriftPlot then reads those fields to choose the samples and writes
 * VisibleSpan back, so a plot must be rebuilt after each move. The moves return false and change
 * nothing when the series is empty. Sample times are expected in ascending order throughout.
 */
#include "observing/driftplot.h"

#include <algorithm>
#include <cmath>

namespace qor::observing {

using core::IntKey;
using core::SngKey;

namespace {

// With more visible samples than this, and a known plot width, a column is thinned to two points
// at most per pixel column.
constexpr std::int32_t kMaxRows = 32767;

QString fixed(double v, int decimals, QChar decimal)
{
    QString t = QString::number(v, 'f', decimals);
    if (decimal != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), decimal);
    return t;
}

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int nearestInt(double v) { return ClampToInt(std::nearbyint(v)); }

// The window's common finish: end from start and width, global flag.
void finish(DriftSeries &d, bool setEnd)
{
    // With setEnd the end follows from start and width and is cut at the last sample; without it
    // the caller has already placed the end. The width is then taken again from the two ends, so a
    // cut end narrows the view: start 80, width 50 and last time 100 give an end of 100 and a
    // width of 20.
    const float t1 = d.firstTime(), tn = d.lastTime();
    if (setEnd) {
        d.ViewEnd = d.ViewStart + d.ViewWidth;
        if (d.ViewEnd > tn)
            d.ViewEnd = tn;
    }
    d.IsGlobalView = 0;
    d.ViewWidth = d.ViewEnd - d.ViewStart;
    if (d.ViewStart <= t1 && d.ViewEnd >= tn)
        d.IsGlobalView = -1;
}

void clampStart(DriftSeries &d)
{
    d.ViewStart = std::clamp(d.ViewStart, d.firstTime(), d.lastTime());
}

} // namespace

DriftPlotSettings DriftPlotSettings::fromStore(core::ParamStore &p)
{
    DriftPlotSettings s;
    s.resolution = p.get(SngKey::Tracking_test_resolution);
    s.delta = p.get(SngKey::Tracking_test_delta);
    s.regression = p.get(IntKey::Tracking_test_regression) == 1;
    s.normRegression = p.get(IntKey::Tracking_test_norm_regression) != 0;
    s.centerVertical = p.get(IntKey::Tracking_test_center_vertical) == 1;
    s.scaleAuto = p.get(IntKey::Tracking_test_scale_auto) == 1;
    s.scaleMaxOk = p.get(IntKey::Tracking_test_scale_max_ok) != 0;
    s.scaleMinOk = p.get(IntKey::Tracking_test_scale_min_ok) != 0;
    // Limits entered the wrong way round are exchanged in the store itself, so the correction
    // lasts: a minimum of 5 and a maximum of 2 become 2 and 5. The limits are copied into `s` only
    // after this, to pick up the exchanged values.
    if (s.scaleMaxOk && s.scaleMinOk && !s.scaleAuto &&
        p.get(SngKey::Tracking_test_scale_min) > p.get(SngKey::Tracking_test_scale_max)) {
        const float lo = p.get(SngKey::Tracking_test_scale_max);
        p.set(SngKey::Tracking_test_scale_max, p.get(SngKey::Tracking_test_scale_min));
        p.set(SngKey::Tracking_test_scale_min, lo);
    }
    s.scaleMax = p.get(SngKey::Tracking_test_scale_max);
    s.scaleMin = p.get(SngKey::Tracking_test_scale_min);
    return s;
}

int ScaleDivisions(float r)
{
    // The range is scaled once and then compared exactly with the table: 2400 becomes 24 and gets
    // 8 divisions, while 50 is in no row and gets the default 10.
    if (r < 1)
        r *= 10;
    else if (r > 100)
        r /= 100;
    struct Row {
        int divisions;
        std::initializer_list<int> ranges;
    };
    static const Row rows[] = {
        {12, {3, 6, 12, 36, 48, 72, 96, 98}}, {7, {7, 14, 21, 28, 35, 42, 56, 84}}, {8, {8, 16, 24, 32, 64}},
        {9, {9, 18, 27, 45, 54, 63, 81}},     {11, {11, 22, 33, 44, 66, 88, 99}},   {13, {13, 26, 39, 52, 78}},
        {17, {17, 34, 68}},                   {19, {19, 38, 76, 95}},
    };
    for (const Row &row : rows)
        for (int v : row.ranges)
            if (r == float(v))
                return row.divisions;
    return 10;
}

QString TimeLabel(float t, float step)
{
    // The step between labels, not the time itself, picks the format, so all labels of one axis
    // look alike.
    if (step <= 60) {
        int m = 0, s = 0;
        MinutesSeconds(t, m, s);
        return QString::number(m) + QLatin1Char('m') + QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0')) +
               QLatin1Char('s');
    }
    if (step <= 90) {
        const double minutes = std::floor(double(t) / 60.0);
        int m = ClampToInt(minutes);
        // Seconds are rounded to the nearest ten, which can reach 60 and must carry: t = 118
        // leaves 58 s after one minute, rounds to 60 and is written 2m0s.
        int s = 10 * nearestInt((double(t) - 60.0 * minutes) / 10.0);
        if (s > 59) {
            s = 0;
            ++m;
        }
        return QString::number(m) + QLatin1Char('m') + QString::number(s) + QLatin1Char('s');
    }
    return QString::number(nearestInt(t / 60.0)) + QLatin1Char('m');
}

DriftPlotModel BuildDriftPlot(DriftSeries &d, const DriftPlotSettings &s, int axis,
                              const std::array<QString, 3> &amplitudeLabels, QChar decimal, int columnsWide)
{
    DriftPlotModel m;
    // The smaller of the two counts guards the reads of Times. The value vectors are indexed
    // without a check and must be at least as long.
    const std::int32_t n = std::min<std::int32_t>(d.SampleCount, std::int32_t(d.Times.size()));
    if (n < 1)
        return m;
    // For these two layouts the values are taken as they are, without the resolution setting, and
    // the pixel controls are disabled.
    if (d.LogLayout == LayoutGuideMaster || d.LogLayout == LayoutNone) {
        m.factor = 1;
        m.pixelControlsEnabled = false;
    } else {
        m.factor = s.resolution;
    }
    if (s.delta != 0) {
        // The factor grows as the cosine shrinks: a delta of 60 has cosine 0.5 and doubles it, for
        // the X and Y columns alike.
        const float c = float(std::cos(double(s.delta) * M_PI / 180.0));
        // A declination of ±90° (only from a setting edited by hand) leaves the factor alone.
        if (std::fabs(c) > 1e-6f)
            m.factor /= c;
    }
    m.regression = s.regression;
    m.fixedScale = s.scaleMaxOk && s.scaleMinOk && !s.scaleAuto;
    if (m.fixedScale) {
        m.axisMin = s.scaleMin;
        m.axisMax = s.scaleMax;
        m.divisions = ScaleDivisions(m.axisMax - m.axisMin);
    }

    // Shown samples.
    int first = 0, last = n - 1;
    if (d.IsGlobalView == -1) {
        d.VisibleSpan = n;
    } else {
        // Finds the first sample at or after ViewStart and the last one before ViewEnd. With times
        // 0, 10, 20, 30, 40 and a view of 10..30, the samples 1 and 2 are shown.
        bool foundFirst = false, foundLast = false;
        for (int i = 0; i < n; ++i) {
            if (!foundFirst && d.Times[std::size_t(i)] >= d.ViewStart) {
                first = i;
                foundFirst = true;
            }
            if (d.Times[std::size_t(i)] >= d.ViewEnd) {
                last = i - 1;
                foundLast = true;
                break;
            }
        }
        if (!foundFirst)
            first = 0;
        if (!foundLast)
            last = n - 1;
        // A view holding fewer than two samples shows the whole series instead, so the columns
        // below always have at least one sample.
        if (first >= last) {
            first = 0;
            last = n - 1;
        }
        d.VisibleSpan = last - first;
    }
    m.first = first;
    m.last = last;
    m.visibleSpan = d.VisibleSpan;

    // Reversed starting bounds: the first ordinary value replaces both, and an axis that is not
    // drawn keeps them, which the amplitude texts test for.
    float minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
    // Builds one axis's points and its fitted line, and widens that axis's bounds as a side
    // effect, so both columns must be made before the amplitude texts.
    auto column = [&](bool isX) {
        DriftPlotColumn c;
        c.isX = isX;
        const std::vector<float> &src = isX ? (s.normRegression ? d.NormalizedX : d.XValues)
                                            : (s.normRegression ? d.NormalizedY : d.YValues);
        const float mean = isX ? (s.normRegression ? d.MeanNormalizedX : d.MeanX)
                               : (s.normRegression ? d.MeanNormalizedY : d.MeanY);
        float &lo = isX ? minX : minY;
        float &hi = isX ? maxX : maxY;
        const int count = last - first + 1;
        const bool thin = count > kMaxRows && columnsWide > 0;
        const float t0 = d.Times[std::size_t(first)], t1 = d.Times[std::size_t(last)];
        // The lower limit keeps the division by sliceWidth valid when all visible times are equal.
        const float sliceWidth = thin ? std::max((t1 - t0) / float(columnsWide), 1e-9f) : 0.0f;
        int slice = -1;
        QPointF sliceMin, sliceMax;
        double st = 0, sv = 0, stt = 0, stv = 0;
        // Emits the finished slice's lowest and highest points in time order, so the drawn line
        // never runs backwards; a slice with a single point emits it once.
        auto flush = [&] {
            if (slice < 0)
                return;
            if (sliceMin.x() <= sliceMax.x()) {
                c.points.push_back(sliceMin);
                if (sliceMax != sliceMin)
                    c.points.push_back(sliceMax);
            } else {
                c.points.push_back(sliceMax);
                c.points.push_back(sliceMin);
            }
        };
        c.points.reserve(thin ? std::size_t(columnsWide) * 2 : std::size_t(count));
        for (int i = first; i <= last; ++i) {
            const float value = src[std::size_t(i)];
            const float scaled = m.factor * value;
            // The bounds use the values before centring. Subtracting the mean shifts both ends
            // equally, so the amplitude is the same either way.
            lo = std::min(lo, scaled);
            hi = std::max(hi, scaled);
            const float v = s.centerVertical ? (value - mean) * m.factor : scaled;
            const float t = d.Times[std::size_t(i)];
            // Summed over every visible sample before any thinning, so the fitted line does not
            // depend on the plot's width.
            st += t, sv += v, stt += double(t) * t, stv += double(t) * v;
            if (!thin) {
                c.points.emplace_back(t, v);
                continue;
            }
            // The last sample falls on the far edge: with 800 columns its quotient is about 800,
            // and the cap puts it in slice 799.
            const int k = std::min(columnsWide - 1, ClampToInt((t - t0) / sliceWidth));
            if (k != slice) {
                flush();
                slice = k;
                sliceMin = sliceMax = QPointF(t, v);
            } else {
                if (v < sliceMin.y())
                    sliceMin = QPointF(t, v);
                if (v > sliceMax.y())
                    sliceMax = QPointF(t, v);
            }
        }
        // The loop emits a slice only when the next one begins, so the last one is still pending.
        // Without thinning `slice` is still -1 and this does nothing.
        flush();
        const double cnt = count;
        // Least-squares line v = a + b·t. The points (0, 1) and (1, 3) give den = 1, b = 2 and a =
        // 1. With one sample or equal times den is 0; the slope is then 0 and `a` the mean.
        const double den = cnt * stt - st * st;
        c.b = den != 0 ? (cnt * stv - st * sv) / den : 0.0;
        c.a = (sv - c.b * st) / cnt;
        return c;
    };
    if (axis == 0 || axis == 2)
        m.columns.push_back(column(true));
    if (axis == 1 || axis == 2)
        m.columns.push_back(column(false));

    // Fourteen equal steps give fifteen labels, both ends included. A view of 840 s has steps of
    // 60 s, the longest still labelled to the second.
    const float step = (d.ViewEnd - d.ViewStart) / 14.0f;
    for (int k = 0; k <= 14; ++k)
        m.timeLabels[std::size_t(k)] = TimeLabel(d.ViewStart + float(k) * step, step);

    const QString mark = QStringLiteral("\"");
    const bool xOk = maxX > -1000 && minX < 1000, yOk = maxY > -1000 && minY < 1000;
    if (axis == 0) {
        // Sigma comes ready from the series, whereas the amplitude is measured on the samples
        // shown.
        m.sigmaText = QStringLiteral("Sigma: ") + fixed(d.SigmaX, 3, decimal);
        if (xOk)
            m.amplitudeText = amplitudeLabels[0] + fixed(maxX - minX, 2, decimal) + mark;
    } else if (axis == 1) {
        m.sigmaText = QStringLiteral("Sigma: ") + fixed(d.SigmaY, 3, decimal);
        if (yOk)
            m.amplitudeText = amplitudeLabels[1] + fixed(maxY - minY, 2, decimal) + mark;
    } else {
        m.sigmaText = QStringLiteral("Sigma: ") + fixed(d.SigmaX, 3, decimal) + QStringLiteral(" / ") +
                      fixed(d.SigmaY, 3, decimal);
        if (xOk && yOk)
            m.amplitudeText = amplitudeLabels[2] + fixed(maxX - minX, 2, decimal) + mark + QLatin1Char('/') +
                              fixed(maxY - minY, 2, decimal) + mark;
    }
    return m;
}

bool GlobalView(DriftSeries &d)
{
    if (d.SampleCount < 1 || d.Times.empty())
        return false;
    d.ViewStart = d.firstTime();
    d.ViewEnd = d.lastTime();
    d.IsGlobalView = -1;
    d.ViewWidth = d.ViewEnd - d.ViewStart;
    return true;
}

bool PanLeft(DriftSeries &d)
{
    if (d.SampleCount < 1 || d.Times.empty())
        return false;
    // Moving by nine tenths keeps a tenth of the old view in sight: 200..300 becomes 110..210.
    d.ViewStart -= 0.9f * d.ViewWidth;
    if (d.ViewStart < d.firstTime())
        d.ViewStart = d.firstTime();
    finish(d, true);
    return true;
}

bool PanRight(DriftSeries &d)
{
    if (d.SampleCount < 1 || d.Times.empty())
        return false;
    // The end moves first and the start follows from it, so the width is kept at the right edge:
    // 0..100 in a series ending at 150 becomes 50..150. finish() must then leave the end alone.
    d.ViewEnd += 0.9f * d.ViewWidth;
    if (d.ViewEnd > d.lastTime())
        d.ViewEnd = d.lastTime();
    d.ViewStart = d.ViewEnd - d.ViewWidth;
    if (d.ViewStart < d.firstTime())
        d.ViewStart = d.firstTime();
    finish(d, false);
    return true;
}

namespace {

void zoomInAround(DriftSeries &d, float newStart)
{
    float w = d.ViewWidth / 2;
    // The view never gets narrower than a twentieth of the series: for a duration of 1000, a width
    // of 80 becomes 50 rather than 40.
    w = std::max(w, d.TotalDuration / 20);
    d.ViewStart = newStart - w / 2;
    // Near the end the start is pulled back so that the new width still fits, instead of letting
    // finish() cut it.
    if (d.ViewStart + w > d.lastTime())
        d.ViewStart = d.lastTime() - w;
    clampStart(d);
    d.ViewWidth = w;
    finish(d, true);
}

void zoomOutAround(DriftSeries &d, float centre)
{
    float w = 2 * d.ViewWidth;
    if (w > d.TotalDuration) {
        // The whole series: exactly its ends, whatever the rounding of T(1) + duration.
        GlobalView(d);
        return;
    }
    // At the left edge the clamped start keeps the full width; at the right edge finish() cuts it.
    // A centre of 950 and w = 200 in a series ending at 1000 give 850..1000.
    d.ViewStart = centre - w / 2;
    clampStart(d);
    d.ViewWidth = w;
    finish(d, true);
}

} // namespace

bool ZoomIn(DriftSeries &d)
{
    if (d.SampleCount < 1 || d.Times.empty())
        return false;
    zoomInAround(d, d.ViewStart + d.ViewWidth / 2);
    return true;
}

bool ZoomOut(DriftSeries &d)
{
    if (d.SampleCount < 1 || d.Times.empty())
        return false;
    zoomOutAround(d, d.ViewStart + d.ViewWidth / 2);
    return true;
}

bool ZoomAt(DriftSeries &d, float f, bool leftButton)
{
    if (d.SampleCount < 1 || d.Times.empty())
        return false;
    // `f` is the clicked position as a fraction of the view, 0 at its left edge and 1 at its
    // right. For a view starting at 100 and 200 wide, 0.25 makes 150 the new centre.
    const float e = d.ViewWidth * f;
    if (leftButton)
        zoomInAround(d, d.ViewStart + e);
    else
        zoomOutAround(d, d.ViewStart + e);
    return true;
}

float TimeAt(const DriftSeries &d, float f) { return d.ViewStart + (d.ViewEnd - d.ViewStart) * f; }

} // namespace qor::observing
