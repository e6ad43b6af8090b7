#pragma once
// The checks before an observation program, a shut-down or a camera cooling goes to the
// controller, as pure functions of the program and of a snapshot of the console: each gives
// the plan of the command — the messages and questions in the order the user sees them and
// the frame sent at the end. RunProgramPlan plays a plan against a ConsoleAsker.
#include "observatory/link/consolestate.h"
#include "observatory/programs/observationprogram.h"

#include <QString>

#include <functional>
#include <vector>

namespace qor::core {
class UiTexts;
}

namespace qor::observatory {

class ConsoleAsker;

// What the commands read of the console; all from the link's state values.
struct ConsoleSnapshot {
    bool connected = false;   // the obsprog controller's socket is connected
    ProgramState programState = ProgramState::Unknown;
    bool roofSettled = false; // the roof is open or closed (not moving, ajar or unknown)
    bool mountPowered = false, cameraPowered = false, focuserPowered = false; // lamps 16, 17, 18
    bool roofMotorPowered = false; // the power switch's roof outlet is on
    // "Disponible": no program and no camera cooling or warming running.
    bool available() const { return programState == ProgramState::Available; }
};
// The snapshot of a console state; obsprogConnected: the socket of the controller that
// manages observation programs reports the connected state.
ConsoleSnapshot SnapshotOfConsole(const ConsoleState &state, bool obsprogConnected);

struct ProgramStep {
    enum Kind { Question, Message, Send } kind = Message;
    QString text;       // the question or message (Question: title UI text 8456, No default)
    bool error = false; // Message: error icon, else warning icon
    QString frame;      // Send
    bool operator==(const ProgramStep &) const = default;
};
// The steps of a command: questions (No ends the command), then either one refusal message
// or the frame to send.
using ProgramPlan = std::vector<ProgramStep>;

// Validation before a start or a test: a refusal for a field holding ";", ":", "$", CR or LF
// (10785), a pause or a chosen camera temperature that does not read as a number (10783,
// 10784), an automatic roof opening or closing without the roof motor powered; then at most
// one question each, in this order, for sequences other than focus without a file root, an
// index or a folder to use.
ProgramPlan ValidateProgram(const ObservationProgram &program, const ConsoleSnapshot &console,
                            const core::UiTexts &texts);
// "Envoyer": validation, connection, availability, roof, the question, the power checks and
// the focuser settings, then "tarv_cmd_obs_prog_start;" and the program line.
ProgramPlan PlanStart(const ObservationProgram &program, const ConsoleSnapshot &console, float focusInitA,
                      float focusInitB, const core::UiTexts &texts);
// "Tester": validation, connection and availability only, then "tarv_cmd_obs_prog_test;…".
ProgramPlan PlanTest(const ObservationProgram &program, const ConsoleSnapshot &console, float focusInitA,
                     float focusInitB, const core::UiTexts &texts);
// "Arrêter l'observatoire": the question, then availability and connection.
ProgramPlan PlanShutdown(const ConsoleSnapshot &console, const core::UiTexts &texts);
// Camera temperature: index 0 cools to the program's start-up temperature (its first ","
// sent as "."), 1 warms up ("-1000").
ProgramPlan PlanCameraTemperature(const ObservationProgram &program, int index, const ConsoleSnapshot &console,
                                  const core::UiTexts &texts);

// Plays a plan: asks the questions, shows the refusal, or hands the frame to send (whose
// result is returned). False when the command ended without sending.
bool RunProgramPlan(const ProgramPlan &plan, ConsoleAsker &asker, const core::UiTexts &texts,
                    const std::function<bool(const QString &)> &send);

} // namespace qor::observatory
