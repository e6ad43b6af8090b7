#pragma once
// What the console's small pictures and labels open or do besides the cameras: the plot files
// and the two CSV logs (reset, archived copy) behind the log images, the weather web pages
// (an address of the settings, else the page for the observatory's place or its station),
// the photocell request, leaving the observation program's error state and the climate
// history copied from the temperature chart. Files are handed to
// the system only when they are existing regular files, addresses only when they are http(s).
#include "core/settings/paramkeys.h"
#include "observatory/link/consolestate.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qor::core {
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class ConsoleController;

struct ConsoleLinkServices {
    std::function<QString()> workFolder;
    std::function<QDateTime()> now; // the PC's local date and time
    // The desktop's "open" action on a local file or a web address.
    std::function<void(const QString &path)> openFile;
    std::function<void(const QString &url)> openUrl;
    // An information box.
    std::function<void(const QString &text)> info;
    // Empties the clipboard and puts the text on it.
    std::function<void(const QString &text)> setClipboard;
};

// The log images imgTarv(0..3): 0 and 2 the plot files, 1 and 3 the cloud-sensor and
// guiding logs.
enum class LogImage { CloudPlot = 0, CloudLog = 1, GuidingPlot = 2, GuidingLog = 3 };

// The name of the archived copy of a log: "2024-03-07-21-05-09 tarv_cw.log".
QString ArchivedLogName(const QDateTime &at, const QString &logName);

// A web address the desktop may open: http or https with a host; else empty.
QString WebAddressToOpen(const QString &text);

// The console's four weather pages: the seeing forecast (lblForecast), the regional forecast,
// the satellite pictures and the nearby weather station (lblTarv 31, 32, 33).
enum class WeatherPage { Seeing = 0, Regional = 1, Satellite = 2, Station = 3 };
// The built-in address of a page for a place (degrees, north and east positive, written with
// three decimals) or, for the station, for its Weather Underground code (empty without one).
QString WeatherPageFor(WeatherPage page, double latitude, double longitudeEast, const QString &stationCode);

// The climate history as tab-separated text: the header "Heure", "Extérieur", "Intérieur"
// (UI texts 8042 to 8044), then a line a sample, oldest first, each after CR LF: the sample's
// PC time hh:mm:ss (seconds rounded), the outside and the inside temperatures signed with one
// decimal in the user's number format ("+0.0", "-0.0"). The humidity is not copied.
QString TemperatureHistoryText(const std::vector<ClimateSample> &history, const core::UiTexts &texts);

class ConsoleLinks {
public:
    ConsoleLinks(ConsoleController &console, const core::UiTexts &texts, ConsoleLinkServices services);

    // A press on a log image; shift: the Shift key alone was held.
    void logImagePressed(int index, bool shift);
    void resetLog(bool guiding);
    void archiveLog(bool guiding);
    // A double-click on lblTarv(index): 5 the photocell request, 31..33 the weather pages.
    void labelDoubleClicked(int index);
    // A double-click on lblForecast: the seeing-forecast page.
    void forecastDoubleClicked();
    // A double-click on lblObsProg with its caption.
    void obsProgDoubleClicked(const QString &caption);
    // Opens an existing regular file with the desktop; anything else is ignored.
    void openExistingFile(const QString &path);
    // A double-click on the temperature chart: the history to the clipboard, then the
    // information box 8041.
    void temperatureChartDoubleClicked();

private:
    QString logPath(bool guiding) const;
    // The page's address of the settings when there is one, else the built-in page; what
    // cannot be opened is said (10930 not a web address, 10931 no place, 10932 no station).
    void openWeatherPage(WeatherPage page);
    // The observatory's place: latitude and longitude east in degrees.
    std::optional<std::pair<double, double>> observatoryPlace() const;

    ConsoleController &m_console;
    const core::UiTexts &m_texts;
    ConsoleLinkServices m_services;
};

} // namespace qor::observatory
