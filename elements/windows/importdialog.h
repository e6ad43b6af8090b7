#pragma once
// The import dialog: kind, source (a file or the clipboard; web and FTP sources wait for the
// transfer layer), format, the two import options; OK runs the format's import wrapper.
#include "elements/elementimport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qor::elements {

class ImportDialog : public QDialog {
public:
    struct Hooks {
        std::function<QString()> clipboardText;
        std::function<QString(const QString &start)> chooseFile; // empty: cancelled
    };
    ImportDialog(ElementImport &import, ACrepository &repository, core::ParamStore &params, core::Messages &messages,
                 QString workFolder, Hooks hooks, QWidget *parent = nullptr);

    // Runs the import as OK does; true when records were imported.
    bool runImport();

private:
    void fillFormats();
    std::int16_t kind() const;

    ElementImport &m_import;
    ACrepository &m_repository;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_workFolder;
    Hooks m_hooks;
    QRadioButton *m_asteroids = nullptr;
    QRadioButton *m_fromFile = nullptr;
    QRadioButton *m_fromClipboard = nullptr;
    QLineEdit *m_file = nullptr;
    QComboBox *m_format = nullptr;
    QCheckBox *m_ignore = nullptr;
    QCheckBox *m_overwrite = nullptr;
};

} // namespace qor::elements
