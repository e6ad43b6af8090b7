#pragma once
// Tool tips of the small option dialogs: with help tool tips on, each listed control gets its
// text; with them off, every tick box, button, text box, option button, list and picture of
// the dialog loses its tool tip.
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

namespace qor::options {

void ApplySubDialogToolTips(QWidget *dialog, bool helpOn, const std::vector<std::pair<QWidget *, QString>> &tips);

} // namespace qor::options
