/*
 * Keeps a list of observations: reads and writes it as lines of seven fields parted by semicolons,
 * gives its items start times, sorts it and lays it out for display and export. A start is a UT
 * time in seconds, negative when there is none, and -1000 marks a computed field or a magnitude as
 * absent. ComputeObservationSequence fills starts and durations; RefreshObservationList then
 * derives Julian day, sidereal time, azimuth and altitude and returns display rows in the
 * eight-field form that ExportListLayout lays out. A night runs from local noon to noon, both in
 * the dating and in the sorting by time.
 */
#include "obslist/observationlist.h"

#include "core/anglehelpers.h"
#include "core/fileio.h"
#include "core/numbertext.h"
#include "core/texthelpers.h"
#include "core/textcodec.h"
#include "vur/vur.h"

#include <QStringBuilder>
#include <cmath>

namespace qor::obslist {

namespace {

constexpr double kTwoPi = 6.28318530718;

// A real written with "." or "," as its decimal separator. The list writes 15 significant
// digits, which turn a value within 1e-15 of the largest real into one beyond it: such a
// value is refused here rather than lost at the next reading.
bool parseReal(QString text, double &v)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    v = QLocale::c().toDouble(text, &ok);
    // NaN fails this comparison too, and infinity is above the limit, so neither enters a list.
    return ok && std::fabs(v) <= 1e308;
}

bool parseInt32(const QString &text, std::int32_t &v)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        return false;
    v = std::int32_t(n);
    return true;
}

QString two(int v) { return core::ZeroPadded(v, 2); }

QString hmsText(std::int32_t seconds)
{
    std::int16_t h = 0, m = 0, s = 0;
    core::SecondsToHms(seconds, h, m, s);
    return two(h) % QLatin1Char(':') % two(m) % QLatin1Char(':') % two(s);
}

// Sign, degrees, minutes, whole seconds of an angle.
QString dmsText(double radians)
{
    double deg = std::fabs(radians) * 180.0 / M_PI;
    // Rounding once to whole seconds before splitting lets the carry run through: 10°59'59.7"
    // gives 39600 seconds and so 11°00'00". The sign comes from the unrounded angle.
    long total = std::lround(deg * 3600.0);
    const int d = int(total / 3600), m = int(total / 60 % 60), s = int(total % 60);
    return QLatin1Char(radians < 0 ? '-' : '+') % two(d) % QChar(0x00B0) % two(m) % QLatin1Char('\'') % two(s) %
           QLatin1Char('"');
}

QString magnitudeText(double m, const QLocale &l)
{
    // As few decimals as the value needs, at most two: 7 stays "7", 7.5 gives "7.5" and 7.256
    // gives "7.26".
    if (m == std::floor(m))
        return l.toString(qlonglong(m));
    return l.toString(m, 'f', m * 10.0 == std::round(m * 10.0) ? 1 : 2);
}

// Day after a date.
void nextDay(vur::DateRecord &d)
{
    if (++d.Day > vur::DaysInMonth(d.Month, d.Year)) {
        d.Day = 1;
        if (++d.Month > 12) {
            d.Month = 1;
            ++d.Year;
        }
    }
}

} // namespace

bool ParseObservationLine(const QString &line, ObservationListItem &item)
{
    const QStringList f = line.split(QLatin1Char(';'));
    // Exactly six semicolons are needed, so a semicolon within a name or comment makes the line
    // unreadable.
    if (f.size() != 7)
        return false;
    // Drops leading blanks only, among them the one that ObservationLine puts before a name
    // beginning with "#".
    const auto left = [](QString s) {
        int i = 0;
        while (i < s.size() && s[i] == QLatin1Char(' '))
            ++i;
        return s.mid(i);
    };
    // Filled apart and copied at the end, so a line that fails halfway leaves the caller's item as
    // it was.
    ObservationListItem it;
    it.Name = left(f[0]);
    if (!parseReal(f[1], it.RightAscension) || !parseReal(f[2], it.Declination) || !parseReal(f[3], it.Magnitude) ||
        !parseInt32(f[4], it.StartTime) || !parseInt32(f[5], it.Duration))
        return false;
    it.Comment = left(f[6]);
    item = it;
    return true;
}

