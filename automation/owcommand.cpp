#include "automation/owcommand.h"
#include "core/unwired.h"

#include "automation/tcpcommands.h"
#include "core/anglehelpers.h"
#include "core/fileio.h"
#include "core/scriptrunner.h"
#include "core/texthelpers.h"
#include "vur/sexagesimal.h"
#include "vur/vur.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <cmath>
#include <cstdlib>

namespace qor::automation {

using core::DblKey;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

constexpr int kTextValueOutOfRange = 9317;

// A finite value from `low` to `high` (`high` itself only when `highIncluded`).
bool inRange(double v, double low, double high, bool highIncluded = true)
{
    return std::isfinite(v) && v >= low && (highIncluded ? v <= high : v < high);
}

// A value no chart, site or zone can take: said with its pair, and not stored.
void outOfRange(OwReadContext &ctx, const QString &pair)
{
    ctx.messages.MsgResText(kTextValueOutOfRange, pair, -1);
}

// The leading decimal number of a text ("." as the separator, blanks skipped first);
// 0 when there is none.
double leadingNumber(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    qsizetype i = 0;
    while (i < bytes.size() && bytes[i] == ' ')
        ++i;
    QByteArray number;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-'))
        number += bytes[i++];
    bool digits = false;
    bool point = false;
    for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    return std::strtod(number.constData(), nullptr);
}

// A whole number within 16 bits, or nullopt.
std::optional<std::int16_t> integer16(const QString &value)
{
    std::int16_t v = 0;
    if (!core::IsSignedInteger(value) || !core::parseParamInt16(value, v))
        return std::nullopt;
    return v;
}

std::optional<std::int32_t> integer32(const QString &value)
{
    std::int32_t v = 0;
    if (!core::IsSignedInteger(value) || !core::parseParamInt32(value, v))
        return std::nullopt;
    return v;
}

std::array<std::int16_t, 6> fieldsOf(const QDateTime &t)
{
    return {static_cast<std::int16_t>(t.date().day()),   static_cast<std::int16_t>(t.date().month()),
            static_cast<std::int16_t>(t.date().year()),  static_cast<std::int16_t>(t.time().hour()),
            static_cast<std::int16_t>(t.time().minute()), static_cast<std::int16_t>(t.time().second())};
}

// eventTime: DD/MM/YYYY HH:MM:SS at fixed positions with each field in its range, else a
// date and time in the user's regional forms.
std::optional<std::array<std::int16_t, 6>> readEventTime(const QString &value, const QLocale &locale)
{
    static constexpr int kPos[6][2] = {{0, 2}, {3, 2}, {6, 4}, {11, 2}, {14, 2}, {17, 2}};
    static constexpr int kRange[6][2] = {{1, 31}, {1, 12}, {1, 3000}, {0, 23}, {0, 59}, {0, 59}};
    std::array<std::int16_t, 6> f{};
    bool fixed = true;
    for (int i = 0; i < 6 && fixed; ++i) {
        const auto v = integer16(value.mid(kPos[i][0], kPos[i][1]));
        fixed = v && *v >= kRange[i][0] && *v <= kRange[i][1];
        if (fixed)
            f[static_cast<std::size_t>(i)] = *v;
    }
    // Each field in its range is not yet a date: 31/02 is none.
    if (fixed && vur::IsCalendarDate(f[0], f[1], f[2]))
        return f;
    const QString text = value.trimmed();
    QStringList formats{locale.dateTimeFormat(QLocale::ShortFormat), locale.dateTimeFormat(QLocale::LongFormat)};
    // The same order of fields with one-digit days, months and hours, and with seconds.
    for (const QString &base : QStringList{locale.dateFormat(QLocale::ShortFormat)}) {
        QString date = base;
        date.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
        formats << date + QStringLiteral(" H:mm:ss") << date + QStringLiteral(" H:mm") << base + QStringLiteral(" HH:mm:ss");
    }
    for (const QString &format : formats) {
        const QDateTime t = locale.toDateTime(text, format);
        // QDate's calendar is Gregorian for every year; the date must be one of the program's
        // (Julian before 15 October 1582) as well.
        if (t.isValid() && t.date().year() >= 1 && t.date().year() <= 3000
            && vur::IsCalendarDate(t.date().day(), t.date().month(), t.date().year()))
            return fieldsOf(t);
    }
    return std::nullopt;
}

// The program's wiring connects every hook of the command: one found unset is a fault of the
// program, said as one.
void unwired(core::Messages &messages, const QString &caption)
{
    core::MsgUnwired(messages, caption);
}

// Step 1's table: the check and the message of each catalogue code.
struct CatalogueRow {
    std::int16_t code;
    int message; // 0: no check (USNO-B)
};
constexpr CatalogueRow kCatalogues[] = {
    {2, 6816},  {3, 6817},  {4, 6130},  {12, 6815}, {15, 6131}, {16, 0},    {17, 6184},
    {18, 6214}, {22, 6730}, {27, 7119}, {28, 7228}, {32, 8238}, {33, 8488},
};

// "ss.cc" of rounded parts, with the locale's decimal separator.
QString hundredths(const vur::SexagesimalParts &parts, const QLocale &locale)
{
    return FormatTwoDigits(parts.seconds) + locale.decimalPoint() + FormatTwoDigits(int(parts.fraction));
}

} // namespace

