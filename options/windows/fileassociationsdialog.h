#pragma once
// fmFileAssociations: the five extensions with a tick each, ticked when Qor is their default
// application; OK writes the associations, Cancel and Escape leave them.
#include "core/messages.h"
#include "options/fileassociations.h"

#include <QDialog>

class QListWidget;

namespace qor::options {

class FileAssociationsDialog : public QDialog {
    Q_OBJECT
public:
    FileAssociationsDialog(core::Messages &messages, QString programPath, XdgFolders folders, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    core::Messages &m_messages;
    QString m_programPath;
    XdgFolders m_folders;
    QListWidget *m_list = nullptr;
};

} // namespace qor::options
