#include "observing/prepointform.h"

#include "core/texthelpers.h"
#include "vur/vur.h"

#include <cmath>
#include <limits>
#include <optional>

namespace qor::observing {

using core::IntKey;

namespace {

QString two(int v)
{
    return (v < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("%1").arg(std::abs(v), 2, 10, QLatin1Char('0'));
}

// The value of an integer text that fits 16 bits.
std::optional<int> value16(const QString &text)
{
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return int(v);
}

struct Check {
    const QString &text;
    bool optional;
    int notInteger, outOfRange;
    int lo, hi;
};

} // namespace

PrepointForm FillPrepointForm(const core::ParamStore &p, double zoneHours, std::int16_t firstYear,
                              std::int16_t lastYear)
{
    PrepointForm f;
    vur::DateRecord ut;
    ut.Day = p.get(IntKey::Prepoint_target_date_day);
    ut.Month = p.get(IntKey::Prepoint_target_date_month);
    ut.Year = p.get(IntKey::Prepoint_target_date_year);
    ut.Hour = p.get(IntKey::Prepoint_target_time_h);
    ut.Minute = p.get(IntKey::Prepoint_target_time_m);
    ut.Second = p.get(IntKey::Prepoint_target_time_s);
    const bool valid = vur::IsCalendarDate(ut.Day, ut.Month, ut.Year) && ut.Year >= firstYear &&
                       ut.Year <= lastYear && ut.Hour >= 0 && ut.Hour <= 23 && ut.Minute >= 0 && ut.Minute <= 59 &&
                       ut.Second >= 0 && ut.Second <= 59;
    f.localTime = p.get(IntKey::Prepoint_use_local_time) != 0;
    if (valid) {
        SetPrepointFormInstant(f, ut, zoneHours, p.get(IntKey::Prepoint_use_local_time) == 1);
    } else {
        f.day = QStringLiteral("1"), f.month = QStringLiteral("1"), f.year = QStringLiteral("2009");
        f.hour = f.minute = f.second = QStringLiteral("0");
    }
    auto inRange = [](int v, int lo, int hi) { return v >= lo && v <= hi ? QString::number(v) : QString(); };
    f.raH = inRange(p.get(IntKey::Prepoint_target_ra_h), 0, 23);
    f.raM = inRange(p.get(IntKey::Prepoint_target_ra_m), 0, 59);
    f.raS = inRange(p.get(IntKey::Prepoint_target_ra_s), 0, 59);
    const int d = p.get(IntKey::Prepoint_target_de_d);
    if (d >= 90 || d <= -90)
        f.deD.clear();
    else if (p.get(IntKey::Prepoint_target_de_neg_zero) == 1)
        f.deD = QStringLiteral("-0");
    else
        f.deD = QString::number(d);
    f.deM = inRange(p.get(IntKey::Prepoint_target_de_m), 0, 59);
    f.deS = inRange(p.get(IntKey::Prepoint_target_de_s), 0, 59);
    const int dh = p.get(IntKey::Prepoint_duration_h), dm = p.get(IntKey::Prepoint_duration_m);
    f.durationH = QString::number(dh >= 0 && dh <= 23 ? dh : 0);
    f.durationM = QString::number(dm >= 0 && dm <= 59 ? dm : 0);
    f.allMinuteMarks = p.get(IntKey::Prepoint_display_all_minute_marks) != 0;
    f.currentTimeTarget = p.get(IntKey::Prepoint_display_current_time_target) != 0;
    return f;
}

int ValidatePrepointForm(const PrepointForm &f, std::int16_t firstYear, std::int16_t lastYear)
{
    auto run = [](const Check &c) -> int {
        if (c.optional && c.text.isEmpty())
            return 0;
        if (!core::IsSignedInteger(c.text))
            return c.notInteger;
        const auto v = value16(c.text);
        if (!v || *v < c.lo || *v > c.hi)
            return c.outOfRange;
        return 0;
    };
    const Check date[] = {
        {f.day, false, 6492, 6493, 1, 31},
        {f.month, false, 6494, 6495, 1, 12},
        {f.year, false, 6496, 6497, firstYear, lastYear},
    };
    for (const Check &c : date)
        if (int e = run(c))
            return e;
    if (!vur::IsCalendarDate(*value16(f.day), *value16(f.month), *value16(f.year)))
        return 6498;
    const Check rest[] = {
        {f.hour, false, 6466, 6467, 0, 23},   {f.minute, false, 6468, 6469, 0, 59},
        {f.second, false, 6470, 6471, 0, 59}, {f.raH, true, 6472, 6473, 0, 23},
        {f.raM, true, 6474, 6475, 0, 59},     {f.raS, true, 6476, 6477, 0, 59},
        {f.deD, true, 6478, 6479, -89, 89},   {f.deM, true, 6480, 6481, 0, 59},
        {f.deS, true, 6482, 6483, 0, 59},     {f.durationH, false, 6484, 6485, 0, 23},
        {f.durationM, false, 6486, 6487, 0, 59},
    };
    for (const Check &c : rest)
        if (int e = run(c))
            return e;
    return 0;
}

void StorePrepointForm(const PrepointForm &f, core::ParamStore &p, double zoneHours)
{
    bool complete = true;
    auto coordinate = [&](const QString &text, IntKey key) {
        if (text.isEmpty()) {
            p.set(key, -1000);
            complete = false;
        } else {
            p.set(key, std::int16_t(*value16(text)));
        }
    };
    coordinate(f.raH, IntKey::Prepoint_target_ra_h);
    coordinate(f.raM, IntKey::Prepoint_target_ra_m);
    coordinate(f.raS, IntKey::Prepoint_target_ra_s);
    coordinate(f.deD, IntKey::Prepoint_target_de_d);
    coordinate(f.deM, IntKey::Prepoint_target_de_m);
    coordinate(f.deS, IntKey::Prepoint_target_de_s);
    p.set(IntKey::Prepoint_target_de_neg_zero,
          p.get(IntKey::Prepoint_target_de_d) == 0 && f.deD.startsWith(QLatin1Char('-')) ? 1 : 0);
    const int dh = *value16(f.durationH), dm = *value16(f.durationM);
    p.set(IntKey::Prepoint_duration_h, std::int16_t(dh));
    p.set(IntKey::Prepoint_duration_m, std::int16_t(dm));
    if (dh * 60 + dm == 0)
        complete = false;
    p.set(IntKey::Prepoint_display_all_minute_marks, f.allMinuteMarks ? 1 : 0);
    p.set(IntKey::Prepoint_display_current_time_target, f.currentTimeTarget ? 1 : 0);
    p.set(IntKey::Prepoint_use_local_time, f.localTime ? 1 : 0);
    vur::DateRecord d;
    d.Day = std::int16_t(*value16(f.day));
    d.Month = std::int16_t(*value16(f.month));
    d.Year = std::int16_t(*value16(f.year));
    d.Hour = std::int16_t(*value16(f.hour));
    d.Minute = std::int16_t(*value16(f.minute));
    d.Second = *value16(f.second);
    if (f.localTime) {
        vur::DateRecord ut;
        vur::Legal2UT(d, ut, zoneHours, 1, 1);
        // Whole seconds go in; a zone of whole minutes keeps them whole, anything else rounds.
        int seconds = int(std::nearbyint(ut.Second));
        if (seconds > 59) {
            const double jd = vur::Date2JulianDay(ut);
            vur::JulianDay2Date(jd + 0.5 / 86400.0, 1, ut);
            seconds = int(std::floor(ut.Second));
        }
        d = ut;
        d.Second = seconds;
    }
    p.set(IntKey::Prepoint_target_date_day, d.Day);
    p.set(IntKey::Prepoint_target_date_month, d.Month);
    p.set(IntKey::Prepoint_target_date_year, d.Year);
    p.set(IntKey::Prepoint_target_time_h, d.Hour);
    p.set(IntKey::Prepoint_target_time_m, d.Minute);
    p.set(IntKey::Prepoint_target_time_s, std::int16_t(d.Second));
    p.set(IntKey::Prepoint_set, complete ? 1 : 0);
}

void SetPrepointFormInstant(PrepointForm &f, const vur::DateRecord &utIn, double zoneHours, bool local)
{
    vur::DateRecord ut = utIn, shown = utIn;
    if (local)
        vur::Legal2UT(shown, ut, zoneHours, 0, 1);
    int seconds = int(std::nearbyint(shown.Second));
    if (seconds > 59) {
        // 59.5 s and above: the next minute, carried through the calendar.
        vur::JulianDay2Date(vur::Date2JulianDay(shown) + 0.5 / 86400.0, 1, shown);
        seconds = int(std::floor(shown.Second));
    }
    f.day = QString::number(shown.Day);
    f.month = QString::number(shown.Month);
    f.year = QString::number(shown.Year);
    f.hour = two(shown.Hour);
    f.minute = two(shown.Minute);
    f.second = two(seconds);
}

void SetPrepointFormObject(PrepointForm &f, double ra, double de)
{
    vur::RADetails r;
    r.Angle = ra;
    vur::ComputeRADetailsLp(r);
    f.raH = two(r.Hours);
    f.raM = two(r.Minutes);
    f.raS = two(r.Seconds);
    vur::DEDetails d;
    d.Angle = de;
    vur::ComputeDEDetailsLp(d);
    f.deD = d.Sign == 1 ? QLatin1Char('-') + two(d.Degrees) : two(d.Degrees);
    f.deM = two(d.Minutes);
    f.deS = two(d.Seconds);
}

} // namespace qor::observing
