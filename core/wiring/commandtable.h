#pragma once
// The command table of the main window as a service reaches it: another entry run by its
// name, the checked state of an entry or tool-bar button, the toggles brought in line with
// the settings. The entries a service answers are handed to it as hook slots
// (core/wiring/hookslot.h), never through this table.
#include <QString>

namespace qor::core {

class CommandTable {
public:
    virtual ~CommandTable() = default;

    // Runs a menu entry or tool-bar button by its name ("DSSMenuItem"), as a click does;
    // false when there is no such entry (or no main window).
    virtual bool run(const QString &name) = 0;
    // Checks or clears the menu entry ("UserCataloguesMenuItem") or the tool-bar button
    // ("usercat") of that name, where it exists.
    virtual void setChecked(const QString &name, bool checked) = 0;
    // The checked entries and pressed buttons follow the settings again.
    virtual void updateToolBarToggles() = 0;
};

} // namespace qor::core
