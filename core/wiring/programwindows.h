#pragma once
// The window placement a service's windows receive: the main window they float above, the
// program's dress (interface font, icon), the tool-window list the exit unloads in its
// fixed order, the screen's twips, the status line, the chart picture's redraw and the
// main window's visibility switched by the stand-alone windows. The main window implements
// it; a test hands its own.
#include <QString>
#include <functional>

class QWidget;

namespace qor::core {

class StatusText;

class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;

    // The parent of the tool windows; null when the program runs without a main window.
    virtual QWidget *mainWindow() const = 0;
    // A tool window takes the interface font of the options (Font_interface_truetype) and
    // the program's icon.
    virtual void dress(QWidget *window) = 0;
    // A tool window unloaded at exit in its place of the fixed order, by its window name
    // ("fmBTpicture"); `unload` stores its place and hides it when another part owns it
    // (without one the exit closes and deletes it).
    virtual void registerToolWindow(const QString &name, QWidget *window, std::function<void()> unload = {}) = 0;
    // Twips per screen pixel, horizontally and vertically (15 at 96 dpi).
    virtual float twipsPerPixelX() const = 0;
    virtual float twipsPerPixelY() const = 0;
    // The main window's status line; null without a main window.
    virtual StatusText *status() = 0;
    // The chart picture drawn again at its next paint.
    virtual void requestChartRedraw() = 0;

    // The main window's visibility, as the stand-alone windows' "window alone" switch reads
    // and toggles it.
    virtual bool mainWindowVisible() const = 0;
    virtual void toggleMainWindow() = 0;
    // Stand-alone window `window` (1 picture, 2 ephemeris, 3 hand controller, 4 image
    // analysis, 5 logbook, 6 observation list, 7 asteroid and comet tool, 8 observatory
    // console) had its switch clicked (mode 0) or is closing (mode -1): the main window is
    // hidden or brought back as the other stand-alone windows shown require.
    virtual void standAloneWindowChanged(int window, int mode) = 0;
};

} // namespace qor::core
