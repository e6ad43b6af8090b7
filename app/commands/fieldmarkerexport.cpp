#include "app/commands/fieldmarkerexport.h"

#include "core/anglehelpers.h"

#include <cmath>
#include <cstdlib>

namespace qor::app {

namespace {

QString two(int v)
{
    return QStringLiteral("%1").arg(std::abs(v), 2, 10, QLatin1Char('0'));
}

// Degrees, minutes and seconds in their shortest form: 0° 27' 18".
QString shortDms(double radians)
{
    std::int16_t d = 0, m = 0, s = 0;
    const int negative = core::RadiansToDmsRounded(radians, d, m, s);
    const QString sign = (negative == 1 || d < 0) ? QStringLiteral("-") : QString();
    return QStringLiteral("%1%2° %3' %4\"").arg(sign).arg(std::abs(d)).arg(std::abs(m)).arg(std::abs(s));
}

} // namespace

QString FieldMarkerFrameLine(const FieldMarkerExportInput &in)
{
    if (!(in.focal > 0 && in.sensorX > 0 && in.sensorY > 0 && in.type == 2 && in.ccd0 == 1))
        return {};
    // Full angle of the sensor side seen through the focal length.
    const float w = float(2.0 * std::atan(double(in.sensorX) / (2000.0 * double(in.focal))));
    const float h = float(2.0 * std::atan(double(in.sensorY) / (2000.0 * double(in.focal))));

    std::int16_t hh = 0, mm = 0, ss = 0;
    core::RadiansToHmsRounded(in.centreRa, hh, mm, ss);
    const QString ra = QStringLiteral("%1h %2m %3s").arg(two(hh), two(mm), two(ss));

    std::int16_t d = 0, m = 0, s = 0;
    const int negative = core::RadiansToDmsRounded(in.centreDe, d, m, s);
    const QString sign = (negative == 1 || d < 0) ? QStringLiteral("-") : QStringLiteral("+");
    const QString de = QStringLiteral("%1%2° %3' %4\"").arg(sign, two(d), two(m), two(s));

    // General number format with a decimal point whatever the locale.
    const QString rotation = QString::number(double(in.rotation), 'g', 7) + QStringLiteral("°");

    return QStringLiteral("frame, %1, %2, %3, %4, %5, 255 0 0, 0, \"frame_name\", \"frame_comment\";")
        .arg(ra, de, shortDms(w), shortDms(h), rotation);
}

} // namespace qor::app