double OwNumber(const QString &value)
{
    return leadingNumber(core::CommaToDot(value));
}

bool OwFlag(const QString &value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

std::int16_t StarNameCatalogue(const QString &starName)
{
    const QString v = starName.toLower();
    auto starts = [&v](const char *a, const char *b = nullptr) {
        return v.startsWith(QLatin1String(a)) || (b && v.startsWith(QLatin1String(b)));
    };
    if (v.size() > 5) {
        if (starts("ucac2", "2ucac"))
            return 15;
        if (starts("ucac3", "3ucac"))
            return 22;
        if (starts("ucac4", "4ucac"))
            return 28;
        if (starts("urat1", "1urat"))
            return 33;
        if (starts("ppmxl"))
            return 27;
        if (starts("cmc15"))
            return 32;
    }
    if (v.size() > 3) {
        if (starts("tyc"))
            return 4;
        if (starts("hip"))
            return 17;
    }
    if (v.size() > 2) {
        static const std::pair<const char *, std::int16_t> kShort[] = {{"2u", 15}, {"3u", 22}, {"4u", 28},
                                                                      {"1u", 33}, {"1n", 18}, {"1b", 16}};
        for (const auto &[prefix, code] : kShort)
            if (starts(prefix))
                return code;
    }
    return -1;
}

void ReadAsteroidName(const QString &value, QString &name, std::int32_t &number)
{
    const qsizetype open = value.indexOf(QLatin1Char('('));
    const qsizetype close = value.indexOf(QLatin1Char(')'));
    if (open >= 0 && close > open) {
        if (const auto n = integer32(value.mid(open + 1, close - open - 1)))
            number = *n;
        name = value.mid(close + 1);
    } else {
        name = value;
    }
}

namespace {

// SetLatitudeDegrees and SetLongitudeDegrees; `southOrEast` is the hemisphere of a negative
// value.
void setSite(core::ParamStore &p, double value, int limit, IntKey dKey, IntKey mKey, DblKey sKey, IntKey flagKey)
{
    // A value beyond the pole or the antimeridian is a sender's error, not a site.
    if (!std::isfinite(value) || std::fabs(value) > limit)
        return;
    bool negative = false;
    const PendingSite site = RoundSiteValue(value, limit, negative);
    const std::int16_t flag = negative ? 1 : 0;
    if (p.get(dKey) == site.d && p.get(mKey) == site.m && p.get(sKey) == site.s && p.get(flagKey) == flag)
        return;
    p.set(dKey, site.d);
    p.set(mKey, site.m);
    p.set(sKey, site.s);
    p.set(flagKey, flag);
    p.set(IntKey::Predef_loc, 0);
}

} // namespace

void SetLatitudeDegrees(core::ParamStore &params, double latitude)
{
    setSite(params, latitude, 90, IntKey::Latitude_d, IntKey::Latitude_m, DblKey::Latitude_s, IntKey::Latitude_south);
}

void SetLongitudeDegrees(core::ParamStore &params, double westLongitude)
{
    setSite(params, westLongitude, 180, IntKey::Longitude_d, IntKey::Longitude_m, DblKey::Longitude_s,
            IntKey::Longitude_east);
}

OwCommandValues ReadOwCommand(const QString &text, OwReadContext &ctx)
{
    core::ParamStore &p = ctx.params;
    OwCommandValues v;
    v.starName = ctx.messages.texts().text(6813);
    const QStringList pieces = core::Split(text.mid(4), QStringLiteral(";"), false);
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const QString &pair = pieces[i];
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? pair : pair.left(eq);
        const QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        auto is = [&key](const char *name) { return key == QLatin1String(name); };

        if (is("versionQorMin")) {
            const auto n = integer16(value);
            if (n && *n > 2115)
                ctx.messages.MsgResText(6243, QString::number(*n), -1);
        } else if (is("ra")) {
            const double x = OwNumber(value);
            if (!inRange(x, 0.0, 24.0, false)) {
                outOfRange(ctx, pair);
            } else {
                const PendingDms ra = SplitRoundedHms(x);
                p.set(IntKey::Ra_h, ra.d);
                p.set(IntKey::Ra_m, ra.m);
                p.set(IntKey::Ra_s, ra.s);
                p.set(DblKey::Target_ra, core::HoursToRadians(x));
            }
        } else if (is("de")) {
            const double x = OwNumber(value);
            if (!inRange(x, -90.0, 90.0)) {
                outOfRange(ctx, pair);
            } else {
                const PendingDms de = SplitRoundedDms(x);
                p.set(IntKey::De_d, de.d);
                p.set(IntKey::De_m, de.m);
                p.set(IntKey::De_s, de.s);
                p.set(IntKey::De_negzero, de.negZero);
                p.set(DblKey::Target_de, vur::D2R(x));
            }
        } else if (is("fieldX") || is("fieldY")) {
            const bool x = is("fieldX");
            const double f = OwNumber(value);
            // The field sizes the socket's setfieldx and setfieldy accept: 30" to 200 degrees.
            if (!inRange(f, 30.0 / 3600.0, 200.0)) {
                outOfRange(ctx, pair);
            } else {
                const PendingDms d = SplitRoundedDms(f);
                p.set(x ? IntKey::Field_x_d : IntKey::Field_y_d, d.d);
                p.set(x ? IntKey::Field_x_m : IntKey::Field_y_m, d.m);
                p.set(x ? IntKey::Field_x_s : IntKey::Field_y_s, d.s);
                (x ? v.fieldWidth : v.fieldHeight) = f;
            }
        } else if (is("eventTime")) {
            v.eventTimeGiven = true;
            if (const auto f = readEventTime(value, ctx.locale)) {
                v.event = *f;
            } else {
                ctx.messages.MsgRes(7656, -1);
                // The event's instant is UT: the PC's UT, not its local time.
                const vur::DateRecord now = ctx.clock.readUt();
                v.event = {now.Day, now.Month, now.Year, now.Hour, now.Minute,
                           static_cast<std::int16_t>(now.Second)};
            }
        } else if (is("lat")) {
            const double x = OwNumber(value);
            if (!inRange(x, -90.0, 90.0))
                outOfRange(ctx, pair);
            else
                SetLatitudeDegrees(p, x);
        } else if (is("lon")) {
            const double x = OwNumber(value);
            if (!inRange(x, -180.0, 180.0))
                outOfRange(ctx, pair);
            else
                SetLongitudeDegrees(p, -x);
        } else if (is("starName")) {
            v.starName = value;
            if (v.eventCatalogue == -1)
                v.eventCatalogue = StarNameCatalogue(value);
        } else if (is("astName")) {
            ReadAsteroidName(value, v.asteroidName, v.asteroidNumberFromName);
        } else if (is("astNum")) {
            if (const auto n = integer32(value))
                v.asteroidNumber = *n;
        } else if (is("displayAsteroid")) {
            v.displayAsteroid = OwFlag(value);
        } else if (is("loadAsteroid")) {
            v.loadAsteroid = OwFlag(value);
        } else if (is("forceNomad")) {
            v.catalogPolicy = OwFlag(value) ? 3 : 1;
        } else if (is("catalogPolicy")) {
            const QString c = value.toLower();
            v.catalogPolicy = c == QLatin1String("eventcatalog") ? 1 : c == QLatin1String("forcedcatalog") ? 2 : 3;
        } else if (is("forcedCatalog")) {
            static const std::pair<const char *, std::int16_t> kForced[] = {
                {"sao", 1},         {"hipparcos", 17}, {"gsc", 2},    {"tycho-2", 4},  {"usno-sa1.0", 3},
                {"usno-a2.0", 3},   {"usno-b1.0", 16}, {"nomad", 18}, {"ucac1", 12},   {"ucac2", 15},
                {"ucac3", 22},      {"ucac4", 28},     {"urat1", 33}, {"ppmxl", 27},   {"cmc15", 32}};
            const QString c = value.toLower();
            for (const auto &[name, code] : kForced)
                if (c == QLatin1String(name))
                    v.forcedCatalogue = code;
        } else if (is("singleInstance")) {
            // Read and ignored: one instance serves every command.
        } else if (is("horizontalSymetry")) {
            p.set(IntKey::Map_symmetry_H, OwFlag(value) ? 1 : 0);
        } else if (is("verticalSymetry")) {
            p.set(IntKey::Map_symmetry_V, OwFlag(value) ? 1 : 0);
        } else if (is("rotation")) {
            const double r = OwNumber(value);
            if (std::isfinite(r) && std::fabs(r) < 1e30)
                p.set(SngKey::Map_field_rotation, static_cast<float>(r));
        } else if (is("timeBefore")) {
            const double t = OwNumber(value);
            if (std::isfinite(t) && std::fabs(t) < 1e6)
                v.timeBefore = t;
        } else if (is("eventInfo")) {
            v.eventInfo = value;
        } else if (is("prepointTrack")) {
            v.prepointTrack = OwFlag(value);
        } else if (is("UTCoffset")) {
            // Zones run from 12 hours west of Greenwich to 14 hours east.
            const auto n = integer16(value);
            if (n && *n >= -12 * 60 && *n <= 14 * 60)
                v.utcOffset = *n;
            else if (n)
                outOfRange(ctx, pair);
        } else if (is("DST")) {
            const auto n = integer16(value);
            if (n && (*n == 0 || *n == 1))
                v.dst = *n;
            else if (n)
                outOfRange(ctx, pair);
        } else if (is("mapType")) {
            static const char *kTypes[] = {"equatorial", "altaz",  "zenithn", "zenithe", "zeniths",
                                           "zenithw",    "horizn", "horize",  "horizs",  "horizw"};
            const QString c = value.toLower();
            bool found = false;
            for (std::int16_t t = 0; t < 10 && !found; ++t)
                if (c == QLatin1String(kTypes[t])) {
                    v.mapType = t;
                    found = true;
                }
            if (!found)
                ctx.messages.MsgResText(8939, value, -1);
        } else {
            ctx.messages.MsgResText(6185, key, -1);
        }
    }
    return v;
}

