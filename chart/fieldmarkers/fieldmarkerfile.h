#pragma once
// Field-marker files (*.cfm): the instrument values of some field markers, one tagged line
// per setting ("E01 2.5"), ended by a line "$". Windows-1252 text with CR LF line ends on
// write; UTF-8 is also accepted on read.
#include "chart/fieldmarkers/fieldmarkersettings.h"

#include <QString>
#include <array>

namespace qor::core {
class Messages;
}

namespace qor::chart {

// Which markers a file carries, in the order eyepiece 1, 2A, 2B; finder 1, 2A, 2B; CCD 1, 2A, 2B.
using FieldMarkerTicks = std::array<bool, 9>;

// The text of a field-marker file for the ticked markers (lines joined by CR LF, "$" last).
QString FieldMarkerFileText(const FieldMarkerSettings &s, const FieldMarkerTicks &ticks);

// Writes the file atomically (a temporary file renamed over the old one). On failure shows
// UI text 6121 (cannot create) or 6122 (write error) with the path and returns false; an
// existing file is then left as it was.
bool WriteFieldMarkerFile(const QString &path, const FieldMarkerTicks &ticks,
                          const FieldMarkerSettings &s, qor::core::Messages &messages);

// Applies the records of a file's text to the settings: the tag is the first three
// characters, the value everything after the fourth; unknown tags, Barlow values other than
// "0", "1", "2" and integer values that are not 16-bit decimal integers are skipped; reading
// stops at a line "$". Reals are read by FileSingleValue.
void ApplyFieldMarkerFileText(const QString &text, FieldMarkerSettings &s);

// The load command after the user chose `path`: remembers its folder in `defaultDir`, resets
// the pixel sizes and the guiding type (a file without them leaves them at 0), then reads the
// file into the settings. False, with UI text 6121 and the path, when it cannot be opened;
// the settings are then left untouched.
bool LoadFieldMarkerFile(const QString &path, FieldMarkerSettings &s, QString &defaultDir,
                         qor::core::Messages &messages);

// A single written as the files keep it: up to seven significant digits, "." as the decimal
// separator, an exponent as "1E-05"; "0" for a value that is not finite.
QString FormatFileSingle(float value);
// The number at the start of a text, blanks ignored, "." as the decimal point, with an
// optional exponent; 0 when there is none.
double LeadingNumberValue(const QString &text);
// A real of a file record: the value without its blanks read as qor.ini reads reals ("." or
// "," as the decimal separator, "2,5" is 2.5); a value that is not wholly a number gives the
// number it starts with (LeadingNumberValue), so "12 mm" is 12 and an empty value 0. A
// number beyond a single's range (1E39) gives 0 too.
float FileSingleValue(const QString &text);

} // namespace qor::chart
