#pragma once
// Fills the command targets and the start-up hooks of the tool bars with what the program
// has built so far. Members already set (by a test or a later subsystem) are kept.
namespace qor::app {

class Application;
class ProgramServices;

void WireCommandTargets(Application &app, ProgramServices &services);

} // namespace qor::app
