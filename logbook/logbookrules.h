#pragma once
// The logbook's rules without a screen: field texts and their limits, the checks that
// accept or refuse an edited value, the position and date texts, the list order, the new
// entry of each creation mode, the stack of removed entries and the catalogue prefixes of
// the fill-from-target command.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "vur/logbookstore.h"

namespace qor::logbook {

using vur::LogbookEntry;

// Notes of an entry: 8,192 bytes of text (as a field's), NUL-ended.
using LogbookNotes = std::array<char, vur::kLogbookNotesSize>;

// A fixed field as text (up to its NUL) and back (cut between characters at width - 1
// bytes). The bytes are Windows-1252 when the code page holds the text, UTF-8 otherwise
// (core::encodeCatalogueField), so that every character typed is kept.

QString FieldText(const char *field, std::size_t width);
template <std::size_t N> QString FieldText(const char (&field)[N]) { return FieldText(field, N); }
void SetFieldText(char *field, std::size_t width, const QString &text);
template <std::size_t N> void SetFieldText(char (&field)[N], const QString &text) { SetFieldText(field, N, text); }
// The names of the attached images as the field `images` holds them: joined by ";". A ";"
// inside a name (a file name may hold one) is stored as "/", which no file name holds, so a
// name reads back whole and every record written before reads as it did.
QString JoinImageNames(const QStringList &names);
QStringList SplitImageNames(const QString &field);

// The record's bytes of a whole text (a name looked up in the logbook).
QByteArray RecordText(const QString &text);
QString NotesText(const LogbookNotes &notes);
void SetNotesText(LogbookNotes &notes, const QString &text);

// Every apostrophe of the thirteen text fields and of the notes doubled (before an add or
// update call), and back.
void DoubleEntryQuotes(LogbookEntry &e, LogbookNotes &notes);
void UndoubleEntryQuotes(LogbookEntry &e, LogbookNotes &notes);

// The length rule of the text boxes: the text with its apostrophes doubled must fit the
// field's `limit` bytes (63, 1023 or 8191): as many characters in Windows-1252, fewer when
// the text needs UTF-8 (a Greek letter takes two bytes, a star sign three). Longer: `cut` is
// set and the text becomes the longest start of the doubled text that fits, undoubled.
// `wide` (optional) tells whether the text needs UTF-8.
QString LimitDoubledLength(const QString &text, int limit, bool *cut, bool *wide = nullptr);

// The Moon box: empty gives -1000; a signed integer text from 0 to 100 its value; anything
// else none (message 7579).
std::optional<std::int16_t> CheckMoonText(const QString &text);
// The magnitude box: empty gives -1000; a number in the locale's format its value; else none.
std::optional<double> CheckMagnitudeText(const QString &text);

// Right ascension "05h03m07s" (seconds rounded and carried) and declination "+05°30'00""
// (sign from the rounded parts; minus zero degrees shows "-00").
QString FormatEntryRa(double ra);
QString FormatEntryDe(double de);

// The azimuth and altitude line of a new entry's notes: 5918 ": " azimuth, three blanks,
// 5919 ": " altitude, CR LF. The angles are given split as the library's R2Dms splits them
// (altitude in mode 0, with its negative flag; the azimuth already rounded round the
// circle, 360 degrees reading 0); each is written rounded once to the second and carried.
struct DmsParts {
    std::int16_t degrees = 0, minutes = 0;
    double seconds = 0;
    std::int16_t negative = 0;
};
QString FormatPositionAngle(const DmsParts &p);
QString PositionText(const QString &azimuthWord, const DmsParts &azimuth, const QString &altitudeWord,
                     const DmsParts &altitude);
// Splits azimuth (unsigned, to the whole second, 0 <= d < 360) and altitude (mode 0), radians.
DmsParts SplitAzimuth(double radians);
DmsParts SplitAltitude(double radians);

// "dd/mm/yyyy - hh:mm" of a local Julian day (date order by Date_format).
QString FormatEntryDate(double julianDay, std::int16_t dateFormat);

// Orders the listed ids and dates: 1 oldest first, 2 newest first, equal dates keep their
// order; any other value keeps the order given.
void SortEntryList(std::vector<std::int32_t> &ids, std::vector<double> &dates, std::int16_t sort);

// What a new entry starts from.
struct EntryDefaults {
    QString observerName, obsLocation, mountDesc, scopeDesc, cameraDesc, eyepieceDesc, filterDesc, obsTag;
    std::int16_t typeObs = 2;
};
// The target data a caller gives (empty, negative or -1000 or less: none).
struct EntryTarget {
    QString object, name;
    std::int16_t kind = -1;
    double ra = -1000, de = -1000, magnitude = -1000;
    QString size;
    std::int16_t constellation = -1;
};
// The entry of a creation mode (0 new, 1 to 3 duplicates of `current`) at the local Julian
// day `instant` with the Moon's percentage and the notes' position text, target applied.
void BuildNewEntry(int mode, LogbookEntry &entry, LogbookNotes &notes, const EntryDefaults &defaults,
                   double instant, std::int16_t moonPercent, const QString &positionText, const EntryTarget &target);

// Up to ten removed entries with their notes; the eleventh push drops the oldest.
class DeletedEntryStack {
public:
    static constexpr int kDepth = 10;
    void push(const LogbookEntry &e, const LogbookNotes &notes);
    bool empty() const { return m_items.empty(); }
    int count() const { return int(m_items.size()); }
    std::pair<LogbookEntry, LogbookNotes> &top() { return m_items.back(); }
    void pop() { m_items.pop_back(); }
    void clear() { m_items.clear(); }

private:
    std::vector<std::pair<LogbookEntry, LogbookNotes>> m_items;
};

// A target object text read for the fill command: the catalogue (1 NGC, 2 IC, 3 Messier,
// 4 PGC) and the rest after the prefix, trimmed; none when no prefix is recognised or the
// rest is not what the catalogue needs (numeric for IC, Messier and PGC).
struct TargetDesignation {
    int catalogue = 0;
    QString rest;
    std::int32_t pgc = 0;
};
std::optional<TargetDesignation> ParseTargetPrefix(const QString &text);
// The fill command's size text: "17.8' x 10.2'", "6", or empty.
QString FillSizeText(double major, double minor);

} // namespace qor::logbook
