/*
 * Numeric tests, conversions and small string edits, written as free functions that keep no state
 * between calls. The strict integer and decimal tests share one scanner, while the locale tests
 * simply try the conversion and report whether it worked. The two validators check for empty, then
 * not a number, then out of range, and stop at the first failure, so a call shows at most one
 * message. The parsers returning an optional rewrite the caller's text first when it holds a
 * foreign character, then convert it. The byte-array pair relies on the Windows-1252 codec.
 */
#include "core/texthelpers.h"

#include "core/messages.h"
#include "core/textcodec.h"

#include <QFontDatabase>

#include <limits>

namespace qor::core {

namespace {

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// One scan for both integer and decimal tests: a sign is allowed at the first position
// only, and the text must not end while the sign is still unpaired with a digit.
bool scanSignedNumber(const QString &text, bool allowPoint)
{
    // Without this test an empty text would skip the loop and count as a number, since no sign is
    // pending.
    if (text.isEmpty())
        return false;
    bool signPending = false;
    bool pointSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isDigit(c)) {
            signPending = false;
        } else if (allowPoint && c == QLatin1Char('.') && !pointSeen) {
            // The point leaves signPending as it is: "-." is refused, while "-.5" passes because
            // the 5 clears it.
            pointSeen = true;
        } else if (i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'))) {
            // Position 0 only, so "5-" and "+-5" both fall through to the refusal.
            signPending = true;
        } else {
            return false;
        }
    }
    return !signPending;
}

bool isNumberCharacter(QChar c, const QString &decimalSeparator)
{
    return isDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('E')
           || c == QLatin1Char('e') || QString(c) == decimalSeparator;
}

} // namespace

bool IsSignedInteger(const QString &text) { return scanSignedNumber(text, false); }

bool IsSignedDecimal(const QString &text) { return scanSignedNumber(text, true); }

bool IsHexNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const bool hexLetter = (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                               || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!isDigit(c) && !hexLetter)
            return false;
    }
    return true;
}

bool IsDouble(const QString &text, const QLocale &locale)
{
    bool ok = false;
    locale.toDouble(text, &ok);
    return ok;
}

bool IsSingle(const QString &text, const QLocale &locale)
{
    bool ok = false;
    locale.toFloat(text, &ok);
    return ok;
}

bool IsValidFontName(const QString &name)
{
    if (name.isEmpty())
        return false;
    // The font database needs a running QGuiApplication.
    return QFontDatabase::families().contains(name, Qt::CaseInsensitive);
}

int IsNonZero(std::int16_t value) { return value != 0 ? 1 : 0; }

bool ValidateIntegerText(Messages &messages, const QString &text, int emptyMessage,
                         int notNumberMessage, int rangeMessage, std::int16_t minimum,
                         std::int16_t maximum)
{
    if (text.isEmpty()) {
        messages.MsgRes(emptyMessage, 0);
        return false;
    }
    if (!IsSignedInteger(text)) {
        messages.MsgRes(notNumberMessage, 0);
        return false;
    }
    bool ok = false;
    // IsSignedInteger sets no bound on length, so "99999999999" gets this far; toInt then fails
    // and the range message is shown, not the not-a-number one.
    const int value = text.toInt(&ok);
    if (!ok || value < std::numeric_limits<std::int16_t>::min()
        || value > std::numeric_limits<std::int16_t>::max() || value < minimum
        || value > maximum) {
        messages.MsgRes(rangeMessage, 0);
        return false;
    }
    return true;
}

bool ValidateSingleText(Messages &messages, const QString &text, int emptyMessage,
                        int notNumberMessage, int rangeMessage, float minimum, float maximum,
                        const QLocale &locale)
{
    if (text.isEmpty()) {
        messages.MsgRes(emptyMessage, 0);
        return false;
    }
    if (!IsSingle(text, locale)) {
        messages.MsgRes(notNumberMessage, 0);
        return false;
    }
    bool ok = false;
    const float value = locale.toFloat(text, &ok);
    // Written as a negated "inside the range" so that NaN is refused: it fails both comparisons,
    // whereas testing for below or above would let it through.
    if (!ok || !(value >= minimum && value <= maximum)) {
        messages.MsgRes(rangeMessage, 0);
        return false;
    }
    return true;
}

QString CommaToDot(const QString &text)
{
    // One comma only: "1,234,5" becomes "1.234,5".
    return ReplaceFirst(text, QStringLiteral(","), QStringLiteral("."));
}

QString DotToComma(const QString &text)
{
    return ReplaceFirst(text, QStringLiteral("."), QStringLiteral(","));
}

bool UsesLocaleDecimal(const QString &text, const QString &decimalSeparator)
{
    for (const QChar c : text) {
        if (!isNumberCharacter(c, decimalSeparator))
            return false;
    }
    return true;
}

QString ToLocaleDecimal(QString &text, const QString &decimalSeparator)
{
    QString result;
    result.reserve(text.size());
    // The result is built apart and assigned at the end, so the loop never reads characters it has
    // already changed. With "," as separator, "3.5" becomes "3,5" and "1 234.5" becomes "1,234,5".
    for (const QChar c : std::as_const(text)) {
        if (isNumberCharacter(c, decimalSeparator))
            result.append(c);
        else
            result.append(decimalSeparator);
    }
    text = result;
    return text;
}

