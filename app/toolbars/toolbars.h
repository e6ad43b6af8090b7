#pragma once
// The two tool bars built from the button table: one QAction per row in bar order (the
// separators and the two hosted boxes included), so that a bar's actions() walks the rows.
// Menus keep their own actions: a button and its menu entry may be out of step, as the
// toggle rules expect.
#include "app/toolbars/toolbartable.h"

#include <QHash>
#include <QString>
#include <functional>

class QAction;
class QLineEdit;
class QToolBar;
class QWidget;

namespace qor::app {

struct BuiltToolBars {
    QHash<QString, QAction *> buttons; // by key, the gridType drop-down entries included
    QLineEdit *txtFieldVal = nullptr;
    QLineEdit *txtRot = nullptr;
};

// Fills two empty bars. `clicked` receives the key of a clicked button or drop-down entry;
// separators and placeholders raise nothing.
BuiltToolBars BuildToolBarButtons(QToolBar *tbMain, QToolBar *tbSecondary,
                                  const std::function<void(const QString &key)> &clicked);

// Shows and hides the main bar's buttons and separators from the 100 flags.
void ApplyToolBarVisibility(QToolBar *tbMain, const ToolBarIconFlagArray &flags);

} // namespace qor::app
