// Connects the program's services to one another once they all exist: the chart's
// identification to the object information, the side panel and text buffer to what fills
// them, the command table's targets to the chart interaction and the dialogs, the command
// socket to the selected object.
#pragma once

namespace qor::app {

class Application;
class ProgramServices;

// Fills only what is still empty, so a test or a later service may set a hook first.
void WireServicesTogether(Application &app, ProgramServices &services);

} // namespace qor::app
