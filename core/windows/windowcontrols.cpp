#include "core/windows/windowcontrols.h"

#include "core/windowplacement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace qor::core {

void CollectControls(const QWidget &window, std::vector<QRect> &controls, std::vector<QRect> *commands,
                     std::vector<QRect> *title)
{
    // The title bar: the frame's band above the client area, where it is thicker than the frame's
    // sides (a plain border, as the offscreen platform draws, holds no title).
    const QRect frame = FrameGeometry(window), client(window.mapToGlobal(QPoint(0, 0)), window.size());
    if (client.top() - frame.top() > client.left() - frame.left()) {
        const QRect bar(frame.left(), frame.top(), frame.width(), client.top() - frame.top());
        if (title)
            title->push_back(bar);
        else
            controls.push_back(bar);
    }
    for (const QWidget *c : window.findChildren<QWidget *>()) {
        if (c->window() != &window || !c->isVisibleTo(&window))
            continue;
        if (qobject_cast<const QAbstractButton *>(c) || qobject_cast<const QLineEdit *>(c) ||
            qobject_cast<const QComboBox *>(c) || qobject_cast<const QAbstractSlider *>(c) ||
            qobject_cast<const QAbstractSpinBox *>(c) || qobject_cast<const QTabBar *>(c) ||
            qobject_cast<const QMenuBar *>(c) || qobject_cast<const QToolBar *>(c) || qobject_cast<const QLabel *>(c) ||
            qobject_cast<const QAbstractItemView *>(c)) {
            const QRect r(c->mapToGlobal(QPoint(0, 0)), c->size());
            controls.push_back(r);
            if (commands && (qobject_cast<const QPushButton *>(c) || qobject_cast<const QToolButton *>(c)))
                commands->push_back(r);
        }
    }
}

} // namespace qor::core
