// The observation list files (*.cos, vur.cos): read, refreshed, sorted, written and read
// again to the same items: names, comments, times and durations as they were, the numbers
// to their 15 written digits. The same input's text, cut into names and comments, also goes
// into a list by every road that puts a name there (the append of the chart, the planner and
// the user catalogues, the item editor, an item written straight into the list as the
// observatory's time table does): what the list holds is what the written file reads back.
#include "fuzzsupport.h"

#include "obslist/obsforms.h"
#include "obslist/observationlist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool sameItems(const qor::obslist::ObservationList &a, const qor::obslist::ObservationList &b)
{
    if (a.count() != b.count())
        return false;
    const auto same = [](double x, double y) { return std::fabs(x - y) <= 1e-13 * std::max(1.0, std::fabs(x)); };
    for (int i = 0; i < a.count(); ++i) {
        const auto &p = a.items[std::size_t(i)];
        const auto &q = b.items[std::size_t(i)];
        if (p.Name != q.Name || p.Comment != q.Comment || p.StartTime != q.StartTime || p.Duration != q.Duration
            || !same(p.RightAscension, q.RightAscension) || !same(p.Declination, q.Declination)
            || !same(p.Magnitude, q.Magnitude))
            return false;
    }
    return true;
}

// Every road into the list with names and comments cut from `text`, written and read back.
void everyRoad(const QString &text, const QString &path)
{
    using namespace qor::obslist;
    const QStringList pieces = text.split(QChar(0x1F)); // unit separator: name, comment, name...
    ObservationList list;
    for (qsizetype i = 0; i < pieces.size() && list.count() < 64; i += 2) {
        const QString name = pieces[i];
        const QString comment = i + 1 < pieces.size() ? pieces[i + 1] : QString();
        ObservationListItem it;
        it.Name = name;
        it.Comment = comment;
        it.RightAscension = 1.5;
        it.Declination = -0.25;
        switch (list.count() % 3) {
        case 0: // the append
            AddToObservationList(list, -1, 0, it);
            break;
        case 1: { // the item editor's OK
            EditorBoxes b{name, "5", "30", "0", "-14", "0", "0", "", "", "", "", "", "", "", comment};
            const EditorResult r = CheckEditorBoxes(b, false, 0);
            if (r.message == 0)
                AddToObservationList(list, -1, 0, r.item);
            else
                AddToObservationList(list, -1, 0, it);
            break;
        }
        default: // written straight into the list
            list.items.push_back(it);
            break;
        }
    }
    if (!SaveObservationList(path, list))
        return;
    ObservationList back;
    const ListFileReport r = LoadObservationList(path, back);
    // Items written straight into the list are made safe by the writer alone: compare what
    // the file holds with what the list holds after one more pass through it.
    if (r.badLines != 0 || back.count() != list.count())
        std::abort();
    for (int i = 0; i < list.count(); ++i)
        if (i % 3 != 2) {
            const auto &p = list.items[std::size_t(i)];
            const auto &q = back.items[std::size_t(i)];
            if (p.Name != q.Name || p.Comment != q.Comment)
                std::abort();
        }
    if (!SaveObservationList(path, back))
        return;
    ObservationList again;
    LoadObservationList(path, again);
    if (!sameItems(back, again))
        std::abort();
}

} // namespace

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
    if (!qor::obslist::SaveObservationList(path, list))
        return 0;
    qor::obslist::ObservationList back;
    qor::obslist::LoadObservationList(path, back);
    if (!sameItems(list, back))
        std::abort();

    everyRoad(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)), path);
    return 0;
}