ListFileReport LoadObservationList(const QString &path, ObservationList &list)
{
    ListFileReport r;
    QByteArray bytes;
    if (core::ReadRegularFile(path, bytes, 64 << 20) != core::FileReadStatus::Read)
        return r;
    r.opened = true;
    const QString text = core::decodeAnsiText(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    // split() leaves an empty piece after a closing line feed; counted as a line it would be a bad
    // one. An empty file gives just this piece and so an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line
    ObservationList fresh;
    for (int i = 0; i < lines.size(); ++i) {
        QString l = lines[i];
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (l.startsWith(QLatin1Char('#')))
            continue;
        // Tested after the comment lines are skipped but before the parsing: with the list full, a
        // comment does not set tooMany, any other line does.
        if (fresh.count() >= kObservationCapacity) {
            r.tooMany = true;
            break;
        }
        ObservationListItem it;
        if (!ParseObservationLine(l, it)) {
            ++r.badLines;
            if (r.firstBadLines.size() < 5)
                r.firstBadLines.push_back(i + 1);
            continue;
        }
        fresh.items.push_back(it);
    }
    // The move replaces the whole list, so the flag, which does not come from the file, is carried
    // over first.
    fresh.Computed = list.Computed;
    list = std::move(fresh);
    return r;
}

QString ObservationListText(const QString &text) { return core::ListFieldText(text, false); }

QString ObservationLine(const ObservationListItem &it, const QLocale &l)
{
    const auto real = [&l](double v) {
        // Grouping would spoil the reading: "1.234,5" must go out as "1234,5", which parseReal
        // takes with either decimal sign.
        QString t = l.toString(v, 'g', 15);
        t.remove(l.groupSeparator());
        return t;
    };
    // An item written straight into the list (the observatory's time table) may still hold a
    // separator or a line break, which would make its line unreadable.
    QString name = ObservationListText(it.Name);
    // A name beginning with "#" would read back as a comment line: a leading blank, which the
    // reading drops, keeps it an item.
    if (name.startsWith(QLatin1Char('#')))
        name.prepend(QLatin1Char(' '));
    return name + QLatin1Char(';') + real(it.RightAscension) + QLatin1Char(';') + real(it.Declination) +
           QLatin1Char(';') + real(it.Magnitude) + QLatin1Char(';') + QString::number(it.StartTime) +
           QLatin1Char(';') + QString::number(it.Duration) + QLatin1Char(';') + ObservationListText(it.Comment);
}

bool SaveObservationList(const QString &path, const ObservationList &list, int *error, const QLocale &locale)
{
    QString text;
    for (const ObservationListItem &it : list.items)
        text += ObservationLine(it, locale) + QStringLiteral("\r\n");
    // Windows-1252, unless the reading would take its bytes for another encoding (a name
    // beginning with "þÿ" reads as a UTF-16 mark): then UTF-8, which reads back as written.
    const QByteArray bytes = core::encodeAnsiText(text);
    return core::WriteFileAtomically(path, bytes, core::Durability::Kept, error);
}

bool SaveTextLines(const QString &path, const QStringList &lines, int *error)
{
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += core::encodeWindows1252(l) + "\r\n";
    return core::WriteFileAtomically(path, bytes, core::Durability::Kept, error);
}

bool AddToObservationList(ObservationList &list, std::int16_t mode, std::int16_t index,
                          const ObservationListItem &item)
{
    if (list.count() >= kObservationAddLimit)
        return false;
    ObservationListItem it = item;
    // Separators and line breaks are taken out here, so that the item can be saved as one line.
    it.Name = ObservationListText(it.Name);
    it.Comment = ObservationListText(it.Comment);
    it.SortKey = 0;
    // An added or replaced item starts without computed values; a refresh works them out anew.
    it.StartJulianDay = it.StartSiderealTime = it.StartAzimuth = it.StartAltitude = -1000;
    if (mode == -1)
        list.items.push_back(it);
    else if (index >= 0 && index < list.count())
        list.items[std::size_t(index)] = it;
    return true;
}

void RemoveBlankObservationItems(ObservationList &list)
{
    std::erase_if(list.items, [](const ObservationListItem &it) { return it.Name.isEmpty(); });
}

void SwapObservationItems(ObservationList &list, int a, int b)
{
    if (a >= 0 && b >= 0 && a < list.count() && b < list.count())
        std::swap(list.items[std::size_t(a)], list.items[std::size_t(b)]);
}

int LocalSeconds(std::int32_t start, double timeZone)
{
    // Moves by one day at most, which is enough for a start within the day and a zone under 24
    // hours: 23:00 UT in zone +2 gives 90000, then 3600, that is 01:00.
    long l = long(start) + std::lround(timeZone * 3600.0);
    if (l >= 86400)
        l -= 86400;
    else if (l < 0)
        l += 86400;
    return int(l);
}

std::vector<QStringList> RefreshObservationList(ObservationList &list, const RefreshContext &ctx)
{
    const ObservationSettings &s = ctx.settings;
    vur::DateRecord day = ctx.chartDate;
    // The date names the evening on which the night begins, either the chart's or the fixed one in
    // the settings.
    if (s.fixedDate) {
        day.Day = std::int16_t(s.day);
        day.Month = std::int16_t(s.month);
        day.Year = std::int16_t(s.year);
    }
    const double tz = ctx.site.TimeZone;
    std::vector<QStringList> lines;
    lines.reserve(list.items.size());
    bool haveReference = false;
    double referenceJd = 0, referenceLst = 0, toDate[3][3];
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        ObservationListItem &it = list.items[i];
        int local = 0;
        if (it.StartTime < 0) {
            it.StartJulianDay = it.StartSiderealTime = it.StartAzimuth = it.StartAltitude = -1000;
        } else {
            local = LocalSeconds(it.StartTime, tz);
            vur::DateRecord legal{};
            legal.Day = day.Day;
            legal.Month = day.Month;
            legal.Year = day.Year;
            // Before local noon the start belongs to the morning after: for a night dated 31
            // December, 23:00 stays on the 31st and 02:00 falls on 1 January.
            if (local < 43200)
                nextDay(legal);
            std::int16_t h = 0, m = 0, sec = 0;
            core::SecondsToHms(local, h, m, sec);
            legal.Hour = h;
            legal.Minute = m;
            legal.Second = sec;
            vur::DateRecord ut{};
            vur::Legal2UT(legal, ut, tz, 1, 0);
            it.StartJulianDay = vur::Date2JulianDay(ut);
            // One full sidereal time and one precession-nutation matrix per refresh; the other
            // starts of the night advance the sidereal time at its rate (1.00273781191135448
            // turns a day) and share the matrix: the nutation moves less than 0.2" in a day.
            if (!haveReference) {
                referenceJd = it.StartJulianDay;
                referenceLst = vur::SideralTime(ut, ctx.site);
                vur::PrecessionMatrix(referenceJd, toDate);
                haveReference = true;
            }
            it.StartSiderealTime =
                std::fmod(referenceLst + (it.StartJulianDay - referenceJd) * kTwoPi * 1.00273781191135448, kTwoPi);
            // fmod keeps the sign of its argument, and an item earlier than the reference one can
            // make the sum negative.
            if (it.StartSiderealTime < 0)
                it.StartSiderealTime += kTwoPi;
            double ra = 0, de = 0, az = 0, alt = 0;
            const double c = std::cos(it.Declination);
            // The position as a unit vector; the matrix turns it to the equator and equinox of
            // date, which the sidereal time and the horizon conversion need.
            const double v[3] = {c * std::cos(it.RightAscension), c * std::sin(it.RightAscension),
                                 std::sin(it.Declination)};
            double w[3];
            for (int k = 0; k < 3; ++k)
                w[k] = toDate[k][0] * v[0] + toDate[k][1] * v[1] + toDate[k][2] * v[2];
            ra = std::atan2(w[1], w[0]);
            if (ra < 0)
                ra += kTwoPi;
            // atan2 stays accurate near the poles, where asin would lose precision and fail on a
            // component rounded above 1.
            de = std::atan2(w[2], std::hypot(w[0], w[1]));
            vur::Equa2Horiz(s.southOrigin, ra, de, it.StartSiderealTime, ctx.site, az, alt);
            it.StartAzimuth = az;
            it.StartAltitude = alt;
        }
        QStringList f;
        // The eight fields go out in a fixed order that ExportListLayout's widths follow: number,
        // name, start, duration, two coordinates, magnitude, comment.
        f << core::ZeroPadded(std::int64_t(i) + 1, 3);
        f << (ctx.nameFits && !ctx.nameFits(it.Name) ? it.Name.left(20) + QStringLiteral("...") : it.Name);
        f << (it.StartTime < 0 ? QString() : hmsText(s.localTime ? local : it.StartTime));
        f << (it.Duration < 0 ? QString() : hmsText(it.Duration));
        if (s.horizontal) {
            f << (it.StartTime < 0 ? QString() : dmsText(it.StartAzimuth));
            f << (it.StartTime < 0 ? QString() : dmsText(it.StartAltitude));
        } else {
            std::int16_t h = 0, m = 0, sec = 0;
            core::RadiansToHmsRounded(it.RightAscension, h, m, sec);
            f << two(h) % QLatin1Char('h') % two(m) % QLatin1Char('m') % two(sec) % QLatin1Char('s');
            std::int16_t d = 0, dm = 0, ds = 0;
            const int negative = core::RadiansToDmsRounded(it.Declination, d, dm, ds);
            // Between 0 and -1 degree d is 0 and cannot carry a sign, so the returned flag
            // decides: half a degree south reads -00°30'00".
            f << QLatin1Char(negative == 1 || d < 0 ? '-' : '+') % two(std::abs(d)) % QChar(0x00B0) % two(dm) %
                     QLatin1Char('\'') % two(ds) % QLatin1Char('"');
        }
        f << (it.Magnitude <= -1000 ? QString() : magnitudeText(it.Magnitude, ctx.locale));
        f << (ctx.commentFits && !ctx.commentFits(it.Comment) ? it.Comment.left(34) + QStringLiteral("...")
                                                              : it.Comment);
        lines.push_back(f);
    }
    list.Computed = -1;
    return lines;
}

