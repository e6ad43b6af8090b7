#include "elements/elementlist.h"

#include <QCollator>
#include <QLocale>

#include <utility>

namespace qor::elements {

ElementListRows BuildElementList(const core::OrbitalElementTable &table, std::int16_t kind)
{
    ElementListRows list;
    list.Kind = kind;
    const std::int32_t count = table.count();
    for (std::int32_t i = 1; i <= count; ++i) {
        if (i + std::int32_t(core::RecordsAhead) <= count)
            core::PrefetchRecord(table.record(i + std::int32_t(core::RecordsAhead)));
        const auto &r = table.record(i);
        if (r.InUse != 1 || r.FilteredOut == 1 || (r.IsAsteroid == 1) != (kind == 1))
            continue;
        if (std::int32_t(list.Rows.size()) >= ElementListRows::Capacity) {
            list.Truncated = true;
            break;
        }
        list.Rows.push_back(i);
    }
    return list;
}

namespace {
template <class OutOfOrder> void combSort(std::vector<std::int32_t> &rows, OutOfOrder outOfOrder)
{
    const std::size_t n = rows.size();
    std::size_t gap = n;
    std::size_t swaps = 0;
    do {
        gap = gap * 10 / 13;
        if (gap == 0)
            gap = 1;
        else if (gap == 9 || gap == 10)
            gap = 11;
        swaps = 0;
        for (std::size_t j = 0; j + gap < n; ++j)
            if (outOfOrder(rows[j], rows[j + gap])) {
                std::swap(rows[j], rows[j + gap]);
                ++swaps;
            }
    } while (swaps != 0 || gap > 1);
}

bool absentLast(float a, float b)
{
    const bool hasA = a > -1000.0F, hasB = b > -1000.0F;
    return (!hasA && hasB) || (hasA && hasB && a > b);
}
} // namespace

void SortElementList(const core::OrbitalElementTable &table, std::vector<std::int32_t> &rows, std::int16_t code)
{
    switch (code) {
    case 0: {
        QCollator collator{QLocale(QLocale::French, QLocale::France)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        std::vector<std::size_t> slot(std::size_t(table.count()) + 1, 0);
        keys.reserve(rows.size());
        for (std::int32_t index : rows) {
            slot[std::size_t(index)] = keys.size();
            keys.push_back(collator.sortKey(table.record(index).Name.text()));
        }
        combSort(rows, [&](std::int32_t a, std::int32_t b) {
            return keys[slot[std::size_t(a)]].compare(keys[slot[std::size_t(b)]]) > 0;
        });
        break;
    }
    case 1:
        combSort(rows, [&](std::int32_t a, std::int32_t b) { return table.record(a).Number > table.record(b).Number; });
        break;
    case 2:
        combSort(rows, [&](std::int32_t a, std::int32_t b) {
            return table.record(a).Elements.Eccentricity > table.record(b).Elements.Eccentricity;
        });
        break;
    case 3:
        combSort(rows, [&](std::int32_t a, std::int32_t b) { return absentLast(table.record(a).H, table.record(b).H); });
        break;
    case 4:
        combSort(rows, [&](std::int32_t a, std::int32_t b) {
            return absentLast(table.record(a).Magnitude, table.record(b).Magnitude);
        });
        break;
    default:
        break;
    }
}

QString ElementRowText(const core::OrbitalElementRecord &r, bool displayNumbers)
{
    const QString name = r.Name.text();
    if (r.IsAsteroid != 1)
        return name;
    const QString number = QStringLiteral("(%1)").arg(r.Number);
    if (name.isEmpty())
        return number;
    if (displayNumbers && r.Number > 0)
        return number + QLatin1Char(' ') + name;
    return name;
}

} // namespace qor::elements
