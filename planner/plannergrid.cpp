/*
 * Turns planner entries into text for the grid and for two kinds of file, and sorts the list. The
 * source number picks a column layout, and PlannerCellOf renders one cell of it for the grid and
 * the plain text file alike, so both show the same values. The deep-sky file has its own fixed,
 * locale-free format in PlannerFileLine. Unknown values are recognised by their markers, 1000 and
 * up for magnitudes and -1000 for sizes, and the sort relies on the same markers.
 */
#include "planner/plannergrid.h"

#include "core/anglehelpers.h"
#include "core/uitexts.h"
#include "vur/sexagesimal.h"
#include "vur/vur.h"

#include <QCollator>
#include <optional>
#include <cmath>

namespace qor::planner {

namespace {

using C = CellContent;

// One layout per source, chosen through sourceIndex. The fourth value of a column is the key
// SortPlannerList understands, so new columns need a matching case there. Each layout starts with
// the name, which PlannerTextLines uses to recognise empty rows.
const std::vector<PlannerColumn> kColumns[6] = {
    {{6923, C::Name, 0.295, 0, 12}, {5500, C::KindCaption, 0.26, 1, 15}, {5482, C::Magnitude, 0.09, 2, 5},
     {5484, C::Azimuth, 0.17, 5, 13}, {5485, C::Altitude, 0.15, 6, 13}},
    {{5481, C::Name, 0.185, 0, 12}, {5500, C::KindCaption, 0.28, 1, 30}, {5482, C::Magnitude, 0.09, 2, 5},
     {5483, C::Size, 0.09, 4, 6}, {5484, C::Azimuth, 0.17, 5, 13}, {5485, C::Altitude, 0.15, 6, 13}},
    {{6923, C::Name, 0.155, 0, 12}, {5481, C::Name2, 0.25, 8, 27}, {6924, C::SpectralType, 0.15, 7, 16},
     {5482, C::Magnitude, 0.09, 2, 5}, {5484, C::Azimuth, 0.17, 5, 13}, {5485, C::Altitude, 0.15, 6, 13}},
    {{5481, C::Name, 0.205, 0, 12}, {6924, C::SpectralType, 0.15, 7, 16}, {5482, C::Magnitude, 0.09, 2, 5},
     {6928, C::Distance, 0.2, 9, 13}, {5484, C::Azimuth, 0.17, 5, 13}, {5485, C::Altitude, 0.15, 6, 13}},
    {{5481, C::Name, 0.225, 0, 20}, {6924, C::SpectralType, 0.15, 7, 16}, {7055, C::Magnitude, 0.09, 2, 5},
     {7056, C::Magnitude2, 0.09, 3, 14}, {6932, C::Separation, 0.09, 10, 13}, {5484, C::Azimuth, 0.17, 5, 13},
     {5485, C::Altitude, 0.15, 6, 13, false}},
    {{5481, C::Name, 0.185, 0, 12}, {7196, C::KindCaption, 0.28, 1, 30}, {5482, C::Magnitude, 0.09, 2, 5},
     {5483, C::Size, 0.09, 4, 6}, {5484, C::Azimuth, 0.17, 5, 13}, {5485, C::Altitude, 0.15, 6, 13}},
};

// Every source outside 0 to 4, negative ones included, uses the user catalogue layout.
int sourceIndex(int source) { return source >= 0 && source <= 4 ? source : 5; }

PlannerCell unknown() { return {QStringLiteral("?"), CellAlign::Centre}; }

QString kindText(const vur::PlannerEntry &e, const PlannerDisplay &d)
{
    QString caption = d.kindCaption ? d.kindCaption(e.Kind) : QString::number(e.Kind);
    // A user catalogue entry of kind 0 shows its spectral type behind the caption. Sorting by kind
    // uses this same text, so the order agrees with what the column displays.
    if (sourceIndex(d.source) == 5 && e.Kind == 0)
        caption += QStringLiteral(" / ") + EntrySpectralType(e);
    return caption;
}

// Seven significant digits, trailing zeros dropped.
QString shortNumber(float v, const QLocale &l)
{
    QString t = l.toString(double(v), 'g', 7);
    return t;
}

} // namespace

const std::vector<PlannerColumn> &PlannerColumns(int source) { return kColumns[sourceIndex(source)]; }

// Index of the last column, not their number: 5, 7 or 6 columns give 4, 6 or 5. It has to be
// changed together with kColumns.
int PlannerLastColumn(int source) { return source == 0 ? 4 : source == 4 ? 6 : 5; }

QString MagnitudeText(float m, const QLocale &l)
{
    if (m == std::floor(m))
        return l.toString(int(m));
    // Shows no more decimals than needed, up to two: 5 stays "5", 4.5 gives a whole tenfold of 45
    // and one decimal, 4.25 gives 42.5 and so two decimals.
    const double tenfold = double(m) * 10.0;
    return l.toString(double(m), 'f', tenfold == std::floor(tenfold) ? 1 : 2);
}

QString AngleText(float radians, bool dms, bool azimuth, const QLocale &l)
{
    if (!dms)
        return l.toString(vur::R2D(radians), 'f', 1) + QChar(0x00B0);
    // Seconds rounded to whole ones, 60 carried into the minutes and the degrees (a full turn
    // of azimuth is 0): 12° 34' 59.8" is 12° 35' 00", not 12° 34' 60".
    std::int16_t d = 0, m = 0, seconds = 0;
    const int negative = azimuth ? core::RadiansToDms360Rounded(radians, d, m, seconds)
                                 : core::RadiansToDmsRounded(radians, d, m, seconds);
    // The sign comes from the separate flag because whole degrees of 0 cannot carry it: minus half
    // a degree reads -00° 30' 00". A value of exactly zero gets no sign, and the degrees are
    // printed as an absolute value so that the minus does not appear twice.
    const QString sign = negative == 1 || d < 0 ? QStringLiteral("-") : radians > 0 ? QStringLiteral("+") : QString();
    return sign + QStringLiteral("%1° %2' %3\"")
                      .arg(std::abs(int(d)), 2, 10, QLatin1Char('0'))
                      .arg(int(m), 2, 10, QLatin1Char('0'))
                      .arg(int(seconds), 2, 10, QLatin1Char('0'));
}

PlannerCell PlannerCellOf(const vur::PlannerEntry &e, CellContent content, const PlannerDisplay &d)
{
    const QLocale &l = d.locale;
    switch (content) {
    case C::Name: return {EntryName(e), CellAlign::Left};
    case C::Name2: return {EntryName2(e), CellAlign::Left};
    case C::SpectralType: return {EntrySpectralType(e), CellAlign::Left};
    case C::KindCaption: return {kindText(e, d), CellAlign::Left};
    case C::Magnitude:
    case C::Magnitude2: {
        const float m = content == C::Magnitude ? e.Magnitude : e.Magnitude2;
        // The unknown marker is shown as a centred question mark instead of a number.
        return m < 1000.0f ? PlannerCell{MagnitudeText(m, l), CellAlign::Right} : unknown();
    }
    case C::Size:
        return e.Size > -1000.0f ? PlannerCell{l.toString(double(e.Size), 'f', 1) + QLatin1Char('\''), CellAlign::Right}
                                 : unknown();
    case C::Distance:
    case C::Separation: {
        const float v = content == C::Distance ? e.Distance : e.Separation;
        return v >= 0 ? PlannerCell{shortNumber(v, l), CellAlign::Right} : unknown();
    }
    case C::Azimuth: return {AngleText(e.Azimuth, d.azimuthDms, true, l), CellAlign::Right};
    case C::Altitude: return {AngleText(e.Altitude, d.altitudeDms, false, l), CellAlign::Right};
    }
    return {};
}

namespace {

enum class Unknown { Plain, KnownFirst };

// The text key is optional because QCollatorSortKey has no default constructor; numeric keys leave
// it empty.
struct SortValue {
    float number = 0;
    std::optional<QCollatorSortKey> text; // text keys only
    bool unknown = false;
};

} // namespace

// Sorts in place with a comb sort, which does not promise to keep equal entries in their earlier
// order. An unknown key leaves the list as it is, and any direction other than 0 means descending.
void SortPlannerList(PlannerList &list, int key, int direction, const PlannerDisplay &d)
{
    const int n = list.count;
    if (key < 0 || key > 10 || n < 2)
        return;
    const bool descending = direction != 0;
    const bool textKey = key == 0 || key == 1 || key == 7 || key == 8;
    // Text is ordered by French rules whatever the display locale. With numeric mode off, digits
    // compare one by one, so "NGC 10" comes before "NGC 2".
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    // One key per entry, moved with it.
    std::vector<SortValue> values;
    values.reserve(std::size_t(n));
    // Building the keys once up front avoids making the texts and collation keys again for each
    // comparison.
    for (int i = 0; i < n; ++i) {
        const vur::PlannerEntry &e = list.at(i);
        SortValue v;
        switch (key) {
        case 0: v.text = collator.sortKey(EntryName(e)); break;
        case 1: v.text = collator.sortKey(kindText(e, d)); break;
        case 7: {
            const QString t = EntrySpectralType(e);
            v.text = collator.sortKey(t);
            v.unknown = t.isEmpty();
            break;
        }
        case 8: {
            const QString t = EntryName2(e);
            v.text = collator.sortKey(t);
            v.unknown = t.isEmpty();
            break;
        }
        case 2: v.number = e.Magnitude; v.unknown = e.Magnitude >= 1000.0f; break;
        case 3: v.number = e.Magnitude2; v.unknown = e.Magnitude2 >= 1000.0f; break;
        case 4: v.number = e.Size; v.unknown = e.Size <= -1000.0f; break;
        case 5: v.number = e.Azimuth; break;
        case 6: v.number = e.Altitude; break;
        case 9: v.number = e.Distance; v.unknown = e.Distance <= 0.0f; break;
        case 10: v.number = e.Separation; break;
        }
        values.push_back(std::move(v));
    }
    // Which keys put unknown values behind the known ones in this direction.
    const bool knownFirst = ((key == 2 || key == 3) && descending) || (key == 4 && !descending) ||
                            ((key == 7 || key == 8 || key == 9) && !descending);
    // 1 when a > b, -1 when a < b, 0 when equal.
    const auto compare = [&](const SortValue &a, const SortValue &b) {
        if (textKey)
            {
                const int c = a.text->compare(*b.text);
                return c > 0 ? 1 : c < 0 ? -1 : 0;
            }
        return a.number > b.number ? 1 : a.number < b.number ? -1 : 0;
    };
    const auto exchange = [&](int i, int j) {
        const SortValue &a = values[std::size_t(i)], &b = values[std::size_t(j)];
        // Needed only where the marker would sort to the front. Ascending magnitudes already put
        // 1000 last, descending ones would put it first; for sizes with -1000 and for empty texts
        // it is the other way round.
        if (knownFirst) {
            if (a.unknown && !b.unknown)
                return true;
            // With an unknown on either side nothing moves: a known value in front is already
            // right, and two unknowns count as equal.
            if (a.unknown || b.unknown)
                return false;
        }
        // Strictly greater, so equal entries are not exchanged; otherwise the last passes would go
        // on swapping them and the loop would not end.
        return descending ? compare(b, a) > 0 : compare(a, b) > 0;
    };
    int gap = n;
    for (;;) {
        // The gap shrinks by 1.3 per pass and is held at 1 or more: from 14 it gives 10, raised to
        // 11, then 8, 6, 4, 3, 2, 1. Replacing 9 and 10 by 11 is the known refinement that leads
        // into this better final sequence.
        gap = int(gap / 1.3);
        if (gap == 0)
            gap = 1;
        if (gap == 9 || gap == 10)
            gap = 11;
        bool swapped = false;
        for (int i = 0; i + gap < n; ++i) {
            const int j = i + gap;
            if (exchange(i, j)) {
                // The entry and its key must move together, or later comparisons would judge the
                // wrong entry.
                std::swap(list.at(i), list.at(j));
                std::swap(values[std::size_t(i)], values[std::size_t(j)]);
                swapped = true;
            }
        }
        // Only a pass at gap 1 without any exchange proves that all neighbours are in order.
        if (!swapped && gap <= 1)
            break;
    }
}

QString PlannerFileNumber(float v)
{
    // Rounded to a tenth as the "0.0" format does, then written without trailing zeros.
    const double rounded = std::round(double(v) * 10.0) / 10.0;
    QString t = QString::number(std::fabs(rounded), 'f', 1);
    // Drops what the format does not carry: 4.0 becomes "4" and 0.5 becomes ".5". QString::number
    // ignores the locale, so the separator is a point.
    if (t.endsWith(QLatin1String(".0")))
        t.chop(2);
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    if (t == QLatin1String("0") || t.isEmpty())
        t = QStringLiteral("0");
    // The first character is reserved for the sign: 0.5 gives " .5" and -1.46 gives "-1.5". A
    // value like -0.04 rounds to zero, which is not below 0, and is written " 0".
    return (rounded < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + t;
}

QString PlannerFileLine(const vur::PlannerEntry &e)
{
    // The empty string tells PlannerFileLines to leave the entry out.
    if (!IsDeepSkyType(e.Kind))
        return QString();
    const QString word = QString::fromLatin1(vur::PlannerKindWord(e.Kind).c_str());
    // Both rounded once to the whole second (halves to even) and carried into the minutes,
    // hours (24 h is 0 h) and degrees: 10 deg 59' 59.7" is written +11 00 00.
    const vur::SexagesimalParts a =
        vur::SplitSexagesimal(vur::R2D(double(e.RA)) / 15.0, vur::SexagesimalField::Second, 0, 24);
    const vur::SexagesimalParts d = vur::SplitSexagesimal(vur::R2D(double(e.DE)), vur::SexagesimalField::Second);
    const auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString ra = two(a.whole) + QLatin1Char(' ') + two(a.minutes) + QLatin1Char(' ') + two(a.seconds);
    // The sign is taken from the flag, as -0° 30' has whole degrees of 0 and must be written -00
    // 30 00.
    const QString de = QLatin1Char(d.negative ? '-' : '+') + two(d.whole) + QLatin1Char(' ') + two(d.minutes) +
                       QLatin1Char(' ') + two(d.seconds);
    const QString mag = e.Magnitude < 1000.0f ? PlannerFileNumber(e.Magnitude) : QStringLiteral("?");
    QString size;
    // Kind 11 has a size field of one number, the other kinds have three: a size of 5.5 is written
    // " 5.5" for kind 11 and " 5.5 0 -1" otherwise. An unknown size becomes 0 in the same pattern.
    if (e.Size > -1000.0f)
        size = PlannerFileNumber(e.Size) + (e.Kind == 11 ? QString() : QStringLiteral(" 0 -1"));
    else
        size = e.Kind == 11 ? QStringLiteral("0") : QStringLiteral("0 0 -1");
    return word + QStringLiteral(", ") + ra + QStringLiteral(", ") + de + QStringLiteral(", ") + mag +
           QStringLiteral(", ") + size + QStringLiteral(", \"") + EntryName(e) + QLatin1Char('"');
}

QStringList PlannerFileLines(const PlannerList &list)
{
    QStringList lines;
    for (int i = 0; i < list.count; ++i) {
        const QString line = PlannerFileLine(list.at(i));
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QStringList PlannerTextLines(const PlannerList &list, const PlannerDisplay &d, const core::UiTexts &texts)
{
    const std::vector<PlannerColumn> &cols = PlannerColumns(d.source);
    // Expects one cell per column, unwritten ones included, because cells are picked by column
    // index. leftJustified pads but does not cut, so a text longer than its width pushes the rest
    // of its row to the right.
    const auto join = [&cols](const QStringList &cells) {
        QStringList padded;
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (cols[c].written)
                padded << cells[int(c)].leftJustified(cols[c].textWidth);
        return padded.join(QStringLiteral("  "));
    };
    QStringList lines;
    QStringList header;
    // Rule length is 4 plus, for each written column, its width and 1. The solar-system layout has
    // widths 12, 15, 5, 13 and 13, so 4 + 5 + 58 gives 67 dashes.
    int dashes = 4;
    for (const PlannerColumn &c : cols) {
        header << texts.text(c.header);
        if (c.written)
            dashes += 1 + c.textWidth;
    }
    lines << join(header) << QString(dashes, QLatin1Char('-'));
    for (int i = 0; i < list.count; ++i) {
        QStringList cells;
        for (const PlannerColumn &c : cols)
            cells << PlannerCellOf(list.at(i), c.content, d).text;
        // An entry without a name gets no row.
        if (!cells[0].isEmpty())
            lines << join(cells);
    }
    return lines;
}

} // namespace qor::planner
