// The position text of an observation sequence and the letter of a filter slot.
#pragma once

#include <QLocale>
#include <QString>

namespace qor::observatory {

// The 19-character J2000 position of a sequence, as "05h34m32s+22d00'52\"": hours, minutes,
// seconds, signed degrees, arc minutes and arc seconds, each on two digits. Each text is read
// as a number in `locale` and rounded to the nearest whole number, halves to even (59,6 s
// gives "60s": no carry). An empty text gives zero; "-0" and "-00" keep the minus sign of a
// declination between -1° and 0°. A text that is not a number counts as empty.
QString FormatSequencePosition(const QString &hours, const QString &minutes, const QString &seconds,
                               const QString &degrees, const QString &arcMinutes, const QString &arcSeconds,
                               const QLocale &locale = QLocale());

// The letter of filter slot 0..7: R, G, B, L (luminance), H (H-alpha), O (OIII), S (SII),
// N (no filter); an empty text outside 0..7.
QString FilterLetter(int slot);

}  // namespace qor::observatory
