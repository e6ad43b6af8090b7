#pragma once
// fmSyntheticSky: synthetic star images on or off, below which field, coloured or not, and
// the Gaussian model. OK stores the five settings, keeps the main window's entry and button
// in step and asks the options dialog's Apply for a redraw.
#include "core/messages.h"
#include "options/optionscontext.h"
#include "options/syntheticsky.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qor::options {

class SyntheticSkyDialog : public QDialog {
    Q_OBJECT
public:
    SyntheticSkyDialog(core::ParamStore &params, const core::UiTexts &texts, OptionsFlags &flags,
                       MainWindowMirrors &mirrors, QWidget *parent = nullptr);

    void fill();
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyEnabling();

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    OptionsFlags &m_flags;
    MainWindowMirrors &m_mirrors;
    QCheckBox *m_display;
    QCheckBox *m_colour;
    QRadioButton *m_every;
    QRadioButton *m_below;
    QComboBox *m_field;
    QLabel *m_gaussianLabel;
    QComboBox *m_gaussian;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace qor::options
