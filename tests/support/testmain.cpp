// Test entry point: every test program runs inside one QApplication (offscreen
// platform, fixed locale and time zone) so that GUI and non-GUI tests share one set-up.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char **argv)
{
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
