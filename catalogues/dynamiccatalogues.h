#pragma once
// The three dynamic catalogues (1 Be stars, 2 exoplanet transits, 3 meteor showers): their
// table from the settings, the due test of the one-minute schedule, the addresses in use and
// the refreshes that download vur.arb and vur.met and build vur.etd in the work folder.
//
// A refresh never leaves a damaged file in place: the reply, stopped at its cap while it
// comes, goes to a temporary file of the work folder, is checked whole (its first bytes, then
// the meteor-shower list through the library's reader, the Be-star list as a text), and only
// then renamed over the old one; the transit build's work page vur.et1 never stays. One
// refresh at a time: a tick or an immediate update that comes while one runs is skipped with
// a log line.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "core/transfer.h"

namespace qor::core {
class ParamStore;
}

namespace qor::catalogues {

struct DynamicCatalogueEntry {
    std::int16_t Displayed = 0;              // -1 shown on the chart
    std::int16_t Highlighted = 0;            // -1 marked on the chart
    std::int16_t AutoUpdateHours = 0;        // 0: no automatic refresh
    double LastUpdate = 0.0;                 // Julian day of the PC's local clock; 0 never
    std::int16_t IgnoreMagnitudeFilter = -1; // -1: shown whatever the magnitude limits
};
// Entries 0, 1, 2 are catalogues 1, 2, 3.
using DynamicCatalogueTable = std::array<DynamicCatalogueEntry, 3>;

// UI-text numbers of the catalogues' names (6885 "ArasBeAM", 6937 "ETD", 7806).
inline constexpr std::array<int, 3> kDynamicCatalogueNames = {6885, 6937, 7806};
// The files the refreshes write, in the work folder.
inline const std::array<QString, 3> kDynamicCatalogueFiles = {QStringLiteral("vur.arb"), QStringLiteral("vur.etd"),
                                                              QStringLiteral("vur.met")};

// The table from Dc_display, Dc_highlight, Dc_ignoremag, Dc_autoupdate, Dc_lastupdate: each
// split at ","; a missing or unreadable part gives the field's default; an interval is kept
// only from 1 to 99.
DynamicCatalogueTable ReadDynamicCatalogueTable(const core::ParamStore &params);
// Writes the five settings back ("1"/"0", integers, Julian days with "." and at most 15
// significant digits, "0" for never), three values joined by ",".
void WriteDynamicCatalogueTable(core::ParamStore &params, const DynamicCatalogueTable &table);

// True when the schedule refreshes the entry at `nowJd`: displayed, an interval, and now
// strictly beyond the last update plus the interval.
bool IsRefreshDue(const DynamicCatalogueEntry &entry, double nowJd);

// Julian day of a local date and time (the PC's clock, to the whole second).
double LocalJulianDay(const QDateTime &local);

// "Dernière mise à jour : " and the date and time of `lastUpdate`; empty when never.
QString LastUpdateLine(double lastUpdate, std::int16_t dateFormat);

// The address lists of the dialog: built-in items from the host settings, then the user's
// address when it is set and differs from them.
struct DynamicCatalogueAddresses {
    std::array<QStringList, 3> lists;
    std::array<int, 3> builtIn{};           // built-in items of each list
    std::array<QString, 3> user;            // the user's addresses (dynamic_catalogues.txt)
};
// The servers of the built-in addresses (scheme and host, no final "/"); the Be-star list has
// no public server: its items exist once its hosts are given.
struct DynamicCatalogueHosts {
    QString beStars, beStarsSecond;
    QString exoplanetTransits = QStringLiteral("http://var2.astro.cz");
    QString meteorShowers = QStringLiteral("https://www.ta3.sk");
};
// The hosts of the settings Dc_host_arasbeam, Dc_host_arasbeam2, Dc_host_exoplanet and
// Dc_host_meteor, blanks and final "/" dropped.
DynamicCatalogueHosts DynamicCatalogueHostsFromSettings(const core::ParamStore &params);
// The VizieR server of the setting Vizier_server_url (blanks and final "/" dropped); the public
// server when the setting is empty.
QString VizierServerFromSettings(const core::ParamStore &params);
// A host with no server gives an empty item.
DynamicCatalogueAddresses BuildDynamicCatalogueAddresses(const DynamicCatalogueHosts &hosts,
                                                         const std::array<QString, 3> &userAddresses);
// The address in use for list `index` (0..2) and its setting value `choice`; `choice` becomes
// 0 when it names nothing usable.
QString DynamicCatalogueAddressInUse(const DynamicCatalogueAddresses &a, int index, int &choice);

// What a refresh reports; the application backs them with the dialog's log, the status
// line and the chart.
struct DynamicCatalogueHooks {
    // The transfer, run so that the program's events go on; `cancel` is never set here.
    std::function<core::TransferResult(const core::TransferRequest &)> transfer;
    std::function<void(const QString &line)> log;
    // Status-line code 21..26; the catalogue's name text is given first.
    std::function<void(int nameText, int code)> status;
    std::function<void()> refreshChart;
    std::function<void(bool busy)> busyCursor;
    // The UI text of a number (the catalogues' names).
    std::function<QString(int number)> text;
    // After a successful refresh, before the chart refresh: the last-update line's place.
    std::function<void(int catalogue)> succeeded;
};

// Caps of what a download may hold.
inline constexpr std::int64_t kMaxCatalogueBytes = 16ll << 20;
inline constexpr std::int64_t kMaxPageBytes = 64ll << 20;
// Stars of the transit index and attempts on a star page.
inline constexpr int kMaxTransitStars = 1024;
inline constexpr int kTransitPageAttempts = 3;

class DynamicCatalogueUpdater {
public:
    DynamicCatalogueUpdater(QString workFolder, DynamicCatalogueHooks hooks);

    // Refreshes catalogue `number` (1..3) from `address` and returns when it has ended;
    // false when it did not start because another refresh runs, or the number is not one.
    bool UpdateDynamicCatalogue(int number, const QString &address);
    // The one-minute schedule: every due catalogue, in order, its LastUpdate set to now first.
    void Tick(DynamicCatalogueTable &table, double nowJd, const std::array<QString, 3> &addresses);
    bool running() const { return m_running; }

private:
    bool downloadChecked(int number, const QString &address, const QByteArray &prefix);
    bool buildTransitCatalogue(const QString &base);
    core::TransferResult fetch(const QString &url, const QString &target, std::int64_t cap);
    void say(const QString &line);

    QString m_workFolder;
    DynamicCatalogueHooks m_hooks;
    bool m_running = false;
    int m_nameText = 0;
    QString m_name;
};

} // namespace qor::catalogues
