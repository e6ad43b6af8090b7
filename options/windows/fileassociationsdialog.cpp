#include "options/windows/fileassociationsdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor::options {

FileAssociationsDialog::FileAssociationsDialog(core::Messages &messages, QString programPath, XdgFolders folders,
                                               QWidget *parent)
    : QDialog(parent), m_messages(messages), m_programPath(std::move(programPath)), m_folders(std::move(folders))
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmFileAssociations"));
    setWindowTitle(t.text(5274));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *explain = new QLabel(t.text(5280));
    explain->setObjectName(QStringLiteral("lblExplain"));
    layout->addWidget(explain);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("lstAssociations"));
    for (const AssociationEntry &e : kAssociations) {
        auto *item = new QListWidgetItem(t.text(e.caption), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(m_list);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto *cancel = new QPushButton(t.text(5281));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &FileAssociationsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &FileAssociationsDialog::reject);
}

void FileAssociationsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(IsAssociated(i, m_folders) ? Qt::Checked : Qt::Unchecked);
    m_list->setCurrentRow(0);
}

void FileAssociationsDialog::accept()
{
    std::array<bool, 5> ticked{};
    bool removing = false;
    for (int i = 0; i < m_list->count(); ++i) {
        ticked[static_cast<std::size_t>(i)] = m_list->item(i)->checkState() == Qt::Checked;
        removing = removing || (!ticked[static_cast<std::size_t>(i)] && IsAssociated(i, m_folders));
    }
    const QString failed = WriteAssociations(ticked, m_programPath, m_folders, [](const QString &p, const QStringList &a) {
        QProcess::execute(p, a);
    });
    if (!failed.isEmpty())
        m_messages.sink().show(core::MessageIcon::Error, m_messages.texts().text(6222),
                               m_messages.texts().text(removing ? 6224 : 6221) + core::kCrLf + failed);
    QDialog::accept();
}

} // namespace qor::options
