#pragma once
// fmToolACautoImport: the automatic element downloads. Import runs the chosen steps, each
// download on a worker thread while the window's events run (legend, size received, Cancel);
// Close (or Escape) stores the choices; after an import it shows "Importation automatique
// terminée" on the element-database window and, when a magnitude filter needs them, offers to
// show and compute every position of the kinds imported. done() is -1 when the last run
// imported something.
#include "elements/autoimport.h"

#include <QDialog>

#include <array>
#include <atomic>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::elements {

class AutoImportDialog : public QDialog {
public:
    // env gives the hosts, the astorb source and the connection test; the transfer, legend and
    // cancel hooks are the dialog's own.
    AutoImportDialog(ACrepository &repository, ElementImport &import, core::ParamStore &params,
                     core::Messages &messages, AutoImportEnvironment env, QWidget *parent = nullptr);

    int runImport(); // cmdUpdate_Click; -1 when a run is going on
    std::int16_t done() const { return m_done; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    AutoImportChoice choice() const;
    void activate();
    void enableBowell();
    void setLegend(const QString &text);
    void chooseListFile();
    void afterClose();

    ACrepository &m_repository;
    ElementImport &m_import;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    AutoImportEnvironment m_env;
    std::array<QCheckBox *, 12> m_boxes{};
    std::array<QRadioButton *, 7> m_options{};
    QLineEdit *m_name = nullptr, *m_list = nullptr, *m_legend = nullptr, *m_size = nullptr;
    QComboBox *m_epoch = nullptr;
    QCheckBox *m_clear = nullptr, *m_overwrite = nullptr;
    QPushButton *m_update = nullptr, *m_cancelButton = nullptr, *m_close = nullptr, *m_browseList = nullptr;
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
    std::int16_t m_done = 0;
};

} // namespace qor::elements
