#pragma once
// Printing a plain listing (the planner's and the observation list's): Courier at the
// ephemeris font settings, the origin half an inch (720 twips) inside the page, a new page
// before a line that would start below nine tenths of the page height. The lines come from
// memory; no temporary file is written.
#include "core/settings/paramstore.h"

#include <QStringList>

class QPrinter;

namespace qor::app {

enum class TextPrintOutcome { Printed, PaperRefused, Failed };

// Prints on `printer` (already chosen by the page set-up); `pages` receives the page count.
TextPrintOutcome PrintTextLines(QPrinter &printer, const QStringList &lines, const core::ParamStore &params,
                                int *pages = nullptr);

class Application;
class ProgramServices;
// The page set-up, then the listing on the default printer; a refused paper size gives
// message 303, another failure 302. Nothing is printed after the set-up's Cancel.
void PrintListing(Application &app, ProgramServices &services, const QStringList &lines);

} // namespace qor::app
