#pragma once
// What every service of the running program receives when it is made: the settings store,
// the messages and UI texts, the work and documents folders, the chart instant and the
// observer site (read only: the start-up and the date commands change them), the window
// placement and the command table. The application owns all of it for the whole run; a test
// makes its own. A service reaches another service only through the small interface that
// its own constructor names, never through this context.
#include "core/wiring/commandtable.h"
#include "core/wiring/programwindows.h"

#include <QString>

namespace vur {
struct ChartInstant;
struct ObserverSite;
} // namespace vur

namespace qor::core {

class Messages;
class ParamStore;
class UiTexts;

struct ServiceContext {
    ParamStore &params;
    Messages &messages;
    const UiTexts &texts;
    const QString &workFolder;
    const QString &documentsFolder;
    const vur::ChartInstant &instant;
    const vur::ObserverSite &site;
    ProgramWindows &windows;
    CommandTable &commands;
};

} // namespace qor::core
