#pragma once
// fmExport: the five options of the object export (separator, header, open after, confirm
// overwriting, magnitude bands), the save box, the replace question and the export
// itself. The options live in the settings; the export reads them from there.
#include <QDialog>
#include <QString>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QRadioButton;

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::output {

struct ExportDialogHooks {
    // The save box: filter (Qt form) and initial folder (empty: the dialog's own); the
    // chosen path, empty when cancelled.
    std::function<QString(const QString &filter, const QString &initialFolder)> saveFileName;
    // Repaints the main window at once, so that the chart is whole again before the export.
    std::function<void()> repaintMainWindow;
    // Writes the file; shows its own message on failure. True when the file was written.
    std::function<bool(const QString &path)> exportObjects;
    // Opens a file with the desktop's program for its type.
    std::function<void(const QString &path)> shellOpen;
};

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    ExportDialog(core::ParamStore &params, core::Messages &messages, ExportDialogHooks hooks,
                 QWidget *parent = nullptr);

    void cmdExport_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    core::ParamStore &m_params;
    core::Messages &m_messages;
    ExportDialogHooks m_hooks;
    QRadioButton *m_separator[4] = {};
    QCheckBox *m_header = nullptr, *m_open = nullptr, *m_overwrite = nullptr, *m_bands = nullptr;
};

} // namespace qor::output
