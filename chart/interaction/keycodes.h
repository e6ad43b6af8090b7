#pragma once
// The chart's keys as the interaction rules read them: Windows virtual-key codes and the
// Shift, Ctrl and Alt bits, from Qt's keys and modifiers.
#include <QtCore/qnamespace.h>

namespace qor::chart {

// Windows key code of a Qt key (0 for a key the chart has no command for).
int WindowsKeyCode(int qtKey, bool keypad);
// Shift bits (1 Shift, 2 Ctrl, 4 Alt) of Qt modifiers.
int ShiftBits(Qt::KeyboardModifiers modifiers);

} // namespace qor::chart
