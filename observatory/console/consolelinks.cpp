/*
 * Turns clicks on the console's log images, labels and temperature chart into actions. Settings,
 * texts and message boxes come through the console controller, while the desktop, the clipboard
 * and the clock are reached through the callables of m_services, which may be left unset. Both log
 * actions take their file from logPath, and the weather handlers end in openWeatherPage, which
 * picks an address or reports why it has none. No result is kept between calls, so the handlers
 * may run in any order.
 */
#include "observatory/console/consolelinks.h"

#include "core/fileio.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/console/consoledialogs.h"
#include "observatory/link/controllerlink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <cmath>
#include <tuple>

namespace qor::observatory {

using core::StrKey;

QString ArchivedLogName(const QDateTime &at, const QString &logName)
{
    // Year first makes the copies sort by age, and hyphens stand where Windows file names refuse
    // colons. The name is exact to one second, so two copies within a second would share it;
    // archiveLog tests for that.
    return at.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")) + u' ' + logName;
}

QString WebAddressToOpen(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

QString TemperatureHistoryText(const std::vector<ClimateSample> &history, const core::UiTexts &texts)
{
    // The sign goes by the value before rounding, as a "+0.0;-0.0" pattern does.
    const QLocale locale;
    auto temperature = [&locale](double t) { return (t < 0 ? u'-' : u'+') + locale.toString(std::fabs(t), 'f', 1); };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString text = texts.text(8042) + u'\t' + texts.text(8043) + u'\t' + texts.text(8044);
    for (const ClimateSample &s : history) {
        int seconds = 0;
        const vur::DateRecord d = SplitJulianDay(s.julianDay, seconds);
        // The line break comes before each sample, so the text ends without one and an empty
        // history gives the header alone.
        text += QStringLiteral("\r\n") + two(d.Hour) + u':' + two(d.Minute) + u':' + two(seconds) + u'\t' + temperature(s.outside)
                + u'\t' + temperature(s.inside);
    }
    return text;
}

ConsoleLinks::ConsoleLinks(ConsoleController &console, const core::UiTexts &texts, ConsoleLinkServices services)
    : m_console(console), m_texts(texts), m_services(std::move(services))
{
}

QString ConsoleLinks::logPath(bool guiding) const
{
    const QString folder = m_services.workFolder ? m_services.workFolder() : QString();
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(guiding ? QStringLiteral("tarv_guiding.log") : QStringLiteral("tarv_cw.log"));
}

void ConsoleLinks::openExistingFile(const QString &path)
{
    // The absolute path frees the desktop from depending on this program's current folder when the
    // setting holds a relative one.
    if (!path.isEmpty() && core::IsRegularFile(path) && m_services.openFile)
        m_services.openFile(QFileInfo(path).absoluteFilePath());
}

void ConsoleLinks::logImagePressed(int index, bool shift)
{
    // The cast isn't range-checked: an index outside 0 to 3 matches no case and nothing happens.
    switch (LogImage(index)) {
    case LogImage::CloudPlot: openExistingFile(m_console.params().get(StrKey::Tarv_cw_log_kst_file)); break;
    case LogImage::GuidingPlot: openExistingFile(m_console.params().get(StrKey::Tarv_guiding_log_kst_file)); break;
    case LogImage::CloudLog: shift ? archiveLog(false) : resetLog(false); break;
    case LogImage::GuidingLog: shift ? archiveLog(true) : resetLog(true); break;
    }
}

void ConsoleLinks::resetLog(bool guiding)
{
    const QString question = m_texts.text(guiding ? 8575 : 8571) + u'\n' + QStringLiteral("Est ce que vous confirmez ?");
    if (m_console.asker().ask(m_texts.text(guiding ? 8576 : 8572), question, false) != Answer::Yes)
        return;
    const QString path = logPath(guiding);
    if (path.isEmpty() || !core::IsRegularFile(path))
        return; // a missing log: nothing to reset
    // Through a temporary file: a failed write leaves the old log whole.
    (void)core::WriteFileAtomically(path, QByteArray(guiding ? kGuidingLogHeader : kCloudLogHeader) + "\r\n",
                                    core::Durability::Kept);
}

void ConsoleLinks::archiveLog(bool guiding)
{
    const QString path = logPath(guiding);
    // Unlike resetLog, this reports a missing log. The log is only read here, so it keeps its
    // content after the copy.
    if (path.isEmpty() || !core::IsRegularFile(path)) {
        m_console.asker().message(m_texts.text(8581), false);
        return;
    }
    const QDateTime at = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    const QString copy = QFileInfo(path).dir().filePath(ArchivedLogName(at, QFileInfo(path).fileName()));
    // An earlier copy is kept; the atomic write below would replace it.
    if (QFileInfo::exists(copy)) {
        m_console.asker().message(m_texts.text(8582), false);
        return;
    }
    QByteArray bytes;
    int error = 0;
    // A failed read skips the write, so error stays 0 and there is no system reason to show.
    if (core::ReadRegularFile(path, bytes) == core::FileReadStatus::Read && core::WriteFileAtomically(copy, bytes, core::Durability::Kept, &error)) {
        if (m_services.info)
            m_services.info(m_texts.text(8583));
    } else {
        // A failed copy is said, with the system's reason when there is one.
        m_console.asker().message(core::FileErrorText(m_texts, error), true);
    }
}

std::optional<std::pair<double, double>> ConsoleLinks::observatoryPlace() const
{
    // The place the observatory's controller reported, else the chart's.
    const RemoteSite &site = m_console.state().site;
    double longitudeWest = site.longitude, latitude = site.latitude;
    // Values of -1000 or less stand for an unknown place. One unknown coordinate discards both, so
    // latitude and longitude can't come from different sources.
    if (!(longitudeWest > -1000 && latitude > -1000)) {
        if (!m_console.observerSite)
            return std::nullopt;
        std::tie(longitudeWest, latitude) = m_console.observerSite();
    }
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    // The sources give radians, longitude first and west positive; the result is degrees, latitude
    // first and east positive. Example: longitude -0.04 and latitude 0.85 become 48.70 and 2.29.
    return std::pair{latitude * kDegrees, -longitudeWest * kDegrees};
}

QString WeatherPageFor(WeatherPage page, double latitude, double longitudeEast, const QString &stationCode)
{
    // QString::number writes a decimal point whatever the locale, which matters because commas
    // separate the values in two of the addresses.
    const QString lat = QString::number(latitude, 'f', 3), lon = QString::number(longitudeEast, 'f', 3);
    switch (page) {
    case WeatherPage::Regional: return QStringLiteral("https://www.windy.com/?temp,%1,%2,7").arg(lat, lon);
    case WeatherPage::Satellite: return QStringLiteral("https://www.windy.com/-Satellite-satellite?satellite,%1,%2,6").arg(lat, lon);
    case WeatherPage::Seeing:
        return QStringLiteral("https://www.7timer.info/bin/astro.php?lon=%1&lat=%2&ac=0&unit=metric&output=internal&tzshift=0")
            .arg(lon, lat);
    case WeatherPage::Station:
        // Percent-encoding keeps a character such as "/" or "?" part of the code, so it can't
        // alter the address.
        return stationCode.isEmpty()
                   ? QString()
                   : QStringLiteral("https://www.wunderground.com/dashboard/pws/") + QString::fromLatin1(QUrl::toPercentEncoding(stationCode));
    }
    return {};
}

void ConsoleLinks::openWeatherPage(WeatherPage page)
{
    struct Setting {
        StrKey key;
        const char *name;
    };
    // The rows must stay in the order of WeatherPage, whose value is the index. The name is shown
    // to the user when the setting holds a bad address.
    static const Setting settings[4] = {{StrKey::Tarv_weather_seeing_url, "Tarv_weather_seeing_url"},
                                        {StrKey::Tarv_weather_regional_url, "Tarv_weather_regional_url"},
                                        {StrKey::Tarv_weather_satellite_url, "Tarv_weather_satellite_url"},
                                        {StrKey::Tarv_weather_station_url, "Tarv_weather_station_url"}};
    const Setting &setting = settings[int(page)];
    const QString set = m_console.params().get(setting.key).trimmed();
    QString url;
    // A setting that isn't blank has priority on each of the four pages, and a bad one ends the
    // call instead of falling back to the built-in page.
    if (!set.isEmpty()) {
        // An address of the user's own: a web page, or said why not.
        url = WebAddressToOpen(set);
        if (url.isEmpty()) {
            m_console.asker().message(m_texts.text(10930).arg(set, QString::fromLatin1(setting.name)), false);
            return;
        }
    } else if (page == WeatherPage::Station) {
        // The station of the options (its Weather Underground code).
        url = WeatherPageFor(page, 0, 0, m_console.params().get(StrKey::Tarv_wusc).trimmed());
        if (url.isEmpty()) {
            m_console.asker().message(m_texts.text(10932), false);
            return;
        }
    } else {
        // Only the pages built from coordinates need the place, so the other two ways work without
        // one.
        const auto place = observatoryPlace();
        if (!place) {
            m_console.asker().message(m_texts.text(10931), false);
            return;
        }
        url = WeatherPageFor(page, place->first, place->second, {});
    }
    if (m_services.openUrl)
        m_services.openUrl(url);
}

void ConsoleLinks::labelDoubleClicked(int index)
{
    switch (index) {
    case 5: m_console.queryPhotcell(); break;
    case 31: openWeatherPage(WeatherPage::Regional); break;
    case 32: openWeatherPage(WeatherPage::Satellite); break;
    case 33: openWeatherPage(WeatherPage::Station); break;
    default: break;
    }
}

void ConsoleLinks::forecastDoubleClicked()
{
    openWeatherPage(WeatherPage::Seeing);
}

void ConsoleLinks::temperatureChartDoubleClicked()
{
    if (m_services.setClipboard)
        m_services.setClipboard(TemperatureHistoryText(m_console.state().history, m_texts));
    if (m_services.info)
        m_services.info(m_texts.text(8041));
}

void ConsoleLinks::obsProgDoubleClicked(const QString &caption)
{
    // The caption is compared with the UI texts themselves, so the test follows the language in
    // use. With another caption the double-click does nothing.
    if (caption != m_texts.text(6541) && caption != m_texts.text(8462))
        return;
    if (m_console.available(Capability::obsprog))
        m_console.SendToCapability(Capability::obsprog, QStringLiteral("tarv_cmd_obs_prog_reset_error;$"));
    else
        m_console.asker().message(m_texts.text(8468), true);
}

} // namespace qor::observatory
