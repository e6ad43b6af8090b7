#pragma once
// A window's frame on the test desktop as the X server has it, and the wait until the window
// manager has framed and placed it: a window just shown is placed by the window manager after
// the program's own events have run, later still on a loaded machine.
#include "support/desktopdisplay.h"
#include "support/waitfor.h"

#include <QMargins>
#include <QRect>
#include <QRegularExpression>
#include <QWidget>

namespace qor::test {

namespace desktopframes_detail {
inline qint64 number(const QByteArray &text, const char *label)
{
    const QRegularExpression re(QStringLiteral("%1\\s*(-?\\d+)").arg(QRegularExpression::escape(QLatin1String(label))));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}
} // namespace desktopframes_detail

// The window's frame in root coordinates; empty until the window manager has framed it.
inline QRect FrameOnDesktop(QWidget *top)
{
    using desktopframes_detail::number;
    const QByteArray info = DesktopDisplay::command(QStringLiteral("xwininfo -id %1").arg(top->winId()));
    if (!info.contains("Map State: IsViewable"))
        return {};
    const QRect client(int(number(info, "Absolute upper-left X:")), int(number(info, "Absolute upper-left Y:")),
                       int(number(info, "Width:")), int(number(info, "Height:")));
    const QRegularExpressionMatch extents =
        QRegularExpression(QStringLiteral("_NET_FRAME_EXTENTS\\(CARDINAL\\) = (\\d+), (\\d+), (\\d+), (\\d+)"))
            .match(QString::fromLatin1(
                DesktopDisplay::command(QStringLiteral("xprop -id %1 _NET_FRAME_EXTENTS").arg(top->winId()))));
    if (!extents.hasMatch())
        return {};
    return client.marginsAdded(QMargins(extents.captured(1).toInt(), extents.captured(3).toInt(),
                                        extents.captured(2).toInt(), extents.captured(4).toInt()));
}

// The corner of the window's client area in root coordinates; none until it is viewable.
inline QPoint ClientOnDesktop(QWidget *top)
{
    using desktopframes_detail::number;
    const QByteArray info = DesktopDisplay::command(QStringLiteral("xwininfo -id %1").arg(top->winId()));
    return {int(number(info, "Absolute upper-left X:")), int(number(info, "Absolute upper-left Y:"))};
}

// The frame once nothing moves any more: two readings alike, the program's events run
// between them (empty when the window was never framed within the bound).
inline QRect SettledFrame(QWidget *top)
{
    QRect last;
    bool same = false;
    waitFor(
        [&] {
            const QRect now = FrameOnDesktop(top);
            same = now.isValid() && now == last;
            last = now;
            return same;
        },
        10000);
    return same ? last : QRect();
}

} // namespace qor::test
