/*
 * Runs the logbook between its database store, the saved settings and the window that shows it.
 * Opening restores the filter and lists the entries that match. A listing that finds entries then
 * selects a row, and that reads the stored entry and its notes into the current pair used by the
 * add, save and remove commands. Ids and dates are parallel lists, filled, cut and sorted
 * together. Commands that change the database write first and list again afterwards, naming the
 * row or the id to select. The window is reached through optional callbacks, each tested before
 * its call.
 */
#include "logbook/logbooksession.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

#include "core/fileio.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/vur.h"

namespace qor::logbook {

using core::DblKey;
using core::IntKey;
using core::StrKey;

namespace {

// The filter's text criteria: their field and their setting.
template <typename F> void forTextCriteria(LogbookEntry &f, F fn)
{
    // Loading and storing the filter both walk this one table, so a criterion added here is
    // restored as well as saved. The widths are taken here, where the members are still arrays;
    // the callback gets a bare pointer and could not measure them.
    fn(f.observerName, sizeof f.observerName, StrKey::Logbook_f_observername);
    fn(f.obsLocation, sizeof f.obsLocation, StrKey::Logbook_f_obslocation);
    fn(f.targetObject, sizeof f.targetObject, StrKey::Logbook_f_object);
    fn(f.targetName, sizeof f.targetName, StrKey::Logbook_f_name);
    fn(f.mountDesc, sizeof f.mountDesc, StrKey::Logbook_f_mountdesc);
    fn(f.scopeDesc, sizeof f.scopeDesc, StrKey::Logbook_f_scopedesc);
    fn(f.cameraDesc, sizeof f.cameraDesc, StrKey::Logbook_f_cameradesc);
    fn(f.eyepieceDesc, sizeof f.eyepieceDesc, StrKey::Logbook_f_eyepiecedesc);
    fn(f.filterDesc, sizeof f.filterDesc, StrKey::Logbook_f_filterdesc);
    fn(f.obsTag, sizeof f.obsTag, StrKey::Logbook_f_obstag);
}

// What a refused logbook is: "not a logbook", "damaged", "written by a later version".
int openFaultText(vur::LogbookFault fault)
{
    // A later version and no fault both leave the switch for 11128; showFileError asks only when
    // there is a fault.
    switch (fault) {
    case vur::LogbookFault::NotALogbook: return 11126;
    case vur::LogbookFault::Damaged: return 11127;
    case vur::LogbookFault::Newer:
    case vur::LogbookFault::None: break;
    }
    return 11128;
}

} // namespace

// The settings, messages and texts are held by reference, so they must outlive the session; the
// services are moved in and belong to it.
LogbookSession::LogbookSession(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                               LogbookServices services)
    : m_params(params), m_messages(messages), m_texts(texts), m_services(std::move(services))
{
}

// Writes no settings: the filter is saved by CloseLogbook or StoreLogbookFilter, so one of them
// must have run before the session goes.
LogbookSession::~LogbookSession() = default;

void LogbookSession::showError(int code)
{
    // Zero shows nothing. The mask undoes the sign of a code that passed through 16 bits: 40000
    // held as -25536 becomes 40000 again.
    if (code)
        m_messages.MsgRes(code & 0xFFFF, -1);
}

void LogbookSession::showFileError(int code, const QString &path)
{
    // The exchange file named, and what the file system said: a write's error, or what the
    // reading of an import found; nothing more for a damaged file.
    QString reason;
    // The file system's error is tested first and hides the other two reasons. The read status
    // counts only with 7639 and the open fault only with 7529, so a value left from another call
    // is not shown with an unrelated code.
    if (m_store.LastFileError() != 0)
        reason = core::FileErrorText(m_texts, m_store.LastFileError());
    else if (code == 7639)
        reason = core::FileReadStatusText(m_texts, core::ToFileReadStatus(m_store.LastReadStatus()));
    else if (code == 7529 && m_store.LastOpenFault() != vur::LogbookFault::None)
        reason = m_texts.text(openFaultText(m_store.LastOpenFault()));
    m_messages.MsgText(m_texts.text(code & 0xFFFF) + core::kCrLf + QDir::toNativeSeparators(path)
                           + (reason.isEmpty() ? QString() : core::kCrLf + reason),
                       -1);
}

QString LogbookSession::databasePath() const
{
    return QDir(m_params.get(StrKey::Logbook_path)).filePath(QStringLiteral("Logbook.sqlite"));
}

bool LogbookSession::OpenLogbook()
{
    // A second call changes nothing: filter, list and selection stay as they are.
    if (m_open)
        return true;
    const QString path = databasePath();
    // Asked before LogbookOpen: once the new file is there the answer would be yes, and
    // LogbookSetInformation would be skipped.
    const bool isNew = !QFileInfo::exists(path);
    if (const std::int16_t r = m_store.LogbookOpen(QFile::encodeName(path).toStdString())) {
        // The file named, with what the system said of it.
        showFileError(r, path);
        return false;
    }
    m_open = true;
    if (isNew)
        m_store.LogbookSetInformation();
    std::int32_t value = 0;
    char info[24];
    m_store.LogbookGetInformation(value, info);
    // The reset must come before the load, which writes the date limits only when the settings
    // hold some and would otherwise leave old limits standing. The listing comes last because it
    // uses the filter.
    ResetLogbookFilter();
    LoadLogbookFilter();
    RefreshEntryList(true, 0, -1);
    if (view.filterColours)
        view.filterColours();
    return true;
}

void LogbookSession::CloseLogbook()
{
    // Closing is what saves the filter for the next opening. The session counts as closed even
    // when the store reports an error, so a later OpenLogbook tries afresh.
    StoreLogbookFilter();
    m_open = false;
    showError(m_store.LogbookClose());
}

void LogbookSession::ResetLogbookFilter()
{
    // Clears the filter in memory only; the saved settings keep the old one until
    // StoreLogbookFilter runs.
    m_filterActive = false;
    m_filter = vur::EmptyLogbookFilter();
    if (view.filterColours)
        view.filterColours();
}

void LogbookSession::LoadLogbookFilter()
{
    // The flag is worked out anew: it starts false and a single criterion that is set raises it.
    m_filterActive = false;
    const double from = m_params.get(DblKey::Logbook_f_jdstart), until = m_params.get(DblKey::Logbook_f_jdend);
    // A limit of -1000 or less means none, and the field then keeps what it held before the call.
    if (from > -1000) {
        m_filter.obsStart = from;
        m_filterActive = true;
    }
    if (until > -1000) {
        m_filter.obsEnd = until;
        m_filterActive = true;
    }
    // An empty setting is written to its field too, which clears an older text. A setting too long
    // for the field is cut, and the next StoreLogbookFilter saves the cut form.
    forTextCriteria(m_filter, [this](char *field, std::size_t width, StrKey key) {
        const QString t = m_params.get(key);
        SetFieldText(field, width, t);
        if (!t.isEmpty())
            m_filterActive = true;
    });
    const std::int16_t type = m_params.get(IntKey::Logbook_f_typeobject);
    // Zero and below become -1 here, whereas constellation 0 is a real value and is kept; that is
    // why the test below uses > 0 for one and >= 0 for the other.
    m_filter.objectType = type <= 0 ? std::int16_t(-1) : type;
    const std::int16_t obs = m_params.get(IntKey::Logbook_f_typeobs);
    m_filter.obsType = (obs == 1 || obs == 2) ? obs : std::int16_t(0);
    const std::int16_t c = m_params.get(IntKey::Logbook_f_constellation);
    m_filter.constellation = c >= 0 ? c : std::int16_t(-1);
    if (m_filter.objectType > 0 || m_filter.obsType != 0 || m_filter.constellation >= 0)
        m_filterActive = true;
    if (view.filterColours)
        view.filterColours();
}

void LogbookSession::StoreLogbookFilter()
{
    // Unset criteria are written as well, so a cleared one replaces what an earlier session saved.
    m_params.set(DblKey::Logbook_f_jdstart, m_filter.obsStart);
    m_params.set(DblKey::Logbook_f_jdend, m_filter.obsEnd);
    forTextCriteria(m_filter,
                    [this](char *field, std::size_t width, StrKey key) { m_params.set(key, FieldText(field, width)); });
    m_params.set(IntKey::Logbook_f_typeobject, m_filter.objectType);
    m_params.set(IntKey::Logbook_f_typeobs, m_filter.obsType);
    m_params.set(IntKey::Logbook_f_constellation, m_filter.constellation);
}

void LogbookSession::RefreshEntryList(bool reload, int row, std::int32_t id)
{
    if (reload) {
        // The store fills both lists through bare pointers, so they are first given the full
        // kLogbookMaxListed places and then cut to the number found. After an error that number is
        // forced to 0 and the list shows as empty.
        m_ids.assign(vur::kLogbookMaxListed, 0);
        m_dates.assign(vur::kLogbookMaxListed, 0);
        std::int32_t n = 0;
        // The store gets a copy, so the session's filter stays as set whatever the call does with
        // its argument.
        LogbookEntry f = m_filter;
        const std::int16_t r = m_store.LogbookListEntries(f, m_ids.data(), m_dates.data(), n);
        if (r) {
            showError(r);
            n = 0;
        }
        m_ids.resize(std::size_t(n));
        m_dates.resize(std::size_t(n));
    }
    SortEntryList(m_ids, m_dates, m_params.get(IntKey::Logbook_sort));
    // Cleared before the window is told, so that a window asking during its refill sees no row
    // selected instead of one from the old list.
    m_selectedRow = -1;
    if (view.listRefilled)
        view.listRefilled();
    // With nothing listed no row is selected and the current entry keeps its former content, so
    // editing is switched off. The message tells an empty logbook from a filter that matches
    // nothing.
    if (m_ids.empty()) {
        if (view.setEntryEditing)
            view.setEntryEditing(false);
        if (view.message)
            view.message(m_filterActive ? kFilterColour : kMessageGrey, m_texts.text(m_filterActive ? 7587 : 7586), 1.0);
        return;
    }
    if (view.setEntryEditing)
        view.setEntryEditing(true);
    int select = 0;
    if (row >= 0) {
        // After the last of five rows (row 4) is removed, four remain and min(4, 3) selects row 3,
        // the new last one.
        select = std::min(row, int(m_ids.size()) - 1);
    } else if (id >= 1) {
        // An id that is not listed, perhaps because the filter leaves it out, falls back to row 0,
        // as does an id below 1.
        const auto it = std::find(m_ids.begin(), m_ids.end(), id);
        select = it == m_ids.end() ? 0 : int(it - m_ids.begin());
    }
    SelectRow(select);
}

bool LogbookSession::SelectRow(int row)
{
    if (row < 0 || row >= int(m_ids.size()))
        return false;
    m_selectedRow = row;
    if (view.rowSelected)
        view.rowSelected(row);
    // The entry is read into copies looked up by the row's id, so a failed lookup puts no
    // half-read fields or notes in the current pair.
    LogbookEntry e = m_current;
    e.entryId = m_ids[std::size_t(row)];
    LogbookNotes notes{};
    if (const std::int16_t r = m_store.LogbookLookupEntry(e, notes.data())) {
        m_current.entryId = e.entryId;
        showError(r);
        return false;
    }
    m_current = e;
    m_notes = notes;
    changed();
    return true;
}

void LogbookSession::AddLogbookEntry(int mode, const EntryTarget &target)
{
    QString position;
    double instant = -1000;
    std::int16_t moon = -1;
    // Mode 3 works out no time, Moon or position: BuildNewEntry then gets -1000, -1 and an empty
    // text.
    if (mode != 3) {
        const double ut = m_services.chartInstantUt ? m_services.chartInstantUt() : JulianDayNowLocal();
        const double tz = m_services.siteTimeZone ? m_services.siteTimeZone() : 0.0;
        // The zone is in hours and a Julian day counts days, so a zone of +2 adds 2 / 24, about
        // 0.083.
        instant = ut + tz / 24.0;
        // The Moon's illumination is a function of UT; the entry's date stays local.
        if (m_services.moonIllumination)
            moon = std::int16_t(std::abs(std::trunc(m_services.moonIllumination(ut))));
        double az = 0, alt = 0;
        // The position text stays empty unless both coordinates are given, the service is set and
        // it succeeds; the order of the tests keeps an unset service from being called.
        if (target.ra > -1000 && target.de > -1000 && m_services.horizontal
            && m_services.horizontal(target.ra, target.de, az, alt))
            position = PositionText(m_texts.text(5918), SplitAzimuth(az), m_texts.text(5919), SplitAltitude(alt));
    }
    BuildNewEntry(mode, m_current, m_notes, defaults(), instant, moon, position, target);
    // The store call needs the apostrophes doubled. They are undone right after it, before the
    // result is looked at, so the current entry is restored on failure too.
    DoubleEntryQuotes(m_current, m_notes);
    std::int32_t id = 0;
    const std::int16_t r = m_store.LogbookAddEntry(m_current, m_notes.data(), id);
    UndoubleEntryQuotes(m_current, m_notes);
    if (r) {
        showError(r);
        id = 0;
    }
    // Listed again after a failure as well: BuildNewEntry has already overwritten the current
    // entry, and selecting a row reads a stored one back.
    RefreshEntryList(true, -1, id);
    // The filter may leave the new entry out. Row 0 is then selected instead, and the message
    // explains why the entry is not to be seen.
    if (m_filterActive && std::find(m_ids.begin(), m_ids.end(), id) == m_ids.end())
        m_messages.MsgInfoRes(8596);
}

void LogbookSession::SaveCurrentEntry()
{
    DoubleEntryQuotes(m_current, m_notes);
    const std::int16_t r = m_store.LogbookUpdateEntry(m_current, m_notes.data());
    UndoubleEntryQuotes(m_current, m_notes);
    if (r)
        showError(r);
    // An edit can make the entry stop matching the filter, so the list is read again; if the entry
    // has dropped out, row 0 is selected.
    if (m_filterActive)
        RefreshEntryList(true, -1, m_current.entryId);
}

void LogbookSession::ShowLogbookEntriesForTarget(const QString &target)
{
    if (target.isEmpty())
        return;
    // The other criteria are discarded, so the target alone decides what is listed. The flag is
    // raised by hand because only LoadLogbookFilter derives it from the fields, and the marks are
    // drawn once more since the reset drew them as cleared.
    ResetLogbookFilter();
    SetFieldText(m_filter.targetObject, target);
    m_filterActive = true;
    RefreshEntryList(true, 0, -1);
    if (view.filterColours)
        view.filterColours();
}

bool LogbookSession::LogbookLookupName(const QString &name)
{
    if (!m_open)
        return false;
    // Kept in a named variable because the view passed on only points at these bytes.
    const QByteArray bytes = RecordText(name);
    return m_store.LogbookLookupName(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

bool LogbookSession::PushDeletedEntry(std::int32_t id)
{
    LogbookEntry e;
    e.entryId = id;
    LogbookNotes notes{};
    // Reads the stored record, not the current entry, so edits not yet saved are not part of what
    // an undo brings back. A failed read pushes nothing.
    if (m_store.LogbookLookupEntry(e, notes.data()) != 0)
        return false;
    m_deleted.push(e, notes);
    return true;
}

void LogbookSession::RemoveEntries(int shift)
{
    core::MessageSink &sink = m_messages.sink();
    // The box offers No as its default, and any answer but Yes removes nothing.
    const auto ask = [&](int title, const QString &text) {
        return sink.ask(core::MessageIcon::Warning, m_texts.text(title), text, core::Yes | core::No, core::No)
               == core::Yes;
    };
    if (shift == 0) {
        if (m_selectedRow < 0 || m_ids.empty())
            return;
        if (!ask(7589, m_texts.text(7588)))
            return;
        // The entry after the removed one moves up into this row, so selecting the same row goes
        // on to the next entry, or to the new last one at the end.
        const int row = m_selectedRow;
        // Must come before the deletion, since it reads the entry from the database.
        PushDeletedEntry(m_current.entryId);
        if (const std::int16_t r = m_store.LogbookDeleteEntry(m_current.entryId)) {
            showError(r);
            return;
        }
        RefreshEntryList(true, row, -1);
    } else if (shift == 1) {
        if (m_ids.empty())
            return;
        if (!ask(8598, m_texts.text(8597)))
            return;
        const std::vector<std::int32_t> ids = m_ids;
        for (const std::int32_t id : ids) {
            // The stack holds ten, so removing 25 readable entries leaves only the 16th to the
            // 25th to bring back, the 25th first.
            PushDeletedEntry(id);
            if (const std::int16_t r = m_store.LogbookDeleteEntry(id)) {
                showError(r);
                return;
            }
        }
        RefreshEntryList(true, 0, -1);
    }
}

void LogbookSession::UndoRemoval()
{
    if (m_deleted.empty())
        return;
    auto &[entry, notes] = m_deleted.top();
    // The quotes are doubled in copies, so when the add fails the stack still holds the plain
    // entry and the undo can be tried again.
    LogbookEntry e = entry;
    LogbookNotes n = notes;
    DoubleEntryQuotes(e, n);
    std::int32_t id = 0;
    const std::int16_t r = m_store.LogbookAddEntry(e, n.data(), id);
    if (r) {
        showError(r);
        return;
    }
    // Popped only once the entry is stored. The references taken from the top are dead from here
    // on.
    m_deleted.pop();
    RefreshEntryList(true, -1, id);
}

void LogbookSession::SetSortOrder(std::int16_t order)
{
    if (order == m_params.get(IntKey::Logbook_sort))
        return;
    m_params.set(IntKey::Logbook_sort, order);
    // Sorts the ids already held without listing them from the database, and follows the shown
    // entry by its id to its new row. Selecting it reads the entry again, which replaces what the
    // current pair held.
    if (!m_ids.empty())
        RefreshEntryList(false, -1, m_current.entryId);
}

EntryDefaults LogbookSession::defaults() const
{
    EntryDefaults d;
    d.observerName = m_params.get(StrKey::Logbook_d_observername);
    d.obsLocation = m_params.get(StrKey::Logbook_d_obslocation);
    d.mountDesc = m_params.get(StrKey::Logbook_d_mountdesc);
    d.scopeDesc = m_params.get(StrKey::Logbook_d_scopedesc);
    d.cameraDesc = m_params.get(StrKey::Logbook_d_cameradesc);
    d.eyepieceDesc = m_params.get(StrKey::Logbook_d_eyepiecedesc);
    d.filterDesc = m_params.get(StrKey::Logbook_d_filterdesc);
    d.obsTag = m_params.get(StrKey::Logbook_d_obstag);
    // Anything but 1 counts as 2, and setDefaults applies the same rule when saving.
    d.typeObs = m_params.get(IntKey::Logbook_d_typeobs) == 1 ? 1 : 2;
    return d;
}

void LogbookSession::setDefaults(const EntryDefaults &d)
{
    m_params.set(StrKey::Logbook_d_observername, d.observerName);
    m_params.set(StrKey::Logbook_d_obslocation, d.obsLocation);
    m_params.set(StrKey::Logbook_d_mountdesc, d.mountDesc);
    m_params.set(StrKey::Logbook_d_scopedesc, d.scopeDesc);
    m_params.set(StrKey::Logbook_d_cameradesc, d.cameraDesc);
    m_params.set(StrKey::Logbook_d_eyepiecedesc, d.eyepieceDesc);
    m_params.set(StrKey::Logbook_d_filterdesc, d.filterDesc);
    m_params.set(StrKey::Logbook_d_obstag, d.obsTag);
    m_params.set(IntKey::Logbook_d_typeobs, d.typeObs == 1 ? 1 : 2);
}

bool LogbookSession::DistinctValues(const QString &column, QStringList &values)
{
    values.clear();
    std::vector<char> buf(vur::kLogbookValuesSize);
    std::int32_t count = 0;
    const QByteArray col = column.toLatin1();
    if (const std::int16_t r = m_store.LogbookListValuesStr(col.constData(), buf.data(), std::int32_t(buf.size()), count)) {
        showError(r);
        return false;
    }
    const QString all = FieldText(buf.data(), buf.size());
    const QStringList parts = all.split(QLatin1Char('\t'));
    // The values come as one text parted by tabs, and the parts must agree with the store's count.
    // An empty text still splits into one empty part, so a count of 0 needs its own exception.
    if (parts.size() != count && !(count == 0 && all.isEmpty()))
        return false;
    // Empty values are left out, so the result may be shorter than the count.
    for (const QString &p : parts)
        if (!p.isEmpty())
            values << p;
    return true;
}

bool LogbookSession::ExportListed(const QString &path)
{
    const std::string p = QFile::encodeName(path).toStdString();
    // The number of entries is given up front, and what goes out is the list as shown, with its
    // filter and order.
    std::int16_t r = m_store.LogbookExportOpen(std::int32_t(m_ids.size()), p);
    // The first error ends the loop. The export is then aborted, while a clean run is closed; the
    // result is tested only after that because closing can fail too.
    for (std::size_t i = 0; r == 0 && i < m_ids.size(); ++i)
        r = m_store.LogbookExportEntry(m_ids[i]);
    if (r == 0)
        r = m_store.LogbookExportClose();
    else
        m_store.LogbookExportAbort();
    if (r) {
        showFileError(r, path);
        return false;
    }
    if (view.message)
        view.message(kDoneColour, m_texts.text(7642), 2.0);
    return true;
}

bool LogbookSession::ImportFile(const QString &path)
{
    std::vector<int> bad;
    const std::int16_t r = m_store.LogbookImportEntries(QFile::encodeName(path).toStdString(), &bad);
    // Line 1 is the header: a file refused there has had nothing imported.
    if (r == 7640 && !bad.empty() && bad.front() != 1) {
        // The good lines are stored: list them, then name the file and its bad lines.
        RefreshEntryList(true, 0, -1);
        QStringList numbers;
        for (int n : bad)
            numbers << QString::number(n);
        m_messages.MsgText(m_texts.text(9751) + numbers.join(QStringLiteral(", ")) + core::kCrLf
                               + QDir::toNativeSeparators(path),
                           -1);
        // False here means that some lines were refused, not that nothing was stored.
        return false;
    }
    if (r) {
        showFileError(r, path);
        return false;
    }
    RefreshEntryList(true, 0, -1);
    if (view.message)
        view.message(kDoneColour, m_texts.text(7641), 2.0);
    return true;
}

QString LogbookSession::BackupFileName(const QDateTime &local)
{
    // The parts run from year to second with leading zeros, so names sort by time. Two backups
    // within the same second get the same name.
    return local.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss_")) + QStringLiteral("Logbook.sqlite");
}

bool LogbookSession::BackupDatabase()
{
    const QDateTime now = m_services.localNow ? m_services.localNow() : QDateTime::currentDateTime();
    // The copy goes into the same folder as the database.
    const QString target = QDir(m_params.get(StrKey::Logbook_path)).filePath(BackupFileName(now));
    if (m_store.LogbookBackup(QFile::encodeName(target).toStdString()) != 0) {
        m_messages.MsgFileError(7591, target, m_store.LastFileError(), -1);
        return false;
    }
    if (view.message)
        view.message(kDoneColour, m_texts.text(7590), 2.0);
    return true;
}

QDateTime LogbookSession::LocalNow() const
{
    return m_services.localNow ? m_services.localNow() : QDateTime::currentDateTime();
}

double LogbookSession::JulianDayNowLocal() const
{
    // The clock is read once, so date and time belong to the same moment even at midnight. The
    // local fields go in without a zone shift, which makes the result a local Julian day, in whole
    // seconds.
    const QDateTime now = LocalNow();
    vur::DateRecord d;
    d.Day = std::int16_t(now.date().day());
    d.Month = std::int16_t(now.date().month());
    d.Year = std::int16_t(now.date().year());
    d.Hour = std::int16_t(now.time().hour());
    d.Minute = std::int16_t(now.time().minute());
    d.Second = now.time().second();
    return vur::Date2JulianDay(d);
}

} // namespace qor::logbook