namespace {

void chooseCatalogue(const OwCommandValues &v, OwApplyContext &ctx, bool &offerStars)
{
    core::ParamStore &p = ctx.params;
    auto fallBackToSao = [&] {
        p.set(IntKey::Star_database, 1);
        offerStars = false;
    };
    std::int16_t code = -1;
    if (v.catalogPolicy == 1) {
        if (v.eventCatalogue == -1) {
            ctx.messages.MsgRes2Text(6128, v.starName, 6129, 0);
            fallBackToSao();
            return;
        }
        code = v.eventCatalogue;
    } else if (v.catalogPolicy == 2) {
        if (v.forcedCatalogue == -1) {
            ctx.messages.MsgRes(6814, 0);
            fallBackToSao();
            return;
        }
        if (v.forcedCatalogue == 1) {
            p.set(IntKey::Star_database, 1);
            return;
        }
        code = v.forcedCatalogue;
    } else {
        code = v.eventCatalogue == 22 ? 22 : 18;
    }
    const CatalogueRow *row = nullptr;
    for (const CatalogueRow &r : kCatalogues)
        if (r.code == code)
            row = &r;
    if (!row || p.get(IntKey::Star_database) == code)
        return;
    if (row->message == 0) {
        p.set(IntKey::Star_database, code);
        return;
    }
    if (ctx.hooks.catalogueReachable && ctx.hooks.catalogueReachable(code)) {
        p.set(IntKey::Star_database, code);
        return;
    }
    ctx.messages.MsgRes(row->message, 0);
    fallBackToSao();
}

// The first record in use with that number, or with that name (letter case ignored).
std::int32_t findRecord(const OwElementHooks &e, std::int32_t number, const QString &name)
{
    if (!e.count || !e.record)
        return 0;
    const std::int32_t n = e.count();
    for (std::int32_t i = 1; i <= n; ++i) {
        const auto r = e.record(i);
        if (!r)
            continue;
        if (number > 0 && r->number == number)
            return i;
        if (number <= 0 && !name.isEmpty() && core::CutAtNul(r->name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

void refreshElements(const OwCommandValues &v, OwApplyContext &ctx)
{
    const OwElementHooks &e = ctx.elements;
    if (!e.count || !e.record)
        return;
    QString id;
    std::int32_t found = 0;
    const std::int32_t n = e.count();
    for (std::int32_t i = 1; i <= n && found == 0; ++i) {
        const auto r = e.record(i);
        if (!r)
            continue;
        if (v.asteroidNumber > 0 && r->number == v.asteroidNumber) {
            id = QString::number(v.asteroidNumber);
            found = i;
        } else if (v.asteroidNumberFromName > 0 && r->number == v.asteroidNumberFromName) {
            id = QString::number(v.asteroidNumberFromName);
            found = i;
        } else if (!v.asteroidName.isEmpty()
                   && v.asteroidName.compare(core::CutAtNul(r->name), Qt::CaseInsensitive) == 0) {
            id = core::CutAtNul(r->name);
            found = i;
        }
    }
    if (found == 0)
        return;
    const QString answer = ctx.hooks.smallBodyElements ? ctx.hooks.smallBodyElements(id) : QString();
    const QStringList parts = core::Split(answer, QStringLiteral(","), false);
    bool sound = parts.size() == 16;
    std::array<double, 9> elements{};
    for (int k = 0; sound && k < 9; ++k) {
        elements[static_cast<std::size_t>(k)] = leadingNumber(parts[k + 2]);
        sound = std::isfinite(elements[static_cast<std::size_t>(k)]);
    }
    // Eccentricity 0 or more and a perihelion distance above 0: anything else would give the
    // table an orbit that the position computation cannot follow.
    sound = sound && elements[3] >= 0.0 && elements[2] > 0.0;
    if (sound && e.setElements) {
        e.setElements(found, elements);
        return;
    }
    if (sound)
        unwired(ctx.messages, ctx.messages.texts().text(8888) + id);
    else
        ctx.messages.MsgResText(8888, id + kCrLf + kCrLf + ctx.messages.texts().text(8905) + kCrLf + kCrLf + answer,
                                -1);
}

void displayAsteroid(const OwCommandValues &v, OwApplyContext &ctx)
{
    core::ParamStore &p = ctx.params;
    const OwElementHooks &e = ctx.elements;
    if (!v.displayAsteroid || !e.count || e.count() < 1)
        return;
    core::Messages &m = ctx.messages;
    if (p.get(IntKey::Solsys_ac) == 0) {
        const core::MessageButton answer = m.sink().ask(core::MessageIcon::Warning, m.texts().text(5283),
                                                        m.texts().text(5284), core::Yes | core::No, core::Yes);
        if (answer != core::Yes)
            return;
        p.set(IntKey::Solsys_ac, 1);
        if (ctx.hooks.toolButtonPressed)
            ctx.hooks.toolButtonPressed(QStringLiteral("ac"), true);
    }
    std::int32_t record = 0;
    if (v.asteroidNumber > 0) {
        if (v.asteroidNumberFromName > 0 && v.asteroidNumberFromName != v.asteroidNumber) {
            m.MsgRes(6132, 0);
            return;
        }
        record = findRecord(e, v.asteroidNumber, QString());
    } else if (!v.asteroidName.isEmpty()) {
        record = findRecord(e, 0, v.asteroidName);
    } else {
        return;
    }
    if (record == 0) {
        m.MsgRes(6133, 0);
        return;
    }
    if (!e.showPosition || !e.updateAsteroidPositions || !e.save) {
        unwired(m, m.texts().text(5283));
        return;
    }
    e.showPosition(record);
    e.updateAsteroidPositions();
    e.save(QDir(ctx.workFolder).filePath(QStringLiteral("vur.ac")));
}

// The position of the page texts, empty while the target is not set (-1000).
QString targetPositionText(OwApplyContext &ctx)
{
    core::ParamStore &p = ctx.params;
    double ra = p.get(DblKey::Target_ra);
    double de = p.get(DblKey::Target_de);
    if (!(ra > -1000.0 && de > -1000.0))
        return QString();
    if (p.get(IntKey::Thc_send_J2000) == 0 && ctx.hooks.precessToDate) {
        double r = ra, d = de;
        ctx.hooks.precessToDate(ra, de, r, d);
        ra = r;
        de = d;
    }
    // Hundredths of a second, rounded once and carried (59.996 s is the next minute's 00.00).
    const vur::SexagesimalParts a = vur::SplitSexagesimal(vur::R2D(ra) / 15.0, vur::SexagesimalField::Second, 2, 24);
    const QString raText = QStringLiteral("RA: ") + FormatTwoDigits(int(a.whole)) + QLatin1Char(' ')
                           + FormatTwoDigits(a.minutes) + QLatin1Char(' ') + hundredths(a, ctx.locale);
    const vur::SexagesimalParts d = vur::SplitSexagesimal(vur::R2D(de), vur::SexagesimalField::Second, 2);
    const QString deText = QStringLiteral("DEC: ") + (d.negative ? QStringLiteral("-") : QStringLiteral("+"))
                           + FormatTwoDigits(int(d.whole)) + QLatin1Char(' ') + FormatTwoDigits(d.minutes)
                           + QLatin1Char(' ') + hundredths(d, ctx.locale);
    return raText + QStringLiteral("  ") + deText;
}

void writePageTexts(const OwCommandValues &v, OwApplyContext &ctx)
{
    core::ParamStore &p = ctx.params;
    const QString position = targetPositionText(ctx);
    const QString separator = QStringLiteral(" *** ");
    const qsizetype at = v.eventInfo.indexOf(separator);
    if (at >= 0) {
        p.set(StrKey::Page_setup_text0, v.eventInfo.left(at));
        p.set(StrKey::Page_setup_text1, v.eventInfo.mid(at + separator.size()));
        p.set(StrKey::Page_setup_text2, position);
    } else {
        p.set(StrKey::Page_setup_text0, v.eventInfo);
        p.set(StrKey::Page_setup_text1, position);
    }
}

} // namespace

void ApplyOwCommandValues(const OwCommandValues &v, OwApplyContext &ctx)
{
    core::ParamStore &p = ctx.params;
    core::Messages &msg = ctx.messages;
    const OwApplyHooks &h = ctx.hooks;

    // Step 1: star catalogue; step 2: the offer to show the stars.
    bool offerStars = true;
    chooseCatalogue(v, ctx, offerStars);
    if (p.get(IntKey::Display_stars) == 0 && offerStars) {
        const core::MessageButton answer = msg.sink().ask(core::MessageIcon::Warning, msg.texts().text(6000),
                                                          msg.texts().text(5999), core::Yes | core::No, core::No);
        if (answer == core::Yes) {
            p.set(IntKey::Display_stars, 1);
            if (h.toolButtonPressed)
                h.toolButtonPressed(QStringLiteral("stars"), true);
        }
    }

    // Step 3: projection.
    if (v.mapType == 0) {
        if (p.get(IntKey::Map_field) != 1 && h.resetViewHistory)
            h.resetViewHistory();
        p.set(IntKey::Map_field, 1);
        if (v.fieldWidth != v.fieldHeight)
            p.set(IntKey::Field_square, 0);
        if (h.updateToolBarToggles)
            h.updateToolBarToggles(true);
    } else {
        if (p.get(IntKey::Map_field) != 0 && h.resetViewHistory)
            h.resetViewHistory();
        p.set(IntKey::Map_field, 0);
        if (h.updateToolBarToggles)
            h.updateToolBarToggles(false);
        if (h.setHorizonViewDirection)
            h.setHorizonViewDirection(-1);
    }

    // Step 4: the sender's time zone against the site's.
    if (v.utcOffset > -1000 && v.dst > -1000) {
        const int standard = v.dst == 1 ? v.utcOffset - 60 : v.utcOffset;
        if (p.get(DblKey::Delta_gmt) * 60.0 != standard) {
            if (msg.sink().ask(core::MessageIcon::Question, msg.texts().text(6510), msg.texts().text(6511),
                               core::Yes | core::No, core::Yes)
                == core::Yes) {
                p.set(DblKey::Delta_gmt, standard / 60.0);
                p.set(IntKey::Summer_time, v.dst);
            }
        } else if (v.dst != p.get(IntKey::Summer_time)) {
            if (msg.sink().ask(core::MessageIcon::Question, msg.texts().text(6509), msg.texts().text(6508),
                               core::Yes | core::No, core::Yes)
                == core::Yes)
                p.set(IntKey::Summer_time, v.dst);
        }
    }

    // Step 5: site; step 6: the chart's fixed date on the event (UT); step 7: the instant.
    if (h.updateObserverSite)
        h.updateObserverSite();
    std::array<std::int16_t, 6> event = v.event;
    if (!v.eventTimeGiven && h.chartInstant) {
        // Without an event time the chart stays at the instant it showed.
        // Its seconds rounded once and carried into the minute, hour and calendar.
        vur::DateRecord now = h.chartInstant();
        now.Second = vur::NearestInt(now.Second);
        now = core::RoundDateTimeSeconds(now, 0);
        event = {now.Day, now.Month, now.Year, now.Hour, now.Minute, static_cast<std::int16_t>(now.Second)};
    }
    p.set(IntKey::Date_PC_time, 0);
    static constexpr IntKey kDate[6] = {IntKey::Date_day,   IntKey::Date_month,   IntKey::Date_year,
                                        IntKey::Date_hours, IntKey::Date_minutes, IntKey::Date_seconds};
    if (v.timeBefore != 0.0) {
        vur::DateRecord r;
        r.Day = event[0];
        r.Month = event[1];
        r.Year = event[2];
        r.Hour = event[3];
        r.Minute = event[4];
        r.Second = event[5];
        vur::JulianDay2Date(vur::Date2JulianDay(r) - v.timeBefore / 24.0, 1, r);
        core::StoreFixedDate(p, r);
    } else {
        for (int i = 0; i < 6; ++i)
            p.set(kDate[i], event[static_cast<std::size_t>(i)]);
    }
    if (h.updateChartInstant)
        h.updateChartInstant();

    // Step 8: import of the asteroid's elements when the table lacks it.
    const bool named = !v.asteroidName.isEmpty() || v.asteroidNumber > 0 || v.asteroidNumberFromName > 0;
    if (named && v.loadAsteroid) {
        const std::int32_t number = v.asteroidNumber > 0 ? v.asteroidNumber : v.asteroidNumberFromName;
        const QString designation = number > 0 ? QString::number(number) : v.asteroidName;
        std::int32_t record = number > 0 ? findRecord(ctx.elements, number, QString()) : 0;
        if (record == 0 && !v.asteroidName.isEmpty())
            record = findRecord(ctx.elements, 0, v.asteroidName);
        // The local Astorb file is optional: an empty path or a name that leads nowhere imports
        // nothing and says nothing; a file there that cannot be read is said with why (its
        // reader would wait on a FIFO), and the command goes on.
        const QString astorb = p.get(StrKey::Solsys_astorb_path);
        if (record == 0 && !astorb.isEmpty()) {
            int error = 0;
            const core::FileReadStatus found = core::RegularFileStatus(astorb, &error);
            if (found == core::FileReadStatus::Read) {
                if (ctx.elements.importBowell) {
                    ctx.elements.importBowell(designation, astorb);
                    if (ctx.elements.listRefreshPending)
                        ctx.elements.listRefreshPending();
                } else {
                    unwired(msg, QStringLiteral("astorb : ") + designation);
                }
            } else if (found != core::FileReadStatus::Missing) {
                msg.MsgResText(555,
                               QDir::toNativeSeparators(astorb) + core::kCrLf
                                   + core::FileReadStatusText(msg.texts(), found, error),
                               0);
            }
        }
    }

    // Step 9: fresh elements from the small-body database; step 10: the asteroid on the chart.
    if (p.get(IntKey::Ac_auto_update_oe_cl) != 0)
        refreshElements(v, ctx);
    displayAsteroid(v, ctx);

    // Step 11: pre-pointing target (the event itself, not moved by the time before).
    if (v.prepointTrack) {
        p.set(IntKey::Prepoint_target_ra_h, p.get(IntKey::Ra_h));
        p.set(IntKey::Prepoint_target_ra_m, p.get(IntKey::Ra_m));
        p.set(IntKey::Prepoint_target_ra_s, p.get(IntKey::Ra_s));
        p.set(IntKey::Prepoint_target_de_d, p.get(IntKey::De_d));
        p.set(IntKey::Prepoint_target_de_m, p.get(IntKey::De_m));
        p.set(IntKey::Prepoint_target_de_s, p.get(IntKey::De_s));
        p.set(IntKey::Prepoint_target_de_neg_zero, p.get(IntKey::De_negzero));
        p.set(IntKey::Prepoint_target_date_day, event[0]);
        p.set(IntKey::Prepoint_target_date_month, event[1]);
        p.set(IntKey::Prepoint_target_date_year, event[2]);
        p.set(IntKey::Prepoint_target_time_h, event[3]);
        p.set(IntKey::Prepoint_target_time_m, event[4]);
        p.set(IntKey::Prepoint_target_time_s, event[5]);
        p.set(IntKey::Prepoint_set, 1);
    } else {
        p.set(IntKey::Prepoint_set, 0);
    }

    // Step 12: view.
    if (v.mapType <= 1) {
        if (h.validateView && h.validateView() && h.refreshChart)
            h.refreshChart(0, -1);
    } else {
        static constexpr std::int16_t kDirection[4] = {2, 1, 0, 3}; // north, east, south, west
        if (h.setHorizonViewDirection)
            h.setHorizonViewDirection(kDirection[(v.mapType - 2) % 4]);
        if (v.mapType <= 5) {
            if (h.centerOnHorizonAt85)
                h.centerOnHorizonAt85(p.get(SngKey::Global_field_value));
        } else if (h.centerOnHorizonDirection) {
            h.centerOnHorizonDirection();
        }
    }

    // Step 13: USNO-B1.0 stars come from the remote catalogue.
    if (p.get(IntKey::Star_database) == 16) {
        if (h.fetchUsnoB)
            h.fetchUsnoB();
        else
            unwired(msg, QStringLiteral("USNO-B1.0"));
    }

    // Step 14: texts of the printed page; step 15: landmark commands.
    if (!v.eventInfo.isEmpty())
        writePageTexts(v, ctx);
    if (p.get(DblKey::Target_ra) > -1000.0 && p.get(DblKey::Target_de) > -1000.0 && h.landmarkCommandsEnabled)
        h.landmarkCommandsEnabled(true);
}

void ExecuteOwCommand(const QString &text, int runFlag, OwReadContext &read, OwApplyContext &apply)
{
    if (runFlag != 1)
        return;
    const OwCommandValues values = ReadOwCommand(text, read);
    ApplyOwCommandValues(values, apply);
}

QString RunSmallBodyScript(core::ScriptRunner &scripts, const QString &id, bool pythonEnabled)
{
    return scripts.RunPythonHelper(core::PythonSmallBodyLookup, QStringLiteral("qor_ephem.py"),
                                   {QStringLiteral("jpl_sbdb_single"), id}, 15.0f, true, pythonEnabled);
}

QString OwTestCommand()
{
    return QStringLiteral(
               "/ow versionQorMin=2036;ra=9,33684417;de=3,13116667;fieldX=1;fieldY=1;eventTime=02/11/2020 00:54:18;"
               "starName=TYC 0231-00618-1;astName=(216) Kleopatra;astNum=216;loadAsteroid=True;"
               "lat=48,836389;lon=2,336389;displayAsteroid=True;catalogPolicy=eventCatalog;forcedCatalog=SAO;"
               "singleInstance=True;mapType=equatorial;horizontalSymetry=False;verticalSymetry=False;rotation=0;"
               "timeBefore=0;prepointTrack=True;UTCoffset=120;DST=1;eventInfo=(216) Kleopatra occults "
               "TYC 0231-00618-1  mag(combined): 10,3  alt: -5")
           + QChar(0xB0)
           + QStringLiteral("  dir: E *** 19 oct. at 00:54:18 UT  duration: 4,7s  drop: 2,16 mag;");
}

} // namespace qor::automation
