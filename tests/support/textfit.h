#pragma once
// Whether each caption of a window is shown whole: every label, check box, option button,
// push button, tool button with text and frame title is compared with the room its control
// gets, in the control's own font and style (its size hint, or its text's advance against
// the style's contents rectangle for a push button). A window that passes shows its whole
// French text under whatever font the desktop gives.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWidget>

namespace qor::test {

// The text as shown: without the mnemonic marks.
inline QString ShownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Width and height a control needs for its whole caption, and the room it gets; an empty
// size when the control shows no caption of its own.
struct TextRoom {
    QSize need;
    QSize room;
};

inline TextRoom RoomOfCaption(QWidget *c)
{
    if (auto *l = qobject_cast<QLabel *>(c)) {
        if (l->text().isEmpty() || !l->pixmap().isNull())
            return {};
        if (l->wordWrap())
            return {QSize(0, l->heightForWidth(l->width())), QSize(0, l->height())};
        return {l->sizeHint(), l->size()};
    }
    if (qobject_cast<QCheckBox *>(c) || qobject_cast<QRadioButton *>(c)) {
        auto *b = static_cast<QAbstractButton *>(c);
        if (b->text().isEmpty())
            return {};
        return {b->sizeHint(), b->size()};
    }
    if (auto *b = qobject_cast<QPushButton *>(c)) {
        if (b->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        if (b->menu())
            opt.features |= QStyleOptionButton::HasMenu;
        if (b->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        if (b->menu())
            room.setWidth(room.width() - b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b));
        const QFontMetrics fm = b->fontMetrics();
        int width = fm.horizontalAdvance(ShownText(b->text()));
        if (!b->icon().isNull())
            width += b->iconSize().width() + 4;
        return {QSize(width, fm.height()), QSize(room.width(), b->height())};
    }
    if (auto *b = qobject_cast<QToolButton *>(c)) {
        if (b->text().isEmpty() || (b->toolButtonStyle() == Qt::ToolButtonIconOnly && !b->icon().isNull()))
            return {};
        return {b->sizeHint(), b->size()};
    }
    if (auto *g = qobject_cast<QGroupBox *>(c)) {
        if (g->title().isEmpty())
            return {};
        return {QSize(g->minimumSizeHint().width(), 0), QSize(g->width(), 0)};
    }
    return {};
}

// One line per control of `top` (shown, not hidden with its window) whose caption is cut:
// its class, name, text, what it needs and what it gets.
inline QStringList CaptionsCutShort(QWidget *top)
{
    QStringList cut;
    for (QWidget *c : top->findChildren<QWidget *>()) {
        if (!c->isVisibleTo(top))
            continue;
        const TextRoom r = RoomOfCaption(c);
        if (r.need.isNull())
            continue;
        if (r.need.width() > r.room.width() || r.need.height() > r.room.height()) {
            QString text;
            if (auto *l = qobject_cast<QLabel *>(c))
                text = l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(c))
                text = b->text();
            else if (auto *g = qobject_cast<QGroupBox *>(c))
                text = g->title();
            cut << QStringLiteral("%1 %2 \"%3\" needs %4 × %5 px, gets %6 × %7")
                       .arg(QString::fromLatin1(c->metaObject()->className()), c->objectName(), text)
                       .arg(r.need.width())
                       .arg(r.need.height())
                       .arg(r.room.width())
                       .arg(r.room.height());
        }
    }
    return cut;
}

} // namespace qor::test
