/*
 * Turns what is typed in the telescope windows into checked numbers, settings and mount
 * coordinates, and turns stored or received values back into display text. Most functions keep no
 * state: they take texts or values and return the result, a message number or an empty optional.
 * The options dialog is the exception: Fill reads the settings and keeps a snapshot, ticked boxes
 * act at once through ToggleImmediate, and then Ok checks and stores the rest or Cancel puts back
 * what differs from the snapshot. Fill therefore has to run before Ok or Cancel.
 */
#include "telescope/windows/telescopemodels.h"
#include "core/numbertext.h"

#include "core/anglehelpers.h"
#include "core/texthelpers.h"
#include "libraries/vur/vur.h"
#include "telescope/mount/pulsarsetup.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace qor::telescope {

using core::DblKey;
using core::IntKey;
using core::SngKey;
using core::StrKey;

// Lenient reading of a typed box: leading blanks are skipped, then a sign, digits and one decimal
// point are taken, and whatever follows is ignored. "12h30" gives 12, ".5" gives 0.5, and an empty
// box or "abc" gives 0, so callers cannot tell a missing number from a typed zero. There is no
// exponent: "1e3" reads as 1.
double LeadingNumber(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    QString number = text.mid(start, i - start);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    return number.toDouble();
}

// Gives the number of a port named "COMn", or -1 for other text, such as a Linux device path, and
// for a number outside the 16-bit range. The prefix test is case-sensitive. Ok relies on a result
// that is not positive to store the text as a device path instead.
int ComPortNumber(const QString &text)
{
    if (!text.startsWith(QLatin1String("COM")))
        return -1;
    const QString rest = text.mid(3);
    if (!core::IsSignedInteger(rest))
        return -1;
    bool ok = false;
    const int v = rest.toInt(&ok);
    return ok && v >= -32768 && v <= 32767 ? v : -1;
}

// ---------------------------------------------------------------- typed target

TargetResult ValidateAndSendTarget(int mode, TargetTexts &boxes, TargetTexts &lastAccepted, core::ParamStore &params,
                                   const std::function<void(int, const TargetTexts &)> &send)
{
    // The two coordinates are handled one after the other. The first is checked, stored and
    // remembered before the second is looked at, so an error in the second leaves the new first
    // coordinate accepted but sends nothing. A failing coordinate gets its three boxes back from
    // lastAccepted, and the message number in the result tells which field was wrong.
    TargetResult r;
    const int kind = params.get(IntKey::Thc_calibr_alpha_ra);
    const bool alpha12 = params.get(IntKey::Thc_alpha_12) == 1;
    const bool equatorial = kind == 0 || kind == 1;
    const double h = LeadingNumber(boxes[0]), m = LeadingNumber(boxes[1]), s = LeadingNumber(boxes[2]);
    // On the 12-hour scale hours run from -12 to 12, and the two ends are allowed only with zero
    // minutes and seconds: 12 0 0 passes, 12 0 1 does not.
    if (kind == 0 && alpha12) {
        if (h < -12 || h > 12 || ((h == -12 || h == 12) && (m != 0 || s != 0)))
            r.message = 5326;
    } else if (equatorial) {
        if (h < 0 || h > 23)
            r.message = 5326;
    } else if (h < 0 || h > 359) {
        r.message = 5874;
    }
    // Each later check runs only while no message is set, so the first wrong field is the one
    // reported.
    if (!r.message && (m < 0 || m > 59))
        r.message = equatorial ? 5327 : 5875;
    if (!r.message && (s < 0 || s > 59))
        r.message = equatorial ? 5328 : 5876;
    if (r.message) {
        for (int i = 0; i < 3; ++i)
            boxes[std::size_t(i)] = lastAccepted[std::size_t(i)];
        r.alphaRestored = true;
        return r;
    }
    params.set(StrKey::Thc_calibr_alpha_text_h, boxes[0]);
    params.set(StrKey::Thc_calibr_alpha_text_m, boxes[1]);
    params.set(StrKey::Thc_calibr_alpha_text_s, boxes[2]);
    for (int i = 0; i < 3; ++i)
        lastAccepted[std::size_t(i)] = boxes[std::size_t(i)];

    // The cleaned degrees go only into the texts sent and into the checks; the box and the setting
    // keep what was typed. "-00" becomes "-0", which keeps the sign that a plain number would
    // lose.
    QString degrees = core::TrimOneLeadingBlank(boxes[3]);
    if (degrees == QLatin1String("-00"))
        degrees = QStringLiteral("-0");
    // These fields are checked after rounding to whole numbers: 59.4 counts as 59 and passes, 59.6
    // counts as 60 and is refused.
    const double d = std::nearbyint(LeadingNumber(degrees));
    const double dm = std::nearbyint(LeadingNumber(boxes[4]));
    const double ds = std::nearbyint(LeadingNumber(boxes[5]));
    if (d < -90 || d > 90)
        r.message = equatorial ? 5329 : 5877;
    else if (dm < 0 || dm > 59)
        r.message = equatorial ? 5330 : 5878;
    else if (ds < 0 || ds > 59)
        r.message = equatorial ? 5331 : 5879;
    else if ((d == -90 || d == 90) && (dm != 0 || ds != 0))
        r.message = equatorial ? 5332 : 5880;
    if (r.message) {
        for (int i = 3; i < 6; ++i)
            boxes[std::size_t(i)] = lastAccepted[std::size_t(i)];
        r.deltaRestored = true;
        return r;
    }
    params.set(StrKey::Thc_calibr_delta_text_d, boxes[3]);
    params.set(StrKey::Thc_calibr_delta_text_m, boxes[4]);
    params.set(StrKey::Thc_calibr_delta_text_s, boxes[5]);
    for (int i = 3; i < 6; ++i)
        lastAccepted[std::size_t(i)] = boxes[std::size_t(i)];
    // The result carries the texts even when no send function is given, so a caller can use them
    // itself.
    r.sent = {boxes[0], boxes[1], boxes[2], degrees, boxes[4], boxes[5]};
    if (send)
        send(mode, r.sent);
    return r;
}

