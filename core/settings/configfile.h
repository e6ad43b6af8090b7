#pragma once
// Configuration files (".ccf"): a named snapshot of every setting, saved and loaded by
// command, by a start argument or at start-up (qor_default.ccf). Beside the file: a copy of
// the background-image list (base + ".bil") and copies of the background images in the work
// folder's "backimg/<name>" folder. Loading applies only the settings flagged as
// configuration settings.
#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace qor::core {

// One row of the background-image table as the configuration files use it.
struct BackgroundImageEntry {
    bool inUse = false;
    QString cachePath;
    QString sourcePath; // empty when none
};

// What configuration files need of the rest of the application. A member left empty does
// nothing (an empty background-image table, no summer-time answer, no restart).
struct ConfigurationHost {
    std::function<std::vector<BackgroundImageEntry>()> backgroundImages;
    // Clears the in-use flag of one entry (0-based).
    std::function<void(int index)> removeBackgroundImage;
    // Reads the work folder's vur.bil into the table.
    std::function<void()> loadBackgroundImageList;
    // Runs the summer-time question of the external script; "1" for summer time, empty when
    // no answer came.
    std::function<QString()> askSummerTime;
    // Today's date of the PC clock.
    std::function<QDate()> today;
    // Removes the mouse-wheel hooks of the main window, the picture window and the orbit view.
    std::function<void()> unhookWheels;
    // Runs the main window's load handler again from the settings just loaded.
    std::function<void()> restart;
    // Writes the settings file (qor.ini at `path`) from the store; empty: the store as it is.
    // The application keeps a data folder used for this run only out of the file.
    std::function<void(const ParamStore &, const QString &path)> writeSettings;
};

struct ConfigurationContext {
    ParamStore &store;
    Messages &messages;
    QString workFolder;
    // Folder of the background images' cache files; with the work folder's "backimg" tree,
    // the only place that loading a configuration may copy images into.
    QString backgroundCacheFolder;
    ConfigurationHost host;
    QChar decimalSeparator = SettingsEnvironment::localeDecimalSeparator();
};

// The configuration path less ".ccf" (any letter case); the whole path otherwise.
QString configurationBase(const QString &path);

// Writes the configuration file and its companions. Password settings are written with an
// empty value: configuration files are shared between users. Returns true when the file was
// written; every failure has shown its message.
bool SaveConfiguration(ConfigurationContext &ctx, const QString &path);

// Reads a configuration file into the store (flagged settings only, passwords ignored),
// asks the summer-time question when asked, writes qor.ini, restores the background images
// and restarts when asked. Returns false when it stopped on an error (message shown).
bool LoadConfiguration(ConfigurationContext &ctx, const QString &path, bool restart, bool askSummerTime);

} // namespace qor::core
