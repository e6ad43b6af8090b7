/*
 * Sets or clears the tool tips of a small option dialog and makes a text box select its contents
 * on focus.
 */
#include "options/windows/subdialogtooltips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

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

namespace {

class SelectAllFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The selection waits for the event loop, since the mouse press that gave the focus would
        // otherwise set the cursor and drop it.
        if (event->type() == QEvent::FocusIn)
            if (auto *box = qobject_cast<QLineEdit *>(watched))
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
        return false;
    }
};

} // namespace

void SelectAllOnFocus(QLineEdit *box)
{
    // The box is the filter's parent, so both are destroyed together.
    box->installEventFilter(new SelectAllFilter(box));
}

} // namespace qor::options