namespace {
// A signed sexagesimal value whose sign is that of the first text ("-0" 30 is -0.5).
double SignedSexagesimal(const QString &first, const QString &second, const QString &third)
{
    // The sign is looked for in the text too, because -0 compares equal to 0 and the test a < 0
    // misses it. It is applied to the whole sum: "-12", "30" gives -12.5, not -11.5.
    const double a = LeadingNumber(first);
    const bool negative = a < 0 || core::TrimLeadingBlanks(first).startsWith(QLatin1Char('-'));
    const double v = std::abs(a) + LeadingNumber(second) / 60.0 + LeadingNumber(third) / 3600.0;
    return negative ? -v : v;
}
} // namespace

// Converts a typed target to right ascension and declination in radians. Kind 0 is an hour angle,
// subtracted from the sidereal time, and kind 1 is a right ascension in hours; both ignore the
// site. Any other kind is taken as azimuth and height in degrees and needs both sidereal time and
// site.
void TargetToEquatorial(const TargetTexts &t, int kind, double siderealTime, const vur::ObserverSite &site,
                        double &ra, double &dec)
{
    const double first = SignedSexagesimal(t[0], t[1], t[2]);
    const double second = SignedSexagesimal(t[3], t[4], t[5]) * M_PI / 180.0;
    if (kind == 0 || kind == 1) {
        const double hours = kind == 1 ? first : core::RadiansToHours(siderealTime) - first;
        // fmod keeps the sign of its first argument, hence the extra turn for a negative result.
        // With sidereal time 1 h and hour angle 3 h the difference is -2 h, which becomes 22 h.
        ra = std::fmod(core::HoursToRadians(hours), 2 * M_PI);
        if (ra < 0)
            ra += 2 * M_PI;
        dec = second;
        return;
    }
    vur::Horiz2Equa(first * M_PI / 180.0, second, siderealTime, site, ra, dec);
}

void TargetToJ2000(const TargetTexts &t, int kind, bool southOrigin, const vur::DateRecord &ut,
                   const vur::ObserverSite &site, double &ra, double &dec)
{
    // A typed right ascension and declination pass through without precession; the sidereal time
    // is not used for this kind, so 0 serves as a filler.
    if (kind == 1) {
        TargetToEquatorial(t, kind, 0.0, site, ra, dec);
        return;
    }
    TargetTexts texts = t;
    if (kind == 2 && southOrigin) {
        // Typed from the south: the same azimuth from the north, 180 degrees further.
        const double north = std::fmod(SignedSexagesimal(t[0], t[1], t[2]) + 180.0, 360.0);
        // Minutes and seconds are already folded into the degrees, so their texts become "0"; left
        // in place they would be added twice. The fixed format matters because LeadingNumber stops
        // at an exponent: "1e-05" would be read as 1.
        texts[0] = QString::number(north, 'f', 12);
        texts[1] = texts[2] = QStringLiteral("0");
    }
    const double lst = vur::SideralTime(ut, site);
    // The hour angle kind returns without precession, and HandControllerTargetTexts does not apply
    // it for that kind either, so the two conversions stay inverse to each other.
    if (kind == 0) {
        TargetToEquatorial(texts, kind, lst, site, ra, dec);
        return;
    }
    double raDate = 0, decDate = 0;
    TargetToEquatorial(texts, kind, lst, site, raDate, decDate);
    // Direction -1 goes from the date to J2000; HandControllerTargetTexts uses 1 for the opposite
    // way.
    vur::Precession(vur::Date2JulianDay(ut), -1, raDate, decDate, ra, dec);
}

// The reverse of the typed target: fills the six boxes from a position. Kind 2 precesses to the
// date and shows azimuth and height, kind 1 shows right ascension, and other kinds show the hour
// angle, sidereal time less right ascension.
TargetTexts HandControllerTargetTexts(double ra, double dec, int kind, bool alpha12, int azimuthOrigin,
                                      double julianDay, double siderealTime, const vur::ObserverSite &site)
{
    TargetTexts t;
    auto number = [](int n) { return QString::number(n); };
    if (kind == 2) {
        double raDate = ra, decDate = dec, azimuth = 0, altitude = 0;
        vur::Precession(julianDay, 1, ra, dec, raDate, decDate);
        vur::Equa2Horiz(std::int16_t(azimuthOrigin), raDate, decDate, siderealTime, site, azimuth, altitude);
        // Rounded once: an azimuth round the circle (359 deg 59 min 59.6 s is 0), a height
        // signed only when it rounds below 0.
        std::int16_t azD = 0, azM = 0, azS = 0, altD = 0, altM = 0, altS = 0;
        core::RadiansToDms360Rounded(azimuth, azD, azM, azS);
        // A height of -0.5 degrees has 0 whole degrees, and an integer 0 has no sign. The returned
        // flag is 1 in that case, and the minus is put in front of the absolute value so that it
        // appears once.
        const int minusZero = core::RadiansToDmsRounded(altitude, altD, altM, altS);
        t = {number(azD), number(azM), number(azS),
             (altD < 0 || minusZero == 1 ? QStringLiteral("-") : QString()) + number(std::abs(altD)), number(altM),
             number(altS)};
        return t;
    }
    const double angle = kind == 1 ? ra : core::NormalizeAnglePi(siderealTime - ra);
    std::int16_t h = 0, m = 0, s = 0;
    core::RadiansToHmsRounded(angle, h, m, s);
    QString hours = number(h);
    // 20 h 15 min 30 s is 72930 s; 86400 less that is 13470 s, shown as -3, 44, 30. Exactly 12 h
    // is left as it is, in line with the range ValidateAndSendTarget accepts.
    if (kind == 0 && alpha12 && (h > 12 || (h == 12 && (m > 0 || s > 0)))) {
        // West of the meridian by more than 12 h: shown as the hours east of it, from the
        // rounded parts so that a whole hour stays whole.
        const int east = 24 * 3600 - (h * 3600 + m * 60 + s);
        h = std::int16_t(east / 3600);
        m = std::int16_t(east / 60 % 60);
        s = std::int16_t(east % 60);
        // The minus is added as text so that less than one hour still shows it: 23 h 30 min
        // becomes "-0", "30", which SignedSexagesimal reads back as -0.5.
        hours = QStringLiteral("-") + number(h);
    }
    std::int16_t d = 0, dm = 0, ds = 0;
    const int minusZero = core::RadiansToDmsRounded(dec, d, dm, ds);
    t = {hours, number(m), number(s), minusZero == 1 ? QStringLiteral("-0") : number(d), number(dm), number(ds)};
    return t;
}

