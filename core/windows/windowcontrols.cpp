#include "core/windows/windowcontrols.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>
#include <QWidget>

namespace qor::core {

void CollectControls(const QWidget &window, std::vector<QRect> &controls)
{
    for (const QWidget *c : window.findChildren<QWidget *>()) {
        if (c->window() != &window || !c->isVisibleTo(&window))
            continue;
        if (qobject_cast<const QAbstractButton *>(c) || qobject_cast<const QLineEdit *>(c) ||
            qobject_cast<const QComboBox *>(c) || qobject_cast<const QAbstractSlider *>(c) ||
            qobject_cast<const QAbstractSpinBox *>(c) || qobject_cast<const QTabBar *>(c) ||
            qobject_cast<const QMenuBar *>(c) || qobject_cast<const QToolBar *>(c) || qobject_cast<const QLabel *>(c) ||
            qobject_cast<const QAbstractItemView *>(c))
            controls.emplace_back(c->mapToGlobal(QPoint(0, 0)), c->size());
    }
}

} // namespace qor::core
