#pragma once
// The export dialog: kind, records (all of the kind or those of the list), format, output file
// and append; OK saves vur.ac when needed and exports.
#include "elements/acrepository.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qor::elements {

class ExportDialog : public QDialog {
public:
    struct Hooks {
        std::function<QString(const QString &start, const QString &filter)> chooseFile; // empty: cancelled
        std::function<void(const QString &)> legend;                                  // the element window's
    };
    ExportDialog(ACrepository &repository, core::ParamStore &params, core::Messages &messages, QString workFolder,
                 Hooks hooks, QWidget *parent = nullptr);
    // Fills the dialog from the settings and shows it modally.
    void run();
    // Records written by the last export (-1, -2 on failure; 0 when none ran).
    std::int32_t lastResult() const { return m_lastResult; }

private:
    void kindChosen();
    void ok();

    ACrepository &m_repository;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_workFolder;
    Hooks m_hooks;
    QRadioButton *m_asteroids = nullptr, *m_comets = nullptr;
    QComboBox *m_format = nullptr;
    QRadioButton *m_scope[2] = {};
    QLineEdit *m_file = nullptr;
    QCheckBox *m_append = nullptr;
    std::int32_t m_lastResult = 0;
};

} // namespace qor::elements
