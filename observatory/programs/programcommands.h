#pragma once
// The editor's start, test, stop and camera-temperature commands on the console's link: each
// takes a snapshot of the console, plays its plan (programchecks.h) with the console's asker
// and sends the frame to the controller that manages observation programs. None waits for a
// reply: the controller's answer shows in the console's program state.
#include "observatory/programs/programchecks.h"

#include <functional>

namespace qor::core {
class UiTexts;
}

namespace qor::observatory {

class ConsoleController;
class ConsoleAsker;

class ProgramCommands {
public:
    ProgramCommands(ConsoleController &console, ConsoleAsker &asker, const core::UiTexts &texts);

    ConsoleSnapshot snapshot() const;
    // Each returns true when its frame was written. A frame that the socket does not take
    // although it reported the connected state is logged in the console ("non envoyé").
    bool start(const ObservationProgram &program);
    bool test(const ObservationProgram &program); // then raiseConsole
    bool shutdown();
    bool cameraTemperature(const ObservationProgram &program, int index);

    // Brings the console window to the front after a test was sent (when it is visible and
    // not minimised; the window decides).
    std::function<void()> raiseConsole;

private:
    bool run(const ProgramPlan &plan);
    float focusA() const;
    float focusB() const;

    ConsoleController &m_console;
    ConsoleAsker &m_asker;
    const core::UiTexts &m_texts;
};

} // namespace qor::observatory
