// Qor: the program's entry point.
#include "app/application.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qor"));
    QApplication::setOrganizationName(QStringLiteral("Qor"));
    // The program ends when its main window unloads (after the settings are written),
    // not when the last visible window closes: in the stand-alone start modes the main
    // window stays hidden and the picture window or the console ends the program through it.
    QApplication::setQuitOnLastWindowClosed(false);
    qor::app::Application qor(QApplication::arguments());
    qor.onUnload = [] { QCoreApplication::quit(); };
    return qor.run();
}
