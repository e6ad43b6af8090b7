#pragma once
// The logbook as the rest of the program sees it: the open database, the filter and its
// settings, the listed entries and their order, the entry shown, the stack of removed
// entries and the commands on whole entries. Other windows (the chart, the planner, the
// observation list) call OpenLogbook, AddLogbookEntry, ShowLogbookEntriesForTarget and
// LogbookLookupName; the logbook window shows what this holds through LogbookView.
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "logbook/logbookrules.h"

namespace qor::core {
class Messages;
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::logbook {

// Colours of the logbook's messages and marks (red in the lowest byte, as the program's).
constexpr std::uint32_t Rgb(int r, int g, int b) { return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16; }
constexpr std::uint32_t kFilterColour = Rgb(255, 192, 192);
constexpr std::uint32_t kMessageGrey = Rgb(224, 224, 224);
constexpr std::uint32_t kFilterModeColour = Rgb(192, 192, 255);
constexpr std::uint32_t kDoneColour = Rgb(192, 255, 192);
constexpr std::uint32_t kDefaultsColour = Rgb(128, 255, 128);

// What the logbook window does for the session; every member may be left empty. The service
// makes the window together with the session, so the window is loaded whenever the session is.
struct LogbookView {
    std::function<void()> listRefilled;           // the listed entries changed
    std::function<void(int row)> rowSelected;     // the list's selection moved to `row`
    std::function<void()> showCurrentEntry;       // CurrentEntry changed
    std::function<void(bool)> setEntryEditing;
    std::function<void()> filterColours;          // the filter's marks changed
    std::function<void(std::uint32_t colour, const QString &text, double seconds)> message;
};

// Where the session finds the chart's instant and the sky.
struct LogbookServices {
    // The chart's instant as a Julian day (UT) and the site's time zone in hours.
    std::function<double()> chartInstantUt;
    std::function<double()> siteTimeZone;
    // The Moon's illuminated percentage at a Julian day (UT).
    std::function<double(double jdUt)> moonIllumination;
    // Azimuth and altitude (radians) of a J2000 position at the chart's instant (precessed
    // to the date first); false when they cannot be computed.
    std::function<bool(double ra, double de, double &azimuth, double &altitude)> horizontal;
    // The PC clock's local time.
    std::function<QDateTime()> localNow;
};

class LogbookSession {
public:
    LogbookSession(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                   LogbookServices services);
    ~LogbookSession();

    LogbookView view;

    // Opens the database on first use, restores the filter and lists the entries. False
    // when it cannot be opened (the failure is shown).
    bool OpenLogbook();
    void CloseLogbook();
    bool isOpen() const { return m_open; }
    // The database file: Logbook_path + "/Logbook.sqlite".
    QString databasePath() const;

    // Filter.
    void ResetLogbookFilter();
    void LoadLogbookFilter();
    void StoreLogbookFilter();
    LogbookEntry &filter() { return m_filter; }
    bool filterActive() const { return m_filterActive; }
    void setFilterActive(bool on) { m_filterActive = on; }

    // Lists again (reload asks the database), sorts and selects a row (row >= 0, the last
    // one past the end), else the row of `id`, else row 0.
    void RefreshEntryList(bool reload, int row, std::int32_t id);
    // Reads the entry of a row into CurrentEntry.
    bool SelectRow(int row);
    int selectedRow() const { return m_selectedRow; }
    const std::vector<std::int32_t> &listedIds() const { return m_ids; }
    const std::vector<double> &listedDates() const { return m_dates; }
    int listedCount() const { return int(m_ids.size()); }

    LogbookEntry &current() { return m_current; }
    LogbookNotes &currentNotes() { return m_notes; }

    // A new entry (mode 0) or duplicate of the shown one (1 to 3) with the caller's target.
    void AddLogbookEntry(int mode, const EntryTarget &target = {});
    void SaveCurrentEntry();
    void ShowLogbookEntriesForTarget(const QString &target);
    // Whether `name` is a stored target object or target name (letters without case).
    bool LogbookLookupName(const QString &name);

    // Removal: shift 0 the shown entry, 1 (Shift) every listed entry, after a question;
    // other shift states nothing.
    void RemoveEntries(int shift);
    bool PushDeletedEntry(std::int32_t id);
    void UndoRemoval();
    const DeletedEntryStack &deletedEntries() const { return m_deleted; }
    void clearDeletedEntries() { m_deleted.clear(); }

    // The sort order (1 oldest first, 2 newest first).
    void SetSortOrder(std::int16_t order);

    // Entry defaults (the defaults mode edits them).
    EntryDefaults defaults() const;
    void setDefaults(const EntryDefaults &d);

    // Distinct values of a column; false (shown) on failure.
    bool DistinctValues(const QString &column, QStringList &values);

    // Exchange files and backups; each shows its outcome.
    bool ExportListed(const QString &path);
    bool ImportFile(const QString &path);
    bool BackupDatabase();
    // The backup copy's name at a local time: yyyy_MM_dd_HH_mm_ss_Logbook.sqlite.
    static QString BackupFileName(const QDateTime &local);

    // The PC clock's local time and its local Julian day.
    QDateTime LocalNow() const;
    double JulianDayNowLocal() const;

    vur::LogbookStore &store() { return m_store; }

private:
    void showError(int code);
    // An exchange file's failure: the box names the file and says what happened.
    void showFileError(int code, const QString &path);
    void changed() { if (view.showCurrentEntry) view.showCurrentEntry(); }

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    LogbookServices m_services;
    vur::LogbookStore m_store;
    bool m_open = false;
    LogbookEntry m_filter = vur::EmptyLogbookFilter();
    bool m_filterActive = false;
    std::vector<std::int32_t> m_ids;
    std::vector<double> m_dates;
    int m_selectedRow = -1;
    LogbookEntry m_current;
    LogbookNotes m_notes{};
    DeletedEntryStack m_deleted;
};

} // namespace qor::logbook
