#pragma once
// The small pop-up of the console's forecast cells: shown under the cell while the mouse button
// is down, with the cell's tool tip one sentence to a line, and hidden 10 seconds after the
// button is released (each release hides it at its own end, without holding the window thread).
#include <QLabel>

namespace qor::observatory {

class InfoPopup : public QLabel {
    Q_OBJECT
public:
    explicit InfoPopup(QWidget *parent = nullptr);
    // Shows the text at a screen position (its left kept on the screen), without taking the focus.
    void ShowInfoPopup(const QPoint &topLeft, const QString &text);
    void HidePopupAfterDelay(int milliseconds = 10000);
};

} // namespace qor::observatory
