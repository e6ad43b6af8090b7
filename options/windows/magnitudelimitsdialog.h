#pragma once
// fmOptionsStarMag and fmOptionsDeepskyMag: the automatic magnitude limits by field size.
// OK stores the list and marks the chart for a new computation; a box that is not a number
// shows its message and keeps the dialog open with every edit.
#include "core/messages.h"
#include "options/magnitudelimits.h"
#include "options/optionsvalues.h"

#include <QDialog>
#include <QLineEdit>
#include <vector>

namespace qor::options {

class MagnitudeLimitsDialog : public QDialog {
    Q_OBJECT
public:
    MagnitudeLimitsDialog(MagnitudeList which, core::ParamStore &params, core::Messages &messages, OptionsFlags &flags,
                          QLocale locale = QLocale(), QWidget *parent = nullptr);

    // Fills the boxes from the setting (each showing).
    void fill();
    void accept() override;
    QStringList boxes() const;
    void setBoxes(const QStringList &texts);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void step(int first, int last, double by);

    MagnitudeList m_which;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    OptionsFlags &m_flags;
    QLocale m_locale;
    std::vector<QLineEdit *> m_boxes;
};

} // namespace qor::options
