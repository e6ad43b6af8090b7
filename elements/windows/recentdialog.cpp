/*
 * Shows one list of recent sources in a modal dialog and hands back the row the user picked. run()
 * keeps the list type and calls fill(), which reads that type's entries into m_rows and copies
 * their values into the widget in the same order. The two must stay in step, because run() uses
 * the widget's row number as an index into m_rows. Reset goes through fill() too, while the dialog
 * stays open.
 */
#include "elements/windows/recentdialog.h"

#include "core/messages.h"
#include "core/uitexts.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor::elements {

RecentDialog::RecentDialog(core::Messages &messages, QString refPath, QString mpcHost, QWidget *parent)
    : QDialog(parent), m_messages(messages), m_refPath(std::move(refPath)), m_mpcHost(std::move(mpcHost))
{
    setObjectName(QStringLiteral("fmToolACRecent"));
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("lstRecent"));
    layout->addWidget(m_list);
    auto *box = new QDialogButtonBox;
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    QPushButton *reset = box->addButton(QStringLiteral("Reset"), QDialogButtonBox::ResetRole);
    reset->setObjectName(QStringLiteral("cmdReset"));
    // Push buttons in a dialog are auto-default, so Reset would take Enter whenever it had the
    // focus; with this off, Enter there goes to OK.
    reset->setAutoDefault(false);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(reset, &QPushButton::clicked, this, [this] {
        const core::UiTexts &t = m_messages.texts();
        if (m_messages.sink().ask(core::MessageIcon::Warning, t.text(894), t.text(893), core::Yes | core::No,
                                  core::No) != core::Yes)
            return;
        // The whole file goes, not just the rows on show.
        QFile::remove(m_refPath);
        fill();
    });
}

void RecentDialog::fill()
{
    // The captions follow the list type: type 1 takes text 688, type 6 text 693.
    setWindowTitle(m_messages.texts().text(687 + m_type));
    m_list->clear();
    m_rows = RecentSourcesOfType(m_refPath, m_type, m_mpcHost);
    for (const RecentSource &e : m_rows)
        m_list->addItem(e.value);
    if (!m_rows.empty()) {
        m_list->setFocus();
        m_list->setCurrentRow(0);
    }
}

RecentSource RecentDialog::run(int type)
{
    m_type = type;
    fill();
    if (exec() != QDialog::Accepted)
        return {QString(), -1};
    const int row = m_list->currentRow();
    // An empty list has current row -1, and a row can stay current after Ctrl+click has deselected
    // it; both count as no choice.
    if (row < 0 || row >= int(m_rows.size()) || !m_list->item(row)->isSelected())
        return {QString(), -1};
    return m_rows[std::size_t(row)];
}

} // namespace qor::elements
