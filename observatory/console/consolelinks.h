#pragma once
// What the console's small pictures and labels open or do besides the cameras: the plot files
// and the two CSV logs (reset, archived copy) behind the log images, the weather web pages,
// the photocell request and leaving the observation program's error state. Files are handed to
// the system only when they are existing regular files, addresses only when they are http(s).
#include "core/settings/paramkeys.h"

#include <QDateTime>
#include <QString>

#include <functional>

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
};

// The log images imgTarv(0..3): 0 and 2 the plot files, 1 and 3 the cloud-sensor and
// guiding logs.
enum class LogImage { CloudPlot = 0, CloudLog = 1, GuidingPlot = 2, GuidingLog = 3 };

// The first line of each log, as the status applier writes it.
inline constexpr const char *kCloudLogHeader =
    "Date;Clouds;Sky Temperature;Rain State;Rain;Brightness State;Brightness;Wind State;Wind;Temperature;Safety";
inline constexpr const char *kGuidingLogHeader = "Time;RA (pixels);DEC (pixels);RA (arcsec);DEC (arcsec)";

// The name of the archived copy of a log: "2024-03-07-21-05-09 tarv_cw.log".
QString ArchivedLogName(const QDateTime &at, const QString &logName);

// A web address the desktop may open: http or https with a host; else empty.
QString WebAddressToOpen(const QString &text);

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

private:
    QString logPath(bool guiding) const;
    void openSetting(core::StrKey key);

    ConsoleController &m_console;
    const core::UiTexts &m_texts;
    ConsoleLinkServices m_services;
};

} // namespace qor::observatory
