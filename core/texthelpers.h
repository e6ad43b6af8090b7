#pragma once
// Small text operations shared by every window: numeric-text tests, validation of typed
// numbers with a message, decimal point and comma, splitting, trimming, byte arrays and
// apostrophe doubling for SQL literals.
//
// A "blank" is the space character alone, never a tab. Character comparisons are exact.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace qor::core {

class Messages;

// ---- Numeric-text tests ----------------------------------------------------------------

// Digits with at most one leading "+" or "-"; not empty, not a sign alone. The value is
// not bounded.
bool IsSignedInteger(const QString &text);
// Digits and letters a-f in either case; no sign, no prefix, not empty.
bool IsHexNumber(const QString &text);
// Digits, at most one ".", at most one leading sign; a sign followed by nothing but at
// most one point is not a number. A comma is never accepted.
bool IsSignedDecimal(const QString &text);
// The text converts to a double by the rules of `locale` (its decimal separator).
bool IsDouble(const QString &text, const QLocale &locale = QLocale());
// The same for a float; a value beyond the float range fails.
bool IsSingle(const QString &text, const QLocale &locale = QLocale());
// True when the font database knows the family, compared without regard to case.
bool IsValidFontName(const QString &name);
// 1 when value is not 0, else 0.
int IsNonZero(std::int16_t value);

// ---- Validation with a message -----------------------------------------------------------
// Each returns true when the text is valid; otherwise shows one warning box (MsgRes, flag 0)
// with the matching UI-text number and returns false.

bool ValidateIntegerText(Messages &messages, const QString &text, int emptyMessage,
                         int notNumberMessage, int rangeMessage, std::int16_t minimum,
                         std::int16_t maximum);
bool ValidateSingleText(Messages &messages, const QString &text, int emptyMessage,
                        int notNumberMessage, int rangeMessage, float minimum, float maximum,
                        const QLocale &locale = QLocale());

// ---- Decimal separator ---------------------------------------------------------------------

// The first "," replaced by "."; unchanged when there is none.
QString CommaToDot(const QString &text);
// The first "." replaced by ","; unchanged when there is none.
QString DotToComma(const QString &text);
// True when every character is a digit, "+", "-", "E", "e" or the locale's decimal
// separator (an empty text is true).
bool UsesLocaleDecimal(const QString &text, const QString &decimalSeparator);
// Every character that is not a digit, "+", "-", "E", "e" or the separator becomes the
// separator (so a blank grouping thousands becomes one too, and the text then fails to
// convert). Rewrites `text` in place and returns it.
QString ToLocaleDecimal(QString &text, const QString &decimalSeparator);
// The text converted by the locale's rules, after ToLocaleDecimal when the text does not
// already use the locale's separator (rewriting the caller's text). std::nullopt when the
// text still does not convert: the caller decides what a bad number means.
std::optional<float> ParseSingleLocale(QString &text, const QString &decimalSeparator,
                                       const QLocale &locale = QLocale());
std::optional<double> ParseDoubleLocale(QString &text, const QString &decimalSeparator,
                                        const QLocale &locale = QLocale());

enum class LocaleInformation { DecimalSeparator, GroupSeparator };
// The locale's information text; empty when the locale has none.
QString GetLocaleString(const QLocale &locale, LocaleInformation information);
// The decimal separator of the user's default locale (the program-wide
// LocaleDecimalSeparator is set from it once at start-up).
QString InitLocaleInfo();

// ---- Splitting and trimming ----------------------------------------------------------------

// The parts of `text` between occurrences of `separator` (exact comparison). An empty text
// gives one empty part; a leading or trailing separator gives an empty first or last part.
// With trim, leading blanks of each part are removed (trailing blanks stay). The count of
// parts is the list's size. An empty separator gives the whole text as one part.
QStringList Split(const QString &text, const QString &separator, bool trim = false);
QString TrimOneLeadingBlank(const QString &text);
QString TrimLeadingBlanks(const QString &text);
QString TrimTrailingBlanks(const QString &text);
// Leading, then trailing blanks removed.
QString TrimBlanks(const QString &text);
// Every run of two or more blanks replaced by one.
QString CollapseDoubleBlanks(const QString &text);
// Blanks appended up to `width`; unchanged when already that long or longer.
QString PadRight(const QString &text, int width);
// The text before its first NUL; the whole text when it has none.
QString CutAtNul(const QString &text);
// One final path separator removed, if there is one ("/" and, for paths written by older
// Windows configurations, "\").
QString StripTrailingBackslash(const QString &text);
// The first occurrence of `find` replaced; unchanged when there is none.
QString ReplaceFirst(const QString &text, const QString &find, const QString &replacement);
// A text made one field of a ";"-separated list file: ";" becomes ".", a line break (CR LF,
// CR or LF) one blank, and the characters the file's reader drops before a field go: the
// blanks, and the TABs among them too when `dropLeadingTabs`.
QString ListFieldText(const QString &text, bool dropLeadingTabs);
// Every apostrophe doubled, for texts placed inside SQL literals.
QString DoubleQuotes(const QString &text);
// Every doubled apostrophe made single again.
QString UndoubleQuotes(const QString &text);

// ---- Byte arrays (Windows-1252 bytes) --------------------------------------------------------

// n bytes, all 0, then byte i set to the Windows-1252 code of character i for i up to
// the smaller of n and the text's length. A character without a code becomes "?".
std::vector<std::uint8_t> StringToByteArray(const QString &text, int n);
// The characters of the first n bytes (fewer when the array is shorter), read as
// Windows-1252. NUL bytes stay in the text.
QString ByteArrayToString(const std::vector<std::uint8_t> &bytes, int n);

} // namespace qor::core
