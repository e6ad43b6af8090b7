/*
 * Turns choices made in the power-switch and delayed-exposure windows into outlet texts, frames
 * and labels, sending nothing and keeping no state between calls. The frame and the date label
 * split the Julian day through the same function, so both show the same rounded second. The frame
 * function checks nothing itself, so the exposure length has to be validated before it is called.
 */
#include "observatory/console/consoledialogs.h"

#include "observatory/console/framebuilder.h"

#include "core/anglehelpers.h"
#include "core/texthelpers.h"
#include "vur/vur.h"

#include <QLocale>

#include <cmath>

namespace qor::observatory {

std::optional<QString> IppsOutletText(const std::array<int, 4> &outletOfRole, const std::array<bool, 4> &boxOfOutlet,
                                      const std::array<int, 4> &roleState)
{
    QString text = QStringLiteral("uuuu");
    bool changed = false;
    for (int role = 0; role < 4; ++role) {
        const int outlet = outletOfRole[std::size_t(role)];
        if (outlet < 0 || outlet > 3)
            continue;
        const bool box = boxOfOutlet[std::size_t(outlet)];
        // A state other than 1 counts as off, so an unticked box leaves it alone.
        if (box == (roleState[std::size_t(role)] == 1))
            continue;
        // The position is the outlet, not the role: role 0 on outlet 2, ticked while off, gives
        // "uu1u". Roles sharing an outlet read the same box and so write the same digit.
        text[outlet] = box ? u'1' : u'0';
        changed = true;
    }
    return changed ? std::optional<QString>(text) : std::nullopt;
}

int DelayedExposureLength(const QString &text, float &seconds)
{
    seconds = 0;
    if (text.isEmpty() || !core::IsSingle(text))
        return 8128;
    bool ok = false;
    const float v = QLocale().toFloat(text, &ok);
    // A text the user's locale rejects is retried with a decimal point.
    const float value = ok ? v : QLocale::c().toFloat(text, &ok);
    if (!ok || !std::isfinite(value))
        return 8128;
    if (value <= 0 || value > 3600)
        return 8129;
    seconds = value;
    return 0;
}

vur::DateRecord SplitJulianDay(double julianDay, int &seconds)
{
    vur::DateRecord d;
    vur::JulianDay2Date(julianDay, 1, d);
    seconds = int(std::nearbyint(d.Second));
    if (seconds >= 60) {
        // 59.5 s and above: the next minute, through the calendar.
        vur::JulianDay2Date(julianDay + (60.0 - d.Second) / 86400.0 + 1e-9, 1, d);
        seconds = 0;
    }
    return d;
}

QString DelayedExposureFrame(double julianDay, float exposure, int binning, int filter)
{
    int s = 0;
    const vur::DateRecord d = SplitJulianDay(julianDay, s);
    return FrameBuilder(QStringLiteral("camera_delayed_expose"))
        .integer(d.Day)
        .integer(d.Month)
        .integer(d.Year)
        .integer(d.Hour)
        .integer(d.Minute)
        .integer(s)
        .number(double(exposure))
        .integer(binning)
        .integer(filter)
        .frame();
}

QString DelayedExposureDateText(double julianDay, int dateFormat)
{
    int s = 0;
    const vur::DateRecord d = SplitJulianDay(julianDay, s);
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return core::FormatDate(d.Day, d.Month, d.Year, std::int16_t(dateFormat)) + u' ' + two(d.Hour) + u':' + two(d.Minute) + u':' + two(s);
}

} // namespace qor::observatory
