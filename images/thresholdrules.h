#pragma once
// The rules of the threshold controls of the picture windows (the image window and the
// atlas's): a text box, an up-down and a slider per threshold, all over 0..32767.
#include <QString>

namespace qor::images {

inline constexpr int kThresholdMax = 32767;

// A threshold box's text: the clamped text to show when it is a number outside 0..32767,
// `text` itself otherwise; `value` the number rounded to an integer (false: not a number,
// nothing changes).
bool ThresholdText(const QString &text, QString &shown, int &value);
// An up-down arrow held for `seconds`: its increment (1, then 5 after 1 s, 10 after 2 s).
int UpDownIncrement(double seconds);
// A slider's value as its up-down takes it while the slider is dragged: rounded down to a
// multiple of 100.
inline int SliderToUpDown(int v) { return v / 100 * 100; }

} // namespace qor::images
