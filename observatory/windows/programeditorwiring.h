#pragma once
// The program editor's observatory commands on a console window: each command plays its
// checks with the editor's message boxes and sends on the console's link.
#include "observatory/windows/programeditorwindow.h"

#include <functional>

class QWidget;

namespace qor::core {
class MessageSink;
class UiTexts;
}

namespace qor::observatory {

class TarvWindow;

// Fills start, test, shutdownObservatory and cameraTemperature. `console` gives the console
// window (made when needed), `editor` the window that owns the boxes; a test brings the
// console to the front when it is visible and not minimised.
void WireConsoleCommands(ProgramEditorServices &services, std::function<TarvWindow *()> console,
                         std::function<QWidget *()> editor, core::MessageSink &sink, const core::UiTexts &texts);

} // namespace qor::observatory
