#pragma once
// What a window placed beside others must leave in sight of them, for PlaceClearOfWindows
// (core/windowplacement.h). Kept out of qor_core, which links no widget library.
#include <QRect>

#include <vector>

class QWidget;

namespace qor::core {

// Appends the screen rectangles of what a window shown must not hide of another: its title bar
// (the window manager's frame above its client area, where it has one), its buttons, boxes,
// lists, sliders, tab and tool bars, and its labels, which hold its read-outs and small pictures
// (the picture window's X, Y and value, the focus tool's thumbnails and figures). The children
// of its own tool windows belong to those; hidden children count for nothing. Where not all can
// stay in sight, the command buttons (push buttons and tool-bar buttons; not check boxes nor
// option buttons) stay first, then the title bar (to move the window): `commands`, when given,
// receives the command buttons (also among `controls`), and `title`, when given, the title bar
// (then not among `controls`).
void CollectControls(const QWidget &window, std::vector<QRect> &controls, std::vector<QRect> *commands = nullptr,
                     std::vector<QRect> *title = nullptr);

} // namespace qor::core