void ComputeObservationSequence(ObservationList &list, const ObservationSettings &s, double timeZone)
{
    long t = long(s.tfoH) * 3600 + s.tfoM * 60 + s.tfoS;
    // Item starts are kept in UT, so a local first start is moved back by the zone: 20:00 in zone
    // +1 is 72000 - 3600 = 68400.
    if (!s.tfoUt) {
        t -= std::lround(timeZone * 3600.0);
        if (t >= 86400)
            t -= 86400;
        else if (t < 0)
            t += 86400;
    }
    const long e = long(s.deoM) * 60 + s.deoS, g = long(s.ib2oM) * 60 + s.ib2oS;
    for (ObservationListItem &it : list.items) {
        it.StartTime = std::int32_t(std::min<long>(t, INT32_MAX));
        // Durations already given stay unless the overwriting option is set; a negative one is
        // always replaced.
        if (it.Duration < 0 || s.deoOverwrite)
            it.Duration = std::int32_t(e);
        // The next start follows this item's own duration and the pause: from 68400, 300 seconds
        // and a pause of 60 give 68760.
        t += it.Duration + g;
    }
}

void SortObservationList(ObservationList &list, const QString &key, double timeZone)
{
    const int n = list.count();
    // Swaps neighbours until a pass changes nothing. The test must be false for equal items: it
    // would otherwise swap them without end. Equal items therefore keep their order.
    const auto bubble = [&](auto outOfOrder) {
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (int i = 0; i + 1 < n; ++i)
                if (outOfOrder(list.items[std::size_t(i)], list.items[std::size_t(i + 1)])) {
                    SwapObservationItems(list, i, i + 1);
                    swapped = true;
                }
        }
    };
    if (key == QLatin1String("ra+") || key == QLatin1String("ra-")) {
        if (n == 0)
            return;
        // The first item stays first and the others follow around the sky from it: in hours, with
        // the first at 5, an item at 3 gets the key 27 for "ra+", and one at 6 gets -18 for "ra-".
        const bool up = key == QLatin1String("ra+");
        const double first = list.items[0].RightAscension;
        list.items[0].SortKey = first;
        for (int i = 1; i < n; ++i) {
            ObservationListItem &it = list.items[std::size_t(i)];
            if (up)
                it.SortKey = it.RightAscension > first ? it.RightAscension : it.RightAscension + kTwoPi;
            else
                it.SortKey = it.RightAscension < first ? it.RightAscension : it.RightAscension - kTwoPi;
        }
        bubble([up](const ObservationListItem &a, const ObservationListItem &b) {
            return up ? b.SortKey < a.SortKey : b.SortKey > a.SortKey;
        });
        return;
    }
    // Every other key means order of time, from local noon to noon.
    bubble([timeZone](const ObservationListItem &a, const ObservationListItem &b) {
        // Items without a start go last and keep their order among themselves.
        if (a.StartTime < 0)
            return b.StartTime >= 0;
        if (b.StartTime < 0)
            return false;
        const int la = LocalSeconds(a.StartTime, timeZone), lb = LocalSeconds(b.StartTime, timeZone);
        // Evening comes before morning: 23:00 stands before 02:00, though its seconds are larger.
        if (la >= 43200)
            return lb >= 43200 && lb < la;
        return lb >= 43200 || lb < la;
    });
}

