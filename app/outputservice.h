#pragma once
// The program's printing-and-export windows on the chart of the running program: the
// object export (fmExport), the polar-clock PDF, the snapshot window (fmPhoto) and the
// options dialog's exported-image options.
#include "output/export/objectexport.h"
#include "output/windows/snapshotwindow.h"

namespace qor::app {

class Application;
class ProgramServices;

// The export's inputs from the last chart computation, the view, the tables and the
// settings of the running program.
output::ExportInputs ExportInputsOf(Application &app, ProgramServices &services, output::BandLookup *bands);

// The snapshot window's hooks over the chart engine and the drawing; the main chart's
// natural-satellite points (what its picking searches) are kept across a snapshot.
output::SnapshotHooks SnapshotHooksFor(ProgramServices &services);

// Fills the command targets exportObjects, polarClockPdf and snapshot, and the options
// dialog's cmdOptionsMiscExportedImages button.
void WireOutput(Application &app, ProgramServices &services);

} // namespace qor::app
