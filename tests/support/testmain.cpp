// Test entry point: every test program runs inside one QApplication (offscreen
// platform, fixed locale and time zone) so that GUI and non-GUI tests share one set-up.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

QtMessageHandler previousHandler = nullptr;

// A box shown without text by any test fails that test: the program reports such boxes on
// its "qor.messages" category.
void failOnEmptyBoxes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && context.category && std::strcmp(context.category, "qor.messages") == 0)
        ADD_FAILURE() << message.toStdString();
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char **argv)
{
    previousHandler = qInstallMessageHandler(failOnEmptyBoxes);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TZ", "Europe/Paris", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("QOR_SOURCE_DIR", QOR_TEST_SOURCE_DIR, 0);
    ::setenv("QOR_BIN_DIR", QOR_TEST_BIN_DIR, 0);
    ::tzset();
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
