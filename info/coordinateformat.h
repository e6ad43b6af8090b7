#pragma once
// The one formatter of the object information's coordinates and times: precision by
// catalogue, the sign rule of declinations, the carries, "------", and the decimal
// separator of the user's locale.
#include <QString>

#include <cstdint>

namespace qor::info {

// Decimals of the seconds by catalogue; -1 means the whole-second (low-precision) form.
struct SecondsPrecision {
    int ra = -1;
    int de = -1;
};
SecondsPrecision secondsPrecisionFor(int catalogue, std::uint8_t flags);
// Decimals of the decimal-degree position lines (".00000" .. ".00000000000").
int degreeDecimalsFor(int catalogue, std::uint8_t flags);

// "05h 55m 10s" (decimals < 0) or "05h 55m 10,30s".
QString formatRightAscension(double ra, int decimals);
// "+07° 24' 25\"", "-00° 30' 00,0\"", "00° 30' 00\"" (no sign between 0 and +1 degree).
QString formatDeclination(double de, int decimals);
// The decimal-degree value with that many decimals and no integer zero ("0.5" -> ",50000").
QString formatDecimalDegrees(double degrees, int decimals);

// Locale-aware numbers.
QString fixed(double value, int decimals);           // "0.00": rounded, locale separator
QString singleText(float value);                     // general form, 7 significant digits
QString doubleText(double value);                    // general form, 15 significant digits
QString signedFixed(double value, int decimals);     // "+0.00;-0.00"
QString twoDigits(int value);                        // "00"

// Azimuth or altitude: degrees-minutes-seconds ("+123° 27' 22\"") or "+123,46°".
// `azimuthMode`: R2Dms mode 1 (azimuth) or 0 (altitude).
QString formatHorizontal(double radians, bool dms, bool azimuthMode);
// Hour angle, in (-pi, pi]: 12-hour signed form ("+12h 00m 00s" cap) or 24-hour form.
QString formatHourAngle(double hourAngle, bool twelveHours);
// A rise, transit or set time given as a UT angle from RiseSet (2pi = 24 h): seconds
// above 30 add a minute except at 23 h 59 min, "05h08m".
QString formatRiseSetAngle(double angle);
// The same from hours, minutes and rounded seconds through RoundToMinutes (23:59:50
// gives "00h00m").
QString formatRoundedTime(std::int16_t h, std::int16_t m, std::int16_t s);
inline const QString kNoTime = QStringLiteral("------");

} // namespace qor::info
