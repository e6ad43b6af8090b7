#pragma once
// fmToolACupdate: the maintenance window of the batch update of the element files. It keeps
// its own English captions. Update runs the batch update: downloads run on a worker thread
// while the window's events run (legend, size received, Cancel), the imports and exports on
// the update's own table. Close (or Escape) stores the boxes in the settings and hides it.
#include "elements/batchupdate.h"

#include <QDialog>

#include <array>
#include <atomic>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::elements {

class BatchUpdateWindow : public QDialog {
public:
    BatchUpdateWindow(core::ParamStore &params, core::Messages &messages, QString workFolder,
                      QWidget *parent = nullptr);

    // cmdUpdate_Click: the whole run; 0 when every step ran, 1 otherwise, -1 when a run is
    // already going on.
    int runUpdate();
    // cmdClose_Click: the boxes into the settings, the window hidden (a running transfer is
    // cancelled first).
    void closeWindow();
    // Form_Load: the boxes from the settings.
    void load();
    bool running() const { return m_running; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    BatchUpdateSources sources() const;
    void setLegend(const QString &text);

    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_workFolder;
    std::array<QLineEdit *, 7> m_boxes{};
    std::array<QCheckBox *, 8> m_select{};
    QLineEdit *m_legend = nullptr;
    QLineEdit *m_size = nullptr;
    QPushButton *m_update = nullptr, *m_cancelButton = nullptr, *m_close = nullptr;
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
};

} // namespace qor::elements