QStringList ExportListLayout(const QStringList &captions, const std::vector<QStringList> &lines,
                             const std::vector<bool> &selected)
{
    static const int widths[8] = {3, 20, 8, 8, 11, 10, 6, 30};
    const auto join = [](const QStringList &f) {
        QStringList p;
        // leftJustified pads but does not cut, so a longer text pushes the rest of its line to the
        // right.
        for (int i = 0; i < 8; ++i)
            p << f[i].leftJustified(widths[i]);
        return p.join(QStringLiteral("  "));
    };
    QStringList out;
    QStringList head = captions;
    // join reads eight fields by index, so a short caption list is filled up first; captions
    // beyond the eighth are left out.
    while (head.size() < 8)
        head << QString();
    out << join(head);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty selection exports every row; otherwise a row past the end of the vector counts
        // as not selected.
        if (!selected.empty() && (i >= selected.size() || !selected[i]))
            continue;
        // A field holding a TAB would split the line: such a line is left out.
        const QStringList f = lines[i].join(QLatin1Char('\t')).split(QLatin1Char('\t'));
        if (f.size() == 8)
            out << join(f);
    }
    return out;
}

QStringList ExportTabLayout(const ObservationList &list, const std::vector<bool> &selected)
{
    QStringList out;
    out << QStringLiteral("Name\tKind\tMag\tSize\tAlt\tAz\tConstellation\tRise\tTransit\tSet\tDatabase\tRA\tDec\t"
                          "Illumination\tSemi-Major\tDistance\t\t\tdec ra\tdec dec\t\t\t");
    // Whole units (hours or degrees) and their minutes to two decimals: the angle is rounded
    // once to hundredths of a minute, then split, so 59.996 minutes carry into the next unit.
    const auto unitsAndMinutes = [](double units, qint64 &whole, QString &minutes) {
        // 6000 is 60 minutes times 100: 5.99995 hours gives 35999.7, rounds to 36000 and is
        // written 06 00.00, not 05 60.00.
        const qint64 hundredths = qRound64(units * 6000.0);
        whole = hundredths / 6000;
        const qint64 rest = hundredths % 6000;
        minutes = QStringLiteral("%1.%2").arg(rest / 100, 2, 10, QLatin1Char('0')).arg(rest % 100, 2, 10, QLatin1Char('0'));
    };
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (!selected.empty() && (i >= selected.size() || !selected[i]))
            continue;
        const ObservationListItem &it = list.items[i];
        QString mag;
        if (it.Magnitude > -1000) {
            mag = QLocale::system().toString(it.Magnitude, 'g', 15);
            mag.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        double hours = std::fmod(it.RightAscension * 12.0 / M_PI, 24.0);
        if (hours < 0)
            hours += 24.0;
        qint64 h = 0, d = 0;
        QString raMinutes, deMinutes;
        unitsAndMinutes(hours, h, raMinutes);
        // Rounding can reach 24 full hours, which is hour 0: 23.99999 gives 24 00.00 and is
        // written 00 00.00.
        const QString ra = two(int(h % 24)) + QLatin1Char(' ') + raMinutes;
        unitsAndMinutes(std::fabs(it.Declination) * 180.0 / M_PI, d, deMinutes);
        // "-" below zero, "+" from one degree, nothing in between.
        const QString sign = it.Declination < 0 ? QStringLiteral("-") : d >= 1 ? QStringLiteral("+") : QString();
        const QString de = sign + two(int(d)) + QLatin1Char(' ') + deMinutes;
        QStringList f(16);
        // A TAB inside the name would shift every later column.
        f[0] = QString(it.Name).replace(QLatin1Char('\t'), QLatin1Char(' '));
        f[2] = mag;
        f[11] = ra;
        f[12] = de;
        out << f.join(QLatin1Char('\t'));
    }
    return out;
}

} // namespace qor::obslist
