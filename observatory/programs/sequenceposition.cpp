#include "observatory/programs/sequenceposition.h"

#include <algorithm>
#include <cmath>

namespace qor::observatory {

namespace {

// The number of a box, rounded half to even; 0 for an empty or unreadable text. Values are
// clamped so that an absurd entry cannot overflow the two-digit formatting.
long long RoundedPart(const QString &text, const QLocale &locale)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    double v = locale.toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return 0;
    v = std::clamp(v, -1e9, 1e9);
    return static_cast<long long>(std::nearbyint(v)); // default rounding mode: halves to even
}

QString TwoDigits(long long v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString FormatSequencePosition(const QString &hours, const QString &minutes, const QString &seconds,
                               const QString &degrees, const QString &arcMinutes, const QString &arcSeconds,
                               const QLocale &locale)
{
    QString out;
    out += TwoDigits(RoundedPart(hours, locale)) + u'h';
    out += TwoDigits(RoundedPart(minutes, locale)) + u'm';
    out += TwoDigits(RoundedPart(seconds, locale)) + u's';
    if (degrees == QLatin1String("-00") || degrees == QLatin1String("-0")) {
        out += QStringLiteral("-00d");
    } else {
        const long long d = RoundedPart(degrees, locale);
        out += (d < 0 ? u'-' : u'+') + TwoDigits(d < 0 ? -d : d) + u'd';
    }
    out += TwoDigits(RoundedPart(arcMinutes, locale)) + u'\'';
    out += TwoDigits(RoundedPart(arcSeconds, locale)) + u'"';
    return out;
}

QString FilterLetter(int slot)
{
    static const char *const letters[] = {"R", "G", "B", "L", "H", "O", "S", "N"};
    if (slot < 0 || slot > 7)
        return {};
    return QString::fromLatin1(letters[slot]);
}

}  // namespace qor::observatory
