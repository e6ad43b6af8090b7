/*
 * Routes the editor's hooks through one runner, which looks up the console and the owner of the
 * boxes at each call and builds a command object that lives only for that call.
 */
#include "observatory/windows/programeditorwiring.h"

#include "observatory/programs/programcommands.h"
#include "observatory/windows/consolecommands.h"
#include "observatory/windows/tarvwindow.h"

namespace qor::observatory {

void WireConsoleCommands(ProgramEditorServices &services, std::function<TarvWindow *()> console,
                         std::function<QWidget *()> editor, core::MessageSink &sink, const core::UiTexts &texts)
{
    // The hooks keep copies of console and editor but only references to sink and texts, so both
    // must outlive the services.
    const auto run = [console, editor, &sink, &texts](const std::function<bool(ProgramCommands &)> &command) {
        TarvWindow *window = console ? console() : nullptr;
        QWidget *owner = editor ? editor() : nullptr;
        // With either window missing the command ends silently, before any box is shown.
        if (!window || !owner)
            return;
        WindowAsker asker(*owner, sink, texts);
        ProgramCommands commands(ConsoleOf(*window), asker, texts);
        commands.raiseConsole = [window] {
            if (window->isVisible() && !(window->windowState() & Qt::WindowMinimized))
                window->raise();
        };
        command(commands);
    };
    // The inner lambda may hold p by reference because run calls it before returning.
    services.start = [run](const ObservationProgram &p) { run([&p](ProgramCommands &c) { return c.start(p); }); };
    services.test = [run](const ObservationProgram &p) { run([&p](ProgramCommands &c) { return c.test(p); }); };
    services.shutdownObservatory = [run] { run([](ProgramCommands &c) { return c.shutdown(); }); };
    services.cameraTemperature = [run](int index, const ObservationProgram &p) {
        run([&p, index](ProgramCommands &c) { return c.cameraTemperature(p, index); });
    };
}

} // namespace qor::observatory
