#pragma once
// Choosing which of the nine field markers go into a field-marker file, and under which name.
#include "chart/fieldmarkers/fieldmarkerfile.h"

#include <QDialog>
#include <functional>

class QCheckBox;

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::chart {

class FieldMarkerSaveDialog : public QDialog {
    Q_OBJECT
public:
    FieldMarkerSaveDialog(qor::core::ParamStore &params, qor::core::Messages &messages, QWidget *parent = nullptr);

    // Receives the initial folder and the filter; returns the chosen path or an empty text.
    void setFileChooser(std::function<QString(const QString &, const QString &)> chooser) { m_chooser = std::move(chooser); }

    // The nine ticks in the order eyepiece 1, 2A, 2B; finder 1, 2A, 2B; CCD 1, 2A, 2B.
    FieldMarkerTicks ticks() const;
    void setTicks(const FieldMarkerTicks &ticks);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    qor::core::ParamStore &m_params;
    qor::core::Messages &m_messages;
    std::function<QString(const QString &, const QString &)> m_chooser;
    QCheckBox *m_boxes[9] = {};
};

} // namespace qor::chart
