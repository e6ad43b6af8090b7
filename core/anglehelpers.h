#pragma once
// Angle, time and date helpers shared by the information window, the telescope, the
// logbook, the planner and the remote-observatory console.
//
// Angles are radians unless a name says otherwise; sexagesimal parts are 16-bit integers.
// Normalisation and the hour/radian conversions use the twelve-digit values PI12 and
// TWOPI12 (not the full double-precision pi) so that stored and displayed values keep
// matching those written by earlier versions of the program.
#include "libraries/vur/vurtypes.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace qor::core {

inline constexpr double PI12 = 3.14159265359;
inline constexpr double TWOPI12 = 6.28318530718;
inline constexpr double HALFPI12 = 1.570796326795;

// ---- Angles -------------------------------------------------------------------------------

// The angle brought into 0 <= a < TWOPI12 by whole turns of TWOPI12. NaN and infinities
// come back as NaN.
double NormalizeAngle2Pi(double angle);
// The angle brought into -PI12 < a <= PI12 by whole turns of TWOPI12.
double NormalizeAnglePi(double angle);
// |b - a| folded once: 0 <= result <= PI12 for angles within one turn.
double AngleDifference(double a, double b);
double HoursToRadians(double hours);
double RadiansToHours(double radians);
// d + m/60 + s/3600, the minutes and seconds taking the sign of d when d < 0.
double DmsToDegrees(double d, double m, double s);
// The sign written before an angle in degrees, minutes and seconds shown as `shown` (its
// digits without a sign): "-" below 0, "+" above 0, below one degree too ("+00° 59' 00\""
// beside "-00° 05' 31\""); none for an angle whose digits show 0.
QString DmsSign(bool negative, const QString &shown);

// ---- Hours, minutes, seconds ----------------------------------------------------------------

// Parts truncated (no rounding): 1.9999 h gives 1 h 59 min 59 s.
void HoursToHms(double hours, std::int16_t &h, std::int16_t &m, std::int16_t &s);
// As HoursToHms with the seconds keeping their fraction.
void HoursToHmsDecimal(double hours, std::int16_t &h, std::int16_t &m, double &seconds);
double HmsToHours(double h, double m, double s);
// Floor division: -1 s gives -1 h 59 min 59 s.
void SecondsToHms(std::int32_t seconds, std::int16_t &h, std::int16_t &m, std::int16_t &s);
// Seconds of 31 or more add a minute (60 min carry into the hour, 24 h wraps to 0).
void RoundToMinutes(std::int16_t h, std::int16_t m, std::int16_t s, std::int16_t &hOut,
                    std::int16_t &mOut);

// ---- Rounded sexagesimal parts ----------------------------------------------------------------
// The angle rounded once to the whole second (halves to even) by the computation library's
// SplitSexagesimal, then split: the carries into the minutes, the hours (24 h wraps to 0)
// or the degrees are done before any part is given.

// Returns 0.
int RadiansToHmsRounded(double radians, std::int16_t &h, std::int16_t &m, std::int16_t &s);
// Degrees carry the sign. Returns 1 for a negative angle whose rounded degrees are 0 (such
// as -0 deg 10 min: the minus sign cannot ride on the degrees), else 0; an angle that
// rounds to 0 is not negative. Angles that round to 90 degrees or beyond are held at +-90.
// Callers print a minus sign when the flag is 1 or d is negative.
int RadiansToDmsRounded(double radians, std::int16_t &d, std::int16_t &m, std::int16_t &s);
// An azimuth: brought round the circle into 0..360 degrees, parts unsigned; a carry to 360
// degrees reads 0 (an azimuth of 359 deg 59 min 59.7 s shows as 0 deg 0 min 0 s). Returns 0.
int RadiansToDms360Rounded(double radians, std::int16_t &d, std::int16_t &m, std::int16_t &s);

// ---- Texts ----------------------------------------------------------------------------------

// A typed time "5h7m9s" (letters lower case) or "5 7 9" (single blanks): hours 0..23,
// minutes and seconds 0..59, integers. On success returns the radians and sets
// `normalised` to "05h07m09s"; on failure (the program's -1000 marker) returns
// std::nullopt and leaves `normalised` unchanged.
std::optional<double> ParseHmsText(const QString &text, QString &normalised);
// A typed angle "-5°07'09\"" or "-5 7 9": degrees -90..90 (90 only with 0 min 0 s), minutes
// and seconds 0..59. On success returns the radians and sets `normalised` to
// "-05°07'09\""; on failure returns std::nullopt and leaves `normalised` unchanged.
std::optional<double> ParseDmsText(const QString &text, QString &normalised);

// The date in the order of the setting Date_format: 0 dd/mm/yyyy, 1 mm/dd/yyyy, any other
// value yyyy/mm/dd. The year is a plain integer (minus sign for negative years).
QString FormatDate(std::int16_t day, std::int16_t month, std::int16_t year,
                   std::int16_t dateFormat);
// Weekday of a Julian day at 0 h UT: 1 Monday to 7 Sunday (2451544.5 gives 6, Saturday).
std::int16_t DayOfWeekFromJd(double julianDay);

// The date and time with its seconds rounded once to `decimals` places (0..3, halves away
// from zero) and carried into the minutes, hours and calendar: 23:59:59.6 on 31 December
// with 0 decimals is 00:00:00 on 1 January. Seconds below 0 are left as they are.
vur::DateRecord RoundDateTimeSeconds(const vur::DateRecord &date, int decimals);
// Date and time for the helper scripts: "yyyy/mm/dd hh:mm:ss.s", the seconds rounded once to
// the tenth and carried into the minutes, hours and days (59.96 s gives the next minute's
// "00.0"), the decimal separator always ".".
QString FormatDateTimeText(const vur::DateRecord &date);
// "dd:mm:ss" from RadiansToDmsRounded, each part at least two digits; a negative angle
// begins with "-", also when its degrees round to 0.
QString FormatDmsColon(double radians);
// FormatDmsColon of -radians (a west-positive longitude written east-positive).
QString FormatNegatedDmsColon(double radians);

// ---- Numbers --------------------------------------------------------------------------------

float MaxSingle(float a, float b);
double MaxDouble(double a, double b);
float MinSingle(float a, float b);
double MinDouble(double a, double b);
std::int16_t MaxInt(std::int16_t a, std::int16_t b);
std::int16_t MinInt(std::int16_t a, std::int16_t b);
// x multiplied by itself n - 1 times; n <= 1 gives x itself (also n = 0).
double IntegerPower(double x, std::int16_t n);
// atan(x / sqrt(1 - x^2)); exactly +-1 gives +-HALFPI12, |x| > 1 gives NaN.
double ArcSin(double x);
// Hour angle and declination (radians) to azimuth (radians from north, 0 <= az < TWOPI12)
// and altitude (radians) for the fixed latitude of about 42.937 deg (sin 0.681193783,
// cos 0.732103156) that the hand controller shows; the observer's own latitude is not used.
// The usual equatorial-to-horizontal formulas (Meeus, Astronomical Algorithms, 2nd ed.,
// ch. 13), exact to double precision apart from the PI12 turn (about 2e-13 rad). Where the
// azimuth is undefined (g = 0 with sin H = 0) the azimuth before the turn is taken as 0.
void RotateSpherical(double hourAngle, double declination, double &azimuth, double &altitude);

} // namespace qor::core
