#pragma once
// Whether a user could click a control now: its window shown on the screen (exposed) and the
// control laid out at a size of its own. A box's buttons are visible before the box's layout
// has run; a click then falls outside the still empty button and is lost.
#include <QWidget>
#include <QWindow>

namespace qor::test {

inline bool Clickable(const QWidget *control)
{
    if (!control || !control->isVisible() || control->rect().isEmpty())
        return false;
    const QWidget *top = control->window();
    return top->windowHandle() && top->windowHandle()->isExposed();
}

} // namespace qor::test
