// Qor: the program's entry point.
#include "app/application.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qor"));
    QApplication::setOrganizationName(QStringLiteral("Qor"));
    qor::app::Application qor(QApplication::arguments());
    if (!qor.start())
        return 1;
    return QApplication::exec();
}
