// The observation list files (*.cos, vur.cos): read, refreshed, sorted, written and read
// again to the same items: names, comments, times and durations as they were, the numbers
// to their 15 written digits.
#include "fuzzsupport.h"

#include "obslist/observationlist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = QString::fromStdString(qor::fuzz::writeInput("vur.cos", data, size));
    qor::obslist::ObservationList list;
    qor::obslist::LoadObservationList(path, list);
    qor::obslist::RefreshContext ctx;
    ctx.chartDate.Day = 15;
    ctx.chartDate.Month = 1;
    ctx.chartDate.Year = 2024;
    (void)qor::obslist::RefreshObservationList(list, ctx);
    qor::obslist::SortObservationList(list, QStringLiteral("time"), 1.0);
    qor::obslist::SortObservationList(list, QStringLiteral("ra+"), 1.0);
    const int count = list.count();
    if (!qor::obslist::SaveObservationList(path, list))
        return 0;
    qor::obslist::ObservationList back;
    qor::obslist::LoadObservationList(path, back);
    // Names and comments holding ';' or line breaks cannot come from a file read line by line.
    if (back.count() != count)
        std::abort();
    const auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-13 * std::max(1.0, std::fabs(a)); };
    for (int i = 0; i < count; ++i) {
        const auto &a = list.items[std::size_t(i)];
        const auto &b = back.items[std::size_t(i)];
        if (a.Name != b.Name || a.Comment != b.Comment || a.StartTime != b.StartTime || a.Duration != b.Duration
            || !same(a.RightAscension, b.RightAscension) || !same(a.Declination, b.Declination)
            || !same(a.Magnitude, b.Magnitude))
            std::abort();
    }
    return 0;
}
