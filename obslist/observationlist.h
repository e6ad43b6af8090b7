#pragma once
// The observation list: up to 2,048 planned observations with start times and durations, the
// list files (*.cos, Windows-1252, "." or "," accepted on read), the refresh that computes
// each item's place at its start and the eight texts of its line, the sequence computation,
// the sorts and the two text-export layouts.
#include "vur/vurtypes.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::obslist {

inline constexpr int kObservationCapacity = 2048;
inline constexpr int kObservationAddLimit = 2047;

struct ObservationListItem {
    QString Name;
    double RightAscension = 0; // J2000, radians
    double Declination = 0;
    double Magnitude = -1000;  // -1000 or below: none
    std::int32_t StartTime = -1000; // UT seconds after 0 h of the observation day; negative: none
    std::int32_t Duration = -1000;  // seconds; negative: none
    QString Comment;
    double StartJulianDay = -1000;
    double StartSiderealTime = -1000;
    double StartAzimuth = -1000;
    double StartAltitude = -1000;
    double SortKey = 0;
};

struct ObservationList {
    std::vector<ObservationListItem> items; // Count = items.size(), at most 2,048
    std::int16_t Computed = 0;              // ObservationListComputed: -1 after a refresh
    int count() const { return int(items.size()); }
};

// What a reading found.
struct ListFileReport {
    bool opened = false;
    int badLines = 0;
    std::vector<int> firstBadLines; // up to five line numbers
    bool tooMany = false;           // lines past the 2,048th were left
};

// Reads a list file into a new list; `list` is replaced only when the file could be opened.
// Bad lines (not 7 fields, a field 2 to 6 not a number) are skipped and reported; the others
// are kept.
ListFileReport LoadObservationList(const QString &path, ObservationList &list);
// One line of a list file; false when it is malformed.
bool ParseObservationLine(const QString &line, ObservationListItem &item);
// The line of an item (no line end); its name and comment as ObservationListText makes them.
QString ObservationLine(const ObservationListItem &item, const QLocale &locale);
// Writes the list (CR LF lines, Windows-1252) through a temporary file; false with the
// system's error number in `error` (for core::FileErrorText).
bool SaveObservationList(const QString &path, const ObservationList &list, int *error = nullptr,
                         const QLocale &locale = QLocale());

// Writes text lines (the list layout's export) the same way: Windows-1252 when it holds
// every line, UTF-8 otherwise.
bool SaveTextLines(const QString &path, const QStringList &lines, int *error = nullptr);
// Writes text lines for a program that reads Windows-1252 alone (the tab layout): the lines
// that lost characters (written as "?") go to `unkept`.
bool SaveWindows1252Lines(const QString &path, const QStringList &lines, int *error = nullptr,
                          QStringList *unkept = nullptr);

// A name or comment as a list file holds it: ";" (the field separator) becomes ".", a line
// break (CR LF, CR or LF) one blank, and the leading blanks, which the reading drops, go.
QString ObservationListText(const QString &text);

// Appends (mode -1) or replaces item `index` with its name and comment made list texts;
// false when 2,047 items or more are held.
bool AddToObservationList(ObservationList &list, std::int16_t mode, std::int16_t index,
                          const ObservationListItem &item);
void RemoveBlankObservationItems(ObservationList &list);
void SwapObservationItems(ObservationList &list, int a, int b);

// The settings the refresh, the sequence and the sorts read.
struct ObservationSettings {
    bool horizontal = false;  // Scheduler_display_horiz
    bool localTime = false;   // Scheduler_display_loc
    bool fixedDate = false;   // Scheduler_obsdate_type
    int day = 1, month = 1, year = 2011;
    std::int16_t southOrigin = 0;
    int tfoH = 0, tfoM = 0, tfoS = 0;
    bool tfoUt = false;
    int deoM = 10, deoS = 0;
    bool deoOverwrite = false;
    int ib2oM = 1, ib2oS = 0;
};

// Local clock seconds of a UT start, wrapped once into 0..86,399.
int LocalSeconds(std::int32_t start, double timeZone);

// Computes the four fields of every item for the observation night and returns the eight
// texts of each line (number, name, start, duration, two coordinates, magnitude, comment).
// `chartDate` gives the observation date unless the settings name a fixed one. Long names and
// comments are cut by `nameFits`/`commentFits` (the window's font widths); unset: never cut.
struct RefreshContext {
    ObservationSettings settings;
    vur::ObserverSite site;
    vur::DateRecord chartDate;
    QLocale locale;
    std::function<bool(const QString &)> nameFits, commentFits;
};
std::vector<QStringList> RefreshObservationList(ObservationList &list, const RefreshContext &ctx);

// Gives every item a start time from the sequence settings.
void ComputeObservationSequence(ObservationList &list, const ObservationSettings &s, double timeZone);

// "ra+", "ra-" or anything else (by start time within the night).
void SortObservationList(ObservationList &list, const QString &key, double timeZone);

// The two export layouts. `lines` are the displayed texts (RefreshObservationList), `captions`
// the eight column captions; `selected` empty means every line.
QStringList ExportListLayout(const QStringList &captions, const std::vector<QStringList> &lines,
                             const std::vector<bool> &selected);
QStringList ExportTabLayout(const ObservationList &list, const std::vector<bool> &selected);

} // namespace qor::obslist