// ---------------------------------------------------------------- availability

InterfaceAvailability AvailabilityFor(int telescopeType, int lx200Type, int audecomMode, int manageTracking)
{
    // Decides which controls the hand controller offers. Fields not assigned below keep the
    // defaults of the struct. The controller type and audecomMode count only for interface 1,
    // manageTracking only for interface 2; with other interfaces the focuser controls are hidden.
    InterfaceAvailability a;
    if (telescopeType == 1) {
        const bool aude = lx200Type == 3 && audecomMode == 1;
        a.trackingControl = aude;
        a.trackingWindow = aude;
        a.parkToggle = lx200Type == 4;
        a.parkHome = lx200Type == 8;
        a.trackingButton = aude;
        a.focuser = aude ? InterfaceAvailability::PositionSet : InterfaceAvailability::PadSet;
    } else if (telescopeType == 2) {
        a.trackingControl = manageTracking == 1;
        a.trackingWindow = true;
        a.parkToggle = true;
        a.trackingButton = false;
        a.focuser = InterfaceAvailability::PositionSet;
    } else {
        a.focuser = InterfaceAvailability::AllHidden;
    }
    return a;
}

// ---------------------------------------------------------------- clock

QString SiderealClockText(double radians)
{
    std::int16_t h = 0, m = 0, sec = 0;
    core::RadiansToHmsRounded(radians, h, m, sec);
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(sec, 2, 10, QLatin1Char('0'));
}

vur::DateRecord ClockUt(const vur::DateRecord &pcTime, int dateLocalTime, double siteZone, double settingZone)
{
    // With dateLocalTime 1 the PC time is local time in the site's zone, with 2 in the zone from
    // the settings. For other values the PC clock is taken to run on UT already and its reading is
    // returned unchanged.
    vur::DateRecord legal = pcTime, ut = pcTime;
    if (dateLocalTime == 1)
        vur::Legal2UT(legal, ut, siteZone, 1, 0);
    else if (dateLocalTime == 2)
        vur::Legal2UT(legal, ut, settingZone, 1, 0);
    return ut;
}

// ---------------------------------------------------------------- preset positions

