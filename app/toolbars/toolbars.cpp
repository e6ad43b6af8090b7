#include "app/toolbars/toolbars.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>

namespace qor::app {

namespace {

// The picture of a key drawn once at 16 x 16 pixels; Qt derives the greyed picture of an
// unavailable button from it. Drawing here costs less than an icon engine per button.
QIcon pictureOf(const QString &key)
{
    QSvgRenderer svg(toolBarIconPath(key));
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    svg.render(&painter);
    painter.end();
    return QIcon(picture);
}

QAction *addButton(QToolBar *bar, const ToolBarRow &row, const std::function<void(const QString &)> &clicked)
{
    const QString key = QString::fromLatin1(row.key);
    // No text: a QAction without a tool tip would show its text as one.
    QAction *a = bar->addAction(pictureOf(key), QString());
    a->setObjectName(key);
    a->setCheckable(row.style == ButtonStyle::Check);
    QObject::connect(a, &QAction::triggered, bar, [clicked, key] { clicked(key); });
    return a;
}

QLineEdit *addHostedBox(QToolBar *bar, const char *name, int widthTwips)
{
    auto *box = new QLineEdit(bar);
    box->setObjectName(QString::fromLatin1(name));
    // Twips at the usual 15 per pixel; the box is as wide as its placeholder plus 15.
    box->setFixedWidth((widthTwips + 15) / 15);
    box->setAlignment(Qt::AlignRight);
    QAction *host = bar->addWidget(box);
    host->setObjectName(QStringLiteral("%1#placeholder").arg(box->objectName()));
    return box;
}

} // namespace

BuiltToolBars BuildToolBarButtons(QToolBar *tbMain, QToolBar *tbSecondary,
                                  const std::function<void(const QString &key)> &clicked)
{
    BuiltToolBars built;
    for (const ToolBarRow &row : mainToolBarRows()) {
        if (row.style == ButtonStyle::Separator) {
            tbMain->addSeparator();
            continue;
        }
        QAction *a = addButton(tbMain, row, clicked);
        built.buttons.insert(a->objectName(), a);
        if (row.style == ButtonStyle::DropDown) {
            auto *drop = new QMenu(tbMain);
            for (const char *sub : {"gridTypeE", "gridTypeA"}) {
                QAction *s = drop->addAction(QString::fromLatin1(sub));
                s->setObjectName(QString::fromLatin1(sub));
                built.buttons.insert(s->objectName(), s);
                const QString subKey = s->objectName();
                QObject::connect(s, &QAction::triggered, tbMain, [clicked, subKey] { clicked(subKey); });
            }
            a->setMenu(drop);
            if (auto *tb = qobject_cast<QToolButton *>(tbMain->widgetForAction(a)))
                tb->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    int position = 0;
    for (const ToolBarRow &row : secondaryToolBarRows()) {
        ++position;
        if (row.style == ButtonStyle::Separator) {
            tbSecondary->addSeparator();
        } else if (row.style == ButtonStyle::Placeholder) {
            if (position == kFieldValuePlaceholder)
                built.txtFieldVal = addHostedBox(tbSecondary, "txtFieldVal", row.width);
            else
                built.txtRot = addHostedBox(tbSecondary, "txtRot", row.width);
        } else {
            QAction *a = addButton(tbSecondary, row, clicked);
            built.buttons.insert(a->objectName(), a);
        }
    }
    return built;
}

void ApplyToolBarVisibility(QToolBar *tbMain, const ToolBarIconFlagArray &flags)
{
    const std::vector<bool> visible = ToolBarRowVisibility(flags);
    const QList<QAction *> actions = tbMain->actions();
    for (std::size_t i = 0; i < visible.size() && i < std::size_t(actions.size()); ++i)
        actions[qsizetype(i)]->setVisible(visible[i]);
}

} // namespace qor::app
