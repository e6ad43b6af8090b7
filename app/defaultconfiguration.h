#pragma once
// The default configuration of Ctrl+End and Ctrl+Home: qor_default.ccf, its background
// images in backimg/qor_default and the element file copy qor_default.acf in the work
// folder. Nothing is lost on a failure: the new image set is written beside the old one and
// swapped in after success, and the element file replaced by Ctrl+Home is kept as
// vur.ac.bak (core::ReplaceFileKeepingBackup: an older backup is never deleted).
#include <QString>
#include <functional>

namespace qor::core {
class Messages;
}

namespace qor::app {

struct DefaultConfigurationHooks {
    // Writes the configuration file and its images (SaveConfiguration); false on failure.
    std::function<bool(const QString &path)> save;
    // Loads the configuration and runs the main window's start-up again.
    std::function<void(const QString &path)> load;
    // Reads the element file again and reloads the asteroid and comet tool window.
    std::function<void(const QString &path)> reloadElements;
    std::function<void()> refreshChart;
    // Status line with a free text.
    std::function<void(const QString &)> status;
};

// Ctrl+End after the Yes/No question; false when the user said No or the save failed.
bool SaveDefaultConfiguration(const QString &workFolder, core::Messages &messages,
                              const DefaultConfigurationHooks &hooks);
// Ctrl+Home; false when there is no default configuration (message 8835).
bool LoadDefaultConfiguration(const QString &workFolder, core::Messages &messages,
                              const DefaultConfigurationHooks &hooks);

} // namespace qor::app
