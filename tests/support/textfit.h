#pragma once
// Whether each caption of a window is shown whole: the text of every label, check box, option
// button, push button, tool button and frame title is measured in its control's own font and
// compared with the width its control's style leaves it (beside a check box's indicator, inside
// a button's frame); a word-wrapped label's lines with its height. Nothing else is assumed of
// the fonts, so a window that passes with one font may fail with a wider one.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace qor::test {

// The text as shown: without the mnemonic marks.
inline QString ShownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The width of a caption: its widest line, without the mnemonic marks.
inline int CaptionWidth(const QFontMetrics &fm, const QString &text)
{
    int width = 0;
    for (const QString &line : ShownText(text).split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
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
        return {QSize(l->sizeHint().width(), 0), QSize(l->width(), 0)};
    }
    if (qobject_cast<QCheckBox *>(c) || qobject_cast<QRadioButton *>(c)) {
        // The text is drawn in the style's contents rectangle, right of the indicator.
        auto *b = static_cast<QAbstractButton *>(c);
        if (b->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const bool radio = qobject_cast<QRadioButton *>(c) != nullptr;
        const QRect room = b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
        return {QSize(CaptionWidth(b->fontMetrics(), b->text()), 0), QSize(room.width(), 0)};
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
        int width = CaptionWidth(fm, b->text());
        if (!b->icon().isNull())
            width += b->iconSize().width() + 4;
        return {QSize(width, 0), QSize(room.width(), 0)};
    }
    if (auto *b = qobject_cast<QToolButton *>(c)) {
        if (b->text().isEmpty() || (b->toolButtonStyle() == Qt::ToolButtonIconOnly && !b->icon().isNull()))
            return {};
        // Drawn inside the button's frame.
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        return {QSize(CaptionWidth(b->fontMetrics(), b->text()), 0), QSize(b->width() - 2 * frame, 0)};
    }
    if (auto *g = qobject_cast<QGroupBox *>(c)) {
        if (g->title().isEmpty())
            return {};
        // The title's place as the style lays it out: it must end inside the frame.
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (g->isFlat())
            opt.features |= QStyleOptionFrame::Flat;
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        return {QSize(label.left() + CaptionWidth(g->fontMetrics(), g->title()), 0), QSize(g->width(), 0)};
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
