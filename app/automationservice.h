#pragma once
// The program's side of automation: the local command socket opened last at start-up, its
// requests carried to the chart, the /ow command from the socket, the command line and
// Ctrl+Shift+D. While a socket request is served, boxes go to standard error and questions
// take their default answer: the socket never waits on a person.
#include "automation/commandserver.h"
#include "automation/owcommand.h"
#include "automation/tcpcommands.h"
#include "core/chartinstant.h"
#include "core/messages.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace qor::core {
class ScriptRunner;
}

namespace qor::app {

class Application;
class ProgramServices;

// Boxes of a run that nobody watches: texts to standard error, questions answered with
// their default button (the first of the box when it names none).
class HeadlessMessageSink : public core::MessageSink {
public:
    void show(core::MessageIcon icon, const QString &title, const QString &text) override;
    core::MessageButton ask(core::MessageIcon icon, const QString &title, const QString &text, int buttons,
                            core::MessageButton defaultButton) override;
};

class AutomationService {
public:
    AutomationService(Application &app, ProgramServices &services);
    ~AutomationService();

    // Fills the start-up hooks: the socket's opening and the /ow command.
    void wire();

    // The selected object's right ascension and declination (radians); (-1000, -1000)
    // while none is selected. Filled by the wiring with the chart's current object; unset
    // (no chart), nothing is selected.
    std::function<std::pair<double, double>()> selectedObject;

    // The /ow command as the command line and Ctrl+Shift+D run it.
    void runOwCommand(const QString &text);
    // One socket request of the command set: the reply, and quit when asked.
    QString runTcpCommands(const QString &request, bool &quit);

    automation::CommandServer *server() { return m_server.get(); }

private:
    automation::TcpApplyHooks tcpApplyHooks();
    automation::OwApplyContext owApplyContext();
    void openSocket();

    Application &m_app;
    ProgramServices &m_services;
    core::SystemClock m_clock;
    HeadlessMessageSink m_headless;
    std::unique_ptr<core::ScriptRunner> m_scripts;
    std::unique_ptr<automation::CommandServer> m_server;
    std::unique_ptr<QObject> m_shortcutOwner;
    bool m_portRefusalShown = false; // once per run, not at every restart
};

} // namespace qor::app
