#include "obslist/obsforms.h"

#include "core/anglehelpers.h"
#include "vur/vur.h"

#include <cmath>

namespace qor::obslist {

std::optional<int> BoxInteger(const QString &text, int lo, int hi)
{
    QString t = text;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        t.remove(0, 1);
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    // Beyond 16 bits ("99999") counts as out of range.
    if (!ok || v < -32768 || v > 32767 || v < lo || v > hi)
        return std::nullopt;
    return v;
}

namespace {

bool allEmpty(const EditorBoxes &b, int first) { return b[first].isEmpty() && b[first + 1].isEmpty() && b[first + 2].isEmpty(); }
bool anyEmpty(const EditorBoxes &b, int first) { return b[first].isEmpty() || b[first + 1].isEmpty() || b[first + 2].isEmpty(); }

std::int32_t wrapDay(long s)
{
    if (s >= 86400)
        s -= 86400;
    else if (s < 0)
        s += 86400;
    return std::int32_t(s);
}

} // namespace

EditorResult CheckEditorBoxes(const EditorBoxes &b, bool localTime, double timeZone, const QLocale &locale)
{
    EditorResult r;
    const auto fail = [&r](int m) {
        r.message = m;
        return r;
    };
    if (b[0].isEmpty())
        return fail(7029);
    if (anyEmpty(b, 1))
        return fail(7030);
    const auto h = BoxInteger(b[1], -32768, 32767), m = BoxInteger(b[2], -32768, 32767), s = BoxInteger(b[3], -32768, 32767);
    if (!h || !m || !s)
        return fail(7032);
    if (*h < 0 || *h > 23 || *m < 0 || *m > 59 || *s < 0 || *s > 59)
        return fail(7032);
    if (anyEmpty(b, 4))
        return fail(7031);
    QString deg = b[4];
    bool negative = false;
    if (deg.startsWith(QLatin1Char('-')) || deg.startsWith(QLatin1Char('+'))) {
        negative = deg.startsWith(QLatin1Char('-'));
        deg.remove(0, 1);
    }
    const auto d = BoxInteger(deg, -32768, 32767), dm = BoxInteger(b[5], -32768, 32767),
               ds = BoxInteger(b[6], -32768, 32767);
    if (deg.isEmpty() || deg.startsWith(QLatin1Char('+')) || deg.startsWith(QLatin1Char('-')) || !d || !dm || !ds)
        return fail(7033);
    if (*d > 90 || *dm < 0 || *dm > 59 || *ds < 0 || *ds > 59)
        return fail(7033);
    if (*d == 90 && (*dm != 0 || *ds != 0))
        return fail(7033);
    double mag = -1000;
    if (!b[7].isEmpty()) {
        bool ok = false;
        mag = locale.toDouble(b[7], &ok);
        if (!ok || !std::isfinite(mag))
            return fail(7034);
        const double rounded = vur::NearestInt(mag);
        if (rounded < -100 || rounded > 100)
            return fail(7034);
    }
    if (!allEmpty(b, 8) && anyEmpty(b, 8))
        return fail(7035);
    std::int32_t start = -1000;
    if (!allEmpty(b, 8)) {
        const auto sh = BoxInteger(b[8], -32768, 32767), sm = BoxInteger(b[9], -32768, 32767),
                   ss = BoxInteger(b[10], -32768, 32767);
        if (!sh || !sm || !ss)
            return fail(7036);
        if (*sh < 0 || *sh > 23 || *sm < 0 || *sm > 59 || *ss < 0 || *ss > 59)
            return fail(7036);
        long t = long(*sh) * 3600 + *sm * 60 + *ss;
        if (localTime)
            t = wrapDay(t - std::lround(timeZone * 3600.0));
        start = std::int32_t(t);
    }
    if (!allEmpty(b, 11) && anyEmpty(b, 11))
        return fail(7037);
    std::int32_t duration = -1000;
    if (!allEmpty(b, 11)) {
        const auto dh = BoxInteger(b[11], -32768, 32767), dmm = BoxInteger(b[12], -32768, 32767),
                   dss = BoxInteger(b[13], -32768, 32767);
        if (!dh || !dmm || !dss)
            return fail(7038);
        if (*dh < 0 || *dh > 23 || *dmm < 0 || *dmm > 59 || *dss < 0 || *dss > 59)
            return fail(7038);
        duration = std::int32_t(*dh * 3600 + *dmm * 60 + *dss);
    }
    ObservationListItem &it = r.item;
    it.Name = QString(b[0]).replace(QLatin1Char(';'), QLatin1Char('.'));
    it.RightAscension = vur::Hms2R(std::int16_t(*h), std::int16_t(*m), *s);
    it.Declination = vur::Dms2R(negative ? 1 : 0, std::int16_t(*d), std::int16_t(*dm), *ds);
    it.Magnitude = mag;
    it.StartTime = start;
    it.Duration = duration;
    QString comment = b[14];
    comment.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    comment.replace(QLatin1Char('\n'), QLatin1Char(' '));
    comment.replace(QLatin1Char(';'), QLatin1Char('.'));
    it.Comment = comment;
    return r;
}

EditorBoxes EditorBoxesOf(const ObservationListItem &it, bool localTime, double timeZone, const QLocale &locale)
{
    EditorBoxes b;
    b[0] = it.Name;
    std::int16_t h = 0, m = 0, s = 0;
    core::RadiansToHmsRounded(it.RightAscension, h, m, s);
    b[1] = QString::number(h);
    b[2] = QString::number(m);
    b[3] = QString::number(s);
    std::int16_t d = 0, dm = 0, ds = 0;
    const int negative = core::RadiansToDmsRounded(it.Declination, d, dm, ds);
    b[4] = (negative == 1 && d == 0 ? QStringLiteral("-") : QString()) + QString::number(d);
    b[5] = QString::number(dm);
    b[6] = QString::number(ds);
    b[7] = it.Magnitude > -1000 ? locale.toString(it.Magnitude, 'g', 15) : QString();
    if (it.StartTime >= 0) {
        long t = it.StartTime;
        if (localTime)
            t = wrapDay(t + std::lround(timeZone * 3600.0));
        core::SecondsToHms(std::int32_t(t), h, m, s);
        b[8] = QString::number(h);
        b[9] = QString::number(m);
        b[10] = QString::number(s);
    }
    if (it.Duration >= 0) {
        core::SecondsToHms(it.Duration, h, m, s);
        b[11] = QString::number(h);
        b[12] = QString::number(m);
        b[13] = QString::number(s);
    }
    b[14] = it.Comment;
    return b;
}

SchedulerStore StoreSchedulerBoxes(const SchedulerBoxes &b, int firstYear, int lastYear, ObservationSettings &s)
{
    SchedulerStore r;
    const auto year = BoxInteger(b.year, firstYear, lastYear), month = BoxInteger(b.month, 1, 12);
    const int days = year && month ? vur::DaysInMonth(std::int16_t(*month), std::int16_t(*year)) : 0;
    const auto day = BoxInteger(b.day, 1, std::max(1, days));
    if (year && month && day && days > 0 && vur::IsCalendarDate(*day, *month, *year)) {
        s.day = *day;
        s.month = *month;
        s.year = *year;
    } else {
        r.dateOk = false;
        r.messages.push_back(7011);
    }
    const auto th = BoxInteger(b.tfoH, 0, 23), tm = BoxInteger(b.tfoM, 0, 59), ts = BoxInteger(b.tfoS, 0, 59);
    if (th && tm && ts) {
        s.tfoH = *th;
        s.tfoM = *tm;
        s.tfoS = *ts;
    } else {
        r.timeOk = false;
        r.messages.push_back(7012);
    }
    const auto dm = BoxInteger(b.deoM, 0, 1440), ds = BoxInteger(b.deoS, 0, 59);
    if (dm && ds) {
        s.deoM = *dm;
        s.deoS = *ds;
    } else {
        r.durationOk = false;
        r.messages.push_back(7013);
    }
    const auto im = BoxInteger(b.ib2oM, 0, 59), is = BoxInteger(b.ib2oS, 0, 59);
    if (im && is) {
        s.ib2oM = *im;
        s.ib2oS = *is;
    } else {
        r.intervalOk = false;
        r.messages.push_back(7014);
    }
    return r;
}

} // namespace qor::obslist
