#pragma once
// SerialTelescopeCommand: the serial half of the mount layer. Turns a numbered mount command
// into queue entries or one exclusive exchange (mountprotocol.h) and carries it out on the
// link (mountlink.h). Connect, disconnect and the exchanges finish later: their outcome comes
// through the signals.
#include "telescope/mount/mountlink.h"

#include <QObject>
#include <functional>

namespace qor::telescope {

class SerialTelescope : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<double()> julianDayNow;   // UT; the present instant of the PC clock
        std::function<double()> zoneHours;      // the site's legal time minus UT (code 604)
        std::function<void(const QString &)> showMessage;
    };

    SerialTelescope(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                    TelescopeState &state, QObject *parent = nullptr);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    MountLink &link() { return m_link; }
    MountFacts facts() const;

    // 1: handled or started; 0: link not open, refused, or another exchange runs.
    int command(int code, const TelescopeCommandArgs &args);
    // The same, with the final result given to `done` once the command is over: after the
    // reply of an exchange (and its reading into the state), else on the next turn of the
    // event loop. An exchange's final result is 1 when its reply was understood (reads
    // 501..508) or it ran (the others), 0 when it could not start.
    void commandThen(int code, const TelescopeCommandArgs &args, std::function<void(int result)> done);

signals:
    void connectFinished(bool ok);
    void disconnectFinished();
    // An exchange (501..508, 601..604, 1501..1602) ended; result 1 when a read reply was
    // understood or a write was sent, 0 otherwise.
    void exchangeFinished(int code, int result);

private:
    int dispatch(int code, const TelescopeCommandArgs &args, std::function<void(int)> &done);
    int pulsarCommand(int code, const TelescopeCommandArgs &args, std::function<void(int)> &done);
    int finishExchange(const DirectExchange &ex, const QStringList &replies);

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    TelescopeState &m_state;
    MountLink m_link;
    Hooks m_hooks;
};

} // namespace qor::telescope
