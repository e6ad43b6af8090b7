#pragma once
// The program's start argument: a switch ("/update_orbel", "/image_processing", "/ow" with
// its key=value pairs, "/tarv"), an image file or a configuration file. The arguments are
// read as the tokens the system hands over (argv without the program name): a switch is a
// whole token, never part of a path such as "/home/owen/…" or "/data/tarv2/…".
#include "core/messages.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qor::core {

enum class StartArgumentKind {
    None,
    UpdateElements,    // "/update_orbel"
    ImageProcessing,   // "/image_processing"
    OwCommand,         // "/ow" and its pairs
    Console,           // "/tarv"
    ImageFile,         // a file of an image kind the program opens (core/imagefiletypes.h)
    ConfigurationFile, // .ccf
};

struct StartArgument {
    StartArgumentKind kind = StartArgumentKind::None;
    // Image or configuration file: the path token, less its surrounding quotes, made whole
    // from the folder the program was started in.
    QString path;
    // Image file: its extension in lower case ("fts", "fits", "jpeg"…).
    QString imageExtension;
    // "/ow": the command text from the switch on ("/ow key=value;…").
    QString owText;
};

// The tokens less one double quote at the start and one at the end of each, then classified
// by the order of precedence of the dispatch: the three-switch tests first, then image files,
// then configuration files.
StartArgument classifyStartArguments(const QStringList &arguments);

// Early answers of start-up: the picture window alone, or the console alone.
bool IsImageProcessingStart(const QStringList &arguments);
bool IsTarvStart(const QStringList &arguments);

// What the dispatch calls. The program's wiring sets every target; one found unset is said as
// a fault of the program ("Erreur interne", with the argument).
struct StartArgumentHandlers {
    // Shows the element-update window, runs its update and closes it, then ends the program.
    std::function<void()> updateElements;
    // Hides the main window and runs the image-processing command.
    std::function<void()> imageProcessing;
    // Hands the command text to the "/ow" interpreter in command-line mode.
    std::function<void(const QString &owText)> owCommand;
    // Hides the main window and runs the remote-observatory console command.
    std::function<void()> console;
    // Hides the main window and opens the image alone in the picture window.
    std::function<void(const QString &path, const QString &extension)> openImage;
    // Loads the configuration file with restart and without the summer-time question.
    std::function<void(const QString &path)> loadConfiguration;
};

// The stand-alone start modes as this program can run them: the picture window alone needs
// the picture window (its image-processing and image handlers), the console alone needs
// the console. Without its window the program starts in the normal mode, main window
// shown, and the dispatch says that the argument is not available.
bool IsImageProcessingStart(const QStringList &arguments, const StartArgumentHandlers &handlers);
bool IsTarvStart(const QStringList &arguments, const StartArgumentHandlers &handlers);

// Dispatches the argument once at the end of start-up; returns what it was taken for.
StartArgumentKind ProcessStartArguments(const QStringList &arguments, const StartArgumentHandlers &handlers,
                                        Messages &messages);

} // namespace qor::core
