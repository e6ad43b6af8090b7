#pragma once
// The location and date tabs' own rules: keeping a predefined location true to the fields,
// the decimal entry of an angle, the editor command for the user's location file, and the
// Julian-day answer of the date tab.
#include "core/settings/locationlist.h"
#include "options/optionsvalues.h"

#include <QLocale>
#include <QStringList>
#include <optional>

namespace qor::options {

// The location fields a rule compares with the chosen list entry.
enum class SiteField { LonD, LonM, LonS, LatD, LatM, LatS, Altitude, OffsetUtc, East, South };

// True when the field's text (or option) still agrees with entry k, or cannot be compared
// yet (a text being typed). A false answer returns the list to item 0.
bool AgreesWithPredefined(const LocationTab &tab, const core::LocationList &list, int k, SiteField field,
                          const QLocale &locale);

// Applies the rule for one edited field: the list goes back to item 0 on disagreement.
void KeepPredefinedChoice(LocationTab &tab, const core::LocationList &list, SiteField field, const QLocale &locale);

// The default of the decimal-entry box: D + M/60 + S/3600, negative in the South or West,
// six decimals with the locale's separator.
QString DecimalAngleDefault(const QString &d, const QString &m, const QString &s, bool negative,
                            const QLocale &locale);

struct DmsEntry {
    QString degrees, minutes, seconds; // seconds with two decimals
    bool negative = false;             // South or West
};

// The answer of the decimal entry ("." or "," accepted); nullopt for an empty or
// non-numeric answer, which changes nothing.
std::optional<DmsEntry> DecimalAngleEntry(const QString &answer, const QLocale &locale);

// The Julian day typed on the date tab ("." or ","), as the six fixed-date texts in UT, the
// seconds whole (rounded once and carried into the minute, the hour and the date);
// nullopt for an empty, non-numeric or negative answer.
std::optional<std::array<QString, 6>> FixedDateFromJulianDay(const QString &answer, const QLocale &locale);

} // namespace qor::options
