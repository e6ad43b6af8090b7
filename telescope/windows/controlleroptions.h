#pragma once
// The options proper to two serial controllers: the Aude controller's mode, pulse width and
// goto declination delay, and the Astro-Physics GTO's slewing speed. Both modal, hidden on
// close, storing on OK only.
#include "core/settings/paramstore.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::telescope {

// The Aude OK on the dialog's values: stores mode, pulse width and delay (serial interface
// only). `message` is the UI text of a refused pulse width (5486 not a number, 5487 outside
// 0..255), 0 when none; `changed` when mode or pulse width differ from those remembered at
// activation. A delay that is not a 32-bit integer stores 0.
struct AudeOkResult {
    int message = 0;
    bool changed = false;
};
AudeOkResult AudeOptionsOk(core::ParamStore &params, bool nativeMode, const QString &pulseWidth,
                           const QString &slewDelay, int rememberedMode, int rememberedPulse);

class AudeOptionsDialog : public QDialog {
    Q_OBJECT
public:
    AudeOptionsDialog(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                      QWidget *parent = nullptr);
    // Fills from the settings and shows modally; true when OK changed the mode or the width.
    bool run();
    void activate();
    void ok();

private:
    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    QRadioButton *m_native = nullptr, *m_lx200 = nullptr;
    QLineEdit *m_pulse = nullptr, *m_delay = nullptr;
    int m_rememberedMode = 0, m_rememberedPulse = 0;
    bool m_changed = false;
};

class AstroPhysicsOptionsDialog : public QDialog {
    Q_OBJECT
public:
    AstroPhysicsOptionsDialog(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent = nullptr);
    void run();
    void activate();
    void ok();

private:
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    QComboBox *m_speed = nullptr;
};

} // namespace qor::telescope
