#include "options/windows/subdialogtooltips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace qor::options {

void ApplySubDialogToolTips(QWidget *dialog, bool helpOn, const std::vector<std::pair<QWidget *, QString>> &tips)
{
    if (helpOn) {
        for (const auto &[w, text] : tips)
            w->setToolTip(text);
        return;
    }
    for (QWidget *w : dialog->findChildren<QWidget *>())
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QLabel *>(w))
            w->setToolTip(QString());
}

} // namespace qor::options
