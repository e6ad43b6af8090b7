// Guiding logs of the six layouts: the layout the first non-empty line picks, then every
// layout's reader over the same bytes (as a file whose first line is damaged would reach it),
// the Iris pair with the bytes split in two, and the statistics, spectrum and plot of what was
// read.
#include "observing/driftplot.h"
#include "observing/driftspectrum.h"
#include "observing/guidinglog.h"

#include <QByteArray>
#include <QLocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const qor::observing::GuidingLogParse &p)
{
    if (p.t.size() != p.x.size() || p.t.size() != p.y.size())
        std::abort();
    if (p.t.empty() || p.ended)
        return;
    qor::observing::DriftSeries d = qor::observing::MakeDriftSeries(qor::observing::LayoutPhd, p.t, p.x, p.y, false);
    if (d.NormalizedX.size() != p.t.size())
        std::abort();
    if (d.SampleCount <= 4096)
        (void)qor::observing::BinSpectrum(qor::observing::ComputeDriftSpectrum(d, 0));
    qor::observing::ZoomIn(d);
    qor::observing::PanRight(d);
    (void)qor::observing::BuildDriftPlot(d, {}, 2, {QString(), QString(), QString()}, QLatin1Char('.'), 64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)qor::observing::DetectLogLayout(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    for (std::int16_t layout = 2; layout <= 6; ++layout)
        check(qor::observing::ParseGuidingLogText(layout, bytes, QLocale::c()));
    const qsizetype half = size > 0 ? qsizetype(data[0]) % (bytes.size() + 1) : 0;
    check(qor::observing::ParseIrisPair(bytes.left(half), bytes.mid(half)));
    (void)qor::observing::LeadingNumber(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return 0;
}
