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

// After the chart instant changed and the chart was computed again: a current object that
// moves with the date (a solar-system body, an asteroid or comet of the element database)
// is selected again at its new place, and its information is shown again when it is on
// display (the information window, or the side panel that shows it). Anything else, or no
// current object, is left alone.
void RefreshTrackedObjectInfo(Application &app, ProgramServices &services);

} // namespace qor::app
