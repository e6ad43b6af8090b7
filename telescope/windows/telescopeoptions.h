#pragma once
// The telescope options: eight tabs over TelescopeOptionsModel (interface and port, commands,
// pad labels, display, timers, miscellany with the trace file, preset positions, manual
// tracking speeds). The immediate boxes write at the user's toggle; OK checks, then stores;
// Cancel and Escape put the immediate values back.
#include "telescope/windows/telescopemodels.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::telescope {

struct TelescopeOptionsDialogHooks {
    // Re-opens the serial connection with the stored settings (close, 600 ms, open).
    std::function<void(std::function<void()> done)> resetConnection;
    // The Aude options, modal; true when they changed the mode or the pulse width.
    // The program's wiring connects these; unset is said as a fault of the program.
    std::function<bool()> audeOptions;
    std::function<void()> astroPhysicsOptions; // the same
    std::function<void()> chooseMount;         // INDI device chooser (mount)
    std::function<void()> chooseFocuser;
    std::function<void()> indiOptions;         // the INDI mount's options window
    std::function<PresetPositionTable()> presets;
};

class TelescopeOptionsDialog : public QDialog {
    Q_OBJECT
public:
    TelescopeOptionsDialog(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                           TelescopeOptionsHooks modelHooks, TelescopeOptionsDialogHooks hooks,
                           const QStringList &ports, QWidget *parent = nullptr);

    // Fills from the settings and selects `startTab` (-1 keeps the current one).
    void openOn(int startTab);
    TelescopeOptionsModel &model() { return m_model; }
    QTabWidget *tabs() const { return m_tabs; }
    void ok();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void show(const TelescopeOptionsValues &v);
    TelescopeOptionsValues values() const;
    // Asks the INDI server, the dialog greyed but live meanwhile, then goes on with the answer.
    void askServer(std::function<void(bool up)> then);
    void finishOk(bool indiServerAnswers);
    void interfaceRule();
    void controllerRule();
    // The help tool tips of every control, from the option as it stands at this opening.
    void helpTips();
    QString ui(int n) const;

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    std::function<bool()> m_connected;
    std::function<void(QObject *, std::function<void(bool)>)> m_indiAvailable;
    std::function<void()> m_serverSilent;
    bool m_checkingServer = false;
    TelescopeOptionsModel m_model;
    TelescopeOptionsDialogHooks m_hooks;
    QStringList m_ports;
    TelescopeOptionsValues m_values;

    QTabWidget *m_tabs = nullptr;
    std::array<QRadioButton *, 3> m_interface{};
    QComboBox *m_port = nullptr;
    std::array<QRadioButton *, 8> m_type{};
    QCheckBox *m_native = nullptr, *m_dtr = nullptr, *m_useFocuser = nullptr;
    QPushButton *m_serialOptions = nullptr, *m_reset = nullptr;
    std::array<QPushButton *, 4> m_indi{};
    std::array<QCheckBox *, kImmediateBoxes> m_immediate{};
    std::array<QLineEdit *, 4> m_labels{};
    QLineEdit *m_timerTds = nullptr, *m_timerPos = nullptr, *m_strip = nullptr, *m_tolerance = nullptr;
    QCheckBox *m_confirmCs = nullptr, *m_debugPos = nullptr, *m_polarH = nullptr, *m_polarV = nullptr;
    QRadioButton *m_allSky = nullptr, *m_polar = nullptr;
    QCheckBox *m_onTop = nullptr, *m_autoConnect = nullptr, *m_atStartup = nullptr, *m_debugMode = nullptr,
              *m_autoTracking = nullptr;
    QLineEdit *m_traceFile = nullptr;
    QPushButton *m_browse = nullptr;
    std::array<std::array<QLineEdit *, 3>, 5> m_presets{};
    QLineEdit *m_manualRa = nullptr, *m_manualDec = nullptr;
    QPushButton *m_ok = nullptr, *m_cancel = nullptr;
};

} // namespace qor::telescope
