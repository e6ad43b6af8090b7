#pragma once
// Shared by the small option dialogs. Tool tips: with help tool tips on, each listed control gets its
// text; with them off, every tick box, button, text box, option button, list and picture of
// the dialog loses its tool tip.
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

namespace qor::options {

void ApplySubDialogToolTips(QWidget *dialog, bool helpOn, const std::vector<std::pair<QWidget *, QString>> &tips);

// The box selects its whole text each time it receives the focus.
void SelectAllOnFocus(QLineEdit *box);

} // namespace qor::options
