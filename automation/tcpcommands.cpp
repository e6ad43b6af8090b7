/*
 * Turns the text of a request into reply text and a set of pending changes, then writes those
 * changes into the settings. ExecuteTcpCommands walks the commands in order, answers the get
 * commands from the given state and parks the values of the set commands in the result. The
 * helpers above it parse and format numbers, angles and dates, and stop the request by throwing a
 * Fault. ApplyTcpChanges takes the pending set afterwards, compares most values with the stored
 * ones, and uses what changed to decide which hooks run. It must be given the settings that the
 * request was read against, because an unchanged site value is already left out during reading.
 */
#include "automation/tcpcommands.h"

#include "core/anglehelpers.h"
#include "core/texthelpers.h"
#include "vur/sexagesimal.h"
#include "vur/vur.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qor::automation {

using core::DblKey;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Built from the code point 0xB0 as one QChar, so the sign does not depend on the encoding of this
// source text.
const QString kDegree = QString(QChar(0xB0));
const QString kNoObject = QStringLiteral("Error;No object selected.");

// A value that IsSignedDecimal accepted, read with "." as the decimal point; a lone "."
// reads as 0, a number beyond the double range as an infinity (which every range refuses).
double readNumber(const QString &value)
{
    const QByteArray bytes = value.toLatin1();
    // A point without digits holds nothing that strtod can convert, so its value of 0 is settled
    // here.
    if (bytes == "." || bytes == "+." || bytes == "-.")
        return 0.0;
    return std::strtod(bytes.constData(), nullptr);
}

// The request's reading: a fault stops it with its text.
struct Fault {
    // Reaches the client unaltered: ExecuteTcpCommands adds only the line end.
    QString text;
};

// Expects exactly four parts, with the marker's letter in parts[0]; the caller checks both. Width,
// height and rotation are each checked for form and then for range before the next is looked at,
// so the client hears of the first bad one in that order.
PendingMarker readMarker(const QStringList &parts)
{
    auto number = [](const QString &v, const char *notNumber) {
        if (!core::IsSignedDecimal(v))
            throw Fault{QString::fromUtf8(notNumber)};
        return readNumber(v);
    };
    PendingMarker marker;
    const double width = number(parts[1], "Error;X Axis value for Field Marker is not a number.");
    if (width < 0.0 || width > 90.0)
        throw Fault{QStringLiteral("Error;Invalid X Axis value for Field Marker (must be between 0 and 90") + kDegree
                    + QStringLiteral(").")};
    const double height = number(parts[2], "Error;Y Axis value for Field Marker is not a number.");
    if (height < 0.0 || height > 90.0)
        throw Fault{QStringLiteral("Error;Invalid Y Axis value for Field Marker (must be between 0 and 90") + kDegree
                    + QStringLiteral(").")};
    const double rotation = number(parts[3], "Error;Rotation value for Field Marker is not a number.");
    // 360 is refused while 0 is accepted, so a full turn has one spelling only.
    if (rotation < 0.0 || rotation >= 360.0)
        throw Fault{QStringLiteral("Error;Invalid Rotation value for Field Marker (must be between 0 and 360")
                    + kDegree + QStringLiteral(").")};
    // The sizes are split after the range checks, so they carry no sign: a width of 1.5 becomes 1,
    // 30, 0.
    marker.width = SplitRoundedDms(width);
    marker.height = SplitRoundedDms(height);
    marker.rotation = static_cast<float>(rotation);
    return marker;
}

// "DD/MM/YYYY HH:MM:SS" read at fixed positions; every field a 16-bit whole number and the
// whole a real calendar date and time of day.
std::optional<std::array<std::int16_t, 6>> readDateTime(const QString &value)
{
    // Start and length of day, month, year, hour, minute and second. The hour starts at 11, after
    // the ten characters of the date and one separator.
    static constexpr int kPos[6][2] = {{0, 2}, {3, 2}, {6, 4}, {11, 2}, {14, 2}, {17, 2}};
    std::array<std::int16_t, 6> f{};
    for (int i = 0; i < 6; ++i) {
        const QString field = value.mid(kPos[i][0], kPos[i][1]);
        // mid() returns a shorter text when the value ends early, so the length test refuses a
        // cut-off date before its digits are parsed.
        if (field.size() != kPos[i][1] || !core::IsSignedInteger(field) || !core::parseParamInt16(field, f[i]))
            return std::nullopt;
    }
    // The calendar test covers the first three fields. The time fields may have been sent with a
    // sign, hence the lower bounds; a second of 60 is refused.
    if (!vur::IsCalendarDate(f[0], f[1], f[2]) || f[3] < 0 || f[3] > 23 || f[4] < 0 || f[4] > 59 || f[5] < 0
        || f[5] > 59)
        return std::nullopt;
    return f;
}

