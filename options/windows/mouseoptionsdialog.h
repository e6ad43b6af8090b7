#pragma once
// fmOptionsMouse: what the left button does on the chart, whether the wheel zooms and about
// which point. Close and Escape store the three settings; the chart's wheel handler reads
// Mouse_wheel at each turn, so no hook has to be installed.
#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QDialog>

class QCheckBox;
class QButtonGroup;

namespace qor::options {

class MouseOptionsDialog : public QDialog {
    Q_OBJECT
public:
    MouseOptionsDialog(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent = nullptr);
    void reject() override; // Escape stores like Close

protected:
    void showEvent(QShowEvent *event) override;

private:
    void store();

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    QCheckBox *m_wheel = nullptr;
    QButtonGroup *m_left = nullptr;
    QButtonGroup *m_wheelCentre = nullptr;
};

} // namespace qor::options
