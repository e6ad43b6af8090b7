/*
 * Turns menu entries, tool-bar keys and typed characters into engine calls or changes of the date
 * settings. Run looks an entry up by name and tries the field presets last; its three time buttons
 * pass through KeyCharacter, so button and key act alike. Date_PC_time is 1 while the chart
 * follows the PC clock and 0 for a fixed date, so a command that fixes a date also clears it. Date
 * changes are stored first and then shown through refreshAfterDateChange, whose order of steps
 * matters. Hooks that are not set are skipped.
 */
#include "chart/wiring/chartcommands.h"

#include "core/settings/paramstore.h"
#include "vur/vur.h"

#include <QLocale>
#include <cmath>

namespace qor::chart {

using core::DblKey;
using core::IntKey;
using core::SngKey;

void FreezeChartDateAtPcClock(core::ParamStore &params, const vur::ObserverSite &site, const core::Clock &clock)
{
    params.set(IntKey::Date_PC_time, 0);
    double jd = core::JulianDayNow(clock);
    // In case 2 the clock reading is taken as zone time and the zone is subtracted: 14:00 with a
    // zone of +2 gives 14 - 2 = 12:00 UT. Any value other than 1 or 2 leaves the reading as UT.
    switch (params.get(IntKey::Date_local_time)) {
    case 1: jd = core::JulianDayOfPcClock(-1, site, clock); break;
    case 2: jd -= static_cast<double>(params.get(SngKey::Date_time_zone)) / 24.0; break;
    default: break;
    }
    vur::DateRecord d;
    vur::JulianDay2Date(jd, 1, d);
    core::StoreFixedDate(params, d);
}

// With "." as the locale's mark, "2451545,5" becomes "2451545.5"; with "," the change goes the
// other way. A text such as "2,451,545.5" keeps its commas under a "." locale and is refused as
// grouped. julianDay is written only on success.
bool ReadJulianDayText(QString text, const QString &localeDecimalSeparator, double &julianDay)
{
    const bool pointLocale = localeDecimalSeparator == QLatin1String(".");
    if (!text.contains(QLatin1Char('.')) && text.contains(QLatin1Char(',')) && pointLocale)
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    else if (text.contains(QLatin1Char('.')) && localeDecimalSeparator == QLatin1String(","))
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    // Read with the separator the text now has; no group separators.
    QLocale locale = pointLocale ? QLocale::c() : QLocale(QLocale::French);
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // Written as a negated comparison so that NaN, which fails every comparison, is refused
    // together with negative values.
    if (!ok || !(value >= 0.0))
        return false;
    julianDay = value;
    return true;
}

QString DayOfYearDateText(const vur::DateRecord &date)
{
    // Rounded to the whole second through the Julian day, so that 59.5 s carries into the
    // minute (and on into the day) instead of giving the script a 60th second.
    vur::DateRecord d;
    vur::JulianDay2Date(std::nearbyint(vur::Date2JulianDay(date) * 86400.0) / 86400.0, 1, d);
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // 2024/3/5 7:08:59.6 gives "2024/03/05 07:09:00". Near the present a Julian day held in a
    // double resolves only about 40 microseconds, so the second can come back slightly off a whole
    // number and is rounded once more here.
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(d.Year, 4, 10, QLatin1Char('0'))
        .arg(two(d.Month), two(d.Day), two(d.Hour), two(d.Minute), two(int(std::nearbyint(d.Second))));
}

// Keys are compared exactly: "M1" is the first marker width, "1m" is one arc minute. The global
// field and the marker widths are passed on as stored, in radians, while the table is in degrees
// and is converted: "30m" is 0.5 degrees, about 0.0087 radians. field stays untouched when the key
// is unknown.
bool FieldPresetValue(const QString &key, float globalField, const chart::FieldMarkerSizes &sizes, float &field)
{
    static const struct {
        const char *key;
        double degrees;
    } presets[] = {{"120d", 120}, {"90d", 90},        {"60d", 60},        {"30d", 30},       {"10d", 10},
                   {"5d", 5},     {"2d", 2},          {"1d", 1},          {"30m", 0.5},      {"10m", 1.0 / 6},
                   {"5m", 1.0 / 12}, {"1m", 1.0 / 60}};
    if (key == QLatin1String("global")) {
        field = globalField;
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (key == QStringLiteral("M%1").arg(i + 1)) {
            field = sizes.Width[std::size_t(i)];
            return true;
        }
    }
    for (const auto &p : presets) {
        if (key == QLatin1String(p.key)) {
            field = float(vur::D2R(p.degrees));
            return true;
        }
    }
    return false;
}

// All five arguments are kept as references, so they must outlive this object; marker widths, site
// and clock are read when a command runs.
ChartCommands::ChartCommands(core::ParamStore &params, chart::ChartEngine &engine,
                             const chart::FieldMarkerSizes &sizes, const vur::ObserverSite &site,
                             const core::Clock &clock)
    : m_params(params), m_engine(engine), m_sizes(sizes), m_site(site), m_clock(clock)
{
}

bool ChartCommands::Run(const QString &entry)
{
    const chart::ChartView &v = m_engine.view();
    if (entry == QLatin1String("ZoomInMenuItem") || entry == QLatin1String("ZoomOutMenuItem")) {
        // Passing the view's present centre changes the scale without moving the chart.
        m_engine.Zoom(entry == QLatin1String("ZoomInMenuItem"), v.CentreRA, v.CentreDE);
        return true;
    }
    if (entry == QLatin1String("PreviousFieldMenuItem") || entry == QLatin1String("back")) {
        m_engine.GoBack();
        return true;
    }
    if (entry == QLatin1String("NextFieldMenuItem") || entry == QLatin1String("next")) {
        m_engine.GoForward();
        return true;
    }
    if (entry == QLatin1String("FieldBordersMenuItem") || entry == QLatin1String("fieldMarkers")) {
        // The entry counts as handled even when no hook is set, so the caller does not take it for
        // an unknown command.
        if (hooks.openFieldMarkerDialog)
            hooks.openFieldMarkerDialog();
        return true;
    }
    if (entry == QLatin1String("EclipticViewMenuItem")) {
        if (hooks.openOrbitView)
            hooks.openOrbitView();
        return true;
    }
    if (entry == QLatin1String("incrPlus"))
        return KeyCharacter(QLatin1Char('+'));
    if (entry == QLatin1String("incrMinus"))
        return KeyCharacter(QLatin1Char('-'));
    if (entry == QLatin1String("incrEqual"))
        return KeyCharacter(QLatin1Char('='));
    float field = 0.0f;
    // Tried last because the presets form a whole family of keys; what matches none of them is not
    // a chart command.
    if (FieldPresetValue(entry, m_params.get(SngKey::Global_field_value), m_sizes, field)) {
        m_engine.SetFieldSize(field);
        return true;
    }
    return false;
}

bool ChartCommands::KeyCharacter(QChar c)
{
    switch (c.unicode()) {
    case 0x00B2: // "²"
        if (hooks.showNextLegend)
            hooks.showNextLegend();
        return true;
    case '&':
        if (hooks.repaintChart)
            hooks.repaintChart();
        return true;
    case '+':
        StepChartDateAndRedraw(-1, -1, 1);
        return true;
    case '-':
        // 0 in the first place steps back, where "+" passes -1; the unit still comes from the
        // setting.
        StepChartDateAndRedraw(0, -1, 1);
        return true;
    case '=':
        UsePCClockDate();
        return true;
    default:
        return false;
    }
}

void ChartCommands::StepChartDateAndRedraw(std::int16_t forward, std::int16_t unit, std::int16_t count)
{
    // The step needs a fixed date to start from, so the clock's present time is stored first. This
    // happens only at the first step: later ones find Date_PC_time at 0 and add to the date
    // already reached.
    if (m_params.get(IntKey::Date_PC_time) == 1)
        FreezeChartDateAtPcClock(m_params, m_site, m_clock);
    core::StepChartDate(m_params, forward, unit, count);
    refreshAfterDateChange();
}

void ChartCommands::UsePCClockDate()
{
    // Skips a recomputation when the chart already follows the clock.
    if (m_params.get(IntKey::Date_PC_time) != 0)
        return;
    m_params.set(IntKey::Date_PC_time, 1);
    refreshAfterDateChange();
}

void ChartCommands::SetChartDateFromJulianDay(const QString &localeDecimalSeparator)
{
    if (!hooks.askText)
        return;
    // Without a text hook the question is still asked, with an empty prompt and title.
    const QString prompt = hooks.text ? hooks.text(8787) : QString();
    const QString title = hooks.text ? hooks.text(8788) : QString();
    const QString answer = hooks.askText(prompt, title);
    double jd = 0;
    // Cancel, an empty answer or an unreadable number leaves both the settings and the chart as
    // they were.
    if (answer.isEmpty() || !ReadJulianDayText(answer, localeDecimalSeparator, jd))
        return;
    SetChartDateToJulianDay(jd);
}

void ChartCommands::SetChartDateToJulianDay(double julianDay)
{
    vur::DateRecord d;
    // A result other than 0 means the conversion failed. It is tested before any setting is
    // written, so a failed conversion leaves the chart on its former date or on the clock.
    if (vur::JulianDay2Date(julianDay, 1, d) != 0)
        return;
    m_params.set(IntKey::Date_PC_time, 0);
    core::StoreFixedDate(m_params, d);
    refreshAfterDateChange();
}

void ChartCommands::ShowDayOfYear(const vur::DateRecord &chartDateUt)
{
    vur::DateRecord local;
    vur::DateRecord ut = chartDateUt;
    // Used here from UT to local time: local starts empty and receives the result. ut is a copy
    // because the chart's own date is const.
    vur::Legal2UT(local, ut, m_site.TimeZone, 0, 1);
    const QString answer = hooks.dayNumberInYear ? hooks.dayNumberInYear(DayOfYearDateText(local)) : QString();
    // The box appears even when the script gave no answer; it then shows the fixed text alone.
    if (hooks.showInformation)
        hooks.showInformation((hooks.text ? hooks.text(8921) : QString()) + answer);
}

// The instant must be renewed first, since the horizon centre and the chart computation both
// depend on it.
void ChartCommands::refreshAfterDateChange()
{
    if (hooks.updateChartInstant)
        hooks.updateChartInstant();
    if (m_params.get(IntKey::Map_field) == 0) {
        // A horizon view keeps its direction at the new instant; the validation turns the
        // chart so that the zenith stays up.
        const double az = m_params.get(DblKey::Az), alt = m_params.get(DblKey::Alt);
        // Azimuth and altitude were read before this call, so they are still the direction the
        // user chose. A view due south at 30 degrees stays there while the sky moves through it.
        m_engine.UpdateHorizonCentre(az, alt);
        m_engine.ValidateView();
        // The validation derives the direction again from the rounded centre: keep the
        // exact one so that many steps do not drift.
        m_params.set(DblKey::Az, az);
        m_params.set(DblKey::Alt, alt);
    }
    // Comes after the centre is settled, so the chart is computed once for the final view; the
    // tracked object's information follows because it relies on that computation.
    m_engine.RefreshChart(0, 0);
    if (hooks.refreshTrackedObjectInfo)
        hooks.refreshTrackedObjectInfo();
}

} // namespace qor::chart