// Whole seconds of a stored real, held within 16 bits (a damaged settings file can hold any
// finite value).
std::int16_t wholeSeconds(double seconds)
{
    // The limits are tested before the cast because converting a double outside the 16-bit range
    // is undefined. Inside them, rounding can at most reach the limits themselves: 32766.6 gives
    // 32767.
    if (!(seconds > -32768.0 && seconds < 32767.0))
        return seconds > 0 ? 32767 : -32768;
    return static_cast<std::int16_t>(std::round(seconds));
}

QString dmsText(std::int16_t d, std::int16_t m, std::int16_t s)
{
    return FormatTwoDigits(d) + kDegree + FormatTwoDigits(m) + QLatin1Char('\'') + FormatTwoDigits(s)
           + QLatin1Char('"');
}

// The instant with its seconds rounded once and carried into the minutes, hours and days.
QString dateTimeText(const vur::DateRecord &instant)
{
    // Rounding has to come before the fields are printed, or 23:59:59.7 would show a seconds field
    // of 60; here it becomes 00:00:00 of the next day.
    const vur::DateRecord r = core::RoundDateTimeSeconds(instant, 0);
    return FormatTwoDigits(r.Day) + QLatin1Char('/') + FormatTwoDigits(r.Month) + QLatin1Char('/')
           + QString::number(r.Year) + QLatin1Char(' ') + FormatTwoDigits(r.Hour) + QLatin1Char(':')
           + FormatTwoDigits(r.Minute) + QLatin1Char(':') + FormatTwoDigits(wholeSeconds(r.Second));
}

// A stored site angle (whole degrees and minutes, seconds with a fraction; `negative` its
// hemisphere) rounded once to the second from its exact total of seconds, with the carries.
vur::SexagesimalParts storedSite(int d, int m, double s, bool negative)
{
    // One total lets a single rounding carry through all fields: 10 degrees 59' 59.7" is 39599.7
    // seconds, rounds to 39600 and comes out as 11 degrees 0' 0".
    const double seconds = d * 3600.0 + m * 60.0 + s;
    return vur::SplitSexagesimalSeconds(negative ? -seconds : seconds, vur::SexagesimalField::Second);
}

// Degrees of a reply, held within 16 bits (a damaged settings file can hold any value).
std::int16_t wholeDegrees(const vur::SexagesimalParts &a)
{
    return static_cast<std::int16_t>(std::min<std::int64_t>(a.whole, 32767));
}

// Exact comparison, seconds included. New seconds are whole, so a stored value of 24.3 differs
// from a new 24 and is replaced by it.
bool sameSite(const PendingSite &v, std::int16_t d, std::int16_t m, double s, std::int16_t flag)
{
    return v.d == d && v.m == m && v.s == s && v.flag == flag;
}

} // namespace

QString FormatDecimal(double value)
{
    // Infinities and NaN would print as words, which a client expecting a number could not read.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // printf's "%.6f" always writes "." whatever the locale of the C library's numeric
    // category, which this program never changes from "C".
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%.6f", value);
    // snprintf returns the length the full text would need, so a result of 64 or more means the
    // text was cut. 1e60 needs 68 characters and is answered with "0".
    if (n <= 0 || n >= static_cast<int>(sizeof buffer))
        return QStringLiteral("0");
    const char *text = buffer;
    // A small negative such as -0.0000001 rounds to zero but keeps its sign in printf; the sign is
    // dropped so that zero has one form. The 8 is the length of the replacement text.
    if (std::strcmp(buffer, "-0.000000") == 0) {
        text = "0.000000";
        n = 8;
    }
    QString out;
    out.reserve(n);
    // The sign is copied first so that the test for a leading zero sees the digits: "-0.250000"
    // gives "-" and then ".250000".
    if (text[0] == '-') {
        out += QLatin1Char('-');
        ++text;
    }
    // Only a lone zero before the point goes. "10.500000" does not start with "0." and stays
    // whole.
    if (text[0] == '0' && text[1] == '.')
        ++text;
    out += QLatin1String(text);
    return out;
}

