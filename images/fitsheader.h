#pragma once
// The FITS header as the image library dumps it (one card a line): one numeric or quoted
// keyword, and the 31 keywords of the image record. The application's own keywords QORCTRRA,
// QORCTRDE (hours, degrees; 8 decimals), QORSCLX, QORSCLY (arc seconds per pixel; 2
// decimals) carry a solved centre and scale in the file.
#include "images/imagetypes.h"

#include <QString>
#include <optional>

namespace qor::core {
class Messages;
}

namespace qor::images {

// The value of a numeric card's value field (column 10 on, leading blanks removed): the text
// before its first blank by the leading-number rule; none when the field has no blank.
std::optional<double> FitsNumericValue(const QString &valueField);
// The longest leading decimal number (sign, digits, ".", digits, exponent E or D with
// sign) of a text, 0 when it does not begin with one; "." is the separator everywhere.
double LeadingNumber(const QString &text);
// The text between the opening quote and the next quote; none when the field does not
// begin with a quote or the closing one is missing.
std::optional<QString> FitsQuotedValue(const QString &valueField);

// The first card of the header text whose keyword matches (case ignored) and whose value is
// numeric. An unreadable file shows UI text 5063 (5064 for a read error) with its path when
// messages is given; false then.
bool GetFitsNumericKeyword(const QString &textPath, const QString &keyword, double &value,
                           core::Messages *messages);
// The quoted text of the first card whose keyword matches: false when that card's value is
// not quoted; a card whose closing quote is missing is passed over.
bool GetFitsStringKeyword(const QString &textPath, const QString &keyword, QString &value,
                          core::Messages *messages);
// Dumps the header of fitsPath into headerTextPath (the image library's FitsInfo) and reads
// the 31 keywords into info (defaults first; the statistics are kept). Nothing is shown.
void ReadFitsImageInfo(const QString &fitsPath, FitsImageInfo &info, const QString &headerTextPath);
// The reading alone, from a header text already written.
void ReadFitsImageInfoFromText(const QString &headerTextPath, FitsImageInfo &info);

} // namespace qor::images