namespace {
// The shortest decimal text that reads back as the same single, "." as separator.
QString ShortestSingle(float v)
{
    // The shortest form of a single, sign and exponent included, takes about 15 characters, so 32
    // are enough and the error code need not be tested.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}
} // namespace

// Parses the five preset rows into the table and returns the text for the settings. A row counts
// only when name, azimuth and altitude are all filled, azimuth is at least 0 and below 360, and
// altitude lies from -90 to 90. Other rows are skipped without a message.
QString StorePresetRows(const std::array<PresetRowText, 5> &rows, PresetPositionTable &table, const QLocale &locale)
{
    QString text;
    for (std::size_t n = 0; n < 5; ++n) {
        // Cleared before the checks, so that a row rejected below cannot leave an older preset in
        // the caller's table.
        table[n] = PresetPositionRecord{};
        const PresetRowText &row = rows[n];
        if (row.name.isEmpty() || row.azimuth.isEmpty() || row.altitude.isEmpty())
            continue;
        // The user's number format first; a "." typed under a comma locale reads too.
        auto single = [&locale](const QString &t) -> std::optional<float> {
            if (core::IsSingle(t, locale))
                return locale.toFloat(t);
            if (core::IsSingle(core::CommaToDot(t), QLocale::c()))
                return QLocale::c().toFloat(core::CommaToDot(t));
            return std::nullopt;
        };
        const auto az = single(row.azimuth), alt = single(row.altitude);
        if (!az || !alt || *az < 0 || *az >= 360 || *alt < -90 || *alt > 90)
            continue;
        PresetPositionRecord &r = table[n];
        r.inUse = 1;
        r.name = row.name;
        // The stored text splits at "#" and ";": a name keeping them would not read back.
        r.name.replace(QLatin1Char(';'), QLatin1Char(' ')).replace(QLatin1Char('#'), QLatin1Char(' '));
        r.azimuth = *az;
        r.altitude = *alt;
        if (n > 0)
            text += QLatin1Char('#');
        // The three texts go into one arg call, which replaces the markers in a single pass. With
        // chained calls a name containing "%2" would be filled with the azimuth.
        text += QStringLiteral("1;%1;%2;%3;-1000;-1000").arg(r.name, ShortestSingle(r.azimuth), ShortestSingle(r.altitude));
    }
    return text;
}

// Rows whose record is not in use stay empty, and StorePresetRows skips empty rows. Numbers are
// written in the given locale, so the same locale must be used to read them back.
std::array<PresetRowText, 5> FillPresetRows(const PresetPositionTable &table, const QLocale &locale)
{
    std::array<PresetRowText, 5> rows;
    for (std::size_t n = 0; n < 5; ++n) {
        if (table[n].inUse != 1)
            continue;
        rows[n].name = table[n].name;
        // Singles as typed (12.3, not their doubles' 12.300000190734863).
        rows[n].azimuth = core::ShortestText(table[n].azimuth, locale);
        rows[n].altitude = core::ShortestText(table[n].altitude, locale);
    }
    return rows;
}

// ---------------------------------------------------------------- telescope options

bool RewriteHourAngleTexts(core::ParamStore &params, std::array<QString, 3> &texts)
{
    // Rebuilds the three hour angle texts from the numeric settings, following the current 12-hour
    // choice. When the target is not an hour angle it returns false and touches neither the
    // settings nor the caller's texts.
    if (params.get(IntKey::Thc_calibr_alpha_ra) != 0)
        return false;
    const int h = params.get(IntKey::Thc_calibr_alpha_h), m = params.get(IntKey::Thc_calibr_alpha_m),
              s = params.get(IntKey::Thc_calibr_alpha_s);
    if (params.get(IntKey::Thc_alpha_12) == 1 && (h > 12 || (h == 12 && (m > 0 || s > 0)))) {
        // East of the meridian: 24 h less the typed whole seconds (13 h 00 min 01 s is
        // 10 h 59 min 59 s east).
        const int east = 86400 - (h * 3600 + m * 60 + s);
        texts = {QStringLiteral("-%1").arg(east / 3600), QString::number(east / 60 % 60), QString::number(east % 60)};
    } else {
        texts = {QString::number(h), QString::number(m), QString::number(s)};
    }
    params.set(StrKey::Thc_calibr_alpha_text_h, texts[0]);
    params.set(StrKey::Thc_calibr_alpha_text_m, texts[1]);
    params.set(StrKey::Thc_calibr_alpha_text_s, texts[2]);
    return true;
}

std::optional<int> TimerBoxValue(const QString &text)
{
    // Empty or non-numeric text reads as 0 and is accepted. The value is rounded first, so 10000.4
    // passes as 10000. The upper limit also lets callers store the result as a 16-bit integer.
    const double v = std::nearbyint(LeadingNumber(text));
    if (v < 0 || v > 10000)
        return std::nullopt;
    return int(v);
}

namespace {
struct ImmediateKey {
    ImmediateBox box;
    IntKey key;
};
// keyOf indexes this table by the enum value and never looks at the box member. The rows must
// therefore stay in the order of ImmediateBox; a row out of place would read and write the wrong
// setting.
constexpr ImmediateKey kImmediateKeys[] = {
    {ImmediateBox::InvAlpha, IntKey::Thc_reverse_alp},
    {ImmediateBox::InvDelta, IntKey::Thc_reverse_del},
    {ImmediateBox::SendJ2000, IntKey::Thc_send_J2000},
    {ImmediateBox::GetJ2000, IntKey::Thc_get_J2000},
    {ImmediateBox::AllowMoves, IntKey::Thc_allow_moves},
    {ImmediateBox::StopMoves, IntKey::Thc_stop_moves},
    {ImmediateBox::StopTrackOnDisconnect, IntKey::Thc_stop_track_on_disconnect},
    {ImmediateBox::AxesShift, IntKey::Thc_axes_shift},
    {ImmediateBox::GuiInfo, IntKey::Thc_msg_gui},
    {ImmediateBox::HAngle12, IntKey::Thc_alpha_12},
    {ImmediateBox::DisplayHAngle, IntKey::Thc_display_hangle},
    {ImmediateBox::DisplayTU, IntKey::Thc_display_TU},
    {ImmediateBox::DebugFile, IntKey::Thc_debug_trace_in_file},
    {ImmediateBox::DebugFileTicks, IntKey::Thc_debug_trace_ticks},
    {ImmediateBox::Sounds, IntKey::Thc_sounds},
    {ImmediateBox::Swing, IntKey::Thc_swing_on},
};
IntKey keyOf(ImmediateBox box)
{
    return kImmediateKeys[static_cast<int>(box)].key;
}
} // namespace

// Each hook may be left unset; the methods test a hook before calling it.
TelescopeOptionsModel::TelescopeOptionsModel(core::ParamStore &params, TelescopeOptionsHooks hooks)
    : m_params(params), m_hooks(std::move(hooks))
{
}

// Must agree with what applyImmediate writes. DisplayTU is inverted: a stored 1 means unticked.
// The boxes listed with it need exactly 1 to be ticked, while the default group treats other
// nonzero values, such as -1, as ticked too.
bool TelescopeOptionsModel::boxSetting(ImmediateBox box) const
{
    const int v = m_params.get(keyOf(box));
    switch (box) {
    case ImmediateBox::DisplayTU: return v != 1;
    case ImmediateBox::Swing:
    case ImmediateBox::HAngle12:
    case ImmediateBox::DisplayHAngle:
    case ImmediateBox::DebugFile:
    case ImmediateBox::DebugFileTicks:
    case ImmediateBox::Sounds: return v == 1;
    default: return v != 0;
    }
}

int TelescopeOptionsModel::PortIndex(const QStringList &ports, int comPort, const QString &device)
{
    // Searches by stored device path first, then by the Linux name of the stored number, then by
    // its COM name. With no match it gives 0, the first entry, even for an empty list; Fill makes
    // sure that the list has one.
    const int byDevice = device.isEmpty() ? -1 : int(ports.indexOf(device));
    if (byDevice >= 0)
        return byDevice;
    // A port stored by its number: its Linux device (COMn is /dev/ttyS(n-1), as the link
    // opens it), or its old name.
    const int byDeviceOfNumber = comPort >= 1 ? int(ports.indexOf(QStringLiteral("/dev/ttyS%1").arg(comPort - 1))) : -1;
    if (byDeviceOfNumber >= 0)
        return byDeviceOfNumber;
    const int byName = int(ports.indexOf(QStringLiteral("COM%1").arg(comPort)));
    return byName >= 0 ? byName : 0;
}

TelescopeOptionsValues TelescopeOptionsModel::Fill(const QStringList &ports, const PresetPositionTable &presets)
{
    const core::ParamStore &p = m_params;
    TelescopeOptionsValues v;
    // No port listed: the first serial port under its Linux name (COM1's), never a Windows name
    // the link could not open.
    v.ports = ports.isEmpty() ? QStringList{QStringLiteral("/dev/ttyS0")} : ports;
    v.portIndex = PortIndex(v.ports, p.get(IntKey::Lx200_com_port), p.get(StrKey::Lx200_com_device).trimmed());
    v.debugMode = p.get(IntKey::Thc_debug_mode) == 1;
    v.debugPos = p.get(IntKey::Thc_debug_pos) == 1;
    v.controllerType = ControllerTypeIndex(p.get(IntKey::Lx200_type));
    // Settings value 1 maps to choice 0 and 3 to choice 2; 2 and unknown values fall on choice 1.
    // Ok applies the reverse.
    const int type = p.get(IntKey::Telescope_type);
    // Type 3 (remote observatory) stays selected as it is; the dialog hides that choice.
    v.interface = type == 1 ? 0 : type == 3 ? 2 : 1;
    v.nativeDriver = p.get(IntKey::Lx200_native_driver) == 1;
    v.enableDtr = p.get(IntKey::Lx200_enable_dtr) == 1;
    v.useFocuser = p.get(IntKey::Ascom_use_focuser) == 1;
    for (int i = 0; i < kImmediateBoxes; ++i)
        v.immediate[std::size_t(i)] = boxSetting(static_cast<ImmediateBox>(i));
    v.traceFile = p.get(StrKey::Thc_debug_trace_file);
    v.labels = {p.get(StrKey::Thc_label_alpha_plus), p.get(StrKey::Thc_label_alpha_minus),
                p.get(StrKey::Thc_label_delta_plus), p.get(StrKey::Thc_label_delta_minus)};
    v.timerTds = QString::number(p.get(IntKey::Thc_timer_value_tds));
    v.timerPos = QString::number(p.get(IntKey::Thc_timer_value_slow));
    v.confirmCs = p.get(IntKey::Thc_confirm_cs) == 1;
    v.onTop = p.get(IntKey::Thc_on_top) == 1;
    v.autoConnect = p.get(IntKey::Thc_auto_connect) == 1;
    v.displayAtStartup = p.get(IntKey::Thc_display_at_startup) == 1;
    v.autoTracking = p.get(IntKey::Thc_auto_tracking) == 1;
    v.polarType = p.get(IntKey::Thc_ref_star_type) == 1;
    v.polarH = p.get(IntKey::Thc_polar_align_h) == 1;
    v.polarV = p.get(IntKey::Thc_polar_align_v) == 1;
    v.strip = core::ShortestText(p.get(SngKey::Thc_swing_strip));
    v.tolerance = core::ShortestText(p.get(SngKey::Thc_swing_tolerance));
    v.presets = FillPresetRows(presets);
    // The shortest digits that identify the double, written in the user's number format, which
    // RealBox tries first when the text comes back.
    v.manualRa = QLocale().toString(p.get(DblKey::Thc_manual_trk_ra), 'g', QLocale::FloatingPointShortest);
    v.manualDec = QLocale().toString(p.get(DblKey::Thc_manual_trk_dec), 'g', QLocale::FloatingPointShortest);
    // Ok compares with this copy to find what changed, and Cancel restores from it. The raw
    // controller type is kept beside it because Ok compares types, not list positions.
    m_snapshot = v;
    m_snapshotType = p.get(IntKey::Lx200_type);
    m_onTopSnapshot = v.onTop;
    controllerOptionsChanged = false;
    return v;
}

void TelescopeOptionsModel::applyImmediate(ImmediateBox box, bool checked)
{
    const IntKey key = keyOf(box);
    if (box == ImmediateBox::DisplayTU)
        m_params.set(key, checked ? 0 : 1);
    else
        m_params.set(key, checked ? 1 : 0);
    // The new 12-hour choice has to be stored before this call, since RewriteHourAngleTexts reads
    // it from the settings to choose the form of the texts.
    if (box == ImmediateBox::HAngle12) {
        std::array<QString, 3> texts;
        RewriteHourAngleTexts(m_params, texts);
    }
    // Called last, so a hook that reads the settings finds the new values.
    if (m_hooks.immediateEffect)
        m_hooks.immediateEffect(box, checked);
}

void TelescopeOptionsModel::ToggleImmediate(ImmediateBox box, bool checked)
{
    // The setting changes at once, without waiting for Ok. The snapshot is left alone, so Cancel
    // can still find the state from Fill.
    applyImmediate(box, checked);
}

void TelescopeOptionsModel::TakeSerialSnapshot(const TelescopeOptionsValues &v)
{
    // Makes the given serial and debug choices the new basis for comparison in Ok. The debug
    // settings must already be stored by then, because Ok writes them only when they differ from
    // the snapshot. The other snapshot fields stay as Fill left them.
    m_snapshot.portIndex = v.portIndex;
    m_snapshot.ports = v.ports;
    m_snapshot.nativeDriver = v.nativeDriver;
    m_snapshot.enableDtr = v.enableDtr;
    m_snapshot.debugMode = v.debugMode;
    m_snapshot.debugPos = v.debugPos;
    m_snapshot.controllerType = v.controllerType;
    // List positions 0 to 6 stand for types 1 to 7, and the remaining position for 8. Ok uses the
    // same rule; the two must change together, or Ok would see a changed type and reconnect
    // needlessly.
    m_snapshotType = v.controllerType >= 0 && v.controllerType <= 6 ? v.controllerType + 1 : 8;
}

namespace {
std::optional<double> RealBox(const QString &text)
{
    // The user's format has priority, with the C format as fallback, so "1.5" can still be read
    // where the decimal sign is a comma. Text that fits neither gives no value.
    if (core::IsDouble(text, QLocale()))
        return QLocale().toDouble(text);
    if (core::IsDouble(text, QLocale::c()))
        return QLocale::c().toDouble(text);
    return std::nullopt;
}
} // namespace

// Returns false at the first check that fails, with nothing stored. Only the offending box goes
// back to its snapshot text; other edits in v stay for a second attempt. When the checks pass, the
// settings are stored, the hooks are told, and the result is true.
bool TelescopeOptionsModel::Ok(TelescopeOptionsValues &v, bool indiServerAnswers)
{
    auto message = [this](int a, int b, int icon) {
        if (m_hooks.message)
            m_hooks.message(a, b, icon);
    };
    // Checks before anything is stored.
    const auto tds = TimerBoxValue(v.timerTds);
    if (!tds) {
        message(5297, 5298, 0);
        v.timerTds = m_snapshot.timerTds;
        return false;
    }
    const auto pos = TimerBoxValue(v.timerPos);
    if (!pos) {
        message(5297, 5299, 0);
        v.timerPos = m_snapshot.timerPos;
        return false;
    }
    const auto strip = RealBox(v.strip);
    // The limit lies just under the largest single, about 3.4028e38, so the conversion to float
    // further down stays finite.
    if (!strip || std::abs(*strip) > 3.4e38) {
        message(5297, 5441, 0);
        v.strip = m_snapshot.strip;
        return false;
    }
    const auto tolerance = RealBox(v.tolerance);
    if (!tolerance || std::abs(*tolerance) > 3.4e38) {
        message(5297, 5442, 0);
        v.tolerance = m_snapshot.tolerance;
        return false;
    }
    const auto manualRa = RealBox(v.manualRa);
    if (!manualRa) {
        message(8873, 0, -1);
        v.manualRa = m_snapshot.manualRa;
        return false;
    }
    const auto manualDec = RealBox(v.manualDec);
    if (!manualDec) {
        message(8874, 0, -1);
        v.manualDec = m_snapshot.manualDec;
        return false;
    }
    // The INDI interface cannot be chosen while its server does not answer. This check also comes
    // before the first write, so the old interface stays in force.
    if (v.interface == 1 && !indiServerAnswers) {
        message(5775, 0, -1);
        return false;
    }

    core::ParamStore &p = m_params;
    if (v.interface == 0) {
        p.set(IntKey::Telescope_type, 1);
        const int type = v.controllerType >= 0 && v.controllerType <= 6 ? v.controllerType + 1 : 8;
        const QString portText = v.ports.value(v.portIndex);
        const int port = ComPortNumber(portText);
        // A port named COMn is stored by number with an empty device; other text is stored as the
        // device, with port number 1 beside it. PortIndex looks at the device first, so that 1
        // matters only when the device is not in the list.
        const QString device = port > 0 ? QString() : portText;
        // The link is taken down only when something it depends on has changed. Port, device and
        // type are compared as well as the tick boxes, so pressing Ok after editing a label does
        // not interrupt a running connection.
        const bool due = v.enableDtr != m_snapshot.enableDtr || v.nativeDriver != m_snapshot.nativeDriver ||
                         v.portIndex != m_snapshot.portIndex || (port > 0 && port != p.get(IntKey::Lx200_com_port)) ||
                         device != p.get(StrKey::Lx200_com_device).trimmed() ||
                         type != m_snapshotType ||
                         controllerOptionsChanged;
        if (due) {
            if (m_hooks.busy)
                m_hooks.busy(true);
            controllerOptionsChanged = false;
            // Remembered before disconnecting, because it decides afterwards whether to connect
            // again. The new settings are written between the two calls: the old link is closed
            // while its own settings are in force, and the next one opens with the new ones.
            const bool wasConnected = m_hooks.connected && m_hooks.connected();
            if (wasConnected && m_hooks.disconnect)
                m_hooks.disconnect();
            p.set(IntKey::Lx200_com_port, std::int16_t(port > 0 ? port : 1));
            p.set(StrKey::Lx200_com_device, device);
            p.set(IntKey::Lx200_type, std::int16_t(type));
            p.set(IntKey::Lx200_native_driver, v.nativeDriver ? 1 : 0);
            p.set(IntKey::Lx200_enable_dtr, v.enableDtr ? 1 : 0);
            if (wasConnected && m_hooks.connect)
                m_hooks.connect();
            if (m_hooks.busy)
                m_hooks.busy(false);
        }
    } else if (v.interface == 1) {
        p.set(IntKey::Telescope_type, 2);
    } else {
        p.set(IntKey::Telescope_type, 3);
    }
    if (m_hooks.layoutHandController)
        m_hooks.layoutHandController();
    // Stored again outside the serial branch, so these two choices are kept even when another
    // interface is selected.
    p.set(IntKey::Lx200_native_driver, v.nativeDriver ? 1 : 0);
    p.set(IntKey::Lx200_enable_dtr, v.enableDtr ? 1 : 0);
    if (v.debugMode != m_snapshot.debugMode)
        p.set(IntKey::Thc_debug_mode, v.debugMode ? 1 : 0);
    if (v.debugPos != m_snapshot.debugPos)
        p.set(IntKey::Thc_debug_pos, v.debugPos ? 1 : 0);
    p.set(IntKey::Ascom_use_focuser, v.useFocuser ? 1 : 0);
    const StrKey labelKeys[4] = {StrKey::Thc_label_alpha_plus, StrKey::Thc_label_alpha_minus,
                                 StrKey::Thc_label_delta_plus, StrKey::Thc_label_delta_minus};
    for (int i = 0; i < 4; ++i) {
        p.set(labelKeys[i], v.labels[std::size_t(i)]);
        if (m_hooks.padLabel)
            m_hooks.padLabel(i, v.labels[std::size_t(i)]);
    }
    p.set(IntKey::Thc_timer_value_tds, std::int16_t(*tds));
    p.set(IntKey::Thc_timer_value_slow, std::int16_t(*pos));
    // The first argument tells the two timers apart: true for the tds interval, false for the
    // position interval.
    if (m_hooks.timerInterval) {
        m_hooks.timerInterval(true, *tds);
        m_hooks.timerInterval(false, *pos);
    }
    const bool traceOn = v.immediate[std::size_t(ImmediateBox::DebugFile)];
    // Trace calls are made only while connected. A changed tick switches the trace; a changed file
    // name with the trace on switches it off and on again.
    if (m_hooks.connected && m_hooks.connected() && m_hooks.traceFile) {
        if (traceOn != m_snapshot.immediate[std::size_t(ImmediateBox::DebugFile)])
            m_hooks.traceFile(traceOn);
        if (v.traceFile != m_snapshot.traceFile && traceOn) {
            m_hooks.traceFile(false);
            m_hooks.traceFile(true);
        }
    }
    p.set(IntKey::Thc_auto_tracking, v.autoTracking ? 1 : 0);
    p.set(IntKey::Thc_display_at_startup, v.displayAtStartup ? 1 : 0);
    p.set(IntKey::Thc_on_top, v.onTop ? 1 : 0);
    p.set(IntKey::Thc_auto_connect, v.autoConnect ? 1 : 0);
    p.set(IntKey::Thc_confirm_cs, v.confirmCs ? 1 : 0);
    p.set(IntKey::Thc_ref_star_type, v.polarType ? 1 : 0);
    p.set(IntKey::Thc_polar_align_h, v.polarH ? 1 : 0);
    p.set(IntKey::Thc_polar_align_v, v.polarV ? 1 : 0);
    p.set(SngKey::Thc_swing_strip, float(*strip));
    p.set(SngKey::Thc_swing_tolerance, float(*tolerance));
    if (v.onTop != m_onTopSnapshot && m_hooks.keepOnTop)
        m_hooks.keepOnTop(v.onTop);
    // Only a notice: the short interval is already stored and Ok goes on. An interval of exactly
    // 500 gives no message.
    if (p.get(IntKey::Telescope_type) == 1 && p.get(IntKey::Lx200_type) == 4 && *pos < 500)
        message(176, 0, 0);
    PresetPositionTable table;
    // One call yields both forms, the text for the settings and the table for the hook, so the two
    // come from the same accepted rows.
    p.set(StrKey::Thc_scope_predef_pos, StorePresetRows(v.presets, table));
    if (m_hooks.presetsStored)
        m_hooks.presetsStored(table);
    p.set(DblKey::Thc_manual_trk_ra, *manualRa);
    p.set(DblKey::Thc_manual_trk_dec, *manualDec);
    return true;
}

// Undoes what may have taken effect while the dialog was open. Only items that differ from the
// snapshot are written, so unchanged ones trigger no hook. Choices that Ok alone stores, such as
// the interface and the port, are not reset in v.
void TelescopeOptionsModel::Cancel(TelescopeOptionsValues &v)
{
    const TelescopeOptionsValues &s = m_snapshot;
    // Goes through applyImmediate, so the setting, the hour angle texts and the hook all follow.
    // The calls below cover every box in kImmediateKeys; a box added there needs a restore here as
    // well.
    auto restore = [&](ImmediateBox box) {
        const std::size_t i = std::size_t(box);
        if (v.immediate[i] != s.immediate[i]) {
            v.immediate[i] = s.immediate[i];
            applyImmediate(box, v.immediate[i]);
        }
    };
    for (ImmediateBox b : {ImmediateBox::InvAlpha, ImmediateBox::InvDelta, ImmediateBox::SendJ2000,
                           ImmediateBox::GetJ2000, ImmediateBox::AllowMoves, ImmediateBox::StopMoves,
                           ImmediateBox::StopTrackOnDisconnect, ImmediateBox::AxesShift})
        restore(b);
    const StrKey labelKeys[4] = {StrKey::Thc_label_alpha_plus, StrKey::Thc_label_alpha_minus,
                                 StrKey::Thc_label_delta_plus, StrKey::Thc_label_delta_minus};
    for (int i : {2, 0, 3, 1}) {
        if (v.labels[std::size_t(i)] != s.labels[std::size_t(i)]) {
            v.labels[std::size_t(i)] = s.labels[std::size_t(i)];
            m_params.set(labelKeys[i], v.labels[std::size_t(i)]);
            if (m_hooks.padLabel)
                m_hooks.padLabel(i, v.labels[std::size_t(i)]);
        }
    }
    for (ImmediateBox b : {ImmediateBox::GuiInfo, ImmediateBox::HAngle12, ImmediateBox::DisplayHAngle,
                           ImmediateBox::DisplayTU})
        restore(b);
    // An unchanged box returns early, so its timer is not set again. Otherwise the number is read
    // back from the snapshot text, because the snapshot holds the timers as text.
    auto timer = [&](QString &box, const QString &snap, IntKey key, bool tds) {
        if (box == snap)
            return;
        box = snap;
        const int ms = TimerBoxValue(box).value_or(0);
        m_params.set(key, std::int16_t(ms));
        if (m_hooks.timerInterval)
            m_hooks.timerInterval(tds, ms);
    };
    timer(v.timerTds, s.timerTds, IntKey::Thc_timer_value_tds, true);
    timer(v.timerPos, s.timerPos, IntKey::Thc_timer_value_slow, false);
    restore(ImmediateBox::DebugFile);
    if (v.traceFile != s.traceFile) {
        v.traceFile = s.traceFile;
        m_params.set(StrKey::Thc_debug_trace_file, v.traceFile);
    }
    restore(ImmediateBox::DebugFileTicks);
    restore(ImmediateBox::Sounds);
    if (v.strip != s.strip) {
        v.strip = s.strip;
        if (const auto x = RealBox(v.strip))
            m_params.set(SngKey::Thc_swing_strip, float(*x));
    }
    if (v.tolerance != s.tolerance) {
        v.tolerance = s.tolerance;
        if (const auto x = RealBox(v.tolerance))
            m_params.set(SngKey::Thc_swing_tolerance, float(*x));
    }
    restore(ImmediateBox::Swing);
    if (v.manualRa != s.manualRa) {
        v.manualRa = s.manualRa;
        if (const auto x = RealBox(v.manualRa))
            m_params.set(DblKey::Thc_manual_trk_ra, *x);
    }
    if (v.manualDec != s.manualDec) {
        v.manualDec = s.manualDec;
        if (const auto x = RealBox(v.manualDec))
            m_params.set(DblKey::Thc_manual_trk_dec, *x);
    }
}

QString SetupReadoutText(int code, const ControllerValues &v, int dateFormat, const QString &west,
                         const QLocale &locale)
{
    // Pads to at least two digits; a longer number such as an azimuth of 123 keeps its length.
    const auto n = [](int x) { return QStringLiteral("%1").arg(x, 2, 10, QLatin1Char('0')); };
    const auto angle = [&](int d, int m, int s) {
        return n(d) + QStringLiteral("°") + n(m) + QLatin1Char('\'') + n(s) + QLatin1Char('"');
    };
    const auto time = [&](int h, int m, int s) { return n(h) + QLatin1Char(':') + n(m) + QLatin1Char(':') + n(s); };
    switch (code) {
    case 501: {
        // Day and month on two digits, the two-digit year as a plain number.
        QString t = core::FormatDate(std::int16_t(v.Day), std::int16_t(v.Month), std::int16_t(v.Year),
                                     std::int16_t(dateFormat));
        return t;
    }
    case 502: return time(v.Hour, v.Minute, v.Second);
    case 503: return time(v.SiderealHour, v.SiderealMinute, v.SiderealSecond);
    // The hemisphere comes from a separate sign field, since 0 degrees could not show it. A sign
    // of 0 counts as S here, and in the next case a side of 0 counts as E. The letter for west is
    // passed in by the caller.
    case 504:
        return angle(v.LatitudeDeg, v.LatitudeMin, v.LatitudeSec) +
               (v.LatitudeSign > 0 ? QStringLiteral(" N") : QStringLiteral(" S"));
    case 505:
        return angle(v.LongitudeDeg, v.LongitudeMin, v.LongitudeSec) +
               (v.LongitudeSide <= 0 ? QStringLiteral(" E") : QLatin1Char(' ') + west);
    // Only the plus is added by hand; the locale text already has the minus, and 0 stays unsigned.
    // An offset of 5.5 shows as "+5.5", or "+5,5" with a decimal comma.
    case 506: return (v.UtcOffset > 0 ? QStringLiteral("+") : QString()) + locale.toString(double(v.UtcOffset));
    case 509: return locale.toString(v.Elevation);
    case 507: return angle(v.AzimuthDeg, v.AzimuthMin, v.AzimuthSec);
    case 508:
        return (v.AltitudeSign > 0 ? QStringLiteral("+") : QStringLiteral("-")) +
               angle(v.AltitudeDeg, v.AltitudeMin, v.AltitudeSec);
    default: return {};
    }
}

namespace {

// Stricter than LeadingNumber: the whole text must be an integer in the 16-bit range. An empty box
// gives no value instead of 0, so it cannot be taken for a typed zero.
std::optional<int> shortInteger(const QString &text)
{
    if (!core::IsSignedInteger(text))
        return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < -32768 || v > 32767)
        return std::nullopt;
    return v;
}

PulsarRange rangeOf(int code, bool second)
{
    // For code 2017 the second field runs from 0 to 59 whatever the range of the first; for other
    // codes both fields share one range.
    if (code == 2017 && second)
        return {0, 59};
    return PulsarRangeOf(code);
}

} // namespace

// Joins the two boxes of a parameter into one number, first times the factor of the code plus
// second: with a factor of 100, 12 and 34 would give 1234. If either box is not an integer or lies
// outside its range, there is no result at all.
std::optional<std::int32_t> PulsarPairValue(int code, const QString &first, const QString &second)
{
    const auto a = shortInteger(first), b = shortInteger(second);
    if (!a || !b)
        return std::nullopt;
    const PulsarRange ra = rangeOf(code, false), rb = rangeOf(code, true);
    if (*a < ra.lo || *a > ra.hi || *b < rb.lo || *b > rb.hi)
        return std::nullopt;
    return std::int32_t(*a) * PulsarValueFactor(code) + *b;
}

// Shows "?" for a value outside the field's range, and for -1 even where the range includes it.
// PulsarPairValue refuses "?", so a box without a usable value cannot be turned into a number by
// mistake.
QString PulsarBoxText(int code, int value, bool secondField)
{
    const PulsarRange r = rangeOf(code, secondField);
    return value >= r.lo && value <= r.hi && value != -1 ? QString::number(value) : QStringLiteral("?");
}

} // namespace qor::telescope
