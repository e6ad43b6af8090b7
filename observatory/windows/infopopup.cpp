/*
 * Shows a borderless label at a given screen point and hides it later through a timer, so the
 * event loop keeps running. Each hide request stands alone: showing the pop-up again does not
 * cancel one already pending.
 */
#include "observatory/windows/infopopup.h"

#include "observatory/link/consolepictures.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace qor::observatory {

InfoPopup::InfoPopup(QWidget *parent) : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fmPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setContentsMargins(1, 0, 3, 2);
    setStyleSheet(QStringLiteral("QLabel { color: black; background: #ffffe1; border: 1px solid black; }"));
}

void InfoPopup::ShowInfoPopup(const QPoint &topLeft, const QString &text)
{
    const QString shown = InfoPopupText(text);
    if (shown.isEmpty())
        return;
    // Hidden first, so the text and size change out of sight.
    hide();
    setText(QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    adjustSize();
    QPoint at = topLeft;
    if (const QScreen *screen = QGuiApplication::screenAt(topLeft) ? QGuiApplication::screenAt(topLeft)
                                                                   : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Only the right edge is checked: with right() at 1919 and a width of 200, x 1800 becomes
        // 1719.
        if (at.x() + width() > area.right())
            at.setX(area.right() - width());
    }
    move(at);
    show();
    raise();
}

void InfoPopup::HidePopupAfterDelay(int milliseconds)
{
    QPointer<InfoPopup> self(this);
    QTimer::singleShot(milliseconds, this, [self] {
        if (self)
            self->hide();
    });
}

} // namespace qor::observatory
