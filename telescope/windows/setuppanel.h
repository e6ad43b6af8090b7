#pragma once
// The controller set-up panel: what the connected controller holds (date, time, sidereal
// time, site, time zone or elevation, pointing), the four buttons that write the PC's date,
// time, site and zone into it, and for a Gemini Pulsar its parameter tabs. Modal; the
// position polling stays suspended while it is open.
#include "core/settings/paramstore.h"
#include "libraries/vur/vurtypes.h"
#include "telescope/mount/mountstate.h"
#include "telescope/windows/exchangerunner.h"

#include <QDialog>
#include <QMargins>
#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::telescope {

class PulsarTabs;

struct SetupPanelHooks {
    // A mount command through the dispatcher of Telescope_type (1 serial, 2 INDI); `done`
    // gets the final result. Unset or another interface: every exchange fails.
    ExchangeRunner::Dispatch command;
    std::function<void(bool on)> polling;       // 801: resume (true) or suspend
    std::function<vur::DateRecord()> pcClock;   // the PC clock's local reading
    std::function<double()> siteZone;           // the site's zone, hours (summer time included)
};

class ControllerSetupPanel : public QDialog {
    Q_OBJECT
public:
    ControllerSetupPanel(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                         TelescopeState &state, SetupPanelHooks hooks, QWidget *parent = nullptr);
    ~ControllerSetupPanel() override;

    // Activation: polling suspended, layout by interface, the Pulsar tabs read, Refresh.
    void activate();
    void refresh();
    void setDate();
    void setTime();
    void setLatLon();
    void setTimeZone();
    // Close and Escape: polling resumed, the window hidden.
    void closePanel();
    bool busy() const { return !m_runner.idle(); }

    QLabel *readout(int index) const { return m_readouts[std::size_t(index)]; }
    PulsarTabs *pulsarTabs() const { return m_pulsar; }
    QPushButton *button(const char *name) const;

protected:
    void reject() override;

private:
    void clockRecords(vur::DateRecord &local, vur::DateRecord &ut) const;
    int px(double twips) const;
    // Fixed size from Close's top (twips): 2760 for the general panel, 5220 with the tabs,
    // lower when the controls above need it.
    void applyHeights(int closeTopTwips);
    QString ui(int n) const;

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    TelescopeState &m_state;
    SetupPanelHooks m_hooks;
    ExchangeRunner m_runner;
    QGroupBox *m_time = nullptr;
    QLabel *m_tzCaption = nullptr;
    std::array<QLabel *, 8> m_readouts{};
    QPushButton *m_setTz = nullptr;
    PulsarTabs *m_pulsar = nullptr;
    QPushButton *m_close = nullptr;
    QVBoxLayout *m_top = nullptr;
    QMargins m_baseMargins;
};

} // namespace qor::telescope
