/*
 * Translates between the program's parameters and the command and reply texts of several families
 * of mount controllers. On the way out, BuildSerialCommand turns a numeric code into a plan:
 * entries for the command queue, one direct exchange, or a verdict such as nothing to do or link
 * closed. On the way back, the parsers check a reply's layout and ranges and hand over a value
 * when the whole reply fits, so a damaged line changes nothing. The functions keep no state:
 * parameters, link facts and the controller type come in with each call, and the type decides
 * wording, separators and signs.
 */
#include "telescope/mount/mountprotocol.h"

#include "core/anglehelpers.h"
#include "core/colourhelpers.h"
#include "core/texthelpers.h"
#include "libraries/vur/sexagesimal.h"
#include "libraries/vur/vur.h"

#include <cmath>

namespace qor::telescope {

using core::DblKey;
using core::IntKey;
using core::LngKey;
using core::ParamStore;

namespace {

constexpr QChar kCr(13);
// 2π as the controllers' firmware documents it; the NexStar units are counted from this value.
constexpr double kNexStarTurn = 6.28318530718;

QString digits(long long v, int width)
{
    // The width is a minimum: 7 with width 2 gives "07", while 123 would keep its three digits and
    // lengthen the command. Signs are written by the callers, which pass magnitudes for signed
    // values.
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

QueueEntry E(std::int16_t op, bool chain, bool trace, const QString &text = {})
{
    // The argument order differs from the struct's: here the text comes last, so that entries
    // without one can leave it out.
    return QueueEntry{op, text, chain, trace};
}

void append(QueueEntries &to, std::initializer_list<QueueEntry> entries)
{
    to.insert(to.end(), entries.begin(), entries.end());
}

SendCoordinates splitCoordinates(int h, int m, int s, int d, int dm, int ds, int negZero, bool asStored,
                                 double jd)
{
    // Stored fields go out untouched. The flag carries the sign that degrees of 0 cannot hold, as
    // in -0 deg 30 min.
    if (asStored)
        return {h, m, s, d, dm, ds, negZero == 1};
    double hours = core::HmsToHours(h, m, s);
    double degrees = core::DmsToDegrees(d, dm, ds);
    // For d = 0, dm = 30 with the flag set, 0.5 becomes -0.5. Taking the absolute value first
    // makes this right for degrees that are already negative too.
    if (negZero > 0)
        degrees = -std::fabs(degrees);
    double ra = 0.0;
    double dec = 0.0;
    vur::Precession(jd, 1, core::HoursToRadians(hours), vur::D2R(degrees), ra, dec);
    // Rounded once to the whole second and carried: 23 h 59 min 59.6 s goes as 00:00:00 and
    // 48 deg 49 min 59.7 s as 48 deg 50 min 00 s.
    SendCoordinates c;
    const vur::SexagesimalParts a = vur::SplitSexagesimal(vur::R2D(ra) / 15.0, vur::SexagesimalField::Second, 0, 24);
    c.h = int(a.whole);
    c.m = a.minutes;
    c.s = a.seconds;
    const vur::SexagesimalParts e = vur::SplitSexagesimal(vur::R2D(dec), vur::SexagesimalField::Second);
    c.d = int(e.whole);
    c.dm = e.minutes;
    c.ds = e.seconds;
    c.negative = e.negative;
    return c;
}

QString decSign(const SendCoordinates &c)
{
    // Both tests are needed: stored fields can have negative degrees without the flag, and -0 deg
    // 30 min has d = 0 with the flag set.
    return (c.d < 0 || c.negative) ? QStringLiteral("-") : QStringLiteral("+");
}

QString raFields(const SendCoordinates &c, const QString &sep)
{
    return digits(c.h, 2) + sep + digits(c.m, 2) + sep + digits(c.s, 2);
}

QString decFields(const SendCoordinates &c, const QString &degSep, const QString &sep)
{
    // The sign is written first and the degrees as a magnitude: -5, 7, 9 with "*" and ":" gives
    // "-05*07:09".
    return decSign(c) + digits(std::abs(c.d), 2) + degSep + digits(c.dm, 2) + sep + digits(c.ds, 2);
}

bool shortNexStar(const MountFacts &f)
{
    // A version not known counts as old, so the 16-bit form is used until the handshake has read
    // one.
    return !f.nexStar || *f.nexStar < NexStarVersion{1, 6};
}

QString nexStarPair(const SendCoordinates &c, bool shortForm)
{
    // The sign goes in as a flag next to the absolute degrees, so a declination between 0 and -1
    // degree stays south.
    const double ra = vur::Hms2R(c.h, c.m, c.s);
    const double dec =
        vur::Dms2R((c.negative || c.d < 0) ? 1 : 0, static_cast<std::int16_t>(std::abs(c.d)), c.dm, c.ds);
    // The controllers answer "RRRR,DDDD"; they take the same form: a comma alone between fields.
    return NexStarHex(ra, shortForm) + QLatin1Char(',') + NexStarHex(dec, shortForm);
}

QString rateCommand(Controller ctl, int speed, int centeringMini)
{
    // An unlisted speed gives an empty text, which sends() leaves out: the move then goes at the
    // rate the controller already has. For speed 2 the centeringMini setting picks between two
    // rates, ":RC0#" or ":RC1#" for Astro-Physics, ":RG#" or ":RC#" for the others.
    if (ctl == Controller::Aude) {
        switch (speed) {
        case 2: return QStringLiteral(":RG#");
        case 4: return QStringLiteral(":RC#");
        case 8: return QStringLiteral(":RS#");
        default: return {};
        }
    }
    if (ctl == Controller::AstroPhysics) {
        switch (speed) {
        case 2: return centeringMini == 1 ? QStringLiteral(":RC0#") : QStringLiteral(":RC1#");
        case 4: return QStringLiteral(":RC2#");
        case 8: return QStringLiteral(":RC3#");
        default: return {};
        }
    }
    switch (speed) {
    case 2: return centeringMini == 1 ? QStringLiteral(":RG#") : QStringLiteral(":RC#");
    case 4: return QStringLiteral(":RM#");
    case 8: return QStringLiteral(":RS#");
    default: return {};
    }
}

QChar at(const QString &s, int pos)
{
    // Positions count from 1. Outside the text a null character comes back, which equals none of
    // the characters it is compared with, so a short reply fails the test instead of being read
    // past its end.
    return pos >= 1 && pos <= s.size() ? s[pos - 1] : QChar();
}

// 360° minus a longitude given in whole degrees, minutes and seconds, in whole seconds: the
// controllers answer whole units, and a split of the difference in single precision would
// turn 357°37' into 2°22'59".
void complementLongitude(int &deg, int &min, int &sec)
{
    // 357°37'00" is 1287420 seconds; 1296000 less that leaves 8580, which is 2°23'00".
    int rest = 360 * 3600 - (deg * 3600 + min * 60 + sec);
    // Brings the result into 0 up to but not including 360 degrees: a longitude of 0 would
    // otherwise come out as 360.
    rest = ((rest % (360 * 3600)) + 360 * 3600) % (360 * 3600);
    deg = rest / 3600;
    min = (rest / 60) % 60;
    sec = rest % 60;
}

// Reading a controller's reply: a field is taken only when every character of it is a digit
// and its value is at most `max`; otherwise the reply is not of the controller's form (a
// damaged line, another reply) and nothing of it is taken. Empty and blank fields are refused
// too: they would read as 0, a place the mount is not.
bool digitsAt(const QString &s, int pos, int n, int max, int &out)
{
    // The field must lie wholly inside the reply; pos counts from 1, so its last character is at
    // pos + n - 1.
    if (pos < 1 || n < 1 || pos + n - 1 > s.size())
        return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[pos - 1 + i];
        // Compared with the ASCII digits and not with isDigit(), which also accepts the digits of
        // other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    if (v > max)
        return false;
    // Written on success alone, so a refused field leaves the caller's value as it was.
    out = v;
    return true;
}

// Seconds with an optional decimal part ("45", "45.7"): digits, at most one ".", below 60.
bool secondsAt(const QString &s, int pos, int n, double &out)
{
    if (pos < 1 || pos + n - 1 > s.size())
        return false;
    const QString field = s.mid(pos - 1, n);
    bool point = false;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        // The point needs a digit before it: "45.7" and "45." pass, ".5" is refused at the next
        // test.
        if (c == QLatin1Char('.') && !point && i > 0) {
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const double v = field.toDouble();
    if (!(v < 60.0))
        return false;
    out = v;
    return true;
}

// A signed decimal number filling the whole field ("-05", "+05.5", "05"), for the UTC offset.
bool signedNumber(QStringView field, double &out)
{
    qsizetype i = 0;
    if (i < field.size() && (field[i] == QLatin1Char('+') || field[i] == QLatin1Char('-')))
        ++i;
    const qsizetype digits = i;
    bool point = false;
    for (; i < field.size(); ++i) {
        // A point counts once and after at least one digit, so "+.5" is refused.
        if (field[i] == QLatin1Char('.') && !point && i > digits) {
            point = true;
            continue;
        }
        if (field[i] < QLatin1Char('0') || field[i] > QLatin1Char('9'))
            return false;
    }
    // An empty field and a lone sign end here with no digit read. This test must stand first,
    // because back() may not be called on an empty field.
    if (i == digits || field.back() == QLatin1Char('.'))
        return false;
    out = field.toString().toDouble();
    return true;
}

// Hours, minutes and seconds of a time or a right ascension: below 24 h.
bool hmsAt(const QString &r, int hPos, int mPos, int sPos, int &h, int &m, int &s)
{
    // The evaluation stops at the first bad field, and h or m may be written by then: callers hand
    // in locals and use them when the result is true.
    return digitsAt(r, hPos, 2, 23, h) && digitsAt(r, mPos, 2, 59, m) && digitsAt(r, sPos, 2, 59, s);
}

// Degrees, minutes and seconds whose whole angle is at most `maxDegrees` (90 for a
// declination, a latitude or an altitude: 90°00'01" is beyond the pole).
bool angleWithin(int d, int m, double s, int maxDegrees)
{
    return d * 3600.0 + m * 60.0 + s <= maxDegrees * 3600.0;
}

// The days of a month, the year read as 2000 + two digits when given with two.
int daysInMonth(int month, int year)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The Gregorian rule: 2000 and 2024 are leap years, 2100 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool dateValid(int month, int day, int year)
{
    // The month is checked before daysInMonth uses it as a table index, so the order of the
    // conditions matters.
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(month, year < 100 ? 2000 + year : year);
}

} // namespace

Controller ControllerOf(const ParamStore &params)
{
    // The stored number is cast as it is. One without an enumerator lands in the default or final
    // else branches of the code that asks.
    return static_cast<Controller>(params.get(IntKey::Lx200_type));
}

bool IsAudeNative(const ParamStore &params)
{
    // In this mode the commands are single letters with bare digits, mostly ended by a carriage
    // return, in place of the ":...#" texts.
    return params.get(IntKey::Lx200_type) == 3 && params.get(IntKey::Audecom_mode) == 1;
}

QString ParameterSeparator(const ParamStore &params)
{
    // What stands between a command and its value: with a space ":SL 21:05:09#", without
    // ":SL21:05:09#". Type 3 takes the space unless it is in native mode, and types not listed
    // take none.
    switch (params.get(IntKey::Lx200_type)) {
    case 2:
    case 4:
    case 5:
    case 6:
    case 7: return QStringLiteral(" ");
    case 3: return IsAudeNative(params) ? QString() : QStringLiteral(" ");
    default: return {};
    }
}

SendCoordinates GotoCoordinates(const ParamStore &p, double jd)
{
    // With Thc_send_J2000 at 1 the stored fields are sent as they are; otherwise they are first
    // precessed for jd and rounded to whole seconds.
    return splitCoordinates(p.get(IntKey::Slew_alpha_h), p.get(IntKey::Slew_alpha_m), p.get(IntKey::Slew_alpha_s),
                            p.get(IntKey::Slew_delta_d), p.get(IntKey::Slew_delta_m), p.get(IntKey::Slew_delta_s),
                            p.get(IntKey::Slew_delta_neg_zero), p.get(IntKey::Thc_send_J2000) == 1, jd);
}

SendCoordinates SyncCoordinates(const ParamStore &p, double jd)
{
    return splitCoordinates(p.get(IntKey::Thc_calibr_alpha_h), p.get(IntKey::Thc_calibr_alpha_m),
                            p.get(IntKey::Thc_calibr_alpha_s), p.get(IntKey::Thc_calibr_delta_d),
                            p.get(IntKey::Thc_calibr_delta_m), p.get(IntKey::Thc_calibr_delta_s),
                            p.get(IntKey::Thc_calibr_delta_neg_zero), p.get(IntKey::Thc_send_J2000) == 1, jd);
}

QString NexStarHex(double radians, bool shortForm)
{
    const double units = shortForm ? 65536.0 : 4294967296.0;
    // A turn is 65536 units in the short form and 2^32 in the long one, so a quarter turn is
    // "4000" or "40000000".
    const double n = vur::NearestInt(radians * units / kNexStarTurn);
    const long long whole = static_cast<long long>(n);
    const unsigned long long mask = shortForm ? 0xFFFFull : 0xFFFFFFFFull;
    // The mask folds the count into one turn. Minus a quarter turn is -16384 units, which the low
    // 16 bits show as C000, and a full turn of 65536 becomes 0000. The step through a signed
    // integer is needed, because converting a negative double directly to an unsigned type is
    // undefined.
    const unsigned long long v = static_cast<unsigned long long>(whole) & mask;
    return QStringLiteral("%1").arg(v, shortForm ? 4 : 8, 16, QLatin1Char('0')).toUpper();
}

QueueEntries AudeMoveModeEntries(bool lx200Form, int polling)
{
    QueueEntries q;
    // 0 puts polling off in front and 1 puts polling on at the end; another value adds neither.
    // padMove() uses 0 for the switch into the LX200 form and 1 for the switch back, so polling
    // rests over the whole bracket.
    if (polling == 0)
        q.push_back(E(OpPollingOff, true, true));
    if (lx200Form) {
        q.push_back(E(OpSend, false, true, QStringLiteral("x") + kCr));
    } else {
        append(q, {E(OpSend, false, true, QStringLiteral(":Lx#")), E(OpSend, false, true, QStringLiteral("E") + kCr),
                   E(OpFlush, false, true)});
    }
    if (polling == 1)
        q.push_back(E(OpPollingOn, true, true));
    return q;
}

QueueEntries BuildGotoEntries(const ParamStore &p, const MountFacts &f)
{
    const Controller ctl = ControllerOf(p);
    const bool native = IsAudeNative(p);
    const SendCoordinates c = GotoCoordinates(p, f.julianDayNow);
    QueueEntries q;
    if (ctl == Controller::NexStar) {
        // The version picks both the letter and the number of hex digits, which have to agree: "R"
        // with 4 digits per axis, "r" with 8.
        const bool shortForm = shortNexStar(f);
        const QString text = (shortForm ? QStringLiteral("R") : QStringLiteral("r")) + nexStarPair(c, shortForm);
        append(q, {E(OpPollingOff, true, true), E(OpFlush, false, false), E(OpSend, false, true, text),
                   E(OpWaitTick, false, true), E(OpRead, true, true), E(OpCheckGotoStart, true, true),
                   E(OpGotoEnd, true, true), E(OpPollingOn, true, true)});
        return q;
    }
    QString raText;
    QString decText;
    if (native) {
        // 12 h 34 min 56 s goes as "a123456" and -5 deg 30 min as "d-053000", each with a carriage
        // return.
        raText = QStringLiteral("a") + digits(c.h, 2) + digits(c.m, 2) + digits(c.s, 2) + kCr;
        decText = QStringLiteral("d") + decSign(c) + digits(std::abs(c.d), 2) + digits(c.dm, 2) + digits(c.ds, 2) + kCr;
    } else {
        raText = QStringLiteral(":Sr ") + raFields(c, QStringLiteral(":")) + QLatin1Char('#');
        decText = QStringLiteral(":Sd ") + decFields(c, QStringLiteral("*"), QStringLiteral(":")) + QLatin1Char('#');
    }
    // Polling goes off first and comes back with the last entry, so no position reply can be
    // mistaken for the answer to a coordinate. The flush before each coordinate serves the same
    // end.
    append(q, {E(OpPollingOff, true, true), E(OpFlush, false, false), E(OpSend, false, true, raText),
               E(OpWaitTick, false, true), E(OpRead, true, false)});
    // Each coordinate's answer is checked except in native mode, where the goto commands are not
    // answered.
    if (!native)
        q.push_back(E(OpCheckGotoRa, true, false));
    const std::int32_t delay = p.get(LngKey::Thc_delay_slew);
    // The hold comes between right ascension and declination, for the Aude controller alone and
    // with a positive delay.
    if (ctl == Controller::Aude && delay > 0)
        q.push_back(E(OpHold, true, true, QString::number(delay)));
    append(q, {E(OpFlush, false, false), E(OpSend, false, true, decText), E(OpWaitTick, false, true),
               E(OpRead, true, false)});
    if (!native)
        q.push_back(E(OpCheckGotoDec, true, false));
    if (ctl == Controller::AstroPhysics) {
        const int speed = p.get(IntKey::Astrophysics_slew_speed);
        // The slew rate has to reach the controller before the move command below. A speed outside
        // 0 to 2 sends no rate.
        if (speed >= 0 && speed <= 2)
            q.push_back(E(OpSend, false, true, QStringLiteral(":RS%1#").arg(speed)));
    }
    // Starts the slew to the two coordinates sent. Native mode has no such command in its
    // sequence, which ends with the declination.
    if (!native)
        q.push_back(E(OpSend, false, true, QStringLiteral(":MS#")));
    append(q, {E(OpWaitTick, false, true), E(OpRead, true, false), E(OpCheckGotoStart, true, false),
               E(OpGotoEnd, true, true), E(OpPollingOn, true, true)});
    return q;
}

QueueEntries BuildAbortEntries(const ParamStore &p)
{
    const Controller ctl = ControllerOf(p);
    if (ctl == Controller::NexStar)
        return {E(OpSend, false, true, QStringLiteral("M")), E(OpWaitTick, false, true), E(OpFlush, false, false)};
    if (IsAudeNative(p))
        return {E(OpSend, false, true, QStringLiteral("s") + kCr), E(OpWaitTick, false, true)};
    return {E(OpSend, false, true, QStringLiteral(":Q#")), E(OpWaitTick, false, true)};
}

QueueEntries BuildSyncEntries(const ParamStore &p, const MountFacts &f)
{
    const Controller ctl = ControllerOf(p);
    const bool native = IsAudeNative(p);
    const SendCoordinates c = SyncCoordinates(p, f.julianDayNow);
    QueueEntries q;
    if (ctl == Controller::NexStar) {
        // The long form whatever the version: BuildSerialCommand refuses a sync below version
        // 4.10, and the long form starts at 1.6.
        const QString text = QStringLiteral("s") + nexStarPair(c, false);
        append(q, {E(OpPollingOff, true, true), E(OpFlush, false, false), E(OpSend, false, true, text),
                   E(OpWaitTick, false, true), E(OpRead, true, true), E(OpCheckSync, true, true),
                   E(OpFlush, false, false), E(OpPollingOn, true, true)});
        return q;
    }
    const QString sep = ParameterSeparator(p);
    QString raText;
    QString decText;
    if (native) {
        raText = QStringLiteral("w") + digits(c.h, 2) + digits(c.m, 2) + digits(c.s, 2) + kCr;
        decText = QStringLiteral("y") + decSign(c) + digits(std::abs(c.d), 2) + digits(c.dm, 2) + digits(c.ds, 2) + kCr;
    } else {
        raText = QStringLiteral(":Sr") + sep + raFields(c, QStringLiteral(":")) + QLatin1Char('#');
        decText = QStringLiteral(":Sd") + sep + decFields(c, QStringLiteral("*"), QStringLiteral(":")) + QLatin1Char('#');
    }
    // As in a goto, polling is off from the first entry to the last. Each coordinate is read back
    // and checked before the next command goes out.
    append(q, {E(OpPollingOff, true, true), E(OpFlush, false, false), E(OpSend, false, true, raText),
               E(OpWaitTick, false, true), E(OpRead, true, true), E(OpCheckSyncRa, true, true), E(OpFlush, false, false),
               E(OpSend, false, true, decText), E(OpWaitTick, false, true), E(OpRead, true, true),
               E(OpCheckSyncDec, true, true)});
    // Makes the controller take the two coordinates as the place it points to. Native mode sends
    // no further command after "y".
    if (!native)
        q.push_back(E(OpSend, false, true, QStringLiteral(":CM#")));
    q.push_back(E(OpWaitTick, false, true));
    // Astro-Physics is the one family here whose answer to ":CM#" is read and checked; for the
    // others the entries go straight on to the flush.
    if (ctl == Controller::AstroPhysics)
        append(q, {E(OpRead, true, true), E(OpCheckSync, true, true)});
    append(q, {E(OpFlush, false, false), E(OpPollingOn, true, true)});
    return q;
}

QueueEntries BuildPositionRequest(int code, const ParamStore &p, const MountFacts &f)
{
    const bool native = IsAudeNative(p);
    QueueEntries q;
    // 301 asks for right ascension, 302 for declination, and 306 for both axes in one reply.
    // Another code leaves the list empty, which queued() turns into a plan with nothing to do.
    switch (code) {
    case 301:
        append(q, {E(OpFlush, true, false),
                   E(OpSend, false, false, native ? QStringLiteral("A") + kCr : QStringLiteral(":GR#")),
                   E(OpWaitTick, false, false), E(OpRead, true, false), E(OpParseRa, true, true)});
        break;
    case 302:
        append(q, {E(OpFlush, true, false),
                   E(OpSend, false, false, native ? QStringLiteral("D") + kCr : QStringLiteral(":GD#")),
                   E(OpWaitTick, false, false), E(OpRead, true, false), E(OpParseDec, true, true)});
        break;
    case 306:
        q.push_back(E(OpFlush, true, false));
        // The letter must fit the form in which the reply is later read, so the same version test
        // decides here as in a goto.
        if (ControllerOf(p) == Controller::NexStar)
            q.push_back(E(OpSend, false, false, shortNexStar(f) ? QStringLiteral("E") : QStringLiteral("e")));
        append(q, {E(OpWaitTick, false, false), E(OpRead, true, false), E(OpParseBothAxes, true, true)});
        break;
    default: break;
    }
    return q;
}

namespace {

SerialPlan queued(QueueEntries entries)
{
    SerialPlan plan;
    // An empty list becomes Nothing, so the builders need not test for it themselves.
    plan.kind = entries.empty() ? SerialPlan::Kind::Nothing : SerialPlan::Kind::Queue;
    plan.entries = std::move(entries);
    return plan;
}

SerialPlan kind(SerialPlan::Kind k)
{
    SerialPlan plan;
    plan.kind = k;
    return plan;
}

SerialPlan exchange(int code, const QString &command, int trace, bool read = true)
{
    SerialPlan plan;
    plan.kind = SerialPlan::Kind::Exchange;
    plan.exchange.code = code;
    plan.exchange.command = command;
    plan.exchange.traceText = trace;
    // When false the exchange just sends and pauses, and its list of replies stays empty.
    plan.exchange.readReply = read;
    return plan;
}

QueueEntries sends(std::initializer_list<QString> texts)
{
    QueueEntries q;
    // Empty texts are skipped, which lets a caller pass a rate that may not exist without testing
    // it.
    for (const QString &t : texts)
        if (!t.isEmpty())
            q.push_back(E(OpSend, false, true, t));
    return q;
}

SerialPlan padMove(int code, const TelescopeCommandArgs &a, const ParamStore &p)
{
    // Indexed by code - 2, so code must be 2 to 5: north, south, east, west in both tables.
    static const char *const kMove[] = {":Mn#", ":Ms#", ":Me#", ":Mw#"};
    static const char *const kStop[] = {":Qn#", ":Qs#", ":Qe#", ":Qw#"};
    const Controller ctl = ControllerOf(p);
    const bool native = IsAudeNative(p);
    QueueEntries q;
    // The native controller is switched to the LX200 form for the pad command and back again
    // afterwards, since the move texts are the same for each family.
    if (native)
        q = AudeMoveModeEntries(true, 0);
    if (a.Action == 1) {
        // The rate goes before the move. On an LX200, code 4 with speed 8 gives ":RS#" and then
        // ":Me#".
        const QueueEntries m = sends({rateCommand(ctl, a.Value, p.get(IntKey::Control_centering_mini)),
                                      QString::fromLatin1(kMove[code - 2])});
        q.insert(q.end(), m.begin(), m.end());
    } else {
        // A release stops this one direction, so a second direction still held goes on moving.
        q.push_back(E(OpSend, false, true, QString::fromLatin1(kStop[code - 2])));
    }
    if (native) {
        const QueueEntries back = AudeMoveModeEntries(false, 1);
        q.insert(q.end(), back.begin(), back.end());
    }
    return queued(std::move(q));
}

SerialPlan focuserRequest(const ParamStore &p, const QString &command)
{
    // Focuser positions exist here in native mode alone; other controllers get an empty plan.
    if (!IsAudeNative(p))
        return kind(SerialPlan::Kind::Nothing);
    return queued({E(OpFlush, true, false), E(OpSend, false, false, command + kCr), E(OpWaitTick, false, false),
                   E(OpRead, true, false), E(OpFocuserPosition, true, false)});
}

} // namespace

SerialPlan BuildSerialCommand(int code, const TelescopeCommandArgs &a, const ParamStore &p, const MountFacts &f)
{
    // The checks run from general to particular: reserved range, closed link, then the
    // controller's family. A closed link is therefore reported even for a command this family does
    // not have.
    if (code >= 2001 && code <= 2099)
        return kind(SerialPlan::Kind::NotBuilt);
    const Controller ctl = ControllerOf(p);
    const bool native = IsAudeNative(p);
    // Codes left out of this list, such as goto (1401), sync (1001) and the position requests, get
    // their plan even with the link closed.
    const bool needsLink = (code >= 1 && code <= 5) || code == 10 || code == 11 || (code >= 501 && code <= 508) ||
                           (code >= 601 && code <= 604) || (code >= 1501 && code <= 1503) || code == 1601 ||
                           code == 1602;
    if (needsLink && !f.linkOpen)
        return kind(SerialPlan::Kind::LinkClosed);
    const QString sep = ParameterSeparator(p);
    switch (code) {
    case 1:
        if (a.Action == 1) {
            if (ctl != Controller::Aude)
                return queued(sends({QStringLiteral(":RG#"), QStringLiteral(":Mw#")}));
            return native ? queued(sends({QStringLiteral("P")})) : kind(SerialPlan::Kind::Nothing);
        }
        // While either of the bits 0x10 and 0x20 is set, the release sends nothing.
        if (f.alphaPadState & 0x30)
            return kind(SerialPlan::Kind::Nothing);
        return queued(sends({native ? QStringLiteral("p") : QStringLiteral(":Qw#")}));
    case 2:
    case 3:
    case 4:
    case 5: return padMove(code, a, p);
    case 10:
    case 11: {
        // The families that take the ":F" focuser commands; the Aude controller is among them
        // outside native mode.
        const bool lx = ctl == Controller::Lx200 || ctl == Controller::Gemini || ctl == Controller::OnStep ||
                        (ctl == Controller::Aude && !native);
        if (!lx)
            return kind(SerialPlan::Kind::Nothing);
        if (a.Action != 1)
            return queued(sends({QStringLiteral(":FQ#")}));
        // A value other than 1 or 2 gives no speed command, and the focuser moves at the speed it
        // has.
        const QString speed = a.Value == 1 ? QStringLiteral(":FS#") : a.Value == 2 ? QStringLiteral(":FF#") : QString();
        return queued(sends({speed, code == 10 ? QStringLiteral(":F+#") : QStringLiteral(":F-#")}));
    }
    // With a Thc_focus_value of 1500 this sends "f1500" and a carriage return, then reads the
    // position that comes back.
    case 12: return focuserRequest(p, QStringLiteral("f") + QString::number(p.get(LngKey::Thc_focus_value)));
    case 13: return focuserRequest(p, QStringLiteral("g"));
    case 305: return focuserRequest(p, QStringLiteral("F"));
    case 301:
    case 302:
    case 306: return queued(BuildPositionRequest(code, p, f));
    // The reads 501 to 508 are direct exchanges, not queue entries. Their code travels with the
    // plan, and ApplyControllerReply takes the same code to know the form of the reply.
    case 501: return exchange(code, QStringLiteral(":GC#"), 5348);
    case 502: return exchange(code, QStringLiteral(":GL#"), 5351);
    case 503: return exchange(code, QStringLiteral(":GS#"), 5360);
    case 504: return exchange(code, QStringLiteral(":Gt#"), 5353);
    case 505: return exchange(code, QStringLiteral(":Gg#"), 5354);
    case 506: return exchange(code, QStringLiteral(":GG#"), 5355);
    case 507: return exchange(code, QStringLiteral(":GZ#"), 5356);
    case 508: return exchange(code, QStringLiteral(":GA#"), 5357);
    case 601: return exchange(code, SetDateCommand(p, f.setValues), 5358);
    case 602: return exchange(code, SetTimeCommand(p, f.setValues), 5361);
    case 603: {
        // Latitude and longitude go out in one exchange, the longitude as its second command, so
        // no other command comes between the two halves of the site.
        SerialPlan plan = exchange(code, SetLatitudeCommand(p), 5363);
        plan.exchange.secondCommand = SetLongitudeCommand(p);
        return plan;
    }
    case 604: return exchange(code, SetUtcOffsetCommand(p, f.zoneHours), 5364);
    case 701:
    case 702: {
        if (!native)
            return kind(SerialPlan::Kind::Nothing);
        const std::int32_t v = p.get(code == 701 ? LngKey::Thc_tracking_ra : LngKey::Thc_tracking_de);
        // -1234 goes as "-00001234" and 1234 as "00001234", without a plus. Widening before the
        // minus matters: the smallest 32-bit number has no positive counterpart in 32 bits.
        const QString n = v < 0 ? QLatin1Char('-') + digits(-static_cast<long long>(v), 8) : digits(v, 8);
        return queued(sends({(code == 701 ? QStringLiteral("u") : QStringLiteral("v")) + n + kCr}));
    }
    case 703:
        return (p.get(IntKey::Telescope_type) == 1 && ctl == Controller::Gemini) ? kind(SerialPlan::Kind::NotBuilt)
                                                                                 : kind(SerialPlan::Kind::Nothing);
    case 1001:
        // A version not known is refused like an old one. Versions compare by number, so 4.10 is
        // later than 4.9.
        if (ctl == Controller::NexStar && (!f.nexStar || *f.nexStar < NexStarVersion{4, 10})) {
            SerialPlan plan = kind(SerialPlan::Kind::Refused);
            plan.message = 7661;
            return plan;
        }
        return queued(BuildSyncEntries(p, f));
    case 801: {
        if (a.Action != 0 && a.Action != 1)
            return kind(SerialPlan::Kind::Nothing);
        SerialPlan plan = kind(SerialPlan::Kind::Polling);
        // For a polling plan the message field carries the switch itself, 1 for on and 0 for off,
        // not a text number.
        plan.message = a.Action;
        return plan;
    }
    case 1101: return kind(SerialPlan::Kind::Connect);
    case 1102: return kind(SerialPlan::Kind::Disconnect);
    // Any action but 1 aborts the slew.
    case 1401: return queued(a.Action == 1 ? BuildGotoEntries(p, f) : BuildAbortEntries(p));
    case 1501:
    case 1502:
    case 1503:
    case 1601:
    case 1602: {
        if (ctl != Controller::OnStep)
            return kind(SerialPlan::Kind::Nothing);
        // The third column is the number of the trace text. The park and home commands belong to
        // OnStep, which is why the other types leave above.
        static const struct {
            int code;
            const char *cmd;
            int trace;
        } kOnStep[] = {{1501, ":hQ#", 8718}, {1502, ":hP#", 8722}, {1503, ":hR#", 8723},
                       {1601, ":hF#", 8734}, {1602, ":hC#", 8735}};
        for (const auto &o : kOnStep)
            if (o.code == code)
                return exchange(code, QString::fromLatin1(o.cmd), o.trace, code < 1600);
        return kind(SerialPlan::Kind::Nothing);
    }
    default: return kind(SerialPlan::Kind::Nothing);
    }
}

// ---------------------------------------------------------------- replies

double ReplyNumber(QStringView field)
{
    // Reads the number at the start of the field and ignores what follows: " -12.5#" gives -12.5.
    // A field without a number gives 0, so a caller that must tell the two apart has to check the
    // field itself.
    qsizetype i = 0;
    while (i < field.size() && field[i] == QLatin1Char(' '))
        ++i;
    const qsizetype start = i;
    if (i < field.size() && (field[i] == QLatin1Char('+') || field[i] == QLatin1Char('-')))
        ++i;
    bool point = false;
    while (i < field.size() && (field[i].isDigit() || (!point && field[i] == QLatin1Char('.')))) {
        if (field[i] == QLatin1Char('.'))
            point = true;
        ++i;
    }
    bool ok = false;
    const double v = field.mid(start, i - start).toString().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString StripOkPrefix(const QString &reply, Controller ctl)
{
    if (ctl != Controller::Skysensor && ctl != Controller::PicAstro)
        return reply;
    // Drops the marker and anything before it: "<ok>12:34:56#" becomes "12:34:56#". Without the
    // marker the reply stays whole.
    const qsizetype k = reply.indexOf(QLatin1String("<ok>"));
    return k < 0 ? reply : reply.mid(k + 4);
}

std::optional<double> ParseRaReply(const QString &r, Controller ctl, bool audeNative)
{
    // The place of the closing "#" tells which form was sent, and the fields are then read at that
    // form's positions. A reply that fits no form leaves ok false.
    int h = 0, m = 0, whole = 0;
    double s = 0;
    bool ok = false;
    if (audeNative) {
        ok = hmsAt(r, 1, 3, 5, h, m, whole);
        s = whole;
    } else if (ctl == Controller::AstroPhysics) {
        if (at(r, 8) == QLatin1Char('#')) {
            int tenth = 0;
            // "12:34.5#" ends in tenths of a minute, each worth 6 seconds: 5 tenths give 12 h 34
            // min 30 s.
            ok = digitsAt(r, 1, 2, 23, h) && digitsAt(r, 4, 2, 59, m) && digitsAt(r, 7, 1, 9, tenth);
            s = 6.0 * tenth;
        } else if (at(r, 11) == QLatin1Char('#')) {
            // The form with tenths of a second, "12:34:56.7#"; the seconds field is four
            // characters wide.
            ok = digitsAt(r, 1, 2, 23, h) && digitsAt(r, 4, 2, 59, m) && secondsAt(r, 7, 4, s);
        }
    } else if (at(r, 9) == QLatin1Char('#')) {
        ok = hmsAt(r, 1, 4, 7, h, m, whole);
        s = whole;
    } else if (at(r, 8) == QLatin1Char('#') && at(r, 6) == QLatin1Char('.')) {
        // The low-precision form "HH:MM.T#" of a controller that keeps it (tenths of a minute).
        int tenth = 0;
        ok = digitsAt(r, 1, 2, 23, h) && digitsAt(r, 4, 2, 59, m) && digitsAt(r, 7, 1, 9, tenth);
        s = 6.0 * tenth;
    }
    if (!ok)
        return std::nullopt;
    return vur::Hms2R(static_cast<std::int16_t>(h), static_cast<std::int16_t>(m), s);
}

std::optional<double> ParseDecReply(const QString &r, Controller ctl, bool audeNative)
{
    bool negative = false;
    int d = 0, m = 0, s = 0;
    bool ok = false;
    if (audeNative) {
        negative = at(r, 1) == QLatin1Char('-');
        // Just a minus shifts the fields by one: "-453015" has its degrees at position 2, "453015"
        // at position 1.
        const int k = negative ? 1 : 0;
        ok = digitsAt(r, 1 + k, 2, 90, d) && digitsAt(r, 3 + k, 2, 59, m) && digitsAt(r, 5 + k, 2, 59, s);
    } else if (ctl == Controller::AstroPhysics) {
        const QChar first = at(r, 1);
        // Here the sign may be missing, and k moves the positions along: "+45*30#" has its "#" at
        // 7 and "45*30#" at 6, both 6 + k.
        const int k = (first == QLatin1Char('-') || first == QLatin1Char('+')) ? 1 : 0;
        negative = first == QLatin1Char('-');
        if (at(r, 6 + k) == QLatin1Char('#'))
            ok = digitsAt(r, 1 + k, 2, 90, d) && digitsAt(r, 4 + k, 2, 59, m);
        else if (at(r, 9 + k) == QLatin1Char('#'))
            ok = digitsAt(r, 1 + k, 2, 90, d) && digitsAt(r, 4 + k, 2, 59, m) && digitsAt(r, 7 + k, 2, 59, s);
    } else if (at(r, 10) == QLatin1Char('#')) {
        // In this form the first character is always the sign's place; anything but a minus counts
        // as north.
        negative = at(r, 1) == QLatin1Char('-');
        ok = digitsAt(r, 2, 2, 90, d) && digitsAt(r, 5, 2, 59, m) && digitsAt(r, 8, 2, 59, s);
    } else if (at(r, 7) == QLatin1Char('#') && r.size() == 7) {
        // The low-precision form "sDD*MM#".
        negative = at(r, 1) == QLatin1Char('-');
        ok = digitsAt(r, 2, 2, 90, d) && digitsAt(r, 5, 2, 59, m);
    }
    // Each field can be in range and the angle still too large: 90°30' passes the field tests and
    // is refused here.
    if (!ok || !angleWithin(d, m, s, 90))
        return std::nullopt;
    const double v = vur::Dms2R(negative ? 1 : 0, static_cast<std::int16_t>(d), static_cast<std::int16_t>(m), s);
    // The sign comes from the text and not from the degrees, so "-00*30:00#" stays south of the
    // equator.
    return negative ? -std::fabs(v) : v;
}

std::optional<std::pair<double, double>> ParseNexStarAxes(const QString &reply, bool shortForm)
{
    // "4000,C000#" in the short form is a quarter turn of right ascension and the south pole.
    // Exactly two fields and a closing "#" are asked for, so a reply cut short is refused.
    const QStringList parts = core::Split(reply, QStringLiteral(","));
    if (parts.size() != 2)
        return std::nullopt;
    const QString raText = core::TrimBlanks(parts[0]);
    QString decText = core::TrimBlanks(parts[1]);
    if (!decText.endsWith(QLatin1Char('#')))
        return std::nullopt;
    decText.chop(1);
    // Eight hex digits fill 32 bits; the limit keeps the conversion below from overflowing.
    if (!core::IsHexNumber(raText) || !core::IsHexNumber(decText) || raText.size() > 8 || decText.size() > 8)
        return std::nullopt;
    const double units = shortForm ? 65536.0 : 4294967296.0;
    const double raUnits = static_cast<double>(raText.toULongLong(nullptr, 16));
    const double decUnits = static_cast<double>(decText.toULongLong(nullptr, 16));
    // A field wider than the form's units is a turn or more: no place the mount can be.
    if (raUnits >= units || decUnits >= units)
        return std::nullopt;
    // Position replies use the full value of π and commands use kNexStarTurn; the gap is far less
    // than one unit even in the long form, so a place sent and read back agrees.
    const double factor = 2.0 * M_PI / units;
    const double ra = raUnits * factor;
    // C000 is 49152 of 65536 units, or three quarters of a turn; taking off a whole turn gives
    // minus a quarter. The tiny margins here keep rounding from pushing an exact pole to the wrong
    // side.
    double dec = decUnits * factor;
    // Three quarters of a turn and above are the southern declinations (0xC000, the south
    // pole itself, among them).
    if (dec >= 1.5 * M_PI - 1e-12)
        dec -= 2.0 * M_PI;
    // Between a quarter and three quarters of a turn the declination would be beyond a pole.
    if (dec > M_PI / 2.0 + 1e-12)
        return std::nullopt;
    return std::make_pair(ra, dec);
}

std::optional<NexStarVersion> ParseNexStarVersion(const QByteArray &reply)
{
    // The bytes are numbers, not characters: 4, 10 and "#" mean version 4.10. The cast to unsigned
    // keeps a byte above 127 from turning negative.
    if (reply.size() != 3 || reply[2] != '#')
        return std::nullopt;
    return NexStarVersion{static_cast<unsigned char>(reply[0]), static_cast<unsigned char>(reply[1])};
}

int GotoStartRefusal(const QString &reply, Controller ctl, bool audeNative)
{
    // 0 means that the move was taken; any other result is the number of the text to show. A
    // NexStar must answer exactly "#", and silence has its own text.
    if (ctl == Controller::NexStar)
        return reply == QLatin1String("#") ? 0 : reply.isEmpty() ? kNoAnswerText : 6721;
    if (ctl == Controller::AstroPhysics) {
        // Compared whole, with the padding blanks that belong to the reply. Other Astro-Physics
        // answers that are not empty count as a start.
        if (reply == QLatin1String("1Object is below horizon        #"))
            return 5183;
    } else if (reply.startsWith(QLatin1Char('1'))) {
        return 5183;
    } else if (reply.startsWith(QLatin1Char('2'))) {
        return 5184;
    }
    // No reply at all: the controller did not take the move (for every family, not only AP),
    // but for the Aude controller's native commands, whose goto is not answered.
    return reply.isEmpty() && !audeNative ? 6721 : 0;
}

bool GotoCoordinateAccepted(const QString &r)
{
    return r == QLatin1String("1") || r == QLatin1String("1#");
}

bool SyncCoordinateAccepted(const QString &r)
{
    // Looser than a goto: silence also passes, so a controller that does not answer a coordinate
    // does not stop the sync.
    return r.isEmpty() || GotoCoordinateAccepted(r);
}

bool SyncAccepted(const QString &r, Controller ctl)
{
    // The text must match to the last blank, as the controller pads it to a fixed length.
    if (ctl == Controller::AstroPhysics)
        return r == QLatin1String("Coordinates     matched.        #");
    if (ctl == Controller::NexStar)
        return r == QLatin1String("#");
    // BuildSyncEntries queues no read of the final answer for these families, so there is nothing
    // to judge.
    return true;
}

int TrackingRateReply(const QString &r)
{
    if (r == QLatin1String("0#") || r == QLatin1String("0"))
        return 0;
    if (r == QLatin1String("1#") || r == QLatin1String("1"))
        return 1;
    // Anything else, an empty reply included, is unknown and neither 0 nor 1.
    return -1;
}

QString ParkStateReply(const QString &r)
{
    // Silence stays empty and an answer not understood gives "-1", so the caller can tell them
    // apart. A bare "1" without "#" is not understood here, though TrackingRateReply takes it.
    if (r.isEmpty())
        return {};
    if (r == QLatin1String("0#"))
        return QStringLiteral("0");
    if (r == QLatin1String("1#"))
        return QStringLiteral("1");
    return QStringLiteral("-1");
}

bool ApplyControllerReply(int code, const QString &r, Controller ctl, ControllerValues &v)
{
    // The length picks the form in most cases below, so a reply with a character missing or added
    // is refused before its fields are read.
    const qsizetype n = r.size();
    const bool ap = ctl == Controller::AstroPhysics;
    // Each form is read into locals and stored only whole: a reply with one field out of
    // range or not numeric leaves every value as it was.
    switch (code) {
    case 501: {
        int month = 0, day = 0, year = 0;
        if (ap) {
            if (r.isEmpty())
                return false;
            // The closing character is cut off and the rest split, because these fields may vary
            // in width: "3/7/24#" and "03/07/2024#" both pass.
            const QStringList parts = core::Split(r.left(n - 1), QStringLiteral("/"));
            if (parts.size() != 3)
                return false;
            // No more than four digits a part, which keeps the number small; digitsAt refuses an
            // empty part.
            for (const QString &part : parts)
                if (part.size() > 4)
                    return false;
            if (!digitsAt(parts[0], 1, int(parts[0].size()), 12, month) ||
                !digitsAt(parts[1], 1, int(parts[1].size()), 31, day) ||
                !digitsAt(parts[2], 1, int(parts[2].size()), 9999, year))
                return false;
        } else if (n != 9 || !digitsAt(r, 1, 2, 12, month) || !digitsAt(r, 4, 2, 31, day) ||
                   !digitsAt(r, 7, 2, 99, year)) {
            return false;
        }
        // 02/30 passes the limits of each field and fails here, as does 02/29 outside a leap year.
        if (!dateValid(month, day, year))
            return false;
        v.Month = month;
        v.Day = day;
        v.Year = year;
        return true;
    }
    case 502:
    case 503: {
        // Local time and sidereal time come in the same forms; code decides at the end which three
        // values are stored.
        int h = 0, m = 0, s = 0;
        if (ap && n == 11) {
            double seconds = 0;
            if (!digitsAt(r, 1, 2, 23, h) || !digitsAt(r, 4, 2, 59, m) || !secondsAt(r, 7, 4, seconds))
                return false;
            // Cut and not rounded: 59.7 stays 59, where rounding would need a carry into the
            // minutes.
            s = static_cast<int>(std::floor(seconds));
        } else if (ap && n == 8) {
            int tenth = 0;
            if (!digitsAt(r, 1, 2, 23, h) || !digitsAt(r, 4, 2, 59, m) || !digitsAt(r, 7, 1, 9, tenth))
                return false;
            // One digit of tenths of a minute: 5 gives 30 seconds.
            s = tenth * 6;
        } else if (!ap && n == 9) {
            if (!hmsAt(r, 1, 4, 7, h, m, s))
                return false;
        } else {
            return false;
        }
        (code == 502 ? v.Hour : v.SiderealHour) = h;
        (code == 502 ? v.Minute : v.SiderealMinute) = m;
        (code == 502 ? v.Second : v.SiderealSecond) = s;
        return true;
    }
    case 504: {
        int d = 0, m = 0, s = 0;
        // 7 characters is "sDD*MM#" and 10 is "sDD*MM:SS#"; in the short form the seconds stay 0.
        if ((n != 7 && n != 10) || !digitsAt(r, 2, 2, 90, d) || !digitsAt(r, 5, 2, 59, m) ||
            (n == 10 && !digitsAt(r, 8, 2, 59, s)) || !angleWithin(d, m, s, 90))
            return false;
        // Kept apart from the degrees, so that 0°30' south does not lose its sign.
        v.LatitudeSign = at(r, 1) == QLatin1Char('-') ? -1 : 1;
        v.LatitudeDeg = d;
        v.LatitudeMin = m;
        v.LatitudeSec = s;
        return true;
    }
    case 505: {
        // Whatever the controller sends is stored as at most a half turn and a side, 1 for west
        // and -1 for east. Forms that count west through the full circle are turned round with
        // complementLongitude.
        int d = 0, m = 0, s = 0;
        int side = 1;
        // Degrees, minutes and, when the form has them, seconds at these places; below 360°.
        auto fields = [&](int dPos, int dLen, int mPos, int sPos) {
            return digitsAt(r, dPos, dLen, 359, d) && digitsAt(r, mPos, 2, 59, m) &&
                   (sPos == 0 || digitsAt(r, sPos, 2, 59, s));
        };
        if (ctl == Controller::Lx200 || ctl == Controller::Skysensor || ctl == Controller::OnStep) {
            // Westwards from 0 to 360 degrees, "DDD*MM#" or "DDD*MM:SS#", or signed from
            // -180 to 180 (east negative), "sDDD*MM#" or "sDDD*MM:SS#" (Meade's protocol).
            const QChar first = at(r, 1);
            // A sign at the front shifts the fields by one, and n - k is the length without it, so
            // one test serves both the signed and the unsigned forms.
            const int k = (first == QLatin1Char('+') || first == QLatin1Char('-')) ? 1 : 0;
            if ((n - k != 7 && n - k != 10) || !fields(1 + k, 3, 5 + k, n - k == 10 ? 8 + k : 0))
                return false;
            const bool eastSigned = first == QLatin1Char('-');
            // A signed longitude covers half a turn, whereas the unsigned form may go up to 360.
            if (k == 1 && d * 3600 + m * 60 + s > 180 * 3600)
                return false;
            if (!eastSigned && d <= 180) {
                side = 1;
            } else if (eastSigned) {
                side = -1;
            } else {
                side = -1;
                // "357*37#" has no sign and lies beyond 180, so it is stored as 2°23' east.
                complementLongitude(d, m, s);
            }
        } else if (ap) {
            // Here the first character is passed over, and the length tells whether the degrees
            // have three places (8 or 11 characters) or two (7 or 10).
            if (n == 8 || n == 11) {
                if (!fields(2, 3, 6, n == 11 ? 9 : 0))
                    return false;
            } else if (n == 7 || n == 10) {
                if (!fields(2, 2, 5, n == 10 ? 8 : 0))
                    return false;
            } else {
                return false;
            }
            if (d < 180) {
                side = 1;
            } else {
                side = -1;
                complementLongitude(d, m, s);
            }
        } else if (ctl == Controller::Gemini) {
            if (n != 10 || !fields(1, 3, 5, 8))
                return false;
            // "357*37:00#" becomes 2°23'00" east; up to 179 degrees the value is west as it
            // stands.
            if (d > 179) {
                side = -1;
                complementLongitude(d, m, s);
            } else {
                side = 1;
            }
        } else {
            // The remaining types send "sDDD*MM#" with a minus for east and no seconds; beyond 180
            // degrees the reply is refused.
            if (n != 8 || !fields(2, 3, 6, 0) || d * 3600 + m * 60 > 180 * 3600)
                return false;
            side = at(r, 1) == QLatin1Char('-') ? -1 : 1;
        }
        v.LongitudeSide = side;
        v.LongitudeDeg = d;
        v.LongitudeMin = m;
        v.LongitudeSec = s;
        return true;
    }
    case 506: {
        double number = 0.0;
        if (ap) {
            if (r.isEmpty())
                return false;
            const QChar c = at(r, 1);
            // Takes the hours alone, three characters with a sign or two without. The rest of the
            // reply is not read.
            if (!signedNumber(QStringView(r).mid(0, (c == QLatin1Char('+') || c == QLatin1Char('-')) ? 3 : 2), number))
                return false;
            // The controller's sign runs the other way: "-05" is stored as a zone of +5 hours.
            number = -number;
        } else if (n == 4 || n == 6) {
            // "+05#" has 4 characters and "+05.5#" has 6; the last one is left out of the number.
            if (!signedNumber(QStringView(r).mid(0, n - 1), number))
                return false;
        } else {
            return false;
        }
        // No legal time is more than a day from UT.
        if (std::fabs(number) > 24.0)
            return false;
        float offset = static_cast<float>(number);
        // Skysensor, LX200 and OnStep answer the hours added to the local time to give UT:
        // the zone is its opposite.
        if ((ctl == Controller::Skysensor || ctl == Controller::Lx200 || ctl == Controller::OnStep) && offset != 0.0f)
            offset = -offset;
        v.UtcOffset = offset;
        return true;
    }
    case 507: {
        int d = 0, m = 0, s = 0;
        bool ok = false;
        // "DDD*MM#" or "DDD*MM:SS#"; with 11 characters the degrees take four places and the other
        // fields move along by one.
        if (n == 7 || n == 10)
            ok = digitsAt(r, 1, 3, 359, d) && digitsAt(r, 5, 2, 59, m) && (n == 7 || digitsAt(r, 8, 2, 59, s));
        else if (n == 11)
            ok = digitsAt(r, 1, 4, 359, d) && digitsAt(r, 6, 2, 59, m) && digitsAt(r, 9, 2, 59, s);
        if (!ok)
            return false;
        v.AzimuthDeg = d;
        v.AzimuthMin = m;
        v.AzimuthSec = s;
        return true;
    }
    case 508: {
        // Only the two forms the controllers send; an empty or cut reply keeps the last values.
        int d = 0, m = 0, s = 0;
        // "sDD*MM#" or "sDD*MM:SS#", the same layouts as for the latitude, with the same limit of
        // 90 degrees for the whole angle.
        if ((n != 7 && n != 10) || !digitsAt(r, 2, 2, 90, d) || !digitsAt(r, 5, 2, 59, m) ||
            (n == 10 && !digitsAt(r, 8, 2, 59, s)) || !angleWithin(d, m, s, 90))
            return false;
        v.AltitudeSign = at(r, 1) == QLatin1Char('-') ? -1 : 1;
        v.AltitudeDeg = d;
        v.AltitudeMin = m;
        v.AltitudeSec = s;
        return true;
    }
    default: return false;
    }
}

QString SetDateCommand(const ParamStore &p, const SetDateTime &v)
{
    // The last two digits of the year are sent: 7 March 2024 goes as "03/07/24", month first.
    const QString year = QString::number(v.Year).right(2);
    return QStringLiteral(":SC") + ParameterSeparator(p) + digits(v.Month, 2) + QLatin1Char('/') + digits(v.Day, 2) +
           QLatin1Char('/') + digits(static_cast<long long>(ReplyNumber(year)), 2) + QLatin1Char('#');
}

QString SetTimeCommand(const ParamStore &p, const SetDateTime &v)
{
    return QStringLiteral(":SL") + ParameterSeparator(p) + digits(v.Hour, 2) + QLatin1Char(':') + digits(v.Minute, 2) +
           QLatin1Char(':') + digits(v.Second, 2) + QLatin1Char('#');
}

namespace {

// Seconds of a site angle kept as whole degrees and minutes and seconds with a fraction:
// exact, so seconds typed as 30 or 59.5 round as the halves they are.
double siteSeconds(int d, int m, double s)
{
    return d * 3600.0 + m * 60.0 + s;
}

// A site angle (seconds of arc) rounded once to the minute (seconds of 30 and more go up)
// or to the second (halves to even), with its carries; at most `limit` degrees.
vur::SexagesimalParts roundedSite(double seconds, bool withSeconds, int limit)
{
    vur::SexagesimalParts a =
        withSeconds ? vur::SplitSexagesimalSeconds(seconds, vur::SexagesimalField::Second)
                    : vur::SplitSexagesimalSeconds(seconds, vur::SexagesimalField::Minute, 0, 0,
                                                   vur::SexagesimalHalves::AwayFromZero);
    // Holds a value at the limit with its minutes and seconds at 0: 90°20' would go as 90°00'.
    if (a.whole >= limit) {
        a.whole = limit;
        a.minutes = a.seconds = 0;
    }
    return a;
}

} // namespace

QString SetLatitudeCommand(const ParamStore &p)
{
    const Controller ctl = ControllerOf(p);
    // Negated as a whole in seconds, so a southern latitude below one degree keeps its sign and
    // rounds like a northern one.
    double v = siteSeconds(p.get(IntKey::Latitude_d), p.get(IntKey::Latitude_m), p.get(DblKey::Latitude_s));
    if (p.get(IntKey::Latitude_south) == 1)
        v = -v;
    // Gemini and Astro-Physics get whole seconds, the others whole minutes: 33°52'30" south goes
    // as "-33*53" for the latter.
    const bool seconds = ctl == Controller::Gemini || ctl == Controller::AstroPhysics;
    const vur::SexagesimalParts a = roundedSite(v, seconds, 90);
    // A latitude that rounds to 0 goes as "+".
    QString text = (a.negative ? QStringLiteral("-") : QStringLiteral("+")) + digits(a.whole, 2) + QLatin1Char('*') +
                   digits(a.minutes, 2);
    if (seconds)
        text += QLatin1Char(':') + digits(a.seconds, 2);
    return QStringLiteral(":St") + ParameterSeparator(p) + text + QLatin1Char('#');
}

QString SetLongitudeCommand(const ParamStore &p)
{
    const Controller ctl = ControllerOf(p);
    const bool east = p.get(IntKey::Longitude_east) == 1;
    const double v = siteSeconds(p.get(IntKey::Longitude_d), p.get(IntKey::Longitude_m), p.get(DblKey::Longitude_s));
    QString text;
    if (ctl == Controller::Lx200 || ctl == Controller::Skysensor || ctl == Controller::OnStep ||
        ctl == Controller::AstroPhysics || ctl == Controller::Gemini) {
        // These count longitudes westwards from 0 to 360 degrees (Meade's published serial
        // protocol, ":Sg"): an east longitude goes as 360 degrees minus it; the LX200 set in
        // degrees and minutes, Astro-Physics and Gemini with seconds.
        const bool seconds = ctl == Controller::AstroPhysics || ctl == Controller::Gemini;
        // The last argument wraps the angle into one turn: 2°20' east is -8400 seconds and goes as
        // "357*40". Wrapping replaces the clamp of roundedSite, since just under 360 degrees
        // rounds over to 0.
        const vur::SexagesimalParts a = vur::SplitSexagesimalSeconds(
            east ? -v : v, seconds ? vur::SexagesimalField::Second : vur::SexagesimalField::Minute, 0, 360);
        text = digits(a.whole, 3) + QLatin1Char('*') + digits(a.minutes, 2);
        if (seconds)
            text += QLatin1Char(':') + digits(a.seconds, 2);
    } else {
        // Signed, east negative; a longitude that rounds to 0 goes as "+".
        const vur::SexagesimalParts a = roundedSite(east ? -v : v, false, 180);
        text = (a.negative ? QStringLiteral("-") : QStringLiteral("+")) + digits(a.whole, 3) + QLatin1Char('*') +
               digits(a.minutes, 2);
    }
    return QStringLiteral(":Sg") + ParameterSeparator(p) + text + QLatin1Char('#');
}

QString SetUtcOffsetCommand(const ParamStore &p, double z)
{
    const Controller ctl = ControllerOf(p);
    // The size and the sign are worked out apart, because the families agree on the first and
    // differ on the second.
    const double a = std::fabs(z);
    QString value;
    bool zero = false;
    if (ctl == Controller::AstroPhysics) {
        // Hours and minutes with tenths, rounded once: 5 h 59.96 min goes as 06:00.0.
        const vur::SexagesimalParts t = vur::SplitSexagesimal(a, vur::SexagesimalField::Minute, 1);
        // A zone of 5.5 hours goes as "05:30.0".
        value = digits(t.whole, 2) + QLatin1Char(':') + digits(t.minutes, 2) + QLatin1Char('.') +
                QString::number(t.fraction);
        zero = t.whole == 0 && t.minutes == 0 && t.fraction == 0;
    } else {
        // Four characters with one decimal: 5.5 gives "05.5". Zero is judged on the finished text,
        // so a small offset such as -0.04, which prints as "00.0", also counts as zero.
        value = QStringLiteral("%1").arg(a, 4, 'f', 1, QLatin1Char('0'));
        zero = value == QLatin1String("00.0");
    }
    // A zone that goes out as zero has no side of Greenwich: "+" in every family, as a
    // latitude or longitude that rounds to 0 does.
    QString sign;
    // Tested first: zero is settled here, and the branches below deal with zones that are really
    // east or west.
    if (zero)
        sign = QStringLiteral("+");
    else if (ctl == Controller::Skysensor || ctl == Controller::AstroPhysics)
        sign = z >= 0 ? QStringLiteral("-") : QStringLiteral("+");
    else if (ctl == Controller::Lx200 || ctl == Controller::OnStep)
        // ":SG" takes the hours added to the local time to give UT, that is minus the zone
        // (Meade's published serial protocol): UTC+1 goes as -01.0.
        sign = z > 0 ? QStringLiteral("-") : QStringLiteral("+");
    else
        sign = z < 0 ? QStringLiteral("-") : QStringLiteral("+");
    return QStringLiteral(":SG") + ParameterSeparator(p) + sign + value + QLatin1Char('#');
}

bool SetDateAccepted(const QString &reply, Controller ctl)
{
    if (ctl == Controller::AstroPhysics)
        return reply.size() == 66;
    return !reply.startsWith(QLatin1Char('0'));
}

bool SetValueAccepted(const QString &reply)
{
    // Stricter than the date: the answer must start with "1", so silence is a refusal.
    return reply.startsWith(QLatin1Char('1'));
}

} // namespace qor::telescope
