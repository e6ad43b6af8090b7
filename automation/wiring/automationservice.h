#pragma once
// The program's side of automation: the local command socket opened last at start-up, its
// requests carried to the chart, the /ow command from the socket, the command line and
// Ctrl+Shift+D. While a socket request is served, boxes go to standard error and questions
// take their default answer: the socket never waits on a person.
#include "automation/commandserver.h"
#include "automation/owcommand.h"
#include "automation/tcpcommands.h"
#include "core/chartinstant.h"
#include "core/headlessmessages.h"
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace qor::core {
class ScriptRunner;
}
namespace qor::chart {
class ChartEngine;
struct FieldMarkerSizes;
} // namespace qor::chart
namespace qor::elements {
class ACrepository;
}

namespace qor::automation {

class AutomationService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        // The program's folder, where the helper scripts live.
        const QString &programFolder;
        // The program's exit as the File menu's Quit runs it.
        std::function<void()> quit;
        // Every box of the program sent to `sink` while a request is served (null: the
        // screen again).
        std::function<void(core::MessageSink *sink)> divertBoxes;
        // A box waits for the user, or the main window is closing: requests wait.
        std::function<bool()> busy;
        // The start-up steps a request runs again, read when it is served.
        core::HookSlot<void()> updateObserverSite;
        core::HookSlot<void()> updateChartInstant;
        core::HookSlot<void(int flag)> updateToolBarToggles;
        core::HookSlot<void()> updateLegendTexts;
        // The main window's legend boxes laid out for a rectangular field.
        std::function<void()> showRectangularField;
        // A tool-bar button of the main window pressed or released, by key.
        std::function<void(const QString &key, bool pressed)> toolButtonPressed;
        // The Go to and Clear entries of the landmarks.
        std::function<void(bool enabled)> landmarkCommandsEnabled;
        // The remote catalogue's query of the chart's field.
        std::function<void()> fetchUsnoB;
        // The asteroids and comets: the element repository, its window's list made stale,
        // the positions computed again.
        elements::ACrepository &elements;
        std::function<void()> elementListStale;
        std::function<void()> updateAsteroidPositions;
        // An asteroid's elements imported from the local astorb file (designation, file).
        std::function<void(const QString &designation, const QString &astorbPath)> importBowell = {};
    };
    // The start-up hooks it answers.
    struct Entries {
        core::HookSlot<void()> openCommandSocket;
        core::HookSlot<void(const QString &text)> owCommand;
    };

    // `fieldMarkers` is the field-marker memory a request's new sizes are computed into.
    AutomationService(const core::ServiceContext &context, chart::ChartEngine &engine,
                      chart::FieldMarkerSizes &fieldMarkers, Links links);
    ~AutomationService();

    // Fills the start-up hooks (the socket's opening and the /ow command) and binds
    // Ctrl+Shift+D on the main window.
    void wire(const Entries &entries);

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

    const core::ServiceContext &m_context;
    chart::ChartEngine &m_engine;
    chart::FieldMarkerSizes &m_fieldMarkers;
    Links m_links;
    core::SystemClock m_clock;
    core::HeadlessMessageSink m_headless;
    std::unique_ptr<core::ScriptRunner> m_scripts;
    std::unique_ptr<automation::CommandServer> m_server;
    std::unique_ptr<QObject> m_shortcutOwner;
    bool m_portRefusalShown = false; // once per run, not at every restart
};

} // namespace qor::automation