std::optional<float> ParseSingleLocale(QString &text, const QString &decimalSeparator,
                                       const QLocale &locale)
{
    if (!UsesLocaleDecimal(text, decimalSeparator))
        ToLocaleDecimal(text, decimalSeparator);
    bool ok = false;
    const float value = locale.toFloat(text, &ok);
    // The caller's text stays rewritten even when the conversion fails.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> ParseDoubleLocale(QString &text, const QString &decimalSeparator,
                                        const QLocale &locale)
{
    if (!UsesLocaleDecimal(text, decimalSeparator))
        ToLocaleDecimal(text, decimalSeparator);
    // An empty text passes UsesLocaleDecimal unchanged, then fails here and gives std::nullopt.
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString GetLocaleString(const QLocale &locale, LocaleInformation information)
{
    switch (information) {
    case LocaleInformation::DecimalSeparator:
        return locale.decimalPoint();
    case LocaleInformation::GroupSeparator:
        return locale.groupSeparator();
    }
    return QString();
}

QString InitLocaleInfo()
{
    return GetLocaleString(QLocale::system(), LocaleInformation::DecimalSeparator);
}

QStringList Split(const QString &text, const QString &separator, bool trim)
{
    // An empty separator would be found at the start position each time and advance by nothing, so
    // the loop below would never end.
    if (separator.isEmpty())
        return {trim ? TrimLeadingBlanks(text) : text};
    QStringList parts;
    qsizetype start = 0;
    while (true) {
        const qsizetype found = text.indexOf(separator, start, Qt::CaseSensitive);
        // A length of -1 takes the rest of the text. For "a;" the second search starts at the end,
        // finds nothing, and adds the empty last part.
        const QString part = text.mid(start, found < 0 ? -1 : found - start);
        parts.append(trim ? TrimLeadingBlanks(part) : part);
        if (found < 0)
            break;
        start = found + separator.size();
    }
    return parts;
}

QString TrimOneLeadingBlank(const QString &text)
{
    return text.startsWith(QLatin1Char(' ')) ? text.mid(1) : text;
}

QString TrimLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString TrimTrailingBlanks(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString TrimBlanks(const QString &text) { return TrimTrailingBlanks(TrimLeadingBlanks(text)); }

QString CollapseDoubleBlanks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Looks at what was kept, not at the previous input character: in "a   b" the first blank
        // is appended and the next two are skipped.
        if (c == QLatin1Char(' ') && result.endsWith(QLatin1Char(' ')))
            continue;
        result.append(c);
    }
    return result;
}

QString PadRight(const QString &text, int width)
{
    // Also returns early for a zero or negative width, so the count of blanks below is positive.
    if (text.size() >= width)
        return text;
    return text + QString(width - text.size(), QLatin1Char(' '));
}

QString CutAtNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString StripTrailingBackslash(const QString &text)
{
    // Removes a single separator: "a//" becomes "a/", and "/" alone becomes empty.
    if (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\')))
        return text.left(text.size() - 1);
    return text;
}

QString ReplaceFirst(const QString &text, const QString &find, const QString &replacement)
{
    // An empty search text would match at position 0 and put the replacement in front.
    if (find.isEmpty())
        return text;
    const qsizetype p = text.indexOf(find, 0, Qt::CaseSensitive);
    if (p < 0)
        return text;
    return text.left(p) + replacement + text.mid(p + find.size());
}

QString ListFieldText(const QString &text, bool dropLeadingTabs)
{
    QString t = text;
    t.replace(QLatin1Char(';'), QLatin1Char('.'));
    // The pair goes before the single characters; otherwise CR LF would give two blanks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Runs after the line breaks have become blanks, so a break at the start of the text is
    // dropped too.
    qsizetype lead = 0;
    while (lead < t.size() && (t.at(lead) == QLatin1Char(' ') || (dropLeadingTabs && t.at(lead) == QLatin1Char('\t'))))
        ++lead;
    return t.mid(lead);
}

QString DoubleQuotes(const QString &text)
{
    QString result = text;
    return result.replace(QStringLiteral("'"), QStringLiteral("''"));
}

QString UndoubleQuotes(const QString &text)
{
    QString result = text;
    // Goes from left to right without looking again at what it replaced: four apostrophes become
    // two, which exactly undoes DoubleQuotes.
    return result.replace(QStringLiteral("''"), QStringLiteral("'"));
}

std::vector<std::uint8_t> StringToByteArray(const QString &text, int n)
{
    const std::size_t size = static_cast<std::size_t>(std::max(n, 0));
    std::vector<std::uint8_t> bytes(size, 0);
    // Cutting to n characters before encoding keeps the copy inside the buffer. With n = 5, "ab"
    // gives 0x61, 0x62 and three zero bytes.
    const QByteArray codes = encodeWindows1252(text.left(static_cast<qsizetype>(size)));
    std::copy(codes.begin(), codes.end(), bytes.begin());
    return bytes;
}

QString ByteArrayToString(const std::vector<std::uint8_t> &bytes, int n)
{
    // A negative n counts as 0, before the cast could turn it into a huge unsigned number.
    const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(std::max(n, 0)));
    return decodeWindows1252(QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                        static_cast<qsizetype>(count)));
}

} // namespace qor::core
