/*
 * Ties the plans to the live console: each command reads the state and, where needed, the focuser
 * settings afresh, has its whole plan built before the first question appears, and plays it
 * through run.
 */
#include "observatory/programs/programcommands.h"

#include "core/settings/paramstore.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/link/controllerlink.h"

namespace qor::observatory {

// Only references are kept, so the console, the asker and the texts must outlive this object.
ProgramCommands::ProgramCommands(ConsoleController &console, ConsoleAsker &asker, const core::UiTexts &texts)
    : m_console(console), m_asker(asker), m_texts(texts)
{
}

ConsoleSnapshot ProgramCommands::snapshot() const
{
    // The console's available() fills the snapshot's connected flag; the snapshot's own
    // available() looks at the program state instead.
    return SnapshotOfConsole(m_console.state(), m_console.available(Capability::obsprog));
}

float ProgramCommands::focusA() const
{
    return m_console.params().get(core::SngKey::Tarv_focus_init_a);
}

float ProgramCommands::focusB() const
{
    return m_console.params().get(core::SngKey::Tarv_focus_init_b);
}

bool ProgramCommands::run(const ProgramPlan &plan)
{
    return RunProgramPlan(plan, m_asker, m_texts,
                          [this](const QString &frame) { return m_console.sendChecked(Capability::obsprog, frame); });
}

bool ProgramCommands::start(const ObservationProgram &program)
{
    return run(PlanStart(program, snapshot(), focusA(), focusB(), m_texts));
}

bool ProgramCommands::test(const ObservationProgram &program)
{
    const bool sent = run(PlanTest(program, snapshot(), focusA(), focusB(), m_texts));
    // Calling an empty std::function throws, so the callback is tested first and may stay unset.
    if (sent && raiseConsole)
        raiseConsole();
    return sent;
}

bool ProgramCommands::shutdown()
{
    return run(PlanShutdown(snapshot(), m_texts));
}

bool ProgramCommands::cameraTemperature(const ObservationProgram &program, int index)
{
    return run(PlanCameraTemperature(program, index, snapshot(), m_texts));
}

} // namespace qor::observatory
