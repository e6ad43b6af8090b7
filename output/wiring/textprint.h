#pragma once
// Printing a plain listing (the planner's and the observation list's; the printing service
// shows the page set-up first): Courier at the ephemeris font settings, the origin half an
// inch (720 twips) inside the page, a new page before a line that would start below nine
// tenths of the page height. The lines come from memory; no temporary file is written.
#include "core/settings/paramstore.h"

#include <QStringList>

class QPrinter;

namespace qor::output {

enum class TextPrintOutcome { Printed, PaperRefused, Failed };

// Prints on `printer` (already chosen by the page set-up); `pages` receives the page count.
TextPrintOutcome PrintTextLines(QPrinter &printer, const QStringList &lines, const core::ParamStore &params,
                                int *pages = nullptr);

} // namespace qor::output
