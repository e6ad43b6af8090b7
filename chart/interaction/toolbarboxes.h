#pragma once
// What the boxes of the secondary tool bar read: the time-increment count (txtTimeIncr)
// and the field value (txtFieldVal). The window applies the results.
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace qor::chart {

// The count of one time step: digits with at most a leading sign, 1 to 9999; none for any
// other text (an integer outside that range, however many digits it has, included).
std::optional<std::int16_t> TimeIncrementCount(const QString &text);

// The square field side typed into the field-value box, radians: a final "°" reads the
// number in degrees, a final "'" in arc minutes, a bare number in degrees; the number in
// the locale's notation. None when the text is not a number. A number beyond the single
// range gives a side beyond 200° (cut by the view with a beep), never infinity.
std::optional<float> FieldValueRadians(const QString &text, const QLocale &locale = QLocale());

} // namespace qor::chart