QString FormatTwoDigits(int value)
{
    // The magnitude is padded without its sign, because the sign would count toward the width of
    // 2: -5 would come out as "-5" instead of "-05".
    const QString digits = QStringLiteral("%1").arg(std::abs(value), 2, 10, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

PendingSite RoundSiteValue(double degrees, int limit, bool &negative)
{
    // 12.3456 splits into 12 degrees, 20 minutes and 44 seconds (44.16 before rounding).
    const vur::SexagesimalParts p = vur::SplitSexagesimal(degrees, vur::SexagesimalField::Second);
    // A value that rounds to 0 is on neither side.
    negative = p.negative;
    // The flag stays 0 here. The callers set it from `negative`, since south and east are marked
    // with opposite signs.
    PendingSite site;
    // Rounding can carry up to the limit: 89.9999 is 89 degrees 59' 59.64" and becomes 90.
    // Returning at once leaves minutes and seconds at 0, so nothing beyond the limit is stored.
    if (p.whole >= limit) {
        site.d = static_cast<std::int16_t>(limit);
        return site;
    }
    site.d = static_cast<std::int16_t>(p.whole);
    site.m = static_cast<std::int16_t>(p.minutes);
    site.s = p.seconds;
    return site;
}

PendingDms SplitRoundedDms(double degrees)
{
    const vur::SexagesimalParts p = vur::SplitSexagesimal(degrees, vur::SexagesimalField::Second);
    PendingDms v;
    // Only the degrees are signed; minutes and seconds stay positive. -12.3456 gives -12, 20, 44.
    v.d = static_cast<std::int16_t>(p.negative ? -p.whole : p.whole);
    v.m = static_cast<std::int16_t>(p.minutes);
    v.s = static_cast<std::int16_t>(p.seconds);
    // An integer 0 cannot hold a sign, so -0.5 is kept as 0, 30, 0 with this mark. Without it the
    // value would read back as +0.5.
    v.negZero = (p.negative && p.whole == 0) ? 1 : 0;
    return v;
}

PendingDms SplitRoundedHms(double hours)
{
    // The 24 wraps a value that rounds up to a full day: 23.99999 h is 86399.964 seconds, rounds
    // to 86400 and is returned as 0h 0m 0s.
    const vur::SexagesimalParts p = vur::SplitSexagesimal(hours, vur::SexagesimalField::Second, 0, 24);
    PendingDms v;
    v.d = static_cast<std::int16_t>(p.whole);
    v.m = static_cast<std::int16_t>(p.minutes);
    v.s = static_cast<std::int16_t>(p.seconds);
    return v;
}

// Each command is matched by its lower-case name in one chain of comparisons. A get command
// appends to `values`, a set command overwrites its slot in `pending`, so a later command of the
// same kind replaces an earlier one. Any Fault leaves the loop at once.
TcpCommandResult ExecuteTcpCommands(const QString &request, const TcpCommandState &state)
{
    // Get commands read these stored settings and not `pending`: in "setra=5;getra;" the answer is
    // still the old right ascension.
    const core::ParamStore &p = state.params;
    TcpCommandResult result;
    QString values;
    PendingTcpChanges &pending = result.pending;
    values.reserve(256);
    // The commands are the texts before each ";"; what follows the last ";" is ignored.
    const QStringView all(request);
    try {
        // For "getra;setde=-0.5;" the separators are at 5 and 16. The next search starts at 17,
        // the end of the text, finds nothing and ends the loop. Blanks padded after the last
        // separator are thus never taken for a command, while an empty command between two
        // separators is read and refused as unknown.
        for (qsizetype start = 0, end = all.indexOf(u';'); end >= 0; start = end + 1, end = all.indexOf(u';', start)) {
            const QStringView command = all.mid(start, end - start);
            // The first "=" divides name from value, and any further one belongs to the value.
            // Without "=" the value is empty.
            const qsizetype eq = command.indexOf(u'=');
            const QStringView sentName = eq < 0 ? command : command.left(eq);
            // Lower case without a copy when the client already writes it so.
            QString lowered;
            // A view, not a copy: it points into the request or into `lowered`, which must
            // therefore live as long as `name` is used.
            QStringView name = sentName;
            for (QChar ch : sentName)
                if (ch != ch.toLower()) {
                    lowered = sentName.toString().toLower();
                    name = lowered;
                    break;
                }
            // Values are lower-cased too, so words such as "CurrentUT" and the marker letters
            // match in any case.
            const QString value = eq < 0 ? QString() : command.mid(eq + 1).toString().toLower();
            // The form is tested before the conversion, because strtod alone would quietly read
            // the leading part of a malformed number.
            auto number = [&value](const char *notNumber) {
                if (!core::IsSignedDecimal(value))
                    throw Fault{QString::fromUtf8(notNumber)};
                return readNumber(value);
            };
            auto answer = [&values](const QString &v) {
                values += v;
                values += QLatin1Char(';');
            };
            // Must run before selectedRa or selectedDe is used; below the mark they hold no
            // position, and converting them would give a plausible but meaningless answer.
            auto selected = [&state] {
                if (state.selectedRa <= -1000.0)
                    throw Fault{kNoObject};
            };

            if (name == QLatin1String("setra")) {
                const double x = number("Error;Ra value is not a valid number.");
                // The range is tested on the value as sent. 24 is refused, yet a value just under
                // it may still round to 24 h, which SplitRoundedHms turns into 0.
                if (x < 0.0 || x >= 24.0)
                    throw Fault{QStringLiteral("Error;Ra value is invalid (must be between 0 and 24).")};
                pending.ra = SplitRoundedHms(x);
            } else if (name == QLatin1String("getra")) {
                answer(FormatDecimal(core::HmsToHours(p.get(IntKey::Ra_h), p.get(IntKey::Ra_m), p.get(IntKey::Ra_s))));
            } else if (name == QLatin1String("getselectedra")) {
                selected();
                answer(FormatDecimal(core::RadiansToHours(state.selectedRa)));
            } else if (name == QLatin1String("getrahms")) {
                answer(FormatTwoDigits(p.get(IntKey::Ra_h)) + QLatin1Char('h') + FormatTwoDigits(p.get(IntKey::Ra_m))
                       + QLatin1Char('m') + FormatTwoDigits(p.get(IntKey::Ra_s)) + QLatin1Char('s'));
            } else if (name == QLatin1String("getselectedrahms")) {
                selected();
                std::int16_t h = 0, m = 0, s = 0;
                core::RadiansToHmsRounded(state.selectedRa, h, m, s);
                answer(FormatTwoDigits(h) + QLatin1Char('h') + FormatTwoDigits(m) + QLatin1Char('m')
                       + FormatTwoDigits(s) + QLatin1Char('s'));
            } else if (name == QLatin1String("setde")) {
                const double x = number("Error;De value is not a valid number.");
                if (x < -90.0 || x > 90.0)
                    throw Fault{QStringLiteral("Error;De value is invalid (must be between -90 and 90).")};
                pending.de = SplitRoundedDms(x);
            } else if (name == QLatin1String("getde")) {
                double de = core::DmsToDegrees(p.get(IntKey::De_d), p.get(IntKey::De_m), p.get(IntKey::De_s));
                // The stored degrees are 0 in this case and cannot carry the sign, so it is put
                // back here: 0, 30, 0 with the mark gives "-.500000".
                if (p.get(IntKey::De_negzero) == 1)
                    de = -de;
                answer(FormatDecimal(de));
            } else if (name == QLatin1String("getselectedde")) {
                selected();
                answer(FormatDecimal(vur::R2D(state.selectedDe)));
            } else if (name == QLatin1String("getdedms")) {
                // The extra sign is for a negative value with 0 degrees only. Other negative
                // values have it in De_d, and dmsText prints it from there.
                const QString sign = p.get(IntKey::De_negzero) == 1 ? QStringLiteral("-") : QString();
                answer(sign + dmsText(p.get(IntKey::De_d), p.get(IntKey::De_m), p.get(IntKey::De_s)));
            } else if (name == QLatin1String("getselecteddedms")) {
                selected();
                std::int16_t d = 0, m = 0, s = 0;
                const int negative = core::RadiansToDmsRounded(state.selectedDe, d, m, s);
                answer((negative == 1 ? QStringLiteral("-") : QString()) + dmsText(d, m, s));
            } else if (name == QLatin1String("setfieldx") || name == QLatin1String("setfieldy")) {
                const bool x = name.endsWith(QLatin1Char('x'));
                const double v = number(x ? "Error;Field width value is not a valid number."
                                          : "Error;Field height value is not a valid number.");
                // The lower bound is 30 arcseconds written in degrees, about 0.00833.
                if (v < 30.0 / 3600.0 || v > 200.0)
                    throw Fault{(x ? QStringLiteral("Error;Field width is invalid (must be between 30\" and 200")
                                   : QStringLiteral("Error;Field height is invalid (must be between 30\" and 200"))
                                + kDegree + QStringLiteral(").")};
                PendingDms field = SplitRoundedDms(v);
                field.negZero = 0;
                (x ? pending.fieldX : pending.fieldY) = field;
            } else if (name == QLatin1String("getfieldx")) {
                answer(FormatDecimal(
                    core::DmsToDegrees(p.get(IntKey::Field_x_d), p.get(IntKey::Field_x_m), p.get(IntKey::Field_x_s))));
            } else if (name == QLatin1String("getfieldy")) {
                answer(FormatDecimal(
                    core::DmsToDegrees(p.get(IntKey::Field_y_d), p.get(IntKey::Field_y_m), p.get(IntKey::Field_y_s))));
            } else if (name == QLatin1String("getfieldxdms")) {
                answer(dmsText(p.get(IntKey::Field_x_d), p.get(IntKey::Field_x_m), p.get(IntKey::Field_x_s)));
            } else if (name == QLatin1String("getfieldydms")) {
                answer(dmsText(p.get(IntKey::Field_y_d), p.get(IntKey::Field_y_m), p.get(IntKey::Field_y_s)));
            } else if (name == QLatin1String("setlatitude")) {
                const double v = number("Error;Latitude value is not a valid number.");
                if (v < -90.0 || v > 90.0)
                    throw Fault{QStringLiteral("Error;Latitude is invalid (must be between -90") + kDegree
                                + QStringLiteral(" and +90") + kDegree + QStringLiteral(").")};
                bool negative = false;
                PendingSite site = RoundSiteValue(v, 90, negative);
                // A value that rounds to 0 is not negative and so is stored as north.
                site.flag = negative ? 1 : 0;
                // Resetting matters when the command occurs twice: if the first value differed
                // from the stored one and the last equals it, the earlier pending value must not
                // survive.
                if (sameSite(site, p.get(IntKey::Latitude_d), p.get(IntKey::Latitude_m), p.get(DblKey::Latitude_s),
                             p.get(IntKey::Latitude_south)))
                    pending.latitude.reset();
                else
                    pending.latitude = site;
            } else if (name == QLatin1String("getlatitude")) {
                // The stored parts are unsigned, so they are summed first and the hemisphere is
                // applied to the total: 48, 51, 24 south gives -48.856667.
                double v = p.get(IntKey::Latitude_d) + p.get(IntKey::Latitude_m) / 60.0 + p.get(DblKey::Latitude_s) / 3600.0;
                if (p.get(IntKey::Latitude_south) == 1)
                    v = -v;
                answer(FormatDecimal(v));
            } else if (name == QLatin1String("getlatitudedms")) {
                const vur::SexagesimalParts a = storedSite(p.get(IntKey::Latitude_d), p.get(IntKey::Latitude_m),
                                                           p.get(DblKey::Latitude_s), p.get(IntKey::Latitude_south) == 1);
                answer((a.negative ? QStringLiteral("-") : QString()) + dmsText(wholeDegrees(a), a.minutes, a.seconds));
            } else if (name == QLatin1String("setlongitude")) {
                const double v = number("Error;Longitude value is not a valid number.");
                if (v < -180.0 || v > 180.0)
                    throw Fault{QStringLiteral("Error;Longitude is invalid (must be between -180") + kDegree
                                + QStringLiteral(" and +180") + kDegree + QStringLiteral(").")};
                bool negative = false;
                PendingSite site = RoundSiteValue(v, 180, negative);
                // Longitude_east marks the positive side, the reverse of Latitude_south. -2.5 is
                // stored as 2, 30, 0 with flag 0, and 0 counts as east.
                site.flag = negative ? 0 : 1;
                if (sameSite(site, p.get(IntKey::Longitude_d), p.get(IntKey::Longitude_m),
                             p.get(DblKey::Longitude_s), p.get(IntKey::Longitude_east)))
                    pending.longitude.reset();
                else
                    pending.longitude = site;
            } else if (name == QLatin1String("getlongitude")) {
                double v = p.get(IntKey::Longitude_d) + p.get(IntKey::Longitude_m) / 60.0
                           + p.get(DblKey::Longitude_s) / 3600.0;
                if (p.get(IntKey::Longitude_east) == 0)
                    v = -v;
                answer(FormatDecimal(v));
            } else if (name == QLatin1String("getlongitudedms")) {
                const vur::SexagesimalParts a = storedSite(p.get(IntKey::Longitude_d), p.get(IntKey::Longitude_m),
                                                           p.get(DblKey::Longitude_s), p.get(IntKey::Longitude_east) == 0);
                // Unlike the latitude, these parts are not padded: the text reads 2, 5, 9 where
                // the latitude would show 02, 05, 09.
                answer((a.negative ? QStringLiteral("-") : QString()) + QString::number(wholeDegrees(a)) + kDegree
                       + QString::number(a.minutes) + QLatin1Char('\'') + QString::number(a.seconds) + QLatin1Char('"'));
            } else if (name == QLatin1String("setdatetime")) {
                // The two clock words and an explicit date go to separate slots, so both can be
                // pending after one request. ApplyTcpChanges handles the clock last, and it wins
                // whichever was sent first.
                if (value == QLatin1String("currentut")) {
                    pending.clock = PendingClock::CurrentUt;
                } else if (value == QLatin1String("currentloc")) {
                    pending.clock = PendingClock::CurrentLocal;
                } else {
                    const auto fields = readDateTime(value);
                    if (!fields)
                        throw Fault{QStringLiteral("Error;Invalid Date and Time.")};
                    pending.dateTime = *fields;
                }
            } else if (name == QLatin1String("getdatetimeut")) {
                answer(dateTimeText(state.instant));
            } else if (name == QLatin1String("getdatetimelocal")) {
                vur::DateRecord local;
                // The offset is added as a fraction of a day to the Julian Day, so the date
                // follows the time: 23:00 UT with an offset of 2 hours becomes 01:00 on the next
                // day.
                vur::JulianDay2Date(vur::Date2JulianDay(state.instant) + state.timeZone / 24.0, 1, local);
                answer(dateTimeText(local));
            } else if (name == QLatin1String("getdeltagmt") || name == QLatin1String("getdeltautc")) {
                answer(FormatDecimal(state.timeZone));
            } else if (name == QLatin1String("setmaptype")) {
                if (value == QLatin1String("field"))
                    pending.mapField = 1;
                else if (value == QLatin1String("horizon"))
                    pending.mapField = 0;
                else
                    throw Fault{QStringLiteral("Error;Invalid Field Type value.")};
            } else if (name == QLatin1String("getmaptype")) {
                answer(p.get(IntKey::Map_field) == 1 ? QStringLiteral("field") : QStringLiteral("horizon"));
            } else if (name == QLatin1String("sethsymmetry") || name == QLatin1String("setvsymmetry")) {
                // Index 3 is the first letter after "set" or "get" and tells the two axes apart.
                const bool h = name.at(3) == QLatin1Char('h');
                std::int16_t flag = 0;
                if (value == QLatin1String("true"))
                    flag = 1;
                else if (value != QLatin1String("false"))
                    throw Fault{h ? QStringLiteral("Error;Invalid Horizontal Symmetry.")
                                  : QStringLiteral("Error;Invalid Vertical Symmetry.")};
                (h ? pending.hSymmetry : pending.vSymmetry) = flag;
            } else if (name == QLatin1String("gethsymmetry") || name == QLatin1String("getvsymmetry")) {
                const IntKey key = name.at(3) == QLatin1Char('h') ? IntKey::Map_symmetry_H : IntKey::Map_symmetry_V;
                // A horizon map has no symmetry to report. The matching set commands are accepted
                // all the same, and ApplyTcpChanges decides whether they take effect.
                if (p.get(IntKey::Map_field) != 1)
                    answer(QStringLiteral("N/A"));
                else
                    answer(p.get(key) == 1 ? QStringLiteral("true") : QStringLiteral("false"));
            } else if (name == QLatin1String("setrotation")) {
                const double v = number("Error;Field Rotation value is not a number.");
                if (v < -359.999 || v > 359.999)
                    throw Fault{QStringLiteral("Error;Invalid Field Rotation value (must be between -359.999") + kDegree
                                + QStringLiteral(" and +359.999") + kDegree + QStringLiteral(").")};
                // Narrowed to the type of the stored setting, so that the later comparison is
                // between two floats; a double would differ from its own stored copy for most
                // fractions.
                pending.rotation = static_cast<float>(v);
            } else if (name == QLatin1String("getrotation")) {
                if (p.get(IntKey::Map_field) != 1)
                    answer(QStringLiteral("N/A"));
                else
                    answer(FormatDecimal(p.get(SngKey::Map_field_rotation)));
            } else if (name == QLatin1String("setfieldmarker")) {
                const QStringList args = core::Split(value, QStringLiteral(","), false);
                // The count is tested first because readMarker indexes the parts without checking.
                if (args.size() != 4)
                    throw Fault{QStringLiteral("Error;Incorrect number of arguments in the SetFieldMarker command.")};
                if (args[0] != QLatin1String("a") && args[0] != QLatin1String("b"))
                    throw Fault{QStringLiteral("Error;Incorrect Field Marker ID (must be A or B).")};
                (args[0] == QLatin1String("a") ? pending.markerA : pending.markerB) = readMarker(args);
            } else if (name == QLatin1String("quit")) {
                // Reading goes on after this command. A fault in a later one discards the flag
                // together with the rest of the result.
                result.quit = true;
            } else {
                // Quotes the name as the client sent it, not the lower-case form used for
                // matching.
                throw Fault{QStringLiteral("Error;Unknow command: ") + sentName.toString()};
            }
        }
    } catch (const Fault &fault) {
        // A fresh result drops the answers, pending changes and quit flag gathered so far, so a
        // request with any fault changes nothing, even if its earlier commands were valid.
        TcpCommandResult failed;
        failed.reply = fault.text + kCrLf;
        failed.error = true;
        return failed;
    }
    // A right ascension of 5h 30m read by "getra;" gives "5.500000;OK" and the line end; a request
    // with set commands only gives just "OK".
    result.reply = values + QStringLiteral("OK") + kCrLf;
    return result;
}

namespace {

// The text of Fm_ccd_dms with one marker's six values replaced.
QString markerText(const QString &stored, const PendingMarker &marker, bool b)
{
    // The text holds twelve comma-separated numbers: width and height of marker A in the first
    // six, those of marker B in the last six. The rotations are separate settings.
    const QStringList old = core::Split(stored, QStringLiteral(","), false);
    QStringList fresh;
    for (std::int16_t v : {marker.width.d, marker.width.m, marker.width.s, marker.height.d, marker.height.m,
                           marker.height.s})
        fresh << QString::number(v);
    QStringList kept;
    // The half of the other marker is carried over only from a complete text. Otherwise it is
    // filled with -1, so that the result has twelve values again: a marker A of 1.5 by 1 degrees
    // then gives "1,30,0,1,0,0" followed by six times -1.
    if (old.size() == 12)
        kept = b ? old.mid(0, 6) : old.mid(6, 6);
    else
        kept = QString(QStringLiteral("-1,-1,-1,-1,-1,-1")).split(QLatin1Char(','));
    return (b ? kept + fresh : fresh + kept).join(QLatin1Char(','));
}

} // namespace

// The order of the steps matters, since later ones read settings that earlier ones wrote. Hooks
// are called only if set, so a caller may leave out those it does not need.
TcpApplyOutcome ApplyTcpChanges(const PendingTcpChanges &c, core::ParamStore &p, const TcpApplyHooks &hooks)
{
    TcpApplyOutcome out;
    // An alias of the outcome's field: setting it both schedules the recomputation at the end and
    // reports it to the caller.
    bool &recompute = out.recomputed;
    auto storeDms = [&p, &recompute](const PendingDms &v, IntKey d, IntKey m, IntKey s) {
        if (p.get(d) == v.d && p.get(m) == v.m && p.get(s) == v.s)
            return false;
        p.set(d, v.d);
        p.set(m, v.m);
        p.set(s, v.s);
        recompute = true;
        return true;
    };
    if (c.ra)
        storeDms(*c.ra, IntKey::Ra_h, IntKey::Ra_m, IntKey::Ra_s);
    // Not done through storeDms, which ignores negZero. +0.5 and -0.5 have the same 0, 30, 0, and
    // a change between them would be missed.
    if (c.de && (p.get(IntKey::De_negzero) != c.de->negZero || p.get(IntKey::De_d) != c.de->d
                 || p.get(IntKey::De_m) != c.de->m || p.get(IntKey::De_s) != c.de->s)) {
        p.set(IntKey::De_d, c.de->d);
        p.set(IntKey::De_m, c.de->m);
        p.set(IntKey::De_s, c.de->s);
        p.set(IntKey::De_negzero, c.de->negZero);
        recompute = true;
    }
    if (c.fieldX)
        storeDms(*c.fieldX, IntKey::Field_x_d, IntKey::Field_x_m, IntKey::Field_x_s);
    if (c.fieldY)
        storeDms(*c.fieldY, IntKey::Field_y_d, IntKey::Field_y_m, IntKey::Field_y_s);
    // Compares the stored sizes after both writes, so it also works when only one side was sent: a
    // new width of 2 beside a stored height of 1 makes the field rectangular. Equal sides leave
    // these settings untouched.
    if ((c.fieldX || c.fieldY)
        && (p.get(IntKey::Field_x_d) != p.get(IntKey::Field_y_d) || p.get(IntKey::Field_x_m) != p.get(IntKey::Field_y_m)
            || p.get(IntKey::Field_x_s) != p.get(IntKey::Field_y_s))) {
        p.set(IntKey::FullFieldVisible, 1);
        p.set(IntKey::Field_square, 0);
        if (hooks.showRectangularField)
            hooks.showRectangularField();
    }
    // No comparison is needed, because ExecuteTcpCommands leaves the value empty when it equals
    // the stored one. Predef_loc is cleared along with the write.
    if (c.latitude) {
        p.set(IntKey::Latitude_d, c.latitude->d);
        p.set(IntKey::Latitude_m, c.latitude->m);
        p.set(DblKey::Latitude_s, c.latitude->s);
        p.set(IntKey::Latitude_south, c.latitude->flag);
        p.set(IntKey::Predef_loc, 0);
        recompute = true;
        out.siteChanged = true;
    }
    if (c.longitude) {
        p.set(IntKey::Longitude_d, c.longitude->d);
        p.set(IntKey::Longitude_m, c.longitude->m);
        p.set(DblKey::Longitude_s, c.longitude->s);
        p.set(IntKey::Longitude_east, c.longitude->flag);
        p.set(IntKey::Predef_loc, 0);
        recompute = true;
        out.siteChanged = true;
    }
    if (c.dateTime) {
        static constexpr IntKey kDate[6] = {IntKey::Date_day, IntKey::Date_month, IntKey::Date_year,
                                            IntKey::Date_hours, IntKey::Date_minutes, IntKey::Date_seconds};
        // While Date_PC_time is on, an explicit date is a change even if its six fields equal the
        // stored ones, since the switch itself has to be turned off.
        bool differs = p.get(IntKey::Date_PC_time) != 0;
        for (int i = 0; i < 6; ++i)
            differs = differs || p.get(kDate[i]) != (*c.dateTime)[static_cast<std::size_t>(i)];
        if (differs) {
            for (int i = 0; i < 6; ++i)
                p.set(kDate[i], (*c.dateTime)[static_cast<std::size_t>(i)]);
            p.set(IntKey::Date_PC_time, 0);
            recompute = true;
            out.instantChanged = true;
        }
    }
    // Markers are written without a comparison and do not request a recomputation. Marker B below
    // reads the text as marker A left it, so both can be set in one request.
    if (c.markerA) {
        p.set(StrKey::Fm_ccd_dms, markerText(p.get(StrKey::Fm_ccd_dms), *c.markerA, false));
        p.set(SngKey::Fm_ccd_dms_rota, c.markerA->rotation);
        out.markersChanged = true;
    }
    if (c.markerB) {
        p.set(StrKey::Fm_ccd_dms, markerText(p.get(StrKey::Fm_ccd_dms), *c.markerB, true));
        p.set(SngKey::Fm_ccd_dms_rotb, c.markerB->rotation);
        out.markersChanged = true;
    }
    // Runs once after both markers, so the hook parses a text that is already complete.
    if (out.markersChanged) {
        p.set(IntKey::Fm_type, 2);
        p.set(IntKey::Fm_ccd_1, 1);
        if (hooks.fieldMarkersChanged)
            hooks.fieldMarkersChanged();
    }
    // Follows the explicit date on purpose of order: if that step has just cleared Date_PC_time,
    // `same` is false and the clock is turned on again.
    if (c.clock != PendingClock::None) {
        const std::int16_t kind = p.get(IntKey::Date_local_time);
        // For the local clock any stored kind other than 0 counts as already set, so a 2 is kept
        // and not overwritten with 1.
        const bool same = p.get(IntKey::Date_PC_time) != 0
                          && (c.clock == PendingClock::CurrentUt ? (kind != 1 && kind != 2) : kind != 0);
        if (!same) {
            p.set(IntKey::Date_PC_time, 1);
            p.set(IntKey::Date_local_time, c.clock == PendingClock::CurrentLocal ? 1 : 0);
            recompute = true;
            out.instantChanged = true;
        }
    }
    // Comes before symmetry and rotation, which depend on the map type.
    // "sethsymmetry=true;setmaptype=field;" therefore works in either order.
    if (c.mapField && *c.mapField != p.get(IntKey::Map_field)) {
        p.set(IntKey::Map_field, *c.mapField);
        recompute = true;
    }
    // Read after the write above, so it is the new map type. On a horizon map pending symmetry and
    // rotation are dropped without a message, though the reply was already "OK".
    const bool fieldMap = p.get(IntKey::Map_field) == 1;
    if (c.hSymmetry && fieldMap && *c.hSymmetry != p.get(IntKey::Map_symmetry_H)) {
        p.set(IntKey::Map_symmetry_H, *c.hSymmetry);
        recompute = true;
    }
    if (c.vSymmetry && fieldMap && *c.vSymmetry != p.get(IntKey::Map_symmetry_V)) {
        p.set(IntKey::Map_symmetry_V, *c.vSymmetry);
        recompute = true;
    }
    if (c.rotation && fieldMap && *c.rotation != p.get(SngKey::Map_field_rotation)) {
        p.set(SngKey::Map_field_rotation, *c.rotation);
        recompute = true;
    }
    // The site is carried over before the instant, whose sidereal time is derived from it.
    if (out.siteChanged && hooks.updateObserverSite)
        hooks.updateObserverSite();
    // The instant's local sidereal time is the site's: a new longitude changes it too.
    if ((out.instantChanged || out.siteChanged) && hooks.updateChartInstant)
        hooks.updateChartInstant();
    if (recompute) {
        if (hooks.updateToolBarToggles)
            hooks.updateToolBarToggles(fieldMap);
        // A view the validation refuses keeps its box (shown headless while serving); the
        // chart is computed from the view as it stood, and the client still gets "OK".
        if (hooks.validateView)
            hooks.validateView();
        // Called once however many values changed, and only after the site, instant and tool bar
        // hooks, so the chart is computed from the finished state.
        if (hooks.recomputeChart)
            hooks.recomputeChart();
        if (hooks.requestChartRedraw)
            hooks.requestChartRedraw();
    } else if (out.markersChanged && hooks.requestChartRedraw) {
        // New markers alone do not alter the computed chart, so drawing it again is enough.
        hooks.requestChartRedraw();
    }
    return out;
}

} // namespace qor::automation
